/*
 * Checks the quaternion and vector helpers against results worked out by hand. The tests share no
 * state: two walk tables of named cases, whose names label a failure, and the products are checked
 * one by one. Exact equality is asked for where the arithmetic is exact, small tolerances where
 * sines, roots or divisions round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/quat.h"
#include "engine/core/vec3.h"
#include "tests/engine/engine_test_support.h"

using namespace tavrin::engine::core;

namespace {
using tavrin::engine::testing::ExpectNear;
using tavrin::engine::testing::kHalfPi;
}  // namespace

TEST(VecQuat, Rotations) {
    const Quat turnY = QuatFromAxisAngle({0, 1, 0}, kHalfPi);
    // Same turn at length 7.5: a plain q v q* without dividing by the squared length would stretch
    // the result 56.25 times.
    const Quat scaledTurnY{turnY.w * 7.5, turnY.x * 7.5, turnY.y * 7.5, turnY.z * 7.5};
    struct Case { const char* name; Quat q; Vec3 v; Vec3 expected; };
    const Case kCases[] = {
        {"identity", IdentityQuat(), {1, 0, 0}, {1, 0, 0}},
        {"90 deg about +Y", turnY, {1, 0, 0}, {0, 0, -1}},
        {"length ignored", scaledTurnY, {1, 0, 0}, {0, 0, -1}},
        {"zero quaternion", {0, 0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        {"below threshold", {1e-19, 0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        {"90 deg about +Z", QuatFromAxisAngle({0, 0, 1}, kHalfPi), {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : kCases) {
        ExpectNear(RotateByQuat(c.q, c.v), c.expected, 1e-15, c.name);
        // The inverse rotation undoes the rotation.
        ExpectNear(InverseRotateByQuat(c.q, RotateByQuat(c.q, c.v)), c.v, 1e-14, c.name);
    }
}

TEST(VecQuat, Products) {
    // (i) x (i) = -1 in Hamilton's convention; a zero product normalises to the identity.
    const Quat i{0, 1, 0, 0}, j{0, 0, 1, 0};
    const Quat ij = QuatProduct(i, j);
    EXPECT_EQ(ij.w, 0.0); EXPECT_EQ(ij.z, 1.0);  // i j = k
    const Quat ji = QuatProduct(j, i);
    EXPECT_EQ(ji.z, -1.0);                        // j i = -k
    // The raw product does not normalise, so a zero factor stays zero; MultiplyQuat below turns
    // the same input into the identity.
    const Quat zero = QuatProduct({0, 0, 0, 0}, i);
    EXPECT_EQ(QuatLength(zero), 0.0);
    const Quat normalised = MultiplyQuat({0, 0, 0, 0}, i);
    EXPECT_EQ(normalised.w, 1.0);
    // The raw product is (0, 6, 0, 0), so length 1 shows the division by 6.
    EXPECT_EQ(QuatLength(MultiplyQuat({2, 0, 0, 0}, {0, 3, 0, 0})), 1.0);
    // A turn applied after q in world axes composes on the left.
    const Quat q = QuatFromAxisAngle({0, 0, 1}, kHalfPi);       // +X -> +Y
    const Quat dq = QuatFromAxisAngle({1, 0, 0}, kHalfPi);      // then +Y -> +Z about world X
    // Order matters: with the factors swapped, the turn about X would leave +X alone and the
    // result would be +Y.
    ExpectNear(RotateByQuat(MultiplyQuat(dq, q), {1, 0, 0}), {0, 0, 1}, 1e-15, "left composition");
}

TEST(VecQuat, NormalisationsAndAxes) {
    // `unitX` and `zero` are the results expected of NormalizeOrUnitX and NormalizeOrZero; they
    // differ only when the input is too short to have a direction, which 1e-13 already is.
    struct Case { const char* name; Vec3 v; Vec3 unitX; Vec3 zero; };
    const Case kCases[] = {
        {"tiny", {1e-13, 0, 0}, {1, 0, 0}, {0, 0, 0}},
        {"zero", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
        {"regular", {0, 3, 4}, {0, 0.6, 0.8}, {0, 0.6, 0.8}},
    };
    for (const Case& c : kCases) {
        ExpectNear(NormalizeOrUnitX(c.v), c.unitX, 1e-16, c.name);
        ExpectNear(NormalizeOrZero(c.v), c.zero, 1e-16, c.name);
    }
    EXPECT_TRUE(EquatorialToWorld({0, 0, 1}) == (Vec3{0, 1, 0}));
    EXPECT_TRUE(EquatorialToWorld({0, 1, 0}) == (Vec3{0, 0, -1}));
    // Three different sizes and mixed signs, so a swapped axis or lost sign shows; both orders are
    // tried, as each function must undo the other.
    const Vec3 v{1.25, -2.5, 3.75};
    EXPECT_TRUE(WorldToEquatorial(EquatorialToWorld(v)) == v);
    EXPECT_TRUE(EquatorialToWorld(WorldToEquatorial(v)) == v);
}
