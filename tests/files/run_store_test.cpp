#include "files/run_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

#include "files/run_compare.h"
#include "files/session_path.h"
#include "tests/files/file_test_helpers.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;
using tavrin::engine::core::InitSequenceStep;

namespace {

SequenceStep Burn(double start, const char* label) {
    SequenceStep step = InitSequenceStep();
    step.start = start;
    step.hasDuration = true;
    step.duration = 60;
    step.setAttitude = true;
    step.attitude = 7;
    step.setEngine = true;
    step.engineOn = true;
    step.setThrottle = true;
    step.throttle = 1;
    std::snprintf(step.label, sizeof step.label, "%s", label);
    return step;
}

SequenceStep Cut() {
    SequenceStep step = InitSequenceStep();
    step.start = 12.4;
    step.setAttitude = false;
    step.setEngine = true;
    step.engineOn = false;
    step.setThrottle = false;
    step.direction = {0.1, -0.0, 0.0};
    return step;
}

RunStore MakeGoldenStore() {
    RunStore store;
    store.versions.push_back({1, {Burn(30, "Burn \"A\""), Cut()}});
    store.versions.push_back({2, {}});
    RunRecord first;
    first.number = 1;
    first.version = 1;
    first.status = RunStatus_Complete;
    first.craft = "Kestrel";
    first.duration = 125.5;
    first.hasOrbit = true;
    first.apoapsis = 420000;
    first.periapsis = 400000;
    first.maxSpeed = 7670.25;
    first.propellantUsed = 12;
    first.endedAt = "2026-03-04 05:06";
    first.identity = "0123456789abcdef0123456789abcdef";
    RunRecord second;
    second.number = 3;
    second.version = 2;
    second.status = RunStatus_Stopped;
    second.duration = 1;
    second.maxSpeed = NAN;              // never written as a number that cannot be read back
    second.hasClosestApproach = true;
    second.closestApproach = 1500.5;
    second.identity = "fedcba9876543210fedcba9876543210";
    store.runs = {first, second};
    return store;
}

}  // namespace

// A key's name holds 128 bits of the SHA-256 of its exact bytes (digests from Python's hashlib), so
// two paths the file system tells apart, case included, are two missions; the earlier names (a 32-bit
// FNV-1a of the lower-cased key) are still made, to find what earlier versions kept under them. No name
// starts with "-" (a shell command takes such a name for an option): the slug of an absolute path
// loses the "-" its "/" gave, and the name the version before gave (the "-" kept) is made only to be read.
TEST(SessionPath, NamesFollowTheKeysExactBytes) {
    struct Case { const char* key; const char* name; const char* previousName; const char* earlierName; };
    const Case kCases[] = {
        {"earth-surface-launch", "earth-surface-launch-2596de9ec853a380046c3b5d45b5e71b.session.json",
         "earth-surface-launch-2596de9ec853a380046c3b5d45b5e71b.session.json", "earth-surface-launch-d5fc9663.session.json"},
        {"ISS Reboost", "iss-reboost-aaffe4a6ca5f6711ddb16658bec12d9f.session.json",
         "iss-reboost-aaffe4a6ca5f6711ddb16658bec12d9f.session.json", "iss-reboost-1cb2f2be.session.json"},
        {"", "mission-e3b0c44298fc1c149afbf4c8996fb924.session.json", "-e3b0c44298fc1c149afbf4c8996fb924.session.json",
         "-811c9dc5.session.json"},
        {nullptr, "mission-e3b0c44298fc1c149afbf4c8996fb924.session.json",
         "-e3b0c44298fc1c149afbf4c8996fb924.session.json", "-811c9dc5.session.json"},
        {"/home/eng/Scenarios/Mission.json", "home-eng-scenarios-mission-json-8fcbf0dd16e03009fc5389b3327316f9.session.json",
         "-home-eng-scenarios-mission-json-8fcbf0dd16e03009fc5389b3327316f9.session.json", nullptr},
        {"/home/eng/Scenarios/mission.json", "home-eng-scenarios-mission-json-81f863f2475285abf2011727861fc48b.session.json",
         "-home-eng-scenarios-mission-json-81f863f2475285abf2011727861fc48b.session.json", nullptr},
        {"Caf\xC3\xA9!", "caf----f46b488c5b261aec44ec6707fa3d1f54.session.json",
         "caf----f46b488c5b261aec44ec6707fa3d1f54.session.json", nullptr},  // one "-" per byte
        {"/--/", "mission-8425caa6085a6cf45487c47fbb9089cf.session.json", "-----8425caa6085a6cf45487c47fbb9089cf.session.json",
         nullptr},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(SessionFileName(c.key), c.name) << (c.key ? c.key : "null");
        EXPECT_EQ(PreviousSessionFileName(c.key), c.previousName) << (c.key ? c.key : "null");
        if (c.earlierName) {
            EXPECT_EQ(EarlierSessionFileName(c.key), c.earlierName) << (c.key ? c.key : "null");
        }
    }
    // A slug cut to its last 48 characters where a "-" stands loses that "-" too.
    const std::string cutAtADash = "/a/" + std::string(47, 'b');
    EXPECT_EQ(SessionFileName(cutAtADash.c_str()).substr(0, 48), std::string(47, 'b') + "-");
    EXPECT_EQ(PreviousSessionFileName(cutAtADash.c_str()).substr(0, 49), "-" + std::string(47, 'b') + "-");
    const std::string sixty(60, 'a');
    EXPECT_EQ(SessionFileName(sixty.c_str()).substr(0, 49), std::string(48, 'a') + "-");
    EXPECT_EQ(EarlierSessionFileName(sixty.c_str()).substr(0, 49), std::string(48, 'a') + "-");
    EXPECT_NE(SessionFileName(sixty.c_str()), SessionFileName(("b" + sixty).c_str()));  // the digest covers it all
    // Keys differing in case once shared a name; they no longer do, and no name of today is an earlier one.
    EXPECT_EQ(EarlierSessionFileName("ABC"), EarlierSessionFileName("abc"));
    EXPECT_NE(SessionFileName("ABC"), SessionFileName("abc"));
    EXPECT_NE(SessionFileName("abc"), EarlierSessionFileName("abc"));
    EXPECT_EQ(SessionStem("/s/mission-1a2b3c4d.session.json"), "/s/mission-1a2b3c4d");
    EXPECT_EQ(SessionStem("other.json"), "other.json");
    EXPECT_EQ(ScenarioPathForSession("/s/mission-1a2b3c4d.session.json"), "/s/mission-1a2b3c4d.scenario.json");
    EXPECT_EQ(ScenarioPathForSession("/s/other.json"), "/s/other.json.scenario.json");
    EXPECT_EQ(ScenarioPathForSession(".session.json"), ".session.json.scenario.json");
}

TEST(RunStore, WritesTheExactLayoutAndReadsItBack) {
    TempFolder folder("tavrin-runs");
    RunStore store = MakeGoldenStore();
    store.persistent = true;
    store.runsFolder = (folder.path / "m").string();
    std::string message;
    ASSERT_TRUE(WriteRuns(store, message)) << message;
    EXPECT_EQ(ReadAll(folder.path / "m" / "runs.json"), ReadAll("tests/files/golden/runs.json"));

    RunStore back;
    ReadRunsInFolder(back, "m", store.runsFolder, {});
    ASSERT_EQ(back.versions.size(), 2u);
    ASSERT_EQ(back.runs.size(), 2u);
    EXPECT_TRUE(SameSequenceSteps(back.versions[0].steps, store.versions[0].steps));
    EXPECT_EQ(back.versions[0].steps[0].attitude, 7);
    EXPECT_EQ(back.currentVersion, 2);  // the empty sequence matches version 2
    EXPECT_EQ(back.runs[1].status, RunStatus_Stopped);
    EXPECT_EQ(back.runs[1].maxSpeed, 0.0);
    EXPECT_EQ(back.runs[0].craft, "Kestrel");
    EXPECT_EQ(back.runs[1].closestApproach, 1500.5);
    EXPECT_EQ(back.runs[0].identity, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(back.runs[1].identity, "fedcba9876543210fedcba9876543210");

    RunStore empty;
    EXPECT_EQ(BuildRunsText(empty), "{\n  \"versions\": [\n  ],\n  \"runs\": [\n  ]\n}\n");
}

TEST(RunStore, VersionsAndRunsThroughAFlight) {
    TempFolder folder("tavrin-runs-flight");
    const std::string runsFolder = (folder.path / "runs").string();
    const std::vector<SequenceStep> original = {Burn(30, "Burn")};
    RunStore store;
    ReadRunsInFolder(store, "k", runsFolder, original);
    BeginRun(store);
    EXPECT_EQ(store.versions.size(), 1u);
    EXPECT_EQ(store.currentRun.number, 1);
    EXPECT_EQ(store.currentRun.version, 1);
    EXPECT_FALSE(fs::exists(fs::path(runsFolder) / "runs.json"));

    // A reset with nothing flown archives nothing; the next run keeps its number.
    std::string finishMessage;
    EXPECT_TRUE(FinishRun(store, true, finishMessage)) << finishMessage;
    EXPECT_TRUE(store.runs.empty());
    EXPECT_EQ(store.currentRun.number, 1);

    // Figures: propellant used never negative, closest approach keeps the smallest.
    RunFigures figures;
    figures.elapsed = 10;
    figures.craftName = "Kestrel";
    figures.propellantMass = 100;
    figures.speed = 7000;
    figures.hasClosestApproach = true;
    figures.missDistance = 900;
    UpdateRunSummary(store, figures);
    figures.propellantMass = 120;
    figures.missDistance = 1200;
    figures.speed = 6000;
    UpdateRunSummary(store, figures);
    EXPECT_EQ(store.currentRun.propellantUsed, 0.0);
    EXPECT_EQ(store.currentRun.closestApproach, 900.0);
    EXPECT_EQ(store.currentRun.maxSpeed, 7000.0);
    figures.propellantMass = 60;
    UpdateRunSummary(store, figures);
    EXPECT_EQ(store.currentRun.propellantUsed, 40.0);

    // Changing the sequence makes version 2; changing it back reuses version 1.
    std::vector<SequenceStep> edited = original;
    edited[0].direction.y = 1;  // differs only in the custom direction: still a new version
    EXPECT_TRUE(EnsureSequenceVersion(store, edited));
    EXPECT_EQ(store.currentVersion, 2);
    EXPECT_TRUE(RunVersionDiffers(store, store.currentRun));
    EXPECT_TRUE(EnsureSequenceVersion(store, original));
    EXPECT_EQ(store.currentVersion, 1);
    EXPECT_EQ(store.versions.size(), 2u);
    EXPECT_FALSE(EnsureSequenceVersion(store, original));

    EXPECT_TRUE(FinishRun(store, false, finishMessage)) << finishMessage;
    ASSERT_EQ(store.runs.size(), 1u);
    EXPECT_EQ(store.runs[0].status, RunStatus_Stopped);
    EXPECT_EQ(store.currentRun.number, 2);
    EXPECT_TRUE(fs::exists(fs::path(runsFolder) / "runs.json"));

    std::string message;
    EXPECT_FALSE(RemoveRun(store, 5, message));
    EXPECT_EQ(message, "There is no such run.");
    EXPECT_TRUE(RemoveRun(store, 0, message));
    EXPECT_TRUE(store.runs.empty());

    // Two versions with the same steps in the file: matching takes the first.
    RunStore twins;
    twins.versions = {{4, original}, {9, original}};
    twins.currentVersion = 0;
    EXPECT_TRUE(EnsureSequenceVersion(twins, original));
    EXPECT_EQ(twins.currentVersion, 4);
}

TEST(RunStore, DamagedFileIsKeptAsideBeforeTheFirstWrite) {
    TempFolder folder("tavrin-runs-damaged");
    const fs::path runsFolder = folder.path / "runs";
    fs::create_directories(runsFolder);
    std::ofstream(runsFolder / "runs.json") << "{\"versions\": [ {\"number\": 1, ";  // cut short
    RunStore store;
    ReadRunsInFolder(store, "k", runsFolder.string(), {});
    EXPECT_TRUE(store.runs.empty());
    EXPECT_TRUE(store.damagedFile);
    EXPECT_EQ(ReadAll(runsFolder / "runs.json"), "{\"versions\": [ {\"number\": 1, ");  // reading changes nothing
    std::string message;
    ASSERT_TRUE(WriteRuns(store, message)) << message;
    EXPECT_EQ(ReadAll(runsFolder / "runs.json.damaged"), "{\"versions\": [ {\"number\": 1, ");
    EXPECT_NE(ReadAll(runsFolder / "runs.json").find("\"versions\""), std::string::npos);

    // A store that is not persistent never touches the disk.
    RunStore memory;
    ResetRunStoreInMemory(memory, {});
    EXPECT_TRUE(WriteRuns(memory, message));
    EXPECT_EQ(memory.versions.size(), 1u);
}

TEST(RunStore, EveryDamagedOrMistypedFileIsKept) {
    TempFolder folder("tavrin-runs-kept");
    const fs::path runsFolder = folder.path / "runs";
    fs::create_directories(runsFolder);
    const std::string good = BuildRunsText(MakeGoldenStore());
    const auto swapped = [&](const char* from, const char* to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, std::strlen(from), to);
    };
    // A damaged file gives no runs; a run of the wrong kind is one record left out, the other run kept.
    struct Case { const char* name; std::string text; const char* keptAs; size_t runsRead; };
    const Case kCases[] = {
        {"cut short", good.substr(0, good.size() / 2), "runs.json.damaged", 0},
        {"runs not an array", swapped("\"runs\": [", "\"runs\": {\"x\": ["), "runs.json.damaged-2", 0},
        {"run number as a text", swapped("{\"number\": 1, \"version\"", "{\"number\": \"1\", \"version\""),
         "runs.json.damaged-3", 1},
        {"flag as a number", swapped("\"hasOrbit\": true", "\"hasOrbit\": 1"), "runs.json.damaged-4", 1},
        {"step label as null", swapped("{\"label\": \"Burn", "{\"label\": null, \"x\": \"Burn"), "runs.json.damaged-5", 0},
        {"root an array", "[" + good + "]", "runs.json.damaged-6", 0},
        {"run identity as a number", swapped("\"id\": \"0123", "\"id\": 1, \"x\": \"0123"), "runs.json.damaged-7", 1},
        {"version numbered 0", swapped("{\"number\": 2, \"steps\"", "{\"number\": 0, \"steps\""),
         "runs.json.damaged-8", 2},
        // Read whole or not at all: the first value or the first "runs" alone would be taken, and the
        // next write would drop the rest with no copy kept.
        {"two files joined", good + good, "runs.json.damaged-9", 0},
        {"runs given twice", swapped("\"runs\": [", "\"runs\": [], \"runs\": ["), "runs.json.damaged-10", 0},
        {"a run's flag given twice", swapped("\"hasOrbit\": true", "\"hasOrbit\": true, \"hasOrbit\": false"),
         "runs.json.damaged-11", 0},
        // A number damaged inside is damage, never read as its first part (125.5 for 125.5.5) and the
        // rest dropped by the next write.
        {"a duration of two points", swapped("\"duration\": 125.5", "\"duration\": 125.5.5"), "runs.json.damaged-12", 0},
        {"a minus inside a number", swapped("\"apoapsis\": 420000", "\"apoapsis\": 420-000"), "runs.json.damaged-13", 0},
        {"a second exponent", swapped("\"closestApproach\": 1500.5", "\"closestApproach\": 1.5e3e1"),
         "runs.json.damaged-14", 0},
        {"a step's start with a leading zero", swapped("\"start\": 30", "\"start\": 030"), "runs.json.damaged-15", 0},
        {"a version number in hexadecimal", swapped("{\"number\": 2, \"steps\"", "{\"number\": 0x2, \"steps\""),
         "runs.json.damaged-16", 0},
        // A string JSON refuses is damage too: read as today, its text would change at the next write.
        {"an unknown escape in a craft's name", swapped("\"craft\": \"Kestrel\"", "\"craft\": \"Kes\\qtrel\""),
         "runs.json.damaged-17", 0},
        {"a raw tab in a step's label", swapped("{\"label\": \"Burn", "{\"label\": \"\tBurn"), "runs.json.damaged-18", 0},
        {"a \\u without its digits", swapped("\"craft\": \"Kestrel\"", "\"craft\": \"\\uZZZZ\""),
         "runs.json.damaged-19", 0},
        {"half a surrogate pair in an identity", swapped("\"id\": \"0123", "\"id\": \"\\ud800"), "runs.json.damaged-20", 0},
    };
    for (const Case& c : kCases) {
        std::ofstream(runsFolder / "runs.json", std::ios::binary | std::ios::trunc) << c.text;
        RunStore store;
        ::testing::internal::CaptureStderr();
        ReadRunsInFolder(store, "k", runsFolder.string(), {});
        EXPECT_EQ(store.runs.size(), c.runsRead) << c.name;
        EXPECT_TRUE(store.damagedFile) << c.name;
        EXPECT_FALSE(store.notice.empty()) << c.name;
        BeginRun(store);
        store.currentRun.duration = 5;
        std::string message;
        ASSERT_TRUE(FinishRun(store, true, message)) << c.name << ": " << message;
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("it was kept as \"" + (runsFolder / c.keptAs).string() + "\""), std::string::npos) << c.name << log;
        // Kept under the next free name; no earlier copy is replaced.
        EXPECT_EQ(ReadAll(runsFolder / c.keptAs), c.text) << c.name;
        EXPECT_EQ(ReadAll(runsFolder / "runs.json.damaged"), kCases[0].text) << c.name;
        RunStore again;
        ReadRunsInFolder(again, "k", runsFolder.string(), {});
        EXPECT_FALSE(again.damagedFile) << c.name;
        EXPECT_EQ(again.runs.size(), c.runsRead + 1) << c.name;
    }
    // Members missing altogether still take their defaults: that file is read, not kept aside.
    std::ofstream(runsFolder / "runs.json", std::ios::binary | std::ios::trunc) << "{\"runs\": [{\"number\": 3}]}";
    RunStore sparse;
    ReadRunsInFolder(sparse, "k", runsFolder.string(), {});
    EXPECT_FALSE(sparse.damagedFile);
    ASSERT_EQ(sparse.runs.size(), 1u);
    EXPECT_EQ(sparse.runs[0].number, 3);
}

// Two windows on one folder; between them runs.json is made a file no window writes: two runs files
// joined, "runs" given twice (the first empty), or a number damaged inside. The window writing next reads it again under the
// lock, finds it damaged and keeps its bytes aside before writing; its notice says why at its next
// opening. No run is taken from half the file and the other half dropped unseen.
TEST(RunStore, AFileJoinedOrGivingRunsTwiceIsKeptAsideByTheNextWrite) {
    struct Case {
        const char* name;
        const char* problem;  // the notice's reason
        std::string (*damage)(const std::string& text);
    };
    const Case kCases[] = {
        {"two files joined", "It is damaged: text follows the value at line 9, column 1.",
         [](const std::string& text) { return text + text; }},
        {"runs given twice", "It is damaged: the key \"runs\" is given twice, the second time at line 5, column 15.",
         [](const std::string& text) {
             std::string joined = text;
             return joined.replace(joined.find("\"runs\": ["), 9, "\"runs\": [], \"runs\": [");
         }},
        {"a duration damaged inside", "It is damaged: the number \"5.2\" at line 6, column 80 runs on into \".5\".",
         [](const std::string& text) {
             std::string damaged = text;
             return damaged.replace(damaged.find("\"duration\": 5"), 13, "\"duration\": 5.2.5");
         }},
        {"half a surrogate pair in a craft's name",
         "It is damaged: the escape \"\\ud83d\" at line 6, column 65 is the first half of a surrogate pair, and no second "
         "half follows it.",
         [](const std::string& text) {
             std::string damaged = text;
             return damaged.replace(damaged.find("\"craft\": \""), 10, "\"craft\": \"\\ud83d");
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder folder("tavrin-runs-joined");
        const fs::path runs = folder.path / "runs";
        RunStore first, second;
        std::string message;
        ReadRunsInFolder(first, "k", runs.string(), {});
        ReadRunsInFolder(second, "k", runs.string(), {});
        BeginRun(second);
        second.currentRun.duration = 5;
        ASSERT_TRUE(FinishRun(second, true, message)) << message;
        const std::string damaged = c.damage(ReadAll(runs / "runs.json"));
        std::ofstream(runs / "runs.json", std::ios::binary | std::ios::trunc) << damaged;

        RunStore opened;
        ::testing::internal::CaptureStderr();
        ReadRunsInFolder(opened, "k", runs.string(), {});
        EXPECT_TRUE(opened.damagedFile);
        EXPECT_TRUE(opened.runs.empty());
        EXPECT_EQ(opened.notice, "The mission's earlier runs could not be read from \"" + (runs / "runs.json").string() +
                                     "\". " + c.problem + " The file is kept aside at the next save and a new history begins.");
        BeginRun(first);
        first.currentRun.duration = 7;
        ASSERT_TRUE(FinishRun(first, true, message)) << message;
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadAll(runs / "runs.json.damaged"), damaged) << "the file's bytes are kept aside whole";
        EXPECT_EQ(tavrin::files::testing::CopiesIn(runs), 1);
        RunStore back;
        ReadRunsInFolder(back, "k", runs.string(), {});
        EXPECT_FALSE(back.damagedFile) << back.notice;
        ASSERT_EQ(back.runs.size(), 1u);
        EXPECT_EQ(back.runs[0].identity, first.runs.back().identity);
    }
}

TEST(RunStore, ReadsStepsLeniently) {
    struct Case { const char* name; const char* json; int32_t attitude; double dirX; bool setAttitude; };
    const Case kCases[] = {
        {"missing flags read false", "{\"attitude\": 9}", 7, 0, false},
        {"negative attitude", "{\"attitude\": -3, \"setAttitude\": true}", 0, 0, true},
        {"short direction", "{\"direction\": [1, 2]}", 0, 0, false},
        {"direction", "{\"direction\": [0.5, 2, 3]}", 0, 0.5, false},
        {"non-finite attitude", "{\"attitude\": 1e999}", 0, 0, false},
    };
    for (const Case& c : kCases) {
        JsonValue value;
        std::string error;
        ASSERT_TRUE(ParseJson(c.json, value, error)) << c.name;
        const SequenceStep step = ReadSequenceStep(value);
        EXPECT_EQ(step.attitude, c.attitude) << c.name;
        EXPECT_EQ(step.direction.x, c.dirX) << c.name;
        EXPECT_EQ(step.setAttitude, c.setAttitude) << c.name;
    }
    JsonValue value;
    std::string error;
    const std::string longLabel = "{\"label\": \"" + std::string(46, 'x') + "\xC3\xA9\"}";
    ASSERT_TRUE(ParseJson(longLabel, value, error));
    // Cut on a whole character, ending in "…".
    EXPECT_STREQ(ReadSequenceStep(value).label, (std::string(44, 'x') + "\xE2\x80\xA6").c_str());
}

TEST(RunCompare, RowsAndChangeLines) {
    RunRecord a, b;
    a.maxSpeed = 1;
    b.maxSpeed = 2;
    std::vector<RunComparisonRow> rows = BuildRunComparisonRows(a, b);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].label, "APOAPSIS");
    EXPECT_FALSE(rows[0].bothPresent);
    EXPECT_EQ(rows[4].label, "TIME FLOWN");
    b.hasClosestApproach = true;
    rows = BuildRunComparisonRows(a, b);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[4].label, "CLOSEST APPROACH");
    EXPECT_FALSE(rows[4].bothPresent);

    struct Case { const char* name; SequenceStep step; const char* text; };
    SequenceStep noThrottle = Burn(30, "");
    noThrottle.setThrottle = false;
    noThrottle.throttle = 0.3;
    noThrottle.attitude = 4;
    const Case kCases[] = {
        {"labelled burn", Burn(30, "Raise"), "Raise  \xC2\xB7  Surface prograde  \xC2\xB7  engine 100%  \xC2\xB7  T+30 s for 60 s"},
        {"bare cut", Cut(), "Step  \xC2\xB7  engine off  \xC2\xB7  T+12 s"},
        {"no throttle command", noThrottle, "Step  \xC2\xB7  Custom  \xC2\xB7  engine 100%  \xC2\xB7  T+30 s for 60 s"},
    };
    for (const Case& c : kCases) EXPECT_EQ(DescribeSequenceStep(c.step), c.text) << c.name;

    SequenceVersion from{1, {Burn(30, "A"), Cut()}};
    SequenceVersion moved{2, {Cut(), Burn(30, "A")}};
    EXPECT_TRUE(DescribeVersionChanges(&from, &moved).empty());
    SequenceVersion turned = moved;
    turned.steps[1].direction.z = 1;
    const std::vector<std::string> lines = DescribeVersionChanges(&from, &turned);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 2), "- ");
    EXPECT_EQ(lines[1].substr(0, 2), "+ ");
    EXPECT_EQ(lines[0].substr(2), lines[1].substr(2));
    EXPECT_EQ(DescribeVersionChanges(&from, nullptr).size(), 2u);
}

TEST(RunStore, RunsFolderFollowsTheSessionFileName) {
    struct Case { std::string folder; std::string ending; };
    const Case kCases[] = {
        {RunsPath("ISS Reboost"), "/Runs/iss-reboost-aaffe4a6ca5f6711ddb16658bec12d9f"},
        {EarlierRunsPath("ISS Reboost"), "/Runs/iss-reboost-1cb2f2be"},
    };
    for (const Case& c : kCases) {
        ASSERT_GE(c.folder.size(), c.ending.size());
        EXPECT_EQ(c.folder.substr(c.folder.size() - c.ending.size()), c.ending);
    }
}

namespace {

TEST(RunStore, TheFirstTickFixesTheRunsVersionAndStartingPropellant) {
    RunStore store;
    std::vector<SequenceStep> sequence(1);
    ResetRunStoreInMemory(store, sequence);
    BeginRun(store);
    RunFigures figures;
    figures.propellantMass = 100.0;
    UpdateRunSummary(store, figures);           // a paused frame at T+0
    sequence[0].start = 30.0;                   // edited before the run flies
    EXPECT_TRUE(EnsureSequenceVersion(store, sequence));
    figures.propellantMass = 90.0;              // and refuelled less
    EXPECT_FALSE(NoteRunFirstTick(store, sequence, figures));   // the version exists already
    EXPECT_EQ(store.currentRun.version, 2);
    EXPECT_TRUE(store.currentRunFlown);
    // Later ticks change nothing of the start.
    sequence[0].start = 40.0;
    figures.propellantMass = 70.0;
    EXPECT_FALSE(NoteRunFirstTick(store, sequence, figures));
    EXPECT_EQ(store.currentRun.version, 2);
    UpdateRunSummary(store, figures);
    EXPECT_DOUBLE_EQ(store.currentRun.propellantUsed, 20.0);
    // A new run starts unflown; a sequence not seen before becomes a new version at its first tick.
    BeginRun(store);
    EXPECT_FALSE(store.currentRunFlown);
    EXPECT_TRUE(NoteRunFirstTick(store, sequence, figures));
    EXPECT_EQ(store.currentRun.version, 3);
    EXPECT_DOUBLE_EQ(store.firstPropellantMass, 70.0);
}

}  // namespace

namespace {

// A run of `seconds` flown in `store` and archived (written).
void FlyAndFinish(RunStore& store, const std::vector<SequenceStep>& sequence, double seconds) {
    RunFigures figures;
    figures.craftName = "Kestrel";
    figures.propellantMass = 100;
    NoteRunFirstTick(store, sequence, figures);
    figures.elapsed = seconds;
    UpdateRunSummary(store, figures);
    std::string message;
    ASSERT_TRUE(FinishRun(store, false, message)) << message;
}

}  // namespace

// The runs file is read beside the frame when a mission opens. Whichever comes first, the read landing
// or a run this window finishes (written under the lock), the file ends with the earlier runs and the
// new one, numbered after them, and the store shows them all; the one read of a damaged file says so.
TEST(RunStore, APendingReadLosesNoRunWhicheverLandsFirst) {
    const std::vector<SequenceStep> sequence = {Burn(30, "Burn")};
    const std::vector<SequenceStep> earlier = {Burn(10, "Earlier")};
    for (const bool readLandsFirst : {true, false}) {
        SCOPED_TRACE(readLandsFirst ? "read lands first" : "run finishes first");
        TempFolder folder("tavrin-runs-pending");
        const std::string runsFolder = (folder.path / "runs").string();
        {
            RunStore before;
            ReadRunsInFolder(before, "k", runsFolder, earlier);
            BeginRun(before);
            FlyAndFinish(before, earlier, 20);
            FlyAndFinish(before, earlier, 30);
            ASSERT_EQ(before.runs.size(), 2u);
        }
        RunStore store;
        OpenRunsPendingRead(store, "k", runsFolder, sequence);
        BeginRun(store);
        EXPECT_TRUE(store.readPending);
        EXPECT_TRUE(store.runs.empty());  // nothing of the file before the read lands
        RunsFileRead read = ReadRunsFileApart(runsFolder);
        if (readLandsFirst) TakeInRunsRead(store, std::move(read));
        FlyAndFinish(store, sequence, 40);
        if (!readLandsFirst) TakeInRunsRead(store, std::move(read));  // out of date: dropped
        EXPECT_FALSE(store.readPending);

        RunStore reread;
        ReadRunsInFolder(reread, "k", runsFolder, sequence);
        for (const RunStore* shown : {&store, &reread}) {
            ASSERT_EQ(shown->runs.size(), 3u);
            EXPECT_EQ(shown->runs[0].number, 1);
            EXPECT_EQ(shown->runs[1].number, 2);
            EXPECT_EQ(shown->runs[2].number, 3);
            EXPECT_EQ(shown->runs[2].duration, 40.0);
            // The new run names its own steps, numbered after the earlier version.
            const SequenceVersion* flown = FindSequenceVersion(*shown, shown->runs[2].version);
            ASSERT_NE(flown, nullptr);
            EXPECT_EQ(shown->runs[2].version, 2);
            EXPECT_TRUE(SameSequenceSteps(flown->steps, sequence));
        }
        EXPECT_EQ(store.currentRun.number, 4);
    }

    TempFolder folder("tavrin-runs-pending-damaged");
    std::ofstream(folder.path / "runs.json") << "{\"runs\": 5}";
    RunStore store;
    OpenRunsPendingRead(store, "k", folder.path.string(), sequence);
    EXPECT_TRUE(store.notice.empty());
    TakeInRunsRead(store, ReadRunsFileApart(folder.path.string()));
    EXPECT_EQ(store.notice.rfind("The mission's earlier runs could not be read from ", 0), 0u) << store.notice;
    EXPECT_TRUE(store.damagedFile);
}

namespace {

// A run's object as an older program wrote it, numbered `number` (any JSON number text).
std::string OldRun(const std::string& number, const char* craft) {
    return "{\"number\": " + number + ", \"version\": 1, \"status\": \"complete\", \"craft\": \"" + craft +
           "\", \"duration\": 10, \"endedAt\": \"2026-03-04 05:06\"}";
}

}  // namespace

// Numbers the program never gives are renumbered after the last run, in file order; none is dropped,
// and no two runs share a number afterwards (2147483647 once made the next two runs share it). One past
// what a 32-bit number holds is no number a run can have: that run is left out (RunReadRanges).
TEST(RunStore, HandEditedRunNumbersAreRenumberedAfterTheLastAndNoneIsDropped) {
    TempFolder folder("tavrin-runs-numbers");
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, const char*>> runs;   // number text, craft
        std::vector<int32_t> numbers;                             // after reading, in file order
        int32_t next;                                             // the run begun after reading
    };
    const Case kCases[] = {
        {"negative", {{"1", "A"}, {"-5", "B"}, {"2", "C"}}, {1, 3, 2}, 4},
        {"zero", {{"0", "A"}, {"4", "B"}}, {5, 4}, 6},
        {"fractional", {{"1", "A"}, {"2.5", "B"}}, {1, 2}, 3},
        {"the largest int", {{"2147483647", "A"}, {"3", "B"}}, {4, 3}, 5},
        {"the last the program gives", {{"999999999", "A"}}, {999999999}, 1},
        {"one past it", {{"1000000000", "A"}, {"7", "B"}}, {8, 7}, 9},
        {"a number twice", {{"3", "A"}, {"3", "B"}, {"1", "C"}}, {3, 4, 1}, 5},
    };
    for (const Case& c : kCases) {
        const fs::path runsFolder = folder.path / c.name;
        fs::create_directories(runsFolder);
        std::string text = "{\"versions\": [{\"number\": 1, \"steps\": []}], \"runs\": [";
        for (size_t i = 0; i < c.runs.size(); ++i) text += (i ? ", " : "") + OldRun(c.runs[i].first, c.runs[i].second);
        text += "]}";
        std::ofstream(runsFolder / "runs.json", std::ios::binary) << text;
        RunStore store;
        ReadRunsInFolder(store, "k", runsFolder.string(), {});
        EXPECT_FALSE(store.damagedFile) << c.name << ": renumbered, not left out";
        ASSERT_EQ(store.runs.size(), c.runs.size()) << c.name;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(store.runs[i].craft, c.runs[i].second) << c.name;
            EXPECT_EQ(store.runs[i].number, c.numbers[i]) << c.name << " run " << i;
        }
        BeginRun(store);
        EXPECT_EQ(store.currentRun.number, c.next) << c.name;
        // Two more runs flown after it: each under a number of its own, and all kept on disk.
        std::string message;
        for (int k = 0; k < 2; ++k) {
            store.currentRun.duration = 5;
            ASSERT_TRUE(FinishRun(store, true, message)) << c.name << ": " << message;
        }
        RunStore back;
        ReadRunsInFolder(back, "k", runsFolder.string(), {});
        ASSERT_EQ(back.runs.size(), c.runs.size() + 2) << c.name;
        std::set<int32_t> numbers;
        for (const RunRecord& run : back.runs) {
            EXPECT_GE(run.number, 1) << c.name;
            EXPECT_LE(run.number, kMostRunNumber) << c.name;
            numbers.insert(run.number);
        }
        EXPECT_EQ(numbers.size(), back.runs.size()) << c.name << ": no two runs share a number";
    }
}

// Each run has an identity from its start, kept in the file; a record of an older file gets the same
// one in every window that reads it (so two windows reading it agree which run is which), and two
// identical old records get two.
TEST(RunStore, EveryRunHasAnIdentityAndOldRecordsGetTheSameOneInEveryRead) {
    TempFolder folder("tavrin-runs-identity");
    const fs::path runsFolder = folder.path / "runs";
    fs::create_directories(runsFolder);
    std::ofstream(runsFolder / "runs.json", std::ios::binary)
        << "{\"versions\": [], \"runs\": [" + OldRun("1", "A") + ", " + OldRun("1", "A") + ", " +
               OldRun("2", "B") + "]}";
    RunStore first, second;
    ReadRunsInFolder(first, "k", runsFolder.string(), {});
    ReadRunsInFolder(second, "k", runsFolder.string(), {});
    ASSERT_EQ(first.runs.size(), 3u);
    ASSERT_EQ(second.runs.size(), 3u);
    std::set<std::string> identities;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(first.runs[i].identity.empty()) << i;
        EXPECT_EQ(first.runs[i].identity, second.runs[i].identity) << i;
        identities.insert(first.runs[i].identity);
    }
    EXPECT_EQ(identities.size(), 3u) << "two identical old records are two runs";
    BeginRun(first);
    BeginRun(second);
    EXPECT_EQ(first.currentRun.identity.size(), 32u);
    EXPECT_NE(first.currentRun.identity, second.currentRun.identity);
    EXPECT_EQ(identities.count(first.currentRun.identity), 0u);
    first.currentRun.duration = 3;
    std::string message;
    ASSERT_TRUE(FinishRun(first, true, message)) << message;
    const std::string written = ReadAll(runsFolder / "runs.json");
    for (const RunRecord& run : first.runs)
        EXPECT_NE(written.find("\"id\": \"" + run.identity + "\""), std::string::npos) << run.identity;
}

// Every identity fits the fixed field that holds a chosen run: an "id" no window gives (longer than
// any, or holding a control byte the field would stop at) is given one made from it, the same in every
// read; two such runs with the same "id" are still two runs; ids a window gives are kept as they are.
TEST(RunStore, EveryIdentityFitsItsFieldTheSameInEveryRead) {
    TempFolder folder("tavrin-runs-identity-fits");
    const fs::path runsFolder = folder.path / "runs";
    fs::create_directories(runsFolder);
    const auto run = [](const std::string& number, const std::string& id) {
        return "{\"number\": " + number + ", \"version\": 1, \"duration\": 10, \"id\": \"" + id + "\"}";
    };
    const std::string longId(300, 'q');
    const std::string fits(kMostReadRunIdentityBytes, 'f');
    // Past what a window gives but within the field, or filling it: made from, as any past the bound,
    // so a copy's "-2" still fits, and an identity filling the field is never cut by the choice.
    const std::string justPast(kMostReadRunIdentityBytes + 1, 'p');
    const std::string fieldLess(kRunIdentityBytes - 1, 'l'), fieldWhole(kRunIdentityBytes, 'w');
    std::ofstream(runsFolder / "runs.json", std::ios::binary)
        << "{\"versions\": [], \"runs\": [" + run("1", longId) + ", " + run("2", longId) + ", " +
               run("3", "ab\\u0000cd") + ", " + run("4", fits) + ", " + run("5", "0123456789abcdef0123456789abcdef") +
               ", " + run("6", justPast) + ", " + run("7", fieldLess) + ", " + run("8", fieldLess) + ", " +
               run("9", fieldWhole) + "]}";
    RunStore first, second;
    ReadRunsInFolder(first, "k", runsFolder.string(), {});
    ReadRunsInFolder(second, "k", runsFolder.string(), {});
    ASSERT_EQ(first.runs.size(), 9u);
    ASSERT_EQ(second.runs.size(), 9u);
    EXPECT_FALSE(first.damagedFile) << first.notice;
    std::set<std::string> identities;
    for (size_t i = 0; i < first.runs.size(); ++i) {
        const std::string& identity = first.runs[i].identity;
        EXPECT_EQ(identity, second.runs[i].identity) << i;
        EXPECT_LT(identity.size(), kRunIdentityBytes) << i;
        EXPECT_EQ(identity.find('\0'), std::string::npos) << i;
        identities.insert(identity);
        EXPECT_EQ(FindRunNamed(first, identity.c_str(), 0), static_cast<int32_t>(i)) << i;
    }
    EXPECT_EQ(identities.size(), 9u) << "two runs of one long id are two runs";
    EXPECT_EQ(first.runs[3].identity, fits);
    EXPECT_EQ(first.runs[4].identity, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(FindRunNamed(first, "gone", 4), -1);
    EXPECT_EQ(FindRunNamed(first, "", 0), -1);
}
