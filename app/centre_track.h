// Where the mission's centre body was at each recorded sample: the ephemeris export places every
// sample about the centre as it stood at that sample's own time, not where it stands when the file
// is written (a centre that moves, such as the Earth about the Earth-Moon barycentre, would
// otherwise shift every line but the last). One point per whole second the recorder sampled,
// sorted by time; a re-run samples the same seconds again and replaces them.
#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/vec3.h"

namespace tavrin::app {

struct CentreTrackPoint {
    double time;                        // s of mission clock
    engine::core::Vec3 position;        // m, scene inertial frame
    engine::core::Vec3 velocity;        // m/s
};

// Kept well above a recording's 100,000 seconds; past it the earliest eighth goes at once, so that a
// long flight moves the track once in 25,000 samples, not at every one (between 175,000 and 200,000
// points then stay).
inline constexpr size_t kMaxCentreTrackPoints = 200000;
inline constexpr size_t kCentreTrackDropPoints = kMaxCentreTrackPoints / 8;

struct CentreTrack {
    std::vector<CentreTrackPoint> points;
};

// Adds the centre's state at `time`, replacing a point already at that time.
void NoteCentreState(CentreTrack& track, double time, const engine::core::Vec3& position,
                     const engine::core::Vec3& velocity);

// The centre's state at `time`: the point at that time, else the straight line between the two
// around it; false outside the points (the caller keeps its present state).
bool CentreStateAt(const CentreTrack& track, double time, engine::core::Vec3& position, engine::core::Vec3& velocity);

}  // namespace tavrin::app
