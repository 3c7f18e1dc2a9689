// Models as read from a file: triangle lists in submeshes and materials, with no graphics objects.
// Every reader (binary STL, model manifest, glTF binary) fills a MeshData and grows a MeshBounds.
// Coordinates stay in the file's own units; no reader scales.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tavrin::render {

constexpr int kMeshFloatsPerVertex = 8;  // position xyz, normal xyz, texture coordinate uv

struct MeshSubmesh {
    std::vector<float> vertices;  // 8 floats per vertex, 3 vertices per triangle, no index list
    int32_t material = 0;         // index into MeshData::materials
};

struct MeshMaterial {
    float baseColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<unsigned char> baseColorImage;  // encoded image held in the model file
    std::string baseColorTexturePath;           // or an image file beside it
    std::vector<unsigned char> normalImage;
    std::string normalTexturePath;
};

struct MeshData {
    std::vector<MeshSubmesh> submeshes;
    std::vector<MeshMaterial> materials;
};

struct MeshBounds {
    float min[3] = {0.0f, 0.0f, 0.0f};
    float max[3] = {0.0f, 0.0f, 0.0f};
    bool valid = false;  // false until the first point
};

// Grows the box to hold `point`; the first point sets both corners.
void ExtendBounds(MeshBounds& bounds, const float point[3]);

}  // namespace tavrin::render
