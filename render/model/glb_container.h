// The glTF 2.0 binary container: a 12-byte header, then chunks of (length, type, data). ReadGlb takes
// the JSON chunk (parsed into a GltfJsonValue tree) and the binary chunk that buffer views refer to.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "render/model/gltf_json.h"

namespace tavrin::render {

constexpr uint32_t kGlbMagic = 0x46546C67u;      // "glTF"
constexpr uint32_t kGlbChunkJson = 0x4E4F534Au;  // "JSON"
constexpr uint32_t kGlbChunkBin = 0x004E4942u;   // "BIN\0"

struct GlbDocument {
    GltfJsonValue json;
    std::vector<unsigned char> binary;  // the BIN chunk; every buffer view points into it
    std::filesystem::path folder;       // relative image paths resolve against it
    std::string label;                  // names the model in messages
};

// Reads and checks a ".glb" file; prints a "[MeshAsset]" line naming the path on failure.
bool ReadGlb(const std::filesystem::path& path, GlbDocument& document);
// The same over bytes already in memory (`label` names them in messages).
bool ReadGlbBytes(const std::vector<unsigned char>& bytes, const char* label, GlbDocument& document);

}  // namespace tavrin::render
