#include "render/model/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavrin::render {

bool RegularFileSize(const std::filesystem::path& path, uint64_t& size) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return false;
    size = static_cast<uint64_t>(info.st_size);
    return true;
}

bool ReadFileBytes(const std::filesystem::path& path, std::vector<unsigned char>& bytes, uint64_t maxBytes) {
    bytes.clear();
    // O_NONBLOCK keeps a FIFO named like a model from blocking the open; fstat then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
    if (ok) {
        const uint64_t size = static_cast<uint64_t>(info.st_size);
        if (size > maxBytes || size > SIZE_MAX / 2) ok = false;
        if (ok) {
            bytes.resize(static_cast<size_t>(size));
            size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) { ok = false; break; }
                done += static_cast<size_t>(got);
            }
        }
    }
    ::close(fd);
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace tavrin::render
