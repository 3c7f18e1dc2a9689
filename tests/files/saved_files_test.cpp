// What the engineer saved stays: scenarios sharing a folder keep their own models, a full disk
// leaves every earlier file byte for byte and says so, and files holding values no mission can fly
// are refused with the value named.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <map>
#include <unistd.h>

#include "engine/core/text_field.h"
#include "files/run_store.h"
#include "files/scenario_file.h"
#include "files/session_file.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "tests/files/file_test_helpers.h"
#include "tests/platform/small_disk.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::engine::core::CopyTextField;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;
using tavrin::files::testing::WriteTriangleStl;
using tavrin::files::testing::EarthAndCraft;
using tavrin::files::testing::CraftWithModel;
using tavrin::mission::ScenarioDescription;
using tavrin::platform::testing::RunOnSmallDisk;
using tavrin::platform::testing::SmallDisk;

namespace {

// Saves nothing itself: it reads the scenario back through the real reader and returns the Y
// extent the reader measured for the second body's model. Any other body count gives -1, which no
// written model can have, so the caller's comparison fails instead of indexing past the list. The
// read is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
float ModelHeight(const fs::path& scenario) {
    ScenarioDescription read;
    char message[160] = "";
    EXPECT_TRUE(ReadScenarioFile(scenario.c_str(), read, message, sizeof message)) << message;
    return read.bodies.size() == 2 ? read.bodies[1].customModelExtent[1] : -1.0f;
}

}  // namespace

TEST(SavedFiles, ScenariosOfOneFolderKeepTheirOwnModels) {
    TempFolder folder("tavrin-saved-models");
    fs::create_directories(folder.path / "first");
    fs::create_directories(folder.path / "second");
    fs::create_directories(folder.path / "Scenarios");
    // Both files are called ship.stl and differ only in size, so a copy named from the file name
    // alone would make one scenario show the other's model. The triangle is twice as high as the
    // size given: 1 reads back as 2, 3 as 6.
    WriteTriangleStl(folder.path / "first" / "ship.stl", 1.0f);
    WriteTriangleStl(folder.path / "second" / "ship.stl", 3.0f);
    char message[200] = "";
    const fs::path a = folder.path / "Scenarios" / "a.json", b = folder.path / "Scenarios" / "b.json";
    ASSERT_TRUE(SaveScenario(CraftWithModel(folder.path / "first" / "ship.stl"), a.c_str(), message, sizeof message)) << message;
    ASSERT_TRUE(SaveScenario(CraftWithModel(folder.path / "second" / "ship.stl"), b.c_str(), message, sizeof message)) << message;
    EXPECT_FLOAT_EQ(ModelHeight(a), 2.0f);  // its own model, not the second scenario's
    EXPECT_FLOAT_EQ(ModelHeight(b), 6.0f);
    // Saving the first one again, and a third with the first's model, shares the one copy.
    const fs::path c = folder.path / "Scenarios" / "c.json";
    ASSERT_TRUE(SaveScenario(CraftWithModel(folder.path / "first" / "ship.stl"), a.c_str(), message, sizeof message)) << message;
    ASSERT_TRUE(SaveScenario(CraftWithModel(folder.path / "first" / "ship.stl"), c.c_str(), message, sizeof message)) << message;
    // Four saves have run by now (a, b, a again, c) with two distinct models among them, so two
    // entries are expected and not four.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path / "Scenarios" / "models"), fs::directory_iterator{}), 2);
    EXPECT_FLOAT_EQ(ModelHeight(b), 6.0f);

    // A scenario of an earlier version named its copy plainly: it still loads, and a new save of
    // another model of that name never replaces it.
    WriteTriangleStl(folder.path / "Scenarios" / "models" / "ship.stl", 5.0f);
    const fs::path old = folder.path / "Scenarios" / "old.json";
    ScenarioDescription plain = CraftWithModel(folder.path / "Scenarios" / "models" / "ship.stl");
    // The absolute path is replaced by the relative one such a file holds. WriteScenarioJson is
    // then used instead of SaveScenario, which would copy the model and write a name of its own
    // choosing.
    CopyTextField(plain.bodies[1].customModelPath, sizeof plain.bodies[1].customModelPath, "models/ship.stl");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is read below.
    std::ofstream(old) << WriteScenarioJson(plain);
    const fs::path d = folder.path / "Scenarios" / "d.json";
    // models/ship.stl now holds the size 5 model, while this save brings a size 3 model of the
    // same file name. Heights of 10 and 6 below show that both survived.
    ASSERT_TRUE(SaveScenario(CraftWithModel(folder.path / "second" / "ship.stl"), d.c_str(), message, sizeof message)) << message;
    EXPECT_FLOAT_EQ(ModelHeight(old), 10.0f);
    EXPECT_FLOAT_EQ(ModelHeight(d), 6.0f);
}

TEST(SavedFiles, AFullDiskKeepsEveryEarlierFile) {
    TempFolder folder("tavrin-saved-full");
    // The source models are written beside the disk folder, not inside it, so they are not counted
    // among the saved files compared later. An ASSERT that fails in here leaves only this lambda.
    RunOnSmallDisk(folder.path / "disk", [&](const SmallDisk& disk) {
        WriteTriangleStl(folder.path / "ship.stl", 1.0f);
        WriteTriangleStl(folder.path / "other.stl", 4.0f);
        const fs::path scenario = disk.path / "a.json";
        char message[300] = "";
        ASSERT_TRUE(SaveScenario(CraftWithModel(folder.path / "ship.stl"), scenario.c_str(), message, sizeof message)) << message;
        SavedMissionState state;
        InitSavedMissionState(state);
        std::string text;
        ASSERT_TRUE(WriteSession(state, (disk.path / "a.session.json").c_str(), text)) << text;
        RunStore runs;
        // The store is tied to its folder before a run begins; FinishRun later writes there, and
        // its failure message names that same folder.
        ReadRunsInFolder(runs, "k", (disk.path / "runs").string(), {});
        BeginRun(runs);
        runs.currentRun.duration = 10;
        ASSERT_TRUE(FinishRun(runs, true, text)) << text;

        // Maps each path to its whole content, so one comparison at the end catches a changed, a
        // missing and an added file alike.
        std::map<fs::path, std::string> before;
        for (const auto& entry : fs::recursive_directory_iterator(disk.path))
            if (entry.is_regular_file()) before[entry.path()] = ReadAll(entry.path());
        ASSERT_EQ(before.size(), 5u);  // scenario, its model, session, runs and the lock file beside them
        // Has to come after the first saves and the snapshot: from here on each save is expected
        // to fail.
        ASSERT_TRUE(disk.Fill());

        // A second scenario whose model must be copied; the first saved again over itself.
        EXPECT_FALSE(SaveScenario(CraftWithModel(folder.path / "other.stl"), (disk.path / "b.json").c_str(), message,
                                  sizeof message));
        EXPECT_STREQ(message, "The model file \"other.stl\" could not be copied beside the scenario, so the scenario was "
                              "not saved. The disk is full.");
        // The model is already copied on the disk, so this save gets past the copying and fails on
        // the scenario file itself, hence the different message. The long description and six
        // steps make the new text larger than the one it would replace.
        ScenarioDescription grown = CraftWithModel(folder.path / "ship.stl");
        CopyTextField(grown.scenarioDescription, sizeof grown.scenarioDescription, std::string(200, 'x'));
        for (int i = 0; i < 6; ++i) grown.missionSequence.push_back(tavrin::engine::core::InitSequenceStep());
        EXPECT_FALSE(SaveScenario(grown, scenario.c_str(), message, sizeof message));
        EXPECT_STREQ(message, "The file could not be written. The disk is full.");
        // A longer name makes the session outgrow its earlier file too. On failure `text` carries
        // the message.
        state.missionName = std::string(4000, 'n');
        EXPECT_FALSE(WriteSession(state, (disk.path / "a.session.json").c_str(), text));
        EXPECT_NE(text.find(". The disk is full."), std::string::npos) << text;
        // A changed duration means that a write which slipped through would alter the stored runs
        // and show in the comparison.
        runs.currentRun.duration = 20;
        EXPECT_FALSE(FinishRun(runs, false, text));
        EXPECT_EQ(text, "Could not write the mission's runs to \"" + (disk.path / "runs").string() + "\". The disk is full.");

        std::map<fs::path, std::string> after;
        // The filler is skipped because it takes up the space and is not a save; it is absent from
        // `before`.
        for (const auto& entry : fs::recursive_directory_iterator(disk.path))
            if (entry.is_regular_file() && entry.path().filename() != "filler") after[entry.path()] = ReadAll(entry.path());
        EXPECT_EQ(after, before) << "every earlier file byte for byte, and no temporary file left";
    });
}

// The same without mount rights: a file-size limit on a child process makes every write past 1 KiB
// fail (EFBIG), which the saves must meet as they meet a full disk.
TEST(SavedFiles, AFileSizeLimitKeepsEveryEarlierFile) {
    TempFolder folder("tavrin-saved-limit");
    const fs::path saves = folder.path / "saves";
    fs::create_directories(saves);
    WriteTriangleStl(folder.path / "ship.stl", 1.0f);
    {
        std::ofstream big(folder.path / "big.stl", std::ios::binary);
        // Binary STL is an 80-byte header, a 4-byte triangle count and 50 bytes a triangle: 84 +
        // 50 * 100 = 5084 bytes, well past the 1024 allowed later.
        std::string bytes(84 + 50 * 100, '\0');
        const uint32_t count = 100;
        std::memcpy(&bytes[80], &count, 4);
        for (uint32_t t = 0; t < count; ++t) {
            // A normal and three corners, 48 bytes; the record's last two bytes stay zero. The
            // third corner rises with t, from 2 to 101, so no two triangles are the same.
            const float data[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2 + static_cast<float>(t), 0};
            std::memcpy(&bytes[84 + 50 * t], data, sizeof data);
        }
        big << bytes;
    }
    char message[300] = "";
    // Saved before the fork, while no limit applies, so that there is an earlier file to keep.
    ASSERT_TRUE(SaveScenario(CraftWithModel(folder.path / "ship.stl"), (saves / "a.json").c_str(), message, sizeof message))
        << message;
    std::map<fs::path, std::string> before;
    for (const auto& entry : fs::recursive_directory_iterator(saves))
        if (entry.is_regular_file()) before[entry.path()] = ReadAll(entry.path());

    // The limit is set in a child because it holds for the whole process, and an unprivileged
    // process cannot raise its hard limit again. The files are shared, so the parent can inspect
    // what the child did.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails instead of ending the process
        const rlimit limit{1024, 1024};
        // 10 cannot be mistaken for failed checks: their bits are 1, 2 and 4, which add up to 7 at
        // most.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
        const char* kTooLarge = "The file is larger than the disk or the system allows.";
        // The child reports through its exit code, one bit a check, and leaves by _exit. That
        // skips the destructors, the temporary folder's among them, and keeps the child from
        // running on into the rest of the test program.
        int failures = 0;
        char childMessage[300] = "";
        if (SaveScenario(CraftWithModel(folder.path / "big.stl"), (saves / "b.json").c_str(), childMessage,
                         sizeof childMessage) ||
            !std::strstr(childMessage, kTooLarge) || !std::strstr(childMessage, "\"big.stl\" could not be copied"))
            failures |= 1;
        // Here the model was copied before, so the refusal must come from writing the scenario
        // file, and the message must match in full.
        if (SaveScenario(CraftWithModel(folder.path / "ship.stl"), (saves / "a.json").c_str(), childMessage,
                         sizeof childMessage) ||
            std::string(childMessage) != std::string("The file could not be written. ") + kTooLarge)
            failures |= 2;
        SavedMissionState state;
        InitSavedMissionState(state);
        // The name alone is 2000 bytes, so the session cannot fit in 1024.
        state.missionName = std::string(2000, 'n');
        std::string text;
        if (WriteSession(state, (saves / "a.session.json").c_str(), text) || text.find(kTooLarge) == std::string::npos)
            failures |= 4;
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself; one killed by a signal,
    // such as SIGXFSZ, stops the test here. A code of 5 would mean that the first and third checks
    // failed.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bits of the checks that failed in the limited child (10: no limit)";
    std::map<fs::path, std::string> after;
    for (const auto& entry : fs::recursive_directory_iterator(saves))
        if (entry.is_regular_file()) after[entry.path()] = ReadAll(entry.path());
    EXPECT_EQ(after, before) << "every earlier file byte for byte, and no temporary file left";
}

TEST(SavedFiles, ValuesNoMissionCanFlyAreRefusedByName) {
    // Each case damages one spot of this text, so `from` must match the writer's output to the
    // character, down to all 17 digits of the mass.
    const std::string good = WriteScenarioJson(EarthAndCraft());
    struct Case { const char* name; const char* from; const char* to; const char* named; };
    // Where `from` ends at the colon, the old value is handed to a key "x": "propagatorAccuracy":V
    // becomes "propagatorAccuracy":1e-300,"x":V. The case then needs no knowledge of V, and the
    // key is not given twice.
    const Case kCases[] = {
        {"huge mass", "\"massKg\":5.9720000000000003e+24", "\"massKg\":1e308", "Body 1 (\"Earth\")'s \"massKg\" is 1e+308"},
        {"negative mass", "\"massKg\":5.9720000000000003e+24", "\"massKg\":-1", "\"massKg\" is -1"},
        {"negative radius", "\"radiusMeters\":6371000", "\"radiusMeters\":-5", "\"radiusMeters\" is -5"},
        {"faster than light", "\"velocityXMetersPerSec\":0", "\"velocityXMetersPerSec\":3e9", "\"velocityXMetersPerSec\""},
        {"absurd step size", "\"propagatorMaxStepSeconds\":2700", "\"propagatorMaxStepSeconds\":1e300",
         "The scenario's \"propagatorMaxStepSeconds\""},
        // The Composer's own ranges: a file can no longer fly what its fields would not take.
        {"no step attempts", "\"propagatorMaxStepAttempts\":50", "\"propagatorMaxStepAttempts\":0",
         "The scenario's \"propagatorMaxStepAttempts\" is 0, outside 1 to 1000."},
        {"accuracy 1e-300", "\"propagatorAccuracy\":", "\"propagatorAccuracy\":1e-300,\"x\":",
         "The scenario's \"propagatorAccuracy\" is 1e-300, outside 1e-15 to 0.001."},
        {"no minimum step", "\"propagatorMinStepSeconds\":", "\"propagatorMinStepSeconds\":0,\"x\":",
         "The scenario's \"propagatorMinStepSeconds\" is 0, outside 1e-06 to 1e+13."},
        {"the craft its own parent", "\"parentName\":\"Earth\"", "\"parentName\":\"Generic Craft\"",
         "Body 2 (\"Generic Craft\") cannot be flown: its parents run in a circle."},
    };
    for (const Case& c : kCases) {
        std::string text = good;
        const size_t at = text.find(c.from);
        // Stops when the writer's wording has changed; replacing at npos would throw instead of
        // naming the case.
        ASSERT_NE(at, std::string::npos) << c.name;
        text.replace(at, std::strlen(c.from), c.to);
        ScenarioDescription read;
        char message[300] = "";
        EXPECT_FALSE(ReadScenarioText(text, ".", read, message, sizeof message)) << c.name;
        // rfind with position 0 can match only at the very start, so this asks whether the message
        // begins with the sentence.
        EXPECT_EQ(std::string(message).rfind("The file holds a value no mission can fly. ", 0), 0u) << c.name << ": " << message;
        EXPECT_NE(std::string(message).find(c.named), std::string::npos) << c.name << ": " << message;
    }
    ScenarioDescription read;
    char message[300] = "";
    // The unedited text must read, which shows that the refusals above come from the edits.
    EXPECT_TRUE(ReadScenarioText(good, ".", read, message, sizeof message)) << message;
}
