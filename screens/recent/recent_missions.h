// The recent missions: the twelve missions the engineer opened or saved last,
// newest first, kept in the settings file under the handler "TavrinLauncher".
// An entry names a built-in template (its key) or a scenario file (its path);
// once flown it also remembers the last report, the last saved session and
// where the mission was left.
//
// Index of this header:
//   [SECTION] Records
//   [SECTION] The list
//   [SECTION] The store (the registered list and the updaters the shell calls)
//   [SECTION] The settings section
//   [SECTION] Texts the launcher shows for an entry
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/text_compare.h"

namespace tavrin::mission { struct ScenarioDescription; }

namespace tavrin::screens {

// [SECTION] Records

inline constexpr int32_t kMaxRecentMissions = 12;
// Every path the system takes fits (PATH_MAX, its terminating zero included): a longer one could not
// be opened again, and is left out with a log line saying why.
inline constexpr size_t kRecentPathBytes = 4096;

// Where a mission was when the engineer left it. 192 bytes, stored raw inside
// a RecentMission and copied whole; the padding is named so a cleared record
// has deterministic bytes.
struct AsLeftRecord {
    uint8_t dated;                // the mission has a calendar start date
    uint8_t padding0[7];
    double startJulianDate;       // UTC Julian date of the mission's start (when dated)
    double elapsedSeconds;        // mission time when it was left
    char craftNames[96];          // joined by ", "
    int32_t craftCount;
    uint8_t conjunctionFound;     // a closest approach between two craft was found
    uint8_t padding1[3];
    double missDistanceKm;        // that closest approach's miss distance
    char origin[32];              // "TLE %ld", "Scenario Composer" or "Built-in template"
    uint8_t groundPositionValid;  // the two values below hold
    uint8_t padding2[7];
    double latitudeDegrees;       // point under the controlled craft
    double longitudeDegrees;      // east positive, in (-180, 180]
};
static_assert(sizeof(AsLeftRecord) == 192, "AsLeftRecord is stored raw: its layout is fixed");

// One entry; cleared to zero by InitRecentMission. Texts are zero-terminated UTF-8.
struct RecentMission {
    char key[32];                 // built-in template id; empty for a scenario file
    char scenarioPath[kRecentPathBytes];  // scenario file; empty for a template
    char name[64];
    char about[200];
    int32_t craftCount;
    char reportPath[kRecentPathBytes];    // the mission's last exported report
    char sessionPath[kRecentPathBytes];   // the mission's last saved session file
    int64_t time;                 // last added or refreshed, seconds since 1970 (UTC)
    uint8_t asLeftValid;
    AsLeftRecord asLeft;
    // The mission time of the saved session (sessionPath), the instant CONTINUE resumes; the as-left
    // time is later when the mission was flown on and left without saving. Stored on the "AsLeft=" line
    // after its own values, where a reader that does not know them passes them over.
    uint8_t stateTimeKnown;
    double stateElapsedSeconds;
    // A later flight of the mission than the one its saved state holds (started afresh, or flown again
    // from T+0) and left without saving: the card shows the saved flight, the one CONTINUE opens, and
    // says this one beside it. Stored on a "LeftUnsaved=" line of its own, the entry's last, written
    // only while there is one (an earlier reader loses that line alone).
    uint8_t laterFlightLeft;
    uint8_t laterFlightDated;
    double laterFlightStartJulianDate;  // UTC Julian date (when dated)
    double laterFlightElapsedSeconds;   // mission time when it was left
};

// The launcher's record, kept by the entry point for the whole run.
struct LauncherState {
    int32_t pendingRequest;       // 0 none, 1 a new scenario, 2 open a scenario file (from the workspace)
    RecentMission entries[kMaxRecentMissions];  // newest first
    int32_t entryCount;           // 0 to 12
    // The list as the settings file held it when this window last read or wrote it: against it a
    // write tells what another window changed from what this one did (MergeRecentLists).
    RecentMission onDisk[kMaxRecentMissions];
    int32_t onDiskCount;
    double sgp4ProofMetres;       // the ISS benchmark's largest difference from SGP4, m; 0 until measured
};

// [SECTION] The list

void InitRecentMission(RecentMission& entry);
void InitRecentMissions(RecentMission* entries, int32_t count);
// Clears the whole record: no request, every entry cleared, count 0.
void InitLauncherState(LauncherState& state);

// The path made absolute (from the working folder) and lexically normal ("./",
// "..", doubled slashes gone); false for a null or empty path.
bool NormalRecentPath(const char* path, std::string& normal);
// The same, and false also for a path too long to keep (kRecentPathBytes or more in that form),
// which is said in the log: `what` names the path's kind ("scenario", "report", "saved state").
bool KeepableRecentPath(const char* path, const char* what, std::string& normal);

// Whether `stored` is the same mission as `incoming`: two template entries
// with equal keys, or a stored file entry whose path equals the new one byte
// for byte once both are absolute and normal (no case folding: file names on
// this system are byte strings).
bool IsSameRecentMission(const RecentMission& stored, const RecentMission& incoming);

// Leaves one entry per mission (IsSameRecentMission: one file however its path is spelled, one
// template, in either of the section's forms), the newest of its copies, where the first copy stood,
// with what an older copy holds that it lacks (its saved state and that state's time, its report, where
// it was left, its name and description; of two older copies, the newer's).
// A section written by hand, merged from two dotfiles or in the older form may name a mission twice;
// run once a section is read, so no merge meets a copy.
void FoldSameRecentMissions(LauncherState& state);
// Puts the entry at the front. A stored entry for the same mission moves up
// and hands its report, session and as-left values to the new entry; else the
// list grows by one (the oldest falls off a full list).
void PushRecentMission(LauncherState& state, const RecentMission& entry);
// Removes the entry at `index`; an index outside the list is ignored.
void RemoveRecentMission(LauncherState& state, int32_t index);
// A null or empty key is ignored.
void AddRecentByKey(LauncherState& state, const char* key, int64_t time);
// The path is stored absolute and normal; a null or empty path is ignored, and one of
// kRecentPathBytes or more in that form is left out with a log line; a null name counts as empty.
void AddRecentByPath(LauncherState& state, const char* path, const char* name, const char* about, int32_t craftCount,
                     int64_t time);

// The position of the first built-in template with exactly this id, or the
// template list's length when none has it.
size_t FindTemplatePosition(const char* templateId);

// [SECTION] The store
// One per process, main thread only: which LauncherState is registered and
// what the updaters may touch. The updaters do nothing until a state is
// registered, and write into entry 0 only while it is the mission being flown.
struct RecentStore {
    LauncherState* registered;
    bool entryIsCurrent;                       // entry 0 is the mission being flown
    int32_t addCount;                          // grows each time an opened or saved scenario is added
    bool available[kMaxRecentMissions];        // whether each entry can still be opened
    bool checking[kMaxRecentMissions];         // the look each entry's answer depends on has not landed
    bool refreshedOnce;
    double lastRefreshSeconds;                 // interface time of the last availability refresh
    bool continuation;                         // the settings reader is inside an accepted "Mission=" block
    // The flight being flown is the one entry 0's saved state holds (taken up from it, or saved since);
    // where a flight that is not was left goes beside the saved one, never in its place.
    bool flightIsSaved;
    bool flightLeftKnown;                      // flightLeft: where the flight being flown was last left
    AsLeftRecord flightLeft;                   // for a save that lands after it (Save & Quit)
};
RecentStore& GetRecentStore();

// Adds the "TavrinLauncher" settings handler and remembers `state`. Call after
// the interface context exists and before its first frame (when the settings
// file is read). With no context only the state is remembered.
void RegisterLauncherSettings(LauncherState& state);
// Forgets the registered state (tests, and the shell's shutdown).
void UnregisterLauncherSettings();

// Asks the interface library to save its settings file soon; nothing without a context.
void MarkRecentSettingsDirty();
int64_t CurrentUnixSeconds();

// A scenario file just opened or saved becomes the newest entry and the current one.
void NoteRecentMission(const char* path, const mission::ScenarioDescription& scenario);
// Each writes into entry 0, only while it is current; a path of kRecentPathBytes or more is left
// out with a log line.
void SetRecentReport(const char* path);
// The saved state's path and the mission time it holds; a time outside its range (see Numbers) is
// said in the log and not kept, the path is.
void SetRecentState(const char* path, double elapsedSeconds);
// A record holding a number outside its range is said in the log and not kept. Where a flight other
// than the saved state's was left is kept beside the saved one (laterFlightLeft), never in its place.
void SetRecentAsLeft(const AsLeftRecord& record);
// A flight begins: taken up from the current entry's saved state, or flown afresh (a start, a mission
// of the Composer, a run started again from T+0).
void NoteRecentFlightBegun(bool fromSavedState);
// The scenario file of the mission being flown, from its current entry; empty when it has none (a
// built-in template, a new Composer mission not yet saved).
std::string CurrentRecentScenarioPath();

// Whether the path names a regular file that opens for reading (LookAtRecentFile found it There).
bool RecentFileIsThere(const char* path);
// Whether an entry's saved session can be taken up (its file is there).
bool RecentSessionIsThere(const RecentMission& entry);
// Whether a report path may be handed to the desktop: an absolute path of a
// regular file ending in .html, .htm or .pdf (any case), the kinds the
// program writes.
bool RecentReportCanOpen(const char* path);

// What the disk last said of the entries' files, for the window's thread, which never asks the disk
// itself: the files are looked at beside the frame (the refresh below starts each look). Until a look
// that names a file has landed, nothing is known of it: no answer may be given from it (it is neither
// there nor gone), and an action that depends on it waits for the look.
enum RecentFileLook : int32_t {
    RecentFileLook_NotYet = 0,    // no look that names the file has landed
    RecentFileLook_There,         // a regular file that opens for reading (RecentFileIsThere)
    RecentFileLook_NotThere,      // nothing there that opens: gone, or not a file that can be read
    RecentFileLook_CouldNotTell,  // the look itself failed (the disk's error, a permission refused): the
                                  // file may be there whole, so it is neither gone nor offered afresh
};
// A look at the path now, in the caller's thread (the refresh makes it beside the frame): asked with
// stat first, so nothing but a regular file is ever opened (a FIFO would wait for a writer, a device
// may act on being opened), then whether it opens for reading. Only "no such file" (or a path through
// something that is no folder, or a loop of links) and a file of another kind are NotThere; any other
// failure of either call is CouldNotTell, with its errno in `error` (0 otherwise).
RecentFileLook LookAtRecentFile(const char* path, int& error);
RecentFileLook LookedAtRecentFile(const char* path);
// What the system said of the last look at the path that could not tell ("Input/output error"); empty
// when none did.
std::string RecentFileLookFailure(const char* path);
// True only once a look saw the file there.
bool RecentFileSeen(const char* path);
// The entry has a saved state, and a look found it cannot be opened: the mission can only start afresh.
// A look that could not tell is no such finding.
bool RecentSessionLost(const RecentMission& entry);
// The entry has a saved state and the last look at it could not tell whether it is there.
bool RecentSessionUnknown(const RecentMission& entry);
// What the last look saw of a report's file: NotThere also for a path that names no report
// (RecentReportCanOpen).
RecentFileLook LookedAtRecentReport(const char* path);
// What the look read of an entry's saved state, a session file it found there: the mission time the
// session holds, the instant CONTINUE resumes at, with every check CONTINUE's read makes (only the time
// is kept). A read that failed is no finding of the file: its look could not tell (RecentSessionUnknown).
enum RecentSessionRead : int32_t {
    RecentSessionRead_NotYet = 0,  // no look read it (none landed, or it found no file there to read)
    RecentSessionRead_Read,        // `seconds` holds its time
    RecentSessionRead_Refused,     // CONTINUE's read refuses it (damaged, another version's): `sentence` says why
};
// A save of the session that lands (SetRecentState) forgets what was read of it, and a look that began
// before it answers nothing for it.
RecentSessionRead LookedAtRecentSession(const char* sessionPath, double& seconds, std::string& sentence);

// Refreshes GetRecentStore().available and .checking from the last look that landed, and starts a
// look at the entries' files beside the frame at most once a second of interface time unless forced
// (one at a time: a disk that does not answer holds only the look). An entry is available when its
// saved session is there (it resumes from the session's own copy of the scenario), else when its
// scenario file is there, or for a template entry when the template exists; it is checking while the
// look at its saved session (or, without one that opens, at its scenario file) has not landed. Answers
// are held by path, so a list that changed meanwhile takes each answer for the entry it was about.
void RefreshRecentAvailability(const LauncherState& state, bool force);
void RefreshRecentAvailabilityAt(const LauncherState& state, bool force, double nowSeconds);
// Waits for the look on its way, then looks at the files of `state` and waits for that look too, and
// refreshes from it (tests, and callers that may wait).
void WaitForRecentFilesLook(const LauncherState& state);

// What the start found of a save that did not land (app/own_folders_sweep.h: the temporary file an
// unfinished save left beside a session, or the note the window's end left of one it let go), held by
// the session's path for this run of the program, and said on the card of the entry whose saved state it
// is. Noted from any thread; read on the window's thread; a save of that session that lands (
// SetRecentState) forgets it. `cannotTell`: whether the session holds the new state or the one before
// could not be told (its rename had not come back).
void NoteRecentSaveNotLanded(const std::string& sessionPath, bool cannotTell);
// True when a save of the entry's saved state was found not landed, with `cannotTell` as noted.
bool RecentSaveNotLanded(const RecentMission& entry, bool& cannotTell);
// Forgets it: a save of the session landed, or its mission left the list. What noted it beyond this run
// is told (SetRecentSaveNotLandedForgotten), so the next start does not say it again.
void ForgetRecentSaveNotLanded(const char* sessionPath);
// What forgets a noted save beyond this run (the note the window's end keeps: app/own_folders_sweep.h),
// told each session the list forgets that it held. Set once by the program's start; main thread.
using RecentSaveNotLandedForgotten = void (*)(const std::string& sessionPath);
void SetRecentSaveNotLandedForgotten(RecentSaveNotLandedForgotten forgotten);

// [SECTION] The settings section
// The section as the library writes it: "[<type>][Recent]", the entries, one
// empty line. Every control character of a text (line breaks included) is
// written as a space, so no name, description or path can end its line and
// start a line or section of its own.
void AppendRecentSection(const LauncherState& state, const char* typeName, std::string& out);
// Starts reading a section: only "Recent" is accepted (the list is then emptied and rebuilt).
bool OpenRecentSection(LauncherState& state, bool& continuation, const char* sectionName);
// One line of an accepted section; malformed lines are ignored, and so are
// "File=", "Report=" and "State=" paths that are not absolute or do not fit
// (never cut: a cut path names another file), a key that does not fit, and a
// line holding a number that does not read whole or lies outside its range
// (see Numbers below). The detail lines after an entry line that does not read
// are ignored with it; so are those after a line holding a control byte, a
// line of no field and a field given twice, any of which may be what is left
// of another entry's line. True when the line was taken (an empty line
// included), false when what it holds is lost: malformed, a value refused, an
// entry past the twelfth.
bool ReadRecentLine(LauncherState& state, bool& continuation, const char* line);
// The same for a line as a text read whole holds it, where a zero byte is damage rather than its end;
// `refusal`, when not null and still empty, gets the sentence naming a number refused.
bool ReadRecentLine(LauncherState& state, bool& continuation, std::string_view line, std::string* refusal);
// Removes the entries with neither a template key nor a scenario path (what is
// left of an entry whose path was refused); run once the section is read.
void DropEmptyRecentEntries(LauncherState& state);

// [SECTION] Numbers
// Every number of an entry is held to its row of the value table (mission/value_table.h,
// RecentValue_*): finite, whole where the row says so, within its range. The reader refuses a line
// holding one outside, the updaters refuse it with a log line, and the writer leaves it out, so the
// program never writes a file it would refuse (one number: mission::RecentValueInRange).

// The as-left record's nine numbers, in the order of its "AsLeft=" line.
bool AsLeftNumbersFit(const AsLeftRecord& record, const std::string& where, std::string& sentence);
// Where a refusal says the number lies: "The recent mission "<title>"", or "A recent mission".
std::string RecentEntryWhere(const RecentMission& entry);

// [SECTION] Sharing the list with other windows
// Every window of the user writes the same settings file. Before a window writes it, it reads the
// file again under its lock and merges the list there into its own, so one window's write never drops
// an entry another window added or its resume pointer ("State="). Without the lock nothing is
// written: the list's changes wait in the window for a save that has it (ui/settings_file.h).

inline constexpr const char kRecentSettingsType[] = "TavrinLauncher";

// One entry as the section holds it (its "Mission=" line and detail lines); "" for an entry the
// section leaves out.
void AppendRecentEntry(const RecentMission& entry, std::string& out);
// Reads the "[TavrinLauncher][Recent]" section of a whole settings text into `out` as the settings
// library would. False when the text has no such section (`out` is then left empty). `leftOut` counts
// what the text holds that the list could not keep: lines not taken (ReadRecentLine), entries dropped
// for naming no mission, and the entries of an earlier section that a second one replaced. The
// program never writes a file with any of them, so a count above 0 means the file is damaged.
// `refusal`, when not null, gets the sentence naming the first number refused ("" when none was).
bool ReadRecentFromSettingsText(std::string_view text, LauncherState& out, int32_t& leftOut,
                                std::string* refusal = nullptr);
// Merges `disk` (the list in the file now) into `state`, against `state.onDisk`:
// - an entry another window added, or changed while this one did not, comes in;
// - an entry both changed keeps the newer (by its time; this window's on a tie);
// - an entry this window removed stays removed, and one the other removed (or pushed off a full
//   list) goes, unless this window changed it;
// - then newest first, cut to twelve. With `frontIsCurrent` entry 0 (the mission being flown, which
//   the updaters write into) stays first whatever the times say.
void MergeRecentLists(LauncherState& state, const LauncherState& disk, bool frontIsCurrent);
// Remembers the list of a settings text just read or written as `state.onDisk` (read before a write:
// what was merged in from it counts as the file's even when that write then fails).
void NoteRecentOnDisk(LauncherState& state, std::string_view settingsText);
// The two above for the registered list, as the settings file's writer calls them (main thread).
// Taking in is false, with `problem` saying what, when the text held what the list could not keep
// (the writer then keeps the file aside before writing it again); what could be read is merged.
bool TakeInRecentFromSettings(std::string_view diskText, std::string& problem);
void NoteRecentSettingsOnDisk(std::string_view settingsText);

// [SECTION] Texts
std::string RecentTitle(const RecentMission& entry);
std::string RecentSubtitle(const RecentMission& entry);
// The as-left start date as "%04d-%02d-%02d %02d:%02d" (UTC), or "-".
std::string RecentStartDateText(const RecentMission& entry);
// A UTC Julian date as the above; empty when the calendar cannot break it down.
std::string JulianDateMinuteText(double julianDate);
// "%d %s %d, %02d:%02d UTC"; empty for a time of 0 or less or one the calendar cannot break down.
std::string FormatUtcStamp(int64_t unixSeconds);
// "Today, %02d:%02d", "Yesterday, %02d:%02d" or "%d %s %d" in local time; "-" for no time.
std::string FormatLastOpened(int64_t unixSeconds);
std::string FormatLastOpenedAt(int64_t unixSeconds, int64_t nowSeconds);
// True when the query is empty or appears in the text, ASCII letters compared without case.
using engine::core::ContainsIgnoringCase;
// The part of a path after its last '/' or '\'.
const char* PathFileName(const char* path);
// "<file name> could not be opened: <reason>": what the engineer is told when a scenario file they
// chose or listed does not read.
std::string FileNotOpenedSentence(const char* path, const char* reason);

}  // namespace tavrin::screens
