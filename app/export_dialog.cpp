#include "app/export_dialog.h"

#include "files/scenario_file.h"
#include "platform/file_dialogs.h"
#include "platform/folders.h"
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
    proposal.folder = platform::DialogStartFolder(info.folder).string();
    if (kind == ui::ExportKind_Scenario) {
        const char* text = missionTitle ? missionTitle : "custom_scenario";
        proposal.fileName = files::ScenarioFileName(text, ui::ExportStamp(localTime).c_str());
    } else {
        proposal.fileName = ui::DefaultExportFileName(kind, missionTitle, localTime);
    }
    return proposal;
}

bool RunExportDialog(GLFWwindow* window, const char* missionTitle, uint32_t kind, std::string& path) {
    const ui::ExportKindInfo& info = ui::ExportKindInfoFor(kind);
    const ExportProposal proposal = ProposeExportPath(kind, missionTitle, LocalTimeNow());
    std::string chosen;
    if (!platform::ShowSaveFileDialog(window, info.dialogTitle, info.filterDescription, info.filterPattern,
                                      info.defaultExtension, proposal.folder.c_str(), proposal.fileName.c_str(), chosen))
        return false;
    path = chosen;
    return true;
}

}  // namespace tavrin::app
