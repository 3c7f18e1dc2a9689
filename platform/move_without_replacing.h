// Moving a file to a new name in one step that never replaces what stands at the new name: the way to
// set a file aside or hand it to another folder without ever leaving it in both places.
#pragma once

namespace tavrin::platform {

// Test hooks of MoveWithoutReplacing's second road, so tests can stop or fail it between its steps.
struct MoveTestHooks {
    bool linkRoad = false;                  // take the link road even where renameat2 works
    void (*betweenSteps)(void* user) = nullptr;   // called after the link, before the unlink
    void* user = nullptr;
    int unlinkError = 0;                    // not 0: the unlink fails with this errno
};

// Moves `from` to `to` unless something (a link included, never followed) is at `to`. renameat2 with
// RENAME_NOREPLACE does it in one step. On a file system without it (EINVAL, ENOSYS) a hard link is
// made (it cannot replace either) and `from` unlinked; when that unlink fails the link is undone, so
// the file is left at `from` alone. False with errno set: EEXIST when `to` is taken, ENOENT when
// `from` is gone, the cause otherwise. `hooks` is for tests only.
bool MoveWithoutReplacing(const char* from, const char* to, const MoveTestHooks* hooks = nullptr);

}  // namespace tavrin::platform
