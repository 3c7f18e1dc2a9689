// A running built-in mission: the scene, its schedule and step statuses, the
// pilot's controls, the trails and the event ring; and the simulation work of
// one frame (piloting, fixed ticks with sub-steps at sequence events, engine
// events, trails). No window is needed, so the flight can be tested and timed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/j2_toggle.h"
#include "app/pilot_keys.h"
#include "app/tick_schedule.h"
#include "app/trails.h"
#include "engine/predict/closest_approach.h"
#include "engine/predict/trajectory_prediction.h"
#include "engine/scene/simulation_scene.h"

namespace tavrin::app {

inline constexpr double kAttitudeMaxRate = 0.85;  // rad/s, for the sequence's attitude commands
inline constexpr double kAttitudeGain = 1.5;      // 1/s

struct MissionRuntime {
    engine::scene::SimulationScene scene;
    std::string missionId;
    std::string missionName;
    std::vector<engine::core::SequenceStep> schedule;
    std::vector<engine::core::EventStatus> statuses;
    uint64_t controlledCraftId;
    uint64_t referenceBodyId;
    J2State j2;                // the J key; its body is the scene's central body
    TickState ticks;
    PilotControls pilot;
    PilotKeyHistory keyHistory;
    bool attitudeKeysHeld;  // this frame's overrides of the sequence
    bool throttleKeysHeld;
    bool pauseNoticeSet;
    char pauseNotice[160];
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
};

// The id of the default built-in mission.
const char* DefaultMissionId();

// Builds the built-in mission named by text (an index, an id or a title; the
// default mission for anything else) into a fresh
// runtime on the heap (the trail rings are large): paused, warp 1.
std::unique_ptr<MissionRuntime> StartMission(const std::string& idOrName);

// One frame's simulation work: piloting with this frame's keys, then the ticks.
FrameTickReport AdvanceMissionFrame(MissionRuntime& mission, const bool (&pilotDown)[PilotControl_Count],
                                    double frameDtSeconds);

// Turns the prediction on or off (V); both look-aheads start again.
void TogglePrediction(MissionRuntime& mission);

// Puts the flight back to T+0, paused (F, J and the host's reset).
void ResetMissionRun(MissionRuntime& mission);

// Resumes or pauses; resuming empties the accumulator and lets the trails take a point.
void SetMissionPaused(MissionRuntime& mission, bool paused);

}  // namespace tavrin::app
