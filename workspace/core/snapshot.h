// The workspace snapshot: the read-only picture of the open mission, rebuilt from nothing every frame
// after the simulation, the predictor and the closest-approach search have run.
//
// Two steps: BuildWorkspaceSummary reads the shell's live state through WorkspaceSources (pointers
// the shell fills once per mission) into a WorkspaceSummary of plain values and text pointers, and
// BuildWorkspaceSnapshot turns that into the snapshot: fixed texts, the object table (four workspace
// objects, then the scene's bodies), the event list and the mission-sequence list. Windows read it by
// address; nothing in it owns heap memory.
//
// Units: metres, metres per second, seconds of mission time; orbital angles in degrees.
//
// Index
// - [SECTION] Ids and enumerations
// - [SECTION] Sources and summary
// - [SECTION] Object rows and timeline entries
// - [SECTION] Snapshot
// - [SECTION] Building
// - [SECTION] Lookups and formatters
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include <imgui.h>

#include "engine/core/mission_records.h"
#include "engine/core/pilot_controls.h"
#include "engine/predict/closest_approach.h"
#include "engine/predict/trajectory_prediction.h"
#include "engine/scene/simulation_scene.h"
#include "files/recording_buffer.h"
#include "workspace/core/ui_state.h"  // kPopoutFileBytes

namespace tavrin::files {
struct RunStore;
}
namespace tavrin::mission {
struct ScenarioDescription;
}
namespace tavrin::render {
struct CameraController;
}

namespace tavrin::workspace {

struct GroundTrack;        // overlays: ground track of the selected vehicle
struct OrbitOverlaySet;    // overlays: orbit lines and the closest-approach marker
struct ViewOverlayItems;   // the 3D view's overlay items
struct WorkspaceUiState;

// [SECTION] Ids and enumerations
// The four workspace objects carry fixed ids with the top bit set, so they never meet body ids.
constexpr uint64_t kMissionObjectId = 0x8000000000000001ull;
constexpr uint64_t kGravityModelObjectId = 0x8000000000000002ull;
constexpr uint64_t kPredictedTrajectoryObjectId = 0x8000000000000003ull;
constexpr uint64_t kValidationScopeObjectId = 0x8000000000000004ull;
constexpr uint64_t kWorkspaceObjectIdBit = 0x8000000000000000ull;
// Events are ...1001 to ...1006; steps ...1100 + (sequence index + 1).
constexpr uint64_t kEventEntryIdBase = 0x8000000000001000ull;
constexpr uint64_t kStepEntryIdBase = 0x8000000000001100ull;
// Schedule steps matched to no sequence step: this base plus the entry's position.
constexpr uint64_t kUnmatchedStepEntryIdBase = 0x8000000000101100ull;

enum ObjectCategory : int32_t {
    ObjectCategory_None = 0,
    ObjectCategory_Mission = 1,
    ObjectCategory_CelestialBody = 2,
    ObjectCategory_Spacecraft = 3,
    ObjectCategory_Vehicle = 4,
    ObjectCategory_Environment = 5,
    ObjectCategory_Trajectory = 6,
    ObjectCategory_Output = 7,
    ObjectCategory_Validation = 8,
};

enum TimelineEntryKind : int32_t {
    TimelineKind_MissionStart = 0,
    TimelineKind_Propagate = 1,
    TimelineKind_Burn = 2,
    TimelineKind_Trajectory = 3,
    TimelineKind_Clearance = 4,
    TimelineKind_Validation = 5,
    TimelineKind_SequenceStep = 6,
};

enum TimelineEntryState : int32_t {
    TimelineState_Pending = 0,
    TimelineState_Active = 1,
    TimelineState_Complete = 2,
    TimelineState_Warning = 3,
    TimelineState_Off = 4,          // also a skipped (missed) step
};

constexpr int32_t kMaxObjectRows = 96;
constexpr int32_t kMaxTimelineEvents = 16;
constexpr int32_t kMaxTimelineSteps = 24;
constexpr int32_t kCapabilityCount = 20;

// [SECTION] Sources and summary
// Filled once per mission by the shell; every pointer refers to live state that outlives the mission.
// Values that change every frame are reached through pointers too.
struct WorkspaceSources {
    const engine::scene::SimulationScene* scene;
    const OrbitOverlaySet* orbitOverlays;
    const GroundTrack* groundTrack;
    const ViewOverlayItems* overlayItems;
    const files::RunStore* runStore;
    const WorkspaceUiState* uiState;
    uint64_t craftId;                        // the controlled craft, 0 none
    uint64_t primaryBodyId;                  // the scene's primary (central) body, 0 none
    const bool* j2Enabled;                   // the shell's J2 switch
    const double* frameRate;                 // frames per second
    const bool* paused;
    const double* timeWarp;
    const double* flownWarp;                 // the warp flown while the frames fly less than the warp; else 0
    const render::CameraController* camera;
    const engine::predict::PredictionSettings* predictionSettings;
    const engine::predict::TrajectoryPrediction* prediction;
    const engine::predict::ClosestApproach* closestApproach;
    bool j2Offered;                          // the J2 switch can be turned
    const engine::core::PilotControls* controls;  // throttle and engine latch
    files::RecordingBuffer* const* recording;  // the per-mission recording, through its holder
    const double* furthestTime;              // furthest mission time reached in this run, s
    const std::vector<engine::core::SequenceStep>* schedule;   // the event schedule, sorted by start
    const std::vector<engine::core::EventStatus>* stepStates;  // one per scheduled step
    const mission::ScenarioDescription* scenario;  // its mission sequence
    const char* missionFile;                 // the mission's scenario file, absolute and normal; null or "" none
};

// The snapshot's input: plain values and borrowed pointers. Texts point to zero-terminated text that
// lives at least until the snapshot is built (the summary's own buffers included).
struct WorkspaceSummary {
    const engine::scene::SimulationScene* scene;
    const OrbitOverlaySet* orbitOverlays;
    const GroundTrack* groundTrack;
    const files::RecordingBuffer* recording;
    const ViewOverlayItems* overlayItems;
    const files::RunStore* runStore;
    uint64_t selectedObjectId;
    uint64_t selectedEntryId;
    uint64_t craftId;
    uint64_t primaryBodyId;
    const char* missionName;                 // "Tavrin Mission Workspace" when the scene has none
    const char* missionFile;                 // its scenario file; null or "" when it has none
    const char* modelLabel;                  // "J2 Gravity Model" or "Point-Mass Gravity"
    const char* evidenceBadge;               // "Preliminary"
    char clockText[32];                      // "%lld:%02lld:%02lld:%02lld" days, hours, minutes, seconds
    char utcText[32];                        // "UTC %04d-%02d-%02d %02d:%02d:%02d" or empty
    bool hasStartDate;                       // the mission has a start date (an ephemeris can be written)
    uint8_t capabilityLevels[kCapabilityCount];
    bool realWorldDefaults;
    const char* realismNote;
    bool canSaveScenario;                    // the mission was composed ("custom-scenario")
    bool paused;
    double missionTime;                      // s
    double frameRate;
    double timeWarp;
    double flownWarp;                        // 0 while the warp is flown in full
    int32_t cameraMode;
    bool trajectoryShown;
    int32_t trajectorySampleCount;
    int32_t holdsBurn;                       // 1 when the prediction continues the burn
    const char* trajectoryModeName;
    const char* trajectoryStatusName;
    int64_t contactIndex;                    // what the predicted path touches, with status surface contact
    double predictionStartTime;
    double predictionSpan;
    double horizon;
    bool j2Offered, j2Enabled, dragEnabled;
    const char* closestApproachStatusName;
    bool closestApproachHasResult;
    uint64_t otherVehicleId;
    const char* otherVehicleName;
    double missDistance;                     // m
    double closestApproachTime;              // s
    double relativeSpeed;                    // m/s
    double searchStartTime;                  // s
    bool engineLatched;
    bool engineOn;
    double throttlePercent;
    double propellantPercent;
    double thrustMeganewtons;
    double craftSpeed;                       // m/s
    double surfaceClearance;                 // m, from the displaced surface of the body the craft flies about
    double propellantRemaining, propellantCapacity, dryMass;  // kg
    double specificImpulse;                  // s
    double maxThrust;                        // N
    bool recordingOn;
    double furthestTime;
    int32_t recordedSamples;                 // of the plotted body's ring
    double recordingFill;                    // percent of one ring
    uint64_t plotBodyId;
    bool hasRecording;                       // some ring holds a sample
    const std::vector<engine::core::SequenceStep>* schedule;
    const std::vector<engine::core::EventStatus>* stepStates;
    const std::vector<engine::core::SequenceStep>* missionSequence;
};

// [SECTION] Object rows and timeline entries
struct WorkspaceObjectRow {
    uint64_t id;                    // body id, or one of the four workspace-object ids
    uint64_t referenceId;           // the body this body's motion is referred to; 0 none
    uint64_t sourceId;              // the body the row speaks for
    int32_t category;               // ObjectCategory
    char name[64];
    char group[40];                 // the Object Browser's group
    char parentName[64];
    char stateText[32];
    char frameText[48];
    char referenceName[48];
    char description[160];
    bool selected;
    bool body;                      // a scene body (not a workspace object)
    bool renderBody, gravitySource, physicsBody, propulsion, lightSource, onRails;
    bool j2Available, j2Enabled;
    bool dragCapable;
    bool displacementSurface;
    double positionX, positionY, positionZ;             // m
    double velocityX, velocityY, velocityZ;             // inertial, m/s
    double relativeVelocityX, relativeVelocityY, relativeVelocityZ;  // to the reference body
    double groundVelocityX, groundVelocityY, groundVelocityZ;        // less the reference body's spin
    double inertialSpeed, relativeSpeed, groundSpeed;
    double mass;                    // kg
    double radius;                  // m
    double pressureDragCoefficient, skinFrictionCoefficient;
    double frontalArea;             // m²
    double dragAcceleration;        // m/s²
    double dragForce;               // N
    bool hasAltitude;
    double altitude;                // m above the reference body's radius
    bool hasOrbit;
    double periapsisAltitude, apoapsisAltitude;  // m
    double period;                  // s
    double semiMajorAxis;           // m
    double eccentricity;
    double inclination, raan, argumentOfPeriapsis, trueAnomaly;  // degrees
};

struct TimelineEntry {
    uint64_t id;
    uint64_t objectId;              // the object an event concerns; 0 for steps
    int32_t kind;                   // TimelineEntryKind
    int32_t state;                  // TimelineEntryState
    char title[48];
    char detail[112];
    char clockText[32];             // FormatMissionClock of the time
    char stateText[32];
    bool event;                     // true for events, false for steps
    bool marked;
    double time;                    // mission seconds
    double progress;                // time over the timeline scale, 0..1
    int32_t sequenceIndex;          // the step's position in the mission sequence; -1 for events and unmatched steps
};

// [SECTION] Snapshot
struct WorkspaceSnapshot {
    char missionName[96];           // "Tavrin Mission" when empty
    char missionFile[kPopoutFileBytes];  // its scenario file, absolute and normal; empty when it has none
    char clockText[32];             // "0:00:00:00" when empty
    char utcText[32];
    bool hasStartDate;              // the mission has a start date
    char modelLabel[32];            // "Dev Model" when empty
    char evidenceBadge[32];         // "Unvalidated" when empty
    uint8_t capabilityLevels[kCapabilityCount];  // 0 Not Implemented, 1 Implemented, 2 Validated, 3 Production
    bool realWorldDefaults;
    char realismNote[160];
    bool canSaveScenario;
    bool paused;
    double missionTime, frameRate, timeWarp;
    double flownWarp;               // the warp flown, shown beside the warp; 0 while the warp is flown in full
    int32_t cameraMode;
    bool trajectoryShown;
    int32_t trajectorySampleCount;
    int32_t holdsBurn;
    char trajectoryModeName[48];    // "Coast" when empty
    char trajectoryStatusName[48];  // "Not generated" when empty
    int64_t contactIndex;
    double predictionStartTime, predictionSpan, horizon;
    bool j2Offered, j2Enabled, dragEnabled;
    char integratorText[96];
    char gravityFieldText[48];
    char forceListText[128];
    char closestApproachStatusName[40];  // "Not generated" when empty
    bool closestApproachHasResult;
    uint64_t otherVehicleId;
    char otherVehicleName[64];
    double missDistance, closestApproachTime, relativeSpeed, searchStartTime;
    bool engineLatched, engineOn;
    double throttlePercent, propellantPercent, thrustMeganewtons, craftSpeed, surfaceClearance;
    double propellantRemaining, propellantCapacity, dryMass, specificImpulse, maxThrust;
    bool recordingOn;
    double furthestTime;
    int32_t recordedSamples;
    double recordingFill;
    uint64_t plotBodyId;
    bool hasRecording;
    // Borrowed, for the windows that draw them.
    const OrbitOverlaySet* orbitOverlays;
    const GroundTrack* groundTrack;
    const files::RecordingBuffer* recording;
    const ViewOverlayItems* overlayItems;
    const files::RunStore* runStore;
    WorkspaceObjectRow objects[kMaxObjectRows];
    int32_t objectCount;
    int32_t selectedRow;            // -1 none
    uint64_t selectedObjectId;
    TimelineEntry events[kMaxTimelineEvents];
    int32_t eventCount;
    int32_t markedEvent;            // -1 none
    uint64_t markedEventId;
    TimelineEntry steps[kMaxTimelineSteps];
    int32_t stepCount;
    const std::vector<engine::core::SequenceStep>* missionSequence;  // borrowed, for step durations
};

static_assert(std::is_trivially_copyable_v<WorkspaceSnapshot>);

// [SECTION] Building
// Reads the live state into a summary and builds the snapshot from it.
WorkspaceSnapshot BuildWorkspaceSummary(const WorkspaceSources& sources);
// The same into a caller's record (the snapshot is large; this form does not copy it).
void BuildWorkspaceSummaryInto(const WorkspaceSources& sources, WorkspaceSnapshot& snapshot);
void BuildWorkspaceSnapshot(const WorkspaceSummary& summary, WorkspaceSnapshot& snapshot);
void AddWorkspaceEvents(const WorkspaceSummary& summary, WorkspaceSnapshot& snapshot);
void AddSequenceSteps(const WorkspaceSummary& summary, WorkspaceSnapshot& snapshot);
// Appends one event (nothing when 16 are held); marks it when entryId equals selectedEntryId.
void AddTimelineEntry(WorkspaceSnapshot& snapshot, uint64_t selectedEntryId, uint64_t entryId, uint64_t objectId,
                      int32_t kind, int32_t state, const char* title, const char* detail, const char* stateText,
                      double time, double scale);

// [SECTION] Lookups and formatters
// The Plots window's body: the UI state's view body when the scene has it, else the selection resolved.
// The mission's name as the workspace shows and keeps it: the scene's title, "Tavrin Mission Workspace"
// without one (or without a scene).
const char* MissionNameOfScene(const engine::scene::SimulationScene* scene);
// Whether the plot body's ring holds all it can (its samples at the ring's size, "100% OF THE BUFFER"):
// each new sample then replaces its oldest, so the span recorded no longer grows.
bool IsRecordingFull(const WorkspaceSnapshot& snapshot);
// What a view calls the recording while it is on: "RECORDING" ("REC" in `shortForm`), with " FULL"
// while IsRecordingFull.
const char* RecordingOnLabel(const WorkspaceSnapshot& snapshot, bool shortForm);
// The plot body's recording ring; null without a recording or a ring for that body.
const files::RecordingRing* FindPlotBodyRing(const WorkspaceSnapshot& snapshot);
uint64_t ResolvePlotBody(const WorkspaceUiState& uiState, const engine::scene::SimulationScene& scene, uint64_t craftId,
                         uint64_t primaryBodyId);
// A requested id resolved to a body: 0 and unknown workspace codes give the first non-zero of d, b, c;
// the mission, trajectory and validation objects b, d, c; the gravity model c, d, b; a body id itself.
uint64_t ResolveViewBody(uint64_t requested, uint64_t b, uint64_t c, uint64_t d);
// The body a body's motion is referred to: its rails parent or carrier; for a body that is no gravity
// source the body it flies about (engine/scene/flight_parent.h); else the fallback body for the
// fallback owner; 0 when no body has the id.
uint64_t FindReferenceBody(const engine::scene::SimulationScene& scene, uint64_t bodyId, uint64_t fallbackOwnerId,
                           uint64_t fallbackBodyId);
// The step's commands, " + " joined, then " + hold %.0f s" or " + latched".
void DescribeStepCommands(const engine::core::SequenceStep& step, char* buffer, size_t size);
// "T+%02d:%02d:%02d" from an hour on, else "T+%02d:%02d"; negative or not finite counts as 0.
void FormatMissionClock(double seconds, char* buffer, size_t size);

const char* ObjectCategoryName(int32_t category);
const char* ObjectGroupName(int32_t category);
const char* CapabilityLevelName(int32_t level);
const char* ReferenceFrameName(int32_t frame);
const char* CategoryIcon(int32_t category);
const char* EventKindIcon(int32_t kind);

const WorkspaceObjectRow* SelectedObjectRow(const WorkspaceSnapshot& snapshot);
uint64_t SelectedObjectSource(const WorkspaceSnapshot& snapshot);
const WorkspaceObjectRow* FindObjectRow(const WorkspaceSnapshot& snapshot, uint64_t id);

// Map panel colours of the current theme.
ImVec4 BackdropColor(float alpha);
ImVec4 OutlineColor(float alpha);

}  // namespace tavrin::workspace
