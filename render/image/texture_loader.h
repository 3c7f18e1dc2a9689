// Images uploaded as OpenGL 2D textures: GL_RGBA8, row 0 of the image is texture row 0 (v = 0 at
// the top), GL_REPEAT across and GL_CLAMP_TO_EDGE along, optional mipmaps, an optional size limit.
// Every function but TextureCacheFolder and ReadTextureFile needs a current GL 3.3 context; each that
// uploads returns 0 on failure after a "[TextureLoader]" line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "render/image/image_decode.h"

namespace tavrin::render {

// `limit` <= 0 means no limit of the caller's own (the GPU's largest texture still applies). A large
// image is decoded and fitted once and then read back from the texture cache (texture_cache.h).
// Waits for the disk: the window's frames load through texture_beside_frame.h instead.
uint32_t LoadTextureFile(const char* path, bool mipmaps, int32_t limit);
// Where LoadTextureFile keeps its cache: "Textures" in the user's cache folder, made if missing (so it
// touches the disk). Worked out at each call: a thread left behind at the program's end reads no
// object that the end frees.
std::filesystem::path TextureCacheFolder();
// The size limit a load works to: the caller's `limit`, or the GPU's largest texture when that is
// smaller or the caller gives none.
int32_t TextureSizeLimit(int32_t limit);
// The image file read, decoded and fitted to `effectiveLimit` (TextureSizeLimit), through the texture
// cache, ready for FitTextureSize: what LoadTextureFile uploads. No GL: it runs on any thread. False
// (after a "[TextureLoader]" line) when the file is no image that can be read.
bool ReadTextureFile(const std::string& path, int32_t effectiveLimit, RgbaImage& fitted);
// `label` names the image in messages; null stands for "<memory>".
uint32_t LoadTextureMemory(const unsigned char* bytes, size_t byteCount, const char* label, bool mipmaps, int32_t limit);
// Fits a decoded image to the limit and uploads it.
uint32_t FitTextureSize(const RgbaImage& image, const char* label, bool mipmaps, int32_t limit);

}  // namespace tavrin::render
