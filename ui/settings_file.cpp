#include "ui/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/core/text_field.h"
#include "platform/read_beside_frame.h"
#include "files/whole_file.h"
#include "platform/file_lock.h"
#include "ui/settings_late_read.h"
#include "ui/settings_read.h"
#include "ui/settings_save.h"
#include "ui/settings_sections.h"
#include "ui/settings_unread_start.h"

namespace tavrin::ui {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text
namespace {

// How long a save the frame asks for waits for the lock beside the frame: a couple of the lock's steps.
// Another window holds it for one read and one write, milliseconds; a save that does not get it in this
// time is tried again from a later frame, with what changed meanwhile, until the lock has been kept
// from it kFileLockWaitSeconds of the interface's clock, and only then said.
constexpr double kFrameSaveLockWaitSeconds = 0.002;

// The settings file of this process: set once by UseSettingsFile; empty until then (nothing is written).
std::string g_settingsPath;
SharedSettings g_shared{};  // set with the path; the parts merged before each write
// The last failure said of a save; a save that fails again the same way says nothing more. A save is
// tried whenever one is due all the same: what the disk refused a moment ago it may take now.
std::string g_failureSaid;
// What the screens say of the latest save while it failed and none has written since
// (UnsavedSettingsSentence).
std::string g_unsavedSentence;
// The frame's answer to the save on its way wrote nothing over a file owed its read and not yet seen
// to stand still: no failure, the save is tried again (SayOutcome takes it; one save is on its way at a
// time).
bool g_saveHeldBack = false;
// A save from the frame found the lock kept by another window: it is tried again at the next frame.
bool g_saveOwed = false;
double g_lockKeptSince = -1;  // ImGui::GetTime() of the first save the lock was kept from; -1: none

// The clock of the window's end, which has no frames (SetSettingsEndClock); null members: the steady
// clock. The end's wait for a file being put in place is timed by it.
SettingsEndClock g_endClock{};
double g_endFrom = -1;  // EndNow() when the window's end began; -1 outside it
double EndNow() {
    if (g_endClock.now) return g_endClock.now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
void EndSleep(double seconds) {
    if (g_endClock.sleep) return g_endClock.sleep(seconds);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
// The clock a file being put in place is timed by: the interface's, which at the window's end runs on
// by the end's own (it lags the wall by up to a frame, which only makes the wait longer).
double StillClockNow() { return ImGui::GetTime() + (g_endFrom >= 0 ? EndNow() - g_endFrom : 0.0); }

UnreadStart g_unreadStart{};

void LogLeftOut(const std::string& path, const UsedSettings& used);

// The file read in at last after a start that could not read it, or by the start's read beside the
// frame (`saySo` false: nothing is said of it): what it holds goes to the library, but for what this
// window changed since, and for the shared sections, which `takeIn` merges.
void ReadInAfterUnreadStart(const std::string& path, std::string_view disk, const SharedSettings& shared, bool saySo) {
    const UsedSettings used = KeepUsedSettings(disk);
    LogLeftOut(path, used);
    const std::string late =
        FileTextBesideChanges(used.text, g_unreadStart.text, SettingsTextNow(), shared.type ? shared.type : "");
    ImGui::LoadIniSettingsFromMemory(late.data(), late.size());
    // The window knew nothing of this file when it began: an entry it saved meanwhile and the file lacks
    // was never in this file, not removed from it, so the merge that follows keeps it.
    if (shared.noteOnDisk) shared.noteOnDisk({});
    if (!saySo) return;
    std::fprintf(stderr, "[Tavrin] The settings file %s could be read now; what it holds is taken in.\n",
                 QuotedForSentence(path).c_str());
}

// The frame's answer to a save's read, under the lock the worker holds: the shared sections of the file
// read are merged into the window's and the new text is built. A file whose text cannot be taken whole
// is kept aside by the worker before the write, so the write loses nothing of it; a file that could not
// be read at all is not written over: a read that fails says nothing of what the file holds, and a
// write over it would drop what other windows saved there. `unreadStart`, when not null, is the start
// that could not read the file: a file there that this window did not write is read in first, and it
// is cleared once such a file was read (or, at the landing, kept aside); any other try says its reason.
// Such a file not yet seen to stand still gets no write (g_saveHeldBack): it is read again until it
// does. `startedAt`: when the save started (of StillClockNow).
SettingsSaveAnswer AnswerRead(const std::string& path, const SettingsRead& settings, const SharedSettings& shared,
                              UnreadStart* unreadStart, double startedAt) {
    // The text is built from everything changed up to now: the library's request is answered.
    ImGui::GetIO().WantSaveIniSettings = false;
    SettingsSaveAnswer answer;
    const files::WholeFileResult read = settings.result;
    const std::string& disk = settings.text;
    // A moment with nothing there, or this window's own save there, pays nothing: the engineer's file
    // may yet be put back, and is read in then.
    const bool pays = unreadStart && PaysUnreadStart(*unreadStart, settings, startedAt, StillClockNow());
    if (unreadStart && !pays && read != files::WholeFileResult_TooLarge) NoteUnreadTry(*unreadStart, path, settings);
    if (DidNotRead(read)) {
        answer.reason = "The file there could not be read (" + settings.problem +
                        "), so it is not written over until it can be.";
        return answer;
    }
    // The engineer's file, maybe half written: nothing is written over it until it has stood still.
    if (unreadStart && unreadStart->settling) {
        g_saveHeldBack = true;
        return answer;
    }
    if (read == files::WholeFileResult_Read) {
        if (pays) {
            ReadInAfterUnreadStart(path, disk, shared, true);
            unreadStart->pending = false;
        }
        const bool taken = !shared.takeIn || shared.takeIn(disk, answer.problem);
        // What was taken in is the file's until this window writes its own: a write that then fails
        // leaves it counted as the file's, so what another window removes from the file stays removed.
        if (shared.noteOnDisk) shared.noteOnDisk(disk);
        // No writer of this file writes a zero byte (the library writes C strings): one is damage, which
        // the library's own reading would take for the end of its line.
        if (taken && disk.find('\0') != std::string::npos) answer.problem = "It holds a zero byte.";
        answer.keepAside = !taken || !answer.problem.empty();
    } else if (read != files::WholeFileResult_Missing) {
        answer.problem = settings.problem;
        answer.keepAside = true;
    }
    size_t size = 0;
    const char* text = ImGui::SaveIniSettingsToMemory(&size);
    // A file its reader would refuse is never put in place of one it reads.
    if (size > files::kMaxSettingsFileBytes) {
        answer.reason = "The settings came to " + std::to_string(size) +
                        " bytes, more than a settings file is read to (" +
                        std::to_string(files::kMaxSettingsFileBytes >> 20) + " MB).";
        return answer;
    }
    answer.text.assign(text ? text : "", text ? size : 0);
    answer.write = true;
    return answer;
}

// The frame takes in a save that landed: a damaged file kept aside pays the owed read (its bytes are
// kept whole), and a text in place is what the file holds now, whatever the folder's flush said, so
// the next merge does not take the window's own entries for others'.
WriteOutcome TakeInLanded(SettingsSave& save, const SharedSettings& shared, UnreadStart* unreadStart, std::string& reason) {
    reason = save.reason;
    if (save.keptAside && unreadStart) unreadStart->pending = false;
    if (save.outcome != WriteOutcome_Written && save.outcome != WriteOutcome_Unconfirmed) return save.outcome;
    // Every save while the read is owed is remembered until the read beside the frame that may have
    // found it is taken: remembering only the last, a read that found the one before would pay.
    if (unreadStart && unreadStart->pending) unreadStart->own.push_back(OwnSaveOf(save.answer.text));
    if (shared.noteOnDisk) shared.noteOnDisk(save.answer.text);
    return save.outcome;
}

// A save's read answered on this thread (the window's), now: merged, and the text made.
void AnswerSaveHere(SettingsSave& save, const SharedSettings& shared, UnreadStart* unreadStart) {
    UnreadStart* const owed = unreadStart && unreadStart->pending ? unreadStart : nullptr;
    AnswerSettingsSave(save, AnswerRead(save.path, save.read, shared, owed, save.startedAt));
}

// A save on the calling thread, step after step (WriteSettingsFile, a save with no thread to run on):
// no frame is waited for, so it keeps the lock through its merge.
WriteOutcome SaveHere(SettingsSave& save, const SharedSettings& shared, UnreadStart* unreadStart, std::string& reason) {
    ImGui::GetIO().WantSaveIniSettings = false;
    save.keepLockThroughMerge = true;
    LockAndReadSettings(save);
    if (SettingsSaveStageNow(save) == SettingsSaveStage_ReadLanded) {
        AnswerSaveHere(save, shared, unreadStart);
        WriteAnsweredSettings(save);
    }
    return TakeInLanded(save, shared, unreadStart, reason);
}

// What the save's writer saw there before it wrote (platform::AtomicFileBefore): a file, none, or
// nothing it could tell (its look failed, or it never looked), which a failed save then says as such.
int32_t SeenBefore(const SettingsSave& save) { return platform::ReadWriteNote(save.note).before; }

// Says how a save of the process's settings file ended. `fromFrame`: a save the frame asked for, which
// waited for another window's lock only briefly and is tried again at a later frame. `before`: what its
// writer saw there (platform::AtomicFileBefore).
void SayOutcome(WriteOutcome outcome, const std::string& reason, bool fromFrame, int32_t before) {
    g_saveOwed = false;
    // Held back for a file being put in place: tried again once the file is read in (or gone).
    if (g_saveHeldBack) {
        g_saveHeldBack = false;
        g_saveOwed = fromFrame;
        return;
    }
    if (outcome == WriteOutcome_LockKept && fromFrame) {
        const double now = ImGui::GetTime();
        if (g_lockKeptSince < 0) g_lockKeptSince = now;
        g_saveOwed = now - g_lockKeptSince < platform::kFileLockWaitSeconds;
        if (g_saveOwed) return;
    }
    g_lockKeptSince = -1;
    if (outcome == WriteOutcome_Written) {
        g_failureSaid.clear();
        g_unsavedSentence.clear();
        return;
    }
    if (outcome == WriteOutcome_Unconfirmed) {
        g_failureSaid.clear();
        g_unsavedSentence.clear();
        std::fprintf(stderr, "[Tavrin] The settings file %s was written, but the disk did not confirm it is kept. %s\n",
                     QuotedForSentence(g_settingsPath).c_str(), reason.c_str());
        return;
    }
    // The window says it while it stands; the log, once for each new reason.
    const char* stands = before == platform::AtomicBefore_Stood    ? "the previous one is kept. "
                         : before == platform::AtomicBefore_Missing ? "there was none there before, and none is there now. "
                                                                    : "whether a file stands there cannot be told: it could "
                                                                      "not be looked at. ";
    g_unsavedSentence = "The settings file " + QuotedForSentence(g_settingsPath) + " could not be written; " + stands + reason;
    if (reason == g_failureSaid) return;
    g_failureSaid = reason;
    std::fprintf(stderr, "[Tavrin] %s\n", g_unsavedSentence.c_str());
}

// The save asked for by the frame, while it runs beside the frame; null when none does.
SettingsSavePtr g_save;

// How long the window's thread waits at its end (or when the file changes) for the disk's part of its
// saves: kExitSaveSeconds, or what a test set (SetExitSaveSeconds).
double g_exitSaveSeconds = kExitSaveSeconds;
double g_exitSaveAloneSeconds = kExitSaveAloneSeconds;
using Deadline = std::chrono::steady_clock::time_point;
// When the engineer chose to quit, once the mission's writes were waited for (BeginWindowEnd), or when
// they were left on their way (BeginWindowEndAlone: `g_endAlone`, the settings' own bound); unset
// otherwise, and the end's bound runs from its first wait here.
std::optional<Deadline> g_endBegan;
bool g_endAlone = false;
double g_endRoomSeconds = 0;  // what the end keeps of the bound begun by BeginWindowEnd for what follows
double EndBoundSeconds() { return g_endBegan && g_endAlone ? g_exitSaveAloneSeconds : g_exitSaveSeconds; }
Deadline ExitSaveDeadline() {
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](double value) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
    };
    if (!g_endBegan) return Clock::now() + seconds(EndBoundSeconds());
    return *g_endBegan + seconds(EndBoundSeconds() - (g_endAlone ? 0.0 : g_endRoomSeconds));
}
// The time the end's waits had, as its sentences say it after "within".
std::string EndBoundWords() {
    char words[128];
    if (g_endBegan && g_endAlone)
        std::snprintf(words, sizeof words, "the %g seconds the settings had once the mission's writes were left on their way",
                      g_exitSaveAloneSeconds);
    else
        std::snprintf(words, sizeof words, "%g seconds", g_exitSaveSeconds);
    return words;
}

// A save running beside this thread brought to its landing here, each read it hands over answered at
// once (`answered` is set then), until `deadline`. False when the deadline came first.
bool DriveSaveUntil(SettingsSave& save, UnreadStart* unreadStart, Deadline deadline, bool& answered) {
    for (;;) {
        if (!WaitForSettingsSaveTurnUntil(save, deadline)) return false;
        if (SettingsSaveStageNow(save) == SettingsSaveStage_Landed) return true;
        AnswerSaveHere(save, g_shared, unreadStart);
        answered = true;
    }
}

// A save the window's end waited for in vain (a flush that does not return, a lock that does not open):
// said, and left to its worker; the window closes without it.
// The figure said is the time that passed since the end's bound began (the engineer's word, the
// mission's writes left on their way, or this wait's start), not the bound, which it may overrun.
void LeaveUnfinishedSave(SettingsSavePtr& save, Deadline deadline) {
    const Deadline began = g_endBegan ? *g_endBegan
                                      : deadline - std::chrono::duration_cast<Deadline::duration>(
                                                       std::chrono::duration<double>(EndBoundSeconds()));
    const std::string passed = engine::core::SecondsInWords(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    const std::string after = g_endBegan && g_endAlone
                                  ? passed + " after the mission's writes were left on their way"
                                  : "after " + passed;
    std::fprintf(stderr, "[Tavrin] The settings file %s may not be saved: the disk had not finished the save %s, "
                         "and the window closes without it.\n",
                 QuotedForSentence(save->path).c_str(), after.c_str());
    LeaveSettingsSave(save.release());
}

// The save beside the frame at its turn: its read answered (the merge and the text made in this
// frame), or what landed taken in and said. The frame never waits for it.
void TendSaveBesideFrame() {
    SettingsSave& save = *g_save;
    const SettingsSaveStage stage = SettingsSaveStageNow(save);
    if (stage == SettingsSaveStage_ReadLanded) return AnswerSaveHere(save, g_shared, &g_unreadStart);
    if (stage != SettingsSaveStage_Landed) return;
    std::string reason;
    const WriteOutcome outcome = TakeInLanded(save, g_shared, &g_unreadStart, reason);
    const int32_t before = SeenBefore(save);
    g_save.reset();
    SayOutcome(outcome, reason, true, before);
}

// A save the frame asks for: its disk work beside the frame. Not while the read tried again beside the
// frame is out (the save waits for it): the two would each find the other's file, and the window's
// own save found by that read must be known as its own before the read is taken. Nor while a file
// being put in place is watched: nothing is written over it, and the reads beside the frame see it
// stand still; the save waits until it is read in (or gone).
void StartSaveBesideFrame() {
    if (g_unreadStart.retry || (g_unreadStart.pending && g_unreadStart.settling)) return;
    ImGui::GetIO().WantSaveIniSettings = false;
    g_saveOwed = false;
    SettingsSavePtr save = NewSettingsSave(g_settingsPath, kFrameSaveLockWaitSeconds);
    save->startedAt = StillClockNow();
    if (StartSettingsSaveBesideFrame(*save)) {
        g_save = std::move(save);
        return;
    }
    std::string reason;
    const WriteOutcome outcome = SaveHere(*save, g_shared, &g_unreadStart, reason);
    SayOutcome(outcome, reason, true, SeenBefore(*save));
}

// The save beside the frame brought to its end here (at exit, or when the file changes), its read
// answered now if it waits for one, until `deadline`. True when nothing is left to save: it wrote a
// text made now, or the deadline came first (it is said and left; the time is spent).
bool FinishSaveBesideFrame(Deadline deadline) {
    if (!g_save) return false;
    SettingsSave& save = *g_save;
    bool answeredNow = false;
    if (!DriveSaveUntil(save, &g_unreadStart, deadline, answeredNow)) {
        LeaveUnfinishedSave(g_save, deadline);
        return true;
    }
    std::string reason;
    const WriteOutcome outcome = TakeInLanded(save, g_shared, &g_unreadStart, reason);
    const int32_t before = SeenBefore(save);
    g_save.reset();
    // A frame's save the lock was kept from is tried again with the whole wait by the caller.
    if (outcome == WriteOutcome_LockKept) return false;
    SayOutcome(outcome, reason, false, before);
    return answeredNow && (outcome == WriteOutcome_Written || outcome == WriteOutcome_Unconfirmed);
}

void LogLeftOut(const std::string& path, const UsedSettings& used) {
    std::string parts;
    const struct { int32_t count; const char* one; const char* many; } kinds[] = {
        {used.windowsLeftOut, "window section", "window sections"},
        {used.tablesLeftOut, "table section", "table sections"},
        {used.dockNodesLeftOut, "dock node", "dock nodes"},
    };
    for (const auto& kind : kinds) {
        if (kind.count == 0) continue;
        if (!parts.empty()) parts += ", ";
        parts += std::to_string(kind.count) + " " + (kind.count == 1 ? kind.one : kind.many);
    }
    if (parts.empty()) return;
    std::fprintf(stderr, "[Tavrin] The settings file %s holds what the program does not use (%s); it is left out.\n",
                 QuotedForSentence(path).c_str(), parts.c_str());
}

files::WholeFileResult LoadSettingsText(const std::string& path, std::string& problem, const SharedSettings& shared) {
    const SettingsRead read = ReadSettingsFile(path);
    if (read.result != files::WholeFileResult_Read) {
        problem = read.problem;
        return read.result;
    }
    const UsedSettings used = KeepUsedSettings(read.text);
    LogLeftOut(path, used);
    ImGui::LoadIniSettingsFromMemory(used.text.data(), used.text.size());
    if (shared.noteOnDisk) shared.noteOnDisk(read.text);
    return read.result;
}

// A file read whole that the window owed its read, read in as the first save would, without writing:
// what it holds is the window's but for what the window changed since, the shared part is merged, and
// it counts as what is on disk. `late`: after a start that could not read it (said in the log).
void ReadInOwedFile(const std::string& text, bool late) {
    ReadInAfterUnreadStart(g_settingsPath, text, g_shared, late);
    // What the shared part could not take in is kept aside by the next save that reads it.
    std::string problem;
    if (g_shared.takeIn) g_shared.takeIn(text, problem);
    if (g_shared.noteOnDisk) g_shared.noteOnDisk(text);
    g_unreadStart.pending = false;
    // What a save that failed meanwhile holds is written now that the file is read in.
    if (!g_failureSaid.empty()) ImGui::MarkIniSettingsDirty();
    // That save is asked for again at once: what was said of it goes, and is said again if it fails.
    g_unsavedSentence.clear();
}

// A read tried again beside the frame after a start that did not read the file, landed. A file read
// now that pays the owed read is read in (above). Anything else waits for the next try, its reason
// said: one that still does not read; no file, which may be the moment between a folder taken away and
// the file put back (the save that finds none there writes the window's own); the window's own save,
// which is not the engineer's file; and one that reads but cannot be taken whole (too large), which the
// first save keeps aside.
void TakeInRetriedRead(const SettingsRead& read) {
    if (!PaysUnreadStart(g_unreadStart, read, g_unreadStart.retryStartedAt, StillClockNow())) {
        if (read.result != files::WholeFileResult_TooLarge) NoteUnreadTry(g_unreadStart, g_settingsPath, read);
        return;
    }
    ReadInOwedFile(read.text, true);
}

// A start's read that did not read the file, said; one that says nothing of what the file holds leaves
// it owed its read (whatever stands there is read in before it is written over). A file too large to
// read is damage, kept aside whole by the first save.
void SayStartNotRead(files::WholeFileResult result, const std::string& problem) {
    std::fprintf(stderr, "[Tavrin] The settings file %s could not be read; the defaults stand. %s\n",
                 QuotedForSentence(g_settingsPath).c_str(), problem.c_str());
    if (!DidNotRead(result)) {
        g_unreadStart.pending = false;
        return;
    }
    g_unreadStart.pending = true;
    g_unreadStart.sentence = UnreadSentence(g_settingsPath, problem);
    g_unreadStart.nextTry = StillClockNow() + kUnreadRetrySeconds;
}

// The start's read beside the frame, landed: a file read whole is taken at once, as the read before the
// first frame would have taken it (only what the window changed since its start stands over it); no
// file leaves the defaults.
void TakeInStartRead(const SettingsRead& read) {
    g_unreadStart.startRead = false;
    if (read.result == files::WholeFileResult_Read) return ReadInOwedFile(read.text, false);
    if (read.result == files::WholeFileResult_Missing) {
        g_unreadStart.pending = false;
        return;
    }
    SayStartNotRead(read.result, read.problem);
}

// Takes the read beside the frame once it has finished; false while none has.
bool TakeRetriedRead() {
    SettingsRead read;
    if (!g_unreadStart.retry || !platform::TakeFinishedRead(*g_unreadStart.retry, read)) return false;
    g_unreadStart.retry.reset();  // finished: nothing is waited for
    if (g_unreadStart.startRead) TakeInStartRead(read);
    else if (g_unreadStart.pending) TakeInRetriedRead(read);
    return true;
}

// The read beside the frame started now (of StillClockNow), the next one due after the usual wait.
void StartRetry(double now) {
    g_unreadStart.nextTry = now + kUnreadRetrySeconds;
    g_unreadStart.retryStartedAt = now;
    // What this read may find of the window's own: the last save before it, and those made while it runs.
    if (g_unreadStart.own.size() > 1) g_unreadStart.own.erase(g_unreadStart.own.begin(), g_unreadStart.own.end() - 1);
    g_unreadStart.retry = platform::StartReadBesideFrame<SettingsRead>(g_settingsPath, ReadSettingsFile);
}

// Takes the read beside the frame once it has finished; a file it found being put in place is read
// again soon, to see it stand still.
bool TakeRetriedReadAndWatch() {
    if (!TakeRetriedRead()) return false;
    if (g_unreadStart.pending && g_unreadStart.settling) g_unreadStart.nextTry = StillClockNow() + kSettlingReadSeconds;
    return true;
}

// Each frame while an unread start is pending: takes a finished read beside the frame, or starts the
// next one when it is due. The frame never waits on the disk.
void RetryUnreadStart() {
    if (g_unreadStart.retry && !TakeRetriedReadAndWatch()) return;
    if (!g_unreadStart.pending || g_save) return;  // a save reads the file itself; the read waits for it
    const double now = ImGui::GetTime();
    if (now < g_unreadStart.nextTry) return;
    StartRetry(now);
}

// The read beside the frame, if one is out, waited for until `deadline` and taken: false when it did
// not come back by then (it is left to its thread, and the read owed stays owed).
bool TakeRetriedReadBy(Deadline deadline) {
    if (!g_unreadStart.retry) return true;
    if (!platform::WaitForReadUntil(*g_unreadStart.retry, deadline)) {
        platform::LeaveRead(g_unreadStart.retry);
        return false;
    }
    TakeRetriedReadAndWatch();
    return true;
}

// True while the window's end has `seconds` more of its bound, on its own clock and on the wall's.
bool EndHasTime(Deadline deadline, double seconds) {
    const auto wall = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                             std::chrono::duration<double>(seconds));
    return EndNow() - g_endFrom + seconds < EndBoundSeconds() && wall < deadline;
}

// How the window's end waited for a file being put in place.
enum StillWait {
    StillWait_Done = 0,     // none is watched (read in, or none there)
    StillWait_Moving = 1,   // it did not stand still within the end's bound
    StillWait_ReadHung = 2, // a read of it did not come back within the bound
};

// At the window's end, which has no frames: a file being put in place is read again beside this thread
// until it has stood still and is read in, or the end's bound is spent.
StillWait WaitForStillFile(Deadline deadline) {
    while (g_unreadStart.pending && g_unreadStart.settling) {
        const double wait = std::max(0.0, g_unreadStart.nextTry - StillClockNow());
        if (!EndHasTime(deadline, wait)) return StillWait_Moving;
        if (wait > 0) EndSleep(wait);
        StartRetry(StillClockNow());
        if (!TakeRetriedReadBy(deadline)) return StillWait_ReadHung;
    }
    return StillWait_Done;
}

}  // namespace

bool LoadSettingsFile(const std::string& path, std::string& problem, const SharedSettings& shared) {
    const files::WholeFileResult result = LoadSettingsText(path, problem, shared);
    return result == files::WholeFileResult_Read || result == files::WholeFileResult_Missing;
}

bool WriteSettingsFile(const std::string& path, std::string& reason, const SharedSettings& shared) {
    const SettingsSavePtr save = NewSettingsSave(path, platform::kFileLockWaitSeconds);
    const WriteOutcome outcome = SaveHere(*save, shared, nullptr, reason);
    return outcome == WriteOutcome_Written || outcome == WriteOutcome_Unconfirmed;
}

namespace {

// Forgets the file used so far (a save on its way lands in it first, a read beside the frame is waited
// for as long, then left) and takes `path` as the process's settings file, the library's own file
// handling turned off.
void ForgetSettingsFileFor(const std::string& path, const SharedSettings& shared) {
    const Deadline deadline = ExitSaveDeadline();
    FinishSaveBesideFrame(deadline);  // a save on its way lands in the file it was asked for
    // A read still beside the frame is waited for as long (what it found is dropped with the file), then
    // left to finish on its own.
    if (g_unreadStart.retry && !platform::WaitForReadUntil(*g_unreadStart.retry, deadline)) {
        platform::LeaveRead(g_unreadStart.retry);
        std::fprintf(stderr, "[Tavrin] The read of the settings file %s did not come back within %s; it is "
                             "left to finish on its own.\n",
                     QuotedForSentence(g_settingsPath).c_str(), EndBoundWords().c_str());
    }
    g_unreadStart = UnreadStart{};
    g_endBegan.reset();
    g_endAlone = false;
    g_settingsPath = path;
    g_shared = shared;
    g_failureSaid.clear();
    g_unsavedSentence.clear();
    g_saveHeldBack = false;
    g_saveOwed = false;
    g_lockKeptSince = -1;
    ImGui::GetIO().IniFilename = nullptr;
}

}  // namespace

void UseSettingsFile(const std::string& path, const SharedSettings& shared) {
    ForgetSettingsFileFor(path, shared);
    if (path.empty()) return;
    std::string problem;
    const files::WholeFileResult result = LoadSettingsText(path, problem, shared);
    if (result == files::WholeFileResult_Read || result == files::WholeFileResult_Missing) return;
    g_unreadStart.text = SettingsTextNow();
    SayStartNotRead(result, problem);
}

void StartSettingsFile(const std::string& path, const SharedSettings& shared) {
    ForgetSettingsFileFor(path, shared);
    if (path.empty()) return;
    // The window's settings now are what it changes from until the read lands: what it found is read in
    // but for those changes, as a late read is.
    g_unreadStart.pending = true;
    g_unreadStart.startRead = true;
    g_unreadStart.text = SettingsTextNow();
    g_unreadStart.sentence = BeingReadSentence(path);
    StartRetry(StillClockNow());
}

bool SettingsFileBeingRead() { return g_unreadStart.startRead; }

void WaitForSettingsReadBesideFrame() {
    if (g_unreadStart.retry) platform::JoinRead(*g_unreadStart.retry);
}

const std::string& UnreadSettingsSentence() {
    static const std::string none;
    return g_unreadStart.pending ? g_unreadStart.sentence : none;
}

const std::string& UnsavedSettingsSentence() { return g_unsavedSentence; }

void WaitForSettingsSaveBesideFrame() {
    if (g_save) WaitForSettingsSaveTurn(*g_save);
}

bool SettingsSaveOnItsWay() { return g_save != nullptr || g_saveOwed || ImGui::GetIO().WantSaveIniSettings; }

void SaveSettingsFileIfDue() {
    if (g_settingsPath.empty()) return;
    if (g_save) TendSaveBesideFrame();
    // After a save that landed, so that saves asked for at every frame leave the read its turns.
    RetryUnreadStart();
    if (g_save) return;
    if (!ImGui::GetIO().WantSaveIniSettings && !g_saveOwed) return;
    StartSaveBesideFrame();
}

namespace {

// The window's end said unsaved, with why: `why` ends the sentence.
void SayEndUnsaved(const char* why) {
    std::fprintf(stderr, "[Tavrin] The settings file %s was not saved, so this window's layout and preferences are not "
                         "kept: %s\n",
                 QuotedForSentence(g_settingsPath).c_str(), why);
}

// One save at exit: its disk's part on a thread of its own, which this thread waits for only until
// `deadline`; it keeps the lock through the merge, made here at once. False when the deadline came
// first: it is said and left, and the window closes without it.
bool SaveAtExit(Deadline deadline, WriteOutcome& outcome, std::string& reason, int32_t& before) {
    SettingsSavePtr save = NewSettingsSave(g_settingsPath, platform::kFileLockWaitSeconds);
    reason.clear();
    save->keepLockThroughMerge = true;
    save->startedAt = StillClockNow();
    ImGui::GetIO().WantSaveIniSettings = false;
    if (!StartSettingsSaveBesideFrame(*save)) {
        outcome = SaveHere(*save, g_shared, &g_unreadStart, reason);
        before = SeenBefore(*save);
        return true;
    }
    bool answered = false;
    if (!DriveSaveUntil(*save, &g_unreadStart, deadline, answered)) {
        LeaveUnfinishedSave(save, deadline);
        return false;
    }
    outcome = TakeInLanded(*save, g_shared, &g_unreadStart, reason);
    before = SeenBefore(*save);
    return true;
}

// The window's end: its clock runs on from the frames' while it lasts.
struct EndClockScope {
    EndClockScope() { g_endFrom = EndNow(); }
    ~EndClockScope() { g_endFrom = -1; }
};

}  // namespace

void SaveSettingsFileNow() {
    if (g_settingsPath.empty()) return;
    const Deadline deadline = ExitSaveDeadline();
    const EndClockScope endClock;
    // A save still on its way is finished; when it wrote what the window holds now, that was this save.
    if (FinishSaveBesideFrame(deadline)) return;
    // The start's read not yet back: the end does not wait for a disk that may not answer, and nothing
    // is written over a file the window never read.
    if (g_unreadStart.startRead && !TakeRetriedRead()) {
        platform::LeaveRead(g_unreadStart.retry);
        return SayEndUnsaved("it was still being read when the window closed, so nothing is written over it.");
    }
    const std::string within = EndBoundWords();
    // The read tried again beside the frame is taken first: it and this save would each find the other's.
    const std::string readHung =
        "a read of it did not come back within " + within + ", so no save was tried; the previous file stands.";
    if (!TakeRetriedReadBy(deadline)) return SayEndUnsaved(readHung.c_str());
    std::string reason;
    WriteOutcome outcome = WriteOutcome_NotWritten;
    int32_t before = platform::AtomicBefore_Unknown;
    // A file being put in place, owed its read, is read again until it has stood still, and read in
    // before the save; one the save finds put there since is waited for the same way.
    for (;;) {
        const StillWait still = WaitForStillFile(deadline);
        if (still == StillWait_ReadHung) return SayEndUnsaved(readHung.c_str());
        if (still == StillWait_Moving)
            return SayEndUnsaved(("another program is still writing it: it did not stand still for 2 seconds within " +
                                  within + ", so it is not written over.").c_str());
        if (!SaveAtExit(deadline, outcome, reason, before)) return;
        if (!g_saveHeldBack) break;
        g_saveHeldBack = false;
    }
    SayOutcome(outcome, reason, false, before);
}

void SetExitSaveSeconds(double seconds, double aloneSeconds) {
    g_exitSaveSeconds = seconds > 0 ? seconds : kExitSaveSeconds;
    g_exitSaveAloneSeconds = aloneSeconds > 0 ? aloneSeconds : kExitSaveAloneSeconds;
}

double ExitSaveSeconds() { return g_exitSaveSeconds; }

void BeginWindowEnd(std::chrono::steady_clock::time_point since, double roomSeconds) {
    g_endBegan = since;
    g_endAlone = false;
    g_endRoomSeconds = std::clamp(roomSeconds, 0.0, g_exitSaveSeconds / 4);
}

void CallOffWindowEnd() {
    g_endBegan.reset();
    g_endAlone = false;
}

bool WindowEndBegan(std::chrono::steady_clock::time_point& since, bool& alone) {
    if (!g_endBegan) return false;
    since = *g_endBegan;
    alone = g_endAlone;
    return true;
}

void BeginWindowEndAlone() {
    g_endBegan = std::chrono::steady_clock::now();
    g_endAlone = true;
}

void SetSettingsEndClock(SettingsEndClock clock) { g_endClock = clock; }

}  // namespace tavrin::ui
