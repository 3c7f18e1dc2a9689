// Small helpers shared by the mission model's tests.
#pragma once
#include <gtest/gtest.h>

#include "engine/core/vec3.h"
#include "engine/ephemeris/calendar_time.h"

namespace tavrin::mission::testing {

// The one date every dated mission of these tests is built on.
inline const engine::ephemeris::CalendarTime kFixedDate{2026, 3, 20, 12, 0, 0, 0.0};

inline void ExpectNearVec(engine::core::Vec3 a, engine::core::Vec3 b, double tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

}  // namespace tavrin::mission::testing
