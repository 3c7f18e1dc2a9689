#include "app/export_dialog.h"

#include "files/scenario_file.h"
#include "ui/export_names.h"

namespace tavrin::app {

static std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

ExportProposal ProposeExportPath(uint32_t kind, const char* missionTitle, const std::tm& localTime) {
    const ui::ExportKindInfo& info = ui::ExportKindInfoFor(kind);
    ExportProposal proposal;
    proposal.documentsFolder = info.folder;
    if (kind == ui::ExportKind_Scenario) {
        const char* text = missionTitle ? missionTitle : "custom_scenario";
        proposal.fileName = files::ScenarioFileName(text, ui::ExportStamp(localTime).c_str());
    } else {
        proposal.fileName = ui::DefaultExportFileName(kind, missionTitle, localTime);
    }
    return proposal;
}

bool AskExportChooser(platform::FileChooser& chooser, GLFWwindow* window, const char* missionTitle, uint32_t kind) {
    const ui::ExportKindInfo& info = ui::ExportKindInfoFor(kind);
    const ExportProposal proposal = ProposeExportPath(kind, missionTitle, LocalTimeNow());
    platform::FileDialogRequest request =
        platform::SaveFileRequest(window, info.dialogTitle, info.filterDescription, info.filterPattern,
                                  info.defaultExtension, nullptr, proposal.fileName.c_str());
    request.documentsFolder = proposal.documentsFolder != nullptr ? proposal.documentsFolder : "";
    return platform::AskFileChooser(chooser, request, static_cast<int32_t>(kind));
}

}  // namespace tavrin::app
