// The executor's file-writing actions: telemetry CSV, the reports, the OEM ephemeris, and saving the
// scenario before leaving. Outcomes go to the status line or the exit prompt's save message.
#pragma once
#include <cstdint>

#include "workspace/core/action_executor.h"

namespace tavrin::workspace {

void ExportTelemetry(ActionTargets& targets, const ActionHostCallbacks& host);
// kind 2 HTML report, 3 closest-approach CSV, 4 PDF report.
void ExportReport(ActionTargets& targets, const ActionHostCallbacks& host, int32_t kind);
void ExportEphemeris(ActionTargets& targets, const ActionHostCallbacks& host);
// Asks the host to save the scenario file (when it has bodies: the engineer chooses it) and the mission
// with its state. True when the save is on its way and the workspace is to be left once it lands;
// otherwise the exit prompt is opened again with the reason (a cancelled dialog keeps it closed).
bool SaveBeforeLeaving(ActionTargets& targets, const ActionHostCallbacks& host);
// How a save of the mission as it is left came out, on the workspace's state: the chosen scenario
// file written ("Saved to <path>"); or a failure, its sentence in the exit prompt (opened again with
// it) and, after "Save failed: ", on the status line, where the engineer looks once it is answered.
void SayScenarioSaved(WorkspaceUiState& ui, const char* path);
void SayMissionSaveFailed(WorkspaceUiState& ui, const char* sentence);

struct WorkspaceUiState;
// The export's outcome (status line and Export Center) after a file was written: `opening` and the
// path ("Wrote /x/report.html"), or, when the desktop could not open or show it, `opening`, the file's
// name and `whyNotShown`.
void SetWrittenStatusLine(WorkspaceUiState& ui, const char* opening, const char* path, bool shown,
                          const char* whyNotShown);

}  // namespace tavrin::workspace
