#include "mission/star_field.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavrin::mission;
using tavrin::engine::core::Length;
using tavrin::engine::core::Vec3;

TEST(StarField, EmptyCases) {
    struct Case { const char* name; double scale; int32_t count; };
    const Case kCases[] = {{"no stars", 1e6, 0}, {"negative count", 1e6, -5}, {"zero scale", 0.0, 10},
                           {"negative scale", -1.0, 10}, {"NaN scale", std::nan(""), 10}};
    for (const Case& c : kCases) EXPECT_TRUE(MakeStarField(Vec3{}, c.scale, c.count).empty()) << c.name;
}

TEST(StarField, ShellColoursAndBrightStars) {
    const Vec3 centre{-192.2, 3.0, 1.0};
    const auto stars = MakeStarField(centre, 1e6, 1400);
    ASSERT_EQ(stars.size(), 1400u);
    const double lightYear = 9.4607e15 / 1e6;
    int bright = 0;
    double sumAbsY = 0.0, sumAbsXZ = 0.0;
    for (size_t i = 0; i < stars.size(); ++i) {
        const auto& star = stars[i];
        EXPECT_EQ(star.id, static_cast<int64_t>(i) + 1);
        const Vec3 offset = star.position - centre;
        const double distance = Length(offset);
        EXPECT_GE(distance, 0.6 * lightYear * (1.0 - 1e-12));
        EXPECT_LE(distance, 14.6 * lightYear * (1.0 + 1e-12));
        EXPECT_DOUBLE_EQ(star.size, 1.89214e9);
        for (double channel : star.color) {
            EXPECT_GE(channel, 0.72 - 1e-12);
            EXPECT_LE(channel, 1.0 + 1e-12);
        }
        EXPECT_GE(star.luminosity, 4e15);
        if (star.luminosity > 3.4e16) {
            ++bright;
            EXPECT_LE(star.luminosity, 18.0 * 3.4e16);
        }
        sumAbsY += std::fabs(offset.y) / distance;
        sumAbsXZ += std::hypot(offset.x, offset.z) / distance;
    }
    // About 1.5 % are eighteen times as bright; the sky gathers towards the horizontal plane.
    EXPECT_GT(bright, 7);
    EXPECT_LT(bright, 42);
    EXPECT_LT(sumAbsY, 0.3 * sumAbsXZ);
}

TEST(StarField, SameSkyEveryTimeAndPrefixes) {
    const auto a = MakeStarField(Vec3{}, 1000.0, 300);
    const auto b = MakeStarField(Vec3{}, 1000.0, 300);
    const auto prefix = MakeStarField(Vec3{}, 1000.0, 120);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].luminosity, b[i].luminosity);
    }
    for (size_t i = 0; i < prefix.size(); ++i) EXPECT_EQ(prefix[i].position, a[i].position);
}
