// Writing runs.json: under its lock the file is read again and what other windows wrote since is
// merged in (run_merge.h), then the whole text is written through a temporary file, once it is known
// that the reader takes it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/text_field.h"
#include "files/named_runs.h"
#include "files/run_identity.h"
#include "files/run_merge.h"
#include "files/run_read.h"
#include "files/run_set_aside.h"
#include "files/run_store.h"
#include "files/whole_file.h"
#include "platform/atomic_file.h"
#include "platform/file_lock.h"

namespace tavrin::files {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text
namespace {

// Under the lock: takes in what another window wrote since this one last read or wrote the file. A
// damaged file is kept aside as at reading; a missing one (never written, or deleted) has nothing to
// give, and this window's runs are written as they are. A file whose read failed is no damaged one:
// false with why, and the store is left as it was, what it knew the file held included, so the runs
// another window wrote there are neither written over nor, at a later write, taken for removed.
bool TakeInRunsOnDisk(RunStore& store, const platform::FileLock& lock, std::string& reason) {
    RunStore disk;
    std::string problem, path;
    const RunsFileResult result =
        ReadOwnOrEarlierRunsFile(store.runsFolder, store.earlierRunsFolders, disk, problem, path);
    // No file of its own found at its path, yet the folder locked holds one: the folder was away from
    // its path while it was read (a tool that moves it away and back). Taken for missing, the other
    // windows' runs in it would be written over.
    const std::string own = RunsFileIn(store.runsFolder);
    if ((result == RunsFile_Missing || path != own) && platform::LockedFolderHoldsFile(lock, own)) {
        reason = "The folder " + QuotedForSentence(store.runsFolder) + " was moved away while its runs file was read, so nothing was written.";
        return false;
    }
    if (result == RunsFile_Unreadable) {
        reason = "The runs file " + QuotedForSentence(path) + " could not be read. " + problem;
        return false;
    }
    store.damagedFile = result == RunsFile_Damaged || result == RunsFile_ReadWithoutSome;
    // With the opening read still on its way this read takes its place (that read is out of date once
    // this one is taken in): what it found wrong is the engineer's to hear, as the read would have
    // said it, and is told once the file's bytes are kept aside. A file whole again by now (another
    // window kept it aside and wrote it) leaves nothing of this window's to tell.
    if (store.readPending && store.damagedFile) store.damageUntold = {path, problem, result == RunsFile_ReadWithoutSome};
    if (!store.damagedFile) store.damageUntold = RunsDamageUntold{};
    if (result == RunsFile_Damaged) {
        std::fprintf(stderr, "[RealWorld] The runs file %s could not be read again before writing it. %s\n",
                     QuotedForSentence(path).c_str(), problem.c_str());
    }
    if (result == RunsFile_ReadWithoutSome) {
        std::fprintf(stderr, "[RealWorld] The runs file %s was read again before writing it. %s\n",
                     QuotedForSentence(path).c_str(),
                     problem.c_str());
    }
    if (result == RunsFile_Read || result == RunsFile_ReadWithoutSome) MergeRunsOnDisk(store, disk);
    // Known from now on, whether the write below lands or not: a run another window removed stays
    // removed at this window's next write even when this one fails (a full disk).
    store.runsOnDisk = RunIdentities(disk.runs);
    store.readPending = false;  // the file was just read again: a read still on its way is out of date
    return true;
}

// A text the reader would refuse is never written: the next opening would find no runs at all, and
// the file would be kept aside as damaged. Empty when the reader takes it; else why, as a sentence.
std::string WhyReaderWouldRefuse(const std::string& text) {
    if (text.size() > kMaxRunsFileBytes) {
        char size[32];
        std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(text.size()) / (1 << 20));
        return "They would take " + std::string(size) + ", more than the " + std::to_string(kMaxRunsFileBytes >> 20) +
               " MB a runs file may hold; the file keeps what it held.";
    }
    std::string error;
    if (!JsonTextReadable(text, error))
        return "They would make a file the reader refuses, so the file keeps what it held: " + error;
    return std::string();
}

// Makes the runs folder when it is missing, unless this window saw it there so lately that it may
// only be moved away for a moment (RunStore::runsFolderFound). Counted from when it was last seen, not
// from the first write that missed it: a folder removed while a run was flown is gone by the run's end.
void MakeRunsFolderWhenOwed(RunStore& store) {
    std::error_code ignored;
    if (std::filesystem::is_directory(store.runsFolder, ignored)) return;  // seen again once locked
    if (store.runsFolderFound && RunsFolderClockNow() - store.runsFolderSeenAt < kRunsFolderGoneSeconds) return;
    std::filesystem::create_directories(store.runsFolder, ignored);
}

}  // namespace

bool WriteRuns(RunStore& store, std::string& message, std::atomic<bool>* waitingForLock, double lockWaitSeconds,
               platform::AtomicWriteNote* note) {
    if (!store.persistent) return true;
    if (store.runsFolder.empty()) {
        // Never the working folder in its place: a store not yet named is named before it is written.
        message = "Could not write the mission's runs: their folder is not yet named.";
        std::fprintf(stderr, "[RealWorld] %s\n", message.c_str());
        store.unwritten = true;
        return false;
    }
    MakeRunsFolderWhenOwed(store);
    const std::string path = RunsFileIn(store.runsFolder);
    const platform::ScopedFileLock lock(path, lockWaitSeconds, waitingForLock);
    if (!lock.held) {
        // Two windows that merge and write at the same moment without it each write a file without the
        // other's run, and both would say theirs was saved: nothing is written, nothing said saved.
        message = "Could not write the mission's runs to " + QuotedForSentence(store.runsFolder) +
                  ": without the lock on its runs file another window's runs could be lost. " + lock.reason;
        std::fprintf(stderr, "[RealWorld] %s\n", message.c_str());
        store.unwritten = true;
        return false;
    }
    store.unwritten = true;  // until the new file is in place
    store.runsFolderFound = true;
    store.runsFolderSeenAt = RunsFolderClockNow();
    if (!store.namedRunsFolder.empty()) {
        AdoptNamedRunsUnderLock(store.namedRunsFolder, store.runsFolder, store.earlierRunsFolders);
        store.namedRunsFolder.clear();  // moved now, or never to be (the mission's own history wins)
    }
    std::string reason;
    const bool merged = TakeInRunsOnDisk(store, lock.lock, reason);
    const std::string text = merged ? BuildRunsText(store) : std::string();
    if (merged) reason = WhyReaderWouldRefuse(text);
    // The folder locked may have been moved away since, and another made or moved in its place, whose
    // lock another window may hold: nothing lands there.
    if (reason.empty()) platform::LockStillHolds(lock.lock, path, reason);
    if (reason.empty()) SetDamagedFileAside(store, reason);
    if (reason.empty()) {
        const platform::AtomicWriteResult written = platform::ReplaceFileAtomically(path, text, reason, platform::AtomicFlush_Disk, note);
        // Once the new file is in place it is what the next merge reads, whatever the disk said of
        // its folder: a run removed now stays removed, and none is taken for another window's.
        if (written != platform::AtomicWrite_Failed) {
            store.runsOnDisk = RunIdentities(store.runs);
            store.unwritten = false;
        }
        if (written == platform::AtomicWrite_Done) return true;
        if (written == platform::AtomicWrite_Unconfirmed) {
            message = "The mission's runs were written to " + QuotedForSentence(store.runsFolder) +
                      ", but the disk did not confirm they are kept. " + reason;
            std::fprintf(stderr, "[RealWorld] %s\n", message.c_str());
            return false;
        }
    }
    message = "Could not write the mission's runs to " + QuotedForSentence(store.runsFolder) + ". " + reason;
    // Most writes happen on the way (a new sequence version, the end of a run): the log keeps every one.
    std::fprintf(stderr, "[RealWorld] %s\n", message.c_str());
    return false;
}

}  // namespace tavrin::files
