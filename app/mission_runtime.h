// A running built-in mission: the scene, its schedule and step statuses, the
// pilot's controls, the trails and the event ring; and the simulation work of
// one frame (piloting, fixed ticks with sub-steps at sequence events, engine
// events, trails). No window is needed, so the flight can be tested and timed.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/centre_track.h"
#include "app/j2_toggle.h"
#include "app/look_ahead_worker.h"
#include "app/mission_save.h"
#include "app/pilot_keys.h"
#include "app/tick_schedule.h"
#include "app/trails.h"
#include "engine/predict/closest_approach.h"
#include "engine/predict/trajectory_prediction.h"
#include "engine/scene/simulation_scene.h"
#include "platform/read_beside_frame.h"
#include "files/recording_buffer.h"
#include "files/run_store.h"
#include "files/run_write_beside_frame.h"
#include "mission/scenario_description.h"
#include "platform/export_beside_frame.h"
#include "platform/file_lock.h"
#include "workspace/core/action_executor.h"
#include "workspace/core/ui_state.h"
#include "workspace/overlays/view_overlay_items.h"
#include "workspace/overlays/ground_track.h"
#include "workspace/overlays/orbit_overlays.h"
#include "workspace/telemetry/telemetry_records.h"

namespace tavrin::app {

inline constexpr double kAttitudeMaxRate = 0.85;  // rad/s, for the sequence's attitude commands
inline constexpr double kAttitudeGain = 1.5;      // 1/s

using workspace::RecordingBufferPtr;

struct MissionRuntime {
    engine::scene::SimulationScene scene;
    std::string missionId;
    std::string missionName;
    // The scenario being flown: the shell's long-lived description, or the runtime's own when
    // started without one. Its mission sequence is what the schedule and the runs follow.
    mission::ScenarioDescription* description;
    std::unique_ptr<mission::ScenarioDescription> ownDescription;
    std::vector<engine::core::SequenceStep> schedule;
    std::vector<engine::core::EventStatus> statuses;
    uint64_t controlledCraftId;
    uint64_t referenceBodyId;
    J2State j2;                // the J key; its body is the scene's central body
    TickState ticks;
    // The status line says the frames lowered the warp below the one chosen or fly less than it; it is
    // taken back when the warp is back at the aim and flown in full, or the engineer sets another.
    bool warpLineShown = false;
    PilotControls pilot;
    PilotKeyHistory keyHistory;
    bool attitudeKeysHeld;  // this frame's overrides of the sequence
    bool throttleKeysHeld;
    // The per-mission render scene: its trail rings are filled here, the rest by the view.
    std::unique_ptr<render::RenderScene> renderScene;
    int32_t trailCount;
    EventRing events;
    double highestClock;
    // Where the craft is going and how close it comes to another vehicle, both
    // flown on copies of the scene when due.
    std::unique_ptr<engine::predict::TrajectoryPrediction> prediction;
    engine::predict::PredictionSettings predictionSettings;
    engine::predict::ClosestApproach closestApproach;
    engine::predict::ClosestApproachSettings closestApproachSettings;
    // Where the look-aheads are flown: a worker of their own while the workspace's frame loop runs
    // (StartMissionLookAheads), else in the frame itself.
    LookAheadWorkerPtr lookAhead;
    // The workspace's views of the flight, rebuilt every frame: orbit overlays (with the closest
    // approach marker), the ground track and the 3D view's screen items.
    std::unique_ptr<workspace::OrbitOverlaySet> overlays;
    std::unique_ptr<workspace::GroundTrack> groundTrack;
    std::unique_ptr<workspace::ViewOverlayItems> viewItems;
    files::RunStore runs;              // opened by OpenMissionRuns
    // A composed mission's scenario file, its runs' key (MissionRunsKey); empty until it has one.
    std::string scenarioFile;
    bool runsAwaitFile = false;        // composed, no file yet: its runs are kept in memory until saved
    // Set by the opening read while it waits for the runs file's lock another window holds. Shared with
    // the read's thread: one the window's end leaves to the disk outlives the runtime.
    std::shared_ptr<std::atomic<bool>> runsReadWaitsForLock = std::make_shared<std::atomic<bool>>(false);
    // How long the opening read waits for that lock before it leaves the move to the first write.
    double runsReadLockWaitSeconds = platform::kFileLockWaitSeconds;
    platform::ReadBesideFramePtr<files::RunsFileRead> runsRead;        // its runs.json on the way, taken in by UpdateMissionRuns
    files::RunsWriterPtr runsWriter;   // writes its runs.json beside the frame (a persistent store's)
    // Saved under another file while the opening read was still on its way: the key its runs are kept
    // under once that read has landed (KeepMissionRunsWithFile), its writer's orders held till then.
    // Empty: no keep waits.
    std::string runsKeyHeld;
    platform::ExportBesideFrame exporter;  // the workspace's export on its way, landed by the frame loop
    workspace::FileAsks fileAsks;          // the files the exports asked for, asked in turn
    std::unique_ptr<MissionSave> save; // the mission saved with its state as it is left, on its way
    // What the run history said of the last failed write, as its field holds it (empty: nothing stands),
    // and the writer's landings already looked at (RunsWriter::writesLanded).
    std::string runsFailureShown;
    int32_t runsWritesSeen = 0;
    RecordingBufferPtr recording;
    // By the recording's flight: the run it was flown as, once archived (the flight being flown is the
    // current run until then). The run history renumbers a run whenever its runs are merged with others
    // (a write after another window's, a save into a folder with runs), so a flight keeps the run's
    // identity and its number is looked up when asked (FlightRunNumber), never kept.
    struct FlightRun {
        std::string runIdentity;
        int32_t seenAt = 0;  // where in the history the run was last found: the next look starts there
    };
    std::unordered_map<uint16_t, FlightRun> flightRuns;
    files::RecordingBuffer* recordingHolder;  // the same buffer, through a plain pointer the snapshot reads
    CentreTrack centreTrack;           // the reference body at each recorded second, for the ephemeris export
    // The workspace's interface state: the shell's long-lived one, or the runtime's own when started
    // without one. The selection, pause notice, status line, paths-flown switch and path frame live there.
    workspace::WorkspaceUiState* ui;
    std::unique_ptr<workspace::WorkspaceUiState> ownUi;
    int32_t devRouteFrames = 0;        // frames a developer route has run in this mission
    // The wall clock the frame loop reads at each frame's start, in seconds: the window library's
    // unless a test gives the loop frames of a length of its own.
    double (*frameClock)(void* user) = nullptr;
    void* frameClockUser = nullptr;
};

// The id of the default built-in mission.
const char* DefaultMissionId();

// Turns a scene the screen flow returned into a fresh runtime on the heap (the trail rings
// are large): paused, warp 1. Unless the scene is a composed one ("custom-scenario"), the
// description's mission sequence becomes the scene's own. `description` may be null (the
// runtime then keeps its own default one).
std::unique_ptr<MissionRuntime> StartMission(engine::scene::SimulationScene& built,
                                             mission::ScenarioDescription* description,
                                             workspace::WorkspaceUiState* ui = nullptr);

// The shell's next mission on its long-lived workspace state: what belonged to the last mission there
// (selection, notices, the exit prompt's save line) is cleared first, then the mission starts as above.
std::unique_ptr<MissionRuntime> StartNextMission(engine::scene::SimulationScene& built,
                                                 mission::ScenarioDescription& description,
                                                 workspace::WorkspaceUiState& ui);

// The built-in mission named by text (an index, an id or a title; the default mission for
// anything else), started as above with a description of its own.
std::unique_ptr<MissionRuntime> StartMission(const std::string& idOrName);

inline constexpr int32_t kOrbitOverlayPoints = 384;

// One frame's simulation work: piloting with this frame's keys, then the ticks; then the views
// derived from the flight: the prediction and its drawn copy, orbit overlays, ground track,
// closest approach (its marker goes into the overlays) and the trails. `frameDtSeconds` is the
// frame's whole wall time: the ticks count all of it, the rest of the work at most 0.25 s.
FrameTickReport AdvanceMissionFrame(MissionRuntime& mission, const bool (&pilotDown)[PilotControl_Count],
                                    double frameDtSeconds);

// Moves the look-aheads off the frame onto a worker (no change when no thread can be started);
// StopMissionLookAheads joins it, and the look-aheads are flown in the frame again.
void StartMissionLookAheads(MissionRuntime& mission);
void StopMissionLookAheads(MissionRuntime& mission);

// Turns the prediction on or off (V); both look-aheads start again.
void TogglePrediction(MissionRuntime& mission);

// Archives the current run ("complete" when every step is done or missed, else "stopped"; written
// beside the frame), then puts the flight back to T+0, paused (F, J and the host's reset). The recording keeps
// its rings; its next sample is due at T+0.
void ResetMissionRun(MissionRuntime& mission);

// Resumes or pauses; resuming empties the accumulator and lets the trails take a point.
void SetMissionPaused(MissionRuntime& mission, bool paused);

}  // namespace tavrin::app
