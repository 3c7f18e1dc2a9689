// A scenario file's whole numbers and non-finite values, member by member: a whole-number member is a
// whole number within its row of the one table or the file is refused naming it (0.5 was read as 0,
// 1e400 as -1, a body index past the bodies read and saved as it was, -1 saved as 4294967295); a number
// that is not finite is refused by name wherever it stands, used or not (a step's unused direction of
// 1e999 opened, and every save then said the scenario "cannot be saved"). Whatever opens saves, and
// whatever saves opens.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/text_field.h"
#include "files/scenario_file.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "tests/files/file_test_helpers.h"

namespace {

namespace fs = std::filesystem;
using tavrin::files::ReadScenarioFile;
using tavrin::files::ReadScenarioText;
using tavrin::files::SaveScenario;
using tavrin::files::ScenarioWritable;
using tavrin::files::WriteScenarioJson;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;
using tavrin::mission::ScenarioDescription;

const std::string kCannotFly = "The file holds a value no mission can fly. ";

// Five bodies (the Earth, the Moon and three craft about the Earth) and one step. `top` goes among the
// scenario's members, `craft` among the first craft's (body 3, "A"), `step` among the step's.
std::string FiveBodies(const std::string& top, const std::string& craft = "", const std::string& step = "") {
    const auto with = [](const std::string& members) { return members.empty() ? std::string() : "," + members; };
    return "{\"scenarioName\":\"Five\"" + with(top) +
           ",\"bodies\":[{\"catalogId\":\"earth\",\"name\":\"Earth\"},"
           "{\"catalogId\":\"moon\",\"name\":\"Moon\",\"parentName\":\"Earth\",\"altitudeMeters\":384400000},"
           "{\"catalogId\":\"generic-craft\",\"name\":\"A\",\"parentName\":\"Earth\"" + with(craft) + "},"
           "{\"catalogId\":\"generic-craft\",\"name\":\"B\",\"parentName\":\"Earth\",\"altitudeMeters\":300000},"
           "{\"catalogId\":\"generic-craft\",\"name\":\"C\",\"parentName\":\"Earth\",\"altitudeMeters\":400000}],"
           "\"missionSequence\":[{\"label\":\"Burn\"" + with(step) + "}]}";
}

struct ScenarioMemberCase {
    const char* name;
    std::string text;
    std::string sentence;  // empty: the file opens
};

// Reads each case from its text and, written out, from a file: refused with its sentence and the
// description left as it was, or opened.
void ExpectCases(const std::vector<ScenarioMemberCase>& cases, const char* folderName) {
    TempFolder folder(folderName);
    const fs::path path = folder.path / "hand-edited.json";
    for (const ScenarioMemberCase& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        for (const bool fromFile : {false, true}) {
            ScenarioDescription d;
            tavrin::mission::InitScenarioDescription(d);
            tavrin::engine::core::CopyTextField(d.scenarioName, sizeof d.scenarioName, "untouched");
            char message[512] = "";
            const bool read = fromFile ? ReadScenarioFile(path.c_str(), d, message, sizeof message)
                                       : ReadScenarioText(c.text, ".", d, message, sizeof message);
            const std::string road = std::string(c.name) + (fromFile ? " (file)" : " (text)");
            EXPECT_EQ(read, c.sentence.empty()) << road << ": " << message;
            if (c.sentence.empty()) continue;
            EXPECT_EQ(std::string(message), c.sentence) << road;
            EXPECT_STREQ(d.scenarioName, "untouched") << road;
        }
    }
}

// What opens is written, read back and written the same: the save's own checks pass, and the file it
// writes opens to the same text.
void ExpectSavesAndReopens(const std::string& text, const std::string& what, const fs::path& folder) {
    ScenarioDescription read;
    tavrin::mission::InitScenarioDescription(read);
    char message[512] = "";
    ASSERT_TRUE(ReadScenarioText(text, folder.string(), read, message, sizeof message)) << what << ": " << message;
    std::string refusal;
    EXPECT_TRUE(ScenarioWritable(read, refusal)) << what << ": " << refusal;
    const fs::path path = folder / "saved.json";
    ASSERT_TRUE(SaveScenario(read, path.c_str(), message, sizeof message)) << what << ": " << message;
    ScenarioDescription again;
    tavrin::mission::InitScenarioDescription(again);
    ASSERT_TRUE(ReadScenarioFile(path.c_str(), again, message, sizeof message)) << what << ": " << message;
    EXPECT_EQ(WriteScenarioJson(again), WriteScenarioJson(read)) << what;
}

}  // namespace

// One row per kind of fault in a whole number: a fraction, outside its row, negative where only none or
// more is, an index past the bodies (five here: 0 to 4), and the ends of each row, which open.
TEST(ScenarioMembers, AWholeNumberIsWholeAndWithinItsRowOrRefusedByName) {
    const std::string model = "\"customModelPath\":\"/nonexistent/ship.stl\",\"customModelLengthMeters\":30";
    const std::vector<ScenarioMemberCase> kCases = {
        {"primary body 0.5", FiveBodies("\"primaryBodyIndex\":0.5"),
         kCannotFly + "The scenario's \"primaryBodyIndex\" is 0.5, which is not a whole number."},
        {"primary body 1e400", FiveBodies("\"primaryBodyIndex\":1e400"),
         kCannotFly + "The scenario's \"primaryBodyIndex\" is infinite, outside -1 to 4."},
        {"primary body 1000 of five", FiveBodies("\"primaryBodyIndex\":1000"),
         kCannotFly + "The scenario's \"primaryBodyIndex\" is 1000, outside -1 to 4."},
        {"primary body 5, one past the last", FiveBodies("\"primaryBodyIndex\":5"),
         kCannotFly + "The scenario's \"primaryBodyIndex\" is 5, outside -1 to 4."},
        {"primary body -2", FiveBodies("\"primaryBodyIndex\":-2"),
         kCannotFly + "The scenario's \"primaryBodyIndex\" is -2, outside -1 to 4."},
        {"primary body the last", FiveBodies("\"primaryBodyIndex\":4"), ""},
        {"primary body none", FiveBodies("\"primaryBodyIndex\":-1"), ""},
        {"primary body 2.0, a whole number", FiveBodies("\"primaryBodyIndex\":2.0"), ""},
        {"reference body 3.5", FiveBodies("\"referenceBodyIndex\":3.5"),
         kCannotFly + "The scenario's \"referenceBodyIndex\" is 3.5, which is not a whole number."},
        {"reference body 5", FiveBodies("\"referenceBodyIndex\":5"),
         kCannotFly + "The scenario's \"referenceBodyIndex\" is 5, outside -1 to 4."},
        {"reference body the first", FiveBodies("\"referenceBodyIndex\":0"), ""},
        {"a body index in a file of no bodies", "{\"referenceBodyIndex\":0,\"bodies\":[]}",
         kCannotFly + "The scenario's \"referenceBodyIndex\" is 0; it can only be -1."},
        {"point masses -1", FiveBodies("\"pointMassMask\":-1"),
         kCannotFly + "The scenario's \"pointMassMask\" is -1, outside 0 to 4294967295."},
        {"point masses 0.5", FiveBodies("\"pointMassMask\":0.5"),
         kCannotFly + "The scenario's \"pointMassMask\" is 0.5, which is not a whole number."},
        {"point masses past 32 bits", FiveBodies("\"pointMassMask\":4294967297"),
         kCannotFly + "The scenario's \"pointMassMask\" is 4294967297, outside 0 to 4294967295."},
        {"point masses 1e999", FiveBodies("\"pointMassMask\":1e999"),
         kCannotFly + "The scenario's \"pointMassMask\" is infinite, outside 0 to 4294967295."},
        {"point masses every bit", FiveBodies("\"pointMassMask\":4294967295"), ""},
        {"integrator 2.5", FiveBodies("\"propagatorIntegrator\":2.5"),
         kCannotFly + "The scenario's \"propagatorIntegrator\" is 2.5, which is not a whole number."},
        {"integrator -1", FiveBodies("\"propagatorIntegrator\":-1"),
         kCannotFly + "The scenario's \"propagatorIntegrator\" is -1, outside 0 to 3."},
        {"step attempts 0", FiveBodies("\"propagatorMaxStepAttempts\":0"),
         kCannotFly + "The scenario's \"propagatorMaxStepAttempts\" is 0, outside 1 to 1000."},
        {"gravity degree 1.5", FiveBodies("\"gravityFieldDegree\":1.5"),
         kCannotFly + "The scenario's \"gravityFieldDegree\" is 1.5, which is not a whole number."},
        {"attitude 2.5", FiveBodies("", "", "\"attitudeMode\":2.5"),
         kCannotFly + "Step 1's \"attitudeMode\" is 2.5, which is not a whole number."},
        {"attitude 8, not set", FiveBodies("", "", "\"setAttitude\":false,\"attitudeMode\":8"),
         kCannotFly + "Step 1's \"attitudeMode\" is 8, outside 0 to 7."},
        {"attitude the last", FiveBodies("", "", "\"attitudeMode\":7"), ""},
        {"model axis 1.5", FiveBodies("", model + ",\"customModelAxis\":1.5"),
         kCannotFly + "Body 3 (\"A\")'s \"customModelAxis\" is 1.5, which is not a whole number."},
        {"model axis 3", FiveBodies("", model + ",\"customModelAxis\":3"),
         kCannotFly + "Body 3 (\"A\")'s \"customModelAxis\" is 3, outside 0 to 2."},
        {"model axis -1", FiveBodies("", model + ",\"customModelAxis\":-1"),
         kCannotFly + "Body 3 (\"A\")'s \"customModelAxis\" is -1, outside 0 to 2."},
        {"model axis the last", FiveBodies("", model + ",\"customModelAxis\":2"), ""},
    };
    ExpectCases(kCases, "tavrin-scenario-whole");

    // What opens holds the file's own numbers, none cut.
    ScenarioDescription d;
    tavrin::mission::InitScenarioDescription(d);
    char message[512] = "";
    ASSERT_TRUE(ReadScenarioText(FiveBodies("\"primaryBodyIndex\":4,\"referenceBodyIndex\":0,\"pointMassMask\":4294967295",
                                            model + ",\"customModelAxis\":2", "\"attitudeMode\":7"),
                                 ".", d, message, sizeof message))
        << message;
    EXPECT_EQ(d.primaryBodyIndex, 4);
    EXPECT_EQ(d.referenceBodyIndex, 0);
    EXPECT_EQ(d.pointMassMask, 4294967295u);
    EXPECT_EQ(d.bodies[2].customModelAxis, 2);
    EXPECT_EQ(d.missionSequence[0].attitude, 7);
}

// 1e999 (and its negative) in members used and unused: each refused, naming the member; a step's
// number that its step does not use is refused as one that it uses is, so no file opens that the
// program could not save.
TEST(ScenarioMembers, ANumberThatIsNotFiniteIsRefusedByNameUsedOrNot) {
    const std::string model = "\"customModelPath\":\"/nonexistent/ship.stl\"";
    const std::string unused = "; a step's numbers are finite, whether it uses them or not.";
    const std::vector<ScenarioMemberCase> kCases = {
        // A step's numbers it does not use.
        {"a direction without attitude", FiveBodies("", "", "\"setAttitude\":false,\"customDirX\":1e999"),
         kCannotFly + "Step 1's \"customDirX\" is infinite" + unused},
        {"a direction of another mode", FiveBodies("", "", "\"attitudeMode\":1,\"customDirY\":-1e999"),
         kCannotFly + "Step 1's \"customDirY\" is minus infinite" + unused},
        {"a duration not set", FiveBodies("", "", "\"hasDuration\":false,\"durationSeconds\":1e999"),
         kCannotFly + "Step 1's \"durationSeconds\" is infinite" + unused},
        {"a throttle not set", FiveBodies("", "", "\"setThrottle\":false,\"throttle\":1e999"),
         kCannotFly + "Step 1's \"throttle\" is infinite" + unused},
        // A step's numbers it uses.
        {"a custom direction", FiveBodies("", "", "\"attitudeMode\":4,\"customDirZ\":1e999"),
         kCannotFly + "Step 1's \"customDirZ\" is infinite: The step's custom direction must be three numbers from "
                      "-1e15 to 1e15."},
        {"a duration set", FiveBodies("", "", "\"hasDuration\":true,\"durationSeconds\":1e999"),
         kCannotFly + "Step 1's \"durationSeconds\" is infinite: The step's duration must be a number of seconds "
                      "above 0 and at most 1e13."},
        {"a start", FiveBodies("", "", "\"startTimeSeconds\":1e999"),
         kCannotFly + "Step 1's \"startTimeSeconds\" is infinite: The step's start time must be a number of seconds "
                      "from 0 to 1e13."},
        // A body's numbers, used and unused.
        {"a craft's altitude", FiveBodies("", "\"altitudeMeters\":1e999"),
         kCannotFly + "Body 3 (\"A\")'s \"altitudeMeters\" is infinite: Altitude must be a number from 0 to 1e9 km."},
        {"a craft's latitude on an orbit", FiveBodies("", "\"latitudeDegrees\":1e999"),
         kCannotFly + "Body 3 (\"A\")'s \"latitudeDegrees\" is infinite, outside -1e+06 to 1e+06."},
        {"a craft's drag term off a TLE", FiveBodies("", "\"tleDragAreaOverMassM2PerKg\":-1e999"),
         kCannotFly + "Body 3 (\"A\")'s \"tleDragAreaOverMassM2PerKg\" is minus infinite, outside -1e+06 to 1e+06."},
        {"a model's length", FiveBodies("", model + ",\"customModelLengthMeters\":1e999"),
         kCannotFly + "Body 3 (\"A\")'s \"customModelLengthMeters\" is infinite: True length must be a number from "
                      "0.01 to 100000 m."},
        // The scenario's settings, used and unused.
        {"uniform gravity switched off", FiveBodies("\"worldUniformGravityX\":1e999"),
         kCannotFly + "The scenario's \"worldUniformGravityX\" is infinite, outside -1e+06 to 1e+06."},
        {"reflectivity without its pressure", FiveBodies("\"srpReflectivity\":-1e999"),
         kCannotFly + "The scenario's \"srpReflectivity\" is minus infinite, outside 1 to 2."},
        {"accuracy", FiveBodies("\"propagatorAccuracy\":1e999"),
         kCannotFly + "The scenario's \"propagatorAccuracy\" is infinite, outside 1e-15 to 0.001."},
        {"step attempts", FiveBodies("\"propagatorMaxStepAttempts\":1e999"),
         kCannotFly + "The scenario's \"propagatorMaxStepAttempts\" is infinite, outside 1 to 1000."},
        {"the same numbers finite and unused open", FiveBodies("\"worldUniformGravityX\":5", "\"latitudeDegrees\":95",
                                                               "\"setAttitude\":false,\"customDirX\":1e300,"
                                                               "\"hasDuration\":false,\"durationSeconds\":-7"),
         ""},
    };
    ExpectCases(kCases, "tavrin-scenario-not-finite");
}

// The input that stopped the scenario fuzz target (kept among its seeds): a step that sets no
// attitude with a custom direction of 1e999 opened, and was written with null, which never opens.
TEST(ScenarioMembers, TheFuzzSeedOfAnUnusedInfiniteDirectionIsRefusedByName) {
    ScenarioDescription d;
    tavrin::mission::InitScenarioDescription(d);
    char message[512] = "";
    EXPECT_FALSE(ReadScenarioFile("tests/fuzz/corpus/scenario_fuzz/unused-step-direction-infinite.scenario.json", d,
                                  message, sizeof message));
    EXPECT_EQ(std::string(message),
              kCannotFly + "Step 2's \"customDirX\" is infinite; a step's numbers are finite, whether it uses them or not.");
}

// The save refuses a step number that is not finite, used or not, before the file is touched: written,
// it would be null, and the file would no longer open.
TEST(ScenarioMembers, AStepNumberThatIsNotFiniteIsNeverSaved) {
    TempFolder folder("tavrin-scenario-step-not-finite");
    ScenarioDescription d;
    tavrin::mission::InitScenarioDescription(d);
    char message[512] = "";
    ASSERT_TRUE(ReadScenarioText(FiveBodies(""), ".", d, message, sizeof message)) << message;
    const fs::path path = folder.path / "kept.json";
    std::ofstream(path) << "previous";
    struct Case { const char* name; void (*spoil)(tavrin::engine::core::SequenceStep&); const char* sentence; };
    const Case kCases[] = {
        {"an unused direction infinite",
         [](tavrin::engine::core::SequenceStep& s) { s.setAttitude = false; s.direction.x = INFINITY; },
         "Step 1's \"customDirX\" is infinite, which a scenario file cannot hold, so the scenario cannot be saved."},
        {"an unused throttle minus infinite",
         [](tavrin::engine::core::SequenceStep& s) { s.setThrottle = false; s.throttle = -INFINITY; },
         "Step 1's \"throttle\" is minus infinite, which a scenario file cannot hold, so the scenario cannot be saved."},
        {"an unused duration not a number",
         [](tavrin::engine::core::SequenceStep& s) { s.hasDuration = false; s.duration = NAN; },
         "Step 1's \"durationSeconds\" is not a number, which a scenario file cannot hold, so the scenario cannot be "
         "saved."},
    };
    for (const Case& c : kCases) {
        ScenarioDescription spoilt;
        tavrin::mission::CopyScenarioDescription(spoilt, d);
        c.spoil(spoilt.missionSequence[0]);
        EXPECT_FALSE(SaveScenario(spoilt, path.c_str(), message, sizeof message)) << c.name;
        EXPECT_STREQ(message, c.sentence) << c.name;
        EXPECT_EQ(ReadAll(path), "previous") << c.name;
    }
}

// Whatever opens saves: every file the tables above open, the committed scenario files and the fuzz
// target's seeds that open, each written and opened again to the same text. Whatever saves opens: each
// whole number at the ends of its row is saved and opens as it was; one past them is neither saved
// (nothing is written) nor opened.
TEST(ScenarioMembers, WhateverOpensSavesAndWhateverSavesOpens) {
    TempFolder folder("tavrin-scenario-round-trip");
    const std::string model = "\"customModelPath\":\"/nonexistent/ship.stl\",\"customModelLengthMeters\":30";
    const std::string opens[] = {
        FiveBodies("\"primaryBodyIndex\":4,\"referenceBodyIndex\":-1,\"pointMassMask\":4294967295"),
        FiveBodies("\"primaryBodyIndex\":-1,\"referenceBodyIndex\":4,\"pointMassMask\":0"),
        FiveBodies("", model + ",\"customModelAxis\":2", "\"attitudeMode\":7"),
        FiveBodies("\"worldUniformGravityX\":5", "\"latitudeDegrees\":95",
                   "\"setAttitude\":false,\"customDirX\":1e300,\"hasDuration\":false,\"durationSeconds\":-7"),
    };
    for (const std::string& text : opens) ExpectSavesAndReopens(text, text.substr(0, 80), folder.path);
    int seeds = 0;
    for (const fs::path& dir : {fs::path("tests/fuzz/corpus/scenario_fuzz"), fs::path("tests/files/golden")}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().string().find("scenario.json") == std::string::npos) continue;
            ScenarioDescription probe;
            tavrin::mission::InitScenarioDescription(probe);
            char message[512] = "";
            if (!ReadScenarioFile(entry.path().c_str(), probe, message, sizeof message)) continue;
            ExpectSavesAndReopens(ReadAll(entry.path()), entry.path().string(), folder.path);
            seeds += 1;
        }
    }
    EXPECT_GE(seeds, 2);  // the one-body seed and its golden file

    ScenarioDescription base;
    tavrin::mission::InitScenarioDescription(base);
    char message[512] = "";
    ASSERT_TRUE(ReadScenarioText(FiveBodies("", model), ".", base, message, sizeof message)) << message;
    struct Case {
        const char* name;
        void (*set)(ScenarioDescription&);
        const char* sentence;  // null: saved and opened as it was
    };
    const Case kCases[] = {
        {"primary body the last", [](ScenarioDescription& d) { d.primaryBodyIndex = 4; }, nullptr},
        {"primary body none", [](ScenarioDescription& d) { d.primaryBodyIndex = -1; }, nullptr},
        {"primary body one past the last", [](ScenarioDescription& d) { d.primaryBodyIndex = 5; },
         "The scenario's \"primaryBodyIndex\" is 5, outside -1 to 4."},
        {"primary body -2", [](ScenarioDescription& d) { d.primaryBodyIndex = -2; },
         "The scenario's \"primaryBodyIndex\" is -2, outside -1 to 4."},
        {"reference body the last", [](ScenarioDescription& d) { d.referenceBodyIndex = 4; }, nullptr},
        {"reference body 1000", [](ScenarioDescription& d) { d.referenceBodyIndex = 1000; },
         "The scenario's \"referenceBodyIndex\" is 1000, outside -1 to 4."},
        {"every point mass", [](ScenarioDescription& d) { d.pointMassMask = 0xFFFFFFFFu; }, nullptr},
        {"model axis the last", [](ScenarioDescription& d) { d.bodies[2].customModelAxis = 2; }, nullptr},
        {"model axis 3", [](ScenarioDescription& d) { d.bodies[2].customModelAxis = 3; },
         "Body 3 (\"A\")'s \"customModelAxis\" is 3, outside 0 to 2."},
        {"model axis -1", [](ScenarioDescription& d) { d.bodies[2].customModelAxis = -1; },
         "Body 3 (\"A\")'s \"customModelAxis\" is -1, outside 0 to 2."},
    };
    const fs::path path = folder.path / "whole.json";
    for (const Case& c : kCases) {
        ScenarioDescription d;
        tavrin::mission::CopyScenarioDescription(d, base);
        c.set(d);
        fs::remove(path);
        const bool saved = SaveScenario(d, path.c_str(), message, sizeof message);
        EXPECT_EQ(saved, c.sentence == nullptr) << c.name << ": " << message;
        ScenarioDescription read;
        tavrin::mission::InitScenarioDescription(read);
        if (c.sentence == nullptr) {
            ASSERT_TRUE(ReadScenarioFile(path.c_str(), read, message, sizeof message)) << c.name << ": " << message;
            EXPECT_EQ(read.primaryBodyIndex, d.primaryBodyIndex) << c.name;
            EXPECT_EQ(read.referenceBodyIndex, d.referenceBodyIndex) << c.name;
            EXPECT_EQ(read.pointMassMask, d.pointMassMask) << c.name;
            EXPECT_EQ(read.bodies[2].customModelAxis, d.bodies[2].customModelAxis) << c.name;
            continue;
        }
        EXPECT_STREQ(message, c.sentence) << c.name;
        EXPECT_FALSE(fs::exists(path)) << c.name << ": nothing written";
        // Written by another program, the same file is refused on opening, naming the same member.
        EXPECT_FALSE(ReadScenarioText(WriteScenarioJson(d), ".", read, message, sizeof message)) << c.name;
        EXPECT_EQ(std::string(message), kCannotFly + c.sentence) << c.name;
    }
}
