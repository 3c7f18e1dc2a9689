#include "files/damaged_copy.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace tavrin::files {
namespace {

// Moves `path` to `aside` unless something is there already; false with errno EEXIST then.
bool RenameWithoutReplacing(const std::string& path, const std::string& aside) {
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without that rename: a hard link cannot replace either.
    if (::link(path.c_str(), aside.c_str()) != 0) return false;
    return ::unlink(path.c_str()) == 0;
}

}  // namespace

DamagedCopyResult KeepDamagedCopy(const std::string& path, std::string& keptAs) {
    for (int n = 1; n <= kMostDamagedCopies; ++n) {
        const std::string aside = path + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (RenameWithoutReplacing(path, aside)) {
            keptAs = aside;
            return DamagedCopy_Kept;
        }
        if (errno == ENOENT) return DamagedCopy_Gone;
        if (errno != EEXIST) return DamagedCopy_NotKept;
    }
    return DamagedCopy_NotKept;
}

}  // namespace tavrin::files
