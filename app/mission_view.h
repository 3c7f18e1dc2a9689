// The 3D view of a running mission: the renderer and the camera that follows
// the selected body; the mission's render scene is refilled every frame.
// Created when a mission opens (a GL context must be current) and destroyed
// when it is left.
#pragma once
#include <memory>

#include "app/mission_runtime.h"
#include "app/scene_geometry.h"
#include "render/camera/camera_controller.h"
#include "render/scene/render_scene.h"
#include "render/scene/renderer.h"

namespace tavrin::app {

struct MissionView {
    render::Renderer* renderer;
    render::CameraController camera;
    uint64_t followedBodyId;
    int32_t viewTargetIndex;
};

// Camera on the scene's current view target (its body, else its own point).
void CreateMissionView(MissionView& view, const MissionRuntime& mission);
void DestroyMissionView(MissionView& view);

// Makes a view target current (Tab passes the next one): the camera follows its
// body and is framed on it. Nothing when the scene has no view targets.
void SelectViewTarget(MissionView& view, const MissionRuntime& mission, int32_t index);

// The camera's distances for a target: never closer than where its framing
// radius subtends 30 degrees; its own distance when it has one, else the default.
// The opening camera: the craft in the middle with its central body in sight, lit where it can be.
// Over the day side it looks down past the craft from the Sun's side, tilted so the body's limb lies
// a little below the middle of the view; over the night side, where nothing close is lit, it stands
// back (three body radii at least) across the line to the Sun, so the body shows its lit half.
// Without it the first view of a craft in orbit looks out into black space. `sunward` points from
// the body to the Sun (any length; zero: treated as day).
void AimCameraAtCentralBody(render::CameraController& camera, const engine::core::Vec3& craft,
                            const engine::core::Vec3& centre, double centreRadius, const engine::core::Vec3& sunward);

void FrameCameraOnViewTarget(render::CameraController& camera, const engine::core::ViewTarget* target,
                             float defaultDistance);

// Body views, trails and light from the scene, the camera on the followed body, and the 3D view's
// screen items for `overlayViewport` (display pixels); the camera is returned for DrawMissionView.
// Called before the interface frame is built, so the labels it draws are of the same instant as
// the bodies, trails and path the scene then draws (at a high time warp a label of the frame
// before sits far from its own trail).
render::CameraView PrepareMissionView(MissionView& view, const MissionRuntime& mission, float frameDtSeconds,
                                      int32_t framebufferWidth, int32_t framebufferHeight,
                                      const render::SceneViewport* sceneViewport, const ScreenViewport& overlayViewport);
// The stars for the camera and the prepared scene drawn into `sceneViewport` (framebuffer pixels;
// null: the whole framebuffer).
void DrawMissionView(MissionView& view, const MissionRuntime& mission, const render::CameraView& camera,
                     int32_t framebufferWidth, int32_t framebufferHeight, const render::SceneViewport* sceneViewport);

}  // namespace tavrin::app
