#include "ui/settings_file.h"

#include <cstdio>

#include <imgui.h>

#include "files/damaged_copy.h"
#include "files/whole_file.h"
#include "platform/atomic_file.h"
#include "platform/atomic_target.h"
#include "platform/file_lock.h"

namespace tavrin::ui {
namespace {

// The settings file of this process: set once by UseSettingsFile; empty until then (nothing is written).
std::string g_settingsPath;
SharedSettings g_shared{};  // set with the path; the parts merged before each write

void SaveAndLog() {
    std::string reason;
    if (!WriteSettingsFile(g_settingsPath, reason, g_shared)) {
        std::fprintf(stderr, "[Tavrin] The settings file %s could not be written; the previous one is kept. %s\n",
                     g_settingsPath.c_str(), reason.c_str());
    }
}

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

}  // namespace

bool LoadSettingsFile(const std::string& path, std::string& problem, const SharedSettings& shared) {
    std::string text;
    const files::WholeFileResult result = files::ReadWholeFile(path.c_str(), text, files::kMaxSettingsFileBytes);
    if (result == files::WholeFileResult_Missing) return true;
    if (result != files::WholeFileResult_Read) {
        problem = files::WholeFileProblem(result, files::kMaxSettingsFileBytes);
        return false;
    }
    ImGui::LoadIniSettingsFromMemory(text.data(), text.size());
    if (shared.noteOnDisk) shared.noteOnDisk(text);
    return true;
}

bool WriteSettingsFile(const std::string& path, std::string& reason, const SharedSettings& shared) {
    // A path that names no file to write (a device, a pipe, a folder) gets no lock file beside it either.
    platform::AtomicTarget target{};
    if (!platform::ResolveAtomicTarget(path, target, reason)) {
        ImGui::GetIO().WantSaveIniSettings = false;
        return false;
    }
    const platform::ScopedFileLock lock(path, platform::kFileLockWaitSeconds);
    if (!lock.held) {
        std::fprintf(stderr, "[Tavrin] %s The settings are merged and written without it.\n", lock.reason.c_str());
    }
    if (!TakeInFileOnDisk(path, shared, reason)) {
        ImGui::GetIO().WantSaveIniSettings = false;
        return false;
    }
    size_t size = 0;
    const char* text = ImGui::SaveIniSettingsToMemory(&size);
    ImGui::GetIO().WantSaveIniSettings = false;
    const std::string_view written(text ? text : "", text ? size : 0);
    if (!platform::TryWriteFileAtomically(path, written, reason)) return false;
    if (shared.noteOnDisk) shared.noteOnDisk(written);
    return true;
}

void UseSettingsFile(const std::string& path, const SharedSettings& shared) {
    g_settingsPath = path;
    g_shared = shared;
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
