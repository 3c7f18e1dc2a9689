// The analytic ephemeris against JPL's DE421 and the behaviour of its small helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ephemeris/calendar_time.h"
#include "engine/ephemeris/ephemeris.h"

namespace {

using tavrin::engine::core::Vec3;
namespace eph = tavrin::engine::ephemeris;

struct ReferenceRow {
    double julianDate;
    int body;
    Vec3 equatorial;  // metres, mean equator and equinox of date
};

// tests/engine/data/de421_geocentric.csv is written by tools/make_ephemeris_reference.py from DE421.
std::vector<ReferenceRow> ReadReference() {
    std::vector<ReferenceRow> rows;
    std::ifstream file(std::string(TAVRIN_SOURCE_DIR) + "/tests/engine/data/de421_geocentric.csv");
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#' || line[0] == 'j') continue;
        ReferenceRow row{};
        if (std::sscanf(line.c_str(), "%lf,%d,%lf,%lf,%lf", &row.julianDate, &row.body, &row.equatorial.x,
                        &row.equatorial.y, &row.equatorial.z) == 5)
            rows.push_back(row);
    }
    return rows;
}

double AngleBetweenDegrees(Vec3 a, Vec3 b) {
    const Vec3 c = Cross(a, b);
    return std::atan2(Length(c), Dot(a, b)) * 180.0 / std::numbers::pi;
}

// Worst errors over 120 dates from 2000 to 2050, each limit a little above what was measured (Sun
// 0.0096 deg and 10,400 km; Moon 0.30 deg and 925 km). The short series cannot do much better: the
// Sun's is good to about 0.01 deg, the Moon's six longitude terms to about 0.3 deg. The planets'
// limits follow the stated accuracy of the approximate elements seen from the Earth.
struct BodyLimit {
    const char* name;
    int body;
    double directionDegrees;
    double distanceMetres;
};
const BodyLimit kLimits[] = {
    {"sun", 0, 0.012, 1.5e7},
    {"moon", 4, 0.35, 1.5e6},
    {"mercury", 1, 0.012, 2.0e7},
    {"venus", 2, 0.025, 3.0e7},
    {"mars", 5, 0.045, 1.0e8},
    {"jupiter", 6, 0.22, 1.0e9},
    {"saturn", 7, 0.22, 3.5e9},
    {"uranus", 8, 0.045, 1.5e9},
    {"neptune", 9, 0.025, 1.5e9},
};

TEST(Ephemeris, AgreesWithDe421From2000To2050) {
    const std::vector<ReferenceRow> rows = ReadReference();
    ASSERT_EQ(rows.size(), 120u * 9u) << "reference file missing or short";
    for (const BodyLimit& limit : kLimits) {
        double worstDirection = 0.0, worstDistance = 0.0;
        int compared = 0;
        for (const ReferenceRow& row : rows) {
            if (row.body != limit.body) continue;
            Vec3 world{};
            ASSERT_TRUE(eph::RelativePosition(row.body, eph::EphemerisBody_Earth, row.julianDate, world));
            const Vec3 ours = tavrin::engine::core::WorldToEquatorial(world);
            worstDirection = std::max(worstDirection, AngleBetweenDegrees(ours, row.equatorial));
            worstDistance = std::max(worstDistance, std::fabs(Length(ours) - Length(row.equatorial)));
            ++compared;
        }
        EXPECT_EQ(compared, 120) << limit.name;
        EXPECT_LT(worstDirection, limit.directionDegrees) << limit.name;
        EXPECT_LT(worstDistance, limit.distanceMetres) << limit.name;
        std::printf("[Ephemeris] %-8s worst direction %.5f deg, worst distance %.0f km\n", limit.name,
                    worstDirection, worstDistance / 1000.0);
    }
}

TEST(Ephemeris, RelativeQueries) {
    const double jd = 2461041.5;  // 2026-01-01
    Vec3 v{1, 2, 3};
    EXPECT_TRUE(eph::RelativePosition(3, 3, jd, v));
    EXPECT_EQ(v, (Vec3{0, 0, 0}));

    struct Case { const char* name; int body; int centre; bool ok; };
    const Case kCases[] = {
        {"unknown body", 10, 3, false}, {"unknown centre", 4, -1, false},
        {"moon about earth", 4, 3, true}, {"earth about sun", 3, 0, true}, {"neptune about jupiter", 9, 6, true},
    };
    for (const Case& c : kCases) {
        Vec3 out{7, 7, 7};
        EXPECT_EQ(eph::RelativePosition(c.body, c.centre, jd, out), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(out, (Vec3{7, 7, 7})) << c.name << ": output must stay untouched";
        }
        Vec3 velocity{};
        EXPECT_EQ(eph::RelativeVelocity(c.body, c.centre, jd, velocity), c.ok) << c.name;
    }

    // The Moon's geocentric speed is about 1 km/s; the Earth's about the Sun about 30 km/s.
    Vec3 moonVelocity{}, earthVelocity{};
    ASSERT_TRUE(eph::RelativeVelocity(4, 3, jd, moonVelocity));
    ASSERT_TRUE(eph::RelativeVelocity(3, 0, jd, earthVelocity));
    EXPECT_NEAR(Length(moonVelocity), 1020.0, 80.0);
    EXPECT_NEAR(Length(earthVelocity), 29800.0, 600.0);
}

TEST(Ephemeris, SunGeometry) {
    Vec3 sun{};
    ASSERT_TRUE(eph::RelativePosition(0, 3, eph::kJulianDateJ2000, sun));
    EXPECT_NEAR(Length(sun), 1.471e11, 0.002e11);

    // The March 2024 equinox fell at 2024-03-20 03:06 UTC: declination changes sign within minutes.
    const double equinox = eph::CalendarToJulianDate(eph::MakeCalendarTime(2024, 3, 20, 3, 6, 0.0));
    Vec3 before{}, after{};
    ASSERT_TRUE(eph::RelativePosition(0, 3, equinox - 0.1, before));
    ASSERT_TRUE(eph::RelativePosition(0, 3, equinox + 0.1, after));
    EXPECT_LT(before.y, 0.0);
    EXPECT_GT(after.y, 0.0);

    // At noon UTC on the equinox day the Sun stands near 0 latitude, within the equation of time
    // (about 7.5 minutes, under 2 degrees) of longitude 0.
    double latitude = 0.0, longitude = 0.0;
    ASSERT_TRUE(eph::SubBodyPoint(0, eph::CalendarToJulianDate(eph::MakeCalendarTime(2024, 3, 20, 12, 0, 0.0)),
                                  latitude, longitude));
    EXPECT_NEAR(latitude, 0.0, 0.5);
    EXPECT_NEAR(longitude, 0.0, 3.0);
    EXPECT_FALSE(eph::SubBodyPoint(3, equinox, latitude, longitude)) << "the Earth lies at its own centre";
    EXPECT_FALSE(eph::SubBodyPoint(11, equinox, latitude, longitude));
}

TEST(Ephemeris, MoonPhase) {
    // Full moon 2024-01-25 17:54 UTC, new moon 2024-02-09 22:59 UTC.
    double full = 0.0, fresh = 1.0;
    ASSERT_TRUE(eph::MoonIlluminatedFraction(eph::CalendarToJulianDate(eph::MakeCalendarTime(2024, 1, 25, 17, 54, 0)), full));
    ASSERT_TRUE(eph::MoonIlluminatedFraction(eph::CalendarToJulianDate(eph::MakeCalendarTime(2024, 2, 9, 22, 59, 0)), fresh));
    EXPECT_GT(full, 0.99);
    EXPECT_LT(fresh, 0.01);
    for (int day = 0; day < 400; day += 3) {
        double fraction = -1.0;
        ASSERT_TRUE(eph::MoonIlluminatedFraction(2460000.5 + day * 1.37, fraction));
        EXPECT_GE(fraction, 0.0);
        EXPECT_LE(fraction, 1.0);
    }
}

TEST(Ephemeris, FindBodyByName) {
    struct Case { const char* text; bool ok; int body; };
    const Case kCases[] = {{"sun", true, 0}, {"moon", true, 4}, {"neptune", true, 9}, {"Moon", false, 0},
                           {"moon ", false, 0}, {"", false, 0}, {nullptr, false, 0}, {"pluto", false, 0}};
    for (const Case& c : kCases) {
        int32_t body = -5;
        EXPECT_EQ(eph::FindEphemerisBody(c.text, body), c.ok) << (c.text ? c.text : "(null)");
        EXPECT_EQ(body, c.ok ? c.body : -5);
    }
}

}  // namespace
