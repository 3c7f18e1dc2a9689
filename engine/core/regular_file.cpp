#include "engine/core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavrin::engine::core {

int OpenRegularFileDescriptor(const char* path, uint64_t maxBytes, uint64_t& size, RegularFileRefusal& refusal) {
    size = 0;
    refusal = RegularFileRefusal_None;
    if (path == nullptr || path[0] == '\0') {
        errno = ENOENT;
        refusal = RegularFileRefusal_Missing;
        return -1;
    }
    // O_NONBLOCK keeps a FIFO from blocking the open; fstat on the opened file then refuses it, with
    // no window between looking at the path and opening it.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        refusal = errno == ENOENT ? RegularFileRefusal_Missing : RegularFileRefusal_Unreadable;
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) refusal = RegularFileRefusal_Unreadable;
    else if (!S_ISREG(info.st_mode) || info.st_size < 0) refusal = RegularFileRefusal_NotRegular;
    else if (static_cast<uint64_t>(info.st_size) > maxBytes) refusal = RegularFileRefusal_TooLarge;
    if (refusal != RegularFileRefusal_None) {
        const int cause = errno;  // of the fstat, for Unreadable
        ::close(fd);
        errno = cause;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    size = static_cast<uint64_t>(info.st_size);
    return fd;
}

int OpenRegularFileDescriptor(const char* path, uint64_t maxBytes, uint64_t& size) {
    RegularFileRefusal refusal = RegularFileRefusal_None;
    return OpenRegularFileDescriptor(path, maxBytes, size, refusal);
}

std::FILE* OpenRegularFile(const char* path, uint64_t maxBytes) {
    uint64_t size = 0;
    const int fd = OpenRegularFileDescriptor(path, maxBytes, size);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) ::close(fd);
    return file;
}

bool ReadDescriptorFully(int fd, void* out, uint64_t size) {
    unsigned char* bytes = static_cast<unsigned char*>(out);
    uint64_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, bytes + done, static_cast<size_t>(size - done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<uint64_t>(got);
    }
    return true;
}

bool ReadRegularFileText(const char* path, uint64_t maxBytes, std::string& text) {
    text.clear();
    uint64_t size = 0;
    const int fd = OpenRegularFileDescriptor(path, maxBytes, size);
    if (fd < 0) return false;
    text.resize(static_cast<size_t>(size));
    const bool ok = ReadDescriptorFully(fd, text.data(), size);
    ::close(fd);
    if (!ok) text.clear();
    return ok;
}

}  // namespace tavrin::engine::core
