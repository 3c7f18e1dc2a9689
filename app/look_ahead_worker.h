// The look-aheads of the workspace (the predicted path and the closest approach) flown on a
// worker thread, so that a costly gravity field never stalls the window. Each look-ahead has a
// lane of its own: the frame posts a job (a copy of the scene's engine part and the settings)
// when the throttle says one is due and the lane is idle, and takes the finished result at a later
// frame. The frame never waits for a lane; it shows the newest result it has.
//
// A result is only taken when no reset came between the job's posting and its taking: every reset
// of a look-ahead asks for a new run (refreshNow), and a result that finds that request still
// standing belongs to the scene as it was before and is dropped.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/predict/closest_approach.h"
#include "engine/predict/trajectory_prediction.h"
#include "engine/scene/simulation_scene.h"

namespace tavrin::app {

struct PredictionJob {
    engine::scene::SceneEnginePart scene;
    uint64_t craftId;
    engine::predict::PredictionSettings settings;
    double horizonUsed;  // the throttle's interval follows the last horizon
    double engineOffTime;  // world time a timed step hands the engine back, +infinity when none
};

struct ApproachJob {
    engine::scene::SceneEnginePart scene;
    uint64_t craftId;
    uint64_t referenceBodyId;
    engine::predict::ClosestApproachSettings settings;
    std::vector<engine::core::SequenceStep> schedule;
    std::vector<engine::core::EventStatus> statuses;
};

// One look-ahead's lane: the job posted and not yet taken, whether the lane's thread is flying one,
// and the finished result waiting for the frame. The result is written by the lane's thread only
// while `busy`, and read by the frame only once `done`; the flags are guarded by the worker's lock.
template <typename Job, typename Result>
struct LookAheadLane {
    std::unique_ptr<Job> job;
    bool busy = false;
    bool done = false;
    std::unique_ptr<Result> result = std::make_unique<Result>();
    std::thread thread;
};

struct LookAheadWorker {
    std::mutex lock;
    std::condition_variable wake;      // a job was posted, or the worker is stopping
    std::condition_variable finished;  // a lane finished its job
    bool stopping = false;
    LookAheadLane<PredictionJob, engine::predict::TrajectoryPrediction> prediction;
    LookAheadLane<ApproachJob, engine::predict::ClosestApproach> approach;
};

struct LookAheadWorkerStop {
    void operator()(LookAheadWorker* worker) const;  // stops and joins both lanes, then frees
};
using LookAheadWorkerPtr = std::unique_ptr<LookAheadWorker, LookAheadWorkerStop>;

// Both lanes started and idle. Null when a thread cannot be started (the caller then flies the
// look-aheads on its own thread).
LookAheadWorkerPtr StartLookAheadWorker();

// The frame's side of one look-ahead: takes a finished result when it still belongs to the present
// run, then posts a job when the throttle says one is due and the lane is free. Settings that are
// off clear the look-ahead at once, as the synchronous call does.
void ScheduleTrajectoryPrediction(LookAheadWorker& worker, const engine::scene::SceneEnginePart& scene,
                                  uint64_t craftId, double frameSeconds,
                                  const engine::predict::PredictionSettings& settings,
                                  engine::predict::TrajectoryPrediction& prediction,
                                  double engineOffTime = std::numeric_limits<double>::infinity());
void ScheduleClosestApproach(LookAheadWorker& worker, const engine::scene::SceneEnginePart& scene, uint64_t craftId,
                             uint64_t referenceBodyId, double frameSeconds,
                             const engine::predict::ClosestApproachSettings& settings,
                             const std::vector<engine::core::SequenceStep>& schedule,
                             const std::vector<engine::core::EventStatus>& statuses,
                             engine::predict::ClosestApproach& result);

// Blocks until neither lane has a job posted or running. For tests and tools; the frame never calls it.
void WaitForLookAheadsIdle(LookAheadWorker& worker);

}  // namespace tavrin::app
