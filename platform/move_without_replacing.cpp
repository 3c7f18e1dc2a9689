#include "platform/move_without_replacing.h"

#include <cerrno>
#include <cstdio>  // renameat2
#include <fcntl.h>
#include <unistd.h>

namespace tavrin::platform {

bool MoveWithoutReplacing(const char* from, const char* to, const MoveTestHooks* hooks) {
    if (from == nullptr || to == nullptr) {
        errno = EINVAL;
        return false;
    }
    if (hooks == nullptr || !hooks->linkRoad) {
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
        if (errno != EINVAL && errno != ENOSYS) return false;
    }
    if (::link(from, to) != 0) return false;
    if (hooks != nullptr && hooks->betweenSteps != nullptr) hooks->betweenSteps(hooks->user);
    const bool failUnlink = hooks != nullptr && hooks->unlinkError != 0;
    if (failUnlink) errno = hooks->unlinkError;
    if (!failUnlink && ::unlink(from) == 0) return true;
    // The file would stay under both names, and whoever looks for it at `from` would take it again:
    // the link is undone (`to` was free before it, so it names nothing else).
    const int cause = errno;
    ::unlink(to);
    errno = cause;
    return false;
}

}  // namespace tavrin::platform
