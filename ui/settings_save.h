// The disk's part of one save of the settings file: the lock, the read under it, a damaged file kept
// aside, the write through a temporary file, its flush and rename. A save from the frame runs it on a
// thread of its own: a disk that is slow to flush, a network home folder, a folder moved meanwhile
// take tenths of a second or more, and the window keeps drawing.
//
// What lies between the read and the write is the frame's: the shared sections of the file read are
// merged into the window's (their callbacks are the window's thread's) and the new text is built from
// the library's settings. The lock is held only for the disk's work, never while the worker waits for
// a frame: a frame may last (a modal dialog, a stopped process, a machine far too busy), and another
// window's save, its exit save among them, must take the lock within its wait all the same. So the
// worker lets the lock go once it has read, and takes it again for the write; it writes only when the
// file still holds what the frame merged, so nothing another window wrote meanwhile is written over:
//
//   worker: lock, read, unlock  -> ReadLanded
//   frame (a later frame): merge, build the text, AnswerSettingsSave
//   worker: lock, read again:
//     the bytes the frame merged    -> keep aside, write, unlock -> Landed
//     another window wrote meanwhile -> unlock, the new read     -> ReadLanded (merged anew)
//   frame: takes what landed (the text is what the file holds now), says a failure
//
// A save that finds the file changed again at each of kMostSettingsSaveRounds reads lands unwritten as
// one the lock was kept from: it is tried again from a later frame, not lost. Once it holds the lock, a
// save removes the temporary files that saves killed mid-write left beside the file
// (platform::RemoveLeftTemporariesOf): no other save of the file is writing then.
//
// A caller that answers at once and waits for nothing else (the save at exit, WriteSettingsFile, a save
// with no thread to run on) keeps the lock through its own merge (`keepLockThroughMerge`): no frame is
// waited for, and the file cannot change between its read and its write. The save at exit runs the
// same steps on a thread of its own all the same, which the window's thread waits for only so long
// (ui/settings_file.h); with no thread they run one after another on the calling thread.
//
// A save whose owner lets it go before it landed (the program ends: the exit save gave up on it, or
// std::exit ran the static destructors) is left to its worker, which finishes without its owner and
// frees it: nothing waits for a lock, a read, a flush that may not return. One left before its text was
// made writes nothing (and lets the lock go at once when it has it).
#pragma once
#include <chrono>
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
    WriteOutcome_LockKept = 3,    // another window kept the lock for the whole wait, or wrote the file at
                                  // each of the save's rounds; nothing written
};

enum SettingsSaveStage {
    SettingsSaveStage_Locking = 0,     // the worker's: the lock and the read
    SettingsSaveStage_ReadLanded = 1,  // the frame's: `read` is there to merge; the lock is let go (held
                                       // by a save that keeps it through its merge)
    SettingsSaveStage_Answered = 2,    // the worker's: the lock again, the file read again, then `answer`
                                       // written (or not), or the new read handed back (ReadLanded)
    SettingsSaveStage_Landed = 3,      // the frame's: `outcome` and `reason` say how it ended
};

// How many reads of the file one save hands to the frame before it gives way to the windows that keep
// writing it (and is tried again from a later frame): each round is one read, one merge and a few
// milliseconds of lock; another window writes the file once in a while, not at each of them.
constexpr int kMostSettingsSaveRounds = 4;

// The frame's answer to the read.
struct SettingsSaveAnswer {
    bool write = false;      // false: nothing is written, `reason` says why
    std::string reason;
    std::string text;        // the file's new text
    bool keepAside = false;  // the file read could not be taken whole: its bytes are kept aside first
    std::string problem;     // why not (said when they are kept)
};

// One save. `stage` and `left` are guarded by `lock`; every other member belongs to whoever the stage
// gives it to.
struct SettingsSave {
    std::string path;
    double lockWaitSeconds = platform::kFileLockWaitSeconds;
    bool keepLockThroughMerge = false;  // set before it starts: its reads are answered at once
    // Its owner's clock when it started: a file being put in place that its reads find is timed from it.
    double startedAt = 0;
    std::mutex lock;
    std::condition_variable changed;
    SettingsSaveStage stage = SettingsSaveStage_Locking;
    bool left = false;   // its owner let it go before it landed: the worker finishes alone and frees it
    int rounds = 0;      // the reads handed to the frame so far
    SettingsRead read;
    SettingsSaveAnswer answer;
    WriteOutcome outcome = WriteOutcome_NotWritten;
    std::string reason;      // why it failed, or what the disk said of a write it did not confirm
    bool keptAside = false;  // the damaged file read was kept aside (or was gone): its bytes are safe
    // What the worker saw of the file: whether one stood there, and how far its write went.
    platform::AtomicWriteNote note;
    // The worker's from its start to its landing.
    platform::AtomicTarget target{};
    platform::FileLock fileLock;
    std::thread thread;
};

// Frees a save that landed (its worker joined). One that has not is left to its worker (see above): a
// save waiting for its text is answered with no write, and one whose text was not made is said not
// saved (the program ends another way than through its exit save). Never waits for the disk.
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
// The same, until `deadline` at most; false when it came first.
bool WaitForSettingsSaveTurnUntil(SettingsSave& save, std::chrono::steady_clock::time_point deadline);
// Lets a save go that has not landed, as SettingsSaveStop does, but says nothing: for an owner that
// says why itself. True when the save was left to its worker (false: it had landed, and is freed).
bool LeaveSettingsSave(SettingsSave* save);
// Tests only: the workers of saves still running, left ones included (a test waits for those it left).
int SettingsSaveWorkersRunning();
// The frame's answer to a save at ReadLanded; the worker goes on with it.
void AnswerSettingsSave(SettingsSave& save, SettingsSaveAnswer&& answer);

// The steps, for a save with no thread (which keeps its lock through its merge): the lock and the read
// (to ReadLanded, or Landed when either failed), then, once answered, the write (to Landed, or, for a
// save that let the lock go, back to ReadLanded when the file changed meanwhile). The lock is let go
// when it lands.
void LockAndReadSettings(SettingsSave& save);
void WriteAnsweredSettings(SettingsSave& save);

}  // namespace tavrin::ui
