/*
 * Projects parts of the mission onto the screen as labels, event crosses and orbit rings for the
 * workspace to draw. BuildOverlayItems clears the list, rejects a viewport without area and then
 * adds the three kinds in turn, each up to its own limit. Labels and rings need a visible view in
 * the render scene, so that scene must be filled and the camera final beforehand. Vehicle colours
 * depend on counting the drawn vehicles in scene order, a rule that labels and markers share.
 */
#include "app/overlay_items.h"

#include <cmath>

#include "app/path_frame.h"
#include "engine/core/vec3.h"

namespace tavrin::app {

using engine::core::Vec3;
using engine::scene::SceneBody;
using engine::scene::SimulationScene;

// A full turn in 160 steps places the points 2.25 degrees apart.
static constexpr int32_t kOutlinePoints = 160;
static constexpr double kTwoPi = 6.283185307179586;

static bool IsVehicle(const SceneBody& body) { return body.physicsLinked && !body.gravitating; }

// Null when the body has no visible view, for instance because the views ran out. The pointer
// leads into renderScene and holds until that is refilled.
static const render::BodyView* DrawnView(const render::RenderScene& renderScene, uint64_t id) {
    for (int32_t i = 0; i < renderScene.bodyCount && i < render::kMaxBodyViews; ++i)
        if (renderScene.bodies[i].id == id && renderScene.bodies[i].visible) return &renderScene.bodies[i];
    return nullptr;
}

// Whether a drawn planet stands between the eye and this body: its label would otherwise float over
// the planet's face, far from the body's own trail and path, which go behind the limb.
static bool HiddenBehindPlanet(const SimulationScene& scene, const render::RenderScene& renderScene,
                               const render::CameraView& view, const SceneBody& body, const render::BodyView& drawn) {
    const Vec3 eye{view.eye[0], view.eye[1], view.eye[2]};
    const Vec3 point{drawn.position[0], drawn.position[1], drawn.position[2]};
    for (const SceneBody& other : scene.bodies) {
        // The body is not tested against itself, or a planet's own sphere could hide its label.
        if (other.id == body.id || !other.gravitating) continue;
        const render::BodyView* planet = DrawnView(renderScene, other.id);
        if (!planet) continue;
        const Vec3 centre{planet->position[0], planet->position[1], planet->position[2]};
        if (SphereHidesPoint(eye, point, centre, planet->radius)) return true;
    }
    return false;
}

// Vehicle labels go on the opposite vertical side of their point from the labels of other bodies,
// in the colour of their trail.
static void AddLabels(const SimulationScene& scene, const render::RenderScene& renderScene,
                      const render::CameraView& view, const ScreenViewport& viewport,
                      workspace::ViewOverlayItems& items) {
    int32_t vehicles = 0;
    for (const SceneBody& body : scene.bodies) {
        if (!body.hasVisual) continue;
        const bool vehicle = IsVehicle(body);
        double color[3] = {kOtherBodyLabelColor[0], kOtherBodyLabelColor[1], kOtherBodyLabelColor[2]};
        // Has to stay ahead of the tests that skip a label: a vehicle that is hidden or off the
        // screen still uses up its colour, or the later ones would change colour with the view.
        if (vehicle) TrailColorFor(body, vehicles, color);  // the cycle advances for every drawn vehicle
        const render::BodyView* drawn = DrawnView(renderScene, body.id);
        if (!drawn || !body.name[0] || items.labelCount >= workspace::kMaxViewLabels) continue;
        if (HiddenBehindPlanet(scene, renderScene, view, body, *drawn)) continue;
        float x = 0, y = 0, w = 0;
        if (!WorldToScreen(view, viewport, drawn->position[0], drawn->position[1], drawn->position[2], x, y, &w))
            continue;
        // The offset is applied to both x and y, so 0.7 of the disc's radius each way reaches its
        // edge on the diagonal, and 10 pixels more clear it. A radius of 2 at w = 100, with
        // projection[5] = 1.73 and a height of 900, gives about 10.9 + 10 = 20.9.
        float offset = 10.0f;
        // A planet's label clears its disc: the radius on screen is r * focal / w.
        if (!vehicle && w > 0.0f) offset = drawn->radius * 0.7f * view.projection[5] * 0.5f * viewport.height / w + 10.0f;
        // The label keeps what fits of the name, cut on a whole character.
        if (vehicle)
            workspace::AddViewLabel(items, body.name, x + offset, y - offset, color, true);
        else
            workspace::AddViewLabel(items, body.name, x + offset, y + offset + 4.0f, color, false);
    }
}

// The position among the drawn vehicles of the body with this id; -1 when it is not one.
static int32_t DrawnVehicleIndex(const SimulationScene& scene, uint64_t id) {
    int32_t index = 0;
    for (const SceneBody& body : scene.bodies) {
        // The same test that advances the colour cycle in AddLabels; the two must change together,
        // or crosses and labels of one vehicle differ in colour.
        if (!body.hasVisual || !IsVehicle(body)) continue;
        if (body.id == id) return index;
        index += 1;
    }
    return -1;
}

static void AddEventMarkers(const SimulationScene& scene, const render::CameraView& view, const EventRing& events,
                            int32_t pathFrame, const ScreenViewport& viewport, workspace::ViewOverlayItems& items) {
    const int32_t count = events.count < 0 ? 0 : (events.count > kEventRingCapacity ? kEventRingCapacity : events.count);
    // A full ring has its oldest entry at head, the next slot to be overwritten; one still filling
    // starts at 0. With a capacity of 8 and head at 3, a full ring is read 3 to 7, then 0 to 2.
    const int32_t oldest = count == kEventRingCapacity ? events.head : 0;
    for (int32_t k = 0; k < count && items.markerCount < workspace::kMaxViewMarkers; ++k) {
        const int32_t slot = (oldest + k) % kEventRingCapacity;
        const int32_t vehicle = DrawnVehicleIndex(scene, events.bodyIds[slot]);
        // Drops events of bodies that are no longer drawn vehicles. It also means that a body with
        // this id is in the scene, which the dereference of `body` below relies on.
        if (vehicle < 0) continue;
        const Vec3 p = ToPathFrame(events.entries[slot], scene, pathFrame);
        float x = 0, y = 0;
        if (!WorldToScreen(view, viewport, p.x, p.y, p.z, x, y)) continue;
        const SceneBody* body = engine::scene::FindSceneBody(scene, events.bodyIds[slot]);
        double color[3];
        // A copy, because TrailColorFor advances the counter it is given.
        int32_t cycle = vehicle;
        TrailColorFor(*body, cycle, color);
        workspace::AddViewMarker(items, x, y, color);
    }
}


// The conic of a body on rails around its centre, projected point by point.
static void AddOrbitOutline(const SimulationScene& scene, const SceneBody& body, const SceneBody& centre,
                            const render::CameraView& view, const ScreenViewport& viewport,
                            workspace::ViewOverlayItems& items) {
    const Vec3 r = body.position - centre.position;
    const Vec3 v = body.velocity - centre.velocity;
    // The normal of the orbit's plane. It is zero when the body moves straight towards or away
    // from the centre, and then there is no plane to draw in.
    const Vec3 h = engine::core::Cross(r, v);
    const double rLength = engine::core::Length(r), hLength = engine::core::Length(h);
    if (rLength == 0.0 || hLength == 0.0) return;
    // The starting values describe a circle through the present position. They stand for a body
    // that is not on ephemeris rails, or when mu is not positive.
    double p = rLength, e = 0.0;
    Vec3 periapsis = r / rLength;
    const double mu = scene.world.settings.gravitationalConstant * (body.mass + centre.mass);
    if (body.ephemerisRails && mu > 0.0) {
        // The eccentricity vector: it points from the centre to the periapsis and its length is e.
        const Vec3 eccentricity = engine::core::Cross(v, h) / mu - r / rLength;
        e = engine::core::Length(eccentricity);
        // The loop below goes a full turn, which only a closed orbit allows: from e = 1 on, the
        // divisor 1 + e cos(theta) reaches zero.
        if (e >= 0.99) return;
        // With p = 1.5 and e = 0.5 the distance below runs from 1 at periapsis to 3 on the far
        // side.
        p = hLength * hLength / mu;
        // In a nearly circular orbit the vector's direction is only rounding noise, so the angle
        // goes on being counted from the present position.
        if (e > 1e-9) periapsis = eccentricity / e;
    }
    const Vec3 q = engine::core::Cross(h / hLength, periapsis);
    // Asked for only after the early returns, so a rejected orbit takes up no ring.
    workspace::ViewRing* ring = workspace::AddViewRing(items, kOrbitOutlineColor);
    if (!ring) return;
    for (int32_t j = 0; j < kOutlinePoints; ++j) {
        const double theta = kTwoPi * j / kOutlinePoints;
        const double rho = p / (1.0 + e * std::cos(theta));
        const Vec3 point = centre.position + (periapsis * std::cos(theta) + q * std::sin(theta)) * rho;
        float x = 0, y = 0;
        // A point that does not project is still added, marked not visible, so the ring keeps its
        // full sequence of points.
        const bool visible = WorldToScreen(view, viewport, point.x, point.y, point.z, x, y);
        workspace::AddViewRingPoint(*ring, x, y, visible);
    }
}

void BuildOverlayItems(const SimulationScene& scene, const render::RenderScene& renderScene,
                       const render::CameraView& view, const EventRing& events, int32_t pathFrame,
                       const ScreenViewport& viewport, workspace::ViewOverlayItems& items) {
    workspace::ClearViewOverlayItems(items);
    items.viewX = viewport.x, items.viewY = viewport.y;
    items.viewWidth = viewport.width, items.viewHeight = viewport.height;
    // The negated comparisons reject NaN as well as zero. Returning here leaves `valid` as the
    // clearing set it.
    if (!(viewport.width > 0.0f) || !(viewport.height > 0.0f)) return;
    items.valid = true;
    AddLabels(scene, renderScene, view, viewport, items);
    AddEventMarkers(scene, view, events, pathFrame, viewport, items);
    for (const SceneBody& body : scene.bodies) {
        if (items.ringCount >= workspace::kMaxViewRings) break;
        // A ring needs both ends drawn: the body here and its parent two lines on.
        if (!body.hasVisual || !body.onRails || body.railsParentId == 0 || !DrawnView(renderScene, body.id)) continue;
        const SceneBody* centre = engine::scene::FindSceneBody(scene, body.railsParentId);
        if (!centre || !DrawnView(renderScene, centre->id)) continue;
        AddOrbitOutline(scene, body, *centre, view, viewport, items);
    }
}

}  // namespace tavrin::app
