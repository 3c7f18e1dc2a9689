// Image decoding and resampling into 8-bit RGBA rows, top row first (stb_image, stb_image_resize).
// PNG and JPEG are what the assets hold; BMP is read too. Images are outside input (a user's model
// carries its own), so every header is checked before stb allocates anything. No GL here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/physics_world.h"

namespace tavrin::render {

struct RgbaImage {
    std::vector<unsigned char> pixels;  // width x height x 4 bytes: red, green, blue, alpha
    int32_t width = 0;
    int32_t height = 0;
};

// Decoded images larger than this many pixels are refused: a hostile header cannot make us
// allocate gigabytes (a 16384 x 16384 texture is the largest any GPU here takes).
constexpr int64_t kMaxImagePixels = int64_t{16384} * 16384;
// The decoder's own working buffers for one image (the raw rows it inflates, at 16 bits a channel
// for 16-bit files) may not pass this, on top of the pixel limit above.
constexpr int64_t kMaxImageDecodeBytes = int64_t{1} << 30;
// Image files larger than this are not read at all.
constexpr uint64_t kMaxImageFileBytes = uint64_t{256} << 20;

// Decodes a regular file / bytes in memory. False when unreadable or not an image; then, when a
// buffer is given, it holds one sentence saying why.
bool DecodeImageFile(const char* path, RgbaImage& image, char* message = nullptr, size_t messageSize = 0);
bool DecodeImageMemory(const unsigned char* bytes, size_t byteCount, RgbaImage& image, char* message = nullptr,
                       size_t messageSize = 0);
// The checks made before decoding: a PNG's chunk list (no chunk longer than the bytes left, no
// empty data chunk before the first pixels), the header's size against the limits above.
bool CheckImageHeader(const unsigned char* bytes, size_t byteCount, char* message, size_t messageSize);

// Resamples to exactly width x height with a high-quality filter (Mitchell, sRGB-aware off: the
// maps hold data as well as colour). False when a size is below 1.
bool ResizeImage(const RgbaImage& source, int32_t width, int32_t height, RgbaImage& out);

// The size an image of width x height takes under `limit` (>= 1): unchanged when it fits, else
// scaled by min(limit / width, limit / height) with each side at least 1.
void FitSizeToLimit(int32_t width, int32_t height, int32_t limit, int32_t& fittedWidth, int32_t& fittedHeight);

// A terrain height grid for the physics: heights (0.299 R + 0.587 G + 0.114 B) / 255, top row first,
// at most `limit` pixels a side when limit >= 1. Prints "[DisplacementMapLoader]" lines.
engine::core::DisplacementMap LoadDisplacementMap(const char* path, float strength, float bias, int32_t limit);

}  // namespace tavrin::render
