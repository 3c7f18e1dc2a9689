// Where the shell finds its files before the platform layer's folder helpers
// are shared here: the executable's folder as the working directory and the
// settings folder $XDG_CONFIG_HOME/Tavrin OVL (default ~/.config/Tavrin OVL).
#pragma once
#include <string>

namespace tavrin::app {

void SetWorkingFolderToExecutableFolder();
// The settings file's full path, its folder created when missing.
std::string SettingsFilePath();

}  // namespace tavrin::app
