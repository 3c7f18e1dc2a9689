// The 3D view of a running mission: the renderer, the render scene and the
// camera that follows the selected body, refilled from the scene every frame.
// Created when a mission opens (a GL context must be current) and destroyed
// when it is left.
#pragma once
#include <memory>

#include "app/mission_runtime.h"
#include "render/camera/camera_controller.h"
#include "render/scene/render_scene.h"
#include "render/scene/renderer.h"

namespace tavrin::app {

struct MissionView {
    render::Renderer* renderer;
    std::unique_ptr<render::RenderScene> renderScene;
    render::CameraController camera;
    uint64_t followedBodyId;
};

// Camera on the scene's current view target (its body, else its own point).
void CreateMissionView(MissionView& view, const MissionRuntime& mission);
void DestroyMissionView(MissionView& view);

// Body views, trails, light and stars from the scene; the camera on the followed
// body; then the scene drawn over the whole framebuffer.
void DrawMissionView(MissionView& view, const MissionRuntime& mission, float frameDtSeconds, int32_t framebufferWidth,
                     int32_t framebufferHeight);

}  // namespace tavrin::app
