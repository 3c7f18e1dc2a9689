// What counts as in view and in a shadow for the work the renderer leaves out, and the shadow map's size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "render/gl/shadow_pass.h"
#include "render/scene/shadow_reach.h"
#include "render/scene/view_frustum.h"

using namespace tavrin::render;

namespace {

// The eye at (0, 0, 10) looking at the origin, 60 degrees of field, 16:9.
CameraView LookDownZ() {
    CameraController controller;
    InitCameraController(controller, 0, 0, 0, 10.0f);
    // Zeroed after InitCameraController, so whatever angles it leaves cannot turn the eye off the
    // z axis.
    controller.orbitYaw = 0;
    controller.orbitPitch = 0;
    return ComputeCameraView(controller, 16.0f / 9.0f, 60.0f, 0.0);
}

TEST(ViewFrustum, SpheresInAndOutOfView) {
    const CameraView camera = LookDownZ();
    // The expectations below are worked out for an eye at z = 10, so the test stops here if the
    // camera stands elsewhere.
    ASSERT_NEAR(camera.eye[2], 10.0, 1e-6);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { const char* name; double x, y, z, radius; bool inView; };
    // The side cases follow from the aspect ratio: the half width at the target is 5.77 * 16 / 9 =
    // 10.26, and a centre at x = 40 lies about 20.8 from the slanted side plane. Radius 1 falls
    // short of it and radius 35 crosses it.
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

BodyView Body(uint64_t id, double x, double y, double z, float radius) {
    // Fields not set below keep their defaults, so a case switches on only what it tests, such as
    // model.enabled or displacementStrength.
    BodyView view{};
    view.id = id;
    view.position[0] = x;
    view.position[1] = y;
    view.position[2] = z;
    view.orientation = {1, 0, 0, 0};
    view.radius = radius;
    view.scale[0] = view.scale[1] = view.scale[2] = 1;
    view.visible = true;
    return view;
}

// The light far along +x: shadows run towards -x. Body 1 is a caster of radius 1 at the origin.
std::unique_ptr<RenderScene> LitFromPlusX() {
    auto scene = std::make_unique<RenderScene>();
    ResetRenderScene(*scene);
    scene->hasLight = true;
    // An id that neither body 1 nor body 2 has, so neither is taken for the light.
    scene->lightBodyId = 99;
    // So far off that the rays are nearly parallel over the few units used here: the shadow is
    // close to a cylinder of radius 1 along -x.
    scene->lightPosition[0] = 1e6;
    scene->bodies[0] = Body(1, 0, 0, 0, 1.0f);
    // Counts the slot that is still to be filled: a test puts its second body in bodies[1] before
    // calling FindShadowedBodies.
    scene->bodyCount = 2;
    return scene;
}

TEST(ShadowReach, WhichBodiesAShadowCanFallOn) {
    struct Case { const char* name; BodyView second; bool shadowedFirst, shadowedSecond; };
    BodyView model = Body(2, -5, 0, 0, 0.01f);
    model.model.enabled = true;
    // Same place and size as the first shadowed case, so only the visible flag can change the
    // result.
    BodyView hidden = Body(2, -5, 0, 0, 0.5f);
    hidden.visible = false;
    // The plain sphere reaches down to 1.55 - 0.5 = 1.05, just outside the shadow's radius of 1,
    // so only the displacement can bring it in.
    BodyView displaced = Body(2, -5, 1.55f, 0, 0.5f);
    displaced.displacementStrength = 0.2f;  // lifts its surface into the cylinder
    // A body of radius 0.5 behind the caster touches the shadow while its centre is less than 1 +
    // 0.5 = 1.5 off the axis: 1.45 grazes it, 3 is clear.
    const Case cases[] = {
        {"behind the caster, in its shadow", Body(2, -5, 0, 0, 0.5f), false, true},
        {"between the light and the caster: shadows the caster", Body(2, 5, 0, 0, 0.5f), true, false},
        {"beside the caster, clear of the cylinder", Body(2, -5, 3, 0, 0.5f), false, false},
        {"grazing the cylinder's edge", Body(2, -5, 1.45f, 0, 0.5f), false, true},
        {"its relief reaches into the shadow", displaced, false, true},
        {"a model in the shadow", model, false, true},
        {"hidden", hidden, false, false},
        {"beside the caster, level with it", Body(2, 0, 0, 4, 1.0f), false, false},
    };
    for (const Case& c : cases) {
        auto scene = LitFromPlusX();
        scene->bodies[1] = c.second;
        // Left uninitialised: the checks rely on FindShadowedBodies writing false as well as true
        // for both bodies.
        bool shadowed[kMaxBodyViews];
        FindShadowedBodies(*scene, shadowed);
        EXPECT_EQ(shadowed[0], c.shadowedFirst) << c.name;
        EXPECT_EQ(shadowed[1], c.shadowedSecond) << c.name;
    }
}

TEST(ShadowReach, MapWantedOnlyForAShadowInView) {
    const CameraView camera = LookDownZ();  // sees the origin from (0, 0, 10)
    struct Case { const char* name; BodyView second; bool wanted; };
    // The caster at the origin is in view in all three cases, so seeing it is not enough. The half
    // width at z = 0 is about 10.3, which puts x = -3 in view and x = -60 out.
    const Case cases[] = {
        {"a shadowed body in view", Body(2, -3, 0, 0, 0.5f), true},
        {"the shadowed body out of view", Body(2, -60, 0, 0, 0.5f), false},
        {"nothing shadowed", Body(2, 0, 3, 0, 0.5f), false},
    };
    for (const Case& c : cases) {
        auto scene = LitFromPlusX();
        scene->bodies[1] = c.second;
        bool shadowed[kMaxBodyViews];
        FindShadowedBodies(*scene, shadowed);
        EXPECT_EQ(ShadowReceiverInView(*scene, camera, shadowed), c.wanted) << c.name;
    }
    // The light body itself never counts as shadowed.
    auto scene = LitFromPlusX();
    // The first case's position and radius again, but with the id in lightBodyId, so the id alone
    // keeps it unshadowed.
    scene->bodies[1] = Body(99, -3, 0, 0, 0.5f);
    bool shadowed[kMaxBodyViews];
    FindShadowedBodies(*scene, shadowed);
    EXPECT_FALSE(shadowed[1]);
}

TEST(ViewFrustum, ShadowMapSizeFollowsTheViewport) {
    struct Case { int width, height, size; };
    // The sizes fit the largest power of two not above the width, with a floor of 512: 1920 gives
    // 1024, 1023 drops to 512, and 128 is raised to 512.
    const Case cases[] = {{1280, 720, 1024}, {1920, 1080, 1024}, {2560, 1440, 2048}, {3840, 2160, 2048},
                          {640, 360, 512},   {128, 96, 512},     {1024, 1024, 1024}, {1023, 600, 512}};
    for (const Case& c : cases) EXPECT_EQ(ShadowMapSizeFor(c.width, c.height), c.size) << c.width << "x" << c.height;
}

}  // namespace
