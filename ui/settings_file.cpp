#include "ui/settings_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <functional>
#include <vector>
#include <sys/stat.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/core/text_field.h"
#include "files/damaged_copy.h"
#include "files/read_beside_frame.h"
#include "files/whole_file.h"
#include "platform/atomic_file.h"
#include "platform/atomic_target.h"
#include "platform/file_lock.h"
#include "ui/settings_late_read.h"
#include "ui/settings_sections.h"

namespace tavrin::ui {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text
namespace {

enum WriteOutcome {
    WriteOutcome_Written = 0,
    WriteOutcome_NotWritten = 1,  // this write failed (a full disk, a refused size, a file that did not read)
    WriteOutcome_Unconfirmed = 2, // the new file is in place, but the disk did not confirm it is kept
    WriteOutcome_LockKept = 3,    // another window kept the lock for the whole wait; nothing written
};

// How long a save made from the frame waits for the lock: a couple of the lock's steps, so the frame
// costs a few milliseconds at most. Another window holds it for one read and one write, milliseconds;
// a longer wait, paid at every frame while that window holds it, would stand this one still. A save
// that does not get it in this time is tried again at the next frame, until the lock has been kept
// from it kFileLockWaitSeconds.
constexpr double kFrameSaveLockWaitSeconds = 0.002;

// The settings file of this process: set once by UseSettingsFile; empty until then (nothing is written).
std::string g_settingsPath;
SharedSettings g_shared{};  // set with the path; the parts merged before each write
// The last failure said of a save; a save that fails again the same way says nothing more. A save is
// tried whenever one is due all the same: what the disk refused a moment ago it may take now.
std::string g_failureSaid;
// A save from the frame found the lock kept by another window: it is tried again at the next frame.
bool g_saveOwed = false;
double g_lockKeptSince = -1;  // ImGui::GetTime() of the first save the lock was kept from; -1: none

// A read of the settings file, with what it found there said as a sentence (taken from errno where it
// was read, which may be a thread beside the frame).
struct SettingsRead {
    files::WholeFileResult result = files::WholeFileResult_Missing;
    std::string text;
    std::string problem;  // empty when read or missing
};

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
// and a save wrote the window's own is not the engineer's file, which may still be put back.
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
};
UnreadStart g_unreadStart{};

// What stands at `path` when it is no regular file, for a sentence ("a FIFO"); from the entry itself
// when `followLink` is false.
const char* KindOfEntry(const std::string& path, bool followLink) {
    struct stat info {};
    if ((followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) return "nothing that can be read";
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISFIFO(info.st_mode)) return "a FIFO";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    if (S_ISLNK(info.st_mode)) return "a symbolic link";
    return "not a regular file";
}

// Why the read of the settings file did not read it, right after the read (its errno is the cause),
// with what to do where a link leads nowhere useful. What stands there is looked at again only to be
// named: the read itself checked what it opened.
std::string UnreadProblem(const std::string& path, files::WholeFileResult result) {
    const int cause = errno;
    const std::string link = files::SymbolicLinkSaid(path.c_str());
    if (link.empty()) {
        if (result != files::WholeFileResult_NotRegular) {
            errno = cause;
            return files::WholeFileProblem(result, files::kMaxSettingsFileBytes);
        }
        return std::string("It is ") + KindOfEntry(path, false) + ", not a regular file.";
    }
    if (result == files::WholeFileResult_Missing)
        return link + ", where there is no file: put the settings file there, or point the link at it.";
    if (result == files::WholeFileResult_NotRegular)
        return link + ", which leads to " + KindOfEntry(path, true) +
               ", not a regular file: point the link at the settings file.";
    errno = cause;
    return link + ". " + files::WholeFileProblem(result, files::kMaxSettingsFileBytes);
}

// The one read of the settings file, at start-up, before each write and beside the frame. A link there
// is followed (a dotfile manager keeps the file elsewhere); the one open is what is checked and read.
// A link that leads to no file is no missing file: the engineer's file is somewhere the link was meant
// to reach, so it is not read, and nothing is written over it, until the link leads to one.
SettingsRead ReadSettingsFile(const std::string& path) {
    SettingsRead read;
    read.result = files::ReadWholeFile(path.c_str(), read.text, files::kMaxSettingsFileBytes);
    if (read.result == files::WholeFileResult_Read) return read;
    if (read.result == files::WholeFileResult_Missing) {
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return read;
        read.problem = UnreadProblem(path, read.result);
        read.result = files::WholeFileResult_Unreadable;
        return read;
    }
    if (read.result == files::WholeFileResult_TooLarge)
        read.problem = files::WholeFileProblem(read.result, files::kMaxSettingsFileBytes);
    else
        read.problem = UnreadProblem(path, read.result);
    return read;
}

// A read that did not read the file and says nothing of what it holds (no damage: nothing is kept
// aside, and nothing is written over it until it reads).
bool DidNotRead(files::WholeFileResult result) {
    return result == files::WholeFileResult_Unreadable || result == files::WholeFileResult_NotRegular;
}

void LogLeftOut(const std::string& path, const UsedSettings& used);

// What the screens say while the file is owed a read, with the reason of the latest try.
std::string UnreadSentence(const std::string& path, const std::string& reason) {
    return "The settings file " + QuotedForSentence(path) +
           " could not be read: the saved layout and preferences will be read in once it can be. " + reason;
}

// A try of the owed read that did not pay it (a file too large is kept aside, not tried again): the
// line says why, as of this try. A file read whole here is this window's own save.
void NoteUnreadTry(UnreadStart& start, const std::string& path, const SettingsRead& read) {
    if (read.result == files::WholeFileResult_Read)
        start.sentence = UnreadSentence(path, "The file there now is this window's own save.");
    else if (read.result == files::WholeFileResult_Missing)
        start.sentence = UnreadSentence(path, "There is no file there now.");
    else
        start.sentence = UnreadSentence(path, read.problem);
}

// True when `read` pays the owed read: a file read whole that this window did not write itself.
bool PaysUnreadStart(const UnreadStart& start, const SettingsRead& read) {
    if (read.result != files::WholeFileResult_Read) return false;
    const OwnSave seen = OwnSaveOf(read.text);
    for (const OwnSave& own : start.own)
        if (own.size == seen.size && own.hash == seen.hash) return false;
    return true;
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

// Under the lock: reads the file again and hands it to `takeIn`. A file whose text cannot be taken
// whole is kept aside, so the write that follows loses nothing of it; false when it could not be, and
// false too when the file could not be read at all: a read that fails says nothing of what the file
// holds, and a write over it would drop what other windows saved there. `unreadStart`, when not
// null, is the start that could not read the file: a file there that this window did not write is read
// in first, and it is cleared once such a file was read or kept aside; any other try says its reason.
// `target` is the file a link at `path` leads to (else `path`): damage is kept aside there.
bool TakeInFileOnDisk(const std::string& path, const std::string& target, const SharedSettings& shared,
                      UnreadStart* unreadStart, std::string& reason) {
    const SettingsRead settings = ReadSettingsFile(path);
    const files::WholeFileResult read = settings.result;
    const std::string& disk = settings.text;
    std::string problem;
    // A moment with nothing there, or this window's own save there, pays nothing: the engineer's file
    // may yet be put back, and is read in then.
    if (unreadStart && !PaysUnreadStart(*unreadStart, settings) && read != files::WholeFileResult_TooLarge)
        NoteUnreadTry(*unreadStart, path, settings);
    if (read == files::WholeFileResult_Missing) return true;
    if (DidNotRead(read)) {
        reason = "The file there could not be read (" + settings.problem +
                 "), so it is not written over until it can be.";
        return false;
    }
    if (read != files::WholeFileResult_Read) {
        problem = settings.problem;
    } else {
        if (unreadStart && PaysUnreadStart(*unreadStart, settings)) {
            ReadInAfterUnreadStart(path, disk, shared);
            unreadStart->pending = false;
        }
        const bool taken = !shared.takeIn || shared.takeIn(disk, problem);
        // What was taken in is the file's until this window writes its own: a write that then fails
        // leaves it counted as the file's, so what another window removes from the file stays removed.
        if (shared.noteOnDisk) shared.noteOnDisk(disk);
        // No writer of this file writes a zero byte (the library writes C strings): one is damage, which
        // the library's own reading would take for the end of its line.
        if (taken && disk.find('\0') == std::string::npos) return true;
        if (taken) problem = "It holds a zero byte.";
    }
    // The bytes are kept aside where they lie: a link there stays, and the file it leads to is kept.
    std::string aside;
    const files::DamagedCopyResult kept = files::KeepDamagedCopy(target, aside);
    const int keepError = errno;
    if (kept == files::DamagedCopy_NotKept) {
        reason = "The settings file there could not be read whole (" + problem + ") and could not be kept aside. " +
                 files::WhyNoDamagedCopy(keepError);
        return false;
    }
    if (kept == files::DamagedCopy_Kept) {
        std::fprintf(stderr, "[Tavrin] The settings file %s could not be read whole; it was kept as %s. %s\n",
                     QuotedForSentence(path).c_str(), QuotedForSentence(aside).c_str(), problem.c_str());
    }
    if (unreadStart) unreadStart->pending = false;  // its bytes are kept whole
    return true;
}

WriteOutcome WriteSettings(const std::string& path, std::string& reason, const SharedSettings& shared,
                           UnreadStart* unreadStart = nullptr, double lockWaitSeconds = platform::kFileLockWaitSeconds) {
    // The library's request is answered here whatever comes of it: a write that fails waits for the next.
    ImGui::GetIO().WantSaveIniSettings = false;
    // A path that names no file to write (a device, a pipe, a folder) gets no lock file beside it either.
    platform::AtomicTarget target{};
    if (!platform::ResolveAtomicTarget(path, target, reason)) return WriteOutcome_NotWritten;
    // Without the lock another window may read, merge and write between this window's read and its
    // rename, and one of the two saves would be lost though both said they were made: nothing is
    // written until the lock can be had, and what waits is written at the next save that has it.
    const platform::ScopedFileLock lock(path, lockWaitSeconds);
    if (!lock.held) {
        reason = lock.reason + " The settings are not written without it, so that no other window's save is lost.";
        return lock.lock.keptByAnother ? WriteOutcome_LockKept : WriteOutcome_NotWritten;
    }
    UnreadStart* const owed = unreadStart && unreadStart->pending ? unreadStart : nullptr;
    if (!TakeInFileOnDisk(path, target.path, shared, owed, reason)) return WriteOutcome_NotWritten;
    size_t size = 0;
    const char* text = ImGui::SaveIniSettingsToMemory(&size);
    const std::string_view written(text ? text : "", text ? size : 0);
    // A file its reader would refuse is never put in place of one it reads.
    if (written.size() > files::kMaxSettingsFileBytes) {
        reason = "The settings came to " + std::to_string(written.size()) +
                 " bytes, more than a settings file is read to (" + std::to_string(files::kMaxSettingsFileBytes >> 20) +
                 " MB).";
        return WriteOutcome_NotWritten;
    }
    if (!platform::LockStillHolds(lock.lock, path, reason)) return WriteOutcome_NotWritten;
    const platform::AtomicWriteResult result = platform::ReplaceFileAtomically(path, written, reason);
    if (result == platform::AtomicWrite_Failed) return WriteOutcome_NotWritten;
    // Every save while the read is owed is remembered until the read beside the frame that may have
    // found it is taken: remembering only the last, a read that found the one before would pay.
    if (owed && owed->pending) owed->own.push_back(OwnSaveOf(written));
    // Once the rename has landed every reader sees the new text, whatever the folder's flush said: the
    // window knows it as what the file holds, so the next merge does not take its own entries for others'.
    if (shared.noteOnDisk) shared.noteOnDisk(written);
    return result == platform::AtomicWrite_Done ? WriteOutcome_Written : WriteOutcome_Unconfirmed;
}

// `fromFrame`: a save the frame waits for, which waits for another window's lock only briefly and is
// tried again at the next frame; else (at exit) the whole kFileLockWaitSeconds.
void SaveAndLog(bool fromFrame) {
    ImGui::GetIO().WantSaveIniSettings = false;
    std::string reason;
    const WriteOutcome outcome =
        WriteSettings(g_settingsPath, reason, g_shared, &g_unreadStart,
                      fromFrame ? kFrameSaveLockWaitSeconds : platform::kFileLockWaitSeconds);
    g_saveOwed = false;
    if (outcome == WriteOutcome_LockKept && fromFrame) {
        const double now = ImGui::GetTime();
        if (g_lockKeptSince < 0) g_lockKeptSince = now;
        g_saveOwed = now - g_lockKeptSince < platform::kFileLockWaitSeconds;
        if (g_saveOwed) return;
    }
    g_lockKeptSince = -1;
    if (outcome == WriteOutcome_Written) {
        g_failureSaid.clear();
        return;
    }
    if (outcome == WriteOutcome_Unconfirmed) {
        g_failureSaid.clear();
        std::fprintf(stderr, "[Tavrin] The settings file %s was written, but the disk did not confirm it is kept. %s\n",
                     QuotedForSentence(g_settingsPath).c_str(), reason.c_str());
        return;
    }
    if (reason == g_failureSaid) return;
    g_failureSaid = reason;
    std::fprintf(stderr, "[Tavrin] The settings file %s could not be written; the previous one is kept. %s\n",
                 QuotedForSentence(g_settingsPath).c_str(), reason.c_str());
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
}

// Each frame while an unread start is pending: takes a finished read beside the frame, or starts the
// next one when it is due. The frame never waits on the disk.
void RetryUnreadStart() {
    if (g_unreadStart.retry) {
        SettingsRead read;
        if (!files::TakeFinishedRead(*g_unreadStart.retry, read)) return;
        g_unreadStart.retry.reset();  // finished: nothing is waited for
        if (g_unreadStart.pending) TakeInRetriedRead(read);
        return;
    }
    if (!g_unreadStart.pending) return;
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
    const WriteOutcome outcome = WriteSettings(path, reason, shared);
    return outcome == WriteOutcome_Written || outcome == WriteOutcome_Unconfirmed;
}

void UseSettingsFile(const std::string& path, const SharedSettings& shared) {
    g_unreadStart = UnreadStart{};  // a read still beside the frame is waited for first
    g_settingsPath = path;
    g_shared = shared;
    g_failureSaid.clear();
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
                         nullptr, {}};
}

void WaitForSettingsReadBesideFrame() {
    if (g_unreadStart.retry) files::JoinRead(*g_unreadStart.retry);
}

const std::string& UnreadSettingsSentence() {
    static const std::string none;
    return g_unreadStart.pending ? g_unreadStart.sentence : none;
}

void SaveSettingsFileIfDue() {
    if (g_settingsPath.empty()) return;
    RetryUnreadStart();
    if (!ImGui::GetIO().WantSaveIniSettings && !g_saveOwed) return;
    SaveAndLog(true);
}

void SaveSettingsFileNow() {
    if (!g_settingsPath.empty()) SaveAndLog(false);
}


}  // namespace tavrin::ui
