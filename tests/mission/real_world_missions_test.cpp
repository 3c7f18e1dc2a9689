#include "mission/real_world_missions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <algorithm>

#include "mission/calendar_text.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "tests/mission/mission_test_support.h"
#include "tests/platform/scoped_environment.h"

using namespace tavrin::mission;
using tavrin::engine::core::Length;
using tavrin::mission::testing::kFixedDate;

namespace {

// Runs a body of code with another working directory, for the relative data/tle path.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::create_directories(folder / "data" / "tle");
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

// A folder of this process's own (copies of the program may run at once), emptied for each use.
std::filesystem::path Scratch(const char* name) {
    static const tavrin::platform::testing::ScratchFolder root("tavrin_mission_tle");
    const std::filesystem::path folder = root.Path() / name;
    std::filesystem::remove_all(folder);
    return folder;
}

// A line with its checksum digit put in column 69.
std::string WithChecksum(std::string line) {
    line.resize(68);
    return line + std::to_string(tavrin::engine::tle::TleLineChecksum((line + "0").c_str()));
}

}  // namespace

TEST(RealWorldMissions, IssTleFromTheFileOrBuiltIn) {
    // The project's file holds the built-in set.
    const tavrin::engine::tle::TleRecord fromFile = LoadIssTle();
    EXPECT_STREQ(fromFile.line1, kIssTleLine1);
    EXPECT_EQ(fromFile.catalogNumber, 25544);
    const tavrin::engine::tle::NamedTle source = MakeIssTleSource();
    EXPECT_STREQ(source.name, "ISS (ZARYA)");

    const std::string other1 = WithChecksum("1 25544U 98067A   26100.50000000  .00009620  00000+0  18169-3 0  999");
    const std::string other2 = kIssTleLine2;
    struct Case { const char* name; std::string contents; bool folderInstead; const char* expectedLine1; bool huge = false; };
    const Case kCases[] = {
        {"no file", "", false, kIssTleLine1},
        {"no set in it", "just words\n", false, kIssTleLine1},
        {"a folder in its place", "", true, kIssTleLine1},
        {"larger than the cap", "OTHER\n" + other1 + "\n" + other2 + "\n", false, kIssTleLine1, true},
        {"two sets: the first", "OTHER\n" + other1 + "\n" + other2 + "\nISS\n" + kIssTleLine1 + "\n" + kIssTleLine2 + "\n",
         false, other1.c_str()},
    };
    for (const Case& c : kCases) {
        const std::filesystem::path folder = Scratch(c.name[0] == 't' ? "two" : "edge");
        InFolder inside(folder);
        if (c.folderInstead) std::filesystem::create_directories("data/tle/iss_25544.tle");
        else if (!c.contents.empty()) std::ofstream("data/tle/iss_25544.tle", std::ios::binary) << c.contents;
        // A valid set at the head of a file past the size cap is not read (a sparse file: no disk used).
        if (c.huge) std::filesystem::resize_file("data/tle/iss_25544.tle", kMaxTleFileBytes + 1);
        const tavrin::engine::tle::TleRecord record = LoadIssTle();
        EXPECT_STREQ(record.line1, c.expectedLine1) << c.name;
        EXPECT_EQ(record.inclinationDeg, 51.6314) << c.name;
    }
}

TEST(RealWorldMissions, IssMission) {
    const MissionWorld world = BuildIssMission(kFixedDate);
    ASSERT_EQ(world.core.bodies.size(), 4u);
    EXPECT_STREQ(world.core.bodies[1].name, "ISS (ZARYA)");
    EXPECT_TRUE(world.dated);
    // The first whole second after the epoch 2026-07-23 19:55:54.43.
    char text[24];
    FormatCalendarTime(world.epoch, text, sizeof text);
    EXPECT_STREQ(text, "2026-07-23 19:55:55");
    const auto& properties = world.core.world.properties[0];
    const double b = tavrin::engine::tle::BallisticCoefficientFromBstar(0.18169e-3);
    EXPECT_NEAR(properties.crossSectionArea, b * 424000.0, 1e-9);  // B times the wet mass, Cd 1
    EXPECT_EQ(properties.pressureDragCoefficient, 1.0);
    EXPECT_EQ(properties.mass, 424000.0);
    // The state is SGP4's at the start second.
    tavrin::engine::tle::TleState state{};
    char message[256];
    const auto tle = LoadIssTle();
    ASSERT_TRUE(tavrin::engine::tle::TleToState(tle, std::ceil(tle.epoch.second) - tle.epoch.second, state, message,
                                                sizeof message));
    EXPECT_NEAR(world.core.world.initial[0].position.x * 1e6, state.position.x, 1e-6);
    EXPECT_NEAR(Length(world.core.world.initial[0].velocity) * 1e6, Length(state.velocity), 1e-9);
    EXPECT_EQ(world.steps.size(), 5u);
    EXPECT_NEAR(world.views[0].distance, 109.0 * 5.0 / 1e6, 1e-9);
}

// A set SGP4 cannot fly (perigee inside the Earth) falls back to the built-in set with one line.
TEST(RealWorldMissions, IssFallsBackWhenSgp4Fails) {
    const std::string line1 = WithChecksum("1 25544U 98067A   26204.83049110  .00009620  00000+0  18169-3 0  999");
    const std::string line2 = WithChecksum("2 25544  51.6314 118.7564 5000000 330.4598  29.5998 15.4912447657743");
    InFolder inside(Scratch("decayed"));
    std::ofstream("data/tle/iss_25544.tle", std::ios::binary) << line1 << "\n" << line2 << "\n";
    ASSERT_EQ(LoadIssTle().eccentricity, 0.5);
    ::testing::internal::CaptureStderr();
    const MissionWorld world = BuildIssMission(kFixedDate);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.rfind("[RealWorld] ", 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    const double radius = Length(world.core.world.initial[0].position) * 1e6;
    EXPECT_GT(radius, 6.7e6);  // in orbit, never at the Earth's centre
    EXPECT_LT(radius, 6.9e6);
}

TEST(RealWorldMissions, EpochMissionStartsAtTheDateItIsGiven) {
    MissionWorld world = BuildEarthOrbitEpochMission(kFixedDate);
    EXPECT_EQ(world.epoch.month, 3);
    EXPECT_EQ(world.epoch.day, 20);
    EXPECT_EQ(world.epoch.hour, 12);
    ASSERT_EQ(world.steps.size(), 5u);
    EXPECT_EQ(world.steps[0].attitude, 1);
    EXPECT_EQ(world.core.bodies.size(), 4u);
    EXPECT_STREQ(world.core.bodies[3].name, "Moon");
    const CalendarTime now = CurrentUtcDate();
    world = BuildEarthOrbitEpochMission(now);
    EXPECT_EQ(world.epoch.year, now.year);
    EXPECT_EQ(world.epoch.second, std::floor(world.epoch.second));
}

TEST(RealWorldMissions, AnchorSetupAtEpoch) {
    // A Sun without gravity gets the catalog's; a Moon is appended; no second Sun.
    WorldSetup setup{};
    InitWorldSetup(setup);
    BodySpec earth{};
    earth.name = "Earth";
    BodySpec craft{};
    craft.name = "Craft";
    BodySpec sun{};
    sun.name = "Sun";
    setup.bodies = {earth, craft, sun};
    AnchorSetupAtEpoch(setup, kFixedDate, true);
    ASSERT_EQ(setup.bodies.size(), 4u);
    EXPECT_STREQ(setup.bodies[3].name, "Moon");
    EXPECT_STREQ(setup.bodies[3].ephemerisName, "moon");
    EXPECT_EQ(setup.bodies[2].body.massKg, 1.9885e30);
    EXPECT_TRUE(setup.bodies[2].body.gravitating);
    EXPECT_TRUE(setup.dated);
    EXPECT_STREQ(setup.earthBodyName, "Earth");
    // A gravitating Sun is left alone.
    setup.bodies[2].body.massKg = 2e30;
    AnchorSetupAtEpoch(setup, kFixedDate, true);
    EXPECT_EQ(setup.bodies.size(), 4u);
    EXPECT_EQ(setup.bodies[2].body.massKg, 2e30);
    // Without an Earth nothing changes.
    WorldSetup lonely{};
    InitWorldSetup(lonely);
    lonely.bodies = {craft};
    AnchorSetupAtEpoch(lonely, kFixedDate, true);
    EXPECT_FALSE(lonely.dated);
    EXPECT_EQ(lonely.bodies.size(), 1u);
}

TEST(RealWorldMissions, RealWorldScenarios) {
    struct Case { const char* id; bool built; };
    const Case kCases[] = {{"earth-orbit", true}, {"earth-orbit-epoch", true}, {"iss-from-tle", true},
                           {"earth-moon", false}, {"", false}, {nullptr, false}};
    for (const Case& c : kCases) {
        ScenarioDescription target{};
        InitScenarioDescription(target);
        std::strcpy(target.scenarioName, "Kept");
        EXPECT_EQ(IsRealWorldTemplate(c.id), c.built);
        EXPECT_EQ(BuildRealWorldScenario(c.id, kFixedDate, target), c.built);
        if (!c.built) {
            EXPECT_STREQ(target.scenarioName, "Kept");
            continue;
        }
        ASSERT_EQ(target.bodies.size(), 2u);
        EXPECT_EQ(target.selectedBody, 1);
        EXPECT_TRUE(target.epochEnabled);
        const ScenarioBody& craft = target.bodies[1];
        const double radius = std::sqrt(craft.positionXMeters * craft.positionXMeters +
                                        craft.positionYMeters * craft.positionYMeters +
                                        craft.positionZMeters * craft.positionZMeters);
        if (std::strcmp(c.id, "iss-from-tle") == 0) {
            EXPECT_STREQ(craft.name, "ISS (ZARYA)");
            EXPECT_STREQ(target.epochUtc, "2026-07-23 19:55:55");
            EXPECT_EQ(craft.propellantMassKg, 4000.0);
            EXPECT_GT(radius, 6.7e6);
        } else {
            EXPECT_STREQ(target.epochUtc, "2026-03-20 12:00:00");
            EXPECT_NEAR(radius, 6971000.0, 1e-3);
            EXPECT_EQ(craft.orbitEntry, OrbitEntry_Elements);
        }
    }
}
