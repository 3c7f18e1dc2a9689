// A mission's session file and run folder are named from the exact bytes of its key (a built-in
// mission's id, a composed mission's scenario path) with a digest nobody can aim at: two files the
// file system tells apart never share them, what earlier versions kept under the older names is still
// found, and no scenario name can be chosen to take another mission's runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "files/named_runs.h"
#include "files/run_store.h"
#include "files/session_file.h"
#include "files/session_path.h"
#include "tests/files/file_test_helpers.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;

namespace {

// Removes the folders a test made under the documents folder.
struct RemovedAtEnd {
    std::vector<std::string> folders;
    ~RemovedAtEnd() {
        std::error_code ignored;
        for (const std::string& folder : folders) fs::remove_all(folder, ignored);
    }
};

// Archives runs of the given durations in `store` (each written).
void FlyRuns(RunStore& store, const std::vector<double>& durations) {
    for (const double duration : durations) {
        BeginRun(store);
        store.currentRun.duration = duration;
        std::string message;
        ASSERT_TRUE(FinishRun(store, false, message)) << message;
    }
}

std::vector<double> Durations(const RunStore& store) {
    std::vector<double> durations;
    for (const RunRecord& run : store.runs) durations.push_back(run.duration);
    return durations;
}

}  // namespace

// "/home/eng/Scenarios/Mission.json" and ".../mission.json" are two files on this system: once one
// save overwrote the other's session and both showed one history.
TEST(MissionKeys, PathsDifferingInCaseKeepTheirOwnSessionAndRuns) {
    TempFolder folder("tavrin-two-case");
    struct Mission { std::string key; const char* name; std::vector<double> durations; };
    const Mission kMissions[] = {
        {(folder.path / "Scenarios" / "Mission.json").string(), "Upper", {10.0, 20.0}},
        {(folder.path / "Scenarios" / "mission.json").string(), "Lower", {30.0}},
    };
    RemovedAtEnd cleanup;
    for (const Mission& m : kMissions) {
        cleanup.folders.push_back(RunsPath(m.key.c_str()));
        cleanup.folders.push_back(EarlierRunsPath(m.key.c_str()));
    }
    ASSERT_EQ(EarlierSessionFileName(kMissions[0].key.c_str()), EarlierSessionFileName(kMissions[1].key.c_str()))
        << "the two keys shared one name before";
    EXPECT_NE(SessionPath(kMissions[0].key.c_str()), SessionPath(kMissions[1].key.c_str()));

    for (const Mission& m : kMissions) {
        SavedMissionState state;
        InitSavedMissionState(state);
        state.missionName = m.name;
        std::string message;
        ASSERT_TRUE(WriteSession(state, SessionPath(m.key.c_str()).c_str(), message)) << message;
        RunStore store;
        ReadRuns(store, m.key.c_str(), {});
        FlyRuns(store, m.durations);
    }
    for (const Mission& m : kMissions) {
        SavedMissionState state;
        InitSavedMissionState(state);
        std::string message;
        ASSERT_TRUE(ReadSession(SessionPath(m.key.c_str()).c_str(), state, message)) << m.name << ": " << message;
        EXPECT_EQ(state.missionName, m.name) << "each save keeps its own session";
        RunStore store;
        ReadRuns(store, m.key.c_str(), {});
        EXPECT_EQ(Durations(store), m.durations) << m.name << ": its own runs only";
        std::error_code ignored;
        fs::remove(SessionPath(m.key.c_str()), ignored);
    }
}

// A mission whose runs an earlier version kept under the earlier name still finds them, by either
// road of opening (read at once, or beside the frame with a write landing first); the first write puts
// them in its own folder and the earlier file is left as it was.
TEST(MissionKeys, RunsUnderTheEarlierNameAreFoundThenKeptUnderTheNewOne) {
    TempFolder folder("tavrin-earlier-name");
    for (const bool writeBeforeTheRead : {false, true}) {
        SCOPED_TRACE(writeBeforeTheRead ? "a write lands before the read" : "read at once");
        const std::string key = (folder.path / (writeBeforeTheRead ? "b.json" : "a.json")).string();
        RemovedAtEnd cleanup{{RunsPath(key.c_str()), EarlierRunsPath(key.c_str())}};
        {
            RunStore earlier;
            ReadRunsInFolder(earlier, key.c_str(), EarlierRunsPath(key.c_str()), {});
            FlyRuns(earlier, {11.0, 22.0});
        }
        const fs::path earlierFile = fs::path(EarlierRunsPath(key.c_str())) / "runs.json";
        const std::string earlierBytes = ReadAll(earlierFile);
        RunStore store;
        if (writeBeforeTheRead) {
            OpenRunsPendingRead(store, key.c_str(), RunsPath(key.c_str()), {});
            store.earlierRunsFolders = EarlierRunsPaths(key.c_str());
            RunsFileRead read = ReadRunsFileApart(store.runsFolder, store.earlierRunsFolders);
            FlyRuns(store, {33.0});
            TakeInRunsRead(store, std::move(read));  // out of date: the write read the file again
        } else {
            ReadRuns(store, key.c_str(), {});
            EXPECT_EQ(Durations(store), (std::vector<double>{11.0, 22.0}));
            EXPECT_FALSE(fs::exists(fs::path(RunsPath(key.c_str())) / "runs.json")) << "reading writes nothing";
            FlyRuns(store, {33.0});
        }
        EXPECT_EQ(Durations(store), (std::vector<double>{11.0, 22.0, 33.0}));
        EXPECT_EQ(ReadAll(earlierFile), earlierBytes) << "the earlier file is only read";
        // From now on the own folder holds them: a run removed stays removed.
        std::string message;
        ASSERT_TRUE(RemoveRun(store, 0, message)) << message;
        RunStore again;
        ReadRuns(again, key.c_str(), {});
        EXPECT_EQ(Durations(again), (std::vector<double>{22.0, 33.0}));
    }
}

// A scenario name chosen so that its runs' earlier key ("custom-" and the name) has the earlier name of
// another mission's path key (a 32-bit FNV-1a collision, found in seconds) once took that mission's
// runs when opened. Such a name is too long to be told from a path key: nothing moves, and the other
// mission keeps its runs. A short name's folder starts "custom-" and is taken up as before.
TEST(MissionKeys, NoScenarioNameCanTakeAnotherMissionsRuns) {
    const std::string tail = "/relay-scenarios/orbit-of-the-second-relay-station.json";
    const std::string victim = "/tmp/victim-zg1usb2" + tail;
    const std::string craftedName = "crafted-e55yawv" + tail;
    ASSERT_EQ(EarlierSessionFileName(victim.c_str()), EarlierSessionFileName(NamedRunsKey(craftedName.c_str()).c_str()))
        << "the crafted name no longer collides: the test must be made again";
    TempFolder folder("tavrin-crafted-name");
    const std::string crafted = (folder.path / "crafted.json").string();
    RemovedAtEnd cleanup{{EarlierRunsPath(victim.c_str()), RunsPath(victim.c_str()), RunsPath(crafted.c_str())}};
    {
        RunStore earlier;
        ReadRunsInFolder(earlier, victim.c_str(), EarlierRunsPath(victim.c_str()), {});
        FlyRuns(earlier, {5.0, 6.0});
    }

    struct Case { const char* name; std::string scenarioName; bool hasFolder; };
    const Case kCases[] = {
        {"crafted to collide", craftedName, false},
        {"40 bytes: the key's 47 fit", std::string(40, 'r'), true},
        {"41 bytes: the key's 48 may be a cut path", std::string(41, 'r'), false},
        {"a plain name", "Relay Test", true},
    };
    for (const Case& c : kCases) {
        const std::string named = NamedRunsFolder(c.scenarioName.c_str());
        EXPECT_EQ(!named.empty(), c.hasFolder) << c.name;
        if (c.hasFolder) {
            EXPECT_EQ(named, EarlierRunsPath(NamedRunsKey(c.scenarioName.c_str()).c_str())) << c.name;
        }
    }

    // The crafted mission opens (its file has no runs yet): the victim's runs stay.
    EXPECT_FALSE(AdoptNamedRuns(NamedRunsFolder(craftedName.c_str()), RunsPath(crafted.c_str()),
                                EarlierRunsPaths(crafted.c_str())));
    EXPECT_FALSE(fs::exists(fs::path(RunsPath(crafted.c_str())) / "runs.json"));
    RunStore theVictims;
    ReadRuns(theVictims, victim.c_str(), {});
    EXPECT_EQ(Durations(theVictims), (std::vector<double>{5.0, 6.0}));
}

// A composed mission's runs folder was named from its file's path with the "-" its first "/" gave
// ("-home-eng-scenarios-lunar-orbit-test-json-..."), which a shell command takes for an option. Its
// folder is named without it now; the runs kept under the name before, and under the earlier one
// before that, are read while its own folder has none (the newer name first), and the first write
// puts them in its own folder, leaving both where they were.
TEST(MissionKeys, NoRunsFolderStartsWithADashAndTheRunsUnderTheNameBeforeAreFound) {
    TempFolder folder("tavrin-dashed-name");
    // "/Scenarios/" and the file's name make the slug's last 48 characters, the first of them a "-".
    const std::string name = "lunar-orbit-test-" + std::string(15, 'x') + ".json";
    ASSERT_EQ(("/Scenarios/" + name).size(), 48u);
    const std::string key = (folder.path / "Scenarios" / name).string();
    const std::vector<std::string> earlier = EarlierRunsPaths(key.c_str());
    RemovedAtEnd cleanup{{RunsPath(key.c_str()), earlier.at(0), EarlierRunsPath(key.c_str())}};
    ASSERT_EQ(earlier.size(), 2u);
    const std::string own = fs::path(RunsPath(key.c_str())).filename().string();
    const std::string before = fs::path(earlier[0]).filename().string();
    EXPECT_NE(own.front(), '-') << own;
    EXPECT_NE(fs::path(SessionPath(key.c_str())).filename().string().front(), '-');
    EXPECT_EQ(before, "-" + own) << "the name before is the same but for its dash";
    EXPECT_EQ(own.substr(0, 27), "scenarios-lunar-orbit-test-");
    EXPECT_EQ(earlier[1], EarlierRunsPath(key.c_str()));
    // A built-in mission's names never had a dash in front: nothing else to look under.
    EXPECT_EQ(EarlierRunsPaths("earth-orbit"), std::vector<std::string>{EarlierRunsPath("earth-orbit")});

    {
        RunStore oldest, previous;
        ReadRunsInFolder(oldest, key.c_str(), earlier[1], {});
        FlyRuns(oldest, {5.0});
        ReadRunsInFolder(previous, key.c_str(), earlier[0], {});
        FlyRuns(previous, {11.0, 22.0});
    }
    const std::string previousBytes = ReadAll(fs::path(earlier[0]) / "runs.json");
    const std::string oldestBytes = ReadAll(fs::path(earlier[1]) / "runs.json");
    RunStore store;
    ReadRuns(store, key.c_str(), {});
    EXPECT_EQ(Durations(store), (std::vector<double>{11.0, 22.0})) << "the name before, not the oldest";
    EXPECT_FALSE(fs::exists(fs::path(RunsPath(key.c_str())) / "runs.json")) << "reading writes nothing";
    FlyRuns(store, {33.0});
    RunStore again;
    ReadRunsInFolder(again, key.c_str(), RunsPath(key.c_str()), {});
    EXPECT_EQ(Durations(again), (std::vector<double>{11.0, 22.0, 33.0})) << "all in its own folder now";
    EXPECT_EQ(ReadAll(fs::path(earlier[0]) / "runs.json"), previousBytes);
    EXPECT_EQ(ReadAll(fs::path(earlier[1]) / "runs.json"), oldestBytes);
}
