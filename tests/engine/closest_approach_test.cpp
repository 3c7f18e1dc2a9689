// Closest approach: straight-line encounters against their closed form, planned burns, throttle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "engine/predict/closest_approach.h"
#include "engine/scene/event_schedule.h"
#include "tests/engine/scene_fixture.h"

namespace {

using namespace tavrin::engine;
using core::Vec3;
using predict::ClosestApproach;
using predict::ClosestApproachSettings;
namespace fixture = tavrin::engine::test_scenes;

// Two force-free craft whose relative motion passes at `miss` metres at time `tca` (seconds). The
// other vehicle moves too, so both positions matter. Everything is in metres (1 m per world unit).
struct Encounter {
    Vec3 craftStart, craftVelocity, otherStart, otherVelocity;
};

Encounter StraightLineEncounter(double tca, double miss) {
    const Vec3 craftVelocity{7.0, 1.0, -2.0};
    const Vec3 otherVelocity{4.0, 3.0, -3.0};
    const Vec3 relativeVelocity = craftVelocity - otherVelocity;              // (3, -2, 1)
    const Vec3 across = core::Cross(relativeVelocity, {0.0, 0.0, 1.0});       // perpendicular to it
    const Vec3 missVector = across / core::Length(across) * miss;
    // Relative position d(t) = d0 + dv t with d(tca) = missVector.
    const Vec3 d0 = missVector - relativeVelocity * tca;
    const Vec3 otherStart{-500.0, 250.0, 1000.0};
    return {otherStart + d0, craftVelocity, otherStart, otherVelocity};
}

scene::SimulationScene ForceFreeScene(const Encounter& e) {
    scene::SimulationScene s = fixture::EmptyTestScene(1.0);
    s.world.settings.integrator = core::IntegratorType::SemiImplicitEuler;
    s.targetBodyId = fixture::AddTestCraft(s, "Craft", e.craftStart, e.craftVelocity);
    fixture::AddTestCraft(s, "Other", e.otherStart, e.otherVelocity);
    return s;
}

ClosestApproach Search(const scene::SimulationScene& s, ClosestApproachSettings settings,
                       const std::vector<core::SequenceStep>& schedule = {},
                       const std::vector<core::EventStatus>& statuses = {}) {
    ClosestApproach result{};
    predict::ResetClosestApproach(result);
    predict::FindClosestApproach(s, s.targetBodyId, s.centralBodyId, 0.0, settings, schedule, statuses, result);
    return result;
}

// The craft on a 400 km circular orbit and a station 20 km ahead of it on the same orbit.
scene::SimulationScene StationAheadScene() {
    scene::SimulationScene s = fixture::CircularOrbitScene(400000.0);
    const double r = fixture::kEarthRadiusMetres + 400000.0;
    const double v = std::sqrt(fixture::kEarthGm / r);
    const double angle = 20000.0 / r;
    fixture::AddTestCraft(s, "Station", {r * std::cos(angle), 0.0, -r * std::sin(angle)},
                          {-v * std::sin(angle), 0.0, -v * std::cos(angle)});
    return s;
}

TEST(ClosestApproach, StraightLineEncountersMatchTheClosedForm) {
    struct Case { const char* name; double tca; double horizon; double step; };
    const Case kCases[] = {
        {"defaults", 4325.0, 10800.0, 10.0},
        // The horizon is no multiple of the step and the last, shortened step holds the best
        // sample: the refinement must start where the state before it really was.
        {"best sample after a shortened last step", 4325.0, 4327.0, 10.0},
        {"step 7, horizon 4325.5", 4325.125, 4325.5, 7.0},
        {"encounter right at the start of a step", 4320.0, 10000.0, 10.0},
        {"encounter in the first step", 6.25, 100.0, 10.0},
    };
    const double miss = 1234.5;
    for (const Case& c : kCases) {
        const Encounter e = StraightLineEncounter(c.tca, miss);
        const scene::SimulationScene s = ForceFreeScene(e);
        ClosestApproachSettings settings = predict::DefaultClosestApproachSettings();
        settings.horizon = c.horizon;
        settings.step = c.step;
        const ClosestApproach result = Search(s, settings);
        ASSERT_EQ(result.status, predict::ClosestApproachStatus_Found) << c.name;
        EXPECT_TRUE(result.hasResult) << c.name;
        EXPECT_STREQ(result.otherName, "Other") << c.name;
        EXPECT_NEAR(result.missDistance, miss, 1e-6) << c.name;
        EXPECT_NEAR(result.closestTime, c.tca, 1e-9) << c.name;
        EXPECT_NEAR(result.relativeSpeed, std::sqrt(14.0), 1e-9) << c.name;
        // Positions belong to the time of closest approach, not to the present.
        const Vec3 craftAt = e.craftStart + e.craftVelocity * c.tca;
        const Vec3 otherAt = e.otherStart + e.otherVelocity * c.tca;
        EXPECT_NEAR(core::Length(result.craftPosition - craftAt), 0.0, 1e-6) << c.name;
        EXPECT_NEAR(core::Length(result.otherPosition - otherAt), 0.0, 1e-6) << c.name;
        EXPECT_EQ(result.searchStart, 0.0) << c.name;
    }
}

TEST(ClosestApproach, RecedingVehiclesGiveThePresent) {
    // Closest approach 100 s in the past: the first sample is the best and no refinement runs.
    const Encounter e = StraightLineEncounter(-100.0, 800.0);
    scene::SimulationScene s = ForceFreeScene(e);
    s.world.settings.time = 5000.0;
    const ClosestApproach result = Search(s, predict::DefaultClosestApproachSettings());
    ASSERT_EQ(result.status, predict::ClosestApproachStatus_Found);
    EXPECT_EQ(result.closestTime, 5000.0);
    EXPECT_EQ(result.coarseOffset, 0.0);
    EXPECT_NEAR(result.missDistance, core::Length(e.craftStart - e.otherStart), 1e-9);
    EXPECT_TRUE(result.craftPosition == e.craftStart);
    EXPECT_TRUE(result.otherPosition == e.otherStart);
}

TEST(ClosestApproach, PlannedBurnChangesTheMissAndLeavesTheStatuses) {
    const scene::SimulationScene s = StationAheadScene();
    ClosestApproachSettings settings = predict::DefaultClosestApproachSettings();
    settings.horizon = 3000.0;
    const ClosestApproach coasting = Search(s, settings);
    ASSERT_EQ(coasting.status, predict::ClosestApproachStatus_Found);

    core::SequenceStep burn = core::InitSequenceStep();
    burn.start = 60.0;
    burn.hasDuration = true;
    burn.duration = 120.0;
    burn.engineOn = true;
    burn.throttle = 1.0;
    burn.attitude = core::AttitudeMode_Prograde;
    const std::vector<core::SequenceStep> schedule = {burn};
    const std::vector<core::EventStatus> statuses(1, core::EventStatus{});
    const ClosestApproach burning = Search(s, settings, schedule, statuses);
    ASSERT_EQ(burning.status, predict::ClosestApproachStatus_Found);
    EXPECT_GT(std::fabs(burning.missDistance - coasting.missDistance), 1000.0)
        << "a 2-minute prograde burn moves the craft by kilometres";
    EXPECT_EQ(statuses[0].state, core::EventState_Pending) << "the shell's statuses are untouched";
    EXPECT_FALSE(s.world.engines[0].engineOn) << "the live craft is untouched";
}

// The search flies a timed burn for its window only, started and stopped off the coarse grid: the
// same as a burn without duration followed by an engine-off step at its end.
TEST(ClosestApproach, TimedBurnEndsWithItsWindow) {
    const scene::SimulationScene s = StationAheadScene();
    ClosestApproachSettings settings = predict::DefaultClosestApproachSettings();
    settings.horizon = 3000.0;
    core::SequenceStep burn = core::InitSequenceStep();
    burn.start = 63.0;
    burn.engineOn = true;
    burn.throttle = 1.0;
    core::SequenceStep off = core::InitSequenceStep();
    off.start = 77.5;
    core::SequenceStep timed = burn;
    timed.hasDuration = true;
    timed.duration = 14.5;
    const ClosestApproach withOffStep = Search(s, settings, {burn, off}, std::vector<core::EventStatus>(2));
    const ClosestApproach handedBack = Search(s, settings, {timed}, std::vector<core::EventStatus>(1));
    ASSERT_EQ(withOffStep.status, predict::ClosestApproachStatus_Found);
    ASSERT_EQ(handedBack.status, predict::ClosestApproachStatus_Found);
    EXPECT_NEAR(handedBack.missDistance, withOffStep.missDistance, 1e-3);
    EXPECT_NEAR(handedBack.closestTime, withOffStep.closestTime, 1e-6);

    // The reference: the scene flown by hand in half-second pieces through the burn, the schedule
    // applied before each, then searched from T+100 s, where the burn lies behind it.
    scene::SimulationScene flown = s;
    const std::vector<core::SequenceStep> schedule = {burn, off};
    std::vector<core::EventStatus> statuses(2);
    for (int i = 0; i < 200; ++i) {
        scene::ApplyDueEvents(flown, flown.targetBodyId, flown.centralBodyId, i * 0.5, schedule, statuses, false,
                              false, 0.85, 1.5);
        scene::AdvanceScene(flown, 0.5);
    }
    settings.horizon = 2900.0;
    const ClosestApproach reference = Search(flown, settings, schedule, statuses);
    ASSERT_EQ(reference.status, predict::ClosestApproachStatus_Found);
    EXPECT_NEAR(handedBack.missDistance, reference.missDistance, 0.1);
    EXPECT_NEAR(handedBack.closestTime, reference.closestTime, 0.01);
}

TEST(ClosestApproach, AgreesWithAFineSearchInOrbit) {
    // Two craft on nearby low orbits under the Earth, Moon and Sun (the station 30 km ahead, a little
    // faster and climbing out of plane; their distance has a minimum of about 16.6 km near 5100 s):
    // the search's answer against a plain flight of a copy sampled every 0.5 s over the horizon.
    scene::SimulationScene s = fixture::EarthOrbitScene();
    s.bodies[3].velocity = s.bodies[3].velocity + Vec3{0.0, 3.0e-6, 0.0};  // the station climbs 3 m/s out of plane
    s.world.current[s.bodies[3].physicsIndex].velocity = s.bodies[3].velocity;
    ClosestApproachSettings settings = predict::DefaultClosestApproachSettings();
    settings.horizon = 6000.0;
    const ClosestApproach result = Search(s, settings);
    ASSERT_EQ(result.status, predict::ClosestApproachStatus_Found);

    scene::SceneEnginePart flown = s;
    double bestDistance = 1e300, bestTime = 0.0;
    for (int i = 0; i <= 12000; ++i) {
        const double distance = core::Length(flown.bodies[1].position - flown.bodies[3].position) * 1e6;
        if (distance < bestDistance) {
            bestDistance = distance;
            bestTime = i * 0.5;
        }
        scene::AdvanceScene(flown, 0.5);
    }
    // The search samples every 1.25 s near its best: it may miss the true minimum by the closing
    // speed over half a fine step, never more; the time is within one fine step.
    EXPECT_NEAR(result.closestTime, bestTime, 1.25);
    EXPECT_GE(result.missDistance, bestDistance - 1.0);
    EXPECT_LE(result.missDistance, bestDistance + 0.625 * result.relativeSpeed + 1.0);
}

TEST(ClosestApproach, StatusesAndThrottle) {
    const Encounter e = StraightLineEncounter(50.0, 10.0);
    scene::SimulationScene s = ForceFreeScene(e);
    struct Case { const char* name; uint64_t craft; double horizon; double step; int32_t status; };
    const Case kCases[] = {
        {"unknown craft", 42, 100.0, 10.0, predict::ClosestApproachStatus_InvalidSource},
        {"zero horizon", 1, 0.0, 10.0, predict::ClosestApproachStatus_InvalidSource},
        {"horizon not a number", 1, std::nan(""), 10.0, predict::ClosestApproachStatus_InvalidSource},
        {"found", 1, 100.0, 10.0, predict::ClosestApproachStatus_Found},
        // Work stays bounded whatever the settings: a micro-second step, an endless horizon.
        {"step of 1e-6 s", 1, 10800.0, 1e-6, predict::ClosestApproachStatus_Found},
        {"infinite horizon", 1, INFINITY, 10.0, predict::ClosestApproachStatus_Found},
    };
    for (const Case& c : kCases) {
        ClosestApproachSettings settings = predict::DefaultClosestApproachSettings();
        settings.horizon = c.horizon;
        settings.step = c.step;
        ClosestApproach result{};
        predict::ResetClosestApproach(result);
        predict::FindClosestApproach(s, c.craft, 0, 0.0, settings, {}, {}, result);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.hasResult, c.status == predict::ClosestApproachStatus_Found) << c.name;
    }

    // A planet and a body without physics link are never the other vehicle.
    scene::SimulationScene alone = fixture::CircularOrbitScene(400000.0);
    scene::SceneBody marker = scene::MakeSceneBody(alone.nextBodyId++);
    marker.position = alone.bodies[1].position;
    alone.bodies.push_back(marker);
    EXPECT_EQ(Search(alone, predict::DefaultClosestApproachSettings()).status,
              predict::ClosestApproachStatus_NoOtherVehicle);

    // Throttle: once a second, unless a reset asks for a search now; disabled clears.
    ClosestApproachSettings settings = predict::DefaultClosestApproachSettings();
    settings.horizon = 100.0;
    ClosestApproach result{};
    predict::ResetClosestApproach(result);
    predict::FindClosestApproach(s, 1, 0, 0.25, settings, {}, {}, result);
    ASSERT_TRUE(result.hasResult);
    result.missDistance = -1.0;  // marks "not searched again"
    predict::FindClosestApproach(s, 1, 0, 0.5, settings, {}, {}, result);
    EXPECT_EQ(result.missDistance, -1.0);
    predict::FindClosestApproach(s, 1, 0, 0.5, settings, {}, {}, result);
    EXPECT_GT(result.missDistance, 0.0);
    settings.enabled = false;
    predict::FindClosestApproach(s, 1, 0, 0.5, settings, {}, {}, result);
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.hasResult);
    EXPECT_FALSE(result.refreshNow);

    struct Name { int32_t status; const char* text; };
    const Name kNames[] = {{0, "Not generated"}, {1, "No other vehicle"}, {2, "Closest approach"},
                           {3, "Invalid source"}, {9, "Not generated"}};
    for (const Name& n : kNames) EXPECT_STREQ(predict::ClosestApproachStatusName(n.status), n.text);
}

}  // namespace

namespace {

// Two craft on circular orbits about a point-mass Earth whose planes cross on the x axis: a two-body
// case whose positions are known in closed form at every moment.
struct CircularCraft {
    double radius;        // metres
    double inclination;     // radians; the plane holds the x axis and (0, sin i, cos i)
    double latitudeAtZero;  // argument of latitude at t = 0, radians from the node on +x
};

Vec3 PlaneAxis(double inclination) { return {0.0, std::sin(inclination), std::cos(inclination)}; }
double MeanMotion(const CircularCraft& c) { return std::sqrt(fixture::kEarthGm / (c.radius * c.radius * c.radius)); }

Vec3 PositionAt(const CircularCraft& c, double t) {
    const double u = c.latitudeAtZero + MeanMotion(c) * t;
    return Vec3{c.radius * std::cos(u), 0.0, 0.0} + PlaneAxis(c.inclination) * (c.radius * std::sin(u));
}

Vec3 VelocityAt(const CircularCraft& c, double t) {
    const double n = MeanMotion(c);
    const double u = c.latitudeAtZero + n * t;
    return Vec3{-c.radius * n * std::sin(u), 0.0, 0.0} + PlaneAxis(c.inclination) * (c.radius * n * std::cos(u));
}

// The reference: the closed-form distance sampled every 0.05 s over the horizon, and every turn from
// closing to parting polished by bisection on the closing rate to a nanosecond. The closest of them.
struct Miss { double time, distance, speed; };

Miss ReferenceMiss(const CircularCraft& a, const CircularCraft& b, double horizon) {
    auto closing = [&](double t) {
        return core::Dot(PositionAt(a, t) - PositionAt(b, t), VelocityAt(a, t) - VelocityAt(b, t));
    };
    Miss best{0.0, core::Length(PositionAt(a, 0.0) - PositionAt(b, 0.0)), 0.0};
    const double dt = 0.05;
    for (double t = 0.0; t < horizon; t += dt) {
        const double end = std::min(t + dt, horizon);
        if (!(closing(t) < 0.0 && closing(end) >= 0.0)) continue;
        double low = t, high = end;
        while (high - low > 1e-9) (closing(0.5 * (low + high)) < 0.0 ? low : high) = 0.5 * (low + high);
        const double distance = core::Length(PositionAt(a, low) - PositionAt(b, low));
        if (distance < best.distance) best = {low, distance, core::Length(VelocityAt(a, low) - VelocityAt(b, low))};
    }
    return best;
}

}  // namespace

// Conjunction screening: two craft 500 km up on planes 45.8 degrees apart (51.6 and 97.4 degrees
// inclination) meet at 5.9 km/s, so one 10 s coarse step spans 59 km. Passes on a sample, between
// samples and a later, closer pass whose coarse samples lie far from it, against the closed form.
TEST(ClosestApproach, FastPassesMatchTheTwoBodyReference) {
    const double radius = fixture::kEarthRadiusMetres + 500000.0;
    const double n = std::sqrt(fixture::kEarthGm / (radius * radius * radius));
    const double inclinationA = 51.6 * std::numbers::pi / 180.0, inclinationB = 97.4 * std::numbers::pi / 180.0;
    // Along-track metres per metre of miss: the offset seen across the relative velocity.
    const double alongForMiss = 1.0 / std::cos(0.5 * (inclinationB - inclinationA));
    struct Case {
        const char* name;
        double nodeTime;      // seconds: both craft would cross the node together then
        double miss;          // metres: the other craft flies this far (across the pass) ahead
        double radialOffset;  // metres higher the other craft flies
    };
    const Case kCases[] = {
        {"300 m between fine samples", 1234.567, 300.0, 0.0},
        {"5 m between fine samples", 2013.7, 5.0, 0.0},
        {"5 m on a coarse sample", 1240.0, 5.0, 0.0},
        {"300 m at the middle of a coarse step", 2005.0, 300.0, 0.0},
        // 450 m higher, the other craft drifts 2.1 km back per half orbit: the pass 2839 s earlier
        // misses by about 2 km and lies near a coarse sample, the later one misses by 450 m midway.
        {"later pass closer", 3005.0, 0.0, 450.0},
    };
    for (const Case& c : kCases) {
        const CircularCraft craft{radius, inclinationA, -n * c.nodeTime};
        const double otherRadius = radius + c.radialOffset;
        const double otherN = std::sqrt(fixture::kEarthGm / (otherRadius * otherRadius * otherRadius));
        const CircularCraft other{otherRadius, inclinationB, -otherN * c.nodeTime + c.miss * alongForMiss / radius};

        scene::SimulationScene s = fixture::EmptyTestScene(1.0e6);
        s.world.propagator.accuracy = 1e-13;
        s.centralBodyId = fixture::AddTestEarth(s);
        s.targetBodyId = fixture::AddTestCraft(s, "Craft", PositionAt(craft, 0.0), VelocityAt(craft, 0.0));
        fixture::AddTestCraft(s, "Other", PositionAt(other, 0.0), VelocityAt(other, 0.0));
        ClosestApproachSettings settings = predict::DefaultClosestApproachSettings();
        settings.horizon = 3600.0;
        const ClosestApproach result = Search(s, settings);
        ASSERT_EQ(result.status, predict::ClosestApproachStatus_Found) << c.name;

        const Miss reference = ReferenceMiss(craft, other, settings.horizon);
        EXPECT_NEAR(result.missDistance, reference.distance, 1.0) << c.name;
        EXPECT_NEAR(result.closestTime, reference.time, 0.01) << c.name;
        EXPECT_NEAR(result.relativeSpeed, reference.speed, 0.01) << c.name;
        EXPECT_NEAR(core::Length(result.craftPosition * 1e6 - PositionAt(craft, reference.time)), 0.0, 1.0) << c.name;
        EXPECT_NEAR(core::Length(result.otherPosition * 1e6 - PositionAt(other, reference.time)), 0.0, 1.0) << c.name;
        EXPECT_NEAR(core::Length(result.craftPosition - result.otherPosition) * 1e6, result.missDistance, 1e-6)
            << c.name;
    }
}

namespace {

// Two passes of a craft that burns hard along +x past a vehicle standing still: it passes at about 40 m
// while it burns, turns round under the same burn, and after the burn passes again at about 20 m. Every
// interval of the burn has a loose lower bound (the thrust bends the path), so the interval of the far
// pass has the lowest bound of all, and one interval just after it (the craft already some hundreds of
// metres away) has a bound above 40 m yet below the closest coarse sample. The search must refine the
// far pass, and still the near one: neither the lowest bound alone nor the intervals in time order find
// it. The reference is a flight of a copy sampled every 0.05 s.
TEST(ClosestApproach, TheLowestBoundIsNotAlwaysTheClosestPass) {
    struct Case {
        const char* name;
        double thrust;     // N along +x
        double speed;      // m/s along x at the start, towards the other vehicle
        double burnEnd;    // s
        double startX;     // m: the first pass about 15 s after the start
        double startY, driftY;  // m and m/s: the pass misses about 40 m, then about 20 m
    };
    const Case kCases[] = {
        {"burn of 110 s at 2250 N", 2250.0, -150.0, 110.0, 1996.875, 43.0163, -0.200955},
        {"burn of 135 s at 1250 N", 1250.0, -100.0, 135.0, 1359.375, 42.3607, -0.157325},
    };
    for (const Case& c : kCases) {
        scene::SimulationScene s = fixture::EmptyTestScene(1.0);
        s.world.settings.integrator = core::IntegratorType::DormandPrince54;
        s.targetBodyId = fixture::AddTestCraft(s, "Craft", {c.startX, c.startY, 0.0}, {c.speed, c.driftY, 0.0});
        s.world.engineSpecs[0].maxThrustNewtons = c.thrust;
        fixture::AddTestCraft(s, "Other", {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0});
        core::SequenceStep burn = core::InitSequenceStep();
        burn.start = 0.0;
        burn.hasDuration = true;
        burn.duration = c.burnEnd;
        burn.engineOn = true;
        burn.throttle = 1.0;
        const std::vector<core::SequenceStep> schedule = {burn};
        ClosestApproachSettings settings = predict::DefaultClosestApproachSettings();
        settings.horizon = c.burnEnd + 60.0;
        const ClosestApproach result = Search(s, settings, schedule, std::vector<core::EventStatus>(1));
        ASSERT_EQ(result.status, predict::ClosestApproachStatus_Found) << c.name;

        scene::SimulationScene flown = s;
        std::vector<core::EventStatus> statuses(1);
        double bestDistance = 1e300, bestTime = 0.0, farPass = 1e300;
        const int steps = static_cast<int>(settings.horizon / 0.05);
        for (int i = 0; i <= steps; ++i) {
            const double distance = core::Length(flown.bodies[0].position - flown.bodies[1].position);
            if (distance < bestDistance) {
                bestDistance = distance;
                bestTime = i * 0.05;
            }
            if (i * 0.05 < 60.0) farPass = std::min(farPass, distance);
            scene::ApplyDueEvents(flown, flown.targetBodyId, 0, i * 0.05, schedule, statuses, false, false, 0.85, 1.5);
            scene::AdvanceScene(flown, 0.05);
        }
        ASSERT_GT(bestTime, c.burnEnd) << c.name << ": the closest pass comes after the burn";
        ASSERT_NEAR(farPass, 40.0, 2.0) << c.name;
        ASSERT_NEAR(bestDistance, 20.0, 2.0) << c.name;
        // The samples pass the closest moment by up to 0.025 s at about 100 m/s: the reference lies up
        // to some tenths of a metre above the true miss, never below it.
        EXPECT_LE(result.missDistance, bestDistance + 1e-3) << c.name;
        EXPECT_GE(result.missDistance, bestDistance - 0.3) << c.name;
        EXPECT_NEAR(result.closestTime, bestTime, 0.05) << c.name;
        EXPECT_GT(result.coarseDistance, 100.0) << c.name << ": no coarse sample lies near either pass";
    }
}

}  // namespace
