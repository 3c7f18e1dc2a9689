// What both atomic writers (whole-file and streamed) do around the bytes: find the file a save really
// replaces, make the temporary file beside it, clear away temporary files that crashed saves left
// behind, and put the finished temporary file in the target's place.
//
// Temporary files are named ".<target name>.tavrin-save-XXXXXX" and hold an exclusive flock for as
// long as their writer has them open, so a later save can tell a live one from a dead one.
#pragma once
#include <string>
#include <string_view>

namespace tavrin::platform {

// A temporary file left unlocked for this long is taken for the remains of a save that never
// finished. The lock is what protects a live file; the age only covers the instant between its
// creation and its locking.
constexpr double kStaleTemporarySeconds = 60.0;

struct AtomicTarget {
    std::string path;       // the file the rename replaces: the given path with its symbolic links followed
    bool exists;            // a regular file is there now
    unsigned mode;          // its permission bits, kept by the new file
};

// Follows symbolic links (a dangling one names the file to create). False with a sentence in `reason`
// when the path names something other than a regular file (a device, a pipe, a folder), or a link
// cannot be followed.
bool ResolveAtomicTarget(const std::string& path, AtomicTarget& target, std::string& reason);

// Removes the stale temporary files of the target's folder, then creates, locks and opens (read and
// write) a new one. The descriptor, or -1 with the sentence in `reason`.
int CreateAtomicTemporary(const AtomicTarget& target, std::string& temporaryPath, std::string& reason);

// Flushes the temporary file to the disk, renames it over the target and flushes the folder, so that
// the rename itself is on the disk: until then a power cut can bring back the old file (or no file)
// after a save said it was done. The caller closes the descriptor afterwards (the lock stays until
// then). On failure before the rename the temporary file is removed; a folder the disk could not
// flush fails the save too (the new file is in place, but not known to be kept).
bool ReplaceWithTemporary(int descriptor, const std::string& temporaryPath, const AtomicTarget& target,
                          std::string& reason);

// Tests only: called with the folder after each flush of a save's folder (its result, 0 or an errno
// value), so a test can see that the real save flushed it, and after the rename. Null: nothing is called.
// Set it from one thread while no save runs.
using FolderSyncObserver = void (*)(const std::string& folder, int error);
void SetFolderSyncObserver(FolderSyncObserver observer);

// True when the folder part of `path` is a folder this process may create files in; otherwise false
// with the reason ("The folder does not exist.", "The folder cannot be written to.", ...).
bool FolderTakesNewFiles(const std::string& path, std::string& reason);

// True for a file name of the temporary-file pattern above.
bool IsAtomicTemporaryName(std::string_view name);

// Removes the files of that pattern in `folder` that are regular, ours, unlocked and untouched for at
// least `minimumAgeSeconds`. The number removed.
int RemoveStaleAtomicTemporaries(const std::string& folder, double minimumAgeSeconds);

}  // namespace tavrin::platform
