// Writing a whole report or export text to the file the engineer chose.
#pragma once
#include <cstddef>
#include <string_view>

namespace tavrin::platform {
struct AtomicWriteNote;
}

namespace tavrin::files {

// Writes `text` unchanged (no line-end conversion) through a temporary file in the same folder that is
// renamed over the target, so a failed write never leaves a half-written file or loses the old one.
// False with "The file could not be opened for writing." (no such folder, or it cannot be written to)
// or "The file could not be written." (the write itself failed); `message` is untouched on success.
// `note`, when given, is told what stood at `path` and how far the write went (platform/atomic_target.h).
bool WriteTextFile(const char* path, std::string_view text, char* message, size_t messageSize,
                   platform::AtomicWriteNote* note = nullptr);

}  // namespace tavrin::files
