/*
 * Checks that a running mission can be kept as text and taken up again exactly, and that damaged
 * text is refused with a precise sentence. CaptureEngineState copies a scene's engine part into a
 * SavedMissionState, BuildSessionText makes JSON of it, ParseSessionText reads that back, and
 * RestoreEngineState puts the engine part into a newly built scene of the same mission.
 * WriteSession and ReadSession take the same road through a file. BuildSessionText refuses
 * nothing, so the tests use it to make text the reader must refuse, while WriteSession checks the
 * values before it touches the file. The golden file has a relative path, so the tests run from
 * the folder that holds tests/.
 */
#include "files/session_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "files/raw_record.h"
#include "mission/calendar_text.h"
#include "mission/value_table.h"
#include "tests/mission/value_cases.h"
#include "mission/example_missions.h"
#include "tests/files/file_test_helpers.h"
#include "tests/files/session_text_edits.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;
using tavrin::files::testing::WithBodies;
using tavrin::files::testing::WithMember;
using tavrin::files::testing::WithoutBodies;
using tavrin::files::testing::WithoutMember;
using tavrin::engine::scene::SimulationScene;

namespace {

// Moves the engine part of a built mission into a scene and leaves the rest of the scene at its
// defaults. The cast picks the SceneEnginePart base, so the assignment fills that part alone.
// Separate calls give scenes with the same bodies and engines, which RestoreEngineState needs
// before it takes a saved state.
SimulationScene BuildConjunctionScene() {
    tavrin::mission::MissionWorld world = tavrin::mission::BuildConjunctionMission(tavrin::mission::CurrentUtcDate());
    SimulationScene scene;
    static_cast<tavrin::engine::scene::SceneEnginePart&>(scene) = std::move(world.core);
    return scene;
}

// SHA-256 of "abc": a digest of the mission's bodies as the writer keeps it.
const std::string kDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// A state with every kind of member filled except the engine part, which stays as
// InitSavedMissionState leaves it, without bodies. Tests that need bodies capture a scene or set
// bodyCount and the arrays themselves. The two steps here are relied on elsewhere, where tests
// change sequence[0] or sequence[1].
SavedMissionState MakeState() {
    SavedMissionState state;
    InitSavedMissionState(state);
    state.catalogId = "custom-scenario";
    // The quotes, the tab and the byte 01 all need escaping in JSON, so the round trip of this
    // name also tests the writer's escapes.
    state.missionName = "Kestrel \"Two\"\tline\x01";
    state.hasStartDate = true;
    state.startDate = {2026, 2, 28, 23, 59, 0, 59.75};
    state.composerFile = "/home/eng/Tavrin OVL/Sessions/kestrel-1a2b3c4d.scenario.json";
    state.scenarioDigest = kDigest;
    tavrin::engine::core::SequenceStep step = tavrin::engine::core::InitSequenceStep();
    step.start = 30;
    // The duration counts only with this flag set. The test of steps without time to run changes
    // the duration alone and relies on the flag being on.
    step.hasDuration = true;
    step.duration = 60;
    step.attitude = 5;
    step.engineOn = true;
    step.throttle = 0.75;
    // The two bytes C3 A9 are one character in UTF-8, so the label is not plain ASCII.
    std::snprintf(step.label, sizeof step.label, "Raise \xC3\xA9");
    state.sequence = {step, tavrin::engine::core::InitSequenceStep()};
    // One entry for each step, in the same order. In the file each becomes two digits, the state
    // and then 1 or 0 for applied, so these two are written as "2100".
    state.stepStates = {{2, true}, {0, false}};
    state.controls.throttle = 0.5;
    state.controls.engineLatch = true;
    return state;
}

}  // namespace

// Holds the written form of an empty state to the golden file, so a change of member order,
// spacing or number format shows up here.
TEST(SessionFile, DefaultStateIsWrittenByteForByte) {
    SavedMissionState state;
    InitSavedMissionState(state);
    EXPECT_EQ(BuildSessionText(state), ReadAll("tests/files/golden/default.session.json"));
    // The target starts out full rather than empty. The empty sequence and catalog id afterwards
    // show that reading replaces what was there instead of adding to it.
    SavedMissionState back = MakeState();
    std::string message;
    ASSERT_TRUE(ParseSessionText(BuildSessionText(state), back, message)) << message;
    EXPECT_EQ(back.engine.bodyCount, 0);
    EXPECT_TRUE(back.sequence.empty());
    EXPECT_TRUE(back.catalogId.empty());
}

// Takes a flown mission through a file into a second scene built from scratch, and compares
// captures of both bit by bit.
TEST(SessionFile, RoundTripThroughARebuiltScene) {
    SimulationScene flown = BuildConjunctionScene();
    // With a single body, an error in the order or the index of bodies would go unseen.
    ASSERT_GT(flown.world.bodyCount, 1);
    // Flying for 30 steps of 1 s moves the clock and the bodies away from their values as built. A
    // restore that did nothing would then fail the comparisons below.
    for (int i = 0; i < 30; ++i) tavrin::engine::scene::AdvanceScene(flown, 1.0);
    SavedMissionState state = MakeState();
    state.engine = CaptureEngineState(flown);

    // The process id in the name keeps test runs going on at the same time from writing over each
    // other's file.
    const fs::path path = fs::temp_directory_path() / ("tavrin-session-" + std::to_string(::getpid()) + ".session.json");
    std::string message;
    ASSERT_TRUE(WriteSession(state, path.c_str(), message)) << message;
    SavedMissionState read;
    InitSavedMissionState(read);
    ASSERT_TRUE(ReadSession(path.c_str(), read, message)) << message;
    fs::remove(path);

    EXPECT_EQ(read.missionName, state.missionName);  // control bytes now come back exactly
    EXPECT_EQ(read.composerFile, state.composerFile);
    EXPECT_EQ(read.scenarioDigest, kDigest);
    // Comparing memory rather than values catches a change in the last bit of a number, and a zero
    // that comes back with another sign.
    EXPECT_EQ(std::memcmp(&read.startDate, &state.startDate, sizeof read.startDate), 0);
    ASSERT_EQ(read.sequence.size(), 2u);
    EXPECT_EQ(std::memcmp(&read.sequence[0], &state.sequence[0], sizeof read.sequence[0]), 0);
    EXPECT_EQ(read.stepStates.size(), 2u);
    EXPECT_TRUE(read.stepStates[0].applied);
    EXPECT_EQ(std::memcmp(&read.controls, &state.controls, 16), 0);
    EXPECT_EQ(read.engine.j2Enabled, state.engine.j2Enabled);

    // This scene is never advanced, so anything in it that matches the flown one came from the
    // saved state.
    SimulationScene rebuilt = BuildConjunctionScene();
    ASSERT_TRUE(RestoreEngineState(rebuilt, read.engine));
    // The restored scene is captured again, which lets the same kind of record be compared on both
    // sides. The loop takes every body's motion, mass, engine and inertia.
    const EngineStateCapture again = CaptureEngineState(rebuilt);
    EXPECT_EQ(std::memcmp(again.clock, state.engine.clock, sizeof again.clock), 0);
    EXPECT_EQ(again.bodyCount, state.engine.bodyCount);
    for (int32_t i = 0; i < again.bodyCount; ++i) {
        EXPECT_EQ(std::memcmp(&again.states[i], &state.engine.states[i], sizeof again.states[i]), 0) << i;
        EXPECT_EQ(again.masses[i], state.engine.masses[i]) << i;
        EXPECT_EQ(std::memcmp(&again.engines[i], &state.engine.engines[i], sizeof again.engines[i]), 0) << i;
        EXPECT_EQ(std::memcmp(again.inertia[i], state.engine.inertia[i], sizeof again.inertia[i]), 0) << i;
    }
    EXPECT_EQ(rebuilt.world.settings.time, flown.world.settings.time);

    // A scene with one scene body more does not fit, and is left as built.
    SimulationScene bigger = BuildConjunctionScene();
    // Only the scene's own list grows here while world.bodyCount stays the same. The refusal shows
    // that the length of this list is checked as well as the engine's count.
    bigger.bodies.push_back(tavrin::engine::scene::MakeSceneBody(999));
    // The state being restored has a later clock. An unchanged time after the refusal shows that
    // the fit is checked before the clock is written.
    const double before = bigger.world.settings.time;
    EXPECT_FALSE(RestoreEngineState(bigger, read.engine));
    EXPECT_EQ(bigger.world.settings.time, before);
    // A scene whose engine layout differs does not fit either.
    SimulationScene otherEngines = BuildConjunctionScene();
    // The number of bodies is unchanged and only the engine flag of the first is turned over, so
    // the refusal can come from nothing but the engine layout.
    otherEngines.world.hasEngine[0] = !otherEngines.world.hasEngine[0];
    EXPECT_FALSE(RestoreEngineState(otherEngines, read.engine));
}

// Spoils one thing at a time in a good text and expects an exact sentence. There are three kinds:
// text that is not sound JSON "could not be read", a missing or different layout number comes from
// "a different version", and everything else is "damaged", followed by what is wrong.
TEST(SessionFile, RefusesDamagedAndForeignFiles) {
    SavedMissionState state = MakeState();
    SimulationScene scene = BuildConjunctionScene();
    // The bodies are captured from a scene because the cases below cut out and repeat a body's
    // text, which a state without bodies would not have.
    state.engine = CaptureEngineState(scene);
    const std::string good = BuildSessionText(state);
    const std::string kForeign =
        "The saved state was written by a different version of Tavrin and cannot be taken up by this one.";
    const std::string kDamaged = "The saved state is damaged and cannot be taken up.";
    std::string nineBodies = "[\n";
    // Cuts out the first body, from its indentation to the first closing brace. This works because
    // a body holds no object inside it, so the first brace is its own. The length is the brace's
    // position less the start, plus 1 to keep the brace.
    const std::string bodyLine = good.substr(good.find("    {\"state\""), good.find('}', good.find("    {\"state\"")) -
                                                                               good.find("    {\"state\"") + 1);
    // Nine bodies are one more than a saved state holds. A comma follows the first eight and not
    // the ninth, so the list stays sound JSON and is refused for its length alone.
    for (int i = 0; i < 9; ++i) nineBodies += bodyLine + (i < 8 ? ",\n" : "\n");
    nineBodies += "  ]";
    std::string upperHex = good;
    // The text searched for is 10 characters long: 7 for the quoted key, then the colon, the space
    // and the opening quote. Adding 10 to where it starts gives the first digit of the value.
    const size_t hexAt = upperHex.find("\"clock\": \"") + 10;
    upperHex[hexAt] = 'A';
    tavrin::engine::core::SequenceStep step = state.sequence[0];
    // One above the highest attitude, 7.
    step.attitude = 8;
    uint8_t bytes[120];
    std::memcpy(bytes, &step, sizeof bytes);  // bypasses the encoder on purpose
    uint8_t noTerminator[120];
    tavrin::files::EncodeSequenceStep(state.sequence[0], noTerminator);
    // The label takes the last 48 of the record's 120 bytes, from 72 on. Filling all of them
    // leaves no zero byte to end it.
    std::memset(noTerminator + 72, 'x', 48);
    // Forty bytes make the 80 digits a clock must have, so this value passes the check of its
    // length and digits and is refused only for the number that is not finite in its first 8
    // bytes.
    uint8_t nanClock[40] = {};
    const double nan = NAN;
    std::memcpy(nanClock, &nan, sizeof nan);
    uint8_t badDate[32];
    // Only the month is wrong. The encoder takes it as it is, so the refusal has to come from the
    // reader.
    tavrin::files::EncodeCalendarTime({2026, 13, 1, 0, 0, 0, 0.0}, badDate);

    struct Case {
        const char* name;
        std::string text;
        bool ok;
        std::string message;
        const char* digest = nullptr;  // read; null: the one written
    };
    // The quotes belong to the string because WithMember puts its text into the JSON as it stands.
    // The expected message therefore takes 41 characters from it: the opening quote and the 40
    // digits shown before the ellipsis.
    const std::string upperDigest = "\"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\"";
    const Case kCases[] = {
        {"intact", good, true, ""},
        {"not JSON", "{\"format\": ", false, "The saved state could not be read: the text ends at line 1, column 12 before its value is complete."},
        {"two states joined", good + good, false, "The saved state could not be read: text follows the value at line 27, column 1."},
        {"clock given twice", WithMember(good, "format", "1, \"clock\": \"00\""), false,
         "The saved state could not be read: the key \"clock\" is given twice, the second time at line 15, column 3."},
        // A number damaged inside is damage, never read as its first part.
        {"format 1.1.7", WithMember(good, "format", "1.1.7"), false,
         "The saved state could not be read: the number \"1.1\" at line 2, column 13 runs on into \".7\"."},
        {"format 01", WithMember(good, "format", "01"), false,
         "The saved state could not be read: the number \"01\" at line 2, column 13 has a leading zero."},
        {"a mission name with an unknown escape", WithMember(good, "missionName", "\"Earth \\q\""), false,
         "The saved state could not be read: the escape \"\\q\" at line 9, column 25 is not one JSON knows."},
        {"a mission name with a bad \\u", WithMember(good, "missionName", "\"\\u00e\""), false,
         "The saved state could not be read: the escape \"\\u00e\" at line 9, column 19 is not \"\\u\" and four hexadecimal "
         "digits."},
        // A layout number with a fraction is damage, named, never read as the whole number before it.
        {"format 1.7", WithMember(good, "format", "1.7"), false,
         kDamaged + " The saved state's \"format\" is 1.7, which is not a whole number."},
        {"format 2", WithMember(good, "format", "2"), false, kForeign},
        {"format missing", WithoutMember(good, "format"), false, kForeign},
        {"clock of 48 bytes", WithMember(good, "clockBytes", "48"), false, kForeign},
        {"upper-case hex digit", upperHex, false,
         kDamaged + " The saved state's \"clock\" is the text \"A000000000000000000000000000000011111111\xE2\x80\xA6\", "
                    "which is not 80 lowercase hexadecimal digits."},
        {"short raw value", WithMember(good, "controls", "\"00\""), false,
         kDamaged + " The saved state's \"controls\" is the text \"00\", which is not 80 lowercase hexadecimal digits."},
        {"odd status string", WithMember(good, "sequenceSteps", "\"201\""), false,
         kDamaged + " The saved state's \"sequenceSteps\" is the text \"201\", which is not two digits for each step: "
                    "its state from 0 to 3, then 1 or 0."},
        {"state digit 4", WithMember(good, "sequenceSteps", "\"4100\""), false,
         kDamaged + " The saved state's \"sequenceSteps\" is the text \"4100\", which is not two digits for each step: "
                    "its state from 0 to 3, then 1 or 0."},
        // The writer writes 1 or 0 after each state: no other character is read as "not applied".
        {"second char anything", WithMember(good, "sequenceSteps", "\"2x0z\""), false,
         kDamaged + " The saved state's \"sequenceSteps\" is the text \"2x0z\", which is not two digits for each step: "
                    "its state from 0 to 3, then 1 or 0."},
        {"missing sequence", WithoutMember(good, "sequence"), true, ""},
        {"attitude out of range", WithMember(good, "sequence", "[\"" + HexOfRecord(bytes, 120) + "\"]"), false,
         kDamaged + " Step 1 of the saved state holds the attitude 8, outside 0 to 7."},
        {"label without terminator", WithMember(good, "sequence", "[\"" + HexOfRecord(noTerminator, 120) + "\"]"), false,
         kDamaged + " Step 1 of the saved state holds a label without its end."},
        {"non-finite clock", WithMember(good, "clock", "\"" + HexOfRecord(nanClock, 40) + "\""), false,
         kDamaged + " The saved state's \"clock\" holds a number that is not finite."},
        {"month 13", WithMember(good, "startUtc", "\"" + HexOfRecord(badDate, 32) + "\""), false,
         kDamaged + " The saved state's \"startUtc\" holds no date and time from the year 1 to 9999."},
        {"nine bodies", WithBodies(good, nineBodies), false,
         kDamaged + " The saved state holds 9 bodies; a saved state holds up to 8."},
        {"missing bodies", WithoutBodies(good), false, kDamaged + " The saved state has no \"bodies\" list."},
        {"no bodies", WithBodies(good, "[\n  ]"), true, ""},
        {"elapsed changed", WithMember(good, "elapsedSeconds", "99"), true, ""},
        {"elapsed removed", WithoutMember(good, "elapsedSeconds"), true, ""},
        {"no digest, as sessions had before it", WithoutMember(good, "scenarioDigest"), true, "", ""},
        {"an empty digest", WithMember(good, "scenarioDigest", "\"\""), true, "", ""},
        {"a digest of 63 digits", WithMember(good, "scenarioDigest", "\"" + kDigest.substr(1) + "\""), false,
         kDamaged + " The saved state's \"scenarioDigest\" is the text \"" + kDigest.substr(1, 40) +
             "\xE2\x80\xA6\", which is not 64 lowercase hexadecimal digits."},
        {"a digest in capitals", WithMember(good, "scenarioDigest", upperDigest), false,
         kDamaged + " The saved state's \"scenarioDigest\" is the text " + upperDigest.substr(0, 41) +
             "\xE2\x80\xA6\", which is not 64 lowercase hexadecimal digits."},
    };
    for (const Case& c : kCases) {
        SavedMissionState target;
        InitSavedMissionState(target);
        // The marker tells a refused text from a taken one. A refusal must leave the whole target
        // alone, and an accepted text must replace the name, so a reader that filled members
        // before its last check would fail here.
        target.missionName = "untouched";
        std::string message;
        EXPECT_EQ(ParseSessionText(c.text, target, message), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(target.missionName, state.missionName) << c.name;
            // A null digest in the case means the one MakeState wrote; the cases without a digest
            // give "" instead.
            EXPECT_EQ(target.scenarioDigest, c.digest ? c.digest : kDigest) << c.name;
        } else {
            EXPECT_EQ(message, c.message) << c.name;
            EXPECT_EQ(target.missionName, "untouched") << c.name;
        }
    }
    std::string message;
    SavedMissionState target;
    // A file that is gone gets its own sentence, apart from the ones for damage and for another
    // version.
    EXPECT_FALSE(ReadSession("/nonexistent/x.session.json", target, message));
    EXPECT_EQ(message, "The saved state is no longer where it was.");
}

// BuildSessionText writes 0 for a number that is not finite, so its text can always be parsed
// again in this respect. The check is made in three places: the controls, a step and a body.
TEST(SessionFile, NonFiniteValuesAreNeverWritten) {
    SavedMissionState state = MakeState();
    state.controls.throttle = NAN;
    state.sequence[0].start = INFINITY;
    // Bodies are written up to this count, so with 0 the mass below would not be in the text at
    // all.
    state.engine.bodyCount = 1;
    state.engine.masses[0] = NAN;
    SavedMissionState back;
    std::string message;
    ASSERT_TRUE(ParseSessionText(BuildSessionText(state), back, message)) << message;
    EXPECT_EQ(back.controls.throttle, 0.0);
    EXPECT_EQ(back.sequence[0].start, 0.0);
    EXPECT_EQ(back.engine.masses[0], 0.0);
}

// A saved sequence keeps to the step ranges the Mission Sequence window and the assistant keep: a
// step lasting 0 s or less never fires, and is refused by name like the scenario file's.
TEST(SessionFile, AStepWithoutTimeToRunIsRefusedByName) {
    // A null sentence means that the state is taken. The tenth of a second shows that the limit
    // lies just above 0 and not at a whole second.
    struct Case { const char* name; double duration; const char* named; };
    const Case kCases[] = {
        {"a minute", 60.0, nullptr},
        {"a tenth of a second", 0.1, nullptr},
        {"no time", 0.0, "Step 1's \"durationSeconds\" is 0: The step's duration must be a number of seconds above 0 and at most 1e13."},
        {"minus a second", -1.0,
         "Step 1's \"durationSeconds\" is -1: The step's duration must be a number of seconds above 0 and at most 1e13."},
    };
    for (const Case& c : kCases) {
        SavedMissionState state = MakeState();
        state.sequence[0].duration = c.duration;
        SavedMissionState back;
        InitSavedMissionState(back);
        std::string message;
        EXPECT_EQ(ParseSessionText(BuildSessionText(state), back, message), c.named == nullptr) << c.name << ": " << message;
        if (c.named == nullptr) continue;
        // The step's sentence is looked for inside the message, which opens with the general words
        // about damage.
        EXPECT_NE(message.find(c.named), std::string::npos) << c.name << ": " << message;
    }
}

// Makes two saves fail in different ways and compares the earlier file with its text before them.
TEST(SessionFile, FailedSaveKeepsThePreviousFile) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-session-ro-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "m.session.json";
    std::string message;
    SavedMissionState state = MakeState();
    ASSERT_TRUE(WriteSession(state, path.c_str(), message));
    const std::string before = ReadAll(path);
    // The folder "missing" was never made, and the writer does not make it but names the reason.
    EXPECT_FALSE(WriteSession(state, (folder / "missing" / "m.session.json").c_str(), message));
    EXPECT_EQ(message, "The mission's state could not be written to \"" + (folder / "missing" / "m.session.json").string() +
                           "\". The folder does not exist.");
    EXPECT_EQ(ReadAll(path), before);
    // Nor is a digest written that the reader would refuse.
    state.scenarioDigest = kDigest.substr(1);
    // This save aims at the existing file itself. With one digit taken off, the digest has 63, and
    // the unchanged file shows that the digest is checked before the old content is replaced.
    EXPECT_FALSE(WriteSession(state, path.c_str(), message));
    EXPECT_EQ(message, "The mission's state cannot be saved: its scenario digest is not 64 hexadecimal digits.");
    EXPECT_EQ(ReadAll(path), before);
    fs::remove_all(folder);
}

// Every spoiled number here is an ordinary finite double and would pass a check for NaN and
// infinity. The refusals come from the range of each value.
TEST(SessionFile, FiniteButAbsurdValuesAreRefusedByName) {
    struct Case { const char* name; void (*spoil)(SavedMissionState&); const char* named; };
    const Case kCases[] = {
        {"fit to fly", [](SavedMissionState&) {}, nullptr},
        {"bit-flipped mass", [](SavedMissionState& s) { s.engine.masses[0] = 1e308; }, "Body 1's \"mass\" is 1e+308"},
        {"negative mass", [](SavedMissionState& s) { s.engine.masses[0] = -2; }, "Body 1's \"mass\" is -2"},
        {"position beyond reach", [](SavedMissionState& s) { s.engine.states[0].position.y = 1e200; }, "\"position y\""},
        {"throttle of five", [](SavedMissionState& s) { s.controls.throttle = 5; }, "\"controls throttle\" is 5"},
        {"step far in the future", [](SavedMissionState& s) { s.sequence[1].start = 1e100; },
         "Step 2's \"startTimeSeconds\""},
    };
    for (const Case& c : kCases) {
        // The state starts out fit to fly: one body with a mass, the inverse that belongs to it,
        // and an orientation of length 1. The first case leaves it so and must be taken, which
        // shows that each later refusal comes from the one value spoiled.
        SavedMissionState state = MakeState();
        state.engine.bodyCount = 1;
        state.engine.masses[0] = 420000;
        state.engine.inverseMasses[0] = 1.0 / 420000;
        state.engine.states[0].orientation.w = 1;
        c.spoil(state);
        SavedMissionState back;
        InitSavedMissionState(back);
        std::string message;
        EXPECT_EQ(ParseSessionText(BuildSessionText(state), back, message), c.named == nullptr) << c.name;
        if (c.named == nullptr) continue;
        // Searching backwards from position 0 finds the text only at the very start, so this
        // checks how the message begins.
        EXPECT_EQ(message.rfind("The saved state is damaged and cannot be taken up. ", 0), 0u) << c.name << ": " << message;
        // For a position the name includes the axis, so the message points to a single number and
        // not to the whole vector.
        EXPECT_NE(message.find(c.named), std::string::npos) << c.name << ": " << message;
    }
}

// Writer and reader keep to one table: every extreme the reader takes is written and read back
// exactly, and a value just outside it is neither written (no file appears) nor read.
TEST(SessionFile, EveryExtremeTheReaderTakesIsWrittenAndReadBack) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-session-extremes-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "m.session.json";
    size_t count = 0;
    // Each row knows how to set and get one value in a saved state, and its range is looked up by
    // name in the mission's table. A new row is covered by this test without a change, as long as
    // its name has a range.
    const SessionValueRow* rows = SessionValueRows(count);
    ASSERT_GE(count, 19u);  // clock, time scale, controls throttle and the body rows
    for (size_t r = 0; r < count; ++r) {
        const SessionValueRow& row = rows[r];
        const tavrin::mission::SessionValueRange* range = tavrin::mission::FindSessionValueRange(row.name);
        ASSERT_NE(range, nullptr) << row.name;
        // The last of three bodies is used so that a writer or reader that handled only the first
        // body would be caught. For values that belong to the whole state the index is 0.
        const int32_t body = range->perBody ? 2 : 0;  // the last of three bodies
        const double lowest = range->lowest, highest = range->highest;
        // The nearest doubles beyond each end, so even the smallest step over a limit must be
        // refused. For a limit of 1, for example, the next double above is about
        // 1.0000000000000002. The message may round such a value, which is why only the name in it
        // is checked below.
        const double outside[] = {std::nextafter(lowest, -INFINITY), std::nextafter(highest, INFINITY)};
        for (const double value : {lowest, highest}) {
            SavedMissionState state = MakeState();
            state.engine.bodyCount = 3;
            // Only this one value is changed, so the state must be acceptable in everything else
            // for the save to pass.
            row.set(state, body, value);
            std::string message;
            ASSERT_TRUE(WriteSession(state, path.c_str(), message)) << row.name << " " << value << ": " << message;
            SavedMissionState back;
            InitSavedMissionState(back);
            ASSERT_TRUE(ReadSession(path.c_str(), back, message)) << row.name << " " << value << ": " << message;
            EXPECT_EQ(row.get(back, body), value) << row.name;
            // Comparing the whole text shows that the other members came back unchanged too.
            EXPECT_EQ(BuildSessionText(back), BuildSessionText(state)) << row.name << " " << value;
        }
        for (const double value : outside) {
            // The accepted extremes and earlier rounds may have left a file at this path. Without
            // removing it first, the check that nothing was written would prove nothing.
            fs::remove(path);
            SavedMissionState state = MakeState();
            state.engine.bodyCount = 3;
            row.set(state, body, value);
            std::string message;
            EXPECT_FALSE(WriteSession(state, path.c_str(), message)) << row.name << " " << value;
            const std::string named = "\"" + std::string(row.name) + "\" is ";
            EXPECT_EQ(message.rfind("The mission's state cannot be saved: ", 0), 0u) << message;
            EXPECT_NE(message.find(named), std::string::npos) << message;
            EXPECT_FALSE(fs::exists(path)) << row.name << ": nothing written";
            SavedMissionState back;
            InitSavedMissionState(back);
            // WriteSession has already refused this state, so the text is built directly to test
            // the reader's own check. The refusal must name the same value as the writer's did.
            EXPECT_FALSE(ParseSessionText(BuildSessionText(state), back, message)) << row.name << " " << value;
            EXPECT_NE(message.find(named), std::string::npos) << message;
        }
    }
    fs::remove_all(folder);
}

// The cases a session from another window brought: a time scale far beyond the offered warps ran the
// clock to 3e15 s and left a session the program then refused; one of 3 (and even one of the warps
// the workspace offers, which the frame loop keeps for itself) ran the clock 3 s for every second
// the craft flew. The engine's clock runs with its bodies, at 1.
TEST(SessionFile, TimeScalesAndClocksOutsideTheTableAreRefusedByName) {
    // The offset is a place in the raw clock bytes: the time is the double at 0 and the time scale
    // the one at 24.
    struct Case { const char* name; size_t offset; double value; const char* sentence; };
    const Case kCases[] = {
        {"time scale 1e12", 24, 1e12, "The saved state's \"time scale\" is 1e+12; it can only be 1."},
        {"time scale 0", 24, 0.0, "The saved state's \"time scale\" is 0; it can only be 1."},
        {"time scale 3", 24, 3.0, "The saved state's \"time scale\" is 3; it can only be 1."},
        {"time scale 2, an offered warp", 24, 2.0, "The saved state's \"time scale\" is 2; it can only be 1."},
        {"clock 3.4e15 s", 0, 3.41667e15, "The saved state's \"clock\" is 3.41667e+15, outside -1e+13 to 1e+13."},
    };
    for (const Case& c : kCases) {
        SavedMissionState state = MakeState();
        // The clock is kept as bytes, so the number is copied in at its offset and the rest of the
        // record is left alone.
        std::memcpy(state.engine.clock + c.offset, &c.value, sizeof c.value);
        SavedMissionState back;
        InitSavedMissionState(back);
        std::string message;
        EXPECT_FALSE(ParseSessionText(BuildSessionText(state), back, message)) << c.name;
        // The sentence is compared whole. A range with a single allowed value is worded "it can
        // only be", the wider one "outside" with both ends.
        EXPECT_EQ(message, std::string("The saved state is damaged and cannot be taken up. ") + c.sentence) << c.name;
    }
}

// A saved sequence meets the same table of step values as every other road: each value at its ends is
// written and taken up identical; each outside (not a number and the infinities among them) is
// neither written nor, written by another program, taken up, and the refusal names it.
TEST(SessionFile, StepValuesOfTheTableAreWrittenAndReadBackOrRefusedByName) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-session-steps-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "m.session.json";
    for (const tavrin::testing::ValueCase& c : tavrin::testing::ValueCases()) {
        // The table also has values that belong to other holders than a step, and those are passed
        // over.
        if (c.field->holder != tavrin::testing::ValueHolder_Step) continue;
        SavedMissionState state = MakeState();
        state.sequence[0] = tavrin::testing::CaseStep();
        // StepValue gives access to the field inside the step, so the assignment changes the state
        // that is saved next. The step is replaced by the table's own one first, which keeps the
        // case's value the only one in question.
        tavrin::testing::StepValue(state.sequence[0], *c.field) = c.value;
        // Clears what an accepted case before this one left behind, so the check for a missing
        // file speaks about this case.
        fs::remove(path);
        std::string message;
        // One comparison covers both kinds of case: the save must succeed for a value the table
        // accepts and fail for one it does not.
        EXPECT_EQ(WriteSession(state, path.c_str(), message), c.accepted) << c.name << ": " << message;
        SavedMissionState back;
        InitSavedMissionState(back);
        if (c.accepted) {
            ASSERT_TRUE(ReadSession(path.c_str(), back, message)) << c.name << ": " << message;
            EXPECT_EQ(BuildSessionText(back), BuildSessionText(state)) << c.name;
            continue;
        }
        const std::string named = tavrin::testing::NamedValue(*c.field, c.value);
        EXPECT_NE(message.find(named), std::string::npos) << c.name << ": " << message;
        EXPECT_FALSE(fs::exists(path)) << c.name;
        // Raw records hold no infinity or not-a-number (the text writes them as 0); a finite value
        // outside its range that another program wrote is refused on taking up, named.
        if (!std::isfinite(c.value)) continue;
        // The file writer refused this value, so the text is built directly, in place of a file
        // some other program wrote.
        EXPECT_FALSE(ParseSessionText(BuildSessionText(state), back, message)) << c.name;
        EXPECT_NE(message.find(named), std::string::npos) << c.name << ": " << message;
    }
    fs::remove_all(folder);
}

// A member of the saved state present with another type than the writer gives it is refused by name
// (read as missing, a mission name of 7 became "" and a "hasEngine" of "yes" no engine, without a
// word); an absent member still takes its default.
TEST(SessionFile, AMemberOfTheWrongTypeIsRefusedByName) {
    // Each case keeps the JSON sound and gives one member another type. The message must name the
    // member, what it holds and the type it should have, and the target must stay untouched.
    SavedMissionState state = MakeState();
    SimulationScene scene = BuildConjunctionScene();
    state.engine = CaptureEngineState(scene);
    const std::string good = BuildSessionText(state);
    const std::string kDamaged = "The saved state is damaged and cannot be taken up. ";
    // Replaces the first place where the text occurs, in a copy, so the good text serves every
    // case. If the text is not there the result is "not found", which is no JSON. The case then
    // fails on its message instead of testing an unchanged session.
    const auto withFirst = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        return at == std::string::npos ? std::string("not found") : text.replace(at, from.size(), to);
    };
    struct Case { const char* name; std::string text; std::string message; };
    // The flag replaced by withFirst is the first one that is false, and the expected message puts
    // it in body 2. For the null state, the old value is kept under a new key "x" so that the
    // object stays well formed. A format given as text counts as damage, not as another version.
    // The bare 2100 has the digits the writer would give, and only the quotes are missing.
    const Case kCases[] = {
        {"mission name a number", WithMember(good, "missionName", "7"),
         kDamaged + "The saved state's \"missionName\" is 7, which is not a text."},
        {"catalog id null", WithMember(good, "catalogId", "null"),
         kDamaged + "The saved state's \"catalogId\" is null, which is not a text."},
        {"composer file a list", WithMember(good, "composerFile", "[\"a.json\"]"),
         kDamaged + "The saved state's \"composerFile\" is a list, which is not a text."},
        {"start date flag as text", WithMember(good, "hasStartDate", "\"true\""),
         kDamaged + "The saved state's \"hasStartDate\" is the text \"true\", which is not true or false."},
        {"drag flag a number", WithMember(good, "atmosphericDrag", "0"),
         kDamaged + "The saved state's \"atmosphericDrag\" is 0, which is not true or false."},
        {"drag flag an object", WithMember(good, "atmosphericDrag", "{}"),
         kDamaged + "The saved state's \"atmosphericDrag\" is an object, which is not true or false."},
        {"j2 flags false", WithMember(good, "j2Enabled", "false"),
         kDamaged + "The saved state's \"j2Enabled\" is false, which is not a text."},
        {"clock a list", WithMember(good, "clock", "[45]"), kDamaged + "The saved state's \"clock\" is a list, which is not a text."},
        {"format as text", WithMember(good, "format", "\"1\""),
         kDamaged + "The saved state's \"format\" is the text \"1\", which is not a number."},
        {"digest a number", WithMember(good, "scenarioDigest", "7"),
         kDamaged + "The saved state's \"scenarioDigest\" is 7, which is not a text."},
        {"step states a number", WithMember(good, "sequenceSteps", "2100"),
         kDamaged + "The saved state's \"sequenceSteps\" is 2100, which is not a text."},
        {"sequence an object", WithMember(good, "sequence", "{}"),
         kDamaged + "The saved state's \"sequence\" is an object, which is not a list."},
        {"a step a number", WithMember(good, "sequence", "[1]"), kDamaged + "Step 1 of the saved state is 1, which is not a text."},
        {"bodies a text", WithBodies(good, "\"none\""),
         kDamaged + "The saved state's \"bodies\" is the text \"none\", which is not a list."},
        {"a body a list", WithBodies(good, "[[]]"), kDamaged + "Body 1 of the saved state is a list, which is not an object."},
        {"a body's engine flag as text", withFirst("\"hasEngine\": false", "\"hasEngine\": \"no\""),
         kDamaged + "Body 2's \"hasEngine\" is the text \"no\", which is not true or false."},
        {"a body's state null", withFirst("{\"state\": \"", "{\"state\": null, \"x\": \""),
         kDamaged + "Body 1's \"state\" is null, which is not a text."},
    };
    for (const Case& c : kCases) {
        SavedMissionState target;
        InitSavedMissionState(target);
        target.missionName = "untouched";
        std::string message;
        EXPECT_FALSE(ParseSessionText(c.text, target, message)) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(target.missionName, "untouched") << c.name;
    }

    // Absent, each takes its default.
    const std::string absent = WithoutMember(WithoutMember(WithoutMember(good, "missionName"), "atmosphericDrag"),
                                             "composerFile");
    SavedMissionState read;
    std::string message;
    ASSERT_TRUE(ParseSessionText(absent, read, message)) << message;
    EXPECT_EQ(read.missionName, "");
    EXPECT_EQ(read.composerFile, "");
    EXPECT_FALSE(read.engine.atmosphericDrag);

    // The file road says the same.
    TempFolder folder("tavrin-session-mistyped");
    const std::string path = (folder.path / "m.session.json").string();
    // The stream is a temporary, so it is closed at the end of this statement and the whole text
    // is in the file before it is read.
    std::ofstream(path, std::ios::binary) << WithMember(good, "hasStartDate", "null");
    EXPECT_FALSE(ReadSession(path.c_str(), read, message));
    EXPECT_EQ(message, kDamaged + "The saved state's \"hasStartDate\" is null, which is not true or false.");
}

// The run a session was saved in keeps its figures so far, read back exactly; a session written before
// them has none and is taken up as it was. A "run" is read whole: each figure given once, a number
// within its range, or the session is refused by name.
TEST(SessionFile, TheRunsFiguresSoFarAreReadWholeOrRefusedByName) {
    // The figures are kept under "run" as JSON numbers rather than raw bytes, so the number format
    // has to carry every digit. Reading must also clear figures left in the target by an earlier
    // read.
    SavedMissionState state = MakeState();
    // With this flag off, the state is written without a "run" at all.
    state.run.kept = true;
    state.run.startSeconds = 0.0;
    // This number needs 17 significant digits to come back as the same double. A writer that
    // stopped at 15 would give 12874.42, and the exact comparison below would fail.
    state.run.firstPropellantKg = 12874.419999999998;
    state.run.maxSpeed = 7597.4316231;
    state.run.hasClosestApproach = true;
    state.run.closestApproach = 1234.5678901234567;
    const std::string good = BuildSessionText(state);
    SavedMissionState back;
    std::string message;
    ASSERT_TRUE(ParseSessionText(good, back, message)) << message;
    EXPECT_TRUE(back.run.kept);
    EXPECT_EQ(back.run.firstPropellantKg, state.run.firstPropellantKg);
    EXPECT_EQ(back.run.maxSpeed, state.run.maxSpeed);
    EXPECT_TRUE(back.run.hasClosestApproach);
    EXPECT_EQ(back.run.closestApproach, state.run.closestApproach);
    EXPECT_EQ(BuildSessionText(back), good);

    // Without a closest approach the member is not written, and none is read.
    state.run.hasClosestApproach = false;
    state.run.closestApproach = 0.0;
    ASSERT_TRUE(ParseSessionText(BuildSessionText(state), back, message)) << message;
    EXPECT_FALSE(back.run.hasClosestApproach);

    // A session of before: no "run", nothing kept; written again as it was.
    const std::string older = WithoutMember(good, "run");
    ASSERT_TRUE(ParseSessionText(older, back, message)) << message;
    EXPECT_FALSE(back.run.kept);
    EXPECT_EQ(BuildSessionText(back), older);

    const std::string kDamaged = "The saved state is damaged and cannot be taken up. ";
    struct Case { const char* name; std::string text; std::string message; };
    // The first three figures are required, while a closest approach may be missing. The number
    // 1e999 is sound JSON but too large for a double, so it is read as infinity and refused by its
    // range. A figure given twice is found while the JSON is read, which is why its message does
    // not begin with the words about damage.
    const Case kCases[] = {
        {"run a number", WithMember(good, "run", "5"), kDamaged + "The saved state's \"run\" is 5, which is not an object."},
        {"a figure missing", WithMember(good, "run", "{\"startSeconds\": 0, \"firstPropellantKg\": 1}"),
         kDamaged + "The saved run has no \"maxSpeed\"."},
        {"a figure as text",
         WithMember(good, "run", "{\"startSeconds\": 0, \"firstPropellantKg\": 1, \"maxSpeed\": \"fast\"}"),
         kDamaged + "The saved run's \"maxSpeed\" is the text \"fast\", which is not a number."},
        {"a figure given twice",
         WithMember(good, "run", "{\"startSeconds\": 0, \"firstPropellantKg\": 1, \"maxSpeed\": 2, \"maxSpeed\": 3}"),
         "The saved state could not be read: the key \"maxSpeed\" is given twice"},
        {"a speed below 0", WithMember(good, "run", "{\"startSeconds\": 0, \"firstPropellantKg\": 1, \"maxSpeed\": -1}"),
         kDamaged + "The saved state's \"run highest speed\" is -1, outside 0 to "},
        {"a propellant past any tank",
         WithMember(good, "run", "{\"startSeconds\": 0, \"firstPropellantKg\": 1e999, \"maxSpeed\": 1}"),
         kDamaged + "The saved state's \"run first propellant\" is infinite, outside 0 to 1e+33."},
        {"a closest approach below 0",
         WithMember(good, "run",
                    "{\"startSeconds\": 0, \"firstPropellantKg\": 1, \"maxSpeed\": 1, \"closestApproach\": -2}"),
         kDamaged + "The saved state's \"run closest approach\" is -2, outside 0 to "},
    };
    for (const Case& c : kCases) {
        SavedMissionState target;
        InitSavedMissionState(target);
        target.missionName = "untouched";
        EXPECT_FALSE(ParseSessionText(c.text, target, message)) << c.name;
        // Only as much of the message is compared as the case gives, so some cases can leave out
        // the upper limit or the place in the text.
        EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.name << ": " << message;
        EXPECT_EQ(target.missionName, "untouched") << c.name;
    }
}
