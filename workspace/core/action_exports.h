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
// Saves the scenario file (when it has bodies) and the mission with its state. True when the
// workspace may be left; otherwise the exit prompt is opened again with the reason.
bool SaveBeforeLeaving(ActionTargets& targets, const ActionHostCallbacks& host);

struct WorkspaceUiState;
// The export's outcome (status line and Export Center) after a file was written: `opening` and the
// path ("Wrote /x/report.html"), or, when the desktop could not open or show it, `opening`, the file's
// name and `whyNotShown`.
void SetWrittenStatusLine(WorkspaceUiState& ui, const char* opening, const char* path, bool shown,
                          const char* whyNotShown);

}  // namespace tavrin::workspace
