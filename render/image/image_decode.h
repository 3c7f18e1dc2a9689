// Image decoding and resampling into 8-bit RGBA rows, top row first (stb_image, stb_image_resize).
// PNG and JPEG are what the assets hold; any format stb decodes is accepted. No GL here.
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

// Decodes a regular file / bytes in memory. False when unreadable or not an image.
bool DecodeImageFile(const char* path, RgbaImage& image);
bool DecodeImageMemory(const unsigned char* bytes, size_t byteCount, RgbaImage& image);

// Resamples to exactly width x height with a high-quality filter (Mitchell, sRGB-aware off: the
// maps hold data as well as colour). False when a size is below 1.
bool ResizeImage(const RgbaImage& source, int32_t width, int32_t height, RgbaImage& out);

// The size an image of width x height takes under `limit` (>= 1): unchanged when it fits, else
// scaled by min(limit / width, limit / height) with each side at least 1.
void FitSizeToLimit(int32_t width, int32_t height, int32_t limit, int32_t& fittedWidth, int32_t& fittedHeight);

// A square picture of size x size, stretched (aspect not kept). Prints "[TextureLoader]" lines.
bool LoadImageScaled(const char* path, int32_t size, std::vector<unsigned char>& pixels, int32_t& width, int32_t& height);

// A terrain height grid for the physics: heights (0.299 R + 0.587 G + 0.114 B) / 255, top row first,
// at most `limit` pixels a side when limit >= 1. Prints "[DisplacementMapLoader]" lines.
engine::core::DisplacementMap LoadDisplacementMap(const char* path, float strength, float bias, int32_t limit);

}  // namespace tavrin::render
