// Small helpers several engine tests share: the integrators a world can step with, a quarter turn,
// a vector compared component by component, and a scratch folder.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <numbers>
#include <string>
#include <system_error>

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

// A fresh folder `name` of this process's own under the temporary folder for the scope (copies of the
// test program run at once), removed with its contents at its end.
struct Scratch {
    explicit Scratch(const std::string& name)
        : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::filesystem::path path;
};

}  // namespace tavrin::engine::testing
