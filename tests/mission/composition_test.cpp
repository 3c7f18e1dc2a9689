#include "mission/composition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/ephemeris/orbital_elements.h"
#include "mission/angles.h"
#include "mission/calendar_text.h"
#include "mission/catalog.h"
#include "mission/real_world_missions.h"
#include "tests/mission/mission_test_support.h"
#include "tests/platform/scoped_environment.h"

using namespace tavrin::mission;
using tavrin::engine::tle::NamedTle;
using tavrin::mission::testing::ExpectNearVec;

namespace {

// Earth, then `craftCount` generic craft around it.
ScenarioDescription EarthWithCraft(int craftCount) {
    ScenarioDescription description{};
    InitScenarioDescription(description);
    char message[128];
    AddCraft(description, *FindCatalogEntry("earth"), message, sizeof message);
    for (int i = 0; i < craftCount; ++i) AddCraft(description, *FindCatalogEntry("generic-craft"), message, sizeof message);
    return description;
}

NamedTle IssSet() {
    NamedTle set{};
    std::strcpy(set.name, "ISS (ZARYA)");
    char message[256];
    EXPECT_TRUE(tavrin::engine::tle::ParseTle(kIssTleLine1, kIssTleLine2, set.tle, message, sizeof message));
    return set;
}

}  // namespace

TEST(Composition, SpacecraftLimit) {
    ScenarioDescription description = EarthWithCraft(8);
    EXPECT_EQ(CountSpacecraft(description), 8);
    const char* kLimit = "A mission holds up to 8 spacecraft. Remove one to add another.";
    struct Case { const char* name; const char* row; bool added; };
    const Case kCases[] = {{"ninth craft", "vq-crew-capsule", false}, {"Moon", "moon", true}, {"astronaut", "astronaut", true}};
    for (const Case& c : kCases) {
        char message[128] = "untouched";
        const size_t before = description.bodies.size();
        const int32_t index = AddCraft(description, *FindCatalogEntry(c.row), message, sizeof message);
        EXPECT_EQ(index >= 0, c.added) << c.name;
        EXPECT_STREQ(message, c.added ? "untouched" : kLimit) << c.name;
        EXPECT_EQ(description.bodies.size(), before + (c.added ? 1 : 0)) << c.name;
    }
    char message[128] = "";
    EXPECT_EQ(CopyCraft(description, 1, message, sizeof message), -1);
    EXPECT_STREQ(message, kLimit);
    // A proxy is copied without limit, with the next free counter.
    const int32_t astronaut = static_cast<int32_t>(description.bodies.size()) - 1;
    const int32_t copy = CopyCraft(description, astronaut, message, sizeof message);
    ASSERT_GE(copy, 0);
    EXPECT_STREQ(description.bodies[static_cast<size_t>(copy)].name, "Astronaut 2");
    EXPECT_EQ(CountSpacecraft(description), 8);
}

TEST(Composition, CopyNudgesTheCopy) {
    ScenarioDescription description = EarthWithCraft(1);
    char message[128] = "";
    int32_t copy = CopyCraft(description, 1, message, sizeof message);
    ASSERT_EQ(copy, 2);
    EXPECT_STREQ(description.bodies[2].name, "Generic Craft 2");
    EXPECT_EQ(description.bodies[2].phaseDegrees, 91.0);
    description.bodies[1].orbitEntry = OrbitEntry_Elements;
    description.bodies[1].trueAnomalyDegrees = 10.0;
    copy = CopyCraft(description, 1, message, sizeof message);
    EXPECT_EQ(description.bodies[static_cast<size_t>(copy)].trueAnomalyDegrees, 11.0);
    EXPECT_STREQ(description.bodies[static_cast<size_t>(copy)].name, "Generic Craft 3");
    description.bodies[1].useOrbitPlacement = false;
    copy = CopyCraft(description, 1, message, sizeof message);
    EXPECT_DOUBLE_EQ(description.bodies[static_cast<size_t>(copy)].longitudeDegrees, -80.6 + 0.01);
    // A TLE-placed craft is copied exactly.
    ASSERT_TRUE(PlaceCraftFromTle(description, 1, IssSet(), message, sizeof message));
    copy = CopyCraft(description, 1, message, sizeof message);
    const ScenarioBody& source = description.bodies[1];
    const ScenarioBody& twin = description.bodies[static_cast<size_t>(copy)];
    EXPECT_STREQ(twin.tleLine1, source.tleLine1);
    EXPECT_EQ(twin.positionXMeters, source.positionXMeters);
    EXPECT_STREQ(twin.name, "ISS (ZARYA) 2");
}

// Every refusal sentence, each from one change to a valid scenario. The scenario is unchanged after it.
TEST(Composition, RefusalSentences) {
    enum Operation { Copy, Place, Apply };
    struct Case { const char* name; Operation operation; int32_t index; void (*prepare)(ScenarioDescription&); const char* sentence; };
    const Case kCases[] = {
        {"copy: bad index", Copy, 9, [](ScenarioDescription&) {}, "Select the spacecraft to copy first."},
        {"copy: celestial body", Copy, 0, [](ScenarioDescription&) {}, "Only spacecraft and vehicles can be copied."},
        {"copy: no catalog row", Copy, 1, [](ScenarioDescription& d) { d.bodies[1].catalog = nullptr; },
         "Only spacecraft and vehicles can be copied."},
        {"place: bad index", Place, -1, [](ScenarioDescription&) {}, "Select the spacecraft to place first."},
        {"place: no Earth", Place, 1, [](ScenarioDescription& d) { d.bodies[0].catalog = FindCatalogEntry("moon"); },
         "A TLE describes an orbit around Earth. Add Earth to the mission first."},
        {"apply: bad index", Apply, 5, [](ScenarioDescription&) {}, "No such body."},
        {"apply: no parent", Apply, 1, [](ScenarioDescription& d) { d.bodies[1].parentIndex = -1; },
         "Choose the body this spacecraft orbits first."},
        {"apply: own parent", Apply, 1, [](ScenarioDescription& d) { d.bodies[1].parentIndex = 1; },
         "Choose the body this spacecraft orbits first."},
        {"apply: massless parent", Apply, 1, [](ScenarioDescription& d) { d.bodies[0].massKg = 0.0; },
         "The parent body needs a mass and a radius."},
        {"apply: NaN parent radius", Apply, 1, [](ScenarioDescription& d) { d.bodies[0].radiusMeters = std::nan(""); },
         "The parent body needs a mass and a radius."},
        {"apply: perigee below surface", Apply, 1, [](ScenarioDescription& d) { d.bodies[1].perigeeAltitudeMeters = -1.0; },
         "Perigee and apogee altitude cannot be below the surface."},
        {"apply: NaN apogee", Apply, 1, [](ScenarioDescription& d) { d.bodies[1].apogeeAltitudeMeters = std::nan(""); },
         "Perigee and apogee altitude cannot be below the surface."},
        {"apply: infinite perigee", Apply, 1,
         [](ScenarioDescription& d) { d.bodies[1].perigeeAltitudeMeters = INFINITY; },
         "Perigee and apogee altitude cannot be below the surface."},
        {"apply: inclination 181", Apply, 1, [](ScenarioDescription& d) { d.bodies[1].inclinationDegrees = 181.0; },
         "Inclination is between 0 and 180 degrees."},
        {"apply: inclination -0.5", Apply, 1, [](ScenarioDescription& d) { d.bodies[1].inclinationDegrees = -0.5; },
         "Inclination is between 0 and 180 degrees."},
        {"apply: NaN inclination", Apply, 1, [](ScenarioDescription& d) { d.bodies[1].inclinationDegrees = std::nan(""); },
         "Inclination is between 0 and 180 degrees."},
        {"apply: NaN true anomaly", Apply, 1, [](ScenarioDescription& d) { d.bodies[1].trueAnomalyDegrees = std::nan(""); },
         "The node, argument of perigee and true anomaly must be numbers."},
        {"apply: TLE about the Moon", Apply, 1,
         [](ScenarioDescription& d) {
             d.bodies[1].orbitEntry = OrbitEntry_Tle;
             d.bodies[0].catalog = FindCatalogEntry("moon");
         },
         "A TLE describes an orbit around Earth. Set the parent body to Earth."},
        {"apply: damaged TLE", Apply, 1,
         [](ScenarioDescription& d) {
             d.bodies[1].orbitEntry = OrbitEntry_Tle;
             std::strcpy(d.bodies[1].tleLine1, kIssTleLine1);
             std::strcpy(d.bodies[1].tleLine2, kIssTleLine2);
             d.bodies[1].tleLine1[68] = '0';
         },
         "The stored TLE could not be read: TLE line 1 checksum mismatch: computed 4, line says '0'."},
        {"apply: a start long after the set's epoch", Apply, 1,
         [](ScenarioDescription& d) {
             d.bodies[1].orbitEntry = OrbitEntry_Tle;
             std::strcpy(d.bodies[1].tleLine1, kIssTleLine1);
             std::strcpy(d.bodies[1].tleLine2, kIssTleLine2);
             d.epochEnabled = true;
             std::strcpy(d.epochUtc, "2150-01-01 00:00:00");
         },
         "The mission starts 45086.2 days after the epoch of the TLE of satellite 25544 (2026-07-23 19:55:54); a TLE "
         "places its craft only within 30 days of its epoch."},
    };
    for (const Case& c : kCases) {
        ScenarioDescription description = EarthWithCraft(1);
        description.bodies[1].orbitEntry = OrbitEntry_Elements;
        c.prepare(description);
        const ScenarioDescription before = description;
        char message[256] = "";
        bool ok = true;
        if (c.operation == Copy) ok = CopyCraft(description, c.index, message, sizeof message) >= 0;
        if (c.operation == Place) ok = PlaceCraftFromTle(description, c.index, IssSet(), message, sizeof message);
        if (c.operation == Apply) ok = ApplyOrbitElements(description, c.index, message, sizeof message);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(std::string(message).substr(0, std::strlen(c.sentence)), c.sentence) << c.name << ": " << message;
        EXPECT_EQ(message[std::strlen(message) - 1], '.') << c.name;
        ASSERT_EQ(description.bodies.size(), before.bodies.size()) << c.name;
        EXPECT_EQ(std::memcmp(&description.bodies[1], &before.bodies[1], sizeof(ScenarioBody)), 0) << c.name;
        EXPECT_STREQ(description.epochUtc, before.epochUtc) << c.name;
    }
    // A sentence longer than the buffer is cut to it.
    ScenarioDescription description = EarthWithCraft(0);
    char tiny[8];
    EXPECT_EQ(CopyCraft(description, 3, tiny, sizeof tiny), -1);
    EXPECT_STREQ(tiny, "Select ");
}

// Elements to state and back; and the apsides in either order give one orbit.
TEST(Composition, ElementsRoundTrip) {
    struct Case { const char* name; double perigee, apogee, inclination, raan, argPerigee, trueAnomaly; };
    const Case kCases[] = {
        {"eccentric", 300000.0, 7000000.0, 28.5, 40.0, 120.0, 200.0},
        {"inclined", 500000.0, 900000.0, 63.4, 300.0, 270.0, 10.0},
        {"retrograde", 700000.0, 1200000.0, 98.0, 10.0, 45.0, 90.0},
    };
    const double mu = 6.674e-11 * 5.972e24;
    for (const Case& c : kCases) {
        ScenarioDescription description = EarthWithCraft(1);
        ScenarioBody& craft = description.bodies[1];
        craft.orbitEntry = OrbitEntry_Elements;
        craft.perigeeAltitudeMeters = c.perigee;
        craft.apogeeAltitudeMeters = c.apogee;
        craft.inclinationDegrees = c.inclination;
        craft.raanDegrees = c.raan;
        craft.argPerigeeDegrees = c.argPerigee;
        craft.trueAnomalyDegrees = c.trueAnomaly;
        craft.surfaceAttached = true;
        char message[128] = "untouched";
        ASSERT_TRUE(ApplyOrbitElements(description, 1, message, sizeof message)) << c.name << message;
        EXPECT_STREQ(message, "untouched");
        EXPECT_FALSE(description.bodies[1].surfaceAttached);
        const Vec3 r{craft.positionXMeters, craft.positionYMeters, craft.positionZMeters};
        const Vec3 v{craft.velocityXMetersPerSec, craft.velocityYMetersPerSec, craft.velocityZMetersPerSec};
        tavrin::engine::ephemeris::OrbitalElements e{};
        ASSERT_TRUE(tavrin::engine::ephemeris::StateToElements(r, v, mu, e)) << c.name;
        const double rp = 6371000.0 + c.perigee, ra = 6371000.0 + c.apogee;
        EXPECT_NEAR(e.semiMajorAxis, (rp + ra) / 2.0, 1e-4) << c.name;
        EXPECT_NEAR(e.eccentricity, (ra - rp) / (ra + rp), 1e-12) << c.name;
        EXPECT_NEAR(e.inclination, c.inclination * kPi / 180.0, 1e-12) << c.name;
        EXPECT_NEAR(e.raan, c.raan * kPi / 180.0, 1e-10) << c.name;
        EXPECT_NEAR(e.argumentOfPeriapsis, c.argPerigee * kPi / 180.0, 1e-10) << c.name;
        EXPECT_NEAR(e.trueAnomaly, c.trueAnomaly * kPi / 180.0, 1e-10) << c.name;
        // Vis-viva, an independent check on the speed.
        EXPECT_NEAR(tavrin::engine::core::Length(v), std::sqrt(mu * (2.0 / tavrin::engine::core::Length(r) - 2.0 / (rp + ra))), 1e-8)
            << c.name;
        // The apsides swapped give the same state.
        ScenarioDescription swapped = description;
        std::swap(swapped.bodies[1].perigeeAltitudeMeters, swapped.bodies[1].apogeeAltitudeMeters);
        ASSERT_TRUE(ApplyOrbitElements(swapped, 1, message, sizeof message));
        EXPECT_EQ(swapped.bodies[1].positionXMeters, craft.positionXMeters) << c.name;
        EXPECT_EQ(swapped.bodies[1].velocityZMetersPerSec, craft.velocityZMetersPerSec) << c.name;
    }
    // Circular and surface placements need nothing here.
    ScenarioDescription description = EarthWithCraft(1);
    char message[32] = "untouched";
    EXPECT_TRUE(ApplyOrbitElements(description, 1, message, sizeof message));
    EXPECT_EQ(description.bodies[1].positionXMeters, 0.0);
}

// A TLE placement is TleToState at the mission's start date.
TEST(Composition, TlePlacementEqualsTleToState) {
    ScenarioDescription description = EarthWithCraft(2);
    const NamedTle iss = IssSet();
    char message[256] = "";
    ASSERT_TRUE(PlaceCraftFromTle(description, 1, iss, message, sizeof message)) << message;
    EXPECT_TRUE(description.epochEnabled);
    EXPECT_STREQ(description.epochUtc, "2026-07-23 19:55:55");  // the epoch 19:55:54.43 raised to a whole second
    const ScenarioBody& craft = description.bodies[1];
    EXPECT_STREQ(craft.name, "ISS (ZARYA)");
    EXPECT_STREQ(craft.tleName, "ISS (ZARYA)");
    EXPECT_EQ(craft.orbitEntry, OrbitEntry_Tle);
    EXPECT_EQ(craft.parentIndex, 0);
    CalendarTime start{};
    ASSERT_TRUE(ParseCalendarTime(description.epochUtc, start));
    const double seconds = (tavrin::engine::ephemeris::CalendarToJulianDate(start) - iss.tle.epochJd) * 86400.0;
    EXPECT_NEAR(seconds, 0.5690, 1e-3);
    tavrin::engine::tle::TleState state{};
    ASSERT_TRUE(tavrin::engine::tle::TleToState(iss.tle, seconds, state, message, sizeof message));
    EXPECT_EQ(craft.positionXMeters, state.position.x);
    EXPECT_EQ(craft.positionYMeters, state.position.y);
    EXPECT_EQ(craft.velocityZMetersPerSec, state.velocity.z);
    EXPECT_EQ(craft.tleDragAreaOverMassM2PerKg, state.ballisticCoefficient);
    EXPECT_EQ(craft.inclinationDegrees, 51.6314);
    EXPECT_EQ(craft.raanDegrees, 118.7564);
    EXPECT_GT(craft.perigeeAltitudeMeters, 400000.0);

    // A second craft keeps the date and is propagated to it.
    std::strcpy(description.epochUtc, "2026-07-24 00:00:00");
    ASSERT_TRUE(PlaceCraftFromTle(description, 2, iss, message, sizeof message));
    EXPECT_STREQ(description.epochUtc, "2026-07-24 00:00:00");
    ASSERT_TRUE(ParseCalendarTime(description.epochUtc, start));
    const double later = (tavrin::engine::ephemeris::CalendarToJulianDate(start) - iss.tle.epochJd) * 86400.0;
    ASSERT_TRUE(tavrin::engine::tle::TleToState(iss.tle, later, state, message, sizeof message));
    EXPECT_EQ(description.bodies[2].positionZMeters, state.position.z);

    // The date is the epoch raised to a whole second, and a whole second stays.
    struct Case { double second; const char* expected; };
    const Case kCases[] = {{7.25, "2026-07-23 12:00:08"}, {7.0, "2026-07-23 12:00:07"}};
    for (const Case& c : kCases) {
        ScenarioDescription fresh = EarthWithCraft(1);
        NamedTle set = iss;
        set.tle.epoch = CalendarTime{2026, 7, 23, 12, 0, 0, c.second};
        ASSERT_TRUE(PlaceCraftFromTle(fresh, 1, set, message, sizeof message));
        EXPECT_STREQ(fresh.epochUtc, c.expected);
    }
    // Placed under Earth although it orbited the Moon: the Earth-parent refusal never meets it.
    ScenarioDescription moonFirst = EarthWithCraft(1);
    AddCraft(moonFirst, *FindCatalogEntry("moon"), message, sizeof message);
    moonFirst.bodies[1].parentIndex = 2;
    ASSERT_TRUE(PlaceCraftFromTle(moonFirst, 1, iss, message, sizeof message));
    EXPECT_EQ(moonFirst.bodies[1].parentIndex, 0);
    moonFirst.bodies[1].parentIndex = 2;
    EXPECT_FALSE(ApplyOrbitElements(moonFirst, 1, message, sizeof message));
    EXPECT_STREQ(message, "A TLE describes an orbit around Earth. Set the parent body to Earth.");
}

TEST(Composition, TleSummary) {
    struct Case { const char* name; double meanMotion; double period; bool deepSpace; };
    const Case kCases[] = {{"low orbit", 15.5, 92.9, false}, {"geostationary", 1.0027, 1436.1, true}, {"no motion", 0.0, 0.0, false}};
    for (const Case& c : kCases) {
        NamedTle set{};
        set.tle.meanMotion = c.meanMotion;
        set.tle.bstar = -1e-4;
        const TleSummary summary = SummarizeTle(set, CalendarTime{2000, 1, 2, 0, 0, 0, 0.0});
        EXPECT_NEAR(summary.periodMinutes, c.period, 0.05) << c.name;
        EXPECT_EQ(summary.deepSpace, c.deepSpace) << c.name;
        EXPECT_FALSE(summary.hasDragTerm) << c.name;
        if (c.meanMotion == 0.0) {
            EXPECT_EQ(summary.perigeeAltitudeKm, 0.0) << c.name;
        }
    }
}

// The built-in station set, summarised, against the same quantities worked out here from the lines'
// columns with Kepler's third law in its period form.
TEST(Composition, IssSummaryAgainstTheLines) {
    const std::string line2 = kIssTleLine2;
    const double inclination = std::stod(line2.substr(8, 8));
    const double eccentricity = std::stod("0." + line2.substr(26, 7));
    const double revolutionsPerDay = std::stod(line2.substr(52, 11));
    const double periodSeconds = 86400.0 / revolutionsPerDay;
    const double mu = 398600.8e9;  // WGS-72, m^3/s^2
    const double a = std::cbrt(mu * periodSeconds * periodSeconds / (4.0 * kPi * kPi));
    const NamedTle iss = IssSet();
    const TleSummary summary = SummarizeTle(iss, CalendarTime{2026, 7, 24, 19, 55, 0, 54.0});
    EXPECT_STREQ(summary.name, "ISS (ZARYA)");
    EXPECT_EQ(summary.catalogNumber, 25544);
    EXPECT_EQ(summary.inclinationDegrees, inclination);
    EXPECT_NEAR(summary.periodMinutes, periodSeconds / 60.0, 1e-9);
    EXPECT_NEAR(summary.perigeeAltitudeKm, (a * (1.0 - eccentricity) - 6378135.0) / 1000.0, 1e-6);
    EXPECT_NEAR(summary.apogeeAltitudeKm, (a * (1.0 + eccentricity) - 6378135.0) / 1000.0, 1e-6);
    EXPECT_NEAR(summary.perigeeAltitudeKm, 414.6, 0.1);  // a sanity anchor for the station
    EXPECT_NEAR(summary.epochAgeDays, 1.0 - 0.43 / 86400.0, 1e-6);
    EXPECT_TRUE(summary.hasDragTerm);
    EXPECT_FALSE(summary.deepSpace);
}

// A binary STL box written here: 80-byte header, triangle count, 50 bytes a triangle.
namespace {
void WriteStlBox(const std::filesystem::path& path, float sx, float sy, float sz) {
    std::ofstream out(path, std::ios::binary);
    char header[80] = {};
    out.write(header, sizeof header);
    const uint32_t count = 2;
    out.write(reinterpret_cast<const char*>(&count), 4);
    const float triangles[2][12] = {{0, 0, 1, 0, 0, 0, sx, 0, 0, 0, sy, 0}, {0, 0, 1, sx, sy, sz, sx, 0, 0, 0, sy, 0}};
    for (const auto& t : triangles) {
        out.write(reinterpret_cast<const char*>(t), sizeof t);
        const uint16_t attributes = 0;
        out.write(reinterpret_cast<const char*>(&attributes), 2);
    }
}
}  // namespace

TEST(Composition, CustomModel) {
    const tavrin::platform::testing::ScratchFolder scratch("tavrin_mission_custom_model");
    const std::filesystem::path& folder = scratch.Path();
    const std::filesystem::path box = folder / "box.stl";
    WriteStlBox(box, 2.0f, 10.0f, 3.0f);
    const std::filesystem::path flat = folder / "flat.stl";
    WriteStlBox(flat, 0.0f, 0.0f, 0.0f);

    ScenarioBody generic{};
    generic.catalog = FindCatalogEntry("generic-craft");
    char message[256] = "stale";
    ASSERT_TRUE(CheckCustomModel(generic, box.c_str(), message, sizeof message)) << message;
    EXPECT_STREQ(message, "");
    EXPECT_EQ(generic.customModelAxis, 1);
    EXPECT_EQ(generic.customModelLengthMeters, 10.0);  // the row has no model length: the largest extent
    EXPECT_STREQ(generic.customModelPath, std::filesystem::absolute(box).c_str());
    EXPECT_DOUBLE_EQ(CustomModelScale(generic), 1.0);
    EXPECT_EQ(ModelLengthAxis(generic), (Vec3{0, 1, 0}));
    ScenarioBody capsule{};
    capsule.catalog = FindCatalogEntry("vq-crew-capsule");
    ASSERT_TRUE(CheckCustomModel(capsule, box.c_str(), message, sizeof message));
    EXPECT_EQ(capsule.customModelLengthMeters, 8.1);  // the row's true length
    EXPECT_NEAR(CustomModelScale(capsule), 0.81, 1e-12);
    ScenarioBody plain{};
    EXPECT_EQ(ModelLengthAxis(plain), (Vec3{0, 1, 0}));
    EXPECT_EQ(CustomModelScale(plain), 0.0);
    EXPECT_EQ(ModelLengthAxis(ScenarioBody{FindCatalogEntry("vq1-launch-vehicle")}), (Vec3{1, 0, 0}));

    const std::string longName = (folder / std::string(250, 'm')).string() + ".stl";
    std::filesystem::copy_file(box, longName, std::filesystem::copy_options::overwrite_existing);
    struct Case { const char* name; std::string path; const char* sentence; };
    const Case kCases[] = {
        {"no path", "", "That file could not be read as a 3D model. Choose a .glb file."},
        {"missing file", (folder / "missing.glb").string(), "That file could not be read as a 3D model. Choose a .glb file."},
        {"a folder", folder.string(), "That file could not be read as a 3D model. Choose a .glb file."},
        {"no size", flat.string(), "That model has no size."},
        {"path too long for its field", longName,
         "That model's path is longer than 259 bytes. Move the file to a folder with a shorter path."},
        // 24 KB whose 300 nodes each place one mesh of many 4096-corner primitives: refused on the
        // vertex budget before anything is built, where it once exhausted memory.
        {"one mesh placed by 300 nodes", "tests/render/data/glb_one_mesh_placed_by_300_nodes.glb",
         "That model is too large to load: it would need more than 8 million vertices. Choose a simpler model."},
    };
    for (const Case& c : kCases) {
        ScenarioBody body{};
        char out[256] = "";
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(CheckCustomModel(body, c.path.c_str(), out, sizeof out)) << c.name;
        ::testing::internal::GetCapturedStderr();
        EXPECT_STREQ(out, c.sentence) << c.name;
        EXPECT_STREQ(body.customModelPath, "") << c.name;
    }
}
