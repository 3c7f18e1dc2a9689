// glTF materials: base-colour factor, base-colour and normal-map images (buffer view, data URI or file).
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "engine/core/text_field.h"
#include "render/model/gltf_mesh.h"

namespace tavrin::render {

// A URI that names a scheme ("http:", "file:", ...) is never fetched or opened; only data URIs and
// relative or absolute file paths are read.
static bool HasUriScheme(const std::string& uri) {
    // The scan stops at the first character a scheme cannot hold, so "textures/a:b.png" is a path
    // (the slash comes before the colon) while "http:" is a scheme. Text that ends with no colon
    // is a path too.
    if (uri.empty() || !std::isalpha(static_cast<unsigned char>(uri[0]))) return false;
    for (size_t i = 1; i < uri.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(uri[i]);
        if (c == ':') return true;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

// Each character adds six bits at the low end of `bits`, and a byte is taken out whenever eight
// are waiting. For "TWFu", T (19) and W (22) give 19 * 64 + 22 = 1238 with 12 bits; shifted right
// by 4 that is 77, 'M', and 4 bits wait for the next character.
bool DecodeBase64(std::string_view text, std::vector<unsigned char>& bytes) {
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3 + 3);
    uint32_t bits = 0;
    int bitCount = 0;
    for (const char c : text) {
        int sextet;
        if (c >= 'A' && c <= 'Z') sextet = c - 'A';
        else if (c >= 'a' && c <= 'z') sextet = c - 'a' + 26;
        else if (c >= '0' && c <= '9') sextet = c - '0' + 52;
        else if (c == '+') sextet = 62;
        else if (c == '/') sextet = 63;
        else if (c == '=') break;
        else if (IsGltfJsonSpace(static_cast<unsigned char>(c))) continue;
        else { bytes.clear(); return false; }
        // Bits already written are never cleared: they drift off the top of the 32-bit word, and
        // the 0xFF mask below hides those still there.
        bits = (bits << 6) | static_cast<uint32_t>(sextet);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<unsigned char>((bits >> bitCount) & 0xFFu));
        }
    }
    // Up to seven bits left at the end are dropped: "TQ" carries 12 bits and gives one byte. Text
    // that yields no byte at all counts as a failure.
    return !bytes.empty();
}

bool DecodeDataUri(const std::string& uri, std::vector<unsigned char>& bytes) {
    if (uri.compare(0, 5, "data:") != 0) return false;
    const size_t comma = uri.find(',');
    if (comma == std::string::npos) return false;
    std::string head = uri.substr(0, comma);
    // Only this copy of the header is lowercased, so ";BASE64" matches too; the payload is decoded
    // from `uri` itself because letter case carries data in base64.
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (head.find(";base64") == std::string::npos) return false;
    return DecodeBase64(std::string_view(uri).substr(comma + 1), bytes);
}

// Follows two links, the reference's "index" into "textures" and that texture's "source" into
// "images". A broken link turns into -1, which is outside any array, so the last lookup fails and
// -1 is returned.
int32_t GltfTextureImage(const GlbDocument& document, const GltfJsonValue* textureInfo) {
    const GltfJsonValue* root = &document.json;
    const int32_t textureIndex = GltfJsonInt(FindGltfMember(textureInfo, "index"), -1);
    const GltfJsonValue* texture = GltfJsonItem(FindGltfMember(root, "textures"), textureIndex);
    const int32_t imageIndex = texture ? GltfJsonInt(FindGltfMember(texture, "source"), -1) : -1;
    return GltfJsonItem(FindGltfMember(root, "images"), imageIndex) != nullptr ? imageIndex : -1;
}

void ReadGltfImage(const GlbDocument& document, const GltfJsonValue* textureInfo, std::vector<unsigned char>& imageBytes,
                   std::string& imagePath) {
    ReadGltfImageAt(document, GltfTextureImage(document, textureInfo), imageBytes, imagePath);
}

// Success fills either `imageBytes` or `imagePath`, and callers detect failure by both being
// empty, so both should be empty on entry. A buffer view wins over a URI: when its range is bad
// the function returns without trying the URI.
void ReadGltfImageAt(const GlbDocument& document, int32_t imageIndex, std::vector<unsigned char>& imageBytes,
                     std::string& imagePath) {
    const GltfJsonValue* root = &document.json;
    const GltfJsonValue* image = GltfJsonItem(FindGltfMember(root, "images"), imageIndex);
    if (image == nullptr) return;
    const GltfJsonValue* view = GltfJsonItem(FindGltfMember(root, "bufferViews"), GltfJsonInt(FindGltfMember(image, "bufferView"), -1));
    if (view != nullptr) {
        // Negative or out-of-chunk ranges are refused in 64-bit arithmetic, so no sum can wrap.
        const int64_t offset = GltfJsonInt(FindGltfMember(view, "byteOffset"), 0);
        const int64_t length = GltfJsonInt(FindGltfMember(view, "byteLength"), 0);
        const int64_t size = static_cast<int64_t>(document.binary.size());
        // Comparing with the space left covers the end as well: with 100 bytes, offset 90 and
        // length 20, 20 is more than the 10 remaining and the view is refused.
        if (offset < 0 || length <= 0 || offset > size || length > size - offset) return;
        imageBytes.assign(document.binary.begin() + offset, document.binary.begin() + offset + length);
        return;
    }
    const std::string uri = GltfJsonText(FindGltfMember(image, "uri"));
    if (uri.empty()) return;
    // A data URI that fails to decode falls through to the scheme check, where "data:" counts as a
    // scheme, so it is logged and never taken for a file name.
    if (DecodeDataUri(uri, imageBytes)) return;
    if (HasUriScheme(uri)) {
        std::fprintf(stderr, "[MeshAsset] Ignoring image URI with a scheme: %s\n", 
                     engine::core::QuotedForSentence(uri, 64).c_str());
        return;
    }
    // An absolute path in `uri` replaces the folder when joined. Nothing is opened here; only the
    // path is handed on.
    imagePath = (document.folder / std::filesystem::path(uri)).string();
}

// The MeshData image for glTF image `imageIndex`, read the first time a material asks for it.
// `slots` holds, per glTF image, -2 until read, then the MeshData index or -1 when it gave nothing.
static int32_t MaterialImage(const GlbDocument& document, int32_t imageIndex, std::vector<int32_t>& slots, MeshData& mesh) {
    if (imageIndex < 0) return -1;
    const size_t at = static_cast<size_t>(imageIndex);
    if (at >= slots.size()) slots.resize(at + 1, -2);
    if (slots[at] != -2) return slots[at];
    MeshImage image;
    ReadGltfImageAt(document, imageIndex, image.bytes, image.path);
    // Stored before the result is known, so an image that gave nothing is not read, or logged,
    // again for the next material.
    slots[at] = -1;
    if (!image.bytes.empty() || !image.path.empty()) {
        slots[at] = static_cast<int32_t>(mesh.images.size());
        mesh.images.push_back(std::move(image));
    }
    return slots[at];
}

// Every entry of the array gives one material, however little it holds, so when `mesh.materials`
// starts empty its positions match the glTF material indices that primitives use.
void ReadGltfMaterials(const GlbDocument& document, MeshData& mesh) {
    const GltfJsonValue* materials = FindGltfMember(&document.json, "materials");
    std::vector<int32_t> slots;
    if (materials && materials->kind == GltfJsonKind_Array) {
        for (const GltfJsonValue& entry : materials->items) {
            MeshMaterial material;
            if (const GltfJsonValue* pbr = FindGltfMember(&entry, "pbrMetallicRoughness")) {
                const GltfJsonValue* factor = FindGltfMember(pbr, "baseColorFactor");
                // A factor with fewer than four items leaves the default of MeshMaterial; a
                // component that is not a number becomes 1.
                if (factor && factor->kind == GltfJsonKind_Array && factor->items.size() >= 4)
                    for (size_t k = 0; k < 4; ++k)
                        material.baseColor[k] = factor->items[k].kind == GltfJsonKind_Number ? static_cast<float>(factor->items[k].number) : 1.0f;
                material.baseColorImage =
                    MaterialImage(document, GltfTextureImage(document, FindGltfMember(pbr, "baseColorTexture")), slots, mesh);
            }
            // Shares `slots` with the base colour, so an image used in both roles is still stored
            // once.
            material.normalImage = MaterialImage(document, GltfTextureImage(document, FindGltfMember(&entry, "normalTexture")), slots, mesh);
            mesh.materials.push_back(material);
        }
    }
    // Guarantees that index 0 exists, which ReadGltfPrimitive relies on when a primitive's
    // material is missing or out of range.
    if (mesh.materials.empty()) mesh.materials.push_back(MeshMaterial{});
}

}  // namespace tavrin::render
