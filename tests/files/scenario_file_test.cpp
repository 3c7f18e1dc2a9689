#include "files/scenario_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/core/text_field.h"
#include "mission/body_placement.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "tests/files/file_test_helpers.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;
using tavrin::files::testing::WriteTriangleStl;
using tavrin::engine::core::CopyTextField;
using tavrin::mission::ScenarioBody;
using tavrin::mission::ScenarioDescription;

namespace {

ScenarioBody Body(const char* catalogId, const char* name, int32_t parent) {
    ScenarioDescription empty;
    ScenarioBody body = tavrin::mission::MakeScenarioBody(*tavrin::mission::FindCatalogEntry(catalogId), empty);
    CopyTextField(body.name, sizeof body.name, name);
    body.parentIndex = parent;
    return body;
}

ScenarioDescription MakeDescription() {
    ScenarioDescription d;
    tavrin::mission::InitScenarioDescription(d);
    CopyTextField(d.scenarioName, sizeof d.scenarioName, "Kestrel \"rendezvous\"");
    CopyTextField(d.scenarioIdentifier, sizeof d.scenarioIdentifier, "custom-scenario");
    CopyTextField(d.scenarioDescription, sizeof d.scenarioDescription, "Two craft\tand a line\nbreak, caf\xC3\xA9");
    d.primaryBodyIndex = 2;
    d.referenceBodyIndex = 3;  // the last body: every index up to it is read and written as it is
    d.epochEnabled = true;
    CopyTextField(d.epochUtc, sizeof d.epochUtc, "2026-03-04 05:06:07");
    d.worldUniformGravityY = -9.80665;
    d.propagatorIntegrator = 3;
    d.propagatorAccuracy = 1e-12;
    d.pointMassMask = 0x80000011u;
    d.srpReflectivity = 1.3;
    d.gravityFieldDegree = 8;
    d.gravityFieldOrder = 4;
    d.bodies.push_back(Body("earth", "Earth", -1));
    d.bodies.push_back(Body("moon", "Moon", 0));
    ScenarioBody craft = Body("generic-craft", "Kestrel", 0);
    craft.altitudeMeters = 412345.678;
    craft.longitudeDegrees = -80.6;
    craft.inclinationDegrees = 0.1;
    craft.orbitEntry = tavrin::mission::OrbitEntry_Tle;
    CopyTextField(craft.tleName, sizeof craft.tleName, "ISS (ZARYA)");
    CopyTextField(craft.tleLine1, sizeof craft.tleLine1, "1 25544U 98067A   26063.50000000  .00016717  00000-0  10270-3 0  9009");
    CopyTextField(craft.tleLine2, sizeof craft.tleLine2, "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537");
    craft.tleDragAreaOverMassM2PerKg = 0.0123;
    d.bodies.push_back(craft);
    ScenarioBody second = Body("small-satellite", "Kestrel", 9);  // repeats a name; parent out of range
    second.orbitEntry = tavrin::mission::OrbitEntry_Circular;  // elements would need a parent to place it
    CopyTextField(second.tleLine1, sizeof second.tleLine1, "not kept when the entry is not TLE");
    d.bodies.push_back(second);
    tavrin::engine::core::SequenceStep step = tavrin::engine::core::InitSequenceStep();
    step.start = 30.125;
    step.hasDuration = true;
    step.duration = 60;
    step.attitude = 7;
    step.engineOn = true;
    step.throttle = 0.1;
    CopyTextField(step.label, sizeof step.label, "Raise \"apogee\"");
    d.missionSequence.push_back(step);
    // Every body where its fields put it, as the Composer leaves a draft: what the program writes.
    std::string moved;
    tavrin::mission::PlaceBodiesFromTheirFields(d, moved);
    return d;
}

void ExpectSameBody(const ScenarioBody& a, const ScenarioBody& b, const char* what) {
    EXPECT_EQ(a.catalog, b.catalog) << what;
    EXPECT_STREQ(a.name, b.name) << what;
    EXPECT_EQ(a.parentIndex, b.parentIndex) << what;
    const double first[] = {a.positionXMeters, a.velocityZMetersPerSec, a.altitudeMeters, a.inclinationDegrees,
                            a.phaseDegrees, a.latitudeDegrees, a.longitudeDegrees, a.perigeeAltitudeMeters,
                            a.apogeeAltitudeMeters, a.massKg, a.radiusMeters, a.j2Coefficient, a.dryMassKg,
                            a.propellantMassKg, a.maxThrustNewtons, a.specificImpulseSeconds, a.maxTurnRateDegPerSec,
                            a.tleDragAreaOverMassM2PerKg};
    const double second[] = {b.positionXMeters, b.velocityZMetersPerSec, b.altitudeMeters, b.inclinationDegrees,
                             b.phaseDegrees, b.latitudeDegrees, b.longitudeDegrees, b.perigeeAltitudeMeters,
                             b.apogeeAltitudeMeters, b.massKg, b.radiusMeters, b.j2Coefficient, b.dryMassKg,
                             b.propellantMassKg, b.maxThrustNewtons, b.specificImpulseSeconds, b.maxTurnRateDegPerSec,
                             b.tleDragAreaOverMassM2PerKg};
    EXPECT_EQ(std::memcmp(first, second, sizeof first), 0) << what;  // every number is the identical double
    EXPECT_EQ(a.orbitEntry, b.orbitEntry) << what;
    EXPECT_EQ(a.j2Enabled, b.j2Enabled) << what;
    EXPECT_EQ(a.atmosphereEnabled, b.atmosphereEnabled) << what;
}

}  // namespace

TEST(ScenarioFile, SavesAndReadsBackTheSameDescription) {
    TempFolder folder("tavrin-scenario");
    const ScenarioDescription original = MakeDescription();
    const fs::path path = folder.path / "mission.json";
    char message[256] = "";
    ASSERT_TRUE(SaveScenario(original, path.c_str(), message, sizeof message)) << message;
    EXPECT_STREQ(original.bodies[3].name, "Kestrel");  // the caller's description keeps its names
    const std::string text = ReadAll(path);
    EXPECT_EQ(text.find('\n'), std::string::npos);

    ScenarioDescription read;
    tavrin::mission::InitScenarioDescription(read);
    ASSERT_TRUE(ReadScenarioFile(path.c_str(), read, message, sizeof message)) << message;
    EXPECT_STREQ(read.scenarioName, original.scenarioName);
    EXPECT_STREQ(read.scenarioDescription, original.scenarioDescription);
    EXPECT_EQ(read.referenceBodyIndex, 3);
    EXPECT_EQ(read.pointMassMask, 0x80000011u);
    EXPECT_EQ(read.worldUniformGravityY, -9.80665);
    EXPECT_EQ(read.propagatorAccuracy, 1e-12);
    EXPECT_EQ(read.gravityFieldOrder, 4);
    ASSERT_EQ(read.bodies.size(), 4u);
    for (size_t i = 0; i < 3; ++i) ExpectSameBody(read.bodies[i], original.bodies[i], original.bodies[i].name);
    EXPECT_STREQ(read.bodies[2].tleLine2, original.bodies[2].tleLine2);
    EXPECT_STREQ(read.bodies[3].name, "Kestrel 2");   // made unique in the file
    EXPECT_EQ(read.bodies[3].parentIndex, -1);        // a parent past the bodies is written as null
    EXPECT_STREQ(read.bodies[3].tleLine1, "");        // TLE texts only for a TLE entry
    ASSERT_EQ(read.missionSequence.size(), 1u);
    EXPECT_EQ(std::memcmp(&read.missionSequence[0], &original.missionSequence[0],
                          sizeof read.missionSequence[0]), 0);
}

// A file changed by hand: the Moon's distance and phase say 384,400 km at 90 degrees, its stored
// position says 1 m along x; the craft's orbit says 500 km up, its stored state is zero. Each is read
// where its fields put it, the Moon at (0, 0, -384,400,000) m (worked by hand: a phase of 90 degrees is
// a quarter turn from +X along the motion, towards -Z, as a craft's is), the craft 500 km above
// the Earth's radius at the circular speed of that height, and the note names the first body moved
// and counts the other. The Earth, without a parent, keeps the position it stores.
TEST(ScenarioFile, AStoredPositionTheFieldsDoNotGiveIsReadWhereTheFieldsPutTheBody) {
    const std::string text =
        "{\"bodies\":["
        "{\"catalogId\":\"earth\",\"name\":\"Earth\",\"positionXMeters\":5},"
        "{\"catalogId\":\"moon\",\"name\":\"Moon\",\"parentName\":\"Earth\",\"positionXMeters\":1,"
        "\"altitudeMeters\":384400000,\"phaseDegrees\":90},"
        "{\"catalogId\":\"generic-craft\",\"name\":\"Probe\",\"parentName\":\"Earth\",\"altitudeMeters\":500000,"
        "\"phaseDegrees\":0}]}";
    ScenarioDescription read;
    tavrin::mission::InitScenarioDescription(read);
    char message[512] = "";
    ASSERT_TRUE(ReadScenarioText(text, ".", read, message, sizeof message)) << message;
    ASSERT_EQ(read.bodies.size(), 3u);
    EXPECT_EQ(read.bodies[0].positionXMeters, 5.0);
    EXPECT_NEAR(read.bodies[1].positionXMeters, 0.0, 1e-6 * 384400000.0);
    EXPECT_EQ(read.bodies[1].positionYMeters, 0.0);
    EXPECT_NEAR(read.bodies[1].positionZMeters, -384400000.0, 1e-3);
    const ScenarioBody& probe = read.bodies[2];
    const double radius = read.bodies[0].radiusMeters + 500000.0;
    EXPECT_NEAR(std::hypot(probe.positionXMeters, probe.positionYMeters, probe.positionZMeters), radius, 1e-3);
    const double circular = std::sqrt(6.674e-11 * read.bodies[0].massKg / radius);
    EXPECT_NEAR(std::hypot(probe.velocityXMetersPerSec, probe.velocityYMetersPerSec, probe.velocityZMetersPerSec),
                circular, 1e-6);
    EXPECT_EQ(read.readNote,
              "The position stored in the file for \"Moon\" did not agree with its distance from its parent and "
              "phase, nor did those of 1 other body with their fields: the mission starts where the fields put "
              "them, as shown here, not at the stored positions.");
}

// A Moon 384,400 km from the Earth at `phase` degrees, its stored position (x, 0, z) m, every double
// written whole as the writer writes them.
std::string MoonFileAt(double phase, double x, double z) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"bodies\":[{\"catalogId\":\"earth\",\"name\":\"Earth\"},"
                  "{\"catalogId\":\"moon\",\"name\":\"Moon\",\"parentName\":\"Earth\",\"altitudeMeters\":384400000,"
                  "\"phaseDegrees\":%.17g,\"positionXMeters\":%.17g,\"positionZMeters\":%.17g}]}",
                  phase, x, z);
    return text;
}

constexpr double kMoonMeters = 384400000.0, kRadiansPerDegree = 3.141592653589793 / 180.0;

// A celestial body's phase was once counted from +X towards +Z, against its motion; a file written
// then stores the Moon at (d cos φ, 0, d sin φ). It opens where it was saved, with no note: its phase
// is read as -φ, which counts that same place along the motion. A file of today's counting, and a
// phase at which both counts agree, keep their phase.
TEST(ScenarioFile, AnEarlierFilesMoonOpensWhereItWasSavedAtThePhaseThatPutsItThere) {
    struct Case { const char* name; double phase; bool earlier; double phaseRead; };
    const Case kCases[] = {
        {"an earlier file at 90", 90.0, true, -90.0},
        {"an earlier file at -30", -30.0, true, 30.0},
        {"an earlier file at 200", 200.0, true, -200.0},
        {"an earlier file at 0, where both counts agree", 0.0, true, 0.0},
        {"a file of today at 90", 90.0, false, 90.0},
        {"a file of today at 200", 200.0, false, 200.0},
    };
    for (const Case& c : kCases) {
        const double phase = c.phase * kRadiansPerDegree;
        const double x = kMoonMeters * std::cos(phase), z = (c.earlier ? 1.0 : -1.0) * kMoonMeters * std::sin(phase);
        ScenarioDescription read;
        tavrin::mission::InitScenarioDescription(read);
        char message[512] = "";
        ASSERT_TRUE(ReadScenarioText(MoonFileAt(c.phase, x, z), ".", read, message, sizeof message)) << c.name;
        EXPECT_EQ(read.readNote, "") << c.name;
        EXPECT_EQ(read.bodies[1].phaseDegrees, c.phaseRead) << c.name;
        EXPECT_NEAR(read.bodies[1].positionXMeters, x, 1e-6) << c.name;
        EXPECT_NEAR(read.bodies[1].positionZMeters, z, 1e-6) << c.name;
    }
    // A position neither count gives is a file changed by hand: placed by today's count, and said.
    ScenarioDescription read;
    tavrin::mission::InitScenarioDescription(read);
    char message[512] = "";
    ASSERT_TRUE(ReadScenarioText(MoonFileAt(90.0, kMoonMeters, 0.0), ".", read, message, sizeof message));
    EXPECT_EQ(read.bodies[1].phaseDegrees, 90.0);
    EXPECT_NEAR(read.bodies[1].positionZMeters, -kMoonMeters, 1e-3);
    EXPECT_NE(read.readNote, "");
}

// A stored position is the fields' own only to within a millimetre (a hand that copied the numbers
// with fewer digits); a body stored farther off, even by a centimetre, is moved, and the note says so.
TEST(ScenarioFile, AStoredPositionOffByMoreThanAMillimetreIsSaid) {
    struct Case { double offMeters; bool said; };
    for (const Case c : {Case{0.0, false}, Case{1e-4, false}, Case{0.01, true}, Case{1.0, true}, Case{500.0, true}}) {
        const double x = kMoonMeters * std::cos(90.0 * kRadiansPerDegree) + c.offMeters;
        ScenarioDescription read;
        tavrin::mission::InitScenarioDescription(read);
        char message[512] = "";
        ASSERT_TRUE(ReadScenarioText(MoonFileAt(90.0, x, -kMoonMeters), ".", read, message, sizeof message));
        EXPECT_EQ(!read.readNote.empty(), c.said) << c.offMeters << " m off: " << read.readNote;
    }
}

TEST(ScenarioFile, ReadingRulesAndRefusals) {
    const std::string earth = "{\"catalogId\":\"earth\",\"name\":\"Earth\"}";
    struct Case { const char* name; std::string text; bool ok; const char* message; };
    const Case kCases[] = {
        {"empty bodies", "{\"bodies\":[]}", true, ""},
        {"no bodies", "{\"scenarioName\":\"x\"}", false, "The file holds no \"bodies\" list."},
        {"root not object", "[1]", false, "The file holds no \"bodies\" list."},
        {"bad JSON", "{\"bodies\":[", false, "the text ends at line 1, column 12 before its value is complete."},
        // Read whole: of two values, one would be flown unseen.
        {"bodies given twice", "{\"bodies\":[],\"bodies\":[" + earth + "]}", false,
         "the key \"bodies\" is given twice, the second time at line 1, column 14."},
        {"a body's name given twice", "{\"bodies\":[{\"catalogId\":\"earth\",\"name\":\"A\",\"name\":\"B\"}]}", false,
         "the key \"name\" is given twice, the second time at line 1, column 44."},
        {"two scenarios joined", "{\"bodies\":[]}{\"bodies\":[" + earth + "]}", false, "text follows the value at line 1, column 14."},
        // A number damaged inside is refused where it stands, never read as its first part.
        {"a number running on", "{\"propagatorAccuracy\":1e-1e-10,\"bodies\":[]}", false,
         "the number \"1e-1\" at line 1, column 23 runs on into \"e-10\"."},
        {"a mass of two points", "{\"bodies\":[{\"catalogId\":\"earth\",\"massKg\":5.97.2}]}", false,
         "the number \"5.97\" at line 1, column 42 runs on into \".2\"."},
        // So is a string JSON refuses: the name read today would be written back otherwise.
        {"a raw tab in a name", "{\"bodies\":[{\"catalogId\":\"earth\",\"name\":\"Ea\trth\"}]}", false,
         "the control character U+0009 at line 1, column 43 is not escaped in its string."},
        {"a name with half a surrogate pair", "{\"scenarioName\":\"Lune\xE2\x80\x93\\udc00\",\"bodies\":[]}", false,
         "the escape \"\\udc00\" at line 1, column 23 is the second half of a surrogate pair, and no first half comes "
         "before it."},
        {"unknown id", "{\"bodies\":[" + earth + ",{\"catalogId\":\"warp-drive\"}]}", false,
         "Body 2 of the file has the catalog id \"warp-drive\", which is not in the catalog."},
        {"missing id", "{\"bodies\":[{\"name\":\"x\"}]}", false, "Body 1 of the file has no catalog id."},
        // A name longer than its field is refused as such, never cut: cut, a body's name is no longer the
        // one its craft names as parent, and the craft would be refused as orbiting nothing.
        {"a body's name past its field, a craft's parent by it",
         "{\"bodies\":[{\"catalogId\":\"earth\",\"name\":\"" + std::string(64, 'E') +
             "\"},{\"catalogId\":\"generic-craft\",\"name\":\"K\",\"parentName\":\"" + std::string(64, 'E') + "\"}]}",
         false, "The body name \"EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE\xE2\x80\xA6\" is longer than the 63 bytes a body name may hold."},
        {"a parent's name past a name's field", "{\"bodies\":[" + earth +
             ",{\"catalogId\":\"generic-craft\",\"name\":\"K\",\"parentName\":\"" + std::string(70, 'P') + "\"}]}",
         false, "The body name \"PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP\xE2\x80\xA6\" is longer than the 63 bytes a body name may hold."},
        {"a two-byte letter past a name's field", "{\"bodies\":[{\"catalogId\":\"earth\",\"name\":\"" +
             std::string(62, 'e') + "\xC3\xA9\"}]}",
         false, "The body name \"eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee\xE2\x80\xA6\" is longer than the 63 bytes a body name may hold."},
        {"a scenario name past its field", "{\"scenarioName\":\"" + std::string(80, 'n') + "\",\"bodies\":[]}", false,
         "The scenario name \"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\xE2\x80\xA6\" is longer than the 63 bytes a scenario name may hold."},
        {"a scenario identifier past its field", "{\"scenarioIdentifier\":\"" + std::string(64, 'i') + "\",\"bodies\":[]}",
         false, "The scenario identifier \"iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii\xE2\x80\xA6\" is longer than the 63 bytes a scenario "
         "identifier may hold."},
        {"a start date past its field", "{\"epochUtc\":\"2026-01-01 00:00:00.000000\",\"bodies\":[]}", false,
         "The start date \"2026-01-01 00:00:00.000000\" is longer than the 23 bytes a start date may hold."},
        {"a TLE line past its field", "{\"bodies\":[{\"catalogId\":\"generic-craft\",\"tleLine1\":\"" +
             std::string(72, '1') + "\"}]}",
         false, "The TLE line \"1111111111111111111111111111111111111111\xE2\x80\xA6\" is longer than the 71 bytes a TLE line may hold."},
        // A whole number outside its choices is refused by name, not clamped to one.
        {"integrator 5", "{\"propagatorIntegrator\":5,\"bodies\":[]}", false,
         "The file holds a value no mission can fly. The scenario's \"propagatorIntegrator\" is 5, outside 0 to 3."},
        {"gravity degree 100", "{\"gravityFieldDegree\":100,\"bodies\":[]}", false,
         "The file holds a value no mission can fly. The scenario's \"gravityFieldDegree\" is 100, outside 0 to 70."},
        {"step attempts 1e999", "{\"propagatorMaxStepAttempts\":1e999,\"bodies\":[]}", false,
         "The file holds a value no mission can fly. The scenario's \"propagatorMaxStepAttempts\" is infinite, "
         "outside 1 to 1000."},
        {"step attempts 2.5", "{\"propagatorMaxStepAttempts\":2.5,\"bodies\":[]}", false,
         "The file holds a value no mission can fly. The scenario's \"propagatorMaxStepAttempts\" is 2.5, which is "
         "not a whole number."},
        {"gravity order above its degree", "{\"gravityFieldDegree\":8,\"gravityFieldOrder\":9,\"bodies\":[]}",
         false,
         "The file holds a value no mission can fly. The scenario's \"gravityFieldOrder\" is 9, above its "
         "\"gravityFieldDegree\" of 8."},
        {"attitude 9", "{\"bodies\":[],\"missionSequence\":[{\"attitudeMode\":9}]}", false,
         "The file holds a value no mission can fly. Step 1's \"attitudeMode\" is 9, outside 0 to 7."},
        {"attitude -3", "{\"bodies\":[],\"missionSequence\":[{\"attitudeMode\":-3}]}", false,
         "The file holds a value no mission can fly. Step 1's \"attitudeMode\" is -3, outside 0 to 7."},
    };
    for (const Case& c : kCases) {
        ScenarioDescription d;
        tavrin::mission::InitScenarioDescription(d);
        CopyTextField(d.scenarioName, sizeof d.scenarioName, "untouched");
        char message[256] = "";
        EXPECT_EQ(ReadScenarioText(c.text, ".", d, message, sizeof message), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_STREQ(message, c.message) << c.name;
            EXPECT_STREQ(d.scenarioName, "untouched") << c.name;
        }
    }

    const std::string text =
        "{\"propagatorIntegrator\":3,\"gravityFieldDegree\":70,\"gravityFieldOrder\":70,\"primaryBodyIndex\":2,"
        "\"pointMassMask\":4294967295,\"scenarioName\":\"" + std::string(63, 'n') + "\","
        "\"scenarioDescription\":\"" + std::string(254, 'd') + "\xC3\xA9\","
        "\"bodies\":[" + earth + ","
        "{\"catalogId\":\"generic-craft\",\"name\":\"A\",\"parentName\":\"Earth\",\"orbitEntry\":\"TLE\","
        "\"positionXMeters\":6771000},"
        "{\"catalogId\":\"generic-craft\",\"name\":\"B\",\"parentName\":\"Nowhere\",\"orbitEntry\":\"tle\","
        "\"tleLine1\":\"1 x\",\"altitudeMeters\":300000},"
        "{\"catalogId\":\"earth\",\"name\":\"Earth\"},"
        "{\"catalogId\":\"moon\",\"parentName\":\"Earth\",\"orbitEntry\":\"elements\"}],"
        "\"missionSequence\":[{\"attitudeMode\":7},{\"attitudeMode\":0,\"label\":\"" + std::string(46, 'x') +
        "\xC3\xA9\"},{}]}";
    ScenarioDescription d;
    tavrin::mission::InitScenarioDescription(d);
    char message[128] = "";
    ASSERT_TRUE(ReadScenarioText(text, ".", d, message, sizeof message)) << message;
    EXPECT_EQ(d.propagatorIntegrator, 3);
    EXPECT_EQ(d.gravityFieldDegree, 70);
    EXPECT_EQ(d.gravityFieldOrder, 70);
    EXPECT_EQ(d.primaryBodyIndex, 2);
    EXPECT_EQ(d.pointMassMask, 4294967295u);
    EXPECT_EQ(d.srpReflectivity, 1.8);
    EXPECT_EQ(std::string(d.scenarioName), std::string(63, 'n'));  // a name as long as its field is whole
    // Prose too long for its field: cut on a whole character and marked with an ellipsis.
    EXPECT_EQ(std::string(d.scenarioDescription), std::string(252, 'd') + "\xE2\x80\xA6");
    ASSERT_EQ(d.bodies.size(), 5u);
    EXPECT_EQ(d.bodies[1].parentIndex, 0);
    EXPECT_EQ(d.bodies[1].orbitEntry, tavrin::mission::OrbitEntry_Circular);  // capitals are not "tle"
    EXPECT_EQ(d.bodies[1].massKg, tavrin::mission::FindCatalogEntry("generic-craft")->body.massKg);
    EXPECT_EQ(d.bodies[2].parentIndex, -1);
    EXPECT_EQ(d.bodies[2].orbitEntry, tavrin::mission::OrbitEntry_Circular);  // TLE without line 2
    EXPECT_EQ(d.bodies[2].perigeeAltitudeMeters, 300000.0);
    EXPECT_EQ(d.bodies[4].parentIndex, 0);                                     // the first "Earth" wins
    EXPECT_STREQ(d.bodies[4].name, tavrin::mission::FindCatalogEntry("moon")->displayName);
    EXPECT_EQ(d.bodies[4].orbitEntry, tavrin::mission::OrbitEntry_Elements);
    ASSERT_EQ(d.missionSequence.size(), 3u);
    EXPECT_EQ(d.missionSequence[0].attitude, 7);
    EXPECT_EQ(d.missionSequence[1].attitude, 0);
    // Too long for its field: cut on a whole character and marked with an ellipsis.
    EXPECT_STREQ(d.missionSequence[1].label, (std::string(44, 'x') + "\xE2\x80\xA6").c_str());
    EXPECT_TRUE(d.missionSequence[2].setAttitude);
    EXPECT_EQ(d.missionSequence[2].direction.x, 1.0);
}

// A hand-edited body name: as long as its field (63 bytes) it is kept whole and its craft finds it as
// parent; one byte more and the file is refused by that name, not by the craft left orbiting nothing.
TEST(ScenarioFile, ABodyNameIsWholeOrRefusedAsTooLong) {
    TempFolder folder("tavrin-scenario-long-name");
    const auto text = [](const std::string& name) {
        return "{\"bodies\":[{\"catalogId\":\"earth\",\"name\":\"" + name +
               "\"},{\"catalogId\":\"generic-craft\",\"name\":\"Kestrel\",\"parentName\":\"" + name +
               "\",\"positionXMeters\":7000000}]}";
    };
    const fs::path whole = folder.path / "whole.tavrin.json";
    const fs::path longer = folder.path / "longer.tavrin.json";
    std::ofstream(whole, std::ios::binary) << text(std::string(63, 'E'));
    std::ofstream(longer, std::ios::binary) << text(std::string(64, 'E'));

    ScenarioDescription read;
    tavrin::mission::InitScenarioDescription(read);
    char message[256] = "";
    ASSERT_TRUE(ReadScenarioFile(whole.string().c_str(), read, message, sizeof message)) << message;
    ASSERT_EQ(read.bodies.size(), 2u);
    EXPECT_EQ(std::string(read.bodies[0].name), std::string(63, 'E'));
    EXPECT_EQ(read.bodies[1].parentIndex, 0);

    EXPECT_FALSE(ReadScenarioFile(longer.string().c_str(), read, message, sizeof message));
    EXPECT_STREQ(message, "The body name \"EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE\xE2\x80\xA6\" is longer than the 63 "
                          "bytes a body name may hold.");
    EXPECT_EQ(std::string(read.bodies[0].name), std::string(63, 'E')) << "the description read before stays";
}

TEST(ScenarioFile, SavingRefusalsAndFailures) {
    TempFolder folder("tavrin-scenario-save");
    const fs::path path = folder.path / "kept.json";
    std::ofstream(path) << "previous";
    ScenarioDescription empty;
    tavrin::mission::InitScenarioDescription(empty);
    ScenarioDescription orphan = MakeDescription();
    orphan.bodies[1].catalog = nullptr;
    // A craft flies its dry and propellant masses, yet its mass is a number of the file all the same:
    // one that is not a number is refused by name, never written as a default.
    ScenarioDescription nonFinite = MakeDescription();
    nonFinite.bodies[2].massKg = NAN;
    const ScenarioDescription sound = MakeDescription();
    ScenarioDescription beyondRange = MakeDescription();
    beyondRange.srpReflectivity = INFINITY;
    // A step's duration not in use is held to no range, yet written: not a number, it would be written
    // as null, which the reader refuses.
    ScenarioDescription unusedDuration = MakeDescription();
    tavrin::engine::core::SequenceStep step = tavrin::engine::core::InitSequenceStep();
    step.hasDuration = false;
    step.duration = NAN;
    unusedDuration.missionSequence.push_back(step);
    struct Case { const char* name; const ScenarioDescription* d; std::string path; bool ok; const char* message; };
    const Case kCases[] = {
        {"no bodies", &empty, path.string(), false, "Nothing to save -- add at least one body first."},
        {"body without entry", &orphan, path.string(), false,
         "The body \"Moon\" has no catalog entry, so the scenario cannot be saved."},
        {"a setting the readers refuse", &beyondRange, path.string(), false,
         "The scenario's \"srpReflectivity\" is infinite, outside 1 to 2."},
        {"an unused mass that is not a number", &nonFinite, path.string(), false,
         "Body 3 (\"Kestrel\")'s \"massKg\" is not a number, outside 0 to 1e+33."},
        {"missing folder", &sound, (folder.path / "no" / "x.json").string(), false, "Could not open file for writing. The folder does not exist."},
        {"an unused step duration that is not a number", &unusedDuration, path.string(), false,
         "Step 2's \"durationSeconds\" is not a number, which a scenario file cannot hold, so the scenario cannot be "
         "saved."},
    };
    for (const Case& c : kCases) {
        char message[160] = "";
        EXPECT_EQ(SaveScenario(*c.d, c.path.c_str(), message, sizeof message), c.ok) << c.name;
        EXPECT_STREQ(message, c.message) << c.name;
        EXPECT_EQ(ReadAll(path), "previous") << c.name;
    }
    char message[160] = "";
    ASSERT_TRUE(SaveScenario(sound, path.c_str(), message, sizeof message)) << message;
    ScenarioDescription read;
    ASSERT_TRUE(ReadScenarioFile(path.c_str(), read, message, sizeof message)) << message;
    EXPECT_EQ(read.bodies[2].massKg, sound.bodies[2].massKg);
    EXPECT_EQ(read.srpReflectivity, 1.3);
    EXPECT_FALSE(ReadScenarioFile((folder.path / "none.json").c_str(), read, message, sizeof message));
    EXPECT_STREQ(message, "Could not open file.");
}

// The "customModelPath" text of the body at `index` (0-based) in a scenario file's text.
std::string SavedModelPath(const std::string& text, int index) {
    size_t at = 0;
    for (int i = 0; i <= index; ++i) {
        at = text.find("\"customModelPath\":\"", at);
        if (at == std::string::npos) return "";
        at += 19;
    }
    return text.substr(at, text.find('"', at) - at);
}

TEST(ScenarioFile, ModelsTravelWithTheFile) {
    TempFolder folder("tavrin-scenario-models");
    fs::create_directories(folder.path / "a");
    fs::create_directories(folder.path / "b");
    fs::create_directories(folder.path / "out");
    WriteTriangleStl(folder.path / "a" / "ship.stl", 1.0f);
    WriteTriangleStl(folder.path / "b" / "ship.stl", 3.0f);
    ScenarioDescription d = MakeDescription();
    char message[160] = "";
    CopyTextField(d.bodies[2].customModelPath, sizeof d.bodies[2].customModelPath, (folder.path / "a" / "ship.stl").string());
    CopyTextField(d.bodies[3].customModelPath, sizeof d.bodies[3].customModelPath, (folder.path / "b" / "ship.stl").string());
    d.bodies[2].customModelLengthMeters = 12.5;
    d.bodies[3].customModelLengthMeters = 4;
    d.bodies[2].customModelAxis = 2;
    const fs::path path = folder.path / "out" / "m.json";
    ASSERT_TRUE(SaveScenario(d, path.c_str(), message, sizeof message)) << message;
    // Same file name from two folders: two distinct copies, named from their bytes.
    const std::string text = ReadAll(path);
    const std::string first = SavedModelPath(text, 0), second = SavedModelPath(text, 1);
    EXPECT_EQ(first.rfind("models/ship-", 0), 0u) << first;
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadAll(folder.path / "out" / first), ReadAll(folder.path / "a" / "ship.stl"));
    EXPECT_EQ(ReadAll(folder.path / "out" / second), ReadAll(folder.path / "b" / "ship.stl"));
    EXPECT_NE(text.find("\"customModelPath\":\"" + first + "\",\"customModelLengthMeters\":12.5"), std::string::npos);

    // Moved with its models folder, the file still finds them.
    fs::rename(folder.path / "out", folder.path / "moved");
    ScenarioDescription read;
    ASSERT_TRUE(ReadScenarioFile((folder.path / "moved" / "m.json").c_str(), read, message, sizeof message)) << message;
    EXPECT_EQ(fs::path(read.bodies[2].customModelPath), folder.path / "moved" / first);
    EXPECT_EQ(read.bodies[2].customModelLengthMeters, 12.5);
    EXPECT_EQ(read.bodies[2].customModelAxis, 2);  // the file's axis over the measured one
    // Saved again into its own folder: nothing is copied, the paths stay relative.
    ASSERT_TRUE(SaveScenario(read, (folder.path / "moved" / "m.json").c_str(), message, sizeof message)) << message;
    EXPECT_EQ(SavedModelPath(ReadAll(folder.path / "moved" / "m.json"), 0), first);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path / "moved" / "models"), fs::directory_iterator{}), 2);
    // A model that no longer reads keeps its place: read without its measures, saved with its path.
    fs::remove(folder.path / "moved" / second);
    ASSERT_TRUE(ReadScenarioFile((folder.path / "moved" / "m.json").c_str(), read, message, sizeof message));
    EXPECT_EQ(fs::path(read.bodies[3].customModelPath), folder.path / "moved" / second);
    EXPECT_EQ(read.bodies[3].customModelExtent[1], 0.0f);
    ASSERT_TRUE(SaveScenario(read, (folder.path / "moved" / "m.json").c_str(), message, sizeof message)) << message;
    EXPECT_EQ(SavedModelPath(ReadAll(folder.path / "moved" / "m.json"), 1), second);
    // Put back, the model is found again.
    WriteTriangleStl(folder.path / "moved" / second, 3.0f);
    ASSERT_TRUE(ReadScenarioFile((folder.path / "moved" / "m.json").c_str(), read, message, sizeof message));
    EXPECT_GT(read.bodies[3].customModelExtent[1], 0.0f);
}

// A file that names a model but not its axis (one written by hand, or before the axis was kept) points
// and scales the model along its longest side, as the Composer does when the model is chosen; saved,
// the file holds that axis, and reads back with it.
TEST(ScenarioFile, AModelWithoutItsAxisIsPointedAlongItsLongestSide) {
    TempFolder folder("tavrin-scenario-model-axis");
    WriteTriangleStl(folder.path / "ship.stl", 1.0f);  // 1 x 2 x 0 units: longest along +Y
    const fs::path path = folder.path / "hand-written.json";
    std::ofstream(path) << "{\"bodies\":[{\"catalogId\":\"earth\",\"name\":\"Earth\"},{\"catalogId\":"
                           "\"generic-craft\",\"name\":\"Kestrel\",\"parentName\":\"Earth\",\"customModelPath\":"
                           "\"ship.stl\",\"customModelLengthMeters\":30}]}";
    char message[256] = "";
    for (const char* road : {"read", "saved and read again"}) {
        ScenarioDescription read;
        tavrin::mission::InitScenarioDescription(read);
        ASSERT_TRUE(ReadScenarioFile(path.c_str(), read, message, sizeof message)) << road << ": " << message;
        ASSERT_EQ(read.bodies.size(), 2u) << road;
        const ScenarioBody& craft = read.bodies[1];
        EXPECT_EQ(craft.customModelAxis, 1) << road;
        const tavrin::engine::core::Vec3 axis = tavrin::mission::ModelLengthAxis(craft);
        EXPECT_EQ(axis.x, 0.0) << road;
        EXPECT_EQ(axis.y, 1.0) << road;
        EXPECT_DOUBLE_EQ(tavrin::mission::CustomModelScale(craft), 15.0) << road << ": 30 m over 2 units";
        ASSERT_TRUE(SaveScenario(read, path.c_str(), message, sizeof message)) << road << ": " << message;
        EXPECT_NE(ReadAll(path).find("\"customModelAxis\":1"), std::string::npos) << road;
    }
}

TEST(ScenarioFile, DefaultNames) {
    struct Case { const char* text; const char* name; };
    const Case kCases[] = {
        {"Lunar Transfer Test", "Lunar_Transfer_Test_20260304_050607.json"},
        {"", "scenario_20260304_050607.json"},
        {nullptr, "scenario_20260304_050607.json"},
        {"Caf\xC3\xA9/..", "Caf______20260304_050607.json"},  // five bytes, five "_", then the separator
    };
    for (const Case& c : kCases) EXPECT_EQ(ScenarioFileName(c.text, "20260304_050607"), c.name);
    EXPECT_EQ(ScenarioFileName(std::string(70, 'a').c_str(), "s"), std::string(63, 'a') + "_s.json");
}

TEST(ScenarioFile, OneLineInTheTableOrder) {
    ScenarioDescription d;
    tavrin::mission::InitScenarioDescription(d);
    CopyTextField(d.scenarioName, sizeof d.scenarioName, "Golden");
    d.primaryBodyIndex = 0;
    d.pointMassMask = 0xFFFFFFFFu;
    ScenarioBody earth = Body("earth", "Earth", -1);
    earth.positionXMeters = 0;
    earth.positionYMeters = -1.5;
    earth.positionZMeters = 0.1;
    earth.velocityZMetersPerSec = 465.1;
    earth.phaseDegrees = 0;
    earth.massKg = 5.9722e24;
    earth.radiusMeters = 6371000;
    earth.j2Enabled = true;
    earth.j2Coefficient = 0.00108263;
    earth.atmosphereEnabled = true;
    earth.dryMassKg = earth.propellantMassKg = earth.maxThrustNewtons = 0;
    earth.specificImpulseSeconds = earth.maxTurnRateDegPerSec = 0;
    d.bodies.push_back(earth);
    tavrin::engine::core::SequenceStep burn = tavrin::engine::core::InitSequenceStep();
    burn.start = 30;
    burn.hasDuration = true;
    burn.duration = 60;
    burn.attitude = 1;
    burn.engineOn = true;
    burn.throttle = 0.8;
    CopyTextField(burn.label, sizeof burn.label, "Burn");
    d.missionSequence.push_back(burn);
    EXPECT_EQ(WriteScenarioJson(d), ReadAll("tests/files/golden/one_body.scenario.json"));
}

// A member present with another type than the writer gives it is refused by name, as a value outside
// its range is, on every road in (the text, the file); read as missing it would open the Moon at the
// default phase of 90 degrees, or a station at the default altitude, without a word. An absent member
// still takes its default.
TEST(ScenarioFile, AMemberOfTheWrongTypeIsRefusedByName) {
    const auto moonWith = [](const std::string& member) {
        return "{\"bodies\":[{\"catalogId\":\"earth\",\"name\":\"Earth\"},{\"catalogId\":\"moon\",\"name\":\"Moon\","
               "\"parentName\":\"Earth\"" + (member.empty() ? "" : "," + member) + "}]}";
    };
    struct Case { const char* name; std::string text; const char* message; };
    const Case kCases[] = {
        {"phase as text", moonWith("\"phaseDegrees\":\"45\""),
         "Body 2 (\"Moon\")'s \"phaseDegrees\" is the text \"45\", which is not a number."},
        {"phase null", moonWith("\"phaseDegrees\":null"), "Body 2 (\"Moon\")'s \"phaseDegrees\" is null, which is not a number."},
        {"phase false", moonWith("\"phaseDegrees\":false"),
         "Body 2 (\"Moon\")'s \"phaseDegrees\" is false, which is not a number."},
        {"phase an object", moonWith("\"phaseDegrees\":{}"),
         "Body 2 (\"Moon\")'s \"phaseDegrees\" is an object, which is not a number."},
        {"phase a list", moonWith("\"phaseDegrees\":[45]"),
         "Body 2 (\"Moon\")'s \"phaseDegrees\" is a list, which is not a number."},
        {"altitude as text", moonWith("\"altitudeMeters\":\"400000\""),
         "Body 2 (\"Moon\")'s \"altitudeMeters\" is the text \"400000\", which is not a number."},
        {"altitude null", moonWith("\"altitudeMeters\":null"),
         "Body 2 (\"Moon\")'s \"altitudeMeters\" is null, which is not a number."},
        // Two damaged members: the first is named, not the last one read.
        {"altitude null, then phase as text", moonWith("\"altitudeMeters\":null,\"phaseDegrees\":\"45\""),
         "Body 2 (\"Moon\")'s \"altitudeMeters\" is null, which is not a number."},
        {"mass a list", moonWith("\"massKg\":[7.3e22]"), "Body 2 (\"Moon\")'s \"massKg\" is a list, which is not a number."},
        {"a flag as text", moonWith("\"useOrbitPlacement\":\"true\""),
         "Body 2 (\"Moon\")'s \"useOrbitPlacement\" is the text \"true\", which is not true or false."},
        {"a flag as a number", moonWith("\"j2Enabled\":1"), "Body 2 (\"Moon\")'s \"j2Enabled\" is 1, which is not true or false."},
        {"orbit entry as a number", moonWith("\"orbitEntry\":2"), "Body 2 (\"Moon\")'s \"orbitEntry\" is 2, which is not a text."},
        {"a parent as a number", "{\"bodies\":[{\"catalogId\":\"earth\",\"name\":\"Earth\"},{\"catalogId\":\"moon\",\"name\":\"Moon\",\"parentName\":0}]}",
         "Body 2 (\"Moon\")'s \"parentName\" is 0, which is not a text."},
        {"a model path as a list", moonWith("\"customModelPath\":[\"m.stl\"]"),
         "Body 2 (\"Moon\")'s \"customModelPath\" is a list, which is not a text."},
        {"a name as a number", "{\"bodies\":[{\"catalogId\":\"earth\",\"name\":7}]}",
         "Body 1's \"name\" is 7, which is not a text."},
        {"a catalog id as false", "{\"bodies\":[{\"catalogId\":false}]}", "Body 1's \"catalogId\" is false, which is not a text."},
        {"a body that is a text", "{\"bodies\":[\"earth\"]}", "Body 1 of the file is the text \"earth\", which is not an object."},
        {"bodies an object", "{\"bodies\":{}}", "The scenario's \"bodies\" is an object, which is not a list."},
        {"steps a text", "{\"bodies\":[],\"missionSequence\":\"burn\"}",
         "The scenario's \"missionSequence\" is the text \"burn\", which is not a list."},
        {"a step that is a number", "{\"bodies\":[],\"missionSequence\":[{},5]}", "Step 2 of the file is 5, which is not an object."},
        {"a step's throttle as text", "{\"bodies\":[],\"missionSequence\":[{\"throttle\":\"1\"}]}",
         "Step 1's \"throttle\" is the text \"1\", which is not a number."},
        {"a step's attitude null", "{\"bodies\":[],\"missionSequence\":[{\"attitudeMode\":null}]}",
         "Step 1's \"attitudeMode\" is null, which is not a number."},
        {"a step's label as a number", "{\"bodies\":[],\"missionSequence\":[{\"label\":3}]}",
         "Step 1's \"label\" is 3, which is not a text."},
        {"reflectivity as text", "{\"srpReflectivity\":\"1.1\",\"bodies\":[]}",
         "The scenario's \"srpReflectivity\" is the text \"1.1\", which is not a number."},
        {"integrator as a list", "{\"propagatorIntegrator\":[2],\"bodies\":[]}",
         "The scenario's \"propagatorIntegrator\" is a list, which is not a number."},
        {"a world flag null", "{\"worldSunMoonGravity\":null,\"bodies\":[]}",
         "The scenario's \"worldSunMoonGravity\" is null, which is not true or false."},
        {"a scenario name as an object", "{\"scenarioName\":{},\"bodies\":[]}",
         "The scenario's \"scenarioName\" is an object, which is not a text."},
        {"a description as a number", "{\"scenarioDescription\":1,\"bodies\":[]}",
         "The scenario's \"scenarioDescription\" is 1, which is not a text."},
        {"a long text shown cut", "{\"bodies\":[],\"pointMassMask\":\"" + std::string(50, 'm') + "\"}",
         "The scenario's \"pointMassMask\" is the text \"mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm\xE2\x80\xA6\", which is "
         "not a number."},
        {"a control character shown escaped", "{\"bodies\":[],\"pointMassMask\":\"\\u001b[2J\"}",
         "The scenario's \"pointMassMask\" is the text \"\\u001b[2J\", which is not a number."},
        {"a start date as a number", "{\"bodies\":[],\"epochUtc\":7}", "The scenario's \"epochUtc\" is 7, which is not a text."},
    };
    TempFolder folder("tavrin-scenario-mistyped");
    const fs::path path = folder.path / "mistyped.json";
    for (const Case& c : kCases) {
        for (const bool fromFile : {false, true}) {
            ScenarioDescription d;
            tavrin::mission::InitScenarioDescription(d);
            CopyTextField(d.scenarioName, sizeof d.scenarioName, "untouched");
            char message[512] = "";
            bool read = false;
            if (fromFile) {
                std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
                read = ReadScenarioFile(path.c_str(), d, message, sizeof message);
            } else {
                read = ReadScenarioText(c.text, ".", d, message, sizeof message);
            }
            EXPECT_FALSE(read) << c.name << (fromFile ? " (file)" : "");
            EXPECT_STREQ(message, c.message) << c.name << (fromFile ? " (file)" : "");
            EXPECT_STREQ(d.scenarioName, "untouched") << c.name;
        }
    }

    // The same members of their own type are read as the file gives them; absent, they take their defaults.
    struct Read { const char* name; std::string member; double phaseDegrees; double altitudeMeters; };
    const double kMoonDistance = 200000.0;  // the reader's own default distance from the parent
    const Read kReads[] = {
        {"phase 45", "\"phaseDegrees\":45", 45.0, kMoonDistance},
        {"altitude given", "\"altitudeMeters\":400000000", 90.0, 400000000.0},
        {"both absent", "", 90.0, kMoonDistance},
    };
    for (const Read& r : kReads) {
        ScenarioDescription d;
        tavrin::mission::InitScenarioDescription(d);
        char message[512] = "";
        ASSERT_TRUE(ReadScenarioText(moonWith(r.member), ".", d, message, sizeof message)) << r.name << ": " << message;
        ASSERT_EQ(d.bodies.size(), 2u) << r.name;
        EXPECT_EQ(d.bodies[1].phaseDegrees, r.phaseDegrees) << r.name;
        EXPECT_EQ(d.bodies[1].altitudeMeters, r.altitudeMeters) << r.name;
        EXPECT_EQ(d.bodies[1].parentIndex, 0) << r.name;
    }
}
