/*
 * Checks how far from its target the camera is set and which way it first looks. One test frames a
 * blank controller on a view target and reads back the distances. The other sets the controller up
 * at a craft, aims it with the central body and the Sun in mind, then measures angles from the eye
 * position the orbit mode computes. Each case builds its own camera, so no case depends on
 * another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/mission_view.h"

using namespace tavrin::app;

namespace {

TEST(CameraFraming, TargetsAndDefaults) {
    struct Case { const char* name; bool hasTarget; float extent; float distance; float minimum; float framed; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.5235988 is 30 degrees in radians. An extent of 1 then needs a distance of 1 / 0.577, about
    // 1.73: the first case's 0.5 is raised to that, the second's 5 is kept.
    const float tan30 = std::tan(0.5235988f);
    const Case kCases[] = {
        {"target closer than its 30-degree distance", true, 1.0f, 0.5f, 1.0f / tan30, 1.0f / tan30},
        {"target with a distance of its own", true, 1.0f, 5.0f, 1.0f / tan30, 5.0f},
        {"target without a distance takes the default", true, 0.0f, 0.0f, 0.0001f, 12.0f},
        {"a distance that is not a number takes the default", true, 0.0f, nan, 0.0001f, 12.0f},
        {"no target", false, 0.0f, 0.0f, 0.0001f, 12.0f},
    };
    for (const Case& c : kCases) {
        tavrin::render::CameraController camera{};
        tavrin::engine::core::ViewTarget target{};
        target.extent = c.extent;
        target.distance = c.distance;
        // A null pointer stands for no target; the default distance of 12 is then expected.
        FrameCameraOnViewTarget(camera, c.hasTarget ? &target : nullptr, 12.0f);
        EXPECT_FLOAT_EQ(camera.minDistance, c.minimum) << c.name;
        EXPECT_FLOAT_EQ(camera.orbitDistance, c.framed) << c.name;
        EXPECT_FLOAT_EQ(camera.chaseDistance, c.framed) << c.name;
        EXPECT_FLOAT_EQ(camera.axisDistance, c.framed) << c.name;
    }
}

}  // namespace

#include "engine/core/vec3.h"
#include "render/camera/camera_controller.h"

namespace {

using tavrin::engine::core::Vec3;

double Degrees(double radians) { return radians * 57.29577951308232; }

// Neither vector may have zero length, as the lengths divide. The cosine is clamped because
// rounding can push it just past 1 for parallel vectors, where acos gives no number.
double AngleBetween(const Vec3& a, const Vec3& b) {
    const double c = tavrin::engine::core::Dot(a, b) / (tavrin::engine::core::Length(a) * tavrin::engine::core::Length(b));
    return std::acos(std::max(-1.0, std::min(1.0, c)));
}

// The first view of a craft: the craft is the target, and the central body lies inside the 60-degree
// field of view, from the Sun's side over the day and from well out over the night.
TEST(CameraFraming, TheFirstViewHasTheCentralBodyInSight) {
    const double kRadius = 6371.0;   // km as world units
    struct Case { const char* name; Vec3 craft; Vec3 sunward; bool day; };
    const Case kCases[] = {
        {"low orbit over the day side", {0, 0, kRadius + 600.0}, {0.3, 0.2, 1.0}, true},
        {"low orbit at local noon", {0, kRadius + 600.0, 0}, {0, 1, 0}, true},
        {"low orbit at midnight", {kRadius + 600.0, 0, 0}, {-1, 0, 0}, false},
        {"low orbit before dawn", {0, 0, kRadius + 400.0}, {1.0, 0.0, -0.2}, false},
        {"half way to the Moon, in sunlight", {190000.0, 10000.0, 0}, {1, 0, 0.5}, true},
    };
    for (const Case& c : kCases) {
        tavrin::render::CameraController camera{};
        tavrin::render::InitCameraController(camera, c.craft.x, c.craft.y, c.craft.z, 0.545f);
        // Works on the controller set up just above: by day the starting distance of 0.545 must
        // survive, by night a far larger one must replace it.
        AimCameraAtCentralBody(camera, c.craft, {0, 0, 0}, kRadius, c.sunward);
        double eyeArray[3];
        tavrin::render::ComputeModeEye(camera, tavrin::render::CameraMode_Orbit, eyeArray);
        const Vec3 eye{eyeArray[0], eyeArray[1], eyeArray[2]};
        const Vec3 look = c.craft - eye;
        const Vec3 toCentre = Vec3{0, 0, 0} - eye;
        // Half the angle the body fills from the eye; the cap at 1 keeps asin defined should the
        // eye be inside the radius.
        const double angularRadius = std::asin(std::min(1.0, kRadius / tavrin::engine::core::Length(toCentre)));
        // The difference is the angle to the body's nearest edge, held against half of the
        // 60-degree field. From 600 km up the body's angular radius is about 66 degrees, so its
        // centre may lie up to 96 degrees off the line of sight.
        EXPECT_LT(Degrees(AngleBetween(look, toCentre) - angularRadius), 30.0) << c.name << ": the body is in the view";
        const Vec3 eyeSide = eye - c.craft;
        if (c.day) {
            EXPECT_FLOAT_EQ(camera.orbitDistance, 0.545f) << c.name << ": the craft itself is framed";
            EXPECT_GT(tavrin::engine::core::Dot(eyeSide, c.sunward), 0.0) << c.name << ": the craft is lit from behind the eye";
        } else {
            EXPECT_GE(camera.orbitDistance, 3.0 * kRadius) << c.name;
            // Looking across the line to the Sun: both the day and the night half are in view.
            EXPECT_NEAR(Degrees(AngleBetween(look, c.sunward)), 90.0, 25.0) << c.name;
        }
    }
}

}  // namespace
