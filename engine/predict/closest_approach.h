// Closest approach: when and how close the controlled craft will pass the nearest other vehicle
// within a horizon, with the mission sequence's planned burns flown as scheduled.
//
// A copy of the scene's engine part is flown ahead in coarse steps. Every coarse interval that could
// hold a pass closer than the closest found so far is then flown again in steps one eighth as long,
// and where the vehicles turn from closing to parting between two fine samples the moment the
// relative position is perpendicular to the relative velocity is found on a cubic Hermite fit of
// both paths: the result is that moment, not the nearest sample. The shell calls FindClosestApproach
// every frame with the frame's wall-clock time; the call decides itself whether a search is due.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/mission_records.h"
#include "engine/core/vec3.h"
#include "engine/scene/simulation_scene.h"

namespace tavrin::engine::predict {

// Bounds on one search's work, whatever the settings say: the horizon is cut to a year and the
// coarse step grows so that a search takes at most this many coarse steps.
constexpr double kMaxSearchHorizonSeconds = 31557600.0;
constexpr double kMaxCoarseSteps = 20000.0;

enum ClosestApproachStatus : int32_t {
    ClosestApproachStatus_NotGenerated = 0,
    ClosestApproachStatus_NoOtherVehicle = 1,
    ClosestApproachStatus_Found = 2,
    ClosestApproachStatus_InvalidSource = 3,
};

// The result, kept by the shell. Positions, relative speed and time all belong to the same moment.
struct ClosestApproach {
    int32_t status;                // ClosestApproachStatus
    bool hasResult;
    uint64_t otherId;              // the other vehicle's scene body id
    char otherName[scene::kSceneBodyNameBytes];
    double searchStart;            // world time at which the search started, seconds
    double coarseDistance;         // smallest distance of the coarse pass, world units
    double coarseOffset;           // seconds after searchStart of that coarse sample
    double missDistance;           // metres
    double closestTime;            // world time of closest approach, seconds
    double relativeSpeed;          // m/s
    core::Vec3 craftPosition;      // world units, at closestTime
    core::Vec3 otherPosition;      // world units, at closestTime
    double refreshAccumulator;     // wall-clock seconds since the last search
    bool refreshNow;               // search at the next call
};

// Kept by the shell.
struct ClosestApproachSettings {
    bool enabled;                  // true
    double horizon;                // seconds searched ahead, 10800
    double step;                   // coarse step, seconds, 10 (at least 1e-6)
    double refreshInterval;        // wall-clock seconds between searches at least, 1.0
};

ClosestApproachSettings DefaultClosestApproachSettings();  // the values the shell sets when a mission starts

// The throttle of FindClosestApproach on its own: adds the frame's wall-clock seconds and tells
// whether a search is due (a reset asked for one, or the interval has passed).
bool ClosestApproachSearchDue(ClosestApproach& result, const ClosestApproachSettings& settings, double frameSeconds);

// Searches when due. `schedule` is the scene's sequence; `statuses` is read, never changed (the search
// flies the schedule on a private copy of it). The attitude modes refer to `referenceBodyId`.
void FindClosestApproach(const scene::SceneEnginePart& scene, uint64_t craftId, uint64_t referenceBodyId,
                         double frameSeconds, const ClosestApproachSettings& settings,
                         const std::vector<core::SequenceStep>& schedule,
                         const std::vector<core::EventStatus>& statuses, ClosestApproach& result);

// Every field zero (status 0, no result, empty name) and refreshNow set.
void ResetClosestApproach(ClosestApproach& result);

// "No other vehicle", "Closest approach", "Invalid source"; "Not generated" for 0 and other values.
const char* ClosestApproachStatusName(int32_t status);

}  // namespace tavrin::engine::predict
