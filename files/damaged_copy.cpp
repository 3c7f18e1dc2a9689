#include "files/damaged_copy.h"

#include <cerrno>

#include "platform/move_without_replacing.h"

namespace tavrin::files {

DamagedCopyResult KeepDamagedCopy(const std::string& path, std::string& keptAs) {
    for (int n = 1; n <= kMostDamagedCopies; ++n) {
        const std::string aside = path + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (platform::MoveWithoutReplacing(path.c_str(), aside.c_str())) {
            keptAs = aside;
            return DamagedCopy_Kept;
        }
        if (errno == ENOENT) return DamagedCopy_Gone;
        if (errno != EEXIST) return DamagedCopy_NotKept;
    }
    return DamagedCopy_NotKept;
}

}  // namespace tavrin::files
