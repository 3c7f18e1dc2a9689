// A model uploaded to OpenGL: one vertex array and buffer of 32-byte vertices per submesh
// (attribute 0 position, 1 normal, 2 texture coordinate) and one colour and up to two textures per
// material. Kept in the renderer's mesh cache; the textures belong to the model, and an image that
// several materials use is decoded and uploaded once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tavrin::render {

struct GpuSubmesh {
    uint32_t vertexArray = 0;
    uint32_t buffer = 0;
    int32_t vertexCount = 0;  // a multiple of 3
    int32_t material = 0;     // always a valid index into GpuModel::materials
};

// An image the model carries in its own bytes is uploaded with the model; one it names as a file beside
// it is read beside the frame by the renderer's texture cache (its path kept here), so the file's read
// never holds the window, and the material is drawn untextured until it lands.
struct GpuMaterial {
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool hasBaseColorTexture = false;
    uint32_t baseColorTexture = 0;
    bool hasNormalTexture = false;
    uint32_t normalTexture = 0;
    std::string baseColorPath;  // the image file, when the image is one; empty otherwise
    std::string normalPath;
};

struct GpuModel {
    std::vector<GpuSubmesh> submeshes;
    std::vector<GpuMaterial> materials;
    std::vector<uint32_t> textures;  // every texture of the model once; materials may share one
    bool loaded = false;  // at least one submesh; a failed entry stays in the cache and is not drawn
};

// Reads the model file and uploads it. Needs a current GL context. Prints the "[MeshAsset] Loaded"
// line whenever the file was read.
bool LoadModel(const char* path, GpuModel& model);
// Deletes the model's GL objects and leaves it empty; a second call does nothing.
void FreeGpuModel(GpuModel& model);

}  // namespace tavrin::render
