/*
 * Turns the state of a running mission into a camera and a filled render scene, and hands both to
 * the renderer. Creation makes the renderer and chooses the opening focus, distance and angle.
 * Each frame then has two halves: PrepareMissionView refills light, bodies, trails and path, moves
 * the camera to the followed body and builds the screen items; DrawMissionView takes the returned
 * camera, adds the stars for its eye and draws. Both work on mission.renderScene, so the first
 * half must have run for the frame the second one draws.
 */
#include "app/mission_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/overlay_items.h"
#include "app/path_frame.h"
#include "app/scene_geometry.h"
#include "engine/core/quat.h"
#include "engine/core/text_field.h"
#include "workspace/core/snapshot.h"

namespace tavrin::app {

using engine::core::Vec3;
using engine::scene::SceneBody;

// A slot that is absent or has an empty path is disabled and its path cleared, so the reused
// render scene keeps no texture path of the body that held this place before.
static void CopySlot(render::TextureSlot& slot, const engine::scene::ScenePath& path) {
    slot.enabled = path.present && path.path[0] != 0;
    engine::core::CopyTextField(slot.path, sizeof slot.path, slot.enabled ? path.path : "");
}

// Tries the current view's body, then the controlled craft, then the reference body. A view that
// names no body in the scene falls through to the next choice; the result is null when none of the
// three is found.
static const SceneBody* FollowedBody(const MissionRuntime& mission) {
    const engine::scene::SimulationScene& scene = mission.scene;
    if (scene.currentView >= 0 && scene.currentView < static_cast<int32_t>(scene.views.size()))
        if (const SceneBody* body = engine::scene::FindSceneBody(scene, scene.views[scene.currentView].bodyId)) return body;
    if (const SceneBody* craft = engine::scene::FindSceneBody(scene, mission.controlledCraftId)) return craft;
    return engine::scene::FindSceneBody(scene, mission.referenceBodyId);
}

void CreateMissionView(MissionView& view, const MissionRuntime& mission) {
    view.renderer = render::CreateRenderer();
    const engine::scene::SimulationScene& scene = mission.scene;
    // The empty test has to come first: size() - 1 would wrap round on an empty list. This point
    // is only the starting value; a followed body replaces it below.
    Vec3 focus = scene.views.empty() ? Vec3{0, 0, 0} : scene.views[std::clamp<size_t>(scene.currentView, 0, scene.views.size() - 1)].position;
    float distance = scene.defaultViewDistance;
    if (!scene.views.empty()) {
        const auto& target = scene.views[std::clamp<size_t>(scene.currentView, 0, scene.views.size() - 1)];
        if (std::isfinite(target.distance) && target.distance > 0.0f) distance = target.distance;
    }
    const SceneBody* followed = FollowedBody(mission);
    if (followed) focus = followed->position;
    view.followedBodyId = followed ? followed->id : 0;
    render::InitCameraController(view.camera, focus.x, focus.y, focus.z, distance);
    view.viewTargetIndex = scene.views.empty() ? 0 : std::clamp<int32_t>(scene.currentView, 0, static_cast<int32_t>(scene.views.size()) - 1);
    // Must come before the aiming below, which may raise orbitDistance for the night side; run
    // afterwards, this would overwrite that distance.
    FrameCameraOnViewTarget(view.camera, scene.views.empty() ? nullptr : &scene.views[view.viewTargetIndex], distance);
    const SceneBody* centre = engine::scene::FindSceneBody(scene, mission.referenceBodyId);
    // A camera already following the central body has nothing else to bring into sight, and the
    // direction from centre to craft would have no length.
    if (followed && centre && centre != followed) {
        const SceneBody* sun = nullptr;
        for (const SceneBody& body : scene.bodies) {
            // The central body is left out, since the direction from it to itself is zero. When it
            // is the only light, `sunward` becomes the direction to the craft, which
            // AimCameraAtCentralBody treats as full day.
            if (body.emitsLight && body.id != centre->id) sun = &body;
        }
        const Vec3 sunward = sun ? sun->position - centre->position : followed->position - centre->position;
        AimCameraAtCentralBody(view.camera, followed->position, centre->position, centre->radius, sunward);
    }
}

// A unit vector at right angles to `axis` (itself a unit vector), near `hint` when it can be.
static Vec3 PerpendicularTo(const Vec3& axis, const Vec3& hint) {
    // Taking away the part of the hint that lies along the axis leaves the part at right angles to
    // it.
    Vec3 side = hint - axis * engine::core::Dot(hint, axis);
    // A hint that is zero or parallel to the axis leaves nothing to normalise. The Y axis replaces
    // it unless the axis is itself close to Y, then X does, so the remainder is at least about
    // 0.43 long and the division below is sound.
    if (engine::core::Length(side) < 1e-6) {
        const Vec3 other = std::fabs(axis.y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
        side = other - axis * engine::core::Dot(other, axis);
    }
    return side / engine::core::Length(side);
}

// Works out `eye`, the unit direction from the craft to the camera, and turns it into orbit yaw
// and pitch at the end. The focus point is not touched, and the distance only on the night side.
void AimCameraAtCentralBody(render::CameraController& camera, const Vec3& craft, const Vec3& centre,
                            double centreRadius, const Vec3& sunward) {
    constexpr double kPi = 3.141592653589793;
    constexpr double kLimbBelowMiddle = 0.2617994;  // 15 degrees
    // In radians: the camera stands at least 15 degrees above the craft's horizontal on the day
    // side, and its pitch stays within about 83 degrees, short of the vertical where yaw loses its
    // meaning.
    constexpr double kLowest = 0.2617994, kHighest = 1.45;
    constexpr double kLitGround = 0.3;              // the Sun at least 17 degrees up over the craft
    const Vec3 away = craft - centre;
    const double distance = engine::core::Length(away);
    // Written as a negated comparison so that NaN is caught too; the camera then keeps the angles
    // it had.
    if (!(distance > 0.0) || !std::isfinite(distance)) return;
    const Vec3 up = away / distance;
    const double sunLength = engine::core::Length(sunward);
    const Vec3 sun = sunLength > 0.0 && std::isfinite(sunLength) ? sunward / sunLength : up;
    const double radius = std::isfinite(centreRadius) && centreRadius > 0.0 ? centreRadius : 0.0;
    const double cp = std::cos(camera.orbitPitch);
    // Where the camera stands now, in the same yaw and pitch convention that the last two lines of
    // this function invert.
    const Vec3 current = {std::sin(camera.orbitYaw) * cp, std::sin(camera.orbitPitch), std::cos(camera.orbitYaw) * cp};
    Vec3 eye{};
    // The dot product is the sine of the Sun's height over the craft's horizontal, so 0.3 is about
    // 17.5 degrees. A body without a usable radius also comes here, because the night side's
    // distance is measured in radii.
    if (engine::core::Dot(up, sun) >= kLitGround || radius <= 0.0) {
        // Day below: from the Sun's side, looking down past the lit craft with the body's limb a
        // little below the middle of the view (a low orbit sees the horizon, a far craft the disc).
        const double angularRadius = std::asin(std::min(radius / distance, 1.0));
        // Seen from the craft the limb lies 90 degrees minus the angular radius below the
        // horizontal, and looking 15 degrees less steeply puts it under the middle. At two radii
        // from the centre the angular radius is 30 degrees, giving 60 - 15 = 45. In a low orbit
        // with a radius to distance ratio of 0.94 it is about 70, giving 5, which is raised to 15.
        const double below = std::clamp(0.5 * kPi - angularRadius - kLimbBelowMiddle, kLowest, 0.5 * kPi - kLimbBelowMiddle);
        // With the Sun within about 2.6 degrees of overhead its sideways direction is mostly
        // rounding, so the camera keeps to the side it is on already.
        const Vec3 side = PerpendicularTo(up, engine::core::Dot(up, sun) < 0.999 ? sun : current);
        eye = up * std::sin(below) + side * std::cos(below);
    } else {
        // Night below: nothing near the craft is lit. From well out to the side, across the line to
        // the Sun, the body shows its day and night halves with the craft just above it.
        const Vec3 across = PerpendicularTo(sun, engine::core::Cross(sun, up));
        // The lift is towards the craft's side of the Sun line and tilts the eye about 22 degrees.
        // With the craft exactly opposite the Sun both helper calls fall back to the same vector,
        // so the sum is 1.4 long and can still be normalised.
        const Vec3 lifted = across + PerpendicularTo(sun, up) * 0.4;
        eye = lifted / engine::core::Length(lifted);
        // Only ever moves the camera outwards: a framing distance already beyond three radii is
        // kept.
        camera.orbitDistance = std::max(camera.orbitDistance, static_cast<float>(3.0 * radius));
    }
    // The inner clamp guards against eye.y rounding just past 1, where asin gives NaN; the outer
    // one keeps the pitch off the poles.
    camera.orbitPitch = static_cast<float>(std::clamp(std::asin(std::clamp(eye.y, -1.0, 1.0)), -kHighest, kHighest));
    camera.orbitYaw = static_cast<float>(std::atan2(eye.x, eye.z));
}

void FrameCameraOnViewTarget(render::CameraController& camera, const engine::core::ViewTarget* target,
                             float defaultDistance) {
    // The divisor is the tangent of 30 degrees, so an extent of 10 gives a minimum of about 17.3.
    // Without a target or an extent a tiny positive limit remains.
    const float minimum = (target && target->extent > 0.0f) ? target->extent / std::tan(0.5235988f) : 0.0001f;
    camera.minDistance = minimum;
    const float wanted = (target && std::isfinite(target->distance) && target->distance > 0.0f) ? target->distance
                                                                                              : defaultDistance;
    const float distance = std::max(minimum, wanted);
    camera.orbitDistance = distance;
    camera.chaseDistance = distance;
    camera.axisDistance = distance;
}

// Changes the target, the followed body and the distances, but not the camera's angles. A target
// whose body is not in the scene leaves followedBodyId as it was.
void SelectViewTarget(MissionView& view, const MissionRuntime& mission, int32_t index) {
    const std::vector<engine::core::ViewTarget>& targets = mission.scene.views;
    if (targets.empty()) return;
    index = std::clamp<int32_t>(index, 0, static_cast<int32_t>(targets.size()) - 1);
    view.viewTargetIndex = index;
    if (engine::scene::FindSceneBody(mission.scene, targets[index].bodyId)) view.followedBodyId = targets[index].bodyId;
    FrameCameraOnViewTarget(view.camera, &targets[index], mission.scene.defaultViewDistance);
}

void DestroyMissionView(MissionView& view) {
    render::DestroyRenderer(view.renderer);
    view.renderer = nullptr;
}


// A scale that is zero, negative or NaN fails the comparison and counts as 1, so the trail and
// path code gets a positive factor.
static double LengthScale(const MissionRuntime& mission) {
    const double scale = mission.scene.world.settings.metresPerUnit;
    return scale > 0.0 ? scale : 1.0;
}

// Packs the bodies with a visual to the front of rs.bodies, in scene order. Once kMaxBodyViews are
// taken the remaining bodies get no view, and so no label or orbit outline either.
static void FillBodies(render::RenderScene& rs, const MissionRuntime& mission) {
    rs.bodyCount = 0;
    for (const SceneBody& body : mission.scene.bodies) {
        if (!body.hasVisual || rs.bodyCount == render::kMaxBodyViews) continue;
        render::BodyView& v = rs.bodies[rs.bodyCount];
        v.id = body.id;
        v.position[0] = body.position.x, v.position[1] = body.position.y, v.position[2] = body.position.z;
        v.orientation = body.orientation;
        v.radius = body.drawnRadius;
        v.scale[0] = body.drawnShape.x, v.scale[1] = body.drawnShape.y, v.scale[2] = body.drawnShape.z;
        for (int i = 0; i < 3; ++i) v.color[i] = body.color[i];
        v.emissive = body.emissive;
        v.specularStrength = body.specularStrength;
        v.specularPower = body.specularPower;
        v.nightLightStrength = body.nightLightStrength;
        CopySlot(v.albedo, body.textures[engine::scene::SceneTextureSlot_Albedo]);
        CopySlot(v.normal, body.textures[engine::scene::SceneTextureSlot_Normal]);
        CopySlot(v.specular, body.textures[engine::scene::SceneTextureSlot_Specular]);
        CopySlot(v.night, body.textures[engine::scene::SceneTextureSlot_Night]);
        CopySlot(v.cloud, body.textures[engine::scene::SceneTextureSlot_Cloud]);
        CopySlot(v.displacement, body.textures[engine::scene::SceneTextureSlot_Displacement]);
        v.displacementStrength = body.displacementStrength;
        v.displacementBias = body.displacementBias;
        CopySlot(v.model, body.model);
        v.modelScale = body.modelScale;
        v.terrainStacks = body.sphereStacks;
        v.terrainSlices = body.sphereSlices;
        v.visible = true;

        // The trail of this view ends at the body's present position.
        if (rs.bodyCount < mission.trailCount) {
            // A trail is matched to its body by position alone: trail i belongs to the i-th body
            // with a visual. Whatever records the trails has to number the bodies by the same
            // rule.
            render::TrailRing& trail = rs.trails[rs.bodyCount];
            trail.liveSample = engine::predict::MakePredictionSample(mission.scene, body);
            trail.livePoint[0] = body.position.x, trail.livePoint[1] = body.position.y, trail.livePoint[2] = body.position.z;
            // The present position only extends a recorded trail; with no recorded point there is
            // nothing to join it to.
            trail.hasLivePoint = trail.count > 0;
            PrepareTrail(trail, mission.scene, mission.ui->velocityFrame, LengthScale(mission));
            // A planet's path is its orbit, which the overlays outline; the trail would only clutter.
            trail.drawable = trail.drawable && !body.gravitating;
        }
        rs.bodyCount += 1;
    }
}

// The first light-emitting body in scene order is the light. Without one only the flag and the id
// are reset and the other fields keep their old values, so readers must test hasLight first.
static void FillLight(render::RenderScene& rs, const MissionRuntime& mission) {
    rs.hasLight = false;
    rs.lightBodyId = 0;
    for (const SceneBody& body : mission.scene.bodies) {
        if (!body.emitsLight) continue;
        rs.hasLight = true;
        rs.lightBodyId = body.id;
        rs.lightPosition[0] = body.position.x, rs.lightPosition[1] = body.position.y, rs.lightPosition[2] = body.position.z;
        for (int i = 0; i < 3; ++i) rs.lightColor[i] = body.lightColor[i];
        rs.lightIntensity = body.lightIntensity;
        rs.ambientIntensity = body.ambientIntensity;
        rs.castShadows = body.castShadows;
        rs.useInverseSquare = body.inverseSquareLight;
        return;
    }
}

static void FillStars(render::RenderScene& rs, const MissionRuntime& mission, const double eye[3]) {
    rs.starCount = 0;
    for (const engine::scene::BackgroundStar& star : mission.scene.stars) {
        // The cap cuts by list order, not by brightness.
        if (rs.starCount == render::kMaxStarPoints) break;
        const double dx = star.position.x - eye[0], dy = star.position.y - eye[1], dz = star.position.z - eye[2];
        const double d2 = dx * dx + dy * dy + dz * dz;
        // Keeps the division below away from zero by skipping a star less than one unit from the
        // eye.
        if (d2 < 1.0) continue;
        const double flux = star.luminosity / d2;
        // Brightness falls with the square of the distance: a star of luminosity 1 drops out
        // beyond about 258 units.
        if (flux < 1.5e-5) continue;
        render::StarPoint& point = rs.stars[rs.starCount++];
        point.id = static_cast<uint64_t>(star.id);
        point.position[0] = star.position.x, point.position[1] = star.position.y, point.position[2] = star.position.z;
        for (int i = 0; i < 3; ++i) point.color[i] = star.color[i];
        // At the faintest flux kept the size is about 0.09 and the intensity below about 0.97.
        // Intensity reaches its cap near a flux of 0.00046 and size near 0.002, so brighter stars
        // go on growing after they stop brightening.
        point.size = static_cast<float>(std::min(2.0, flux * 950.0 + 0.08));
        point.intensity = static_cast<float>(std::min(2.2, std::sqrt(flux) * 70.0 + 0.7));
        point.visible = true;
    }
}

// The body the camera follows: the selection resolved against the craft and the reference
// body, with the current view target's body as the fallback.
static const SceneBody* FollowedBodyOf(const MissionView& view, const MissionRuntime& mission) {
    const engine::scene::SimulationScene& scene = mission.scene;
    uint64_t fallback = mission.controlledCraftId ? mission.controlledCraftId : mission.referenceBodyId;
    if (view.viewTargetIndex >= 0 && static_cast<size_t>(view.viewTargetIndex) < scene.views.size() &&
        engine::scene::FindSceneBody(scene, scene.views[view.viewTargetIndex].bodyId))
        fallback = scene.views[view.viewTargetIndex].bodyId;
    const uint64_t id = workspace::ResolveViewBody(mission.ui->selectedObjectId, mission.controlledCraftId,
                                                   mission.referenceBodyId, fallback);
    if (const SceneBody* body = engine::scene::FindSceneBody(scene, id)) return body;
    // When the resolved id is not in the scene, the body followed in the previous frame is kept;
    // null if that one is gone as well.
    return engine::scene::FindSceneBody(scene, view.followedBodyId);
}

// The order matters: the render scene is filled before the camera because the far plane is
// measured from it, and the overlay items come last because they are projected with the finished
// camera.
render::CameraView PrepareMissionView(MissionView& view, const MissionRuntime& mission, float frameDtSeconds,
                                      int32_t framebufferWidth, int32_t framebufferHeight,
                                      const render::SceneViewport* sceneViewport, const ScreenViewport& overlayViewport) {
    render::RenderScene& rs = *mission.renderScene;
    rs.simulationTime = mission.scene.world.settings.time;
    rs.metresPerUnit = mission.scene.world.settings.metresPerUnit;
    FillLight(rs, mission);
    FillBodies(rs, mission);
    // Uses the same velocity frame and length scale as the trails, so that path flown and path
    // predicted agree.
    PreparePredictedPath(rs.prediction, mission.scene, mission.ui->velocityFrame, LengthScale(mission));
    rs.trailsHidden = !mission.ui->showPathsFlown;

    render::AdvanceCameraTransition(view.camera, frameDtSeconds);
    if (const SceneBody* followed = FollowedBodyOf(view, mission)) {
        view.followedBodyId = followed->id;
        // The body's own +X axis is taken as forward and its +Y axis as up. With no body to
        // follow, the camera keeps its last frame.
        const Vec3 forward = engine::core::RotateByQuat(followed->orientation, {1, 0, 0});
        const Vec3 up = engine::core::RotateByQuat(followed->orientation, {0, 1, 0});
        render::SetCameraFrame(view.camera, followed->position.x, followed->position.y, followed->position.z, forward.x,
                               forward.y, forward.z, up.x, up.y, up.z);
    }
    // A usable scene viewport overrides this: an 800 by 900 panel in a 1600 by 900 framebuffer
    // gives 0.89 rather than 1.78. A height of zero gives 1 instead of a division by zero.
    float aspect = framebufferHeight > 0 ? float(framebufferWidth) / float(framebufferHeight) : 1.0f;
    if (sceneViewport && sceneViewport->valid && sceneViewport->height > 0)
        aspect = float(sceneViewport->width) / float(sceneViewport->height);
    // A first pass without a scene extent, needed only because RenderSceneExtent itself takes a
    // camera.
    render::CameraView camera = render::ComputeCameraView(view.camera, aspect, 60.0f, 0.0);
    // The far plane must contain the whole drawn scene.
    camera = render::ComputeCameraView(view.camera, aspect, 60.0f, RenderSceneExtent(rs, camera));
    BuildOverlayItems(mission.scene, rs, camera, mission.events, mission.ui->velocityFrame, overlayViewport,
                      *mission.viewItems);
    return camera;
}

void DrawMissionView(MissionView& view, const MissionRuntime& mission, const render::CameraView& camera,
                     int32_t framebufferWidth, int32_t framebufferHeight, const render::SceneViewport* sceneViewport) {
    render::RenderScene& rs = *mission.renderScene;
    // Stars wait until here because their flux depends on the final eye position.
    FillStars(rs, mission, camera.eye);
    render::DrawScene(view.renderer, rs, camera, framebufferWidth, framebufferHeight, sceneViewport);
}

}  // namespace tavrin::app
