#include "app/app_paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tavrin::app {

void SetWorkingFolderToExecutableFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !executable.has_parent_path()) return;
    std::filesystem::current_path(executable.parent_path(), error);
}

std::string SettingsFilePath() {
    std::filesystem::path base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config && *config == '/') base = config;
    else if (home && *home) base = std::filesystem::path(home) / ".config";
    else base = ".";
    const std::filesystem::path folder = base / "Tavrin OVL";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return (folder / "tavrin_workspace.ini").string();
}

}  // namespace tavrin::app
