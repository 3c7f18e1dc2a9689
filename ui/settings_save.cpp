#include "ui/settings_save.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "engine/core/text_field.h"
#include "files/damaged_copy.h"
#include "platform/atomic_file.h"

namespace tavrin::ui {
namespace {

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

void RunBesideFrame(SettingsSave* save) {
    LockAndReadSettings(*save);
    {
        std::unique_lock<std::mutex> hold(save->lock);
        save->changed.wait(hold, [save] { return save->stage != SettingsSaveStage_ReadLanded; });
        if (save->stage != SettingsSaveStage_Answered) return;
    }
    WriteAnsweredSettings(*save);
}

}  // namespace

void SettingsSaveStop::operator()(SettingsSave* save) const {
    if (save == nullptr) return;
    if (SettingsSaveStageNow(*save) == SettingsSaveStage_ReadLanded) {
        // Its owner left without finishing it (the program ends another way than through its exit
        // save): nothing is written, and that is said.
        SettingsSaveAnswer none;
        none.reason = "The save was left before its text was made.";
        std::fprintf(stderr, "[Tavrin] The settings file %s was not saved; the previous one is kept. %s\n",
                     engine::core::QuotedForSentence(save->path).c_str(), none.reason.c_str());
        AnswerSettingsSave(*save, std::move(none));
        if (!save->thread.joinable()) WriteAnsweredSettings(*save);
    }
    if (save->thread.joinable()) save->thread.join();
    platform::UnlockFile(save->fileLock);
    delete save;
}

SettingsSavePtr NewSettingsSave(const std::string& path, double lockWaitSeconds) {
    SettingsSavePtr save(new SettingsSave{});
    save->path = path;
    save->lockWaitSeconds = lockWaitSeconds;
    return save;
}

bool StartSettingsSaveBesideFrame(SettingsSave& save) {
    try {
        save.thread = std::thread(RunBesideFrame, &save);
    } catch (const std::system_error& error) {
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

void WaitForSettingsSaveTurn(SettingsSave& save) {
    std::unique_lock<std::mutex> hold(save.lock);
    save.changed.wait(hold, [&save] {
        return save.stage == SettingsSaveStage_ReadLanded || save.stage == SettingsSaveStage_Landed;
    });
}

void AnswerSettingsSave(SettingsSave& save, SettingsSaveAnswer&& answer) {
    save.answer = std::move(answer);
    SetStage(save, SettingsSaveStage_Answered);
}

void LockAndReadSettings(SettingsSave& save) {
    // A path that names no file to write (a device, a pipe, a folder) gets no lock file beside it either.
    if (!platform::ResolveAtomicTarget(save.path, save.target, save.reason)) return Land(save, WriteOutcome_NotWritten);
    // Without the lock another window may read, merge and write between this window's read and its
    // rename, and one of the two saves would be lost though both said they were made: nothing is
    // written until the lock can be had, and what waits is written at the next save that has it.
    std::string reason;
    if (!platform::LockFileFor(save.path, save.lockWaitSeconds, save.fileLock, reason)) {
        save.reason = reason + " The settings are not written without it, so that no other window's save is lost.";
        return Land(save, save.fileLock.keptByAnother ? WriteOutcome_LockKept : WriteOutcome_NotWritten);
    }
    save.read = ReadSettingsFile(save.path);
    SetStage(save, SettingsSaveStage_ReadLanded);
}

void WriteAnsweredSettings(SettingsSave& save) {
    const SettingsSaveAnswer& answer = save.answer;
    if (!answer.write) {
        save.reason = answer.reason;
        return Land(save, WriteOutcome_NotWritten);
    }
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
    const platform::AtomicWriteResult result = platform::ReplaceFileAtomically(save.path, answer.text, save.reason);
    if (result == platform::AtomicWrite_Failed) return Land(save, WriteOutcome_NotWritten);
    Land(save, result == platform::AtomicWrite_Done ? WriteOutcome_Written : WriteOutcome_Unconfirmed);
}

}  // namespace tavrin::ui
