// Small helpers several engine tests share: the integrators a world can step with, a quarter turn,
// and a vector compared component by component.
#pragma once
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "engine/core/physics_world.h"
#include "engine/core/vec3.h"

namespace tavrin::engine::testing {

// Every integrator, for the tests that run each one.
constexpr core::IntegratorType kAllIntegrators[] = {core::IntegratorType::SemiImplicitEuler,
                                                    core::IntegratorType::Rk4, core::IntegratorType::DormandPrince54,
                                                    core::IntegratorType::Fehlberg78};

constexpr double kHalfPi = std::numbers::pi / 2;

inline void ExpectNear(core::Vec3 actual, core::Vec3 expected, double tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace tavrin::engine::testing
