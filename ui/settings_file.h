// The settings file "tavrin_workspace.ini" (window layout, the Recent list, as-left records). Dear
// ImGui's own writing truncates the file and rewrites it in place, so a full disk or a crash mid-way
// leaves half a file; here the library's file handling is turned off and the text it builds is
// written through the atomic writer instead, keeping the previous file whenever a write fails.
//
//   UseSettingsFile(path);        // at start-up, after every settings handler is registered
//   SaveSettingsFileIfDue();      // every frame, after ImGui::NewFrame (BeginUiFrame does it)
//   SaveSettingsFileNow();        // at shutdown, before the context is destroyed
#pragma once
#include <string>

namespace tavrin::ui {

// Reads `path` into the current context's settings. A missing file is no failure (there is nothing to
// read yet); a file that is not a regular file or is too large is not read: false with the reason.
bool LoadSettingsFile(const std::string& path, std::string& problem);
// Writes the current context's settings to `path` atomically; false with the reason, the old file kept.
bool WriteSettingsFile(const std::string& path, std::string& reason);

// The process's settings file, remembered for the two calls below (main thread only): turns off the
// library's own reading and writing and reads the file, logging a file it could not read.
void UseSettingsFile(const std::string& path);
// Writes the file when the library asks for it (io.WantSaveIniSettings); a failure is logged once per
// attempt and the library's request is cleared either way.
void SaveSettingsFileIfDue();
void SaveSettingsFileNow();

}  // namespace tavrin::ui
