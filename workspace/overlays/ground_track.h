// The ground track of one craft over the body it orbits, in latitude and longitude: the track flown
// (from the renderer's trail of the craft), the track predicted, the craft's present point and the
// sub-solar point. Rebuilt every frame by the shell after the trajectory predictor has run; read by
// the ground-track map and the presentation layout through the workspace snapshot.
//
// Angles are degrees; latitude and longitude of a vector v in a body's Y-up frame are
// asin(v.y / |v|) and atan2(v.z, -v.x).
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/predict/trajectory_prediction.h"
#include "engine/scene/simulation_scene.h"
#include "render/scene/render_scene.h"

namespace tavrin::workspace {

constexpr int32_t kGroundTrackPoints = 8193;   // a full trail of 8,192 plus the present point
constexpr int32_t kGroundTrackNameBytes = 64;
constexpr int32_t kGroundTrackPathBytes = 260;

struct GroundTrackPoint {
    float latitude;                    // degrees, -90 to 90
    float longitude;                   // degrees, -180 to 180
};

// A fresh record (a mission's start) is all zero.
struct GroundTrack {
    bool valid;                        // a central body was found for the craft this frame
    uint64_t body;                     // the central body the track is drawn over
    uint64_t craft;                    // written every frame, also when no track results
    char bodyName[kGroundTrackNameBytes];
    char craftName[kGroundTrackNameBytes];
    char mapTexturePath[kGroundTrackPathBytes];  // the central body's colour map, or empty
    bool positionValid;                // latitude, longitude and altitude hold the present position
    float latitude;
    float longitude;
    float altitude;                    // km above the central body's radius
    GroundTrackPoint flown[kGroundTrackPoints];
    int32_t flownCount;
    GroundTrackPoint predicted[kGroundTrackPoints];
    int32_t predictedCount;
    bool subSolarValid;
    float subSolarLatitude;
    float subSolarLongitude;
};

static_assert(std::is_trivially_copyable_v<GroundTrack>);

// Latitude and longitude (degrees) of a vector in a Y-up body frame; false for the zero vector.
bool LatitudeLongitudeOf(engine::core::Vec3 v, float& latitude, float& longitude);

// Rebuilds the track of `craftId`. `renderScene` gives the craft's trail (the k-th drawn body of the
// scene owns the k-th trail); `prediction` may be null (the track of a craft that is not the
// controlled one has no predicted part).
void ComputeGroundTrack(const engine::scene::SimulationScene& scene, uint64_t craftId,
                        const render::RenderScene& renderScene,
                        const engine::predict::TrajectoryPrediction* prediction, GroundTrack& track);

}  // namespace tavrin::workspace
