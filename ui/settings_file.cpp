#include "ui/settings_file.h"

#include <cerrno>
#include <cstdio>

#include <imgui.h>

#include "files/damaged_copy.h"
#include "files/whole_file.h"
#include "platform/atomic_file.h"
#include "platform/atomic_target.h"
#include "platform/file_lock.h"
#include "ui/settings_late_read.h"
#include "ui/settings_sections.h"

namespace tavrin::ui {
namespace {

enum WriteOutcome {
    WriteOutcome_Written = 0,
    WriteOutcome_NotWritten = 1,  // this write failed (a full disk, a refused size, a file that did not read)
    WriteOutcome_Unconfirmed = 2, // the new file is in place, but the disk did not confirm it is kept
};

// The settings file of this process: set once by UseSettingsFile; empty until then (nothing is written).
std::string g_settingsPath;
SharedSettings g_shared{};  // set with the path; the parts merged before each write
// The last failure said of a save; a save that fails again the same way says nothing more. A save is
// tried whenever one is due all the same: what the disk refused a moment ago it may take now.
std::string g_failureSaid;

// A start whose read of the file failed (a read error: the file is there, what it holds unknown). The
// window began from the defaults; its first save reads the file in before writing over it, keeping
// what the window changed since `text`, its settings at that start (ui/settings_late_read.h).
struct UnreadStart {
    bool pending;
    std::string text;
    std::string sentence;  // what the screens say of it while it is pending (UnreadSettingsSentence)
};
UnreadStart g_unreadStart{};

// The one read of the settings file, at start-up and before each write.
files::WholeFileResult ReadSettingsText(const std::string& path, std::string& text) {
    return files::ReadWholeFile(path.c_str(), text, files::kMaxSettingsFileBytes);
}

void LogLeftOut(const std::string& path, const UsedSettings& used);

// The file read in at last after a start that could not read it: what it holds goes to the library,
// but for what this window changed since, and for the shared sections, which `takeIn` merges.
void ReadInAfterUnreadStart(const std::string& path, std::string_view disk, const SharedSettings& shared) {
    const UsedSettings used = KeepUsedSettings(disk);
    LogLeftOut(path, used);
    const std::string late =
        FileTextBesideChanges(used.text, g_unreadStart.text, SettingsTextNow(), shared.type ? shared.type : "");
    ImGui::LoadIniSettingsFromMemory(late.data(), late.size());
    std::fprintf(stderr, "[Tavrin] The settings file %s could be read now; what it holds is taken in.\n", path.c_str());
}

// Under the lock: reads the file again and hands it to `takeIn`. A file whose text cannot be taken
// whole is kept aside, so the write that follows loses nothing of it; false when it could not be, and
// false too when the file could not be read at all: a read that fails says nothing of what the file
// holds, and a write over it would drop what other windows saved there. `unreadStart`, when not
// null, is the start that could not read the file: the file is read in first, and it is cleared once
// the file was read or kept aside.
bool TakeInFileOnDisk(const std::string& path, const SharedSettings& shared, UnreadStart* unreadStart,
                      std::string& reason) {
    std::string disk, problem;
    const files::WholeFileResult read = ReadSettingsText(path, disk);
    if (read == files::WholeFileResult_Missing) {
        if (unreadStart) unreadStart->pending = false;
        return true;
    }
    if (read == files::WholeFileResult_Unreadable) {
        reason = "The file there could not be read (" + files::WholeFileProblem(read, files::kMaxSettingsFileBytes) +
                 "), so it is not written over until it can be.";
        return false;
    }
    if (read != files::WholeFileResult_Read) {
        problem = files::WholeFileProblem(read, files::kMaxSettingsFileBytes);
    } else {
        if (unreadStart) {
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
    std::string aside;
    const files::DamagedCopyResult kept = files::KeepDamagedCopy(path, aside);
    const int keepError = errno;
    if (kept == files::DamagedCopy_NotKept) {
        reason = "The settings file there could not be read whole (" + problem + ") and could not be kept aside. " +
                 files::WhyNoDamagedCopy(keepError);
        return false;
    }
    if (kept == files::DamagedCopy_Kept) {
        std::fprintf(stderr, "[Tavrin] The settings file %s could not be read whole; it was kept as %s. %s\n",
                     path.c_str(), aside.c_str(), problem.c_str());
    }
    if (unreadStart) unreadStart->pending = false;  // its bytes are kept whole
    return true;
}

WriteOutcome WriteSettings(const std::string& path, std::string& reason, const SharedSettings& shared,
                           UnreadStart* unreadStart = nullptr) {
    // The library's request is answered here whatever comes of it: a write that fails waits for the next.
    ImGui::GetIO().WantSaveIniSettings = false;
    // A path that names no file to write (a device, a pipe, a folder) gets no lock file beside it either.
    platform::AtomicTarget target{};
    if (!platform::ResolveAtomicTarget(path, target, reason)) return WriteOutcome_NotWritten;
    // Without the lock another window may read, merge and write between this window's read and its
    // rename, and one of the two saves would be lost though both said they were made: nothing is
    // written until the lock can be had, and what waits is written at the next save that has it.
    const platform::ScopedFileLock lock(path, platform::kFileLockWaitSeconds);
    if (!lock.held) {
        reason = lock.reason + " The settings are not written without it, so that no other window's save is lost.";
        return WriteOutcome_NotWritten;
    }
    if (!TakeInFileOnDisk(path, shared, unreadStart && unreadStart->pending ? unreadStart : nullptr, reason))
        return WriteOutcome_NotWritten;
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
    const platform::AtomicWriteResult result = platform::ReplaceFileAtomically(path, written, reason);
    if (result == platform::AtomicWrite_Failed) return WriteOutcome_NotWritten;
    // Once the rename has landed every reader sees the new text, whatever the folder's flush said: the
    // window knows it as what the file holds, so the next merge does not take its own entries for others'.
    if (shared.noteOnDisk) shared.noteOnDisk(written);
    return result == platform::AtomicWrite_Done ? WriteOutcome_Written : WriteOutcome_Unconfirmed;
}

void SaveAndLog() {
    ImGui::GetIO().WantSaveIniSettings = false;
    std::string reason;
    const WriteOutcome outcome = WriteSettings(g_settingsPath, reason, g_shared, &g_unreadStart);
    if (outcome == WriteOutcome_Written) {
        g_failureSaid.clear();
        return;
    }
    if (outcome == WriteOutcome_Unconfirmed) {
        g_failureSaid.clear();
        std::fprintf(stderr, "[Tavrin] The settings file %s was written, but the disk did not confirm it is kept. %s\n",
                     g_settingsPath.c_str(), reason.c_str());
        return;
    }
    if (reason == g_failureSaid) return;
    g_failureSaid = reason;
    std::fprintf(stderr, "[Tavrin] The settings file %s could not be written; the previous one is kept. %s\n",
                 g_settingsPath.c_str(), reason.c_str());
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
                 path.c_str(), parts.c_str());
}

files::WholeFileResult LoadSettingsText(const std::string& path, std::string& problem, const SharedSettings& shared) {
    std::string text;
    const files::WholeFileResult result = ReadSettingsText(path, text);
    if (result == files::WholeFileResult_Missing) return result;
    if (result != files::WholeFileResult_Read) {
        problem = files::WholeFileProblem(result, files::kMaxSettingsFileBytes);
        return result;
    }
    const UsedSettings used = KeepUsedSettings(text);
    LogLeftOut(path, used);
    ImGui::LoadIniSettingsFromMemory(used.text.data(), used.text.size());
    if (shared.noteOnDisk) shared.noteOnDisk(text);
    return result;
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
    g_settingsPath = path;
    g_shared = shared;
    g_failureSaid.clear();
    g_unreadStart = UnreadStart{};
    ImGui::GetIO().IniFilename = nullptr;
    std::string problem;
    const files::WholeFileResult result = LoadSettingsText(path, problem, shared);
    if (result == files::WholeFileResult_Read || result == files::WholeFileResult_Missing) return;
    std::fprintf(stderr, "[Tavrin] The settings file %s could not be read; the defaults stand. %s\n", path.c_str(),
                 problem.c_str());
    // A file there that did not read says nothing of what it holds: it is read in before it is written.
    if (result == files::WholeFileResult_Unreadable)
        g_unreadStart = {true, SettingsTextNow(),
                         "The settings file " + path +
                             " could not be read: the saved layout and preferences will be read in once it can be. " +
                             problem};
}

const std::string& UnreadSettingsSentence() {
    static const std::string none;
    return g_unreadStart.pending ? g_unreadStart.sentence : none;
}

void SaveSettingsFileIfDue() {
    if (g_settingsPath.empty() || !ImGui::GetIO().WantSaveIniSettings) return;
    SaveAndLog();
}

void SaveSettingsFileNow() {
    if (!g_settingsPath.empty()) SaveAndLog();
}


}  // namespace tavrin::ui
