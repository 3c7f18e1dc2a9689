#include "files/run_write_beside_frame.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "files/run_numbering.h"
#include "files/runs_folder_names.h"

namespace tavrin::files {
namespace {

// [SECTION] The worker

// `runsOfVersion`, when given, stops counting the runs erased.
void EraseRunsNamed(std::vector<RunRecord>& runs, const std::vector<std::string>& identities,
                    std::map<int32_t, int32_t>* runsOfVersion) {
    if (identities.empty()) return;
    const std::unordered_set<std::string_view> named(identities.begin(), identities.end());
    std::erase_if(runs, [&named, runsOfVersion](const RunRecord& run) {
        if (named.count(run.identity) == 0) return false;
        if (runsOfVersion) CountRunVersion(*runsOfVersion, run.version, -1);
        return true;
    });
}

// Where the worker's store's versions went in its last merge, after those before: `renumbered` maps
// the order's numbers to the numbers now.
void FollowMerge(std::map<int32_t, int32_t>& renumbered, const RunStore& archive) {
    if (archive.versionsRenumbered.empty()) return;  // no merge: the numbers stay
    if (renumbered.empty()) {
        renumbered = archive.versionsRenumbered;
        return;
    }
    for (auto& [from, to] : renumbered) to = VersionNumberNow(archive.versionsRenumbered, to);
}

// The worker's store after the order, copied for the frame. The copy goes into the frame's spent
// history (its runs' texts already have room), so the frame frees nothing and allocates little.
void CopyForFrame(const RunStore& archive, RunsWriteOrder& order, RunsWriteLanded& landed) {
    std::vector<RunRecord> runs = std::move(order.spent);
    runs.reserve(archive.runs.size() + kRunsRoomAhead);
    runs.assign(archive.runs.begin(), archive.runs.end());
    landed.runs = std::move(runs);
    landed.versions = archive.versions;
    landed.versionsLeftOut = archive.versionsLeftOut;
    landed.readPending = archive.readPending;
    landed.damagedFile = archive.damagedFile;
    for (const SequenceVersion& version : archive.versions) landed.versionNumbersTaken.insert(version.number);
    for (const VersionLeftOut& left : archive.versionsLeftOut) landed.versionNumbersTaken.insert(left.number);
    for (const RunRecord& run : archive.runs) {
        if (run.version >= 1 && run.version <= kMostRunNumber) landed.versionNumbersTaken.insert(run.version);
        // Counted from the runs as copied, whatever became of the write (one that failed merged nothing).
        CountRunVersion(landed.runsOfVersion, run.version, 1);
        landed.highestRunNumber = std::max(landed.highestRunNumber, run.number);
    }
}

// Where the order's runs are kept: the frame's names, or named here while the frame has none yet (the
// worker may wait for the disk), once for each mission key.
void FollowOrderFolders(RunStore& archive, const RunsWriteOrder& order) {
    const bool sameMission = archive.missionKey == order.missionKey;
    archive.missionKey = order.missionKey;
    if (!order.foldersUnnamed) {
        // Named by the opening read: so was the folder of runs kept under the mission's name.
        if (archive.foldersUnnamed && archive.namesNamedRuns) archive.namedRunsFolder = order.namedRunsFolder;
        archive.runsFolder = order.runsFolder;
        archive.earlierRunsFolders = order.earlierRunsFolders;
        archive.foldersUnnamed = false;
        archive.namesNamedRuns = false;
        return;
    }
    if (sameMission && !archive.foldersUnnamed && !archive.runsFolder.empty()) return;  // named before
    archive.foldersUnnamed = true;
    NameStoreRunsFolders(archive);
}

// Where the order's runs are kept from now on, for the worker's store and the frame's.
void FollowOrderPlace(RunStore& archive, const RunsWriteOrder& order, RunsWriteLanded& landed) {
    if (order.moved) {
        // Whatever the new folder holds is merged in as another window's; nothing of it is known yet.
        archive.persistent = true;
        archive.readPending = false;
        archive.damagedFile = false;
        archive.notice.clear();
        archive.damageUntold = RunsDamageUntold{};
        archive.runsOnDisk.clear();
        archive.runsFolderFound = false;
        archive.runsFolderSeenAt = -1;
    }
    FollowOrderFolders(archive, order);
    landed.folders = {archive.missionKey, archive.runsFolder, archive.earlierRunsFolders, std::string()};
}

RunsWriteLanded CarryOutOrder(RunStore& archive, RunsWriteOrder& order, const std::function<void()>& beforeWrite,
                              std::atomic<bool>* waitingForLock, double lockWaitSeconds,
                              platform::AtomicWriteNote* note) {
    RunsWriteLanded landed;
    // A move may come with the opening read of the folder the runs were kept in until then (it landed
    // once the mission was saved under another file): that history goes with them, so it is taken in
    // where it was read, before the move.
    const bool readBeforeMove = order.moved && order.hasRead && archive.readPending;
    if (!readBeforeMove) FollowOrderPlace(archive, order, landed);
    archive.versions = std::move(order.versions);
    archive.currentVersion = order.currentVersion;
    archive.currentRun = order.currentRun;
    EraseRunsNamed(archive.runs, order.removed, nullptr);
    archive.runs.insert(archive.runs.end(), std::make_move_iterator(order.finished.begin()),
                        std::make_move_iterator(order.finished.end()));
    std::map<int32_t, int32_t> renumbered;
    if (order.hasRead && archive.readPending) {
        archive.versionsRenumbered.clear();
        TakeInRunsRead(archive, order.read);
        FollowMerge(renumbered, archive);
        landed.readTaken = true;
        landed.notice = archive.notice;
    }
    if (readBeforeMove) FollowOrderPlace(archive, order, landed);
    order.read = RunsFileRead{};  // freed here, not in the frame
    if (order.write) {
        if (beforeWrite) beforeWrite();
        archive.versionsRenumbered.clear();
        landed.wrote = true;
        // The opening read still owed: a write that reads the file takes its place, and tells what it
        // found once nothing of it waits (a damaged file is told once its bytes are kept aside).
        const bool readOwed = archive.readPending || !archive.damageUntold.path.empty();
        landed.written = WriteRuns(archive, landed.message, waitingForLock, lockWaitSeconds, note);
        if (readOwed && !archive.readPending && archive.damageUntold.path.empty()) {
            landed.readTaken = true;
            landed.notice = archive.notice;
        }
        landed.unwritten = archive.unwritten;
        if (archive.unwritten) CountUnwrittenRuns(archive, landed.runsUnwritten, landed.removalsUnwritten);
        FollowMerge(renumbered, archive);
        if (!landed.written && !order.failurePrefix.empty()) landed.message = order.failurePrefix + " " + landed.message;
    }
    landed.versionsRenumbered = std::move(renumbered);
    CopyForFrame(archive, order, landed);
    return landed;
}

// [SECTION] The frame

// The next order's picture of the store: where its runs are kept, its versions, its current run.
void NoteStore(RunsWriter& writer, const RunStore& store) {
    RunsWriteOrder& next = writer.next;
    next.missionKey = store.missionKey;
    next.runsFolder = store.runsFolder;
    next.earlierRunsFolders = store.earlierRunsFolders;
    next.foldersUnnamed = store.foldersUnnamed;
    next.namedRunsFolder = store.namedRunsFolder;
    next.versions = store.versions;
    next.currentVersion = store.currentVersion;
    next.currentRun = store.currentRun;
    writer.due = true;
}

// Sends the next order when it is due and no write is on its way.
void SendOrder(RunsWriter& writer, RunStore& store) {
    if (writer.job || !writer.due || writer.ordersHeld) return;
    NoteStore(writer, store);
    auto order = std::make_shared<RunsWriteOrder>(std::move(writer.next));
    writer.next = RunsWriteOrder{};
    writer.due = false;
    writer.versionsSent = store.versions.size();
    writer.runsSent.clear();
    for (const RunRecord& run : order->finished) writer.runsSent.push_back(run.number);
    // No worker runs now (the write before landed): the note begins afresh for this one.
    platform::ForgetWriteNote(&writer.fileNote);
    writer.job = platform::StartReadBesideFrame<RunsWriteLanded>(
        store.runsFolder, [target = &writer, order, wait = writer.lockWaitSeconds](const std::string&) {
            return CarryOutOrder(target->archive, *order, target->beforeWrite, &target->waitingForLock, wait,
                                 &target->fileNote);
        });
}

// The versions the frame made since the order, put among the worker's as a merge puts a window's:
// the same steps take that version's number, a number taken is given anew.
std::vector<SequenceVersion> VersionsNow(RunsWriter& writer, RunStore& store, RunsWriteLanded& landed,
                                         std::map<int32_t, int32_t>& renumbered) {
    std::vector<SequenceVersion> versions = std::move(landed.versions);
    std::set<int32_t>& taken = landed.versionNumbersTaken;
    for (size_t i = writer.versionsSent; i < store.versions.size(); ++i) {
        SequenceVersion& made = store.versions[i];
        const auto same = std::find_if(versions.begin(), versions.end(), [&made](const SequenceVersion& version) {
            return SameSequenceSteps(version.steps, made.steps);
        });
        if (same != versions.end()) {
            renumbered[made.number] = same->number;
            continue;
        }
        const int32_t number = taken.count(made.number) != 0 ? NextFreeNumber(taken) : made.number;
        renumbered[made.number] = number;
        taken.insert(number);
        versions.push_back({number, std::move(made.steps)});
    }
    return versions;
}

// The store takes the worker's history whole (a swap; what it held goes to the worker to free), with
// what it changed since the order laid over it: those few runs, versions and numbers.
void TakeInLanded(RunsWriter& writer, RunStore& store, RunsWriteLanded& landed) {
    TakeInRunsFolderNames(store, landed.folders);
    std::map<int32_t, int32_t> renumbered = std::move(landed.versionsRenumbered);
    store.versions = VersionsNow(writer, store, landed, renumbered);
    store.versionsLeftOut = std::move(landed.versionsLeftOut);
    store.currentVersion = VersionNumberNow(renumbered, store.currentVersion);
    store.currentRun.version = VersionNumberNow(renumbered, store.currentRun.version);
    int32_t highest = landed.highestRunNumber;
    store.runsOfVersion = std::move(landed.runsOfVersion);
    for (RunRecord& run : writer.next.finished) {
        run.version = VersionNumberNow(renumbered, run.version);
        highest = std::max(highest, run.number);
        CountRunVersion(store.runsOfVersion, run.version, 1);
    }
    writer.next.spent = std::move(store.runs);
    store.runs = std::move(landed.runs);
    store.runs.insert(store.runs.end(), writer.next.finished.begin(), writer.next.finished.end());
    EraseRunsNamed(store.runs, writer.next.removed, &store.runsOfVersion);  // a walk only after a removal
    if (store.currentRun.number <= highest) store.currentRun.number = RunNumberAfter(store, highest);
    store.readPending = landed.readPending;
    store.damagedFile = landed.damagedFile;
    if (landed.readTaken) store.notice = landed.notice;
}

}  // namespace

void RunsWriterStop::operator()(RunsWriter* writer) const {
    if (writer == nullptr) return;
    writer->job.reset();  // joins the write on its way
    if (writer->due && writer->next.write)
        CarryOutOrder(writer->archive, writer->next, nullptr, nullptr, writer->lockWaitSeconds, nullptr);
    delete writer;
}

RunsWriterPtr OpenRunsWriter(const RunStore& store) {
    RunsWriterPtr writer(new RunsWriter{});
    writer->archive = store;
    return writer;
}

void HandRunsReadToWriter(RunsWriter& writer, RunStore& store, RunsFileRead&& read) {
    // The folders it named are the store's whatever becomes of what it read; the next order takes them.
    TakeInRunsFolderNames(store, read.folders);
    // A write since opening that read the file again made it out of date; the worker's store, which
    // made those writes, drops it too when one is still on its way.
    if (!store.readPending) return;
    writer.next.hasRead = true;
    writer.next.read = std::move(read);
    NoteStore(writer, store);
    SendOrder(writer, store);
}

bool FinishRunBesideFrame(RunsWriter& writer, RunStore& store, bool completed) {
    int32_t number = store.currentRun.number;
    const bool archived = ArchiveCurrentRun(store, completed);
    if (archived) {
        writer.next.finished.push_back(store.runs.back());
        writer.next.write = true;
        number = RunNumberAfter(store, store.runs.back().number);
    }
    // The current run's number is above every archived one's (each landing keeps it so): the next
    // is numbered after it, or keeps it when this one flew nothing.
    if (number > 0) BeginRunNumbered(store, number);
    else BeginRun(store);
    if (archived) {
        NoteStore(writer, store);
        SendOrder(writer, store);
    }
    return archived;
}

bool RemoveRunBesideFrame(RunsWriter& writer, RunStore& store, int32_t index, std::string& message) {
    if (index < 0 || static_cast<size_t>(index) >= store.runs.size()) {
        message = "There is no such run.";
        return false;
    }
    std::string identity = std::move(store.runs[static_cast<size_t>(index)].identity);
    CountRunVersion(store.runsOfVersion, store.runs[static_cast<size_t>(index)].version, -1);
    store.runs.erase(store.runs.begin() + index);
    std::vector<RunRecord>& finished = writer.next.finished;
    const auto held = std::find_if(finished.begin(), finished.end(),
                                   [&identity](const RunRecord& run) { return run.identity == identity; });
    if (held != finished.end()) finished.erase(held);  // never sent: the worker never hears of it
    else writer.next.removed.push_back(std::move(identity));
    writer.next.write = true;
    NoteStore(writer, store);
    SendOrder(writer, store);
    return true;
}

void WriteRunsBesideFrame(RunsWriter& writer, RunStore& store, const std::string& failurePrefix) {
    writer.next.write = true;
    if (!failurePrefix.empty()) writer.next.failurePrefix = failurePrefix;
    NoteStore(writer, store);
    SendOrder(writer, store);
}

void MoveRunsBesideFrame(RunsWriter& writer, RunStore& store) {
    writer.ordersHeld = false;
    writer.next.moved = true;
    writer.next.write = true;
    NoteStore(writer, store);
    SendOrder(writer, store);
}

bool TakeInRunsWrites(RunsWriter& writer, RunStore& store, bool wait, std::string& message) {
    bool said = false, failureSaid = false;
    // A notice of the opening read is said once no failure of these landings stands (it is no failure
    // a write mends); while one does, the failure is said and the notice waits for a landing after it.
    const auto outcome = [&writer, &message, &said, &failureSaid] {
        if (failureSaid || writer.noticeUnsaid.empty()) return said;
        message = std::move(writer.noticeUnsaid);
        writer.noticeUnsaid.clear();
        return said = true;
    };
    for (;;) {
        if (writer.job) {
            if (wait) platform::JoinRead(*writer.job);
            RunsWriteLanded landed;
            if (!platform::TakeFinishedRead(*writer.job, landed)) return outcome();
            writer.job.reset();
            writer.runsSent.clear();
            TakeInLanded(writer, store, landed);
            if (landed.wrote) {
                writer.unwritten = landed.unwritten;
                writer.unwrittenWhy = landed.unwritten ? landed.message : std::string();
                writer.unwrittenRuns = landed.runsUnwritten;
                writer.unwrittenRemovals = landed.removalsUnwritten;
                writer.written = landed.written;
                writer.writesLanded += 1;
            }
            if (landed.readTaken && !landed.notice.empty()) writer.noticeUnsaid = landed.notice;
            if (landed.wrote && !landed.written) {
                message = landed.message;
                said = failureSaid = true;
            } else if (landed.wrote && failureSaid) {
                // A later write of this wait put it all in place: the failure before it no longer stands.
                message.clear();
                said = failureSaid = false;
            }
        }
        SendOrder(writer, store);
        if (!wait || !writer.job) return outcome();
    }
}

void CountUnwrittenRuns(const RunStore& store, int32_t& runs, int32_t& removals) {
    const std::unordered_set<std::string_view> onDisk(store.runsOnDisk.begin(), store.runsOnDisk.end());
    size_t kept = 0;
    for (const RunRecord& run : store.runs) kept += onDisk.count(run.identity);
    runs = static_cast<int32_t>(std::min<size_t>(store.runs.size() - kept, INT32_MAX));
    removals = static_cast<int32_t>(std::min<size_t>(onDisk.size() - std::min(kept, onDisk.size()), INT32_MAX));
}

bool RunsWriteOnItsWay(const RunsWriter& writer) { return writer.job != nullptr || writer.due; }

std::vector<int32_t> RunsWaitingForTheWrite(const RunsWriter& writer) {
    std::vector<int32_t> numbers;
    for (const RunRecord& run : writer.next.finished) numbers.push_back(run.number);
    return numbers;
}

bool RunsWriteWaitsForLock(const RunsWriter& writer) { return writer.job != nullptr && writer.waitingForLock.load(); }

bool RetryRunsWriteBesideFrame(RunsWriter& writer, RunStore& store) {
    if (!writer.unwritten) return false;
    WriteRunsBesideFrame(writer, store);
    return true;
}

}  // namespace tavrin::files
