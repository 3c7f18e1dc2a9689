// glTF 2.0 binary models: the default scene's node tree with node transforms, triangle primitives
// de-indexed into 32-byte vertices, and base-colour and normal-map materials (embedded, as data URIs
// or as files beside the model). The whole model is centred on its bounding box.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render/model/glb_container.h"
#include "render/model/mesh_records.h"

namespace tavrin::render {

// Node trees deeper than this fail the load. A node reached twice in one walk (its own descendant,
// or shared by two parents, which glTF forbids) fails it too, so no input can make the walk run long.
// Many nodes may still place the same mesh: what they build together is held to the model budget
// (kMaxModelVertices, kMaxModelPrimitives).
constexpr int kGltfMaxNodeDepth = 64;

struct GltfNodeWalk {
    std::vector<unsigned char> visited;  // one flag per node of the document
    int depth = 0;
    int64_t vertices = 0;    // built (or counted) so far over every node
    int64_t primitives = 0;  // read so far over every node
    bool countOnly = false;  // a first walk that only counts, so a model past the budget costs nothing
};

struct GltfAccessorView {
    uint64_t data = 0;  // byte position of element 0 in GlbDocument::binary
    int32_t count = 0;
    int32_t componentType = 0;
    int32_t components = 0;
    uint64_t stride = 0;
};

// Column-major 4x4, as glTF stores it: elements 12, 13, 14 hold the translation.
struct GltfMatrix {
    float m[16];
};
GltfMatrix GltfIdentity();
GltfMatrix GltfMultiply(const GltfMatrix& a, const GltfMatrix& b);

bool LoadGlbMesh(const std::filesystem::path& path, MeshData& mesh);
// The same from a document already read (the fuzz target and tests use it).
bool BuildGltfMesh(const GlbDocument& document, MeshData& mesh);

GltfMatrix NodeLocalMatrix(const GltfJsonValue& node);
bool ReadGltfNode(const GlbDocument& document, int32_t nodeIndex, const GltfMatrix& parent, MeshData& mesh,
                  MeshBounds& bounds, GltfNodeWalk& walk);
bool ReadGltfPrimitive(const GlbDocument& document, const GltfJsonValue& primitive, const GltfMatrix& world,
                       MeshData& mesh, MeshBounds& bounds, GltfNodeWalk& walk);
// False when the accessor is unusable, including when its last element would reach past the binary chunk.
bool ReadGltfAccessor(const GlbDocument& document, int32_t accessorIndex, GltfAccessorView& view);

// Materials and the images they use; an image used by several materials is held once.
void ReadGltfMaterials(const GlbDocument& document, MeshData& mesh);
// The glTF image a texture reference names, or -1.
int32_t GltfTextureImage(const GlbDocument& document, const GltfJsonValue* textureInfo);
void ReadGltfImageAt(const GlbDocument& document, int32_t imageIndex, std::vector<unsigned char>& imageBytes,
                     std::string& imagePath);
void ReadGltfImage(const GlbDocument& document, const GltfJsonValue* textureInfo, std::vector<unsigned char>& imageBytes,
                   std::string& imagePath);
bool DecodeDataUri(const std::string& uri, std::vector<unsigned char>& bytes);
bool DecodeBase64(std::string_view text, std::vector<unsigned char>& bytes);

}  // namespace tavrin::render
