// Scenario, session and runs files named by a path that is no ordinary file: a device that never
// ends, a pipe nobody writes to, a folder, a file far too large. Each read returns at once with a
// sentence; none waits or fills the memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "files/run_store.h"
#include "files/scenario_file.h"
#include "files/session_file.h"
#include "files/whole_file.h"
#include "tests/files/file_test_helpers.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::TempFolder;

TEST(OddPaths, ReadsReturnWithASentence) {
    TempFolder folder("tavrin-odd-paths");
    const fs::path pipe = folder.path / "pipe.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path large = folder.path / "large.json";
    std::ofstream(large) << "{";
    fs::resize_file(large, (64ull << 20) + 1);  // sparse: larger than every limit, nothing on the disk

    struct Case { const char* name; fs::path path; const char* problem; };
    const Case kCases[] = {
        {"endless device", "/dev/zero", "It is not a regular file."},
        {"pipe without a writer", pipe, "It is not a regular file."},
        {"folder", folder.path, "It is not a regular file."},
        {"too large", large, "It is larger than"},
    };
    for (const Case& c : kCases) {
        tavrin::mission::ScenarioDescription description;
        tavrin::mission::InitScenarioDescription(description);
        char message[256] = "";
        EXPECT_FALSE(ReadScenarioFile(c.path.c_str(), description, message, sizeof message)) << c.name;
        EXPECT_EQ(std::string(message).rfind(std::string("Could not open file. ") + c.problem, 0), 0u)
            << c.name << ": " << message;

        SavedMissionState state;
        InitSavedMissionState(state);
        std::string sessionMessage;
        EXPECT_FALSE(ReadSession(c.path.c_str(), state, sessionMessage)) << c.name;
        EXPECT_EQ(sessionMessage.rfind(std::string("The saved state could not be read. ") + c.problem, 0), 0u)
            << c.name << ": " << sessionMessage;

        // The runs file of a mission is always "runs.json" in its folder: make that name the odd path.
        const fs::path runsFolder = folder.path / (std::string("runs-") + std::to_string(&c - kCases));
        fs::create_directories(runsFolder);
        fs::create_symlink(c.path, runsFolder / "runs.json");
        RunStore store;
        ReadRunsInFolder(store, "k", runsFolder.string(), {});
        EXPECT_TRUE(store.runs.empty()) << c.name;
        EXPECT_TRUE(store.damagedFile) << c.name;
        EXPECT_NE(store.notice.find(c.problem), std::string::npos) << c.name << ": " << store.notice;
        // The next write keeps the odd entry aside and writes a fresh file in its place.
        std::string writeMessage;
        EXPECT_TRUE(WriteRuns(store, writeMessage)) << c.name << ": " << writeMessage;
        EXPECT_TRUE(fs::is_symlink(runsFolder / "runs.json.damaged")) << c.name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(runsFolder / "runs.json"))) << c.name;
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_FALSE(RegularFileOpensForReading(pipe.c_str()));
    EXPECT_FALSE(RegularFileOpensForReading("/dev/zero"));
    EXPECT_TRUE(RegularFileOpensForReading(large.c_str()));
}
