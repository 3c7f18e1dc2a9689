// What counts as in view for the work the renderer leaves out, and the shadow map's size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "render/gl/shadow_pass.h"
#include "render/scene/view_frustum.h"

using namespace tavrin::render;

namespace {

// The eye at (0, 0, 10) looking at the origin, 60 degrees of field, 16:9.
CameraView LookDownZ() {
    CameraController controller;
    InitCameraController(controller, 0, 0, 0, 10.0f);
    controller.orbitYaw = 0;
    controller.orbitPitch = 0;
    return ComputeCameraView(controller, 16.0f / 9.0f, 60.0f, 0.0);
}

TEST(ViewFrustum, SpheresInAndOutOfView) {
    const CameraView camera = LookDownZ();
    ASSERT_NEAR(camera.eye[2], 10.0, 1e-6);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { const char* name; double x, y, z, radius; bool inView; };
    const Case cases[] = {
        {"at the target", 0, 0, 0, 1, true},
        {"behind the eye", 0, 0, 20, 1, false},
        {"far to the side", 40, 0, 0, 1, false},
        {"side, but large enough to reach in", 40, 0, 0, 35, true},
        // At distance 10 the half height of the view is 10 tan 30 = 5.77: 7 is above it.
        {"just above the top edge", 0, 7, 0, 0.5, false},
        {"its rim over the top edge", 0, 7, 0, 1.5, true},
        {"not a number", nan, 0, 0, 1, false},
        {"radius not a number counts as a point", 0, 0, 0, nan, true},
    };
    for (const Case& c : cases) {
        const double centre[3] = {c.x, c.y, c.z};
        EXPECT_EQ(SphereInView(camera, centre, c.radius), c.inView) << c.name;
    }
}

BodyView Body(uint64_t id, double x, float radius) {
    BodyView view{};
    view.id = id;
    view.position[0] = x;
    view.orientation = {1, 0, 0, 0};
    view.radius = radius;
    view.scale[0] = view.scale[1] = view.scale[2] = 1;
    view.visible = true;
    return view;
}

TEST(ViewFrustum, ShadowReceiverInView) {
    const CameraView camera = LookDownZ();
    struct Case { const char* name; void (*build)(RenderScene&); bool wanted; };
    const Case cases[] = {
        {"a caster in view", [](RenderScene& s) { s.bodies[0] = Body(1, 0, 1); s.bodyCount = 1; }, true},
        {"the only caster out of view", [](RenderScene& s) { s.bodies[0] = Body(1, 60, 1); s.bodyCount = 1; }, false},
        {"a model in view, the caster behind the eye",
         [](RenderScene& s) {
             s.bodies[0] = Body(1, 0, 1);
             s.bodies[0].position[2] = 30;
             s.bodies[1] = Body(2, 0, 1);
             s.bodies[1].model.enabled = true;
             s.bodyCount = 2;
         },
         true},
        {"only models: nothing casts", [](RenderScene& s) {
             s.bodies[0] = Body(1, 0, 1);
             s.bodies[0].model.enabled = true;
             s.bodyCount = 1;
         }, false},
        {"only the light in view", [](RenderScene& s) {
             s.bodies[0] = Body(7, 0, 1);
             s.bodies[1] = Body(1, 60, 1);
             s.bodyCount = 2;
             s.hasLight = true;
             s.lightBodyId = 7;
         }, false},
        {"a hidden body in view", [](RenderScene& s) {
             s.bodies[0] = Body(1, 0, 1);
             s.bodies[0].visible = false;
             s.bodies[1] = Body(2, 60, 1);
             s.bodyCount = 2;
         }, false},
    };
    for (const Case& c : cases) {
        auto scene = std::make_unique<RenderScene>();
        ResetRenderScene(*scene);
        c.build(*scene);
        EXPECT_EQ(ShadowReceiverInView(*scene, camera), c.wanted) << c.name;
    }
}

TEST(ViewFrustum, ShadowMapSizeFollowsTheViewport) {
    struct Case { int width, height, size; };
    const Case cases[] = {{1280, 720, 1024}, {1920, 1080, 1024}, {2560, 1440, 2048}, {3840, 2160, 2048},
                          {640, 360, 512},   {128, 96, 512},     {1024, 1024, 1024}, {1023, 600, 512}};
    for (const Case& c : cases) EXPECT_EQ(ShadowMapSizeFor(c.width, c.height), c.size) << c.width << "x" << c.height;
}

}  // namespace
