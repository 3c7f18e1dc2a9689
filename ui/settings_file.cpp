#include "ui/settings_file.h"

#include <cstdio>

#include <imgui.h>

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
    if (shared.takeIn) {
        std::string disk;
        const files::WholeFileResult read = files::ReadWholeFile(path.c_str(), disk, files::kMaxSettingsFileBytes);
        if (read == files::WholeFileResult_Read) {
            shared.takeIn(disk);
        } else if (read != files::WholeFileResult_Missing) {
            std::fprintf(stderr, "[Tavrin] The settings file %s could not be read again before writing it; "
                         "what other windows wrote to it is not merged. %s\n", path.c_str(),
                         files::WholeFileProblem(read, files::kMaxSettingsFileBytes).c_str());
        }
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
