#include "ui/settings_save.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/text_field.h"
#include "files/damaged_copy.h"
#include "platform/atomic_file.h"
#include "platform/read_beside_frame.h"

namespace tavrin::ui {
namespace {

// Workers of saves still running, left ones included (SettingsSaveWorkersRunning).
std::atomic<int> g_workersRunning{0};

void SetStage(SettingsSave& save, SettingsSaveStage stage) {
    {
        const std::lock_guard<std::mutex> hold(save.lock);
        save.stage = stage;
    }
    save.changed.notify_all();
}

// The lock is let go only here, once nothing more is written under it.
void Land(SettingsSave& save, WriteOutcome outcome) {
    platform::UnlockFile(save.fileLock);
    save.outcome = outcome;
    SetStage(save, SettingsSaveStage_Landed);
}

// The lock of the settings file, waited for `lockWaitSeconds`; false, the save landed, without it.
bool TakeLock(SettingsSave& save) {
    // Without the lock another window may read, merge and write between this window's read and its
    // rename, and one of the two saves would be lost though both said they were made: nothing is
    // written until the lock can be had, and what waits is written at the next save that has it.
    std::string reason;
    if (platform::LockFileFor(save.path, save.lockWaitSeconds, save.fileLock, reason)) return true;
    save.reason = reason + " The settings are not written without it, so that no other window's save is lost.";
    Land(save, save.fileLock.keptByAnother ? WriteOutcome_LockKept : WriteOutcome_NotWritten);
    return false;
}

// The lock taken again for the write, and the file read again under it: true, the lock held, when the
// file still holds the bytes the frame merged. Otherwise the lock is let go and the save has landed
// (the lock not had; the file changed at each of its rounds) or hands the new read to the frame, so
// that what another window wrote meanwhile is merged, never written over.
bool LockAgainUnchanged(SettingsSave& save) {
    if (!TakeLock(save)) return false;
    SettingsRead now = ReadSettingsFile(save.path);
    if (now.result == save.read.result && now.text == save.read.text && now.problem == save.read.problem) return true;
    platform::UnlockFile(save.fileLock);
    if (save.rounds >= kMostSettingsSaveRounds) {
        save.reason = "Other windows wrote it again each time this window had merged what they wrote.";
        Land(save, WriteOutcome_LockKept);
        return false;
    }
    save.rounds += 1;
    save.read = std::move(now);
    SetStage(save, SettingsSaveStage_ReadLanded);
    return false;
}

void RunBesideFrame(SettingsSave* save) {
    LockAndReadSettings(*save);
    bool left = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(save->lock);
            save->changed.wait(hold, [save] { return save->stage != SettingsSaveStage_ReadLanded || save->left; });
            left = save->left;
            if (save->stage == SettingsSaveStage_ReadLanded) {
                // Left before its text was made: nothing is written, and the lock is let go at once.
                save->answer = {};
                save->answer.reason = "The save was left before its text was made.";
                save->stage = SettingsSaveStage_Answered;
            }
            if (save->stage == SettingsSaveStage_Landed) break;
        }
        WriteAnsweredSettings(*save);
    }
    // Its owner frees it once landed, unless it was left: nothing touches it after its landing then.
    if (left) delete save;
    g_workersRunning -= 1;
}

}  // namespace

bool LeaveSettingsSave(SettingsSave* save) {
    if (save == nullptr) return false;
    {
        const std::lock_guard<std::mutex> hold(save->lock);
        if (save->thread.joinable() && save->stage != SettingsSaveStage_Landed) {
            // From here the worker owns it (and frees it once landed); the news is given under the lock,
            // before which the worker cannot free it.
            save->left = true;
            save->thread.detach();
            save->changed.notify_all();
            platform::NoteThreadLeftBehind();  // the program then ends without its teardown
            return true;
        }
    }
    if (save->thread.joinable()) save->thread.join();
    platform::UnlockFile(save->fileLock);  // a save with no thread left between its steps
    delete save;
    return false;
}

void SettingsSaveStop::operator()(SettingsSave* save) const {
    if (save == nullptr) return;
    const std::string path = save->path;
    const bool unmade = SettingsSaveStageNow(*save) != SettingsSaveStage_Answered;
    // Its owner left without finishing it (the program ends another way than through its exit save).
    if (LeaveSettingsSave(save) && unmade) {
        std::fprintf(stderr, "[Tavrin] The settings file %s was not saved; the previous one is kept. The save was left "
                             "before its text was made.\n",
                     engine::core::QuotedForSentence(path).c_str());
    }
}

SettingsSavePtr NewSettingsSave(const std::string& path, double lockWaitSeconds) {
    SettingsSavePtr save(new SettingsSave{});
    save->path = path;
    save->lockWaitSeconds = lockWaitSeconds;
    return save;
}

bool StartSettingsSaveBesideFrame(SettingsSave& save) {
    g_workersRunning += 1;
    try {
        save.thread = std::thread(RunBesideFrame, &save);
    } catch (const std::system_error& error) {
        g_workersRunning -= 1;
        std::fprintf(stderr, "[Tavrin] No thread to save the settings file %s (%s); it is saved in the frame.\n",
                     engine::core::QuotedForSentence(save.path).c_str(), error.what());
        return false;
    }
    return true;
}

SettingsSaveStage SettingsSaveStageNow(SettingsSave& save) {
    const std::lock_guard<std::mutex> hold(save.lock);
    return save.stage;
}

namespace {
bool IsTurnOfOwner(SettingsSaveStage stage) {
    return stage == SettingsSaveStage_ReadLanded || stage == SettingsSaveStage_Landed;
}
}  // namespace

void WaitForSettingsSaveTurn(SettingsSave& save) {
    std::unique_lock<std::mutex> hold(save.lock);
    save.changed.wait(hold, [&save] { return IsTurnOfOwner(save.stage); });
}

bool WaitForSettingsSaveTurnUntil(SettingsSave& save, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> hold(save.lock);
    return save.changed.wait_until(hold, deadline, [&save] { return IsTurnOfOwner(save.stage); });
}

int SettingsSaveWorkersRunning() { return g_workersRunning.load(); }

void AnswerSettingsSave(SettingsSave& save, SettingsSaveAnswer&& answer) {
    save.answer = std::move(answer);
    SetStage(save, SettingsSaveStage_Answered);
}

void LockAndReadSettings(SettingsSave& save) {
    // The settings folder is made by the first save, not at start-up: nothing else needs it, and the
    // window's thread asks the disk nothing there. A folder that cannot be made is said by the lock.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(save.path).parent_path(), ignored);
    // A path that names no file to write (a device, a pipe, a folder) gets no lock file beside it either.
    if (!platform::ResolveAtomicTarget(save.path, save.target, save.reason)) return Land(save, WriteOutcome_NotWritten);
    platform::NoteFileBefore(&save.note, save.target.exists ? platform::AtomicBefore_Stood : platform::AtomicBefore_Missing);
    if (!TakeLock(save)) return;
    // What a save killed mid-write left beside the file goes now: while this one holds the lock, no
    // other save of the file is writing.
    platform::RemoveLeftTemporariesOf(save.target.path);
    save.read = ReadSettingsFile(save.path);
    save.rounds = 1;
    if (!save.keepLockThroughMerge) platform::UnlockFile(save.fileLock);
    SetStage(save, SettingsSaveStage_ReadLanded);
}

void WriteAnsweredSettings(SettingsSave& save) {
    const SettingsSaveAnswer& answer = save.answer;
    if (!answer.write) {
        save.reason = answer.reason;
        return Land(save, WriteOutcome_NotWritten);
    }
    if (!save.keepLockThroughMerge && !LockAgainUnchanged(save)) return;
    if (answer.keepAside) {
        // The bytes are kept aside where they lie: a link there stays, and the file it leads to is kept.
        std::string aside;
        const files::DamagedCopyResult kept = files::KeepDamagedCopy(save.target.path, aside);
        const int keepError = errno;
        if (kept == files::DamagedCopy_NotKept) {
            save.reason = "The settings file there could not be read whole (" + answer.problem +
                          ") and could not be kept aside. " + files::WhyNoDamagedCopy(keepError);
            return Land(save, WriteOutcome_NotWritten);
        }
        if (kept == files::DamagedCopy_Kept) {
            std::fprintf(stderr, "[Tavrin] The settings file %s could not be read whole; it was kept as %s. %s\n",
                         engine::core::QuotedForSentence(save.path).c_str(),
                         engine::core::QuotedForSentence(aside).c_str(), answer.problem.c_str());
        }
        save.keptAside = true;
    }
    if (!platform::LockStillHolds(save.fileLock, save.path, save.reason)) return Land(save, WriteOutcome_NotWritten);
    const platform::AtomicWriteResult result = platform::ReplaceFileAtomically(save.path, answer.text, save.reason, platform::AtomicFlush_Disk, &save.note);
    if (result == platform::AtomicWrite_Failed) return Land(save, WriteOutcome_NotWritten);
    Land(save, result == platform::AtomicWrite_Done ? WriteOutcome_Written : WriteOutcome_Unconfirmed);
}

}  // namespace tavrin::ui
