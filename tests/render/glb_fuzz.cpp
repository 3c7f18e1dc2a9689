// libFuzzer entry: whole ".glb" files through the container, JSON and mesh readers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/model/gltf_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<unsigned char> bytes(data, data + size);
    tavrin::render::GlbDocument document;
    if (!tavrin::render::ReadGlbBytes(bytes, "fuzz.glb", document)) return 0;
    tavrin::render::MeshData mesh;
    tavrin::render::BuildGltfMesh(document, mesh);
    return 0;
}
