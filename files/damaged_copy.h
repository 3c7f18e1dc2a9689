// Keeping a file that could not be read whole aside before it is written again, so that a write
// never loses what a damaged file still held (runs.json, the settings file). The file is never taken
// from its place: its bytes get a second name, "<file>.damaged", or "<file>.damaged-2", "-3", ... when
// that name is taken (never over a copy kept earlier), and the writer's new file then replaces the
// original in one rename. A write that fails, or a window killed at any point, leaves the damaged file
// where it was, so the next opening still reads every record it holds.
#pragma once
#include <string>

namespace tavrin::files {

// How many copies of one file are kept at most; past them the file is not written over.
constexpr int kMostDamagedCopies = 1000;

enum DamagedCopyResult {
    DamagedCopy_Kept = 0,     // a copy is there; `keptAs` names it (one kept earlier of the same bytes counts)
    DamagedCopy_Gone = 1,     // nothing at `path` any more (deleted meanwhile): nothing to keep
    DamagedCopy_NotKept = 2,  // no copy could be made (errno says why), or every name is taken
};

// Opens the file at `path` once (never through a link; only a regular file) and gives those same bytes
// the first free name of the pattern above: a hard link to the opened file, or, where the file system
// takes none, a copy read from it, flushed to the disk. When an earlier copy already holds the file
// (the same file, or the same bytes: a write after it failed), that copy is named and no other is
// made, so failed writes do not pile up copies. A copy is written under a temporary name beside the
// file (".<file>.tavrin-save-XXXXXX", made new, never through a link) and takes its ".damaged" name
// only once whole and flushed, so no one ever sees it half made: a kill in between leaves only a
// temporary file, which a later save in the folder clears away. An entry that is no regular file (a
// symbolic link, a pipe, a device) holds no bytes to lose: it is moved to that name itself, never
// followed. `hooks` is for tests only.
struct DamagedCopyTestHooks {
    bool copyRoad = false;  // copy the bytes even where a second link could be made
    // Called on the copy road once the copy's file is made, before its bytes are written, and once
    // they are written and flushed, before the copy takes its name: a test ends the process there.
    void (*copyMade)() = nullptr;
    void (*copyFlushed)() = nullptr;
};
DamagedCopyResult KeepDamagedCopy(const std::string& path, std::string& keptAs,
                                  const DamagedCopyTestHooks* hooks = nullptr);

// Why no copy was kept, as a sentence, from the errno that KeepDamagedCopy left with DamagedCopy_NotKept
// ("The disk is full.", "Every name for a kept copy is taken (1000 copies).").
std::string WhyNoDamagedCopy(int error);

// Tests only: the hooks of every KeepDamagedCopy given none, so a test takes the copy road through a
// writer's real road (the runs file's, the settings file's). Null: none. Set it from one thread while
// no copy is made.
void SetDamagedCopyTestHooks(const DamagedCopyTestHooks* hooks);

}  // namespace tavrin::files
