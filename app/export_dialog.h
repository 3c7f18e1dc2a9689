// The export command: every file the engineer exports from the open mission is
// placed through one save dialog that proposes a folder and a name under the
// application's documents folder. Nothing is written here; the workspace's
// export actions write the file to the chosen path.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

struct GLFWwindow;

namespace tavrin::app {

// Where the dialog starts and what it offers.
struct ExportProposal {
    std::string folder;     // UTF-8, a folder of the documents folder (platform::DialogStartFolder), maybe not made
    std::string fileName;   // name and stamp with the kind's ending
};

// The proposal for a kind at a given local time. The scenario (kind 0) is named from the
// title, or "custom_scenario" when there is none; the other kinds from the title made safe
// ("mission" when there is none). Kinds above 6 are the closest-approach CSV.
ExportProposal ProposeExportPath(uint32_t kind, const char* missionTitle, const std::tm& localTime);

// Opens the save dialog of the kind over the window (title, filter and default extension of
// the kind) with the proposal for now. True with `path` set (UTF-8) when the engineer chose a
// file; false when cancelled, `path` then untouched.
bool RunExportDialog(GLFWwindow* window, const char* missionTitle, uint32_t kind, std::string& path);

}  // namespace tavrin::app
