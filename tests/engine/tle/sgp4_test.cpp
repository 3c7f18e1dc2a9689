// The SGP4 wrapper: initialisation and propagation results and messages, the deep-space branches,
// the resonance integrator's restart, and TleToState's frame, units and date.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/tle/sgp4.h"
#include "tests/engine/tle/tle_test_lines.h"

namespace tavrin::engine::tle {
namespace {

using testing::kIss1;
using testing::kIss2;
using testing::WithCheckDigit;

TleRecord Parse(const std::string& line1, const std::string& line2) {
    TleRecord record{};
    char message[256];
    EXPECT_TRUE(ParseTle(WithCheckDigit(line1).c_str(), WithCheckDigit(line2).c_str(), record, message,
                         sizeof message)) << message;
    return record;
}

TEST(Sgp4, ErrorTexts) {
    struct Case { int32_t code; const char* text; };
    const Case cases[] = {
        {0, "no error"},
        {1, "mean eccentricity out of range [0, 1)"},
        {2, "mean motion is non-positive"},
        {3, "perturbed eccentricity out of range [0, 1]"},
        {4, "semi-latus rectum is non-positive"},
        {5, "epoch elements are sub-orbital"},
        {6, "satellite has decayed"},
        {7, "unknown SGP4 error"},
        {-1, "unknown SGP4 error"},
    };
    for (const Case& c : cases) EXPECT_STREQ(Sgp4ErrorText(c.code), c.text) << c.code;
}

TEST(Sgp4, UninitialisedAndFailedSatellitesDoNotPropagate) {
    Sgp4Satellite never{};
    ephemeris::StateVector state{{1, 2, 3}, {4, 5, 6}};
    char message[256];
    EXPECT_FALSE(PropagateSgp4(never, 0.0, state, message, sizeof message));
    EXPECT_STREQ(message, "SGP4 satellite is not initialized");
    EXPECT_EQ(state.position.x, 0.0);
    EXPECT_EQ(state.velocity.z, 0.0);

    // 17.5 revolutions a day puts the mean orbit inside the Earth: the epoch state has decayed.
    std::string line2 = kIss2;
    line2.replace(52, 11, "17.50000000");
    const TleRecord buried = Parse(kIss1, line2);
    Sgp4Satellite satellite{};
    EXPECT_FALSE(InitSgp4FromTle(buried, satellite, message, sizeof message));
    EXPECT_STREQ(message, "satellite has decayed (SGP4 error 6)");
    EXPECT_FALSE(satellite.initialized);
    EXPECT_FALSE(PropagateSgp4(satellite, 10.0, state, message, sizeof message));
    EXPECT_STREQ(message, "SGP4 satellite is not initialized");

    // A new initialisation resets whatever the satellite held.
    EXPECT_TRUE(InitSgp4FromTle(Parse(kIss1, kIss2), satellite, message, sizeof message)) << message;
    EXPECT_STREQ(message, "");
    EXPECT_FALSE(InitSgp4FromTle(buried, satellite, message, sizeof message));
    EXPECT_FALSE(satellite.initialized);
}

TEST(Sgp4, FailedPropagationLeavesTheSatelliteUsable) {
    // Decays about 50 minutes after its epoch (the verification set of a sub-orbital stage).
    const TleRecord record = Parse("1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534",
                                   "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708");
    Sgp4Satellite satellite{};
    char message[256];
    ASSERT_TRUE(InitSgp4FromTle(record, satellite, message, sizeof message)) << message;
    ephemeris::StateVector state{};
    EXPECT_FALSE(PropagateSgp4(satellite, 60.0, state, message, sizeof message));
    EXPECT_STREQ(message, "satellite has decayed (SGP4 error 6)");
    EXPECT_EQ(state.position.x, 0.0);
    EXPECT_TRUE(satellite.initialized);
    ASSERT_TRUE(PropagateSgp4(satellite, 5.0, state, message, sizeof message)) << message;
    // The verification output's state at 5 minutes, in metres.
    EXPECT_NEAR(state.position.x, -5799242.56134, 1e-3);
    EXPECT_NEAR(state.velocity.z, 7296.234071, 1e-6);

    // Times that never arrive are refused rather than stepped towards.
    const double infinite = std::numeric_limits<double>::infinity();
    for (double minutes : {infinite, -infinite, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(PropagateSgp4(satellite, minutes, state, message, sizeof message));
        EXPECT_STREQ(message, "SGP4 time is not a finite number of minutes");
    }
}

TEST(Sgp4, TimesBeyondTheSpanAreRefused) {
    // The GEO set: its resonance integrator once stepped 720 minutes at a time all the way to 1e10
    // minutes. Times are accepted up to 1e8 minutes either side of the epoch.
    const TleRecord record = Parse("1 24208U 96044A   06177.04061740 -.00000094  00000-0  10000-3 0  1600",
                                   "2 24208   3.8536  80.0121 0026640 311.0977  48.3000  1.00778054 36119");
    struct Case { double minutes; bool accepted; };
    const Case kCases[] = {{1e8, true}, {-1e8, true}, {1e8 + 1.0, false}, {-1e8 - 1.0, false}, {1e10, false}, {-1e10, false},
                           {std::numeric_limits<double>::max(), false}};
    for (const Case& c : kCases) {
        Sgp4Satellite satellite{};
        char message[256];
        ASSERT_TRUE(InitSgp4FromTle(record, satellite, message, sizeof message)) << message;
        ephemeris::StateVector state{};
        const bool ok = PropagateSgp4(satellite, c.minutes, state, message, sizeof message);
        if (c.accepted) {
            // Whatever the model makes of 190 years, it is the model's own answer, not the span's refusal.
            EXPECT_STRNE(message, "SGP4 time is more than 100,000,000 minutes (about 190 years) from the epoch") << c.minutes;
        } else {
            EXPECT_FALSE(ok) << c.minutes;
            EXPECT_STREQ(message, "SGP4 time is more than 100,000,000 minutes (about 190 years) from the epoch") << c.minutes;
            EXPECT_EQ(state.position.x, 0.0) << c.minutes;
            EXPECT_EQ(satellite.record.atime, 0.0) << c.minutes << ": the integrator was never stepped";
        }
    }
}

// A B* field that the element reader takes as 2.804e90 (its formatted read stops at the inner blank
// and reads "90" as the exponent) drives the model to NaN without an error code of its own.
TEST(Sgp4, NoFiniteStateIsNoSuccess) {
    std::string line1 = kIss1;
    line1.replace(53, 8, "2804 908");
    Sgp4Satellite satellite{};
    char message[256];
    const TleRecord record = Parse(line1, kIss2);
    EXPECT_FALSE(InitSgp4FromTle(record, satellite, message, sizeof message));
    EXPECT_STREQ(message, "SGP4 gave no finite state for these elements");
    EXPECT_FALSE(satellite.initialized);
    TleState untouched{};
    EXPECT_FALSE(TleToState(record, 0.0, untouched, message, sizeof message));
    // Propagation refuses such a state too (forced here past the initialisation's check).
    ASSERT_TRUE(InitSgp4FromTle(Parse(kIss1, kIss2), satellite, message, sizeof message));
    satellite.record.cc5 = std::numeric_limits<double>::quiet_NaN();
    ephemeris::StateVector state{};
    EXPECT_FALSE(PropagateSgp4(satellite, 10.0, state, message, sizeof message));
    EXPECT_STREQ(message, "SGP4 gave no finite state for these elements");
    EXPECT_EQ(state.position.x, 0.0);
}

TEST(Sgp4, DeepSpaceBranches) {
    struct Case {
        const char* name;
        const char* line1;
        const char* line2;
        char method;
        int32_t resonance;
    };
    const Case cases[] = {
        {"low orbit, near Earth", kIss1, kIss2, 'n', 0},
        {"geostationary, one-day resonance",
         "1 24208U 96044A   06177.04061740 -.00000094  00000-0  10000-3 0  1600",
         "2 24208   3.8536  80.0121 0026640 311.0977  48.3000  1.00778054 36119", 'd', 1},
        {"Molniya, half-day resonance", "1 08195U 75081A   06176.33215444  .00000099  00000-0  11873-3 0   813",
         "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656", 'd', 2},
        {"GPS, half-day period but circular: no resonance",
         "1 28129U 03058A   06175.57071136 -.00000104  00000-0  10000-3 0   459",
         "2 28129  54.7298 324.8098 0048506 266.2640  93.1663  2.00562768 18443", 'd', 0},
        {"period of 225 minutes is deep space", kIss1,
         "2 25544  51.6416 247.4627 0006703 130.5360 325.0288  6.40000000563537", 'd', 0},
        {"period just under 225 minutes is not", kIss1,
         "2 25544  51.6416 247.4627 0006703 130.5360 325.0288  6.42000000563537", 'n', 0},
    };
    for (const Case& c : cases) {
        Sgp4Satellite satellite{};
        char message[256];
        ASSERT_TRUE(InitSgp4FromTle(Parse(c.line1, c.line2), satellite, message, sizeof message)) << c.name;
        EXPECT_EQ(satellite.record.method, c.method) << c.name;
        EXPECT_EQ(satellite.record.irez, c.resonance) << c.name;
    }
}

// The resonance integrator keeps its last time; a request behind it, or across the epoch, must
// restart from the epoch and give exactly what a fresh satellite gives.
TEST(Sgp4, ResonanceIntegratorRestartsFromTheEpoch) {
    const TleRecord record = Parse("1 24208U 96044A   06177.04061740 -.00000094  00000-0  10000-3 0  1600",
                                   "2 24208   3.8536  80.0121 0026640 311.0977  48.3000  1.00778054 36119");
    const double sequence[] = {2880.0, 1000.0, -1500.0, -3000.0, 700.0, 0.0, 10000.0};
    Sgp4Satellite reused{};
    char message[256];
    ASSERT_TRUE(InitSgp4FromTle(record, reused, message, sizeof message));
    for (double minutes : sequence) {
        Sgp4Satellite fresh{};
        ASSERT_TRUE(InitSgp4FromTle(record, fresh, message, sizeof message));
        ephemeris::StateVector a{}, b{};
        ASSERT_TRUE(PropagateSgp4(reused, minutes, a, message, sizeof message)) << minutes;
        ASSERT_TRUE(PropagateSgp4(fresh, minutes, b, message, sizeof message)) << minutes;
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << minutes;
        // The integrator never stands beyond the requested time, and on its side of the epoch.
        EXPECT_LE(std::fabs(reused.record.atime), std::fabs(minutes)) << minutes;
        EXPECT_GE(reused.record.atime * minutes, 0.0) << minutes;
    }
}

TEST(TleToState, WorldAxesMetresAndDate) {
    const TleRecord record = Parse(kIss1, kIss2);
    Sgp4Satellite satellite{};
    char message[256];
    ASSERT_TRUE(InitSgp4FromTle(record, satellite, message, sizeof message));
    struct Case { double seconds; };
    for (const Case c : {Case{0.0}, Case{5400.0}, Case{-3600.0}}) {
        TleState state{};
        ASSERT_TRUE(TleToState(record, c.seconds, state, message, sizeof message)) << message;
        ephemeris::StateVector teme{};
        ASSERT_TRUE(PropagateSgp4(satellite, c.seconds / 60.0, teme, message, sizeof message));
        // Equatorial (x, y, z) becomes world (x, z, -y).
        EXPECT_EQ(state.position.x, teme.position.x);
        EXPECT_EQ(state.position.y, teme.position.z);
        EXPECT_EQ(state.position.z, -teme.position.y);
        EXPECT_EQ(state.velocity.y, teme.velocity.z);
        EXPECT_EQ(state.velocity.z, -teme.velocity.y);
        const double expectedJd = ephemeris::CalendarToJulianDate(record.epoch) + c.seconds / 86400.0;
        EXPECT_NEAR(ephemeris::CalendarToJulianDate(state.date), expectedJd, 1e-9) << c.seconds;
        EXPECT_DOUBLE_EQ(state.ballisticCoefficient, 2.0 * -1.1606e-5 / 0.15696615);
    }
    // Low Earth orbit: about 6700 km from the centre at about 7.7 km/s.
    TleState state{};
    ASSERT_TRUE(TleToState(record, 0.0, state, message, sizeof message));
    const double radius = std::sqrt(state.position.x * state.position.x + state.position.y * state.position.y +
                                    state.position.z * state.position.z);
    EXPECT_NEAR(radius, 6.72e6, 0.05e6);
    EXPECT_EQ(state.date.year, record.epoch.year);
    EXPECT_EQ(state.date.minute, record.epoch.minute);
}

TEST(TleToState, FailureLeavesTheStateAlone) {
    const TleRecord record = Parse("1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534",
                                   "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708");
    TleState state{};
    state.ballisticCoefficient = 42.0;
    char message[256];
    EXPECT_FALSE(TleToState(record, 3600.0, state, message, sizeof message));
    EXPECT_STREQ(message, "satellite has decayed (SGP4 error 6)");
    EXPECT_EQ(state.ballisticCoefficient, 42.0);
    EXPECT_EQ(BallisticCoefficientFromBstar(0.0), 0.0);
}

TEST(TleToState, SameStateInADecimalCommaLocale) {
    const TleRecord record = Parse(kIss1, kIss2);
    TleState expected{};
    char message[256];
    ASSERT_TRUE(TleToState(record, 600.0, expected, message, sizeof message));
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    TleState got{};
    const bool ok = TleToState(record, 600.0, got, message, sizeof message);
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(ok) << message;
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
}

}  // namespace
}  // namespace tavrin::engine::tle
