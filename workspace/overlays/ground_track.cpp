/*
 * Computes the track of a craft over the body it flies about, as latitude and longitude in that
 * body's rotating frame. ComputeGroundTrack picks the central body, then fills in the present
 * position and altitude, the flown points from the renderer's trail, the predicted points and the
 * point under the light source. Samples recorded about another body are left out, since their
 * rotating positions belong to a different surface. The result lands in the caller's GroundTrack,
 * whose flags say which parts may be read.
 */
#include "workspace/overlays/ground_track.h"

#include <algorithm>
#include <cmath>

#include "engine/core/quat.h"
#include "engine/core/text_field.h"
#include "engine/scene/flight_parent.h"
#include "workspace/core/angle_units.h"

namespace tavrin::workspace {

namespace {

using engine::core::Vec3;
using engine::predict::PathSample;
using engine::scene::SceneBody;
using engine::scene::SimulationScene;

// The craft's trail, or null: the k-th drawn body owns the k-th trail, while k stays below both 16
// and the renderer's body-view count.
const render::TrailRing* FindCraftTrail(const SimulationScene& scene, const SceneBody& craft,
                                        const render::RenderScene& renderScene) {
    const int32_t viewCount = std::clamp(renderScene.bodyCount, 0, render::kMaxBodyViews);
    int32_t drawnIndex = 0;
    for (const SceneBody& body : scene.bodies) {
        if (drawnIndex >= render::kMaxBodyViews || drawnIndex >= viewCount) return nullptr;
        // Compared by address, so `craft` must be the element of scene.bodies itself and not a
        // copy.
        if (&body == &craft) return body.hasVisual ? &renderScene.trails[drawnIndex] : nullptr;
        // Bodies without a visual take no trail. If the first body is drawn, the second is not and
        // the third is the craft, the craft has trail 1.
        if (body.hasVisual) drawnIndex += 1;
    }
    return nullptr;
}

int32_t TrailCount(const render::TrailRing& trail) {
    return std::clamp(trail.count, 0, render::kTrailCapacity);
}

// Returns false when the array is full or the position has no direction. The callers ignore that,
// so such points are simply skipped.
bool AddPoint(GroundTrackPoint* points, int32_t& count, Vec3 rotating) {
    if (count >= kGroundTrackPoints) return false;
    GroundTrackPoint point{};
    if (!LatitudeLongitudeOf(rotating, point.latitude, point.longitude)) return false;
    points[count++] = point;
    return true;
}

void AddFlownTrack(const render::TrailRing& trail, uint64_t centralId, GroundTrack& track) {
    const int32_t count = TrailCount(trail);
    const bool full = count >= render::kTrailCapacity;
    // Until the ring is full its oldest sample is in slot 0; after that it is at head. With head
    // at 5 the walk goes 5, 6 and so on to the last slot, then 0 to 4, which keeps the points in
    // time order.
    const int32_t first = full ? std::clamp(trail.head, 0, render::kTrailCapacity - 1) : 0;
    for (int32_t k = 0; k < count; ++k) {
        const PathSample& sample = trail.samples[(first + k) % render::kTrailCapacity];
        if (!sample.hasCentral || sample.centralBodyId != centralId) continue;
        AddPoint(track.flown, track.flownCount, sample.rotatingPosition);
    }
}

void AddPredictedTrack(const engine::predict::TrajectoryPrediction& prediction, uint64_t centralId,
                       GroundTrack& track) {
    if (!prediction.hasPath) return;
    const int32_t count = std::clamp(prediction.count, 0, engine::predict::kMaxPredictionSamples);
    for (int32_t i = 0; i < count; ++i) {
        const PathSample& sample = prediction.samples[i];
        if (!sample.hasCentral || sample.centralBodyId != centralId) continue;
        AddPoint(track.predicted, track.predictedCount, sample.rotatingPosition);
    }
}

// Uses the first light-emitting body in scene order other than the central one. Without one,
// subSolarValid stays false as ComputeGroundTrack set it.
void FindSubSolarPoint(const SimulationScene& scene, const SceneBody& central, GroundTrack& track) {
    for (const SceneBody& body : scene.bodies) {
        if (!body.emitsLight || body.id == central.id) continue;
        // Undoing the central body's rotation gives the direction as seen from its surface. Only
        // the direction matters, as LatitudeLongitudeOf divides the length out.
        const Vec3 local = engine::core::InverseRotateByQuat(central.orientation, body.position - central.position);
        track.subSolarValid = LatitudeLongitudeOf(local, track.subSolarLatitude, track.subSolarLongitude);
        return;
    }
}

}  // namespace

// The y axis is the pole and longitude 0 lies along -x: (-1, 0, 0) gives 0, 0, while (0, 0, 1)
// gives longitude 90 and (0, 1, 0) latitude 90.
bool LatitudeLongitudeOf(Vec3 v, float& latitude, float& longitude) {
    const double length = engine::core::Length(v);
    // Written as a negation so that a NaN length is turned away as well as zero.
    if (!(length > 0.0)) return false;
    // Rounding can push the ratio just past 1, where asin would return NaN.
    latitude = static_cast<float>(std::asin(std::clamp(v.y / length, -1.0, 1.0)) * kDegreesPerRadian);
    longitude = static_cast<float>(std::atan2(v.z, -v.x) * kDegreesPerRadian);
    return true;
}

void ComputeGroundTrack(const SimulationScene& scene, uint64_t craftId, const render::RenderScene& renderScene,
                        const engine::predict::TrajectoryPrediction* prediction, GroundTrack& track) {
    // Reset before any early return, so that a failed call leaves no old result marked as valid.
    // The names and angles are not cleared and mean something only while their flags are set.
    track.valid = false;
    track.positionValid = false;
    track.flownCount = 0;
    track.predictedCount = 0;
    track.subSolarValid = false;
    track.craft = craftId;

    const SceneBody* craft = craftId != 0 ? engine::scene::FindSceneBody(scene, craftId) : nullptr;
    // A gravitating body is not treated as a craft and gets no track.
    if (!craft || craft->gravitating) return;
    const render::TrailRing* trail = FindCraftTrail(scene, *craft, renderScene);
    // The body the craft flies about now, by the rule every view follows; the trail's newest sample
    // may be a few frames old and name the body the craft has just left.
    const SceneBody* central = engine::scene::FindFlightParent(scene, *craft);
    if (!central) return;

    track.valid = true;
    track.body = central->id;
    engine::core::CopyTextField(track.bodyName, sizeof track.bodyName, central->name);
    engine::core::CopyTextField(track.craftName, sizeof track.craftName, craft->name);
    const auto& colourMap = central->textures[engine::scene::SceneTextureSlot_Albedo];
    const bool hasMap = central->hasVisual && colourMap.present;
    engine::core::CopyTextField(track.mapTexturePath, sizeof track.mapTexturePath, hasMap ? colourMap.path : "");

    const Vec3 local = engine::core::InverseRotateByQuat(central->orientation, craft->position - central->position);
    const double distance = engine::core::Length(local);
    if (distance > 0.0 && LatitudeLongitudeOf(local, track.latitude, track.longitude)) {
        track.positionValid = true;
        // Height over a sphere of the body's radius, or distance from its centre if it does not
        // gravitate. With 1000 metres per unit, distance 6771 and radius 6371 give 400 * 1000 /
        // 1000 = 400 kilometres.
        const double radius = central->gravitating ? central->radius : 0.0;
        const double metresPerUnit = scene.world.settings.metresPerUnit;
        const double scale = metresPerUnit > 0.0 ? metresPerUnit : 1.0;
        track.altitude = static_cast<float>((distance - radius) * scale / 1000.0);
    }

    if (trail) AddFlownTrack(*trail, central->id, track);
    // The present position goes in after the trail, so that the flown line reaches the craft.
    // Without a trail it is the only flown point.
    if (track.positionValid && track.flownCount < kGroundTrackPoints) {
        track.flown[track.flownCount++] = {track.latitude, track.longitude};
    }
    if (prediction) AddPredictedTrack(*prediction, central->id, track);
    FindSubSolarPoint(scene, *central, track);
}

}  // namespace tavrin::workspace
