#include "app/export_dialog.h"

#include "app/ui/export_names.h"
#include "files/scenario_file.h"
#include "platform/file_dialogs.h"
#include "platform/folders.h"

namespace tavrin::app {

static std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

ExportProposal ProposeExportPath(uint32_t kind, const char* missionTitle, const std::tm& localTime) {
    const ExportKindInfo& info = ExportKindInfoFor(kind);
    ExportProposal proposal;
    proposal.folder = platform::DocumentsFolder(info.folder).string();
    if (kind == ExportKind_Scenario) {
        const char* text = missionTitle ? missionTitle : "custom_scenario";
        proposal.fileName = files::ScenarioFileName(text, ExportStamp(localTime).c_str());
    } else {
        proposal.fileName = DefaultExportFileName(kind, missionTitle, localTime);
    }
    return proposal;
}

std::string DefaultTelemetryPath(const char* missionTitle) {
    const ExportProposal proposal = ProposeExportPath(ExportKind_TelemetryCsv, missionTitle, LocalTimeNow());
    return (std::filesystem::path(proposal.folder) / proposal.fileName).string();
}

bool RunExportDialog(GLFWwindow* window, const char* missionTitle, uint32_t kind, std::string& path) {
    const ExportKindInfo& info = ExportKindInfoFor(kind);
    const ExportProposal proposal = ProposeExportPath(kind, missionTitle, LocalTimeNow());
    std::string chosen;
    if (!platform::ShowSaveFileDialog(window, info.dialogTitle, info.filterDescription, info.filterPattern,
                                      info.defaultExtension, proposal.folder.c_str(), proposal.fileName.c_str(), chosen))
        return false;
    path = chosen;
    return true;
}

}  // namespace tavrin::app
