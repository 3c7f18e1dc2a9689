// Trajectory prediction: where the controlled craft is going.
//
// PredictTrajectory copies the scene's engine part, flies the copy ahead under an assumption about
// the craft's engine (coast, continue the current burn, or keep the current controls) and records up
// to 2048 samples of the craft's path. The shell calls it every frame with the frame's wall-clock
// time; the call decides itself whether a new run is due. The mission sequence is not flown here
// (planned burns are the closest-approach search's business).
//
// Index
// - [SECTION] Records
// - [SECTION] Functions
#pragma once

#include <cstdint>
#include <limits>

#include "engine/core/vec3.h"
#include "engine/scene/simulation_scene.h"

namespace tavrin::engine::predict {

// [SECTION] Records
constexpr int32_t kMaxPredictionSamples = 2048;

// Bounds on one run's work, whatever the settings say: the horizon is cut to a year, and the step
// near a body grows so that no run takes more than this many steps there.
constexpr double kMaxPredictionHorizonSeconds = 31557600.0;
constexpr double kMaxPredictionNearSteps = 20000.0;

// One point of a predicted path (also a trail point of the shell).
struct PathSample {
    core::Vec3 position;           // world units
    core::Vec3 relativePosition;   // position minus the central body's
    core::Vec3 rotatingPosition;   // relativePosition in the central body's body frame
    uint64_t centralBodyId;
    bool hasCentral;               // without a central body the three fields above and the id are zero
    double time;                   // world time, seconds
};

enum PredictionControlMode : int32_t {
    PredictionControlMode_Coast = 0,            // engine off on the copy
    PredictionControlMode_ContinueBurn = 1,     // keep burning at the delivered thrust
    PredictionControlMode_CurrentControls = 2,  // the copy keeps the engine record as it is
};

enum PredictionStatus : int32_t {
    PredictionStatus_NotGenerated = 0,
    PredictionStatus_HorizonReached = 1,
    PredictionStatus_SampleLimit = 2,
    PredictionStatus_SurfaceContact = 3,
    PredictionStatus_InvalidSource = 4,
};

// The predictor's output; the shell allocates one per mission, zeroed. The fields from `samples` to
// `endTime` are what the shell copies into the render scene each frame.
struct TrajectoryPrediction {
    PathSample samples[kMaxPredictionSamples];
    core::Vec3 positions[kMaxPredictionSamples];  // each sample's position again, contiguous for drawing
    int32_t count;
    double pathColor[3];           // (0.15, 0.85, 1.0)
    bool hasPath;                  // count >= 2
    double startTime;              // world time of the first sample
    double fineInterval;           // seconds between the fine samples at the start
    int32_t fineCount;             // how many of the first samples are fine samples
    double coarseStep;             // longest step between samples, seconds
    double endTime;                // world time where the prediction ended
    double refreshAccumulator;     // wall-clock seconds since the last run
    bool refreshNow;               // run at the next call
    int32_t controlMode;           // PredictionControlMode used
    int32_t status;                // PredictionStatus
    int64_t contactWith;           // at status 3: -1 ground plane, a body index, or a gravity source id
    double generatedAt;            // world time at which the run was made
    double span;                   // seconds predicted
    double horizonUsed;            // horizon of the last run, kept between runs
};

// Kept by the shell, edited by the workspace.
struct PredictionSettings {
    bool enabled;                  // true
    int32_t controlMode;           // PredictionControlMode, coast
    double horizon;                // seconds, 10800
    double sampleSpacing;          // seconds, 30: the step near a body (at least 1e-6)
    double fineLength;             // seconds of path sampled finely at the start, 120
    double fineInterval;           // seconds between fine samples, 2
    double tolerance;              // the copy's integration tolerance, 1e-10
    bool orbitHorizon;             // true: the osculating orbit may lengthen the horizon
    double apoapsisLimit;          // metres, 1e8: orbits reaching beyond get a horizon from their period
    double refreshInterval;        // wall-clock seconds between runs at least, 0.25
    int32_t sampleCount;           // 2048 (above 2048 counts as 2048, below 2 as 2)
    double pathColor[3];           // (0.15, 0.85, 1.0)
};

// An engine command for SetEngineControls.
struct EngineCommand {
    bool engineOn;
    double throttle;               // clamped to [0, 1]
    core::Vec3 direction;          // world axes; ignored when shorter than 1e-12
};

// [SECTION] Functions
PredictionSettings DefaultPredictionSettings();  // the values the shell sets when a mission starts

// The throttle of PredictTrajectory on its own: adds the frame's wall-clock seconds to the
// accumulator and tells whether a run is due (a reset asked for one, or the interval has passed).
// A shell that flies the copy elsewhere asks this each frame and starts the run when it is true.
bool PredictionRunDue(TrajectoryPrediction& prediction, const PredictionSettings& settings, double frameSeconds);

// `engineOffTime` is the world time at which a timed mission step hands the craft's engine back
// (EngineHandBackTime): under the modes that keep the craft's engine, the copy's engine goes off
// there, on a step that ends on it. +infinity when no step holds the engine.
void PredictTrajectory(const scene::SceneEnginePart& scene, uint64_t craftId, double frameSeconds,
                       const PredictionSettings& settings, TrajectoryPrediction& prediction,
                       double engineOffTime = std::numeric_limits<double>::infinity());

// Empties the prediction and asks for a run at the next call; horizonUsed keeps its value.
void ResetPrediction(TrajectoryPrediction& prediction);

const char* PredictionModeName(int32_t mode);      // "Coast", ...; "Unknown" for other values
const char* PredictionStatusName(int32_t status);  // "Horizon reached", ...; "Not generated" otherwise

// The body's central body: the body it flies about (FindFlightParent: its carrier or rails parent,
// else the innermost sphere of influence that holds it); null when none.
const scene::SceneBody* FindCentralBody(const scene::SceneEnginePart& scene, const scene::SceneBody& body);

// The body's PathSample at the scene world's present time.
PathSample MakePredictionSample(const scene::SceneEnginePart& scene, const scene::SceneBody& body);

// Sets the copy's engine record of the craft for the control mode.
void ApplyPredictionControls(scene::SceneEnginePart& scene, uint64_t craftId, int32_t mode);

// False when the body has no engine (not engine-linked, index outside the world's bodies, or no
// engine in that slot); otherwise sets engineOn, the clamped throttle and the direction (when given).
bool SetEngineControls(scene::SceneEnginePart& scene, uint64_t bodyId, const EngineCommand& command);

}  // namespace tavrin::engine::predict
