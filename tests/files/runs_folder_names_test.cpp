// A mission's runs folders while the documents folder's name is not yet known (a fresh home whose
// configuration folder does not answer): a write sent before anything named them names them on its own
// thread, waits there for the disk, and lands in the folder the user-folders file names; nothing is
// written anywhere while they have no name.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/run_store.h"
#include "files/named_runs.h"
#include "files/run_write_beside_frame.h"
#include "files/runs_folder_names.h"
#include "platform/folders.h"
#include "tests/files/file_test_helpers.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/window_thread/window_thread_watch.h"

using namespace tavrin;
using namespace tavrin::files;
namespace fs = std::filesystem;

namespace {

// A home the process has not met before (its documents folder's name is not remembered), whose
// user-folders file names "Papers" for the documents.
struct FreshHome {
    platform::testing::ScratchFolder scratch{"tavrin-runs-fresh-home"};
    platform::testing::ScopedEnvironment environment;
    fs::path home, config, runsRoot;

    FreshHome() {
        static std::atomic<int> made{0};
        home = scratch.Path() / ("home-" + std::to_string(made.fetch_add(1)));
        config = home / ".config";
        fs::create_directories(config);
        std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
        environment.Set("HOME", home.string());
        environment.Unset("XDG_CONFIG_HOME");
        runsRoot = home / "Papers" / platform::kAppFolderName / platform::kRunsFolder;
    }
};

}  // namespace

// A run archived before the opening read landed (F in the first frames): its write names the folders on
// its own thread, held there with the configuration folder, and once the disk answers it lands in the
// folder the user-folders file names; the frame's store takes the names from the landing. A composed
// mission's write looks for the runs kept under its scenario's name too, and takes them along.
TEST(RunsBesideFrame, AWriteBeforeTheFoldersAreNamedNamesThemOnItsOwnThread) {
    struct Row {
        const char* name;
        const char* scenarioName;  // a composed mission's, or none for a built-in one
    };
    const Row kRows[] = {{"a built-in mission", nullptr}, {"a composed mission with runs kept under its name", "Relay"}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        FreshHome fresh;
        const std::string key = row.scenarioName ? (fresh.home / "relay.json").string() : "earth-orbit";
        std::vector<std::string> before;  // the runs kept under the mission's name
        if (row.scenarioName != nullptr) {
            const fs::path named = NamedRunsFolderIn(fresh.runsRoot, row.scenarioName);
            fs::create_directories(named);
            std::ofstream(named / "runs.json", std::ios::binary)
                << "{\"versions\": [], \"runs\": [{\"number\": 1, \"duration\": 5, \"id\": \"a1\"}]}";
            before.push_back("a1");
        }
        RunsFolderNames known;
        tavrin::testing::HoldOpeningsUnder(fresh.config.c_str());
        ASSERT_FALSE(KnownRunsFolderNames(key, row.scenarioName, known)) << known.runsFolder;
        RunStore store;
        OpenRunsPendingRead(store, key.c_str(), std::string(), {});
        LeaveRunsFoldersUnnamed(store, row.scenarioName);
        RunsWriterPtr writer = OpenRunsWriter(store);
        BeginRun(store);
        store.currentRun.duration = 30.0;
        const std::string archived = store.currentRun.identity;
        ASSERT_TRUE(FinishRunBesideFrame(*writer, store, true));
        ASSERT_TRUE(writer->job) << "the write waits for no name: it names the folders itself";
        EXPECT_TRUE(tavrin::testing::WaitForAHeldOpening())
            << "the write did not look for the documents folder's name";
        std::string message;
        EXPECT_FALSE(TakeInRunsWrites(*writer, store, false, message)) << message;
        EXPECT_TRUE(store.foldersUnnamed);
        EXPECT_TRUE(store.runsFolder.empty());
        EXPECT_FALSE(fs::exists(RunsPathIn(fresh.runsRoot, key.c_str()))) << "written while the folders had no name";
        EXPECT_FALSE(fs::exists(fresh.home / "Documents"));
        EXPECT_FALSE(fs::exists(fs::current_path() / "runs.json"));

        tavrin::testing::HoldOpeningsUnder(nullptr);
        TakeInRunsWrites(*writer, store, true, message);
        EXPECT_TRUE(writer->written) << message;
        const std::string own = RunsPathIn(fresh.runsRoot, key.c_str());
        EXPECT_FALSE(store.foldersUnnamed);
        EXPECT_EQ(store.runsFolder, own);
        EXPECT_EQ(store.earlierRunsFolders, EarlierRunsPathsIn(fresh.runsRoot, key.c_str()));
        std::vector<std::string> expected = before;
        expected.push_back(archived);
        const RunsFileRead read = ReadRunsFileApart(own);
        std::vector<std::string> identities;
        for (const RunRecord& run : read.disk.runs) identities.push_back(run.identity);
        EXPECT_EQ(identities, expected) << "the runs kept under the mission's name were left behind; " << read.problem;
        EXPECT_FALSE(fs::exists(fresh.home / "Documents"));
        EXPECT_FALSE(fs::exists(fs::current_path() / "runs.json"));
        // The next write goes where the first landed, named once.
        BeginRun(store);
        store.currentRun.duration = 10.0;
        ASSERT_TRUE(FinishRunBesideFrame(*writer, store, false));
        TakeInRunsWrites(*writer, store, true, message);
        EXPECT_EQ(ReadRunsFileApart(own).disk.runs.size(), expected.size() + 1);
    }
}

// Names found beside the frame are taken in only by a store of the same mission still waiting for them:
// a mission kept with another file since keeps its own.
TEST(RunsFolderNames, OnlyAStoreOfTheSameMissionStillUnnamedTakesThemIn) {
    RunsFolderNames names;
    names.missionKey = "earth-orbit";
    names.runsFolder = "/docs/Runs/earth-orbit";
    names.earlierRunsFolders = {"/docs/Runs/earlier"};
    names.namedRunsFolder = "/docs/Runs/custom-x";
    struct Case {
        const char* name;
        const char* key;
        bool unnamed;
        bool namesNamedRuns;
        const char* runsFolderAfter;
        const char* namedRunsFolderAfter;
    };
    const Case kCases[] = {
        {"unnamed, the same mission", "earth-orbit", true, false, "/docs/Runs/earth-orbit", "kept"},
        {"unnamed, its named runs looked for", "earth-orbit", true, true, "/docs/Runs/earth-orbit", "/docs/Runs/custom-x"},
        {"another mission's", "/home/eng/m.json", true, false, "", "kept"},
        {"named already", "earth-orbit", false, false, "/own", "kept"},
    };
    for (const Case& c : kCases) {
        RunStore store;
        store.missionKey = c.key;
        store.runsFolder = c.unnamed ? "" : "/own";
        store.namedRunsFolder = "kept";
        store.foldersUnnamed = c.unnamed;
        store.namesNamedRuns = c.namesNamedRuns;
        TakeInRunsFolderNames(store, names);
        EXPECT_EQ(store.runsFolder, c.runsFolderAfter) << c.name;
        EXPECT_EQ(store.namedRunsFolder, c.namedRunsFolderAfter) << c.name;
        EXPECT_EQ(store.foldersUnnamed, c.unnamed && std::string(c.key) != "earth-orbit") << c.name;
    }
}
