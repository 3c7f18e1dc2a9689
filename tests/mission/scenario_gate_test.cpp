// The gate every road into a mission takes: what it refuses and with which sentence, what it lets
// through, and that a refused description is left as it was while an accepted one is finished.
#include "mission/scenario_gate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/placement.h"

using namespace tavrin::mission;
using tavrin::engine::core::Vec3;

namespace {

// Earth and the crew capsule on a 400 km circular orbit, dated 2026-01-01.
ScenarioDescription EarthAndCapsule() {
    ScenarioDescription d;
    InitScenarioDescription(d);
    d.epochEnabled = true;
    std::strcpy(d.epochUtc, "2026-01-01 00:00:00");
    d.bodies.push_back(MakeScenarioBody(*FindCatalogEntry("earth"), d));
    d.bodies.push_back(MakeScenarioBody(*FindCatalogEntry("vq-crew-capsule"), d));
    ScenarioBody& craft = d.bodies[1];
    craft.parentIndex = 0;
    craft.altitudeMeters = 400000.0;
    const StateVector state = CircularOrbitState(d.bodies[0].massKg, kCompositionGravitationalConstant,
                                                 d.bodies[0].radiusMeters, craft.altitudeMeters, 0.0, 0.0);
    SetBodyRelativeState(craft, state.position, state.velocity);
    return d;
}

void Add(ScenarioDescription& d, const char* id, int32_t parent) {
    d.bodies.push_back(MakeScenarioBody(*FindCatalogEntry(id), d));
    d.bodies.back().parentIndex = parent;
}

SequenceStep Step(bool hasDuration, double duration) {
    SequenceStep step = tavrin::engine::core::InitSequenceStep();
    step.start = 10.0;
    step.hasDuration = hasDuration;
    step.duration = duration;
    return step;
}

TEST(ScenarioGate, RefusesWhatCannotFlyWithASentenceNamingIt) {
    struct Case {
        const char* name;
        void (*change)(ScenarioDescription&);
        const char* sentence;  // empty: flies
    };
    const Case kCases[] = {
        {"as composed", [](ScenarioDescription&) {}, ""},
        {"minimum step equal to the maximum",
         [](ScenarioDescription& d) { d.propagatorMinStepSeconds = d.propagatorMaxStepSeconds = 10.0; }, ""},
        {"minimum step above the maximum",
         [](ScenarioDescription& d) {
             d.propagatorMinStepSeconds = 100.0;
             d.propagatorMaxStepSeconds = 10.0;
         },
         "The scenario's \"propagatorMinStepSeconds\" is 100, above its \"propagatorMaxStepSeconds\" of 10."},
        {"a step lasting -1 s", [](ScenarioDescription& d) { d.missionSequence.push_back(Step(true, -1.0)); },
         "Step 1's \"durationSeconds\" is -1: The step's duration must be a number of seconds above 0 and at most 1e13."},
        {"a step lasting 0 s", [](ScenarioDescription& d) { d.missionSequence.push_back(Step(true, 0.0)); },
         "Step 1's \"durationSeconds\" is 0: The step's duration must be a number of seconds above 0 and at most 1e13."},
        {"a step lasting a tenth of a second", [](ScenarioDescription& d) { d.missionSequence.push_back(Step(true, 0.1)); },
         ""},
        {"a step without a duration holding 0", [](ScenarioDescription& d) { d.missionSequence.push_back(Step(false, 0.0)); },
         ""},
        {"the second step's throttle",
         [](ScenarioDescription& d) {
             d.missionSequence.push_back(Step(true, 5.0));
             d.missionSequence.push_back(Step(false, 0.0));
             d.missionSequence.back().setThrottle = true;
             d.missionSequence.back().throttle = 1.5;
         },
         "Step 2's \"throttle\" is 1.5: The step's throttle must be from 0 to 100%."},
        {"a day February does not have", [](ScenarioDescription& d) { std::strcpy(d.epochUtc, "2024-02-30 00:00:00"); },
         "The scenario's start date \"2024-02-30 00:00:00\" is not a date and time from 1900 to 2200 "
         "(\"YYYY-MM-DD hh:mm:ss\")."},
        {"before the years of the ephemeris",
         [](ScenarioDescription& d) { std::strcpy(d.epochUtc, "1899-12-31 23:59:59"); },
         "The scenario's start date \"1899-12-31 23:59:59\" is not a date and time from 1900 to 2200 "
         "(\"YYYY-MM-DD hh:mm:ss\")."},
        {"an empty date", [](ScenarioDescription& d) { d.epochUtc[0] = '\0'; },
         "The scenario's start date \"\" is not a date and time from 1900 to 2200 (\"YYYY-MM-DD hh:mm:ss\")."},
        {"a bad date switched off",
         [](ScenarioDescription& d) {
             d.epochEnabled = false;
             std::strcpy(d.epochUtc, "9999-99-99 99:99:99");
         },
         ""},
        {"the last second of the ephemeris", [](ScenarioDescription& d) { std::strcpy(d.epochUtc, "2200-12-31 23:59:59"); },
         ""},
        {"the first second after the ephemeris",
         [](ScenarioDescription& d) { std::strcpy(d.epochUtc, "2201-01-01 00:00:00"); },
         "The scenario's start date \"2201-01-01 00:00:00\" is not a date and time from 1900 to 2200 "
         "(\"YYYY-MM-DD hh:mm:ss\")."},
        {"the first second of the ephemeris", [](ScenarioDescription& d) { std::strcpy(d.epochUtc, "1900-01-01 00:00:00"); },
         ""},
        {"two moons in a dated mission",
         [](ScenarioDescription& d) {
             Add(d, "moon", 0);
             Add(d, "moon", 0);
         },
         "Body 4 (\"Moon\") is a second Moon: a dated mission flies one body on the Moon's ephemeris, and Body 3 "
         "(\"Moon\") is already on it."},
        {"two suns in a dated mission",
         [](ScenarioDescription& d) {
             Add(d, "sun", -1);
             Add(d, "sun", -1);
         },
         "Body 4 (\"Sun\") is a second Sun: a dated mission flies one body on the Sun's ephemeris, and Body 3 "
         "(\"Sun\") is already on it."},
        {"two moons undated",
         [](ScenarioDescription& d) {
             d.epochEnabled = false;
             Add(d, "moon", 0);
             Add(d, "moon", 0);
         },
         ""},
        {"perigee below the surface",
         [](ScenarioDescription& d) {
             d.bodies[1].orbitEntry = OrbitEntry_Elements;
             d.bodies[1].perigeeAltitudeMeters = -1e9;
         },
         "Body 2 (\"VQ Crew Capsule\") cannot be placed: Perigee and apogee altitude cannot be below the surface. "
         "Its \"perigeeAltitudeMeters\" is -1e+09."},
        {"elements without a parent",
         [](ScenarioDescription& d) {
             d.bodies[1].orbitEntry = OrbitEntry_Elements;
             d.bodies[1].parentIndex = -1;
         },
         "Body 2 (\"VQ Crew Capsule\") cannot be placed: Choose the body this spacecraft orbits first."},
        {"a TLE that does not read",
         [](ScenarioDescription& d) {
             d.bodies[1].orbitEntry = OrbitEntry_Tle;
             std::strcpy(d.bodies[1].tleLine1, "1 x");
             std::strcpy(d.bodies[1].tleLine2, "2 x");
         },
         "Body 2 (\"VQ Crew Capsule\") cannot be placed: The stored TLE could not be read: "},
        // The stored state of a craft its orbit places is not what flies: its fields are.
        {"craft stored at its parent's centre, placed by its orbit",
         [](ScenarioDescription& d) { SetBodyRelativeState(d.bodies[1], Vec3{0, 0, 0}, Vec3{0, 0, 0}); }, ""},
        {"craft a metre from its parent's centre",
         [](ScenarioDescription& d) { SetBodyRelativeState(d.bodies[1], Vec3{1, 0, 0}, Vec3{0, 0, 0}); }, ""},
        {"craft without a parent at the origin",
         [](ScenarioDescription& d) {
             d.bodies[1].parentIndex = -1;
             SetBodyRelativeState(d.bodies[1], Vec3{0, 0, 0}, Vec3{0, 0, 0});
         },
         ""},
        {"the limits' table first",
         [](ScenarioDescription& d) {
             d.propagatorAccuracy = 1.0;
             d.epochUtc[0] = '\0';
         },
         "The scenario's \"propagatorAccuracy\" is 1, outside 1e-15 to 0.001."},
    };
    for (const Case& c : kCases) {
        ScenarioDescription d = EarthAndCapsule();
        c.change(d);
        std::string sentence;
        const bool flies = ScenarioCanFly(d, sentence);
        EXPECT_EQ(flies, c.sentence[0] == '\0') << c.name << ": " << sentence;
        if (!flies) {
            EXPECT_EQ(sentence.rfind(c.sentence, 0), 0u) << c.name << ": " << sentence;
        }
        // The gate itself agrees, and a refused description is left exactly as it was.
        const ScenarioDescription before = d;
        const MissionSetup setup = CommitScenario(d);
        EXPECT_EQ(setup.created, flies) << c.name << ": " << setup.refusal;
        EXPECT_EQ(setup.refusal, flies ? std::string() : sentence) << c.name;
        if (!flies) {
            EXPECT_TRUE(setup.setup.bodies.empty()) << c.name;
            EXPECT_EQ(std::memcmp(&d.bodies[1], &before.bodies[1], sizeof d.bodies[1]), 0) << c.name;
        }
    }
}

// A station's set of 2024 (epoch 2024-01-01 12:00:00) and a rocket body's last set before it fell
// (SGP4 verification set 29141, epoch 2006-06-19 06:25:41, lost within 420 minutes).
constexpr const char* kIss2024Line1 = "1 25544U 98067A   24001.50000000  .00016717  00000+0  30074-3 0  9990";
constexpr const char* kIss2024Line2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815328433454";
// The same with a drag term B* of 0.99999e9: 2 B* / 0.15696615 = 12741473241.20519 m^2/kg.
constexpr const char* kIssExtremeDragLine1 = "1 25544U 98067A   24001.50000000  .00016717  00000+0  99999+9 0  9996";
constexpr const char* kFallingLine1 = "1 29141U 85108AA  06170.26783845  .99999999  00000-0  13519-0 0   718";
constexpr const char* kFallingLine2 = "2 29141  82.4288 273.4882 0015848 277.2124  83.9133 15.93343074  6828";

// A craft placed from a TLE starts where SGP4 puts it at the mission's start, or the gate refuses it
// with a sentence naming the set and the gap: far from the set's epoch SGP4 still answers, with a
// place that is no orbit (a century before, beyond the Sun). A set whose drag term lies outside the
// table's range is refused by the table's sentence, whatever drag term the file stored beside it.
TEST(ScenarioGate, TlePlacementKeepsNearItsSetsEpoch) {
    struct Case {
        const char* name;
        const char* setName;
        const char* line1;
        const char* line2;
        const char* start;      // null: undated, placed at the set's epoch
        const char* sentence;   // null: flies
    };
    const Case kCases[] = {
        {"a century before the set", "ISS (ZARYA)", kIss2024Line1, kIss2024Line2, "1900-01-01 00:00:00",
         "Body 2 (\"ISS\") cannot be placed: The mission starts 45290.5 days before the epoch of the TLE \"ISS "
         "(ZARYA)\" (2024-01-01 12:00:00); a TLE places its craft only within 30 days of its epoch."},
        {"30.1 days after the set", "ISS (ZARYA)", kIss2024Line1, kIss2024Line2, "2024-01-31 14:24:00",
         "Body 2 (\"ISS\") cannot be placed: The mission starts 30.1 days after the epoch of the TLE \"ISS "
         "(ZARYA)\" (2024-01-01 12:00:00); a TLE places its craft only within 30 days of its epoch."},
        {"30.1 days before a set without a name", "", kIss2024Line1, kIss2024Line2, "2023-12-02 09:36:00",
         "Body 2 (\"ISS\") cannot be placed: The mission starts 30.1 days before the epoch of the TLE of "
         "satellite 25544 (2024-01-01 12:00:00); a TLE places its craft only within 30 days of its epoch."},
        {"29.9 days after the set", "ISS (ZARYA)", kIss2024Line1, kIss2024Line2, "2024-01-31 09:36:00", nullptr},
        {"30 days before the set", "ISS (ZARYA)", kIss2024Line1, kIss2024Line2, "2023-12-02 12:00:00", nullptr},
        {"at the set's epoch, undated", "ISS (ZARYA)", kIss2024Line1, kIss2024Line2, nullptr, nullptr},
        {"an extreme drag term, a stored one of 0", "ISS (ZARYA)", kIssExtremeDragLine1, kIss2024Line2,
         "2024-01-01 12:00:00",
         "Body 2 (\"ISS\") cannot be placed: The TLE \"ISS (ZARYA)\" (2024-01-01 12:00:00)'s "
         "\"tleDragAreaOverMassM2PerKg\" is 12741473241.20519, outside -1e+06 to 1e+06."},
        {"a day after a set that fell within hours", "SL-14 DEB", kFallingLine1, kFallingLine2,
         "2006-06-20 06:25:41",
         "Body 2 (\"ISS\") cannot be placed: SGP4 could not place this satellite at the mission start date: "
         "satellite has decayed (SGP4 error 6); the start is 1.0 days after the epoch of the TLE \"SL-14 DEB\"."},
    };
    for (const Case& c : kCases) {
        ScenarioDescription d = EarthAndCapsule();
        d.epochEnabled = c.start != nullptr;
        if (c.start != nullptr) std::strcpy(d.epochUtc, c.start);
        ScenarioBody& craft = d.bodies[1];
        std::strcpy(craft.name, "ISS");
        craft.useOrbitPlacement = true;
        craft.orbitEntry = OrbitEntry_Tle;
        std::strcpy(craft.tleName, c.setName);
        std::strcpy(craft.tleLine1, c.line1);
        std::strcpy(craft.tleLine2, c.line2);
        std::string sentence;
        const bool flies = ScenarioCanFly(d, sentence);
        const MissionSetup setup = CommitScenario(d);
        EXPECT_EQ(setup.created, flies) << c.name;
        if (c.sentence != nullptr) {
            EXPECT_FALSE(flies) << c.name;
            EXPECT_EQ(sentence, c.sentence) << c.name;
            EXPECT_EQ(setup.refusal, sentence) << c.name;
            continue;
        }
        ASSERT_TRUE(setup.created) << c.name << ": " << setup.refusal;
        // The station's orbit: some 400 km up, at some 7.7 km/s.
        const double distance = tavrin::engine::core::Length(
            Vec3{d.bodies[1].positionXMeters, d.bodies[1].positionYMeters, d.bodies[1].positionZMeters});
        const double speed = tavrin::engine::core::Length(Vec3{
            d.bodies[1].velocityXMetersPerSec, d.bodies[1].velocityYMetersPerSec, d.bodies[1].velocityZMetersPerSec});
        EXPECT_GT(distance, 6.6e6) << c.name;
        EXPECT_LT(distance, 6.9e6) << c.name;
        EXPECT_NEAR(speed, 7.7e3, 0.1e3) << c.name;
    }
}

// Accepted, the description is finished as creating a mission finishes it: elements become the
// state the craft flies, and repeated names are made unique.
TEST(ScenarioGate, AcceptedDescriptionsArePlacedAndNamed) {
    ScenarioDescription d = EarthAndCapsule();
    d.bodies[1].orbitEntry = OrbitEntry_Elements;
    d.bodies[1].perigeeAltitudeMeters = 300000.0;
    d.bodies[1].apogeeAltitudeMeters = 700000.0;
    d.bodies[1].trueAnomalyDegrees = 0.0;
    std::strcpy(d.bodies[1].name, "Earth");
    const MissionSetup setup = CommitScenario(d);
    ASSERT_TRUE(setup.created) << setup.refusal;
    EXPECT_STREQ(d.bodies[1].name, "Earth 2");
    // At perigee on an orbit of 300 by 700 km: 6371 + 300 km from the centre.
    const double distance = tavrin::engine::core::Length(
        Vec3{d.bodies[1].positionXMeters, d.bodies[1].positionYMeters, d.bodies[1].positionZMeters});
    EXPECT_NEAR(distance, d.bodies[0].radiusMeters + 300000.0, 1e-3);
    ASSERT_EQ(setup.setup.bodies.size(), 4u);  // Earth, the craft, and the Sun and Moon of the date
    EXPECT_TRUE(setup.setup.dated);
}

// A description with no root body is no mission yet: the gate says so, the file checks do not (a
// draft being written may lack one).
TEST(ScenarioGate, NoRootBodyIsRefusedOnlyWhenCommitting) {
    ScenarioDescription d = EarthAndCapsule();
    d.bodies[0].parentIndex = 1;
    d.bodies[1].parentIndex = -1;
    std::string sentence;
    EXPECT_TRUE(ScenarioCanFly(d, sentence)) << sentence;
    EXPECT_EQ(ScenarioRefusal(d), kNeedsRootSentence);
    EXPECT_FALSE(CommitScenario(d).created);
}

}  // namespace
