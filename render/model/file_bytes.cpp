/*
 * Reads whole regular files and reports their sizes, refusing other kinds of path.
 */
#include "render/model/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "engine/core/regular_file.h"

namespace tavrin::render {

// stat follows symbolic links, so a link to a regular file is accepted.
bool RegularFileSize(const std::filesystem::path& path, uint64_t& size) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return false;
    size = static_cast<uint64_t>(info.st_size);
    return true;
}

bool ReadFileBytes(const std::filesystem::path& path, std::vector<unsigned char>& bytes, uint64_t maxBytes) {
    const bool ok = engine::core::ReadRegularFile(path.c_str(), maxBytes, bytes) == engine::core::RegularFileRefusal_None;
    // A failed read leaves `bytes` empty, so no partial contents reach the caller.
    if (!ok || bytes.empty()) bytes.clear();
    return ok && !bytes.empty();
}

}  // namespace tavrin::render
