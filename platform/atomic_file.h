// Whole-file writes that never leave a half-written target behind.
// The bytes go to a temporary file in the target's folder, are flushed to disk, and the temporary
// file is renamed over the target; on any failure the previous file stays as it was.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin::platform {

// Writes `bytes` to `path` atomically. On failure writes "The file could not be written." (or a more
// precise sentence when the folder cannot be used) into `message` and returns false.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, char* message, size_t messageSize);

}  // namespace tavrin::platform
