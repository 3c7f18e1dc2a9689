// The action executor: carries out the frame's queue of action requests after every window is drawn.
//
// The shell fills two records once per mission: ActionTargets, the live state the executor changes
// directly, and ActionHostCallbacks, what only the shell can do (dialogs, exports, reset, replay, time
// warp, leaving). Outcomes of exports, saving and run-history operations are written into texts of
// the WorkspaceUiState that the windows show from the next frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/mission_records.h"
#include "engine/core/text_field.h"
#include "engine/core/pilot_controls.h"
#include "engine/predict/closest_approach.h"
#include "engine/predict/trajectory_prediction.h"
#include "engine/scene/simulation_scene.h"
#include "files/recording_buffer.h"
#include "files/telemetry_export.h"
#include "platform/export_beside_frame.h"
#include "workspace/core/workspace_actions.h"

namespace tavrin::mission {
struct ScenarioDescription;
}
namespace tavrin::render {
struct CameraController;
}

namespace tavrin::workspace {

struct WorkspaceUiState;

// The mission's identity and centre body for the telemetry CSV and OEM writers.
using ExportContext = files::ExportContext;

// File kinds of the save dialog and the exports.
enum ExportFileKind : int32_t {
    ExportFile_Scenario = 0,
    ExportFile_TelemetryCsv = 1,
    ExportFile_HtmlReport = 2,
    ExportFile_ClosestApproachCsv = 3,
    ExportFile_PdfReport = 4,
    ExportFile_OemEphemeris = 5,
    ExportFile_Picture = 6,
};

// The files the exports asked for, chosen one at a time: one asked while another is being chosen or
// written waits its turn (ServeFileAsks), so that every export asked, however many in a row, gets its
// chooser and its file. The mission keeps it beside its export on its way.
struct FileAsks {
    std::deque<int32_t> waiting;  // ExportFileKinds, in the order asked
    int32_t asking = -1;          // the kind whose chooser the host holds now; -1 none
};

constexpr size_t kExportErrorBytes = engine::core::kSentenceBytes;  // a sentence naming paths

// Live state the executor changes; any pointer may be null, and a request whose target is null is
// passed over.
struct ActionTargets {
    engine::scene::SimulationScene* scene;
    std::vector<engine::core::SequenceStep>* schedule;       // sorted by start, rebuilt from the scenario
    mission::ScenarioDescription* scenario;                  // its mission sequence; saved on leaving
    std::vector<engine::core::EventStatus>* scheduleStatuses;
    engine::predict::TrajectoryPrediction* prediction;
    engine::predict::PredictionSettings* predictionSettings;
    engine::predict::ClosestApproach* closestApproach;
    engine::core::PilotControls* controls;                   // throttle and engine latch
    files::RecordingBuffer* recording;
    ExportContext exportContext;                             // centre refreshed by the shell every frame
    platform::ExportBesideFrame* exporter;                   // the export on its way; null: no exports
    FileAsks* fileAsks;                                      // the files asked, in turn; null: no exports
    render::CameraController* camera;
    WorkspaceUiState* uiState;
    bool j2Offered;
    uint64_t j2BodyId;                                       // the scene's central body
    bool* j2Switch;
    bool* leaveFlag;                                         // ends the workspace loop
    bool* quitFlag;                                          // ends the program after leaving
};

// What only the shell can do, each called with `user` first; a null slot passes over the requests
// that need it.
struct ActionHostCallbacks {
    void* user;
    void (*selectObject)(void* user, uint64_t objectId);
    void (*setPaused)(void* user, bool paused);              // nothing when already so
    void (*resetRun)(void* user);
    void (*setTimeScale)(void* user, double value);          // clamped to 0.125..32768 by the shell
    uint64_t (*plottedBody)(void* user);                     // the Plots window's body
    // The file for an ExportFileKind. True with `path` when it is known now (the whole path, however
    // long: a cut path would name another file). False when it is not: none, or a save chooser was asked
    // beside the frame, whose answer the shell hands to ActOnChosenFile at a later frame.
    bool (*chooseFile)(void* user, int32_t fileKind, std::string& path);
    // True while the file chooseFile asked for last is still the host's: its chooser up, or the picture
    // it was chosen for not yet taken. The next file asked waits meanwhile. Null: never.
    bool (*fileAskOpen)(void* user);
    std::string (*buildReport)(void* user, int32_t fileKind);  // HTML (2, 4) or closest-approach CSV (3)
    // Runs beside the frame, with a null `user`: it keeps nothing of the host's. The PDF is noted in
    // `seen.file` as it is written, and the browser runs with `seen.child` as its stop.
    bool (*printPdf)(void* user, const char* reportText, const char* path, char* error, size_t errorSize,
                     platform::ExportSeen& seen);
    // Makes `context`'s functions hold what they read (the flights' numbers in the run history, for the
    // flights `recording` holds; the centre's track), so that a write beside the frame never reaches
    // the mission. Null: the functions are kept as they are.
    void (*holdExportContext)(void* user, const files::RecordingBuffer& recording, ExportContext& context);
    void (*takePicture)(void* user, const char* path);       // taken two frames later
    // Right after an export's file is written, beside the frame with the write: a report is opened
    // with its program, any other file shown in the file manager. False, with one sentence in `error`,
    // when the desktop could not be asked to. Keeps nothing of the host's (it has no `user`).
    bool (*showWritten)(int32_t fileKind, const char* path, char* error, size_t errorSize);
    // When an export's written file has landed, on the window's thread: the host's own part of the
    // hand-off. False, with one sentence in `error`, when the file could not be handed on.
    bool (*exportDone)(void* user, int32_t fileKind, const char* path, char* error, size_t errorSize);
    // Saves the scenario file `scenarioPath` the engineer chose (null: none), then the mission with its
    // state. True once the save is on its way (the disk's part runs beside the frame): the host leaves
    // when it lands, and says a failure then (SayMissionSaveFailed). False, with one sentence in
    // `error`, when it could not be started.
    bool (*leave)(void* user, const char* scenarioPath, char* error, size_t errorSize);
    bool (*rerun)(void* user, char* error, size_t errorSize);
    // `runIdentity`: who the run at `runIndex` was when asked for ("" for whichever run is there).
    bool (*restoreRunSequence)(void* user, int32_t runIndex, const char* runIdentity, char* error, size_t errorSize);
    bool (*removeRun)(void* user, int32_t runIndex, const char* runIdentity, char* error, size_t errorSize);
};

// Which drag value SetBodyDragProperty replaces.
enum DragProperty : int32_t {
    DragProperty_PressureCoefficient = 0,
    DragProperty_SkinFrictionCoefficient = 1,
    DragProperty_FrontalArea = 2,
};

// Carries out the first `count` requests in order, then asks for the next file waiting its turn, if any
// (ServeFileAsks); nothing when the targets' scene is null. Called once a frame, with or without requests.
void ExecuteActionQueue(const ActionQueue& queue, ActionTargets& targets, const ActionHostCallbacks& host);

// The second half of the request that asked for a file (an ExportFileKind) once the shell's chooser
// chose `path`: the export written to it, the picture taken, or, for the scenario, the mission saved
// and left (as the request's own first half does when the file is known at once).
void ActOnChosenFile(ActionTargets& targets, const ActionHostCallbacks& host, int32_t fileKind, const std::string& path);

// Sets one drag value of a physics body (non-finite or non-positive values become 0, the total
// coefficient is the sum of the two parts), then resets the predictions. Nothing for an unknown body.
void SetBodyDragProperty(ActionTargets& targets, uint64_t bodyId, int32_t which, double value);

// Resets the trajectory prediction and the closest approach, each when present.
void ResetPredictions(ActionTargets& targets);

}  // namespace tavrin::workspace
