// A mission's runs.json written beside the frame: the write reads the whole file again under its
// lock, merges it and writes it back, which takes longer than a frame for a long history (a second
// at 100,000 runs), so it runs on a thread of its own and the frame never waits for it.
//
// The worker keeps a store of its own (`RunsWriter::archive`): the history as it merges and writes
// it. The frame's store (the one the windows show) hands it only what changed since its last order
// (the runs archived, the identities removed, its few versions, the current run's number), and takes
// back a copy of the merged history made on the worker, swapped in whole when the write has landed;
// the history it held before is freed on the worker. A run archived in the frame is in the frame's
// store at once (shown, and kept in memory), and in the worker's store from its order on: a write
// that fails keeps it there for the next one, as WriteRuns keeps a run it could not write.
// A store whose folders are not yet named (RunStore::foldersUnnamed) hands its orders without them: the
// worker names them itself before it reads or writes anything, and the frame takes the names in from
// the landing (or from the opening read, whichever lands first). No write ever goes to an unnamed folder.
// One write runs at a time; what the frame changes meanwhile goes into the next order, sent when the
// write before has landed. The frame's store and the writer are the main thread's; the archive is the
// worker's while a write runs (the frame touches it only while none does).
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/atomic_target.h"
#include "platform/read_beside_frame.h"
#include "files/run_store.h"

namespace tavrin::files {

// What the frame hands the worker: what its store changed since the order before.
struct RunsWriteOrder {
    std::string missionKey, runsFolder;  // where the runs are kept now
    std::vector<std::string> earlierRunsFolders;
    // The frame's store had them not yet named (RunStore::foldersUnnamed): the worker names them. Else
    // the frame's names, and the folder of runs kept under the mission's name that it named with them.
    bool foldersUnnamed = false;
    std::string namedRunsFolder;
    bool moved = false;               // kept in another folder from now on: what it holds is another window's
    bool hasRead = false;             // `read` is the opening read, for the worker's store to take in
    RunsFileRead read;
    std::vector<RunRecord> finished;  // runs archived since, oldest first
    std::vector<std::string> removed; // identities of runs removed since
    std::vector<SequenceVersion> versions;  // the store's versions, whole (a mission has a few)
    int32_t currentVersion = 0;
    RunRecord currentRun;             // for its number, version and identity
    bool write = false;               // the file is to change; else the order only takes the read in
    std::string failurePrefix;        // put before the write's sentence when it fails
    std::vector<RunRecord> spent;     // the frame's history before its last landing, freed by the worker
};

// What a write gives back to the frame.
struct RunsWriteLanded {
    bool wrote = false;               // the order wrote (or tried to)
    bool written = true;              // false: `message` says why (WriteRuns's sentence)
    bool unwritten = false;           // the file is not in place: what the worker's store holds waits for the next write
    int32_t runsUnwritten = 0;        // then: runs the store holds that the file lacks (CountUnwrittenRuns)
    int32_t removalsUnwritten = 0;    // and runs the file holds that the store removed
    std::string message;
    bool readTaken = false;           // the order took the opening read in, or its write read the file in
                                      // that read's place: `notice` and `damagedFile` are its
    std::string notice;
    bool damagedFile = false;
    bool readPending = true;
    std::vector<RunRecord> runs;      // the worker's history, copied for the frame
    std::vector<SequenceVersion> versions;
    std::vector<VersionLeftOut> versionsLeftOut;
    std::map<int32_t, int32_t> versionsRenumbered;  // the order's version number -> the number now
    std::set<int32_t> versionNumbersTaken;         // by a version, a version left out or a run
    std::map<int32_t, int32_t> runsOfVersion;      // RunStore::runsOfVersion of `runs`, counted as they are copied
    int32_t highestRunNumber = 0;
    RunsFolderNames folders;          // the worker's names, for a frame's store not yet named
};

struct RunsWriter {
    RunStore archive;                 // the worker's store
    platform::ReadBesideFramePtr<RunsWriteLanded> job;  // the write on its way
    RunsWriteOrder next;              // what the frame changed since the job's order
    bool due = false;                 // `next` is to be sent
    size_t versionsSent = 0;          // the frame's versions the job's order held (later ones are new since)
    // The store is to move to another folder once its opening read lands (the mission was saved under
    // another file): no order is sent meanwhile, so that nothing flown since is written where the runs
    // no longer go; what changes waits in `next` and goes with the move.
    bool ordersHeld = false;
    // Run on the worker just before each write (tests hold a write there); empty: nothing.
    std::function<void()> beforeWrite;
    // Set by the worker while its write waits for the lock another window holds (the frame says so).
    std::atomic<bool> waitingForLock{false};
    // What the write on its way saw of the runs file, noted by the worker as it goes (anew for each
    // write): a window that ends before the disk finished says from it what the file holds.
    platform::AtomicWriteNote fileNote;
    // How long each write waits for that lock before it fails, taken by a write as it is sent. Tests
    // that hold the lock for frames they count give it longer than any machine takes to draw them.
    double lockWaitSeconds = platform::kFileLockWaitSeconds;
    // The last write landed without putting the file in place (RunStore::unwritten): the runs, removals
    // and versions it held wait in the worker's store for the next write; `unwrittenWhy` is its sentence.
    bool unwritten = false;
    std::string unwrittenWhy;
    // Then: how many of this window's runs the file lacks, and how many runs it removed that the file
    // still holds (counted on the worker: the frame never walks the history).
    int32_t unwrittenRuns = 0;
    int32_t unwrittenRemovals = 0;
    // The last write that landed put the file in place and the disk confirmed it: a sentence said of
    // an earlier failed write no longer stands.
    bool written = true;
    int32_t writesLanded = 0;         // writes landed so far: the frame looks at the above when it grows
    std::vector<int32_t> runsSent;    // the numbers of the runs archived that the write on its way carries
    // A notice of the opening read (RunsWriteLanded::notice) not yet said: it landed with a write that
    // failed, or in one wait with one, and is said by the first landing after which no failure stands.
    std::string noticeUnsaid;
};

// Stops the writer: waits for the write on its way and makes the one due, if any, in this thread
// (the frame is going: a run it archived is never lost), then frees it.
struct RunsWriterStop {
    void operator()(RunsWriter* writer) const;
};
using RunsWriterPtr = std::unique_ptr<RunsWriter, RunsWriterStop>;

// A writer for a persistent store, its own store a copy of it (a store just opened holds no runs; one
// made persistent when first saved holds what it flew in memory).
RunsWriterPtr OpenRunsWriter(const RunStore& store);

// The opening read landed in the frame: taken in by the worker's store (merged there, as
// TakeInRunsRead does) and copied back, unless a write since opening made it out of date (dropped; the
// store's readPending says so once that write has landed).
void HandRunsReadToWriter(RunsWriter& writer, RunStore& store, RunsFileRead&& read);
// Archives the store's current run when it flew (ArchiveCurrentRun: shown at once) and hands it to
// the worker, then begins the next run, numbered without a look at the history. True when a run was
// archived.
bool FinishRunBesideFrame(RunsWriter& writer, RunStore& store, bool completed);
// Removes the run at `index` from the store and from the file beside the frame; false with "There is
// no such run." for an index out of range.
bool RemoveRunBesideFrame(RunsWriter& writer, RunStore& store, int32_t index, std::string& message);
// The store changed otherwise (a new sequence version, the current one chosen): the file is written
// beside the frame. `failurePrefix` comes before the write's sentence should it fail.
void WriteRunsBesideFrame(RunsWriter& writer, RunStore& store, const std::string& failurePrefix = std::string());
// The store's runs are kept in its (new) runsFolder from now on: whatever that folder holds is merged
// in as another window's, and the file written there. It goes after every order sent before it; an
// opening read handed but not yet sent goes with it and is taken in before the move (the history of
// the folder before is taken along). Orders held for the move (RunsWriter::ordersHeld) go with it.
void MoveRunsBesideFrame(RunsWriter& writer, RunStore& store);

// Takes in the write that landed, if one did (with `wait`, every write due, waiting for each: the
// exit, tests), and sends the next order when one is due. True when something is to be said, in
// `message`: a write failed (its sentence, the run kept for the next; not when a later write of the
// same wait put everything in place), or the opening read taken in found the file damaged (its notice,
// also in `store.notice`; so too when a write read the file in that read's place and kept it aside).
// A notice that lands with a failed write, or in one wait with one, is said once a write lands whole.
bool TakeInRunsWrites(RunsWriter& writer, RunStore& store, bool wait, std::string& message);
// Of a store whose last write left the file without what it holds (RunStore::unwritten): the runs
// it holds that the file lacked as this window last knew it (its own, not yet written), and the runs the
// file held that it removed since. A walk of the history: for the worker, never the frame.
void CountUnwrittenRuns(const RunStore& store, int32_t& runs, int32_t& removals);
// True while a write is on its way or due.
bool RunsWriteOnItsWay(const RunsWriter& writer);
// The numbers of the runs archived in this window whose write has not begun (they wait in the next
// order for the write on its way), oldest first; those it carries are `runsSent`. What a window closed
// before the disk finished may not keep.
std::vector<int32_t> RunsWaitingForTheWrite(const RunsWriter& writer);
// True while the write on its way waits for the lock of the runs file that another window holds.
bool RunsWriteWaitsForLock(const RunsWriter& writer);
// The last write that landed left the file without what the store holds (writer.unwritten): the
// store's whole picture is written again beside the frame (leaving the mission, the engineer's retry).
// False when nothing waits to be written.
bool RetryRunsWriteBesideFrame(RunsWriter& writer, RunStore& store);

}  // namespace tavrin::files
