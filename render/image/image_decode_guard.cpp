// What an encoded image must pass before stb sees it. stb trusts its input's lengths: it grows its
// data buffer to whatever a PNG chunk declares (a 4 KB file can ask for 2 GiB), copies an empty
// first data chunk into a buffer it has not allocated yet, writes a JPEG Huffman table of more than
// 256 codes past its fixed arrays, and decodes JPEG and BMP pixels that the file does not hold as
// zeros, so a tiny file can cost the whole pixel limit in time and memory.
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/message.h"
#include "render/image/image_decode.h"

namespace tavrin::render {
namespace {

enum ImageKind { ImageKind_Unknown, ImageKind_Png, ImageKind_Jpeg, ImageKind_Bmp };

// Baseline JPEG spends a few bits on every 8 x 8 block even when it is blank, and BMP (which stb
// reads uncompressed only) at least one bit per pixel: more pixels per file byte than this means
// the file cannot hold the image its header declares.
constexpr int64_t kMaxJpegPixelsPerByte = 1024;
constexpr int64_t kMaxBmpPixelsPerByte = 8;

ImageKind KindOf(const unsigned char* bytes, size_t byteCount) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (byteCount >= 8 && std::memcmp(bytes, kPng, 8) == 0) return ImageKind_Png;
    if (byteCount >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageKind_Jpeg;
    if (byteCount >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return ImageKind_Bmp;
    return ImageKind_Unknown;
}

uint32_t BigEndian32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Walks the chunk list up to the end marker the way stb will read it.
bool CheckPngChunks(const unsigned char* bytes, size_t byteCount, char* message, size_t messageSize) {
    uint64_t at = 8;
    bool anyData = false;
    while (at + 8 <= byteCount) {
        const uint64_t length = BigEndian32(bytes + at);
        const bool isData = std::memcmp(bytes + at + 4, "IDAT", 4) == 0;
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return true;
        at += 8;
        const uint64_t left = byteCount - at;
        if (isData && length > left) {
            platform::SetMessage(message, messageSize, "The PNG image declares a data chunk longer than the file.");
            return false;
        }
        if (isData && length == 0 && !anyData) {
            platform::SetMessage(message, messageSize, "The PNG image starts its pixel data with an empty chunk.");
            return false;
        }
        anyData = anyData || (isData && length > 0);
        // Other chunks stb skips or checks itself; one running past the end ends the file for it too.
        if (length + 4 > left) return true;
        at += length + 4;
    }
    return true;
}

bool IsRestartMarker(unsigned char marker) { return marker >= 0xD0 && marker <= 0xD7; }

// Every Huffman table of one DHT segment starting at `at` with `length` bytes after its length field.
bool CheckJpegHuffmanTables(const unsigned char* bytes, size_t byteCount, uint64_t at, int64_t length, char* message,
                            size_t messageSize) {
    while (length > 0 && at < byteCount) {
        int64_t codes = 0;
        for (uint64_t k = 1; k <= 16 && at + k < byteCount; ++k) codes += bytes[at + k];
        if (codes > 256) {
            platform::SetMessage(message, messageSize, "The JPEG image has a Huffman table of more than 256 codes.");
            return false;
        }
        at += 17 + static_cast<uint64_t>(codes);
        length -= 17 + codes;
    }
    return true;
}

// Walks the markers as stb meets them: bytes between segments are skipped up to the next 0xFF, and
// after a scan's header the coded data runs to the first 0xFF that is neither stuffed (0xFF 0x00)
// nor a restart marker.
bool CheckJpegSegments(const unsigned char* bytes, size_t byteCount, char* message, size_t messageSize) {
    uint64_t at = 2;
    while (at < byteCount) {
        while (at < byteCount && bytes[at] != 0xFF) ++at;
        while (at < byteCount && bytes[at] == 0xFF) ++at;
        if (at >= byteCount) return true;
        const unsigned char marker = bytes[at++];
        if (marker == 0xD9) return true;
        if (marker == 0xD8 || marker == 0x01 || IsRestartMarker(marker)) continue;
        if (at + 2 > byteCount) return true;
        const int64_t length = static_cast<int64_t>(bytes[at]) << 8 | bytes[at + 1];
        if (marker == 0xC4 && !CheckJpegHuffmanTables(bytes, byteCount, at + 2, length - 2, message, messageSize)) return false;
        at += static_cast<uint64_t>(std::max<int64_t>(length, 2));
        if (marker != 0xDA) continue;
        while (at + 1 < byteCount &&
               !(bytes[at] == 0xFF && bytes[at + 1] != 0x00 && bytes[at + 1] != 0xFF && !IsRestartMarker(bytes[at + 1])))
            ++at;
    }
    return true;
}

}  // namespace

bool CheckImageHeader(const unsigned char* bytes, size_t byteCount, char* message, size_t messageSize) {
    if (bytes == nullptr || byteCount == 0) {
        platform::SetMessage(message, messageSize, "The image is empty.");
        return false;
    }
    if (byteCount > kMaxImageFileBytes) {
        platform::SetMessage(message, messageSize, "The image is larger than 256 MB.");
        return false;
    }
    const ImageKind kind = KindOf(bytes, byteCount);
    if (kind == ImageKind_Unknown) {
        platform::SetMessage(message, messageSize, "The image is not a PNG, JPEG or BMP file.");
        return false;
    }
    if (kind == ImageKind_Png && !CheckPngChunks(bytes, byteCount, message, messageSize)) return false;
    if (kind == ImageKind_Jpeg && !CheckJpegSegments(bytes, byteCount, message, messageSize)) return false;
    int width = 0, height = 0, channels = 0;
    const int count = static_cast<int>(byteCount);  // at most kMaxImageFileBytes
    if (!stbi_info_from_memory(bytes, count, &width, &height, &channels) || width <= 0 || height <= 0) {
        platform::SetMessage(message, messageSize, "The image's header could not be read.");
        return false;
    }
    const int64_t pixels = static_cast<int64_t>(width) * height;
    const int64_t bytesPerChannel = stbi_is_16_bit_from_memory(bytes, count) ? 2 : 1;
    if (pixels > kMaxImagePixels || pixels * 4 * bytesPerChannel > kMaxImageDecodeBytes) {
        char sentence[160];
        std::snprintf(sentence, sizeof sentence, "The image is %d x %d pixels, more than can be decoded.", width, height);
        platform::SetMessage(message, messageSize, sentence);
        return false;
    }
    const int64_t perByte = kind == ImageKind_Jpeg ? kMaxJpegPixelsPerByte : kind == ImageKind_Bmp ? kMaxBmpPixelsPerByte : 0;
    if (perByte > 0 && pixels > perByte * static_cast<int64_t>(byteCount)) {
        char sentence[160];
        std::snprintf(sentence, sizeof sentence, "The image declares %d x %d pixels but the file is too short to hold them.",
                      width, height);
        platform::SetMessage(message, messageSize, sentence);
        return false;
    }
    return true;
}

}  // namespace tavrin::render
