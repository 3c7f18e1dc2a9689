// PNG files of pictures held in memory (the workspace picture and the developer capture).
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace tavrin::platform {

struct AtomicWriteNote;

// Writes width x height RGBA pixels (4 bytes each, rows top first, no padding) to `path` as an
// opaque 8-bit RGB PNG: the alpha bytes are ignored. The file is written to a temporary file in the
// same folder and renamed over the target, so an existing file is either replaced whole or kept.
// Returns true when written (the message then untouched); else false with one of:
//   "There was no picture to save."                      no pixels, or a width or height of 0 or less
//   "Windows' image support could not be started."      the encoder could not be prepared (this
//                                                        wording is what the screens show for it)
//   "The picture could not be written. Check that the folder can be written to."
// `note`, when given, is told what stood at `path` and how far the write went (atomic_target.h).
bool WritePng(const std::filesystem::path& path, int32_t width, int32_t height, const uint8_t* rgba, char* message,
              size_t messageSize, AtomicWriteNote* note = nullptr);

}  // namespace tavrin::platform
