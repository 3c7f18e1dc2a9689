// Whole-file reads for model and image files, which are outside input: only regular files are
// opened (never a FIFO, a device or a directory), through the bounded reader of
// engine/core/regular_file.h, which stops at the limit whatever size the file claims.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace tavrin::render {

// Reads the whole file in binary. False when the path is not a regular file, cannot be opened, is
// empty, holds more than `maxBytes` bytes (each caller passes the limit that fits its kind of file),
// or the read stops short.
bool ReadFileBytes(const std::filesystem::path& path, std::vector<unsigned char>& bytes, uint64_t maxBytes);

// Size of a regular file in bytes; false when the path is missing or not a regular file.
bool RegularFileSize(const std::filesystem::path& path, uint64_t& size);

}  // namespace tavrin::render
