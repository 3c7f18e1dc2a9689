#include "ui/settings_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/core/text_field.h"
#include "files/read_beside_frame.h"
#include "files/whole_file.h"
#include "platform/file_lock.h"
#include "ui/settings_late_read.h"
#include "ui/settings_read.h"
#include "ui/settings_save.h"
#include "ui/settings_sections.h"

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
// settled: no failure, the save is tried again (SayOutcome takes it; one save is on its way at a time).
bool g_saveHeldBack = false;
// A save from the frame found the lock kept by another window: it is tried again at the next frame.
bool g_saveOwed = false;
double g_lockKeptSince = -1;  // ImGui::GetTime() of the first save the lock was kept from; -1: none

// Once an unread start is pending, the file is read again beside the frame this often (seconds of the
// interface's clock), so it is read in soon after it can be, save or no save.
constexpr double kUnreadRetrySeconds = 1.0;

// A text this window wrote, told from another by its size and hash (a window may save at every frame
// while its start's read is owed: the texts themselves are not kept).
struct OwnSave {
    size_t size;
    size_t hash;
};
OwnSave OwnSaveOf(std::string_view text) { return {text.size(), std::hash<std::string_view>{}(text)}; }

// A start whose read of the file did not read it (a read error, a folder, a link, a FIFO: what the file
// holds is unknown). The window began from the defaults; the file is read in before anything is
// written over it, keeping what the window changed since `text`, its settings at that start
// (ui/settings_late_read.h): by the first save that reads it, or by the read tried again beside the
// frame, whichever comes first.
// Only a file this window did not write pays it: what stands at the path once nothing stood there
// and a save wrote the window's own is not the engineer's file, which may still be put back. And only
// a file seen settled: a plain copy or a stream makes the file empty and then fills it, and a read in
// between finds what its writer has not yet left there. The bytes of such a file pay once the next
// read (beside the frame or under a save's lock, at a later frame) finds them unchanged; until then
// nothing is written over it.
struct UnreadStart {
    bool pending;
    std::string text;
    std::string sentence;  // what the screens say of it while it is pending (UnreadSettingsSentence)
    double nextTry;        // when the read beside the frame is tried again (ImGui::GetTime)
    files::ReadBesideFramePtr<SettingsRead> retry;  // the read running beside the frame, if any
    // What this window's saves wrote while it was pending, as their texts' sizes and hashes: the last
    // one before the read beside the frame started and every one since. That read may find any of them,
    // whichever of it and a save landed first; a file read under the lock, only the last.
    std::vector<OwnSave> own;
    // The latest read found another file than the window's own, whole, not yet seen settled: `seen`
    // says what it held.
    bool settling;
    OwnSave seen;
};
UnreadStart g_unreadStart{};

void LogLeftOut(const std::string& path, const UsedSettings& used);

// What the screens say while the file is owed a read, with the reason of the latest try.
std::string UnreadSentence(const std::string& path, const std::string& reason) {
    return "The settings file " + QuotedForSentence(path) +
           " could not be read: the saved layout and preferences will be read in once it can be. " + reason;
}

// A try of the owed read that did not pay it (a file too large is kept aside, not tried again): the
// line says why, as of this try. A file read whole here is this window's own save, or one not yet
// seen settled.
void NoteUnreadTry(UnreadStart& start, const std::string& path, const SettingsRead& read) {
    if (read.result == files::WholeFileResult_Read && start.settling)
        start.sentence = UnreadSentence(path, "A file is being put there: it is read in once a second read finds it "
                                              "unchanged.");
    else if (read.result == files::WholeFileResult_Read)
        start.sentence = UnreadSentence(path, "The file there now is this window's own save.");
    else if (read.result == files::WholeFileResult_Missing)
        start.sentence = UnreadSentence(path, "There is no file there now.");
    else
        start.sentence = UnreadSentence(path, read.problem);
}

bool SameText(const OwnSave& a, const OwnSave& b) { return a.size == b.size && a.hash == b.hash; }

// True when `read` pays the owed read: a file read whole that this window did not write itself, with
// the bytes the read before it found (`start.settling`, which this read updates; each read is taken
// here once). Any other read leaves the next one to find the file anew.
bool PaysUnreadStart(UnreadStart& start, const SettingsRead& read) {
    const bool before = start.settling;
    start.settling = false;
    if (read.result != files::WholeFileResult_Read) return false;
    const OwnSave seen = OwnSaveOf(read.text);
    for (const OwnSave& own : start.own)
        if (SameText(own, seen)) return false;
    if (before && SameText(start.seen, seen)) return true;
    start.settling = true;
    start.seen = seen;
    return false;
}

// The file read in at last after a start that could not read it: what it holds goes to the library,
// but for what this window changed since, and for the shared sections, which `takeIn` merges.
void ReadInAfterUnreadStart(const std::string& path, std::string_view disk, const SharedSettings& shared) {
    const UsedSettings used = KeepUsedSettings(disk);
    LogLeftOut(path, used);
    const std::string late =
        FileTextBesideChanges(used.text, g_unreadStart.text, SettingsTextNow(), shared.type ? shared.type : "");
    ImGui::LoadIniSettingsFromMemory(late.data(), late.size());
    // The window knew nothing of this file when it began: an entry it saved meanwhile and the file lacks
    // was never in this file, not removed from it, so the merge that follows keeps it.
    if (shared.noteOnDisk) shared.noteOnDisk({});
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
// Such a file not yet seen settled gets no write (g_saveHeldBack): the next save reads it again.
SettingsSaveAnswer AnswerRead(const std::string& path, const SettingsRead& settings, const SharedSettings& shared,
                              UnreadStart* unreadStart) {
    // The text is built from everything changed up to now: the library's request is answered.
    ImGui::GetIO().WantSaveIniSettings = false;
    SettingsSaveAnswer answer;
    const files::WholeFileResult read = settings.result;
    const std::string& disk = settings.text;
    // A moment with nothing there, or this window's own save there, pays nothing: the engineer's file
    // may yet be put back, and is read in then.
    const bool pays = unreadStart && PaysUnreadStart(*unreadStart, settings);
    if (unreadStart && !pays && read != files::WholeFileResult_TooLarge) NoteUnreadTry(*unreadStart, path, settings);
    if (DidNotRead(read)) {
        answer.reason = "The file there could not be read (" + settings.problem +
                        "), so it is not written over until it can be.";
        return answer;
    }
    // The engineer's file, maybe half written: nothing is written over it until a read finds it settled.
    if (unreadStart && unreadStart->settling) {
        g_saveHeldBack = true;
        return answer;
    }
    if (read == files::WholeFileResult_Read) {
        if (pays) {
            ReadInAfterUnreadStart(path, disk, shared);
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
    AnswerSettingsSave(save, AnswerRead(save.path, save.read, shared, owed));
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

// Says how a save of the process's settings file ended. `fromFrame`: a save the frame asked for, which
// waited for another window's lock only briefly and is tried again at a later frame.
void SayOutcome(WriteOutcome outcome, const std::string& reason, bool fromFrame) {
    g_saveOwed = false;
    // Held back for a file being put in place: tried again at the next frame, whose read may settle it.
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
    g_unsavedSentence = "The settings file " + QuotedForSentence(g_settingsPath) +
                        " could not be written; the previous one is kept. " + reason;
    if (reason == g_failureSaid) return;
    g_failureSaid = reason;
    std::fprintf(stderr, "[Tavrin] %s\n", g_unsavedSentence.c_str());
}

// The save asked for by the frame, while it runs beside the frame; null when none does.
SettingsSavePtr g_save;

// How long the window's thread waits at its end (or when the file changes) for the disk's part of its
// saves: kExitSaveSeconds, or what a test set (SetExitSaveSeconds).
double g_exitSaveSeconds = kExitSaveSeconds;
using Deadline = std::chrono::steady_clock::time_point;
Deadline ExitSaveDeadline() {
    using Clock = std::chrono::steady_clock;
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(g_exitSaveSeconds));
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
void LeaveUnfinishedSave(SettingsSavePtr& save) {
    std::fprintf(stderr, "[Tavrin] The settings file %s may not be saved: the disk did not finish the save within %g "
                         "seconds, and the window closes without it.\n",
                 QuotedForSentence(save->path).c_str(), g_exitSaveSeconds);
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
    g_save.reset();
    SayOutcome(outcome, reason, true);
}

// A save the frame asks for: its disk work beside the frame. Not while the read tried again beside the
// frame is out (the save waits for it): the two would each find the other's file, and the window's
// own save found by that read must be known as its own before the read is taken.
void StartSaveBesideFrame() {
    if (g_unreadStart.retry) return;
    ImGui::GetIO().WantSaveIniSettings = false;
    g_saveOwed = false;
    SettingsSavePtr save = NewSettingsSave(g_settingsPath, kFrameSaveLockWaitSeconds);
    if (StartSettingsSaveBesideFrame(*save)) {
        g_save = std::move(save);
        return;
    }
    std::string reason;
    const WriteOutcome outcome = SaveHere(*save, g_shared, &g_unreadStart, reason);
    SayOutcome(outcome, reason, true);
}

// The save beside the frame brought to its end here (at exit, or when the file changes), its read
// answered now if it waits for one, until `deadline`. True when nothing is left to save: it wrote a
// text made now, or the deadline came first (it is said and left; the time is spent).
bool FinishSaveBesideFrame(Deadline deadline) {
    if (!g_save) return false;
    SettingsSave& save = *g_save;
    bool answeredNow = false;
    if (!DriveSaveUntil(save, &g_unreadStart, deadline, answeredNow)) {
        LeaveUnfinishedSave(g_save);
        return true;
    }
    std::string reason;
    const WriteOutcome outcome = TakeInLanded(save, g_shared, &g_unreadStart, reason);
    g_save.reset();
    // A frame's save the lock was kept from is tried again with the whole wait by the caller.
    if (outcome == WriteOutcome_LockKept) return false;
    SayOutcome(outcome, reason, false);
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

// A read tried again beside the frame after a start that did not read the file, landed. A file read
// now is read in as the first save would, without writing: what it holds is the window's but for what
// the window changed since, the shared part is merged, and it counts as what is on disk. Anything else
// waits for the next try, its reason said: one that still does not read; no file, which may be the
// moment between a folder taken away and the file put back (the save that finds none there writes the
// window's own); the window's own save, which is not the engineer's file; and one that reads but cannot
// be taken whole (too large), which the first save keeps aside.
void TakeInRetriedRead(const SettingsRead& read) {
    if (!PaysUnreadStart(g_unreadStart, read)) {
        if (read.result != files::WholeFileResult_TooLarge) NoteUnreadTry(g_unreadStart, g_settingsPath, read);
        return;
    }
    ReadInAfterUnreadStart(g_settingsPath, read.text, g_shared);
    // What the shared part could not take in is kept aside by the next save that reads it.
    std::string problem;
    if (g_shared.takeIn) g_shared.takeIn(read.text, problem);
    if (g_shared.noteOnDisk) g_shared.noteOnDisk(read.text);
    g_unreadStart.pending = false;
    // What a save that failed meanwhile holds is written now that the file is read in.
    if (!g_failureSaid.empty()) ImGui::MarkIniSettingsDirty();
    // That save is asked for again at once: what was said of it goes, and is said again if it fails.
    g_unsavedSentence.clear();
}

// Takes the read beside the frame once it has finished; false while none has.
bool TakeRetriedRead() {
    SettingsRead read;
    if (!g_unreadStart.retry || !files::TakeFinishedRead(*g_unreadStart.retry, read)) return false;
    g_unreadStart.retry.reset();  // finished: nothing is waited for
    if (g_unreadStart.pending) TakeInRetriedRead(read);
    return true;
}

// Each frame while an unread start is pending: takes a finished read beside the frame, or starts the
// next one when it is due. The frame never waits on the disk.
void RetryUnreadStart() {
    if (g_unreadStart.retry) {
        if (!TakeRetriedRead()) return;
        // A file not yet seen settled is read again from this frame on, not a retry later.
        if (!g_unreadStart.pending || !g_unreadStart.settling) return;
        g_unreadStart.nextTry = ImGui::GetTime();
    }
    if (!g_unreadStart.pending || g_save) return;  // a save reads the file itself; the read waits for it
    const double now = ImGui::GetTime();
    if (now < g_unreadStart.nextTry) return;
    g_unreadStart.nextTry = now + kUnreadRetrySeconds;
    // What this read may find of the window's own: the last save before it, and those made while it runs.
    if (g_unreadStart.own.size() > 1) g_unreadStart.own.erase(g_unreadStart.own.begin(), g_unreadStart.own.end() - 1);
    g_unreadStart.retry = files::StartReadBesideFrame<SettingsRead>(g_settingsPath, ReadSettingsFile);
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

void UseSettingsFile(const std::string& path, const SharedSettings& shared) {
    FinishSaveBesideFrame(ExitSaveDeadline());  // a save on its way lands in the file it was asked for
    g_unreadStart = UnreadStart{};              // a read still beside the frame is waited for first
    g_settingsPath = path;
    g_shared = shared;
    g_failureSaid.clear();
    g_unsavedSentence.clear();
    g_saveHeldBack = false;
    g_saveOwed = false;
    g_lockKeptSince = -1;
    ImGui::GetIO().IniFilename = nullptr;
    if (path.empty()) return;
    std::string problem;
    const files::WholeFileResult result = LoadSettingsText(path, problem, shared);
    if (result == files::WholeFileResult_Read || result == files::WholeFileResult_Missing) return;
    std::fprintf(stderr, "[Tavrin] The settings file %s could not be read; the defaults stand. %s\n",
                 QuotedForSentence(path).c_str(),
                 problem.c_str());
    // Whatever stands there that did not read says nothing of what the file holds: it is read in before
    // it is written over. (A file too large to read is damage, kept aside whole by the first save.)
    if (DidNotRead(result))
        g_unreadStart = {true, SettingsTextNow(), UnreadSentence(path, problem), ImGui::GetTime() + kUnreadRetrySeconds,
                         nullptr, {}, false, {}};
}

void WaitForSettingsReadBesideFrame() {
    if (g_unreadStart.retry) files::JoinRead(*g_unreadStart.retry);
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

void SaveSettingsFileNow() {
    if (g_settingsPath.empty()) return;
    const Deadline deadline = ExitSaveDeadline();
    // A save still on its way is finished; when it wrote what the window holds now, that was this save.
    if (FinishSaveBesideFrame(deadline)) return;
    // The read tried again beside the frame is taken first: it and this save would each find the other's.
    if (g_unreadStart.retry) {
        files::JoinRead(*g_unreadStart.retry);
        TakeRetriedRead();
    }
    std::string reason;
    WriteOutcome outcome = WriteOutcome_NotWritten;
    // One save at exit: its disk's part on a thread of its own, which this thread waits for only until
    // the deadline; it keeps the lock through the merge, made here at once. False when the deadline came
    // first: it is said and left, and the window closes without it.
    const auto saveAtExit = [&reason, &outcome, deadline]() -> bool {
        SettingsSavePtr save = NewSettingsSave(g_settingsPath, platform::kFileLockWaitSeconds);
        reason.clear();
        save->keepLockThroughMerge = true;
        ImGui::GetIO().WantSaveIniSettings = false;
        if (!StartSettingsSaveBesideFrame(*save)) {
            outcome = SaveHere(*save, g_shared, &g_unreadStart, reason);
            return true;
        }
        bool answered = false;
        if (!DriveSaveUntil(*save, &g_unreadStart, deadline, answered)) {
            LeaveUnfinishedSave(save);
            return false;
        }
        outcome = TakeInLanded(*save, g_shared, &g_unreadStart, reason);
        return true;
    };
    if (!saveAtExit()) return;
    // A file owed its read and seen for the first time is held back from; with no later frame, a second
    // save reads it again at once, and settles it (or finds it changed: nothing is written over it).
    if (g_saveHeldBack) {
        g_saveHeldBack = false;
        if (!saveAtExit()) return;
    }
    if (g_saveHeldBack)
        std::fprintf(stderr, "[Tavrin] The settings file %s was not saved: it changed while it was read, so it is not "
                             "written over.\n",
                     QuotedForSentence(g_settingsPath).c_str());
    SayOutcome(outcome, reason, false);
}

void SetExitSaveSeconds(double seconds) { g_exitSaveSeconds = seconds > 0 ? seconds : kExitSaveSeconds; }

}  // namespace tavrin::ui
