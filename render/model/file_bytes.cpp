#include "render/model/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "engine/core/regular_file.h"

namespace tavrin::render {

bool RegularFileSize(const std::filesystem::path& path, uint64_t& size) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return false;
    size = static_cast<uint64_t>(info.st_size);
    return true;
}

bool ReadFileBytes(const std::filesystem::path& path, std::vector<unsigned char>& bytes, uint64_t maxBytes) {
    bytes.clear();
    uint64_t size = 0;
    const int fd = engine::core::OpenRegularFileDescriptor(path.c_str(), std::min<uint64_t>(maxBytes, SIZE_MAX / 2), size);
    if (fd < 0) return false;
    bytes.resize(static_cast<size_t>(size));
    const bool ok = size > 0 && engine::core::ReadDescriptorFully(fd, bytes.data(), size);
    ::close(fd);
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace tavrin::render
