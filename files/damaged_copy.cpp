#include "files/damaged_copy.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/regular_file.h"
#include "platform/atomic_file.h"
#include "platform/atomic_target.h"
#include "platform/file_error_reason.h"
#include "platform/move_without_replacing.h"

namespace tavrin::files {
namespace {

// Tests only (SetDamagedCopyTestHooks); null in the program.
std::atomic<const DamagedCopyTestHooks*> g_testHooks{nullptr};

std::string CopyName(const std::string& path, int n) {
    return path + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
}

// Reads the whole descriptor from its start; false on a read error.
bool ReadFromStart(int descriptor, std::string& bytes) {
    bytes.clear();
    return lseek(descriptor, 0, SEEK_SET) == 0 &&
           engine::core::ReadDescriptorUpTo(descriptor, UINT64_MAX, bytes) == engine::core::RegularFileRefusal_None;
}

// True when the copy at `name` is the opened file itself or holds the same bytes.
bool HoldsSameFile(const std::string& name, const struct stat& opened, const std::string& openedBytes, bool haveBytes) {
    const int descriptor = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat copy{};
    bool same = fstat(descriptor, &copy) == 0 && S_ISREG(copy.st_mode);
    if (same && !(copy.st_dev == opened.st_dev && copy.st_ino == opened.st_ino)) {
        std::string bytes;
        same = haveBytes && copy.st_size == opened.st_size && ReadFromStart(descriptor, bytes) && bytes == openedBytes;
    }
    close(descriptor);
    return same;
}

// Where no rename refuses to replace and no second link can be made (some FUSE and network folders):
// the name is taken only while free; the file's lock keeps its other writers out meanwhile.
bool RenameIfFree(const std::string& from, const std::string& to) {
    struct stat there{};
    if (lstat(to.c_str(), &there) == 0) {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && rename(from.c_str(), to.c_str()) == 0;
}

// A copy of `bytes` given the name `name` only where nothing (a link included) is there, whole and
// flushed to the disk before it takes the name: written first under a temporary name beside `path`.
// False with errno set (EEXIST when the name is taken); the temporary file is gone either way.
bool WriteNewCopy(const std::string& path, const std::string& name, std::string_view bytes, mode_t mode,
                  const DamagedCopyTestHooks* hooks) {
    std::string reason;
    platform::AtomicTemporary temporary;
    const int descriptor =
        platform::CreateAtomicTemporary(platform::AtomicTarget{path, true, mode & 0777u}, temporary, reason);
    if (descriptor < 0) return false;
    if (hooks != nullptr && hooks->copyMade != nullptr) hooks->copyMade();
    bool written = platform::WriteAll(descriptor, bytes, reason);
    while (written && fsync(descriptor) != 0) {
        if (errno != EINTR) written = false;
    }
    if (written && hooks != nullptr && hooks->copyFlushed != nullptr) hooks->copyFlushed();
    bool named = false;
    if (written) {
        named = platform::MoveWithoutReplacing(temporary.path.c_str(), name.c_str());
        if (!named && errno != EEXIST && errno != ENOENT) named = RenameIfFree(temporary.path, name);
    }
    const int error = errno;
    if (named) platform::ReleaseAtomicTemporary(temporary);
    else platform::RemoveAtomicTemporary(temporary);
    close(descriptor);
    errno = error;
    return named;
}

// Something other than a regular file at `path` (a symbolic link, a pipe, a device) holds no bytes of
// its own to lose: the entry itself moves aside, and the writer puts a regular file in its place.
DamagedCopyResult MoveEntryAside(const std::string& path, std::string& keptAs) {
    for (int n = 1; n <= kMostDamagedCopies; ++n) {
        const std::string aside = CopyName(path, n);
        if (platform::MoveWithoutReplacing(path.c_str(), aside.c_str())) {
            keptAs = aside;
            return DamagedCopy_Kept;
        }
        if (errno == ENOENT) return DamagedCopy_Gone;
        if (errno != EEXIST) return DamagedCopy_NotKept;
    }
    errno = EEXIST;  // every name is taken
    return DamagedCopy_NotKept;
}

}  // namespace

std::string WhyNoDamagedCopy(int error) {
    if (error == EEXIST || error == 0)
        return "Every name for a kept copy is taken (" + std::to_string(kMostDamagedCopies) + " copies).";
    return platform::FileErrorReason(error);
}

void SetDamagedCopyTestHooks(const DamagedCopyTestHooks* hooks) { g_testHooks.store(hooks); }

DamagedCopyResult KeepDamagedCopy(const std::string& path, std::string& keptAs, const DamagedCopyTestHooks* hooks) {
    if (hooks == nullptr) hooks = g_testHooks.load();
    struct stat entry{};
    if (lstat(path.c_str(), &entry) != 0) return errno == ENOENT ? DamagedCopy_Gone : DamagedCopy_NotKept;
    if (!S_ISREG(entry.st_mode)) return MoveEntryAside(path, keptAs);
    const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return errno == ENOENT ? DamagedCopy_Gone : DamagedCopy_NotKept;
    struct stat opened{};
    if (fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        const int error = errno;
        close(descriptor);
        errno = error == 0 ? EINVAL : error;
        return DamagedCopy_NotKept;
    }
    std::string bytes;
    bool haveBytes = false;
    bool linkFailed = hooks != nullptr && hooks->copyRoad;
    DamagedCopyResult result = DamagedCopy_NotKept;
    const std::string opener = "/proc/self/fd/" + std::to_string(descriptor);
    int n = 1;
    for (; n <= kMostDamagedCopies; ++n) {
        const std::string aside = CopyName(path, n);
        struct stat there{};
        if (lstat(aside.c_str(), &there) == 0) {
            // Taken: by this very file or its bytes (kept before a write that failed), or by another copy.
            if (!haveBytes && S_ISREG(there.st_mode) && there.st_size == opened.st_size) {
                haveBytes = ReadFromStart(descriptor, bytes);
            }
            if (HoldsSameFile(aside, opened, bytes, haveBytes)) {
                keptAs = aside;
                result = DamagedCopy_Kept;
                break;
            }
            continue;
        }
        if (errno != ENOENT) break;
        // The opened file itself gets the second name, whatever is at `path` by now.
        if (!linkFailed && linkat(AT_FDCWD, opener.c_str(), AT_FDCWD, aside.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            keptAs = aside;
            result = DamagedCopy_Kept;
            break;
        }
        if (errno == EEXIST) continue;
        linkFailed = true;  // no hard links here (or no /proc): a copy of the same bytes
        if (!haveBytes && !(haveBytes = ReadFromStart(descriptor, bytes))) break;
        if (WriteNewCopy(path, aside, bytes, opened.st_mode, hooks)) {
            keptAs = aside;
            result = DamagedCopy_Kept;
            break;
        }
        if (errno != EEXIST) break;
    }
    const int error = n > kMostDamagedCopies ? EEXIST : errno;  // EEXIST: every name is taken
    close(descriptor);
    errno = error;
    return result;
}

}  // namespace tavrin::files
