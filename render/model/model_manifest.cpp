#include "render/model/model_manifest.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "engine/core/text_field.h"
#include "engine/core/ascii_text.h"
#include "render/model/file_bytes.h"
#include "render/model/stl_reader.h"

namespace tavrin::render {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text

using engine::core::LowerAscii;
using engine::core::TrimWhitespace;

bool ParseModelManifestText(std::string_view text, const std::filesystem::path& folder, ModelManifest& manifest) {
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        const size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        line = TrimWhitespace(line);
        if (line.empty()) continue;
        const size_t split = line.find_first_of(" \t");
        const std::string key = LowerAscii(line.substr(0, split));
        const std::string_view value = split == std::string_view::npos ? std::string_view() : TrimWhitespace(line.substr(split + 1));
        if (key == "part") {
            if (value.empty()) continue;
            if (manifest.parts.size() >= kMaxManifestParts) {
                std::fprintf(stderr, "[MeshAsset] Model manifest lists more than %zu parts\n", kMaxManifestParts);
                manifest.parts.clear();
                return false;
            }
            manifest.parts.push_back(folder / std::filesystem::path(std::string(value)));
        } else if (key == "orientation") {
            const std::string lowered = LowerAscii(value);
            if (lowered == "stl_z_to_local_x") manifest.orientation = 1;
            else if (lowered == "identity") manifest.orientation = 0;
        } else if (key == "center") {
            manifest.center = LowerAscii(value) != "none";
        }
    }
    return !manifest.parts.empty();
}

bool ParseModelManifest(const std::filesystem::path& path, ModelManifest& manifest) {
    std::vector<unsigned char> bytes;
    if (!ReadFileBytes(path, bytes, kMaxManifestFileBytes)) return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return ParseModelManifestText(text, path.parent_path(), manifest);
}

std::string LowerExtension(const std::filesystem::path& path) { return LowerAscii(path.extension().string()); }

bool ReadModelManifest(const std::filesystem::path& path, MeshData& mesh) {
    ModelManifest manifest;
    if (!ParseModelManifest(path, manifest)) {
        std::fprintf(stderr, "[MeshAsset] Failed to read model manifest: %s\n", QuotedForSentence(path.string()).c_str());
        return false;
    }
    std::vector<StlTriangle> triangles;
    MeshBounds bounds;
    for (const std::filesystem::path& part : manifest.parts) {
        if (LowerExtension(part) != ".stl") {
            std::fprintf(stderr, "[MeshAsset] Manifest part must be binary STL for now: %s\n", QuotedForSentence(part.string()).c_str());
            return false;
        }
        if (!ReadBinaryStl(part, triangles, bounds, &mesh.overBudget)) return false;
    }
    return BuildStlSubmesh(triangles, bounds, manifest.orientation, manifest.center, mesh);
}

bool ReadManifestParts(const ModelManifest& manifest, const std::vector<std::vector<unsigned char>>& partBytes,
                       MeshData& mesh) {
    if (manifest.parts.empty() || partBytes.size() != manifest.parts.size()) return false;
    std::vector<StlTriangle> triangles;
    MeshBounds bounds;
    for (size_t i = 0; i < manifest.parts.size(); ++i) {
        const std::string label = manifest.parts[i].string();
        if (LowerExtension(manifest.parts[i]) != ".stl") {
            std::fprintf(stderr, "[MeshAsset] Manifest part must be binary STL for now: %s\n", QuotedForSentence(label).c_str());
            return false;
        }
        if (!ReadBinaryStlBytes(partBytes[i].data(), partBytes[i].size(), label.c_str(), triangles, bounds,
                                &mesh.overBudget))
            return false;
    }
    return BuildStlSubmesh(triangles, bounds, manifest.orientation, manifest.center, mesh);
}

}  // namespace tavrin::render
