// The adaptive path: one body over one stretch with an embedded Runge-Kutta pair, thrust with a
// falling mass, and steering integrated as an orientation rate while the engine fires.
#include <algorithm>
#include <cmath>

#include "engine/core/world_step.h"

namespace tavrin::engine::core {

namespace {

// The derivative the pair samples, bound to one IntegrateAdaptive call.
struct AdaptiveDerivative {
    const StretchDrive& drive;
    const RigidBodyProperties& body;
    RigidBodyProperties& scratch;  // its mass follows the burn
    const WorldSettings& settings;
    const gravity::GravitySource* sources;
    int32_t sourceCount;

    void Evaluate(double tau, const FlightState& y, Vec3& acceleration, Quat& orientationRate) const {
        double mass = body.mass;
        if (drive.powered) {
            mass = std::max(drive.massAtStart - tau * drive.massFlow, 1e-9);
            scratch.mass = mass;
            scratch.inverseMass = 1.0 / mass;
        }
        Vec3 force = ForceAt(y.position, y.velocity, scratch, settings, sources, sourceCount, nullptr);
        if (drive.powered) {
            force += NormalizeOrZero(RotateByQuat(y.orientation, kBodyForward)) *
                     (drive.thrustNewtons / LengthScale(settings));
        }
        acceleration = force / mass;
        orientationRate = {0.0, 0.0, 0.0, 0.0};
        if (drive.powered) {
            const Vec3 omega = AttitudeRateCommand(drive, tau, y);
            const Quat q = QuatProduct({0.0, omega.x, omega.y, omega.z}, y.orientation);
            orientationRate = {0.5 * q.w, 0.5 * q.x, 0.5 * q.y, 0.5 * q.z};
        }
    }
};

Quat AddScaled(Quat q, Quat d, double k) { return {q.w + d.w * k, q.x + d.x * k, q.y + d.y * k, q.z + d.z * k}; }

struct TrialResult {
    FlightState state;
    double error;
};

// One trial step of the pair from y0 at time t over h. Every stage is evaluated afresh.
TrialResult EmbeddedRungeKuttaStep(const ButcherTableau& tableau, const FlightState& y0, double t, double h,
                                   double scale, bool withAttitude, const AdaptiveDerivative& derivative) {
    Vec3 v[kMaxTableauStages];
    Vec3 a[kMaxTableauStages];
    Quat q[kMaxTableauStages];
    for (int32_t i = 0; i < tableau.stages; ++i) {
        FlightState stage = y0;
        for (int32_t j = 0; j < i; ++j) {
            const double k = tableau.a[i][j];
            if (k == 0.0) continue;
            stage.position += v[j] * (h * k);
            stage.velocity += a[j] * (h * k);
            if (withAttitude) stage.orientation = AddScaled(stage.orientation, q[j], h * k);
        }
        v[i] = stage.velocity;
        derivative.Evaluate(t + tableau.c[i] * h, stage, a[i], q[i]);
    }
    TrialResult result{y0, 0.0};
    Vec3 errorVelocity{}, errorAcceleration{};
    Quat orientationSum{0.0, 0.0, 0.0, 0.0}, errorRate{0.0, 0.0, 0.0, 0.0};
    Vec3 positionSum{}, velocitySum{};
    for (int32_t i = 0; i < tableau.stages; ++i) {
        positionSum += v[i] * tableau.b[i];
        velocitySum += a[i] * tableau.b[i];
        errorVelocity += v[i] * tableau.e[i];
        errorAcceleration += a[i] * tableau.e[i];
        orientationSum = AddScaled(orientationSum, q[i], tableau.b[i]);
        errorRate = AddScaled(errorRate, q[i], tableau.e[i]);
    }
    result.state.position = y0.position + positionSum * h;
    result.state.velocity = y0.velocity + velocitySum * h;
    if (withAttitude) result.state.orientation = NormalizeQuat(AddScaled(y0.orientation, orientationSum, h));

    // Largest relative error in SI units, positions measured from the world origin.
    const double speed = std::max(Length(y0.velocity), Length(result.state.velocity)) * scale;
    const double distance = std::max(Length(y0.position), Length(result.state.position)) * scale;
    const double velocityTerm = std::fabs(h) * scale * Length(errorAcceleration) / std::max(speed, 0.001);
    const double positionTerm = std::fabs(h) * scale * Length(errorVelocity) / std::max(distance, 1.0);
    result.error = std::max(velocityTerm, positionTerm);
    if (withAttitude) result.error = std::max(result.error, 2.0 * std::fabs(h) * QuatLength(errorRate));
    return result;
}

// Step limits of one stretch, from the propagator settings.
struct StepLimits {
    double minStep;
    double maxStep;
    double tolerance;
    int32_t maxAttempts;
    double initialStep;
};

StepLimits MakeStepLimits(const PropagatorSettings& propagator) {
    StepLimits limits{};
    limits.minStep = std::max(propagator.minStepSeconds, 1e-9);
    limits.maxStep = std::max(propagator.maxStepSeconds, limits.minStep);
    limits.tolerance = propagator.accuracy > 0.0 ? propagator.accuracy : 1e-11;
    limits.maxAttempts = std::max(1, propagator.maxStepAttempts);
    limits.initialStep = std::max(std::min(propagator.initialStepSeconds, limits.maxStep), limits.minStep);
    if (!std::isfinite(limits.initialStep)) limits.initialStep = limits.minStep;
    return limits;
}

// Flies y over the whole stretch with step control; returns the last step proposal.
double FlyStretch(const ButcherTableau& tableau, const StepLimits& limits, double duration, double scale,
                  bool withAttitude, const AdaptiveDerivative& derivative, FlightState& y, bool& stepLimited,
                  int32_t* trialStepsLeft) {
    const double exponent = 1.0 / (tableau.errorOrder + 1);
    double h = limits.initialStep;
    double t = 0.0;
    while (t < duration) {
        const double remaining = duration - t;
        const bool outOfSteps = trialStepsLeft != nullptr && *trialStepsLeft <= 0;
        double s = outOfSteps ? remaining : std::min(remaining, h);
        int32_t attempts = 0;
        TrialResult trial{};
        for (;;) {
            trial = EmbeddedRungeKuttaStep(tableau, y, t, s, scale, withAttitude, derivative);
            attempts += 1;
            if (trialStepsLeft != nullptr) *trialStepsLeft -= 1;
            if (outOfSteps) {
                stepLimited = stepLimited || !(trial.error <= limits.tolerance);
                break;
            }
            const double factor = trial.error > 0.0 ? 0.9 * std::pow(limits.tolerance / trial.error, exponent) : 5.0;
            if (trial.error <= limits.tolerance) {
                const bool cutToEnd = s < 0.999 * h && s == remaining;
                if (!cutToEnd) h = std::max(std::min(s * std::min(std::max(factor, 1.0), 5.0), limits.maxStep), limits.minStep);
                break;
            }
            h = std::max(std::fmax(factor, 0.1) * s, limits.minStep);  // fmax: a NaN error shrinks the step
            const bool noStepsLeft = trialStepsLeft != nullptr && *trialStepsLeft <= 0;
            if (attempts >= limits.maxAttempts || s <= limits.minStep || h >= s || noStepsLeft) {
                stepLimited = true;
                break;
            }
            s = h;
        }
        y = trial.state;
        // Land exactly on the end: t + (duration - t) need not round to duration.
        t = (s == remaining) ? duration : t + s;
    }
    return h;
}

// The orientation and spin at the end of a stretch.
void FinishStretchAttitude(RigidBodyState& state, const StretchDrive& drive, const FlightState& y, double duration) {
    if (drive.powered) {
        state.orientation = y.orientation;
        state.angularVelocity = AttitudeRateCommand(drive, duration, y);
        state.angularAcceleration = {0.0, 0.0, 0.0};
        state.torque = {0.0, 0.0, 0.0};
    } else if (drive.hasAttitude) {
        Vec3 target{};
        if (AttitudeTargetDirection(drive.attitude, drive.reference, state.position, state.velocity,
                                    drive.span - duration, drive.metresPerUnit, target)) {
            const TurnResult turn = TurnTowards(state.orientation, target, drive.gain, drive.maxRate, duration);
            state.angularVelocity = turn.axis * turn.finalRate;
        } else {
            state.angularVelocity = {0.0, 0.0, 0.0};
        }
    } else {
        IntegrateOrientation(state, duration);
    }
}

}  // namespace

void IntegrateAdaptive(RigidBodyState& state, const RigidBodyProperties& properties, const WorldSettings& settings,
                       const gravity::GravitySource* sources, int32_t sourceCount, const StretchDrive& driveIn,
                       double duration, IntegratorType integrator, const PropagatorSettings& propagator,
                       double& nextStep, bool& stepLimited, int32_t* trialStepsLeft) {
    // A stretch that is not a finite positive length is not flown (an infinite one would never end).
    if (!(properties.inverseMass > 0.0) || !(duration > 0.0) || !std::isfinite(duration)) {
        state.acceleration = {0.0, 0.0, 0.0};
        state.force = {0.0, 0.0, 0.0};
        return;
    }
    const ButcherTableau& tableau =
        integrator == IntegratorType::Fehlberg78 ? Fehlberg78Tableau() : DormandPrince54Tableau();
    const double scale = LengthScale(settings);
    StretchDrive drive = driveIn;
    drive.startAngularVelocity = state.angularVelocity;
    drive.metresPerUnit = scale;
    RigidBodyProperties scratch = properties;
    const AdaptiveDerivative derivative{drive, properties, scratch, settings, sources, sourceCount};

    // Start-of-stretch diagnostics.
    Vec3 drag{};
    Vec3 force = ForceAt(state.position, state.velocity, properties, settings, sources, sourceCount, &drag);
    if (drive.powered) {
        force += NormalizeOrZero(RotateByQuat(state.orientation, kBodyForward)) * (drive.thrustNewtons / scale);
    }
    state.acceleration = force * properties.inverseMass;
    state.dragAcceleration = drag;

    // The orientation is integrated within the pair only while the engine fires, because only then
    // does it steer the thrust.
    FlightState y{state.position, state.velocity, NormalizeQuat(state.orientation)};
    nextStep = FlyStretch(tableau, MakeStepLimits(propagator), duration, scale, drive.powered, derivative, y,
                          stepLimited, trialStepsLeft);
    state.position = y.position;
    state.velocity = y.velocity;
    state.force = {0.0, 0.0, 0.0};
    FinishStretchAttitude(state, drive, y, duration);
}

}  // namespace tavrin::engine::core
