// Decoded textures kept on disk, so a large map is decoded and fitted once rather than at every
// start: decoding the 5400 x 2700 Earth map alone takes most of a second. An entry holds the pixels
// as the texture loader uploads them (after the size limit), rows top first, three bytes a pixel
// when the image is opaque and four otherwise, behind a header that names the source file's size
// and modification time and sums the pixels; a source that changed, a damaged or foreign entry (pixels
// that do not match their sum, an entry of an earlier layout), or anything but a regular file is not
// read, and the picture is decoded and its entry made again. Entries live in the user's cache folder and may be deleted at any time.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "render/image/image_decode.h"

namespace tavrin::render {

// Images with fewer pixels decode quickly enough to be left out of the cache.
constexpr int64_t kCachedTextureMinPixels = int64_t{1024} * 1024;

// The entry of (source path, effective size limit) in `folder`; empty when the source cannot be
// named (not there).
std::filesystem::path TextureCacheEntry(const std::filesystem::path& folder, const char* sourcePath, int32_t limit);

// The pixels of a valid entry for the source as it is now; false otherwise (then nothing is changed).
bool ReadCachedTexture(const std::filesystem::path& folder, const char* sourcePath, int32_t limit, RgbaImage& image);

// Stores the fitted pixels (through a temporary file and a rename, nothing flushed: an entry is checked
// before each use, so one a power cut took or spoilt is only made again). False with a sentence in
// `message` when the entry could not be written.
bool WriteCachedTexture(const std::filesystem::path& folder, const char* sourcePath, int32_t limit, const RgbaImage& image,
                        std::string& message);

// Tests only: called with the entry's path before a read or a write of an entry touches the cache
// folder, on the thread that loads; a value other than 0 is taken as the error of its opening (nothing
// is read or written). A test holds it, as a network home whose server went away holds every file
// there, and sees that the window draws on. Null: nothing is called. Set it while no load runs.
using TextureCacheOpenObserver = int (*)(const std::string& entryPath);
void SetTextureCacheOpenObserver(TextureCacheOpenObserver observer);

}  // namespace tavrin::render
