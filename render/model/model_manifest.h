// The text model manifest ".vqmodel": one model assembled from binary STL parts, with an orientation
// and a centring switch. Lines of "key value"; "#" starts a comment anywhere; keys are case-insensitive.
//   part <path>                               relative paths are taken from the manifest's folder
//   orientation identity | stl_z_to_local_x
//   center none                               anything else (or nothing) keeps centring on
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "render/model/mesh_records.h"

namespace tavrin::render {

// A manifest listing more parts than this, or a manifest file larger than this, is refused.
constexpr size_t kMaxManifestParts = 100'000;
constexpr uint64_t kMaxManifestFileBytes = uint64_t{16} << 20;

struct ModelManifest {
    std::vector<std::filesystem::path> parts;
    int32_t orientation = 0;  // StlOrientation
    bool center = true;
};

// The path's extension with its ASCII letters lowered (".STL" gives ".stl"): model files go by
// extension whatever its case.
std::string LowerExtension(const std::filesystem::path& path);

// False when the file cannot be read, lists no part or more than kMaxManifestParts.
bool ParseModelManifest(const std::filesystem::path& path, ModelManifest& manifest);
// The same over text in memory, with `folder` for relative part paths.
bool ParseModelManifestText(std::string_view text, const std::filesystem::path& folder, ModelManifest& manifest);
// Reads every part into one triangle list with one shared bounds and builds a single submesh;
// the time taken grows with the parts' total size, not with its square.
bool ReadModelManifest(const std::filesystem::path& path, MeshData& mesh);
// The same with every part already read into memory, `partBytes[i]` holding `manifest.parts[i]`.
bool ReadManifestParts(const ModelManifest& manifest, const std::vector<std::vector<unsigned char>>& partBytes,
                       MeshData& mesh);

}  // namespace tavrin::render
