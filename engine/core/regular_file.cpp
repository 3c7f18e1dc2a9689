#include "engine/core/regular_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace tavrin::engine::core {
namespace {

constexpr size_t kReadChunkBytes = 1 << 16;

// The read loop for any byte container; `Bytes` is std::string or std::vector<unsigned char>.
template <typename Bytes>
RegularFileRefusal ReadUpTo(int fd, uint64_t maxBytes, Bytes& bytes, uint64_t expectedSize) {
    bytes.clear();
    // The reported size only sizes the first allocation (with room for the read that finds the end);
    // it never ends the read.
    if (expectedSize <= maxBytes) bytes.reserve(static_cast<size_t>(expectedSize) + kReadChunkBytes);
    uint64_t held = 0;
    for (;;) {
        // Whole chunks, also past the limit (some files of /proc refuse reads of odd sizes): at most
        // one chunk more than the limit is ever held.
        bytes.resize(static_cast<size_t>(held) + kReadChunkBytes);
        const ssize_t got = ::read(fd, bytes.data() + held, kReadChunkBytes);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int cause = errno;
            bytes = Bytes();
            errno = cause;
            return RegularFileRefusal_Unreadable;
        }
        held += static_cast<uint64_t>(got);
        bytes.resize(static_cast<size_t>(held));
        if (held > maxBytes) {
            bytes = Bytes();
            return RegularFileRefusal_TooLarge;
        }
        if (got == 0) return RegularFileRefusal_None;
    }
}

int OpenRegular(const char* path, int extraFlags, uint64_t maxBytes, uint64_t& size, RegularFileRefusal& refusal) {
    size = 0;
    refusal = RegularFileRefusal_None;
    if (path == nullptr || path[0] == '\0') {
        errno = ENOENT;
        refusal = RegularFileRefusal_Missing;
        return -1;
    }
    // O_NONBLOCK keeps a FIFO from blocking the open; fstat on the opened file then refuses it, with
    // no window between looking at the path and opening it.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | extraFlags);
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

template <typename Bytes>
RegularFileRefusal ReadWhole(const char* path, int extraFlags, uint64_t maxBytes, Bytes& bytes,
                             RegularFileStamp* stamp = nullptr) {
    bytes.clear();
    // A limit the container cannot hold is no limit at all.
    if (maxBytes > SIZE_MAX / 2) maxBytes = SIZE_MAX / 2;
    uint64_t size = 0;
    RegularFileRefusal refusal = RegularFileRefusal_None;
    const int fd = OpenRegular(path, extraFlags, maxBytes, size, refusal);
    if (fd < 0) return refusal;
    refusal = ReadUpTo(fd, maxBytes, bytes, size);
    const int cause = errno;
    struct stat info {};
    if (stamp && refusal == RegularFileRefusal_None && ::fstat(fd, &info) == 0) {
        stamp->sizeBytes = static_cast<int64_t>(info.st_size);
        stamp->modifiedNanoseconds = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        stamp->changedNanoseconds = static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    }
    ::close(fd);
    errno = cause;
    return refusal;
}

}  // namespace

int OpenRegularFileDescriptor(const char* path, uint64_t maxBytes, uint64_t& size, RegularFileRefusal& refusal) {
    return OpenRegular(path, 0, maxBytes, size, refusal);
}

int OpenRegularFileDescriptor(const char* path, uint64_t maxBytes, uint64_t& size) {
    RegularFileRefusal refusal = RegularFileRefusal_None;
    return OpenRegularFileDescriptor(path, maxBytes, size, refusal);
}

RegularFileRefusal ReadDescriptorUpTo(int fd, uint64_t maxBytes, std::string& bytes) {
    if (maxBytes > SIZE_MAX / 2) maxBytes = SIZE_MAX / 2;
    return ReadUpTo(fd, maxBytes, bytes, 0);
}

RegularFileRefusal ReadDescriptorUpTo(int fd, uint64_t maxBytes, std::vector<unsigned char>& bytes) {
    if (maxBytes > SIZE_MAX / 2) maxBytes = SIZE_MAX / 2;
    return ReadUpTo(fd, maxBytes, bytes, 0);
}

RegularFileRefusal ReadRegularFile(const char* path, uint64_t maxBytes, std::string& bytes) {
    return ReadWhole(path, 0, maxBytes, bytes);
}

RegularFileRefusal ReadRegularFile(const char* path, uint64_t maxBytes, std::string& bytes, RegularFileStamp& stamp) {
    stamp = RegularFileStamp{};
    return ReadWhole(path, 0, maxBytes, bytes, &stamp);
}

RegularFileRefusal ReadRegularFile(const char* path, uint64_t maxBytes, std::vector<unsigned char>& bytes) {
    return ReadWhole(path, 0, maxBytes, bytes);
}

RegularFileRefusal ReadRegularFileNoFollow(const char* path, uint64_t maxBytes, std::string& bytes) {
    return ReadWhole(path, O_NOFOLLOW, maxBytes, bytes);
}

bool NamesSystemFile(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    struct statfs volume {};
    if (::statfs(path, &volume) == 0 && (volume.f_type == PROC_SUPER_MAGIC || volume.f_type == SYSFS_MAGIC)) return true;
    char resolved[PATH_MAX];
    // A path that does not resolve names no file of any kind.
    const char* real = ::realpath(path, resolved) != nullptr ? resolved : path;
    for (const char* root : {"/proc", "/sys", "/dev"}) {
        const size_t length = std::strlen(root);
        if (std::strncmp(real, root, length) == 0 && (real[length] == '/' || real[length] == '\0')) return true;
    }
    return false;
}

bool DescriptorIsSystemFile(int fd) {
    if (fd < 0) return false;
    struct statfs volume {};
    if (::fstatfs(fd, &volume) == 0) {
        switch (static_cast<unsigned long>(volume.f_type)) {
        case PROC_SUPER_MAGIC: case SYSFS_MAGIC: case DEBUGFS_MAGIC: case TRACEFS_MAGIC: case SECURITYFS_MAGIC:
        case CGROUP_SUPER_MAGIC: case CGROUP2_SUPER_MAGIC: case BPF_FS_MAGIC: case EFIVARFS_MAGIC:
        case PSTOREFS_MAGIC: case DEVPTS_SUPER_MAGIC: case 0x62656570 /* configfs */:
            return true;
        default: break;
        }
    }
    // /dev is a tmpfs like any other by its type; the path the kernel keeps for the open file tells it.
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0) return false;
    target[length] = '\0';
    for (const char* root : {"/proc", "/sys", "/dev"}) {
        const size_t rootLength = std::strlen(root);
        if (std::strncmp(target, root, rootLength) == 0 && (target[rootLength] == '/' || target[rootLength] == '\0'))
            return true;
    }
    return false;
}

bool ReadRegularFileText(const char* path, uint64_t maxBytes, std::string& text) {
    return ReadRegularFile(path, maxBytes, text) == RegularFileRefusal_None;
}

}  // namespace tavrin::engine::core
