#include "ui/settings_file.h"

#include <cstdio>

#include <imgui.h>

#include "files/whole_file.h"
#include "platform/atomic_file.h"

namespace tavrin::ui {
namespace {

// The settings file of this process: set once by UseSettingsFile; empty until then (nothing is written).
std::string g_settingsPath;

void SaveAndLog() {
    std::string reason;
    if (!WriteSettingsFile(g_settingsPath, reason)) {
        std::fprintf(stderr, "[Tavrin] The settings file %s could not be written; the previous one is kept. %s\n",
                     g_settingsPath.c_str(), reason.c_str());
    }
}

}  // namespace

bool LoadSettingsFile(const std::string& path, std::string& problem) {
    std::string text;
    const files::WholeFileResult result = files::ReadWholeFile(path.c_str(), text, files::kMaxSettingsFileBytes);
    if (result == files::WholeFileResult_Missing) return true;
    if (result != files::WholeFileResult_Read) {
        problem = files::WholeFileProblem(result, files::kMaxSettingsFileBytes);
        return false;
    }
    ImGui::LoadIniSettingsFromMemory(text.data(), text.size());
    return true;
}

bool WriteSettingsFile(const std::string& path, std::string& reason) {
    size_t size = 0;
    const char* text = ImGui::SaveIniSettingsToMemory(&size);
    ImGui::GetIO().WantSaveIniSettings = false;
    return platform::TryWriteFileAtomically(path, std::string_view(text ? text : "", text ? size : 0), reason);
}

void UseSettingsFile(const std::string& path) {
    g_settingsPath = path;
    ImGui::GetIO().IniFilename = nullptr;
    std::string problem;
    if (!LoadSettingsFile(path, problem)) {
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
