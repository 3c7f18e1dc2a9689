#include "app/look_ahead_worker.h"

#include <cstdio>
#include <system_error>
#include <utility>

namespace tavrin::app {

using engine::predict::ClosestApproach;
using engine::predict::TrajectoryPrediction;

namespace {

void RunPredictionLane(LookAheadWorker* worker) {
    std::unique_lock<std::mutex> hold(worker->lock);
    for (;;) {
        worker->wake.wait(hold, [worker] { return worker->stopping || worker->predictionJob != nullptr; });
        if (worker->stopping) return;
        std::unique_ptr<PredictionJob> job = std::move(worker->predictionJob);
        worker->predictionBusy = true;
        TrajectoryPrediction& out = *worker->predictionResult;
        hold.unlock();
        // The run starts afresh from the job's state: only the horizon of the last run carries over.
        out.horizonUsed = job->horizonUsed;
        out.refreshNow = true;
        engine::predict::PredictTrajectory(job->scene, job->craftId, 0.0, job->settings, out);
        job.reset();  // the scene copy goes before the lock is taken again
        hold.lock();
        worker->predictionBusy = false;
        worker->predictionDone = true;
        worker->finished.notify_all();
    }
}

void RunApproachLane(LookAheadWorker* worker) {
    std::unique_lock<std::mutex> hold(worker->lock);
    for (;;) {
        worker->wake.wait(hold, [worker] { return worker->stopping || worker->approachJob != nullptr; });
        if (worker->stopping) return;
        std::unique_ptr<ApproachJob> job = std::move(worker->approachJob);
        worker->approachBusy = true;
        hold.unlock();
        ClosestApproach out{};
        out.refreshNow = true;
        engine::predict::FindClosestApproach(job->scene, job->craftId, job->referenceBodyId, 0.0, job->settings,
                                             job->schedule, job->statuses, out);
        job.reset();
        hold.lock();
        worker->approachResult = out;
        worker->approachBusy = false;
        worker->approachDone = true;
        worker->finished.notify_all();
    }
}

}  // namespace

void LookAheadWorkerStop::operator()(LookAheadWorker* worker) const {
    if (worker == nullptr) return;
    {
        std::lock_guard<std::mutex> hold(worker->lock);
        worker->stopping = true;
    }
    worker->wake.notify_all();
    if (worker->predictionThread.joinable()) worker->predictionThread.join();
    if (worker->approachThread.joinable()) worker->approachThread.join();
    delete worker;
}

LookAheadWorkerPtr StartLookAheadWorker() {
    LookAheadWorkerPtr worker(new LookAheadWorker{});
    worker->predictionResult = std::make_unique<TrajectoryPrediction>();
    engine::predict::ResetPrediction(*worker->predictionResult);
    try {
        worker->predictionThread = std::thread(RunPredictionLane, worker.get());
        worker->approachThread = std::thread(RunApproachLane, worker.get());
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "[LookAhead] No worker thread (%s); the look-aheads run in the frame.\n", error.what());
        return nullptr;  // the deleter joins whichever lane did start
    }
    return worker;
}

void ScheduleTrajectoryPrediction(LookAheadWorker& worker, const engine::scene::SceneEnginePart& scene,
                                  uint64_t craftId, double frameSeconds,
                                  const engine::predict::PredictionSettings& settings, TrajectoryPrediction& prediction) {
    bool idle = false;
    {
        std::lock_guard<std::mutex> hold(worker.lock);
        if (worker.predictionDone) {
            worker.predictionDone = false;
            // A reset since the posting has asked for a new run (posting clears that request, and
            // nothing else does while the look-ahead is on): the result belongs to the old scene.
            if (settings.enabled && !prediction.refreshNow) {
                // The throttle's state is the frame's own: it has counted since the job was posted.
                const double accumulated = prediction.refreshAccumulator;
                prediction = *worker.predictionResult;
                prediction.refreshAccumulator = accumulated;
                prediction.refreshNow = false;
            }
        }
        idle = worker.predictionJob == nullptr && !worker.predictionBusy;
    }
    if (!settings.enabled) {
        // Cleared at once; a run still under way is dropped when it comes back (see above).
        engine::predict::PredictTrajectory(scene, craftId, frameSeconds, settings, prediction);
        return;
    }
    if (!engine::predict::PredictionRunDue(prediction, settings, frameSeconds) || !idle) return;
    auto job = std::make_unique<PredictionJob>(PredictionJob{scene, craftId, settings, prediction.horizonUsed});
    prediction.refreshAccumulator = 0.0;
    prediction.refreshNow = false;
    {
        std::lock_guard<std::mutex> hold(worker.lock);
        worker.predictionJob = std::move(job);
    }
    worker.wake.notify_all();
}

void ScheduleClosestApproach(LookAheadWorker& worker, const engine::scene::SceneEnginePart& scene, uint64_t craftId,
                             uint64_t referenceBodyId, double frameSeconds,
                             const engine::predict::ClosestApproachSettings& settings,
                             const std::vector<engine::core::SequenceStep>& schedule,
                             const std::vector<engine::core::EventStatus>& statuses, ClosestApproach& result) {
    bool idle = false;
    {
        std::lock_guard<std::mutex> hold(worker.lock);
        if (worker.approachDone) {
            worker.approachDone = false;
            if (settings.enabled && !result.refreshNow) {
                const double accumulated = result.refreshAccumulator;
                result = worker.approachResult;
                result.refreshAccumulator = accumulated;
                result.refreshNow = false;
            }
        }
        idle = worker.approachJob == nullptr && !worker.approachBusy;
    }
    if (!settings.enabled) {
        engine::predict::FindClosestApproach(scene, craftId, referenceBodyId, frameSeconds, settings, schedule, statuses,
                                             result);
        return;
    }
    if (!engine::predict::ClosestApproachSearchDue(result, settings, frameSeconds) || !idle) return;
    auto job = std::make_unique<ApproachJob>(ApproachJob{scene, craftId, referenceBodyId, settings, schedule, statuses});
    result.refreshAccumulator = 0.0;
    result.refreshNow = false;
    {
        std::lock_guard<std::mutex> hold(worker.lock);
        worker.approachJob = std::move(job);
    }
    worker.wake.notify_all();
}

void WaitForLookAheadsIdle(LookAheadWorker& worker) {
    std::unique_lock<std::mutex> hold(worker.lock);
    worker.finished.wait(hold, [&worker] {
        return worker.predictionJob == nullptr && !worker.predictionBusy && worker.approachJob == nullptr &&
               !worker.approachBusy;
    });
}

}  // namespace tavrin::app
