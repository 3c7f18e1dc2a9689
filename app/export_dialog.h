// The export command: every file the engineer exports from the open mission is placed through one save
// chooser, beside the frame, that proposes a folder and a name under the application's documents
// folder. Nothing is written here; the workspace's export actions write the file to the chosen path
// once the chooser has answered (workspace::ActOnChosenFile).
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/file_chooser.h"

struct GLFWwindow;

namespace tavrin::app {

// Where the chooser starts and what it offers.
struct ExportProposal {
    const char* documentsFolder;  // the documents sub-folder of the kind (platform::kReportsFolder, ...),
                                  // made by the chooser's thread when missing
    std::string fileName;         // name and stamp with the kind's ending
};

// The proposal for a kind at a given local time. The scenario (kind 0) is named from the
// title, or "custom_scenario" when there is none; the other kinds from the title made safe
// ("mission" when there is none). Kinds above 6 are the closest-approach CSV.
ExportProposal ProposeExportPath(uint32_t kind, const char* missionTitle, const std::tm& localTime);

// Asks `chooser` for the kind's file over the window (title, filter and default extension of the
// kind) with the proposal for now, the kind its purpose. False when it was not asked: one is up.
bool AskExportChooser(platform::FileChooser& chooser, GLFWwindow* window, const char* missionTitle, uint32_t kind);

}  // namespace tavrin::app
