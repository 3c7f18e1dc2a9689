#include "files/whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/regular_file.h"
#include "platform/file_error_reason.h"

namespace tavrin::files {
namespace {

// Reads to the end, or one byte past the limit. False with errno set on a read error.
bool ReadUpTo(int fd, std::string& into, uint64_t limit) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        into.append(buffer, static_cast<size_t>(n));
        if (into.size() > limit) return true;
    }
}

}  // namespace

WholeFileResult ReadWholeFile(const char* path, std::string& bytes, uint64_t maxBytes) {
    if (!path || !*path) {
        errno = ENOENT;
        return WholeFileResult_Missing;
    }
    // Non-blocking, so opening a FIFO without a writer returns at once instead of waiting for one.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? WholeFileResult_Missing : WholeFileResult_Unreadable;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int cause = errno;
        ::close(fd);
        errno = cause;
        return WholeFileResult_Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return WholeFileResult_NotRegular;
    }
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return WholeFileResult_TooLarge;
    }
    std::string read;
    read.reserve(static_cast<size_t>(info.st_size));
    const bool ok = ReadUpTo(fd, read, maxBytes);
    const int cause = errno;
    ::close(fd);
    if (!ok) {
        errno = cause;
        return WholeFileResult_Unreadable;
    }
    // The file may have grown since it was measured.
    if (read.size() > maxBytes) return WholeFileResult_TooLarge;
    bytes += read;
    return WholeFileResult_Read;
}

bool RegularFileOpensForReading(const char* path) {
    uint64_t size = 0;
    const int fd = engine::core::OpenRegularFileDescriptor(path, UINT64_MAX, size);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::string WholeFileProblem(WholeFileResult result, uint64_t maxBytes) {
    switch (result) {
    case WholeFileResult_Read: return "";
    case WholeFileResult_Missing: return "There is no such file.";
    case WholeFileResult_NotRegular: return "It is not a regular file.";
    case WholeFileResult_TooLarge:
        return "It is larger than " + std::to_string(maxBytes >> 20) + " MB, more than such a file ever holds.";
    case WholeFileResult_Unreadable: break;
    }
    if (errno == EACCES || errno == EPERM) return "It cannot be read with your permissions.";
    return platform::FileErrorReason(errno);
}

}  // namespace tavrin::files
