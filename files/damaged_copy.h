// Keeping a file that could not be read whole aside before it is written again, so that a write
// never loses what a damaged file still held (runs.json, the settings file): the file is renamed to
// "<file>.damaged", or "<file>.damaged-2", "-3", ... when that name is taken, never over a copy kept
// earlier, and the writer then writes a new file in its place.
#pragma once
#include <string>

namespace tavrin::files {

// How many copies of one file are kept at most; past them the file is not written over.
constexpr int kMostDamagedCopies = 1000;

enum DamagedCopyResult {
    DamagedCopy_Kept = 0,     // renamed; `keptAs` names the copy
    DamagedCopy_Gone = 1,     // nothing at `path` any more (deleted meanwhile): nothing to keep
    DamagedCopy_NotKept = 2,  // it could not be renamed (errno says why), or every name is taken
};

// Renames the file at `path` to the first free name of the pattern above.
DamagedCopyResult KeepDamagedCopy(const std::string& path, std::string& keptAs);

}  // namespace tavrin::files
