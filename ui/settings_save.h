// The disk's part of one save of the settings file: the lock, the read under it, a damaged file kept
// aside, the write through a temporary file, its flush and rename. A save from the frame runs it on a
// thread of its own: a disk that is slow to flush, a network home folder, a folder moved meanwhile
// take tenths of a second or more, and the window keeps drawing.
//
// What lies between the read and the write is the frame's: the shared sections of the file read are
// merged into the window's (their callbacks are the window's thread's) and the new text is built from
// the library's settings. The worker holds the lock from before its read until its write has landed,
// so no other window's write comes between the read the frame merged and the write of its text:
//
//   worker: lock, read          -> ReadLanded
//   frame (a later frame): merge, build the text, AnswerSettingsSave
//   worker: keep aside, write   -> Landed (the lock let go)
//   frame: takes what landed (the text is what the file holds now), says a failure
//
// The same steps run one after another on the calling thread for a caller that may wait (the save at
// exit, WriteSettingsFile), and where no thread can be started.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/atomic_target.h"
#include "platform/file_lock.h"
#include "ui/settings_read.h"

namespace tavrin::ui {

enum WriteOutcome {
    WriteOutcome_Written = 0,
    WriteOutcome_NotWritten = 1,  // this write failed (a full disk, a refused size, a file that did not read)
    WriteOutcome_Unconfirmed = 2, // the new file is in place, but the disk did not confirm it is kept
    WriteOutcome_LockKept = 3,    // another window kept the lock for the whole wait; nothing written
};

enum SettingsSaveStage {
    SettingsSaveStage_Locking = 0,     // the worker's: the lock and the read
    SettingsSaveStage_ReadLanded = 1,  // the frame's: `read` is there to merge; the lock is held
    SettingsSaveStage_Answered = 2,    // the worker's: `answer` is written (or not)
    SettingsSaveStage_Landed = 3,      // the frame's: `outcome` and `reason` say how it ended
};

// The frame's answer to the read.
struct SettingsSaveAnswer {
    bool write = false;      // false: nothing is written, `reason` says why
    std::string reason;
    std::string text;        // the file's new text
    bool keepAside = false;  // the file read could not be taken whole: its bytes are kept aside first
    std::string problem;     // why not (said when they are kept)
};

// One save. `stage` is guarded by `lock`; every other member belongs to whoever the stage gives it to.
struct SettingsSave {
    std::string path;
    double lockWaitSeconds = platform::kFileLockWaitSeconds;
    std::mutex lock;
    std::condition_variable changed;
    SettingsSaveStage stage = SettingsSaveStage_Locking;
    SettingsRead read;
    SettingsSaveAnswer answer;
    WriteOutcome outcome = WriteOutcome_NotWritten;
    std::string reason;      // why it failed, or what the disk said of a write it did not confirm
    bool keptAside = false;  // the damaged file read was kept aside (or was gone): its bytes are safe
    // The worker's from its start to its landing.
    platform::AtomicTarget target{};
    platform::FileLock fileLock;
    std::thread thread;
};

// Answers a save still waiting for the frame with no write (its owner went without answering), then
// waits for the worker and frees it.
struct SettingsSaveStop {
    void operator()(SettingsSave* save) const;
};
using SettingsSavePtr = std::unique_ptr<SettingsSave, SettingsSaveStop>;

SettingsSavePtr NewSettingsSave(const std::string& path, double lockWaitSeconds);
// Starts the disk's part on a thread beside the frame; false when no thread could be started (the
// caller then runs the steps itself).
bool StartSettingsSaveBesideFrame(SettingsSave& save);
SettingsSaveStage SettingsSaveStageNow(SettingsSave& save);
// Waits until the save needs the frame (ReadLanded) or has landed.
void WaitForSettingsSaveTurn(SettingsSave& save);
// The frame's answer to a save at ReadLanded; the worker goes on with it.
void AnswerSettingsSave(SettingsSave& save, SettingsSaveAnswer&& answer);

// The steps, for a save with no thread: the lock and the read (to ReadLanded, or Landed when either
// failed), then, once answered, the write (to Landed). The lock is let go when it lands.
void LockAndReadSettings(SettingsSave& save);
void WriteAnsweredSettings(SettingsSave& save);

}  // namespace tavrin::ui
