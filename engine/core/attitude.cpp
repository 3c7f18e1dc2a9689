#include "engine/core/attitude.h"

#include <algorithm>
#include <cmath>

namespace tavrin::engine::core {

constexpr double kSurfaceSpeedForRadialMetresPerSecond = 0.1;

bool AttitudeTargetDirection(const AttitudeCommand& command, const AttitudeReference& reference, Vec3 position,
                             Vec3 velocity, double timeOffset, double metresPerUnit, Vec3& direction) {
    Vec3 target{0.0, 0.0, 0.0};
    if (command.mode == AttitudeMode_Custom) {
        target = command.customDirection;
    } else {
        if (command.mode < AttitudeMode_Prograde || command.mode > AttitudeMode_SurfacePrograde) return false;
        // A source's state belongs to the end of the step; move it back to the moment of interest.
        const Vec3 p = reference.isSource ? reference.position - reference.velocity * timeOffset : reference.position;
        const Vec3 w = velocity - reference.velocity;
        const Vec3 r = position - p;
        const Vec3 h = Cross(r, w);
        switch (command.mode) {
            case AttitudeMode_Prograde: target = w; break;
            case AttitudeMode_Retrograde: target = -w; break;
            case AttitudeMode_Normal: target = h; break;
            case AttitudeMode_AntiNormal: target = -h; break;
            case AttitudeMode_RadialOut: target = r; break;
            case AttitudeMode_RadialIn: target = -r; break;
            default: {  // surface prograde: over the turning surface; radial out when nearly at rest
                const double scale = (std::isfinite(metresPerUnit) && metresPerUnit > 0.0) ? metresPerUnit : 1.0;
                target = w - Cross(reference.angularVelocity, r);
                if (Length(target) * scale < kSurfaceSpeedForRadialMetresPerSecond) target = r;
                break;
            }
        }
    }
    const double length = Length(target);
    if (!std::isfinite(length) || !(length > kMinDirectionLength)) return false;
    direction = target / length;
    return true;
}

TurnResult TurnTowards(Quat& orientation, Vec3 target, double gain, double maxRate, double dt) {
    const Vec3 forward = RotateByQuat(orientation, kBodyForward);
    const Vec3 c = Cross(forward, target);
    const double cLength = Length(c);
    const double angle = std::atan2(cLength, Dot(forward, target));
    TurnResult result{};
    if (!(angle > 1e-12) || !(dt > 0.0) || !(gain > 0.0) || !(maxRate > 0.0)) return result;
    // Pointing straight backwards the cross product has no direction: turn about the body's +Y.
    result.axis = cLength > 1e-9 ? c / cLength : NormalizeOrZero(RotateByQuat(orientation, kBodyUp));

    // Full rate until the remaining angle is maxRate / gain, then an exponential approach.
    const double slowAngle = maxRate / gain;
    double remaining;
    if (angle > slowAngle) {
        const double fullRateTime = (angle - slowAngle) / maxRate;
        if (dt <= fullRateTime) {
            remaining = angle - maxRate * dt;
            result.finalRate = maxRate;
        } else {
            remaining = slowAngle * std::exp(-gain * (dt - fullRateTime));
            result.finalRate = remaining * gain;
        }
    } else {
        remaining = angle * std::exp(-gain * dt);
        result.finalRate = remaining * gain;
    }
    result.angleTurned = angle - remaining;
    orientation = MultiplyQuat(QuatFromAxisAngle(result.axis, result.angleTurned), orientation);
    return result;
}

Vec3 AttitudeRateCommand(const StretchDrive& drive, double tau, const FlightState& state) {
    if (!drive.hasAttitude) return drive.startAngularVelocity;
    Vec3 target{};
    if (!AttitudeTargetDirection(drive.attitude, drive.reference, state.position, state.velocity, drive.span - tau,
                                 drive.metresPerUnit, target)) {
        return {0.0, 0.0, 0.0};
    }
    const Vec3 forward = RotateByQuat(state.orientation, kBodyForward);
    const Vec3 c = Cross(forward, target);
    const double cLength = Length(c);
    const double angle = std::atan2(cLength, Dot(forward, target));
    const double rate = std::min(angle * drive.gain, drive.maxRate);
    if (cLength > 1e-9) return c * (rate / cLength);
    if (Dot(forward, target) > 0.0) return c * drive.gain;  // aligned: a vanishing correction
    return NormalizeOrZero(RotateByQuat(state.orientation, kBodyUp)) * rate;
}

}  // namespace tavrin::engine::core
