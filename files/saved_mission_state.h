// What the application keeps of a running mission when the engineer saves it with its state, and hands
// back on resume: identity, start date, the composed mission's scenario file, the mission sequence with
// the state of every scheduled step, the pilot's controls and the raw engine records of every body.
// The session file is its form on disk. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/mission_records.h"
#include "engine/core/physics_world.h"
#include "engine/core/pilot_controls.h"
#include "engine/ephemeris/calendar_time.h"
#include "engine/scene/simulation_scene.h"
#include "files/run_so_far.h"

namespace tavrin::files {

constexpr int32_t kCaptureBodies = 8;
constexpr size_t kInertiaDoubles = 9;

// The engine's records of every physics body, copied whole.
struct EngineStateCapture {
    uint8_t clock[engine::core::kClockRecordBytes];     // the world's clock block; starts with the time (s)
    int32_t bodyCount;                                  // 0 to 8
    engine::core::RigidBodyState states[kCaptureBodies];
    double masses[kCaptureBodies];                      // kg
    double inverseMasses[kCaptureBodies];               // 1/kg
    double inertia[kCaptureBodies][kInertiaDoubles];
    bool hasEngine[kCaptureBodies];
    engine::core::EngineState engines[kCaptureBodies];
    bool atmosphericDrag;
    std::vector<bool> attachmentReleased;               // per scene body, in the scene's order
    std::vector<bool> j2Enabled;                        // per scene body: a gravity source with J2 on
};

struct SavedMissionState {
    std::string catalogId;          // "custom-scenario" for a Composer mission
    std::string missionName;
    bool hasStartDate;
    engine::ephemeris::CalendarTime startDate;          // UTC
    std::string composerFile;       // scenario file of a composed mission, else empty
    std::string scenarioDigest;     // MissionBodiesDigest of the mission saved: 64 lowercase hex digits,
                                    // or empty (sessions written before it was kept)
    std::vector<engine::core::SequenceStep> sequence;
    EngineStateCapture engine;
    std::vector<engine::core::EventStatus> stepStates;  // one per schedule entry, in schedule order
    engine::core::PilotControls controls;
    RunSoFar run;                   // the run's figures so far; not kept by sessions written before them
};

// The shell's holder: empty, or the record of the mission about to start.
using SavedMissionHolder = std::unique_ptr<SavedMissionState>;

// Empty texts and lists, no start date (2000-01-01 00:00:00), zeroed capture but for the clock's
// time scale of 1, controls reset.
void InitSavedMissionState(SavedMissionState& state);
void InitEngineStateCapture(EngineStateCapture& capture);
void AssignEngineStateCapture(EngineStateCapture& destination, const EngineStateCapture& source);

EngineStateCapture CaptureEngineState(const engine::scene::SimulationScene& scene);
// True when the capture fits the scene (same physics body count, same scene body count, same engine
// layout, no more propellant in a body than its tank holds) and was put back; false leaves the scene
// unchanged and, when asked for, says in `misfit` what did not fit ("it holds 3 physics bodies where
// the mission has 2").
bool RestoreEngineState(engine::scene::SimulationScene& scene, const EngineStateCapture& capture,
                        std::string* misfit = nullptr);

void MoveSavedMissionState(SavedMissionHolder& holder, SavedMissionState&& state);
void ResetSavedMissionState(SavedMissionHolder& holder);

}  // namespace tavrin::files
