// The one read of the settings file ("tavrin_workspace.ini"): at start-up, under the lock before each
// write (on the thread beside the frame that saves), and beside the frame while a start's read is owed.
// What it found there is said as a sentence, taken from errno where it was read.
#pragma once
#include <cstdint>
#include <string>

#include "files/whole_file.h"

namespace tavrin::ui {

// What a file read whole said of itself as its read ended, so that one another program is still
// writing is told from one that stands still: a write moves its change time, which no program can set
// back, and mostly its size. Only compared with another read's: the times are the file system's,
// whose clock need not be this computer's.
struct SettingsFileStamp {
    int64_t sizeBytes = -1;  // -1: the file could not be looked at after its read
    int64_t modifiedNanoseconds = 0;
    int64_t changedNanoseconds = 0;
};

// A read of the settings file, with what it found there said as a sentence (taken from errno where it
// was read, which may be a thread beside the frame).
struct SettingsRead {
    files::WholeFileResult result = files::WholeFileResult_Missing;
    std::string text;
    std::string problem;  // empty when read or missing
    SettingsFileStamp stamp;  // for a file read whole
};

// True when two stamps say the same file, unchanged.
bool SameSettingsFileStamp(const SettingsFileStamp& a, const SettingsFileStamp& b);

// Reads `path` through a link there. A link that leads to no file is no missing file: the engineer's
// file is somewhere the link was meant to reach, so it is not read, and nothing is written over it,
// until the link leads to one (Unreadable, with what to do).
SettingsRead ReadSettingsFile(const std::string& path);

// A read that did not read the file and says nothing of what it holds (no damage: nothing is kept
// aside, and nothing is written over it until it reads).
bool DidNotRead(files::WholeFileResult result);

}  // namespace tavrin::ui
