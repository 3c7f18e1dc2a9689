#include "engine/predict/encounter_fit.h"

#include <algorithm>
#include <cmath>

namespace tavrin::engine::predict {
namespace {

using core::Vec3;

// The Hermite curve through (p0, v0) and (p1, v1) over a span h, at u in [0, 1]: position and velocity.
void Hermite(Vec3 p0, Vec3 v0, Vec3 p1, Vec3 v1, double h, double u, Vec3& position, Vec3& velocity) {
    const double u2 = u * u, u3 = u2 * u;
    position = p0 * (2.0 * u3 - 3.0 * u2 + 1.0) + v0 * (h * (u3 - 2.0 * u2 + u)) + p1 * (3.0 * u2 - 2.0 * u3) +
               v1 * (h * (u3 - u2));
    velocity = (p0 - p1) * ((6.0 * u2 - 6.0 * u) / h) + v0 * (3.0 * u2 - 4.0 * u + 1.0) + v1 * (3.0 * u2 - 2.0 * u);
}

double RelativeClosingRate(const EncounterSample& a, const EncounterSample& b, double u) {
    const double h = b.offset - a.offset;
    Vec3 position, velocity;
    Hermite(a.craftPosition - a.otherPosition, a.craftVelocity - a.otherVelocity, b.craftPosition - b.otherPosition,
            b.craftVelocity - b.otherVelocity, h, u, position, velocity);
    return core::Dot(position, velocity);
}

// The nearest point of the straight line p + v s to the origin for s in [0, h].
double StraightLineMiss(Vec3 p, Vec3 v, double h) {
    const double speed2 = core::LengthSquared(v);
    const double s = speed2 > 0.0 ? std::clamp(-core::Dot(p, v) / speed2, 0.0, h) : 0.0;
    return core::Length(p + v * s);
}

}  // namespace

double ClosingRate(const EncounterSample& sample) {
    return core::Dot(sample.craftPosition - sample.otherPosition, sample.craftVelocity - sample.otherVelocity);
}

EncounterSample InterpolateEncounter(const EncounterSample& a, const EncounterSample& b, double offset) {
    const double h = b.offset - a.offset;
    if (!(h > 0.0)) return a;
    const double u = std::clamp((offset - a.offset) / h, 0.0, 1.0);
    EncounterSample at{};
    at.offset = offset;
    Hermite(a.craftPosition, a.craftVelocity, b.craftPosition, b.craftVelocity, h, u, at.craftPosition,
            at.craftVelocity);
    Hermite(a.otherPosition, a.otherVelocity, b.otherPosition, b.otherVelocity, h, u, at.otherPosition,
            at.otherVelocity);
    return at;
}

bool FindPerpendicularMoment(const EncounterSample& a, const EncounterSample& b, EncounterSample& closest) {
    const double h = b.offset - a.offset;
    if (!(h > 0.0) || !(ClosingRate(a) < 0.0) || !(ClosingRate(b) > 0.0)) return false;
    // Bisection keeps the closing-to-parting bracket whatever the curve's shape; 64 halvings take a
    // span of seconds far below the clock's resolution.
    double low = 0.0, high = 1.0;
    for (int i = 0; i < 64 && high - low > 0.0; ++i) {
        const double middle = 0.5 * (low + high);
        if (middle <= low || middle >= high) break;
        (RelativeClosingRate(a, b, middle) < 0.0 ? low : high) = middle;
    }
    closest = InterpolateEncounter(a, b, a.offset + 0.5 * (low + high) * h);
    return true;
}

double EncounterLowerBound(const EncounterSample& a, const EncounterSample& b) {
    const double h = std::max(b.offset - a.offset, 0.0);
    const Vec3 relativeA = a.craftVelocity - a.otherVelocity;
    const Vec3 relativeB = b.craftVelocity - b.otherVelocity;
    const double forward = StraightLineMiss(a.craftPosition - a.otherPosition, relativeA, h);
    const double backward = StraightLineMiss(b.craftPosition - b.otherPosition, relativeB * -1.0, h);
    // Flown for s seconds, the path leaves its straight line by at most s times the largest change of
    // relative velocity on the way; half as much again covers a change that is not monotonic.
    const double bend = 1.5 * core::Length(relativeB - relativeA) * h;
    return std::max(forward, backward) - bend;
}

}  // namespace tavrin::engine::predict
