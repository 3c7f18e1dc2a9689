// The store's life: opening (the file read now or beside the frame), the versions and the current
// run, archiving and removing runs. Reading, numbering, identities, setting a damaged file aside,
// merging and writing each have a file of their own (run_read, run_numbering, run_identity,
// run_set_aside, run_merge, run_write).
#include "files/run_store.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>

#include "engine/core/text_field.h"
#include "files/run_identity.h"
#include "files/run_merge.h"
#include "files/run_numbering.h"
#include "files/runs_folder_names.h"
#include "files/session_path.h"
#include "platform/folders.h"

namespace tavrin::files {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text
namespace {

// Tests only (SetRunsFolderClock); null in the program.
std::atomic<double (*)()> g_runsFolderClock{nullptr};

// Puts the fields below back to a store with nothing read, archived or flown. The callers set
// persistent, missionKey and runsFolder themselves right after it. runsOfVersion goes together
// with runs, since the next version number is worked out from both versions and that count.
void ClearStore(RunStore& store) {
    store.versions.clear();
    store.runs.clear();
    store.versionsLeftOut.clear();
    store.currentVersion = 0;
    store.currentRun = RunRecord{};
    // Below zero means no propellant figure has been taken yet; 0 would pass for a craft that
    // began the run empty.
    store.firstPropellantMass = -1;
    store.currentRunFlown = false;
    store.currentRunStartTime = 0;
    store.currentRunOrigin = 0;
    store.currentRunTakenUp = false;
    store.damagedFile = false;
    store.notice.clear();
    store.damageUntold = RunsDamageUntold{};
    store.runsOnDisk.clear();
    store.readPending = false;
    store.earlierRunsFolders.clear();
    store.versionsRenumbered.clear();
    store.runsOfVersion.clear();
    store.runsFolderFound = false;
    store.runsFolderSeenAt = -1;
    store.namedRunsFolder.clear();
    store.foldersUnnamed = false;
    store.namesNamedRuns = false;
    store.namedRunsScenario.clear();
}

std::string RunsFolderOfSession(const std::filesystem::path& runsRoot, const std::string& sessionFileName) {
    // Named only: the runs' writer makes the folder when it first writes there.
    return (runsRoot / SessionStem(sessionFileName)).string();
}

// Every version number in use: a version's, a version left out's, or one a run names.
std::set<int32_t> VersionNumbersTaken(const RunStore& store) {
    std::set<int32_t> taken;
    for (const SequenceVersion& version : store.versions) taken.insert(version.number);
    for (const RunRecord& run : store.runs)
        if (run.version >= 1 && run.version <= kMostRunNumber) taken.insert(run.version);
    // A version left out of the store still holds its number, so that number counts as taken too.
    for (const VersionLeftOut& left : store.versionsLeftOut) taken.insert(left.number);
    return taken;
}

}  // namespace

double RunsFolderClockNow() {
    // The pointer is loaded once, so the one tested is the one called even if it is set anew in
    // between.
    if (double (*now)() = g_runsFolderClock.load()) return now();
    // Steady clock seconds have no meaning as a date; only the difference between two of them
    // does.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SetRunsFolderClock(double (*now)()) { g_runsFolderClock.store(now); }

std::string RunsPathIn(const std::filesystem::path& runsRoot, const char* missionKey) {
    return RunsFolderOfSession(runsRoot, SessionFileName(missionKey));
}

std::vector<std::string> EarlierRunsPathsIn(const std::filesystem::path& runsRoot, const char* missionKey) {
    std::vector<std::string> folders;
    const std::string previous = PreviousSessionFileName(missionKey);
    // Where both names are the same, the folder is the mission's own, which is looked in before
    // any earlier one.
    if (previous != SessionFileName(missionKey)) folders.push_back(RunsFolderOfSession(runsRoot, previous));
    folders.push_back(RunsFolderOfSession(runsRoot, EarlierSessionFileName(missionKey)));
    return folders;
}

std::string RunsPath(const char* missionKey) {
    return RunsPathIn(platform::DocumentsFolderName(platform::kRunsFolder), missionKey);
}

std::string EarlierRunsPath(const char* missionKey) {
    return RunsFolderOfSession(platform::DocumentsFolderName(platform::kRunsFolder), EarlierSessionFileName(missionKey));
}

std::vector<std::string> EarlierRunsPaths(const char* missionKey) {
    return EarlierRunsPathsIn(platform::DocumentsFolderName(platform::kRunsFolder), missionKey);
}

void OpenRunsPendingRead(RunStore& store, const char* missionKey, const std::string& runsFolder,
                         const std::vector<SequenceStep>& sequence) {
    // Clearing comes first, as it would wipe what the lines below set. On the emptied store the
    // sequence becomes version 1, and no run is begun: currentRun keeps number 0, which
    // ArchiveCurrentRun refuses until a BeginRun.
    ClearStore(store);
    store.persistent = true;
    // A std::string may not be made from a null pointer, so a null key is kept as an empty one.
    store.missionKey = missionKey ? missionKey : "";
    store.runsFolder = runsFolder;
    store.readPending = true;
    EnsureSequenceVersion(store, sequence);
}

std::string RunsDamageSentence(const std::string& path, const std::string& problem, bool someLeftOut) {
    return (someLeftOut ? "Not every earlier run of the mission could be read from "
                        : "The mission's earlier runs could not be read from ") +
           QuotedForSentence(path) + ". " + problem;
}

void TakeInRunsRead(RunStore& store, const RunsFileRead& read) {
    // Done before the pending check, so that the folder names found by a read are handed on even
    // when its runs come too late to be used.
    TakeInRunsFolderNames(store, read.folders);
    if (!store.readPending) return;
    store.readPending = false;
    if (read.folderFound) {
        store.runsFolderFound = true;
        // The later sighting wins: the store may have seen the folder after this read did, and an
        // older time would make the folder seem gone for longer than it is.
        store.runsFolderSeenAt = std::max(store.runsFolderSeenAt, read.folderSeenAt);
    }
    // Returns before the merge: the versions and runs made since opening stay as they are, and
    // runsOnDisk stays empty because no run was read from the file.
    if (read.damaged) {
        store.damagedFile = true;
        store.notice = RunsDamageSentence(read.path, read.problem, false) +
                       " The file is kept aside at the next save and a new history begins.";
        std::fprintf(stderr, "[RealWorld] %s\n", store.notice.c_str());
        return;
    }
    // damagedFile stays false here, so SetDamagedFileAside has nothing to do for this file.
    if (read.unreadable) {
        // Its runs stay in it: the next write reads it again and merges them before writing anything.
        store.notice = "The mission's earlier runs could not be read from " + QuotedForSentence(read.path) + ". " + read.problem +
                       " The file is left as it is and read again at the next save.";
        std::fprintf(stderr, "[RealWorld] %s\n", store.notice.c_str());
        return;
    }
    // Unlike the two cases above this one goes on to the merge: the records that could be read are
    // taken in, and only the file as it was waits to be kept aside.
    if (read.someLeftOut) {
        store.damagedFile = true;
        store.notice = RunsDamageSentence(read.path, read.problem, true) + " The file is kept aside at the next save.";
        std::fprintf(stderr, "[RealWorld] %s\n", store.notice.c_str());
    }
    // Merged while runsOnDisk is still empty. Were it filled first, the file's runs, not yet in
    // this store, would look like runs this window had removed.
    MergeRunsOnDisk(store, read.disk);
    // Taken from what was read and not from store.runs, which may by now hold runs archived since
    // opening that the file does not have yet.
    store.runsOnDisk = RunIdentities(read.disk.runs);
}

void ReadRunsInFolder(RunStore& store, const char* missionKey, const std::string& runsFolder,
                      const std::vector<SequenceStep>& sequence) {
    OpenRunsPendingRead(store, missionKey, runsFolder, sequence);
    TakeInRunsRead(store, ReadRunsFileApart(runsFolder));
}

void ReadRuns(RunStore& store, const char* missionKey, const std::vector<SequenceStep>& sequence) {
    OpenRunsPendingRead(store, missionKey, RunsPath(missionKey), sequence);
    // Set only after the opening, which empties this list.
    store.earlierRunsFolders = EarlierRunsPaths(missionKey);
    TakeInRunsRead(store, ReadRunsFileApart(store.runsFolder, store.earlierRunsFolders));
}

void ResetRunStoreInMemory(RunStore& store, const std::vector<SequenceStep>& sequence) {
    ClearStore(store);
    store.persistent = false;
    store.missionKey.clear();
    store.runsFolder.clear();
    EnsureSequenceVersion(store, sequence);
}

// Looks for the sequence in three steps: the current version, then the other versions, then a new
// one. The new number is one above the highest known: with versions 1 and 2, a run naming 5 and a
// version left out as 7, it is 8.
bool EnsureSequenceVersion(RunStore& store, const std::vector<SequenceStep>& sequence) {
    if (const SequenceVersion* current = FindSequenceVersion(store, store.currentVersion);
        current && SameSequenceSteps(current->steps, sequence)) {
        return false;
    }
    int32_t highest = 0;
    for (const SequenceVersion& version : store.versions) {
        // A sequence edited back to an earlier content takes up that version's number again, so
        // its runs stay together. True is returned though no version was made, since the current
        // one changed.
        if (SameSequenceSteps(version.steps, sequence)) {
            store.currentVersion = version.number;
            return true;
        }
        highest = std::max(highest, version.number);
    }
    // A number a run names stays its version's, kept or not: a new version given it would pass for
    // the sequence that run flew (and be flown again in its place). Only the highest counts (the new
    // one is numbered after it), kept as the runs come and go: the history is gathered only at the
    // last number the program gives.
    highest = std::max(highest, HighestRunVersion(store));
    for (const VersionLeftOut& left : store.versionsLeftOut) highest = std::max(highest, left.number);
    SequenceVersion made;
    // Only at the top of the range are all taken numbers gathered, to look for a free one instead
    // of passing kMostRunNumber.
    made.number = highest < kMostRunNumber ? highest + 1 : NextFreeNumber(VersionNumbersTaken(store));
    made.steps = sequence;
    // This may move the versions in memory, so a pointer got from FindSequenceVersion before the
    // call must not be used after it.
    store.versions.push_back(std::move(made));
    store.currentVersion = store.versions.back().number;
    return true;
}

void BeginRun(RunStore& store) {
    std::set<int32_t> taken;
    for (const RunRecord& run : store.runs) taken.insert(run.number);
    BeginRunNumbered(store, NextFreeNumber(taken));
}

int32_t RunNumberAfter(const RunStore& store, int32_t archived) {
    // The usual case needs no look at the runs: 41 gives 42, 0 gives 1, and a negative number
    // gives 1 as well.
    if (archived < kMostRunNumber) return archived < 0 ? 1 : archived + 1;
    std::set<int32_t> taken;
    for (const RunRecord& run : store.runs) taken.insert(run.number);
    return NumberAfter(archived, taken);
}

// Replaces the current run whole, so the one before must be archived by now. TakeUpRun has to come
// after this, or its origin and figures would be wiped.
void BeginRunNumbered(RunStore& store, int32_t number) {
    store.currentRun = RunRecord{};
    store.currentRun.number = number;
    // Holds until the first tick, when NoteRunFirstTick sets the version in force by then.
    store.currentRun.version = store.currentVersion;
    store.currentRun.status = RunStatus_Running;
    store.currentRun.identity = MakeRunIdentity();
    store.firstPropellantMass = -1;
    store.currentRunFlown = false;
    store.currentRunStartTime = 0;
    store.currentRunOrigin = 0;
    store.currentRunTakenUp = false;
}

bool NoteRunFirstTick(RunStore& store, const std::vector<SequenceStep>& sequence, const RunFigures& figures) {
    if (store.currentRunFlown) return false;
    store.currentRunFlown = true;
    const bool changed = EnsureSequenceVersion(store, sequence);
    store.currentRun.version = store.currentVersion;
    // A run taken up keeps the figure from its session, or what it burned before the save would be
    // lost: begun with 1000 kg, saved at 700 and now at 600, it has used 400 kg, not 100.
    if (!store.currentRunTakenUp) store.firstPropellantMass = figures.propellantMass;
    store.currentRunStartTime = figures.elapsed;
    return changed;
}

void UpdateRunSummary(RunStore& store, const RunFigures& figures) {
    RunRecord& run = store.currentRun;
    // Taken up at 120 s without kept figures, a run at 150 s on the clock has lasted 30 s. A clock
    // behind the origin gives 0.
    run.duration = std::max(figures.elapsed - store.currentRunOrigin, 0.0);
    if (!figures.craftName.empty()) run.craft = figures.craftName;
    // For a run whose first tick was not noted: the first summary then gives the starting
    // propellant.
    if (store.firstPropellantMass < 0) store.firstPropellantMass = figures.propellantMass;
    const double used = store.firstPropellantMass - figures.propellantMass;
    // Worked out anew from the starting figure on each call, not added up. A craft holding more
    // than it began with counts as having used none.
    run.propellantUsed = used > 0 ? used : 0;
    if (figures.speed > run.maxSpeed) run.maxSpeed = figures.speed;
    // The flag follows the present state, while the heights below keep their last values once the
    // orbit is lost.
    run.hasOrbit = figures.hasOrbit;
    if (figures.hasOrbit) {
        run.apoapsis = figures.apoapsis;
        run.periapsis = figures.periapsis;
    }
    // The first distance is taken whatever it is: closestApproach starts at 0, and no real
    // distance would be smaller.
    if (figures.hasClosestApproach && (!run.hasClosestApproach || figures.missDistance < run.closestApproach)) {
        run.closestApproach = figures.missDistance;
        run.hasClosestApproach = true;
    }
}

void TakeUpRun(RunStore& store, const RunSoFar& run, double clock) {
    RunRecord& current = store.currentRun;
    if (!run.kept) {
        // The other figures stay as BeginRunNumbered left them, so speed and closest approach also
        // count only from here.
        store.currentRunOrigin = clock;  // its first tick takes the propellant it counts from
        return;
    }
    store.currentRunOrigin = run.startSeconds;
    store.currentRunTakenUp = true;
    store.firstPropellantMass = run.firstPropellantKg;
    current.maxSpeed = run.maxSpeed;
    current.hasClosestApproach = run.hasClosestApproach;
    current.closestApproach = run.hasClosestApproach ? run.closestApproach : 0.0;
}

RunSoFar CurrentRunSoFar(const RunStore& store, double propellantKg) {
    RunSoFar run;
    run.kept = true;
    run.startSeconds = store.currentRunOrigin;
    // Zero is a real starting mass, so only a negative one is replaced by the caller's figure.
    run.firstPropellantKg = store.firstPropellantMass >= 0 ? store.firstPropellantMass : propellantKg;
    run.maxSpeed = store.currentRun.maxSpeed;
    run.hasClosestApproach = store.currentRun.hasClosestApproach;
    run.closestApproach = run.hasClosestApproach ? store.currentRun.closestApproach : 0.0;
    return run;
}

bool ArchiveCurrentRun(RunStore& store, bool completed) {
    RunRecord& run = store.currentRun;
    // Number 0 means no run was begun. Written as a negation, the duration test also turns away a
    // duration that is not a number, which a plain comparison with 0 would let through.
    if (run.number <= 0 || !(run.duration > 0)) return false;
    run.status = completed ? RunStatus_Complete : RunStatus_Stopped;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M", &local);
    run.endedAt = stamp;
    if (run.identity.empty()) run.identity = MakeRunIdentity();  // a run not begun by BeginRun
    // A copy is appended and currentRun keeps its figures, so a new run must be begun before the
    // next call, or the same run would be archived twice.
    store.runs.push_back(run);
    // Keeps the count in step with runs; HighestRunVersion reads only the count.
    CountRunVersion(store.runsOfVersion, run.version, 1);
    return true;
}

bool FinishRun(RunStore& store, bool completed, std::string& message) {
    message.clear();
    // A run that did not fly is not archived, so nothing is written and the result is true.
    const bool written = !ArchiveCurrentRun(store, completed) || WriteRuns(store, message);
    // Begun whether or not the write succeeded, and after it, since the write may merge in another
    // window's runs and their numbers must count as taken.
    BeginRun(store);
    return written;
}

bool RemoveRun(RunStore& store, int32_t index, std::string& message) {
    if (index < 0 || static_cast<size_t>(index) >= store.runs.size()) {
        message = "There is no such run.";
        return false;
    }
    // Counted down before the erase, while the index still points at the run to be removed.
    CountRunVersion(store.runsOfVersion, store.runs[static_cast<size_t>(index)].version, -1);
    store.runs.erase(store.runs.begin() + index);
    // When the write fails the run stays removed in memory, and the false result speaks of the
    // file only.
    return WriteRuns(store, message);
}

const SequenceVersion* FindSequenceVersion(const RunStore& store, int32_t number) {
    for (const SequenceVersion& version : store.versions) {
        if (version.number == number) return &version;
    }
    return nullptr;
}

const VersionLeftOut* FindVersionLeftOut(const RunStore& store, int32_t number) {
    for (const VersionLeftOut& left : store.versionsLeftOut) {
        if (left.number == number) return &left;
    }
    return nullptr;
}

bool RunVersionDiffers(const RunStore& store, const RunRecord& run) { return run.version != store.currentVersion; }

int32_t HighestRunVersion(const RunStore& store) {
    // The map is ordered by version number, so its last key is the highest. This holds because
    // CountRunVersion drops a number as soon as no run names it.
    return store.runsOfVersion.empty() ? 0 : store.runsOfVersion.rbegin()->first;
}

void CountRunVersion(std::map<int32_t, int32_t>& runsOfVersion, int32_t version, int32_t delta) {
    if (version < 1 || version > kMostRunNumber) return;
    const auto at = runsOfVersion.try_emplace(version, 0).first;
    at->second += delta;
    // With two runs on version 3, the first removal leaves 1 and the second drops the entry. A
    // removal never counted before would make -1, which is dropped too.
    if (at->second <= 0) runsOfVersion.erase(at);
}

void CountRunVersions(RunStore& store) {
    store.runsOfVersion.clear();
    for (const RunRecord& run : store.runs) CountRunVersion(store.runsOfVersion, run.version, 1);
}

}  // namespace tavrin::files
