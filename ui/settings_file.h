// The settings file "tavrin_workspace.ini" (window layout, the Recent list, as-left records). Dear
// ImGui's own writing truncates the file and rewrites it in place, so a full disk or a crash mid-way
// leaves half a file; here the library's file handling is turned off and the text it builds is
// written through the atomic writer instead, keeping the previous file whenever a write fails.
//
//   StartSettingsFile(path);      // at start-up, after every settings handler is registered (its
//                                 // read beside the frame; UseSettingsFile reads it here)
//   SaveSettingsFileIfDue();      // every frame, after ImGui::NewFrame (BeginUiFrame does it)
//   SaveSettingsFileNow();        // at shutdown, before the context is destroyed
//
// A save the frame asks for does its disk work beside the frame (ui/settings_save.h): the lock, the
// read, the write, its flush and rename run on a thread of their own, and the frame never waits for
// them. The merge below and the text written are made at a later frame, and the lock is not held while
// that frame is waited for: however long it lasts, another window's save takes the lock within its
// wait. The save takes the lock again for its write and reads the file again under it; only a file
// that still holds what the frame merged is written over, and one another window wrote meanwhile is
// merged anew at a later frame, so the guarantee below holds as for a save made in one go. The lock's
// holder also removes the temporary files that saves killed mid-write left beside the file.
//
// The window's end never waits on the disk for long: the save at exit runs on a thread of its own, and
// what is still on its way when kExitSaveSeconds have passed (a flush that never returns, a lock file
// slow to open, the read beside the frame, a file being put in place) is said and left to finish on its
// own; the window closes. A save never tried, because a read did not come back, is said as not tried.
// A program that ends another way (std::exit) leaves a save on its way as well, and ends.
//
// Every window of the user writes the same file, each from its own memory. The parts that windows
// share (the Recent list) are therefore merged before each write: under an advisory lock beside the
// file ("tavrin_workspace.ini.lock") the file is read again and handed to `takeIn`, which merges what
// another window wrote into this window's copy; the text written (or read at start-up) then goes to
// `noteOnDisk`, which remembers it as what this window last saw on disk. The other sections (window
// layout) stay this window's own: the last window to write decides them.
//
// A file whose text cannot be taken whole before a write (larger than its limit, holding a zero byte,
// or holding shared entries that `takeIn` could not keep) is kept aside without leaving its place: its
// bytes get a second name ("tavrin_workspace.ini.damaged", then "-2", "-3", ...; see
// files/damaged_copy.h) with a log line saying why and where, and the new file, holding what could be
// read merged with this window's own, then replaces it in one rename. A write that fails after that
// leaves the file as it was, so the next start still reads every entry it holds.
//
// A file that cannot be read at all (an open or read error, as a network or FUSE home folder gives now
// and then, or a folder or a FIFO in its place) is no damage: it says nothing of what the file holds, so
// nothing is kept aside and nothing is written over it; what this window holds waits for its next save.
// A symbolic link there (a dotfile manager keeps the file elsewhere) is read through, and a save
// replaces the file it leads to in that file's own folder, so the link stays; a damaged file it leads to
// is kept aside there too. The lock file and the temporary file never follow a link themselves. A link
// that leads to no regular file (to nothing, to a FIFO) is not read, nor written through, and the
// sentence says what to do. A window whose read at start-up failed so began from the defaults: what the
// file holds (the engineer's window places and preferences) is taken in before anything is written over
// it, keeping what the window changed meanwhile (ui/settings_late_read.h), by its first save that reads
// the file or by the read tried again beside the frame about every second, whichever comes first; the
// frame never waits for it. Only a file this window did not write itself pays that read: a moment with
// nothing at the path, and any of the saves that write the window's own there meanwhile (whichever of a
// save and the read beside the frame came first), leave it owed, so the engineer's file put back later
// is still read in. And only a file that has stood still pays it: one put back by a plain copy is made
// empty and then filled, another program may write it line by line and pause mid-way, and a read may
// land in between. It pays once reads 2 s apart, of the interface's clock, find the same size, times
// and bytes (whatever those times say against the wall clock); until then nothing is read in and
// nothing is written over it: a save that finds such a file writes nothing and waits until it is read
// in, without a word (the read is still owed, and said so). At the window's end such a file is read
// again until it has stood still, within the end's bound; when it has not by then, nothing is written
// over it, and the end says that the window's settings were not saved, and why.
//
// Without the lock nothing is written: another window's read, merge and write could come between this
// window's read and its rename, and one of two saves that both said they were made would be lost. The
// save fails with the lock's reason, and what waits (recent missions, layout) is written at the next
// save that has the lock.
//
// What is read goes to the library only as far as the program uses it (ui/settings_sections.h), so
// a hand-made file is read in time in proportion to its size and cannot swell what is written; and a
// text the reader would refuse (past its 16 MB) is never written: the write fails with the reason.
#pragma once
#include <chrono>
#include <string>
#include <string_view>

namespace tavrin::ui {

// How long the window's end (SaveSettingsFileNow, or UseSettingsFile when the file changes) waits for
// the disk's part of its saves in all: another window's lock (kFileLockWaitSeconds at most), then the
// write and its flush, a few seconds on a slow disk under load. A disk that takes longer has hung, and
// the window must not hang with it.
constexpr double kExitSaveSeconds = 30.0;
// The settings' own bound at an end whose bound the mission's writes spent, once the engineer quit
// without waiting for them (BeginWindowEndAlone): the settings' folder may answer where the mission's
// does not, and a save that does takes well under a second; one that does not must not hold the
// window much longer.
constexpr double kExitSaveAloneSeconds = 5.0;

struct SharedSettings {
    // Under the lock, before the text is built; may be null. False, with `problem` saying what, when
    // the text held what could not be taken in (what could be is merged all the same).
    bool (*takeIn)(std::string_view diskText, std::string& problem);
    // After reading at start-up, after each read before a write (what was taken in is the file's until
    // this window writes its own, so a write that fails leaves another window's later removal standing)
    // and after each write; may be null.
    void (*noteOnDisk)(std::string_view fileText);
    // The settings type of the shared sections (takeIn merges them; a late read leaves them to it); may
    // be null.
    const char* type;
};

// Reads `path` into the current context's settings, through a link there. A missing file is no failure
// (there is nothing to read yet); what is not a regular file (a link to none included) or is too large
// is not read: false with the reason.
bool LoadSettingsFile(const std::string& path, std::string& problem, const SharedSettings& shared = {});
// Writes the current context's settings to `path` atomically; false with the reason, the old file kept.
// True too when the new file is in place but the disk did not confirm the folder's flush: `reason`
// then says so (it is empty after a confirmed write).
// The shared parts are merged first as above. A lock that cannot be had (a read-only folder, a lock
// file that is a folder or a link, a file system that refuses locks, a holder that hangs) writes
// nothing: false with the reason; a file on disk whose text cannot be taken whole is kept aside as
// above (and when it cannot be, nothing is written: false with the reason); one that cannot be read is
// not written over (false, the reason saying it could not be read).
bool WriteSettingsFile(const std::string& path, std::string& reason, const SharedSettings& shared = {});

// The process's settings file, remembered for the calls below (main thread only): turns off the
// library's own reading and writing and reads the file, logging a file it could not read (one that
// failed to read is read in as soon as it reads, as above). An empty path: no file. A save on its way
// and a read still running beside the frame are waited for first, kExitSaveSeconds in all (a read that
// has not come back by then is said and left to finish on its own).
void UseSettingsFile(const std::string& path, const SharedSettings& shared = {});
// The process's settings file at the program's start: as UseSettingsFile, but the file is read beside
// the frame, so a home folder that does not answer never keeps the window from drawing. The window
// draws from its first frame with the defaults, and the screens say that the file is being read
// (UnreadSettingsSentence, SettingsFileBeingRead); the first frame after the read lands takes in what it
// found, keeping what the window changed meanwhile, as a late read does (a file that did not read is
// then owed its read, as above). No save is made before it lands. The window's end before it lands
// (SaveSettingsFileNow) leaves it to its thread at once and writes nothing over the file it never read.
void StartSettingsFile(const std::string& path, const SharedSettings& shared = {});
// True while the start's read (StartSettingsFile) is out beside the frame.
bool SettingsFileBeingRead();
// Every frame: takes in a read tried again beside the frame, or starts the next one, while the start's
// read has not read the file; saves the file beside the frame when the library asks for it
// (io.WantSaveIniSettings, after a change): starts the save, merges what it read and hands it the text
// at a later frame (again, with the file read anew, when another window wrote it meanwhile), takes in
// what landed at a later one. The library's request is answered by the text
// made then, whatever comes of the write; what changes later asks for the next save, started once this
// one has landed. A save and the read tried again beside the frame take turns. A save that fails is tried again at the
// next request and at shutdown (SaveSettingsFileNow), so what was added while the disk refused it is
// written once it takes it; the failure is said once in the log, not again while later saves fail the
// same way, and stands for the screens until a save writes (UnsavedSettingsSentence).
// Another window's lock is waited for beside the frame a few thousandths of a second and the save tried
// again from the next frame (said only once it was kept kFileLockWaitSeconds of the interface's clock),
// and a lock that fails (a lock service that is down) fails the save in as long; so is a save that
// found the file written by other windows at each of its rounds (kMostSettingsSaveRounds).
void SaveSettingsFileIfDue();
// At shutdown, in this thread: a save still on its way beside the frame is finished (its text made now,
// when it waits for one), and said if it fails; unless it wrote what the window holds now, the file is
// saved again (its disk's part on a thread of its own, its merge here), once a file being put in place
// has stood still and been read in (above). Another window's lock is waited for kFileLockWaitSeconds;
// a lock that fails fails at once. Returns within kExitSaveSeconds whatever the disk does (where a
// thread can be started for the save): a save not landed by then is said and left to finish on its own.
// While the start's read has not landed, nothing is saved: the read is left to its thread at once.
void SaveSettingsFileNow();
// Tests only: the bounds above, in seconds (0: kExitSaveSeconds, kExitSaveAloneSeconds again); main
// thread only.
void SetExitSaveSeconds(double seconds, double aloneSeconds = 0);
// The end's bound in seconds: kExitSaveSeconds, or what a test set. Every wait at the window's end takes
// it, the mission's writes (app/mission_leave.h) as well as the saves here.
double ExitSaveSeconds();
// The engineer chose to quit at `since`, and the mission's writes are waited for first: the saves at the
// end (SaveSettingsFileNow) then take only what is left of the one bound counted from `since`, so that
// the window ends within it from the engineer's word, not within twice it; less `roomSeconds` (a quarter
// of the bound at most), kept for what follows them (the process's end) and for the click that came a
// frame before the word reached the loop. CallOffWindowEnd (the quit
// was called off: the mission's save failed, and the engineer stays) and UseSettingsFile forget it.
// Main thread only.
void BeginWindowEnd(std::chrono::steady_clock::time_point since, double roomSeconds = 0);
void CallOffWindowEnd();
// Whether the window's end began (BeginWindowEnd, BeginWindowEndAlone, not called off): `since` then
// holds where its bound runs from, and `alone` whether the engineer quit without waiting for the writes
// on their way. Main thread only.
bool WindowEndBegan(std::chrono::steady_clock::time_point& since, bool& alone);
// The engineer quit without waiting for the mission's writes, left on their way once they had the
// end's bound: the saves at the end get kExitSaveAloneSeconds of their own from now, and one not
// landed by then is said with that cause. Forgotten as above. Main thread only.
void BeginWindowEndAlone();
// Tests only: the clock of the window's end (SaveSettingsFileNow), which has no frames, for its wait on
// a file being put in place: `now` in seconds, `sleep` to let time pass (a test's writer writes on in
// it). Null members: the steady clock. The end's bound is kept on this clock and on the wall's alike.
struct SettingsEndClock {
    double (*now)() = nullptr;
    void (*sleep)(double seconds) = nullptr;
};
void SetSettingsEndClock(SettingsEndClock clock);
// While the start's read is out beside the frame: "The settings file <path> is being read: the saved
// layout and preferences are taken in once it is."
// While the file could not be read at start-up (a read error, a folder, a FIFO or a link to no regular
// file in its place) and has not been read in since: the sentence saying what could not be read, that
// the saved layout and preferences will be read in once it can be, and why, as of the latest try ("The
// settings file <path> could not be read: ... The disk reported an error.", "... There is no file there
// now.", "... It is a symbolic link to "<target>", where there is no file: put the settings file there,
// or point the link at it.").
// Empty otherwise: the screens say it while it stands.
const std::string& UnreadSettingsSentence();
// While the latest save of the file failed (a full disk, a file that could not be read, another window's
// lock kept from it kFileLockWaitSeconds) and no save has written it since: the sentence the log gave of
// it ("The settings file <path> could not be written; the previous one is kept. The disk is full.";
// "...; there was none there before, and none is there now. ..." when its writer saw none; "...; whether
// a file stands there cannot be told: it could not be looked at. ..." when its look at the file failed).
// After a start that could not read the file, it goes too once the file is read in (its save is then
// asked for again). Empty otherwise: the screens say it while it stands (at exit, where no window
// remains, the log alone says it).
const std::string& UnsavedSettingsSentence();
// Waits for the read tried again beside the frame, if one is out; the next frame takes it. For callers
// that may wait (tests that run the interface's clock frame by frame).
void WaitForSettingsReadBesideFrame();
// Waits until the save beside the frame, if one is out, needs the frame (its read to merge) or has
// landed; the next frame takes it on. For callers that may wait, as above.
void WaitForSettingsSaveBesideFrame();
// True while a save is asked for, or on its way beside the frame and not yet taken in by a frame (the
// context current).
bool SettingsSaveOnItsWay();

}  // namespace tavrin::ui
