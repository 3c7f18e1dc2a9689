// What the window's end says of a file whose write it leaves on its way (the mission's save and runs,
// the Composer's save, an export): what the file holds now, as its writer saw it, from the note the
// writer's own thread kept as it went (atomic_target.h). The window never looks at the disk for it.
// Every figure of seconds is the time that passed, not the bound.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/atomic_target.h"

namespace tavrin::platform {

// What a file holds, from its writer's note.
enum FileFate : int32_t {
    FileFate_NotWrittenOver = 0,   // its rename was not made; what stood before was not seen
    FileFate_Stands,               // its rename was not made; a file stood there before
    FileFate_NoneBefore,           // its rename was not made; no file was there before
    FileFate_CannotTell,           // its rename was asked and had not come back
    FileFate_ReplacedUnconfirmed,  // the new one is in place over one before; the disk had not confirmed its folder's flush
    FileFate_Replaced,             // the new one is in place over one before, its folder flushed
    FileFate_NewUnconfirmed,       // the new one is in place where none was; the disk had not confirmed its folder's flush
    FileFate_New,                  // the new one is in place where none was, its folder flushed
};

int32_t FileFateOf(const AtomicWriteNote& note);
// True for a fate whose new file is in place and flushed: nothing of it is left to the disk.
inline bool FileFateKept(int32_t fate) { return fate == FileFate_Replaced || fate == FileFate_New; }

// What the `file` ("file", "runs file", "copy of the scenario beside the session") holds: one sentence
// led by a space (" The file as it was before stands.").
std::string FileFateWords(const std::string& file, int32_t fate);
// Of the files of one save: one sentence when they fare alike, else one a file.
std::string FilesFateWords(const std::vector<std::pair<const char*, int32_t>>& files);

// One file's write, `what` ("The scenario file "/x/s.json"", "The export to "e.csv""), left on its way
// after `passed` (engine::core::SecondsInWords): "<what> may not be kept: the disk had not finished
// writing it after <passed>." and what the file holds; "<what> was not written: it was still being made
// after <passed>." when nothing of the file was made yet (a PDF's browser still printing); "<what> was
// written." and what it holds when its new file is in place and flushed (what was left was the writer's
// own step after it).
std::string WriteLeftSentence(const std::string& what, const AtomicWriteNote& note, const std::string& passed);

}  // namespace tavrin::platform
