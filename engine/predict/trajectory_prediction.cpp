// The predictor's run: throttle, horizon, sample plan and the flight of the copy.
#include "engine/predict/trajectory_prediction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/scene/event_schedule.h"

namespace tavrin::engine::predict {
namespace {

constexpr double kOneWeekSeconds = 604800.0;

// Disabled: everything a reset clears, but no run is asked for and the last mode stays on record.
void ClearPrediction(TrajectoryPrediction& p) {
    const int32_t mode = p.controlMode;
    ResetPrediction(p);
    p.refreshNow = false;
    p.controlMode = mode;
}

void AppendSample(TrajectoryPrediction& p, int32_t limit, const PathSample& sample) {
    if (p.count >= limit || p.count >= kMaxPredictionSamples) return;
    p.samples[p.count] = sample;
    p.positions[p.count] = sample.position;
    ++p.count;
}

// A longer horizon when the osculating orbit reaches far out or escapes.
double HorizonFromOrbit(const scene::SceneEnginePart& copy, const scene::SceneBody& craft, double horizon,
                        double apoapsisLimit) {
    const scene::SceneBody* central = FindCentralBody(copy, craft);
    if (central == nullptr || !central->gravitating) return horizon;
    const double s = core::LengthScale(copy.world.settings);
    const double mu = copy.world.settings.gravitationalConstant * central->mass * s * s * s;
    const core::Vec3 relativePosition = craft.position - central->position;
    const core::Vec3 relativeVelocity = craft.velocity - central->velocity;
    const double r = core::Length(relativePosition) * s;
    const double v = core::Length(relativeVelocity) * s;
    if (!(mu > 0.0) || !(r > 0.0)) return horizon;
    const double energy = v * v / 2.0 - mu / r;
    if (energy >= 0.0) return std::max(kOneWeekSeconds, horizon);
    const double a = -mu / (2.0 * energy);
    const double h = core::Length(core::Cross(relativeVelocity, relativePosition)) * s * s;
    const double e = std::sqrt(std::max(0.0, 1.0 - h * h / (a * mu)));
    if ((1.0 + e) * a > apoapsisLimit) {
        const double period = 2.0 * std::numbers::pi * std::sqrt(a * a * a / mu);
        return std::max(std::min(0.6 * period, kOneWeekSeconds), horizon);
    }
    return horizon;
}

// The smallest distance of the craft from a gravitating body of the copy, in that body's radii.
double NearestRadiusRatio(const scene::SceneEnginePart& copy, const scene::SceneBody& craft) {
    double ratio = 1e300;
    for (const scene::SceneBody& body : copy.bodies)
        if (body.gravitating && body.radius > 0.0)
            ratio = std::min(ratio, core::Length(craft.position - body.position) / body.radius);
    return ratio;
}

// The other party of the craft's first contact of the last step, when there is one.
bool FindCraftContact(const core::PhysicsWorld& world, int32_t craftIndex, int64_t& other) {
    if (craftIndex < 0 || craftIndex >= core::ActiveBodyCount(world)) return false;
    const int32_t count = std::clamp(world.contactCount, 0, core::kMaxContacts);
    for (int32_t i = 0; i < count; ++i) {
        const core::Contact& contact = world.contacts[i];
        if (contact.pointCount <= 0) continue;
        if (contact.bodyA == craftIndex) {
            other = static_cast<int64_t>(contact.other);
            return true;
        }
        // Only a pair names a body index in `other`; a surface contact names a gravity source's id,
        // which may well equal the craft's index by chance.
        if (contact.kind != core::ContactKind_Surface && contact.other == static_cast<uint64_t>(craftIndex)) {
            other = contact.bodyA;
            return true;
        }
    }
    return false;
}

}  // namespace

bool PredictionRunDue(TrajectoryPrediction& p, const PredictionSettings& settings, double frameSeconds) {
    p.refreshAccumulator += frameSeconds > 0.0 ? frameSeconds : 0.0;
    const double interval = std::max(0.4 * p.horizonUsed / 86400.0, settings.refreshInterval);
    return p.refreshNow || !(p.refreshAccumulator < interval);
}

void PredictTrajectory(const scene::SceneEnginePart& scene, uint64_t craftId, double frameSeconds,
                       const PredictionSettings& settings, TrajectoryPrediction& p, double engineOffTime) {
    if (!settings.enabled) {
        ClearPrediction(p);
        return;
    }
    if (!PredictionRunDue(p, settings, frameSeconds)) return;

    p.refreshAccumulator = 0.0;
    p.refreshNow = false;
    p.count = 0;
    p.hasPath = false;
    std::copy(settings.pathColor, settings.pathColor + 3, p.pathColor);
    p.startTime = p.fineInterval = p.coarseStep = p.endTime = p.span = 0.0;
    p.fineCount = 0;
    p.contactWith = 0;
    p.status = PredictionStatus_NotGenerated;
    p.controlMode = settings.controlMode;
    p.generatedAt = scene.world.settings.time;

    const int32_t n = std::clamp(settings.sampleCount, 2, kMaxPredictionSamples);
    // A horizon that is not a number predicts nothing; a huge one is cut to a year.
    double horizon =
        std::isnan(settings.horizon) ? 0.0 : std::clamp(settings.horizon, 0.0, kMaxPredictionHorizonSeconds);
    if (horizon == 0.0) {
        p.status = PredictionStatus_InvalidSource;
        return;
    }

    // Fly a copy: prediction must never move the live bodies.
    scene::SceneEnginePart copy = scene;
    ApplyPredictionControls(copy, craftId, settings.controlMode);
    // Coasting, the copy's engine is off from the start; only the modes that keep the burn end it.
    if (settings.controlMode != PredictionControlMode_ContinueBurn &&
        settings.controlMode != PredictionControlMode_CurrentControls)
        engineOffTime = std::numeric_limits<double>::infinity();
    copy.world.settings.integrator = core::IntegratorType::DormandPrince54;
    copy.world.propagator = {10.0, settings.tolerance, 0.001, 600.0, 50, false};
    std::fill(copy.world.nextStep, copy.world.nextStep + core::kMaxBodies, 0.0);
    copy.world.stepLimited = false;

    const scene::SceneBody* craft = scene::FindSceneBody(copy, craftId);
    if (craft == nullptr || !craft->physicsLinked) {
        p.status = PredictionStatus_InvalidSource;
        return;
    }
    if (settings.orbitHorizon)
        horizon = std::min(HorizonFromOrbit(copy, *craft, horizon, settings.apoapsisLimit),
                           kMaxPredictionHorizonSeconds);
    p.horizonUsed = horizon;

    // Sample plan: D fine samples C apart, then coarse samples about X apart.
    const double nearStep = std::max({std::isnan(settings.sampleSpacing) ? 0.0 : settings.sampleSpacing, 1e-6,
                                      horizon / kMaxPredictionNearSteps});
    const double fine = std::isfinite(settings.fineInterval) ? settings.fineInterval : 0.0;
    int32_t fineCount = 0;
    if (fine > 0.0 && nearStep > fine) {
        const double fineLength = std::isfinite(settings.fineLength) ? settings.fineLength : 0.0;
        const double fitting = std::floor(std::min(horizon, fineLength) / fine + 1e-9);
        const double wanted = std::min(static_cast<double>(n / 4), fitting);  // both within [.., 512]
        fineCount = wanted > 0.0 ? static_cast<int32_t>(wanted) : 0;
    }
    const double coarse =
        std::max((horizon - fineCount * fine) / (std::max(n - fineCount - 1, 1) * 0.6), nearStep);
    p.startTime = p.generatedAt;
    p.fineInterval = fine;
    p.fineCount = fineCount;
    p.coarseStep = coarse;
    p.endTime = p.generatedAt;

    AppendSample(p, n, MakePredictionSample(copy, *craft));
    core::Vec3 lastVelocity = craft->velocity;
    double lastOffset = 0.0;
    double tau = 0.0;
    while (tau < horizon) {
        if (p.count >= n) break;
        const int32_t countBefore = p.count;
        double step = fine;
        if (countBefore > fineCount) step = NearestRadiusRatio(copy, *craft) < 3.0 ? nearStep : std::min(600.0, coarse);
        double h = std::min(horizon - tau, step);
        // A timed step's burn ends inside this step: stop on its end and switch the engine off there.
        const double untilEngineOff = engineOffTime - p.generatedAt - tau;
        const bool engineGoesOff = untilEngineOff < h + scene::kEventTimeMargin;
        if (engineGoesOff) h = std::max(untilEngineOff, 0.0);
        if (h > 0.0) scene::AdvanceScene(copy, h);
        if (engineGoesOff) {
            if (core::EngineState* engine = scene::FindSceneEngine(copy, craftId)) engine->engineOn = false;
            engineOffTime = std::numeric_limits<double>::infinity();
        }
        tau += h;
        p.span = tau;
        p.endTime = p.generatedAt + tau;

        craft = scene::FindSceneBody(copy, craftId);
        if (craft == nullptr || !craft->physicsLinked) {
            p.status = PredictionStatus_InvalidSource;
            break;
        }
        int64_t other = 0;
        const bool contact = FindCraftContact(copy.world, craft->physicsIndex, other);
        const double speeds = core::Length(lastVelocity) * core::Length(craft->velocity);
        const bool turned = (n - p.count) > (horizon - tau) / coarse + 1.0 && speeds > 0.0 &&
                            core::Dot(lastVelocity, craft->velocity) / speeds < 0.99939;
        const bool due = countBefore <= fineCount || contact || turned || tau - lastOffset >= coarse - 1e-9 ||
                         tau >= horizon;
        if (!due) continue;
        if (p.count >= n || p.count >= kMaxPredictionSamples) break;
        AppendSample(p, n, MakePredictionSample(copy, *craft));
        lastOffset = tau;
        lastVelocity = craft->velocity;
        if (contact) {
            p.status = PredictionStatus_SurfaceContact;
            p.contactWith = other;
            break;
        }
    }
    if (p.status == PredictionStatus_NotGenerated)
        p.status = tau >= horizon - 1e-9 ? PredictionStatus_HorizonReached : PredictionStatus_SampleLimit;
    p.hasPath = p.count >= 2;
}

}  // namespace tavrin::engine::predict
