/*
 * Turns the scene's visible bodies into a fixed-size set of map entries, each with a marker and at
 * most one path. BuildOrbitOverlays empties the set, then chooses for each body between a sampled
 * circular rail orbit and a copy of the predicted path. Rail samples come from
 * RailOrbitPositionAt, which climbs the parent chain by recursion and adds each circle's offset on
 * the way back, so a moon's path includes its planet's motion over the period. The visiting list
 * belongs to one climb and has to start empty for every sample.
 */
#include "workspace/overlays/orbit_overlays.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/core/text_field.h"

namespace tavrin::workspace {

namespace {

using engine::core::Vec3;
using engine::scene::SceneBody;
using engine::scene::SimulationScene;

constexpr double kDirectionEpsilon = 1e-12;
const double kDefaultOverlayColor[3] = {0.7, 0.8, 0.9};
const double kRailPathColor[3] = {0.95, 0.72, 0.28};

// A parent id of 0 counts as no parent: without a centre to circle, the body stays at its stored
// position.
bool HasCircularRails(const SceneBody& body) {
    return body.onRails && body.railsEnabled && body.onCircularOrbit && body.railsParentId != 0;
}

// A NaN length fails the comparison too, so it also ends in the fallback.
Vec3 UnitOr(Vec3 v, Vec3 fallback) {
    const double length = engine::core::Length(v);
    return length > kDirectionEpsilon ? v / length : fallback;
}

bool IsVisiting(const RailVisitList& visiting, uint64_t id) {
    const int32_t count = std::clamp(visiting.count, 0, 8);
    for (int32_t i = 0; i < count; ++i) {
        if (visiting.ids[i] == id) return true;
    }
    return false;
}

// The order of the tests decides for bodies of several kinds: a gravitating body that emits light
// gets 7.0, not 6.0.
float MarkerSizeOf(const SceneBody& body) {
    if (body.emitsLight) return 7.0f;
    if (body.physicsLinked) return 5.5f;
    if (body.gravitating) return 6.0f;
    return 4.5f;
}

// The vehicle test comes first, so a controlled craft that is on rails is still classed as a
// vehicle.
int32_t OverlayClassOf(const SceneBody& body, uint64_t controlledCraftId) {
    if (body.id == controlledCraftId || body.physicsLinked) return OverlayClass_Vehicle;
    if (body.gravitating || (body.onRails && body.railsEnabled) || body.emitsLight) return OverlayClass_Body;
    return OverlayClass_Other;
}

void CopyPredictedPath(const render::PredictionView& prediction, OrbitOverlay& overlay) {
    // Bounded by the source's capacity and then by the entry's; samples past the 1,024th are
    // dropped from the far end of the path.
    const int32_t count = std::min(std::clamp(prediction.count, 0, render::kMaxPredictionPoints),
                                   kOrbitOverlayPathPoints);
    overlay.pathKind = OverlayPathKind_Predicted;
    std::memcpy(overlay.pathColor, prediction.pathColor, sizeof overlay.pathColor);
    // The samples keep world positions; the drawable points may be remapped into a display frame.
    for (int32_t i = 0; i < count; ++i) overlay.path[i] = prediction.samples[i].position;
    overlay.pathCount = count;
    overlay.pathValid = count >= 2;
}

}  // namespace

OrbitOverlay MakeOrbitOverlay() {
    OrbitOverlay overlay{};
    std::memcpy(overlay.color, kDefaultOverlayColor, sizeof overlay.color);
    overlay.markerSize = 5.0f;
    overlay.overlayClass = OverlayClass_Other;
    std::memcpy(overlay.pathColor, kDefaultOverlayColor, sizeof overlay.pathColor);
    overlay.pathKind = OverlayPathKind_None;
    return overlay;
}

void ResetOrbitOverlaySet(OrbitOverlaySet& set) {
    // The zero fill already means class Other and path kind None, so only the non-zero defaults
    // are written afterwards. A new non-zero default has to be added here and in MakeOrbitOverlay.
    std::memset(static_cast<void*>(&set), 0, sizeof set);
    for (OrbitOverlay& entry : set.entries) {
        std::memcpy(entry.color, kDefaultOverlayColor, sizeof entry.color);
        entry.markerSize = 5.0f;
        std::memcpy(entry.pathColor, kDefaultOverlayColor, sizeof entry.pathColor);
    }
    set.lengthScale = 1.0;
}

Vec3 RailOrbitPositionAt(const SimulationScene& scene, uint64_t bodyId, double time, RailVisitList& visiting) {
    if (IsVisiting(visiting, bodyId)) return {};
    const SceneBody* body = engine::scene::FindSceneBody(scene, bodyId);
    if (!body) return {};
    // The climb ends here for an ancestor without a circular rail: its present position is used
    // whatever `time` asks for.
    if (!HasCircularRails(*body)) return body->position;
    // A parent chain deeper than the list can follow is cut off at the body's present place.
    if (visiting.count < 0 || visiting.count >= 8) return body->position;

    // The id is on the list only while its ancestors are being resolved, and the list goes back as
    // it came. If A circles B and B circles A, the second meeting with A returns the origin and
    // ends the recursion.
    visiting.ids[visiting.count++] = bodyId;
    const Vec3 parent = RailOrbitPositionAt(scene, body->railsParentId, time, visiting);
    visiting.count -= 1;

    // With rate 0.5, phase 0 and time pi the angle is pi/2, so the body lies one radius from its
    // parent along `across`. For the fallback normal +Y and reference +X that direction is -Z.
    const double angle = time * body->orbitRate + body->orbitPhase;
    const Vec3 normal = UnitOr(body->orbitNormal, {0.0, 1.0, 0.0});
    const Vec3 reference = UnitOr(body->orbitReferenceDirection, {1.0, 0.0, 0.0});
    // A reference parallel to the normal gives a zero cross product, which is when this fallback
    // applies.
    const Vec3 across = UnitOr(engine::core::Cross(normal, reference), {0.0, 0.0, 1.0});
    return parent + body->orbitRadius * (std::cos(angle) * reference + std::sin(angle) * across);
}

void BuildRailOrbitPath(const SimulationScene& scene, const SceneBody& body, int32_t sampleCount,
                        OrbitOverlay& overlay) {
    // Written as negated comparisons so that NaN is refused as well. The rate is a divisor below,
    // and returning here leaves the entry's path untouched.
    if (!HasCircularRails(body) || !(std::fabs(body.orbitRate) > 1e-12) || !(body.orbitRadius > 0.0)) return;
    overlay.pathCount = 0;
    overlay.pathValid = false;
    overlay.pathKind = OverlayPathKind_RailOrbit;
    std::memcpy(overlay.pathColor, kRailPathColor, sizeof overlay.pathColor);

    // The floor of 16 also keeps the divisor n - 1 from reaching zero.
    const int32_t n = std::max(std::min(sampleCount, kOrbitOverlayPathPoints), 16);
    const double period = 2.0 * std::numbers::pi / std::fabs(body.orbitRate);
    const double now = scene.world.settings.time;
    for (int32_t i = 0; i < n && overlay.pathCount < kOrbitOverlayPathPoints; ++i) {
        RailVisitList visiting{};
        // Dividing by n - 1 puts the last sample a whole period after the first: with n = 384, i =
        // 383 gives exactly 1. The path closes if the parent stands still; a moving parent shifts
        // its end.
        const double t = now + (static_cast<double>(i) / static_cast<double>(n - 1)) * period;
        overlay.path[overlay.pathCount++] = RailOrbitPositionAt(scene, body.id, t, visiting);
    }
    overlay.pathValid = overlay.pathCount > 1;
}

void BuildOrbitOverlays(const SimulationScene& scene, uint64_t controlledCraftId,
                        const render::PredictionView& prediction, const int32_t& railSampleCount,
                        OrbitOverlaySet& set) {
    // Rebuilt in place from a fresh set, so nothing of the previous frame survives.
    ResetOrbitOverlaySet(set);
    // Set after the reset, which would otherwise put back time 0 and scale 1.0.
    set.time = scene.world.settings.time;
    set.lengthScale = engine::core::LengthScale(scene.world.settings);

    for (const SceneBody& body : scene.bodies) {
        if (!body.hasVisual) continue;
        // Bodies without a visual use no slot; from the 17th drawn body on, the rest are left out
        // in scene order.
        if (set.count >= kMaxOrbitOverlays) break;
        OrbitOverlay& entry = set.entries[set.count++];
        entry.object = body.id;
        engine::core::CopyTextField(entry.name, sizeof entry.name, body.name);
        entry.position = body.position;
        for (int32_t c = 0; c < 3; ++c) entry.color[c] = static_cast<double>(body.color[c]);
        entry.markerSize = MarkerSizeOf(body);
        entry.overlayClass = OverlayClassOf(body, controlledCraftId);
        // Rails win over the prediction. A railed body whose rate or radius is unusable keeps path
        // kind None; the prediction is not tried for it.
        if (HasCircularRails(body)) {
            BuildRailOrbitPath(scene, body, railSampleCount, entry);
        } else if (body.id == controlledCraftId && body.physicsLinked && prediction.hasPath &&
                   prediction.count >= 2) {
            CopyPredictedPath(prediction, entry);
        }
    }
}

}  // namespace tavrin::workspace
