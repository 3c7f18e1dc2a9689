// libFuzzer entry: a glTF JSON text and a binary chunk, split at a zero byte, straight into the
// scene walk (skipping the container, so the fuzzer spends its time on accessors and nodes).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "render/model/gltf_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t jsonSize = split ? static_cast<size_t>(split - data) : size;
    const std::string json(reinterpret_cast<const char*>(data), jsonSize);
    tavrin::render::GlbDocument document;
    tavrin::render::GltfJsonCursor cursor{json, 0, 0};
    if (!tavrin::render::ParseGltfJson(cursor, document.json)) return 0;
    if (split) document.binary.assign(split + 1, data + size);
    tavrin::render::MeshData mesh;
    tavrin::render::BuildGltfMesh(document, mesh);
    return 0;
}
