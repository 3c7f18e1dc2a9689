/*
 * Unpacks a GLB model into its JSON tree and its binary chunk. ReadGlb loads the file and hands
 * the bytes to ReadGlbBytes, which checks the header, walks the chunks, and parses the JSON only
 * once both chunks are found. On failure the document may be partly filled and should not be used.
 */
#include "render/model/glb_container.h"

#include <cstdio>
#include <string>

#include "engine/core/text_field.h"
#include "render/model/file_bytes.h"
#include "render/model/mesh_records.h"

namespace tavrin::render {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text

// Assembles the low byte first on any machine: 67 6C 54 46 gives 0x46546C67, the magic. The caller
// makes sure four bytes remain at `offset`.
static uint32_t ReadU32(const std::vector<unsigned char>& bytes, uint64_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

bool ReadGlbBytes(const std::vector<unsigned char>& bytes, const char* label, GlbDocument& document) {
    const uint64_t fileSize = bytes.size();
    // 20 bytes are the 12-byte header plus one 8-byte chunk header; the fixed reads below rely on
    // them.
    if (fileSize < 20) {
        std::fprintf(stderr, "[MeshAsset] Failed to read GLB: %s\n", QuotedForSentence(label).c_str());
        return false;
    }
    if (ReadU32(bytes, 0) != kGlbMagic) {
        std::fprintf(stderr, "[MeshAsset] Invalid GLB magic: %s\n", QuotedForSentence(label).c_str());
        return false;
    }
    const uint32_t version = ReadU32(bytes, 4);
    const uint64_t totalLength = ReadU32(bytes, 8);
    if (version != 2 || totalLength > fileSize) {
        std::fprintf(stderr, "[MeshAsset] Unsupported GLB version/length: %s\n", QuotedForSentence(label).c_str());
        return false;
    }
    std::string jsonText;
    // Cleared so that a reused document's old binary cannot stand in for a missing BIN chunk.
    document.binary.clear();
    document.label = label;
    if (totalLength >= 20) {
        // 64-bit offsets: a chunk length near 4 GiB cannot wrap the walk.
        uint64_t offset = 12;
        while (offset + 8 <= totalLength) {
            const uint64_t chunkLength = ReadU32(bytes, offset);
            const uint32_t chunkType = ReadU32(bytes, offset + 4);
            // The bound is the bytes actually held, so both copies below stay inside the buffer.
            if (offset + 8 + chunkLength > fileSize) return false;
            const unsigned char* data = bytes.data() + offset + 8;
            if (chunkType == kGlbChunkJson) {
                jsonText.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(chunkLength));
                // Padding is trimmed because the parse must end exactly at the text's end, and a
                // NUL is not JSON space: `{}` followed by two NULs becomes `{}`.
                while (!jsonText.empty() && (jsonText.back() == '\0' || IsGltfJsonSpace(static_cast<unsigned char>(jsonText.back()))))
                    jsonText.pop_back();
            } else if (chunkType == kGlbChunkBin) {
                // A repeated chunk replaces the earlier one of its type, and unknown types are
                // stepped over.
                document.binary.assign(data, data + chunkLength);
            }
            // Even an empty chunk advances by 8, so the walk always ends.
            offset += 8 + chunkLength;
        }
    }
    if (jsonText.empty() || document.binary.empty()) {
        std::fprintf(stderr, "[MeshAsset] GLB missing JSON or BIN chunk: %s\n", QuotedForSentence(label).c_str());
        return false;
    }
    GltfJsonCursor cursor{jsonText, 0, 0};
    SkipGltfJsonSpace(cursor);
    bool parsed = ParseGltfJson(cursor, document.json);
    SkipGltfJsonSpace(cursor);
    // Anything after the top-level value fails the file, such as the `x` in `{} x`.
    if (!parsed || cursor.position != jsonText.size()) {
        std::fprintf(stderr, "[MeshAsset] Failed to parse GLB JSON: %s\n", QuotedForSentence(label).c_str());
        return false;
    }
    return true;
}

bool ReadGlb(const std::filesystem::path& path, GlbDocument& document) {
    std::vector<unsigned char> bytes;
    const std::string label = path.string();
    if (!ReadFileBytes(path, bytes, kMaxModelFileBytes)) {
        std::fprintf(stderr, "[MeshAsset] Failed to read GLB: %s\n", QuotedForSentence(label).c_str());
        return false;
    }
    if (!ReadGlbBytes(bytes, label.c_str(), document)) return false;
    // Set only here: a document read from memory keeps whatever folder it had.
    document.folder = path.parent_path();
    return true;
}

}  // namespace tavrin::render
