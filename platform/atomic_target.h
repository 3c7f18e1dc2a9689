// What both atomic writers (whole-file and streamed) do around the bytes: find the file a save really
// replaces, make the temporary file beside it, clear away temporary files that crashed saves left
// behind, and put the finished temporary file in the target's place.
//
// Temporary files are named ".<target name>.tavrin-save-XXXXXX" and hold an exclusive flock for as
// long as their writer has them open, so a later save can tell a live one from a dead one.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::platform {

// A temporary file left unlocked for this long is taken for the remains of a save that never
// finished. The lock is what protects a live file; the age only covers the instant between its
// creation and its locking.
constexpr double kStaleTemporarySeconds = 60.0;

struct AtomicTarget {
    std::string path;       // the file the rename replaces: the given path with its symbolic links followed
    bool exists;            // a regular file is there now
    unsigned mode;          // its permission bits, kept by the new file; 0 where none is there, and the
                            // new file takes those the user's umask gives any new file
};

// Follows symbolic links (a dangling one names the file to create). False with a sentence in `reason`
// when the path names something other than a regular file (a device, a pipe, a folder), or a link
// cannot be followed.
bool ResolveAtomicTarget(const std::string& path, AtomicTarget& target, std::string& reason);

// A temporary file a save made, and the folder it made it in. The rename goes by its path; a save that
// fails removes it through the folder, so a folder moved away meanwhile (a cleaning tool, the engineer
// tidying up) keeps no temporary file whose path now names nothing.
struct AtomicTemporary {
    std::string path;  // "<target's folder>/.<target's name>.tavrin-save-XXXXXX", as made
    int folder = -1;   // that folder, open from the file's making until it is renamed or removed
};

// Removes the stale temporary files of the target's folder, then creates, locks and opens (read and
// write) a new one in it, through the folder opened first. The descriptor, or -1 with the sentence in
// `reason` (and nothing made or held). The caller ends `temporary` with ReplaceWithTemporary or
// RemoveAtomicTemporary.
int CreateAtomicTemporary(const AtomicTarget& target, AtomicTemporary& temporary, std::string& reason);

// Removes the temporary file through the folder it was made in, wherever that folder is now, and lets
// the folder go. Nothing when it holds none.
void RemoveAtomicTemporary(AtomicTemporary& temporary);

// Lets the folder go once the temporary file has taken another name (it is no longer there to remove).
void ReleaseAtomicTemporary(AtomicTemporary& temporary);

// How putting a finished temporary file in the target's place ended.
enum AtomicWriteResult {
    AtomicWrite_Failed = 0,       // nothing was replaced: the target keeps what it held; `reason` says why
    AtomicWrite_Done = 1,         // the new file is in place and its folder is flushed to the disk
    AtomicWrite_Unconfirmed = 2,  // the new file is in place (every reader sees it), but the disk did
                                  // not confirm the folder's flush: a power cut may still bring back
                                  // the old file; `reason` says what the disk said
};

// Whether a save waits for the disk to keep what it wrote. A file the program makes again when it is
// missing or unfit (a cache entry, checked before each use and deleted at any time) needs no flush, and
// its writer is then never held by a disk that does not finish one (a network home whose server went
// away): a power cut may take the file or leave it unfit, and the reader then makes it anew.
enum AtomicFlush {
    AtomicFlush_Disk = 0,  // the bytes and the rename are flushed (every file the engineer keeps)
    AtomicFlush_None = 1,  // the temporary file is renamed over the target, and nothing is flushed
};

// What a save's own thread saw of the file it writes, noted as it goes, for another thread that must
// say what the file holds while the save may still hang (the window's end): whether a file stood there
// before the save, and how far the write went. Only the saving thread notes; one word, read whole.
enum AtomicFileBefore : int32_t {
    AtomicBefore_Unknown = 0,  // not looked at (yet), or the look failed
    AtomicBefore_Missing = 1,  // no file was there
    AtomicBefore_Stood = 2,    // a file stood there
};
enum AtomicWriteStep : int32_t {
    AtomicStep_NotBegun = 0,  // nothing made yet: the file is as it was
    AtomicStep_Begun = 1,     // the temporary file is being made, written or flushed: the file is as it was
    AtomicStep_Renaming = 2,  // the rename is asked and has not come back: the file may be either
    AtomicStep_Replaced = 3,  // the new file is in place; the disk has not confirmed its folder's flush
    AtomicStep_Kept = 4,      // the new file is in place and its folder is flushed
    AtomicStep_Failed = 5,    // the write ended with nothing replaced: the file is as it was
};
struct AtomicWriteNote {
    std::atomic<int32_t> word{0};  // step << 4 | before
};
struct AtomicWriteSeen {
    int32_t before = AtomicBefore_Unknown;  // AtomicFileBefore
    int32_t step = AtomicStep_NotBegun;     // AtomicWriteStep
};
// Each does nothing with a null note. NoteFileBefore keeps a look already noted (the earliest look,
// made before anything was written, is the one that tells what stood before); ForgetWriteNote begins
// the note of a new write of the file afresh.
void NoteFileBefore(AtomicWriteNote* note, int32_t before);
// Looks at `path` (through a link) before its writer writes anything and notes what stood there: a look
// that fails notes nothing (unknown), so a disk that then hangs leaves what stood unknown, not wrong.
void NoteFileBeforeWrite(AtomicWriteNote* note, const std::string& path);
void NoteWriteStep(AtomicWriteNote* note, int32_t step);
void ForgetWriteNote(AtomicWriteNote* note);
AtomicWriteSeen ReadWriteNote(const AtomicWriteNote& note);

// Flushes the temporary file to the disk, renames it over the target and flushes the folder, so that
// the rename itself is on the disk: until then a power cut can bring back the old file (or no file)
// after a save said it was done. An interrupted flush (EINTR) is tried again. The caller closes the
// descriptor afterwards (the lock stays until then). On failure before the rename the temporary file
// is removed (RemoveAtomicTemporary) and the result is Failed; once the rename has landed it is Done or
// Unconfirmed, never Failed, so the caller knows the file holds the new bytes whatever the folder's
// flush said. `temporary` is ended either way. With AtomicFlush_None only the rename is made (Done once
// it landed). `note`, when given, is told each step from the rename on.
AtomicWriteResult ReplaceWithTemporary(int descriptor, AtomicTemporary& temporary, const AtomicTarget& target,
                                       std::string& reason, AtomicFlush flush = AtomicFlush_Disk,
                                       AtomicWriteNote* note = nullptr);

// Tests only: called with the folder after each try to flush a save's folder (after the rename), with
// that try's result (0 or an errno value); the save takes what it returns as the result, so a test
// sees that the real save flushed the folder and can make the flush fail (EIO) or be interrupted
// (EINTR). Null: nothing is called. Set it from one thread while no save runs.
using FolderSyncObserver = int (*)(const std::string& folder, int error);
void SetFolderSyncObserver(FolderSyncObserver observer);

// Tests only: called with the file a save replaces after each try to flush the save's bytes (before
// the rename), with that try's result (0 or an errno value), on the thread that saves; the save takes
// what it returns as the result. A test slows the flush (a disk that takes a second) or holds it until
// it lets go, and sees where the real save waits. Null: nothing is called. Set it from one thread while
// no save runs.
using FileSyncObserver = int (*)(const std::string& target, int error);
void SetFileSyncObserver(FileSyncObserver observer);

// Tests only: called just before a save's rename with the file it replaces; a value other than 0 is
// taken as the rename's error (the rename is not made), so a test can fail the rename or end the
// process there. Null: nothing is called. Set it from one thread while no save runs.
using RenameObserver = int (*)(const std::string& target);
void SetRenameObserver(RenameObserver observer);

// True when the folder part of `path` is a folder this process may create files in; otherwise false
// with the reason ("The folder does not exist.", "The folder cannot be written to.", ...). Making the
// file may still fail there (a system folder such as /proc): the writers then say why through
// FileMakingReason (platform/file_error_reason.h).
bool FolderTakesNewFiles(const std::string& path, std::string& reason);

// True for a file name of the temporary-file pattern above.
bool IsAtomicTemporaryName(std::string_view name);

// Removes the files of that pattern in `folder` that are regular, ours, unlocked and untouched for at
// least `minimumAgeSeconds`. The number removed.
int RemoveStaleAtomicTemporaries(const std::string& folder, double minimumAgeSeconds);
// The same, adding to `targets` the path of the file each one removed was the temporary of (its name as
// the temporary's keeps it: a name cut to fit names no file).
int RemoveStaleAtomicTemporaries(const std::string& folder, double minimumAgeSeconds, std::vector<std::string>& targets);

// Removes the temporary files of `targetPath` alone (".<its name>.tavrin-save-XXXXXX" beside it, named
// exactly so: never another file's) that no writer holds, whatever their age: the remains of saves
// killed mid-write. For a writer that holds the target's lock (platform/file_lock.h), so that no other
// save of it is writing; a link, and what is not a regular file of this user, is left alone. The
// number removed.
int RemoveLeftTemporariesOf(const std::string& targetPath);

}  // namespace tavrin::platform
