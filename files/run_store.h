// The runs of one mission: every distinct content of the mission sequence is a numbered version, every
// flight from a (re)start to the next reset, re-run or leaving is a run with a few summary figures.
// Kept in "runs.json" in a folder of its own per mission under the "Runs" documents folder.
// Main thread only, apart from ReadRunsFileApart (the read a mission opening leaves to a worker) and a
// store of its own the runs writer keeps on its worker (run_write_beside_frame.h).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/mission_records.h"
#include "files/json.h"
#include "files/run_so_far.h"
#include "platform/file_lock.h"

namespace tavrin::platform {
struct AtomicWriteNote;
}

namespace tavrin::files {

using engine::core::SequenceStep;

struct SequenceVersion {
    int32_t number = 0;             // 1 and up
    std::vector<SequenceStep> steps;
};

// A sequence version runs.json held with a step outside the step table (mission/sequence_step_ranges.h):
// it is never flown, so it is left out of the versions like any record that cannot be kept (the file
// as read is kept aside at the next write), and why is kept for the engineer asking to fly it again.
// Its number stays taken: no new version is given it.
struct VersionLeftOut {
    int32_t number = 0;
    std::string reason;             // "Step 2's "throttle" is 5: The step's throttle must be ..."
};

enum RunStatus : int32_t {
    RunStatus_Running = 0,
    RunStatus_Complete = 1,
    RunStatus_Stopped = 2,
};

// The highest run or version number the program gives; a run numbered outside 1..kMostRunNumber in
// the file (negative, fractional, 2147483647 put there by hand) is renumbered after the last when
// read, and so is a version numbered above it.
constexpr int32_t kMostRunNumber = 999'999'999;

// Room for a run's identity and its zero in a fixed field (the run history's choice, a request naming
// a run). The program gives 32 hexadecimal digits, an old record "old" and 16, a copy of a repeated
// one "-" and its number after; an "id" read that no window gives (over kMostReadRunIdentityBytes, or
// holding a control byte) is given one made from it (IdentifyRunRead), so every identity fits.
constexpr size_t kRunIdentityBytes = 64;
constexpr size_t kMostReadRunIdentityBytes = 40;

// Room a history is given beyond its runs wherever it is built whole (a merge, the writer's copy for
// the frame): the runs the frame archives meanwhile are appended without moving the history.
constexpr size_t kRunsRoomAhead = 1024;
// A runs folder a window last saw there this long ago and finds missing now was removed, not moved
// away for a moment by a tool: the window's next write makes it anew (RunStore::runsFolderFound).
constexpr double kRunsFolderGoneSeconds = 2.0;

struct RunRecord {
    int32_t number = 0;             // 1 to kMostRunNumber
    int32_t version = 0;            // the sequence version it was flown with
    int32_t status = RunStatus_Running;
    std::string craft;
    double duration = 0;            // s flown
    bool hasOrbit = false;
    double apoapsis = 0;            // m, last seen while the craft had an orbit
    double periapsis = 0;           // m
    double maxSpeed = 0;            // m/s
    double propellantUsed = 0;      // kg, never below 0
    bool hasClosestApproach = false;
    double closestApproach = 0;     // m, smallest seen
    std::string endedAt;            // local time "%Y-%m-%d %H:%M"
    // Who the run is, given when it begins ("id" in the file): two windows can finish runs of the same
    // figures in the same minute, and only this tells them apart when the file is merged. A record of
    // an older file without one gets one made from its text and place when read (RunIdentityOfOldRecord),
    // so every window reading that file gives it the same.
    std::string identity;
};

// The live figures the frame loop hands over every frame.
struct RunFigures {
    double elapsed = 0;             // s
    std::string craftName;
    double speed = 0;               // m/s
    double propellantMass = 0;      // kg
    bool hasOrbit = false;
    double apoapsis = 0, periapsis = 0;   // m
    bool hasClosestApproach = false;
    double missDistance = 0;        // m
};

// A runs.json a write found damaged, or holding records that could not be kept, while the opening
// read was still on its way: the write read it in that read's place (which it made out of date), so
// the engineer is told of it by the write, once the file's bytes are kept aside (SetDamagedFileAside).
// An empty path: nothing waits to be told.
struct RunsDamageUntold {
    std::string path;               // the file as read, UTF-8
    std::string problem;            // the reader's sentence
    bool someLeftOut = false;       // read, but records that could not be kept were left out
};

struct RunStore {
    std::string missionKey;
    std::string runsFolder;         // UTF-8
    std::vector<SequenceVersion> versions;
    std::vector<RunRecord> runs;    // archived, oldest first
    std::vector<VersionLeftOut> versionsLeftOut;  // read from runs.json but not kept, with why
    int32_t currentVersion = 0;
    RunRecord currentRun;           // not part of `runs`
    double firstPropellantMass = -1;
    bool currentRunFlown = false;   // the current run's first tick has flown: its start is recorded
    double currentRunStartTime = 0; // s, the mission clock at that first tick (a continued mission's is
                                    // where it was saved)
    // The clock the current run's duration counts from: 0 for a run flown from its start or taken up
    // with the figures its session kept; where it was taken up for a session saved without them.
    double currentRunOrigin = 0;
    bool currentRunTakenUp = false; // goes on from a session's figures (TakeUpRun): its first tick keeps them
    bool persistent = false;        // false: nothing is read or written
    bool damagedFile = false;       // runs.json exists but what it holds could not be read, or held a record
                                    // that could not be kept: set aside (the runs read from it stay) before the next write
    std::string notice;             // why runs.json could not be read, for the engineer; empty when it was
    RunsDamageUntold damageUntold;  // found by a write in the opening read's place, told once kept aside
    // The identities of the archived runs runs.json held when this window last read or wrote it: against
    // them a write tells the runs another window added or removed from those this one did.
    std::vector<std::string> runsOnDisk;
    // Opened without its file yet (OpenRunsPendingRead): the file is being read apart from the frame,
    // and what it holds is merged in when the read is taken in (TakeInRunsRead) or when a write reads
    // it again first.
    bool readPending = false;
    // Where earlier versions kept this mission's runs (EarlierRunsPaths, the newest name first; empty:
    // nowhere): while the runs folder has no runs.json, the first of them that has one is read in its
    // place, and the first write puts what it held in the mission's own folder. They are never written.
    std::vector<std::string> earlierRunsFolders;
    // The last merge's renumbering of this store's versions (number before -> number after, every
    // version it held): what refers to a version by number elsewhere (the frame's copy of the store
    // while the file is written beside it) follows it.
    std::map<int32_t, int32_t> versionsRenumbered;
    // How many archived runs name each version number (1 to kMostRunNumber): kept as runs are archived,
    // removed and merged in, so that a new version is numbered after the highest a run names without a
    // look at the history (a mission has a few versions and may have 100,000 runs).
    std::map<int32_t, int32_t> runsOfVersion;
    // The last write did not put the file in place (it failed, or the lock could not be had): the runs,
    // removals and versions it held are still to be written, by the next write. A write whose flush the
    // disk did not confirm is in place and counts as written.
    bool unwritten = false;
    // Runs a composed mission once kept under its name, whose move into runsFolder could not take the
    // lock when the mission opened (AdoptNamedRuns): the first write that holds the lock moves them
    // first (AdoptNamedRunsUnderLock), and merges them in as another window's. Empty: none waits.
    std::string namedRunsFolder;
    // The folders above are not yet named: the window's thread did not know the documents folder's name
    // when the mission opened (its first moments on a fresh home), and never waits for the disk to find
    // it. runsFolder stays empty until the first of the opening read and a write names them beside the
    // frame (NameStoreRunsFolders), and the store takes them in as either lands (TakeInRunsFolderNames).
    // While `namesNamedRuns`, a composed mission's namedRunsFolder is named with them from
    // `namedRunsScenario`, the scenario's name.
    bool foldersUnnamed = false;
    bool namesNamedRuns = false;
    std::string namedRunsScenario;
    // The runs folder was there when this window read or locked it. Once found it is not made again by
    // a write that finds it missing within kRunsFolderGoneSeconds of when it was last seen there: a
    // tool may have moved it away for a moment, and a folder made in its place would have this window
    // write beside the one holding the lock of the folder moved away, and would keep that folder (with
    // the runs it holds) from coming back. The write meanwhile fails and its runs wait for the next. A
    // folder last seen longer ago (removed while a run was flown) is made at once.
    bool runsFolderFound = false;
    double runsFolderSeenAt = -1;  // RunsFolderClockNow() when it was last seen there; -1: never
};

// The folders a mission's runs are kept in, named together (files/runs_folder_names.h).
struct RunsFolderNames {
    std::string missionKey;                       // whose they are
    std::string runsFolder;                       // RunsPath; empty: none named
    std::vector<std::string> earlierRunsFolders;  // EarlierRunsPaths
    std::string namedRunsFolder;                  // a composed mission's NamedRunsFolder; else empty
};

// What reading runs.json found, kept apart from any store so that the read can run on a worker
// thread: a long history takes longer than a frame to read.
struct RunsFileRead {
    std::string path;
    bool damaged = false;           // there, but what it holds cannot be read; `problem` says why
    bool someLeftOut = false;       // read, but records that could not be kept were left out; `problem` says so
    bool unreadable = false;        // there, but opening or reading it failed (an I/O error): not damage,
                                    // nothing is set aside; `problem` says why
    std::string problem;
    RunStore disk;                  // its versions and runs (empty when the file is missing, damaged or unreadable)
    bool folderFound = false;       // the runs folder was there when it was read
    double folderSeenAt = -1;       // RunsFolderClockNow() of that read, when it was there
    RunsFolderNames folders;        // named by the read, the store's being not yet named; else none
};

// The clock a runs folder's absence is measured by (kRunsFolderGoneSeconds), in seconds: the steady
// clock, or the one a test set.
double RunsFolderClockNow();
// Tests only: that clock's `now`; null: the steady clock. Set it from one thread while no read or
// write of runs runs.
void SetRunsFolderClock(double (*now)());

// The runs folder of a mission: "Runs/<session file stem>". It waits for the disk while the documents
// folder's name is not yet known: the window's thread names it by KnownRunsFolderNames.
std::string RunsPath(const char* missionKey);
// The runs folder earlier versions gave the mission ("Runs/<earlier session file stem>",
// EarlierSessionFileName), which keys differing only in case shared.
std::string EarlierRunsPath(const char* missionKey);
// Every runs folder earlier versions gave the mission, the newest name first: the name of the version
// before (PreviousSessionFileName) where it differs from RunsPath's, then EarlierRunsPath.
std::vector<std::string> EarlierRunsPaths(const char* missionKey);
// RunsPath and EarlierRunsPaths under `runsRoot`, the "Runs" documents folder as the caller named it.
std::string RunsPathIn(const std::filesystem::path& runsRoot, const char* missionKey);
std::vector<std::string> EarlierRunsPathsIn(const std::filesystem::path& runsRoot, const char* missionKey);

// Resets the store and fills it from the mission's runs.json, then makes `sequence` the current version.
// A missing file gives an empty store. So does one that cannot be read (not a regular file, too large,
// not JSON, or a member of another type than the writer gives it): its sentence goes into `notice` and
// the log, and the file is kept aside ("runs.json.damaged", "-2", ...) at the next write. A file whose
// open or read fails (an I/O error, a network folder's hiccup) is not damage: its sentence goes into
// `notice`, nothing is set aside, and the next write reads it again before anything else. Nor is a
// runs.json that is a symbolic link to no file, which is no missing file either: "It is a symbolic
// link to "<target>", where there is no file: put the runs file there, or point the link at it." goes
// into `notice`, and no write goes through the link until it leads to a file. Single records
// are never lost quietly: a run numbered as the program never numbers (0, negative, fractional, above
// kMostRunNumber, or the number of a run before it) is renumbered after the last; so is a version
// numbered above kMostRunNumber or as a version before it, and the runs flown with it follow its new
// number (where two versions had one number, the runs the file gives it stay with the first). A run or
// a version that cannot be kept (a run whose members are of the wrong kind, a version numbered below
// 1, a version with a step outside the step table, a run with a figure that is not a finite number, a
// version number, a run's version or a step's attitude that is no whole number, or any of those, a
// run's number or its time flown past what its field holds: 32 bits for the whole numbers, so that
// 3000000000 never reads as 2147483647, nor 1e999 as 0) is left out, and the
// file as it was is kept aside in the same way at the next write, with a log line; a version left out
// with a whole number keeps it taken and why in versionsLeftOut. Each record is read once, however
// many share a number or an identity.
// The runs of the earlier folders (EarlierRunsPaths) are read while the mission's own folder has none.
void ReadRuns(RunStore& store, const char* missionKey, const std::vector<SequenceStep>& sequence);
// The same with the runs folder given (tests, and missions kept elsewhere), and no earlier folder.
void ReadRunsInFolder(RunStore& store, const char* missionKey, const std::string& runsFolder,
                      const std::vector<SequenceStep>& sequence);
// The two halves of ReadRunsInFolder, for a read off the frame. Opening makes `sequence` the current
// version of a store with nothing archived and marks its read pending; the runs it archives and the
// versions it makes meanwhile are kept, and merged with the file's as a write merges another
// window's (MergeRunsOnDisk), so a run finished before the read lands is not lost.
void OpenRunsPendingRead(RunStore& store, const char* missionKey, const std::string& runsFolder,
                         const std::vector<SequenceStep>& sequence);
// Reads runs.json of the folder, or while it has none that of the first of `earlierFolders` (the
// store's earlierRunsFolders; empty for none) that has one; touches nothing but the files, so any
// thread may call it.
RunsFileRead ReadRunsFileApart(const std::string& runsFolder, const std::vector<std::string>& earlierFolders = {});
// Takes in what the read found: as ReadRunsInFolder would have at opening, with the store's own runs
// and versions merged in. After a write since opening (which read the file again under its lock and
// merged it) the read is out of date and dropped. A read that failed (RunsFileRead::unreadable) leaves
// only its sentence in `notice`: the file is no damaged one, and the next write reads it again.
// `read` is left as it was.
void TakeInRunsRead(RunStore& store, const RunsFileRead& read);
// The start of the engineer's sentence on a runs file that could not be read whole (the file and the
// reader's sentence); the caller says what becomes of the file.
std::string RunsDamageSentence(const std::string& path, const std::string& problem, bool someLeftOut);
// An in-memory store that never touches the disk (developer captures).
void ResetRunStoreInMemory(RunStore& store, const std::vector<SequenceStep>& sequence);

void BeginRun(RunStore& store);
// BeginRun with the number given (the caller knows the highest without a look at the history).
void BeginRunNumbered(RunStore& store, int32_t number);
// The number of the run begun after `archived` (the highest archived run): the next, or at the last
// number the program gives the first free one (found in the runs).
int32_t RunNumberAfter(const RunStore& store, int32_t archived);
// Called just before the current run's first tick flies (nothing once it has): the run takes the
// sequence version in force now and its starting figures, so a sequence edited while paused at the
// start, or a first frame that already covers a burn, never mislabels or miscounts the run.
// True when the current version changed (the caller writes the file as after EnsureSequenceVersion).
bool NoteRunFirstTick(RunStore& store, const std::vector<SequenceStep>& sequence, const RunFigures& figures);
void UpdateRunSummary(RunStore& store, const RunFigures& figures);
// The run the mission is taken up in goes on from what its session kept of it: its first propellant,
// its highest speed, its closest approach and the clock it counts from. A session without them: the
// run counts from `clock`, where it was taken up, its duration too (currentRunOrigin).
void TakeUpRun(RunStore& store, const RunSoFar& run, double clock);
// What a session keeps of the current run so far; `propellantKg` is its first propellant while no
// frame has summed the run yet.
RunSoFar CurrentRunSoFar(const RunStore& store, double propellantKg);
// True when the current version changed (a new version may have been made).
bool EnsureSequenceVersion(RunStore& store, const std::vector<SequenceStep>& sequence);
// Archives the current run when it flew (writes the file), then begins the next run. False with the
// write's sentence when the file could not be written or the disk did not confirm it (the run stays
// archived in memory).
bool FinishRun(RunStore& store, bool completed, std::string& message);
// FinishRun's first half: when the current run flew, it is stamped and appended to the runs (true);
// nothing is written and no run begun.
bool ArchiveCurrentRun(RunStore& store, bool completed);
bool RemoveRun(RunStore& store, int32_t index, std::string& message);
// True when written or not persistent; false with "Could not write the mission's runs to <folder>."
// and the reason ("The disk is full."), also logged, the file before kept: so too when the text would
// be more than the reader takes (kMaxRunsFileBytes), which is never written. Once the new file is in
// place the store knows it holds its runs (runsOnDisk), even when the disk then does not confirm the
// folder's flush: false with "The mission's runs were written to <folder>, but the disk did not
// confirm they are kept." and the reason. Another window may have written the file since
// this one read it: under the file's lock ("runs.json.lock") it is read again and what the other added
// is merged in first (MergeRunsOnDisk), so the store then holds both windows' runs. When that read
// fails (an I/O error) the file is not taken for damaged: nothing is written or set aside, false with
// "Could not write the mission's runs to <folder>. The runs file <path> could not be read." and the
// reason, and the store stays as it was (what it knew the file held included), so its next write
// tries again. A lock that cannot be had (a lock file that is a folder, a file system that takes no
// locks, a holder that kept it past kFileLockWaitSeconds) writes nothing either: without it another
// window's write at that moment could be lost. False with "Could not write the mission's runs to
// <folder>: without the lock on its runs file another window's runs could be lost." and the lock's
// sentence; the store stays as it was, for the next write. `unwritten` tells the caller whether what
// the store holds is still to be written. `waitingForLock`, when given, is set while another window
// holds the lock and this call waits for it, `lockWaitSeconds` at most. `note`, when given, is told
// what stood there and how far the file's write went (platform/atomic_target.h).
bool WriteRuns(RunStore& store, std::string& message, std::atomic<bool>* waitingForLock = nullptr,
               double lockWaitSeconds = platform::kFileLockWaitSeconds, platform::AtomicWriteNote* note = nullptr);
const SequenceVersion* FindSequenceVersion(const RunStore& store, int32_t number);
// The index of the archived run named `identity` (null or empty names none), looked for from `near`
// outward: where the caller last saw it, so a run still in its place costs one look and one a landing
// moved a few; -1 when no run has it (removed, here or in another window).
int32_t FindRunNamed(const RunStore& store, const char* identity, int32_t near);
// The version of that number left out when runs.json was read, or null.
const VersionLeftOut* FindVersionLeftOut(const RunStore& store, int32_t number);
bool RunVersionDiffers(const RunStore& store, const RunRecord& run);
// The highest version number an archived run names (runsOfVersion), 0 for none.
int32_t HighestRunVersion(const RunStore& store);
// Counts a run naming `version` into `runsOfVersion` (`delta` 1 as it arrives, -1 as it goes); a
// number outside 1..kMostRunNumber names no version and is not counted.
void CountRunVersion(std::map<int32_t, int32_t>& runsOfVersion, int32_t version, int32_t delta);
// Counts the versions of the store's runs anew: where the history is built whole (a merge, a read).
void CountRunVersions(RunStore& store);

// The text of runs.json for the store.
std::string BuildRunsText(const RunStore& store);
// One run's object as runs.json holds it, on one line.
std::string RunJsonLine(const RunRecord& run);
// A new run's identity: 32 hexadecimal digits from the system's random source.
std::string MakeRunIdentity();
// The identity a record of an older file (one without "id") gets: made from its object's text and
// how many identical objects came before it in the file, so every window reading the file agrees.
std::string RunIdentityOfOldRecord(const std::string& objectText, int32_t sameBefore);
// A step object as the file holds it: its numbers as written (1e999 as infinite; the runs reader holds
// the step to the step table), its attitude put into 0..7.
SequenceStep ReadSequenceStep(const JsonValue& object);
std::string WriteSequenceStep(const SequenceStep& step);
bool SameSequenceStep(const SequenceStep& a, const SequenceStep& b);
bool SameSequenceSteps(const std::vector<SequenceStep>& a, const std::vector<SequenceStep>& b);

}  // namespace tavrin::files
