#include "workspace/core/action_exports.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "engine/core/text_field.h"
#include "files/telemetry_export.h"
#include "files/text_file.h"
#include "mission/scenario_description.h"
#include "workspace/core/ui_state.h"

namespace tavrin::workspace {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text

namespace {

// An export's outcome on the status line and in the Export Center: a fixed opening ("Export failed: ",
// or none) and a sentence.
void Report(ActionTargets& targets, int32_t kind, const char* opening, const char* text) {
    if (targets.uiState == nullptr) return;
    const std::string line = std::string(opening) + (text != nullptr ? text : "");
    SetExportOutcome(*targets.uiState, kind, line.c_str());
}

int64_t TotalSamples(const files::RecordingBuffer& recording) {
    int64_t total = 0;
    for (const files::RecordingRing& ring : recording.rings) total += files::RecordingSampleCount(ring);
    return total;
}

engine::ephemeris::CalendarTime UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    return engine::ephemeris::MakeCalendarTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                                               parts.tm_min, static_cast<double>(parts.tm_sec));
}

// The written file goes to the desktop (opened or shown in its folder), and the status line says so.
void ReportWritten(ActionTargets& targets, const ActionHostCallbacks& host, int32_t kind, const std::string& opening,
                   const std::string& path) {
    char error[kExportErrorBytes] = {};
    const bool shown = host.exportDone == nullptr || host.exportDone(host.user, kind, path.c_str(), error, sizeof error);
    if (targets.uiState != nullptr) SetWrittenStatusLine(*targets.uiState, opening.c_str(), path.c_str(), shown, error);
}

}  // namespace

void SetWrittenStatusLine(WorkspaceUiState& ui, const char* opening, const char* path, bool shown,
                          const char* whyNotShown) {
    const std::string written = path != nullptr ? path : "";
    if (shown) {
        SetExportOutcome(ui, StatusKind_Success, (opening + QuotedForSentence(written)).c_str());
        return;
    }
    // The name alone, so that the reason fits the line however deep the folder.
    const size_t slash = written.find_last_of('/');
    const std::string name = slash == std::string::npos ? written : written.substr(slash + 1);
    const std::string line = opening + QuotedForSentence(name) + ". " + (whyNotShown != nullptr ? whyNotShown : "");
    SetExportOutcome(ui, StatusKind_Failure, line.c_str());
}

void ExportTelemetry(ActionTargets& targets, const ActionHostCallbacks& host) {
    if (targets.recording == nullptr) return;
    const int64_t total = TotalSamples(*targets.recording);
    if (total == 0) {
        Report(targets, StatusKind_Failure, "", "No telemetry recorded yet -- click Record first.");
        return;
    }
    if (host.chooseFile == nullptr) return;
    std::string path;
    if (!host.chooseFile(host.user, ExportFile_TelemetryCsv, path)) return;
    char error[kExportErrorBytes] = {};
    if (!files::WriteTelemetryCsv(*targets.recording, path.c_str(), error, sizeof error, &targets.exportContext)) {
        Report(targets, StatusKind_Failure, "Export failed: ", error);
        return;
    }
    ReportWritten(targets, host, ExportFile_TelemetryCsv, "Exported " + std::to_string(total) + " rows to ", path);
}

void ExportReport(ActionTargets& targets, const ActionHostCallbacks& host, int32_t kind) {
    if (host.buildReport == nullptr || host.chooseFile == nullptr) return;
    std::string path;
    if (!host.chooseFile(host.user, kind, path)) return;
    const std::string text = host.buildReport(host.user, kind);
    char error[kExportErrorBytes] = {};
    bool written = false;
    if (kind == ExportFile_PdfReport) {
        if (host.printPdf == nullptr) {
            std::snprintf(error, sizeof error, "%s", "PDF export is not available here.");
        } else {
            written = host.printPdf(host.user, text.c_str(), path.c_str(), error, sizeof error);
        }
    } else {
        written = files::WriteTextFile(path.c_str(), text, error, sizeof error);
    }
    if (!written) {
        Report(targets, StatusKind_Failure, "Export failed: ", error);
        return;
    }
    ReportWritten(targets, host, kind, "Wrote ", path);
}

void ExportEphemeris(ActionTargets& targets, const ActionHostCallbacks& host) {
    if (targets.recording == nullptr || host.chooseFile == nullptr) return;
    if (!targets.exportContext.hasStartDate) {
        Report(targets, StatusKind_Failure, "Export failed: ",
               "An ephemeris file gives a date on every line, so the mission needs a start date.");
        return;
    }
    if (TotalSamples(*targets.recording) == 0) {
        Report(targets, StatusKind_Failure, "Export failed: ",
               "No telemetry recorded yet. Record in the Plots window first.");
        return;
    }
    std::string path;
    if (!host.chooseFile(host.user, ExportFile_OemEphemeris, path)) return;
    char error[kExportErrorBytes] = {};
    if (!files::WriteOemEphemeris(*targets.recording, path.c_str(), targets.exportContext, UtcNow(), error,
                                  sizeof error)) {
        Report(targets, StatusKind_Failure, "Export failed: ", error);
        return;
    }
    ReportWritten(targets, host, ExportFile_OemEphemeris, "Wrote ", path);
}

void SayScenarioSaved(WorkspaceUiState& ui, const char* path) {
    ui.saved = true;
    SetWorkspaceMessage(ui.saveMessage, ("Saved to " + QuotedForSentence(path ? path : "")).c_str());
}

void SayMissionSaveFailed(WorkspaceUiState& ui, const char* sentence) {
    ui.saved = false;
    SetWorkspaceMessage(ui.saveMessage, sentence);
    SetStatusLine(ui, StatusKind_Failure, (std::string("Save failed: ") + sentence).c_str());
    ui.exitPromptOpen = true;
}

// The scenario file is chosen when the mission has bodies; the host then saves it and the mission with
// its state beside the frame.
bool SaveBeforeLeaving(ActionTargets& targets, const ActionHostCallbacks& host) {
    std::string path;
    const bool withScenario = targets.scenario != nullptr && !targets.scenario->bodies.empty();
    // A cancelled dialog simply keeps the workspace open. A scenario not written never lets the
    // mission close as if it had been: the host writes it first and leaves only once all landed.
    if (withScenario && (host.chooseFile == nullptr || !host.chooseFile(host.user, ExportFile_Scenario, path)))
        return false;
    if (host.leave == nullptr) return false;
    char error[kExportErrorBytes] = {};
    if (host.leave(host.user, withScenario ? path.c_str() : nullptr, error, sizeof error)) return true;
    if (targets.uiState != nullptr) SayMissionSaveFailed(*targets.uiState, error);
    return false;
}

}  // namespace tavrin::workspace
