// The executor's file-writing actions: telemetry CSV, the reports, the OEM ephemeris, the picture, and
// saving the scenario before leaving. Outcomes go to the status line or the exit prompt's save message.
// Each export is written beside the frame (platform/export_beside_frame.h), from a copy taken on the
// window's thread once the save dialog has answered: the status line says "Writing "name"…" meanwhile,
// and the outcome ("Exported N rows to …", "Wrote …", "Export failed: …") when it lands (LandExport),
// after which the written file is handed to the desktop (host.exportDone). One file is asked for and
// written at a time: the exports asked meanwhile, or several in one frame (the Export Center's), wait
// their turn in the mission's FileAsks and are asked in the order asked, each once the one before has
// been chosen (or not) and its write has landed. What became of each is its fate (WorkspaceUiState::
// exportFates): waiting, being chosen, being written, written, failed, or cancelled.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/export_beside_frame.h"

#include "workspace/core/action_executor.h"

namespace tavrin::workspace {

void ExportTelemetry(ActionTargets& targets, const ActionHostCallbacks& host);
// kind 2 HTML report, 3 closest-approach CSV, 4 PDF report.
void ExportReport(ActionTargets& targets, const ActionHostCallbacks& host, int32_t kind);
void ExportEphemeris(ActionTargets& targets, const ActionHostCallbacks& host);
// Asks for the picture's file; the host takes the picture a few frames later (host.takePicture).
void ExportPicture(ActionTargets& targets, const ActionHostCallbacks& host);
// True, with the sentence said, while an export is on its way (the picture asks again when it is due).
bool ExportRefusedWhileWriting(ActionTargets& targets);
// The export of `fileKind` could not be written: "Export failed: " and the sentence, as its outcome and
// its fate.
void SayExportFailed(ActionTargets& targets, int32_t fileKind, const char* sentence);
// The next file waiting its turn asked for, when none is being chosen or written and the exit prompt is
// not up; a chooser that went without handing its file on is said cancelled first. The executor does it
// once a frame (ExecuteActionQueue).
void ServeFileAsks(ActionTargets& targets, const ActionHostCallbacks& host);
// The chooser asked for the file of `kind` failed (`sentence` says how: it never opened, or crashed): the
// export's fate and outcome say it as a failure, never as a cancel, and the next file asked goes on; for
// the scenario asked before leaving, the exit prompt says it.
void SayChooserFailed(ActionTargets& targets, int32_t kind, const char* sentence);
// The files asked end with the flight that asked for them (a restart, a replay, a re-run): the one whose
// chooser the host held, which the host has closed, is said with `closed` (the host's sentence), each still
// waiting its turn with "Its file was not asked for: <why>.", and none is asked for the flight after. An
// export already being written goes on and is said when it lands: it writes what was copied from the
// flight that asked for it.
void EndFileAsksWithTheFlight(FileAsks& asks, WorkspaceUiState* ui, const std::string& closed, const char* why);
// The ExportFileKind an export action asks for; -1 for any other action.
int32_t ExportFileKindOfAction(int32_t action);
// Starts `write(path, seen)` beside the frame as the export on its way, its outcome said on landing with
// `opening` and handed to the desktop as `kind` (an ExportFileKind: host.showWritten beside the frame
// once written, host.exportDone when landed). `write` holds all it touches.
void StartExportWrite(ActionTargets& targets, const ActionHostCallbacks& host, int32_t kind, const char* opening,
                      const std::string& path, platform::ExportWrite write);
// Once a frame: the export that landed is said, and handed to the desktop when written.
void LandExport(ActionTargets& targets, const ActionHostCallbacks& host);
// Asks the host to save the scenario file (when it has bodies: the engineer chooses it) and the mission
// with its state. True when the save is on its way and the workspace is to be left once it lands;
// otherwise the exit prompt is opened again with the reason (a cancelled dialog keeps it closed). A file
// being chosen beside the frame leaves it false: LeaveWithScenario goes on once it is chosen.
bool SaveBeforeLeaving(ActionTargets& targets, const ActionHostCallbacks& host);
// The same with the scenario file known (`path`; empty: none).
bool LeaveWithScenario(ActionTargets& targets, const ActionHostCallbacks& host, const std::string& path);
// The export of `kind` (an ExportFileKind other than the scenario) whose file was chosen beside the
// frame, written to `path` as if the file had been known when it was asked.
void ExportToChosenFile(ActionTargets& targets, const ActionHostCallbacks& host, int32_t kind, const std::string& path);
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
