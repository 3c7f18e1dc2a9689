#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/mission_view.h"

using namespace tavrin::app;

namespace {

TEST(CameraFraming, TargetsAndDefaults) {
    struct Case { const char* name; bool hasTarget; float extent; float distance; float minimum; float framed; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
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
        FrameCameraOnViewTarget(camera, c.hasTarget ? &target : nullptr, 12.0f);
        EXPECT_FLOAT_EQ(camera.minDistance, c.minimum) << c.name;
        EXPECT_FLOAT_EQ(camera.orbitDistance, c.framed) << c.name;
        EXPECT_FLOAT_EQ(camera.chaseDistance, c.framed) << c.name;
        EXPECT_FLOAT_EQ(camera.axisDistance, c.framed) << c.name;
    }
}

}  // namespace
