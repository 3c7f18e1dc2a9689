#include "app/centre_track.h"

#include <algorithm>
#include <cmath>

namespace tavrin::app {

namespace {

// Sample times fall on whole seconds up to the rounding of the sub-steps that end there.
constexpr double kSameTimeSeconds = 1e-6;

bool EarlierThan(const CentreTrackPoint& point, double time) { return point.time < time - kSameTimeSeconds; }

}  // namespace

void NoteCentreState(CentreTrack& track, double time, const engine::core::Vec3& position,
                     const engine::core::Vec3& velocity) {
    if (!std::isfinite(time)) return;
    std::vector<CentreTrackPoint>& points = track.points;
    const auto at = std::lower_bound(points.begin(), points.end(), time, EarlierThan);
    if (at != points.end() && std::fabs(at->time - time) <= kSameTimeSeconds) {
        *at = {time, position, velocity};
        return;
    }
    points.insert(at, {time, position, velocity});
    if (points.size() > kMaxCentreTrackPoints) {
        const size_t drop = points.size() - kMaxCentreTrackPoints + kCentreTrackDropPoints;
        points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(drop));
    }
}

bool CentreStateAt(const CentreTrack& track, double time, engine::core::Vec3& position, engine::core::Vec3& velocity) {
    const std::vector<CentreTrackPoint>& points = track.points;
    if (points.empty() || !std::isfinite(time)) return false;
    const auto after = std::lower_bound(points.begin(), points.end(), time, EarlierThan);
    if (after != points.end() && std::fabs(after->time - time) <= kSameTimeSeconds) {
        position = after->position;
        velocity = after->velocity;
        return true;
    }
    if (after == points.begin() || after == points.end()) return false;
    const CentreTrackPoint& before = *(after - 1);
    const double span = after->time - before.time;
    const double f = span > 0.0 ? (time - before.time) / span : 0.0;
    position = before.position + (after->position - before.position) * f;
    velocity = before.velocity + (after->velocity - before.velocity) * f;
    return true;
}

}  // namespace tavrin::app
