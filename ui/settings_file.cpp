#include "ui/settings_file.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

#include <imgui.h>

#include "files/damaged_copy.h"
#include "files/whole_file.h"
#include "platform/atomic_file.h"
#include "platform/atomic_target.h"
#include "platform/file_lock.h"
#include "ui/settings_sections.h"

namespace tavrin::ui {
namespace {

enum WriteOutcome {
    WriteOutcome_Written = 0,
    WriteOutcome_NotWritten = 1,  // this write failed (a full disk, a refused size): the next request tries again
    WriteOutcome_Stuck = 2,       // the file there could be neither read whole nor kept aside
    WriteOutcome_Unconfirmed = 3, // the new file is in place, but the disk did not confirm it is kept
};

// The settings file and its folder as a write found them: while neither changes, a write that was
// stuck on the file would be stuck again.
struct OnDiskLook {
    bool fileThere;
    struct stat file;
    bool folderThere;
    struct stat folder;
};

bool SameTime(const struct timespec& a, const struct timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool SameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode && a.st_uid == b.st_uid &&
           a.st_size == b.st_size && SameTime(a.st_mtim, b.st_mtim) && SameTime(a.st_ctim, b.st_ctim);
}

OnDiskLook LookAt(const std::string& path) {
    OnDiskLook look{};
    look.fileThere = lstat(path.c_str(), &look.file) == 0;
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    look.folderThere = stat(folder.c_str(), &look.folder) == 0;
    return look;
}

bool SameLook(const OnDiskLook& a, const OnDiskLook& b) {
    return a.fileThere == b.fileThere && a.folderThere == b.folderThere && (!a.fileThere || SameEntry(a.file, b.file)) &&
           (!a.folderThere || SameEntry(a.folder, b.folder));
}

// The settings file of this process: set once by UseSettingsFile; empty until then (nothing is written).
std::string g_settingsPath;
SharedSettings g_shared{};  // set with the path; the parts merged before each write
// Set when a write found the file neither readable whole nor keepable aside, with how the file and its
// folder looked then. That was said once; the library asks again at every change of a window, and
// each attempt would wait on the lock, read the file and say it again for nothing.
bool g_stuck = false;
OnDiskLook g_stuckLook{};

// Under the lock: reads the file again and hands it to `takeIn`. A file that cannot be read whole is
// kept aside, so the write that follows loses nothing of it; false when it could not be.
bool TakeInFileOnDisk(const std::string& path, const SharedSettings& shared, std::string& reason) {
    std::string disk, problem;
    const files::WholeFileResult read = files::ReadWholeFile(path.c_str(), disk, files::kMaxSettingsFileBytes);
    if (read == files::WholeFileResult_Missing) return true;
    if (read != files::WholeFileResult_Read) {
        problem = files::WholeFileProblem(read, files::kMaxSettingsFileBytes);
    } else if (!shared.takeIn || shared.takeIn(disk, problem)) {
        return true;
    }
    std::string aside;
    const files::DamagedCopyResult kept = files::KeepDamagedCopy(path, aside);
    if (kept == files::DamagedCopy_NotKept) {
        reason = "The settings file there could not be read whole (" + problem + ") and could not be kept aside.";
        return false;
    }
    if (kept == files::DamagedCopy_Kept) {
        std::fprintf(stderr, "[Tavrin] The settings file %s could not be read whole; it was kept as %s. %s\n",
                     path.c_str(), aside.c_str(), problem.c_str());
    }
    return true;
}

WriteOutcome WriteSettings(const std::string& path, std::string& reason, const SharedSettings& shared) {
    // The library's request is answered here whatever comes of it: a write that fails waits for the next.
    ImGui::GetIO().WantSaveIniSettings = false;
    // A path that names no file to write (a device, a pipe, a folder) gets no lock file beside it either.
    platform::AtomicTarget target{};
    if (!platform::ResolveAtomicTarget(path, target, reason)) return WriteOutcome_NotWritten;
    const platform::ScopedFileLock lock(path, platform::kFileLockWaitSeconds);
    if (!lock.held) {
        std::fprintf(stderr, "[Tavrin] %s The settings are merged and written without it.\n", lock.reason.c_str());
    }
    if (!TakeInFileOnDisk(path, shared, reason)) return WriteOutcome_Stuck;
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
    if (g_stuck && SameLook(g_stuckLook, LookAt(g_settingsPath))) return;
    g_stuck = false;
    std::string reason;
    const WriteOutcome outcome = WriteSettings(g_settingsPath, reason, g_shared);
    if (outcome == WriteOutcome_Written) return;
    if (outcome == WriteOutcome_Unconfirmed) {
        std::fprintf(stderr, "[Tavrin] The settings file %s was written, but the disk did not confirm it is kept. %s\n",
                     g_settingsPath.c_str(), reason.c_str());
        return;
    }
    std::fprintf(stderr, "[Tavrin] The settings file %s could not be written; the previous one is kept. %s\n",
                 g_settingsPath.c_str(), reason.c_str());
    if (outcome == WriteOutcome_Stuck) {
        g_stuck = true;
        g_stuckLook = LookAt(g_settingsPath);
    }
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

}  // namespace

bool LoadSettingsFile(const std::string& path, std::string& problem, const SharedSettings& shared) {
    std::string text;
    const files::WholeFileResult result = files::ReadWholeFile(path.c_str(), text, files::kMaxSettingsFileBytes);
    if (result == files::WholeFileResult_Missing) return true;
    if (result != files::WholeFileResult_Read) {
        problem = files::WholeFileProblem(result, files::kMaxSettingsFileBytes);
        return false;
    }
    const UsedSettings used = KeepUsedSettings(text);
    LogLeftOut(path, used);
    ImGui::LoadIniSettingsFromMemory(used.text.data(), used.text.size());
    if (shared.noteOnDisk) shared.noteOnDisk(text);
    return true;
}

bool WriteSettingsFile(const std::string& path, std::string& reason, const SharedSettings& shared) {
    const WriteOutcome outcome = WriteSettings(path, reason, shared);
    return outcome == WriteOutcome_Written || outcome == WriteOutcome_Unconfirmed;
}

void UseSettingsFile(const std::string& path, const SharedSettings& shared) {
    g_settingsPath = path;
    g_shared = shared;
    g_stuck = false;
    ImGui::GetIO().IniFilename = nullptr;
    std::string problem;
    if (!LoadSettingsFile(path, problem, shared)) {
        std::fprintf(stderr, "[Tavrin] The settings file %s could not be read; the defaults stand. %s\n", path.c_str(),
                     problem.c_str());
    }
}

void SaveSettingsFileIfDue() {
    if (g_settingsPath.empty() || !ImGui::GetIO().WantSaveIniSettings) return;
    SaveAndLog();
}

void SaveSettingsFileNow() {
    if (!g_settingsPath.empty()) SaveAndLog();
}

}  // namespace tavrin::ui
