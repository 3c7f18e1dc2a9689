// Models as read from a file: triangle lists in submeshes and materials, with no graphics objects.
// Every reader (binary STL, model manifest, glTF binary) fills a MeshData and grows a MeshBounds.
// Coordinates stay in the file's own units; no reader scales.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tavrin::render {

constexpr int kMeshFloatsPerVertex = 8;  // position xyz, normal xyz, texture coordinate uv

// Bounds on one model load, whatever the file says. A model file is outside input (a shared
// scenario brings its own), and its size alone does not bound the work: glTF nodes may place one
// mesh many times, and a manifest may list one part many times.
// Vertices built over every node, primitive and part (32 bytes each: 256 MB), checked before they
// are allocated.
constexpr int64_t kMaxModelVertices = 8'000'000;
// Primitives read over every node that places a mesh, so that placements of empty or skipped
// primitives are bounded too.
constexpr int64_t kMaxModelPrimitives = 200'000;
// Model files (".glb", ".stl") larger than this are not read.
constexpr uint64_t kMaxModelFileBytes = uint64_t{512} << 20;

struct MeshSubmesh {
    std::vector<float> vertices;  // 8 floats per vertex, 3 vertices per triangle, no index list
    int32_t material = 0;         // index into MeshData::materials
};

// One image of the model, held once however many materials use it, so that it is decoded once.
struct MeshImage {
    std::vector<unsigned char> bytes;  // encoded image held in the model file
    std::string path;                  // or an image file beside it (used when bytes is empty)
};

struct MeshMaterial {
    float baseColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t baseColorImage = -1;  // index into MeshData::images; -1 for none
    int32_t normalImage = -1;
};

struct MeshData {
    std::vector<MeshSubmesh> submeshes;
    std::vector<MeshMaterial> materials;
    std::vector<MeshImage> images;
    bool overBudget = false;  // refused because it would pass kMaxModelVertices or kMaxModelPrimitives
};

// True when `more` vertices can be built on top of `built` within kMaxModelVertices; otherwise sets
// `mesh.overBudget` and prints "[MeshAsset] Model needs more than ... vertices" naming `label`.
bool FitsModelBudget(MeshData& mesh, int64_t built, int64_t more, const char* label);

// The image a material index refers to, or null for none or an index out of range.
const MeshImage* FindMeshImage(const MeshData& mesh, int32_t index);

struct MeshBounds {
    float min[3] = {0.0f, 0.0f, 0.0f};
    float max[3] = {0.0f, 0.0f, 0.0f};
    bool valid = false;  // false until the first point
};

// Grows the box to hold `point`; the first point sets both corners.
void ExtendBounds(MeshBounds& bounds, const float point[3]);

}  // namespace tavrin::render
