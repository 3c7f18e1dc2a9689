// Two windows share a mission's runs.json. A window whose write fails (a full disk) has still read the
// file under its lock: a run another window removes afterwards stays removed when this one writes again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/run_store.h"
#include "tests/files/file_test_helpers.h"
#include "tests/platform/small_disk.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::TempFolder;
using tavrin::platform::testing::RunOnSmallDisk;
using tavrin::platform::testing::SmallDisk;

namespace {

bool FinishRunLasting(RunStore& store, double duration, std::string& message) {
    BeginRun(store);
    store.currentRun.duration = duration;
    return FinishRun(store, false, message);
}

std::vector<double> Durations(const std::vector<RunRecord>& runs) {
    std::vector<double> durations;
    for (const RunRecord& run : runs) durations.push_back(run.duration);
    std::sort(durations.begin(), durations.end());
    return durations;
}

}  // namespace

TEST(RunWrite, AFailedWriteBringsBackNoRunAnotherWindowRemoved) {
    TempFolder folder("tavrin-runs-failed-write");
    RunOnSmallDisk(folder.path / "disk", [&](const SmallDisk& disk) {
        const std::string runsFolder = (disk.path / "runs").string();
        RunStore first, second;
        std::string message;
        ReadRunsInFolder(first, "k", runsFolder, {});
        ASSERT_TRUE(FinishRunLasting(first, 10, message)) << message;
        ReadRunsInFolder(second, "k", runsFolder, {});
        ASSERT_TRUE(FinishRunLasting(second, 20, message)) << message;

        // The first window's next write meets a full disk, after reading the second's run under the lock.
        ASSERT_TRUE(disk.Fill());
        EXPECT_FALSE(FinishRunLasting(first, 30, message));
        EXPECT_EQ(message, "Could not write the mission's runs to \"" + runsFolder + "\". The disk is full.");
        EXPECT_EQ(Durations(first.runs), (std::vector<double>{10, 20, 30}));
        fs::remove(disk.path / "filler");

        // The second window removes its run; the first writes again.
        ASSERT_EQ(second.runs.size(), 2u);
        ASSERT_TRUE(RemoveRun(second, 1, message)) << message;
        ASSERT_TRUE(WriteRuns(first, message)) << message;
        EXPECT_EQ(Durations(first.runs), (std::vector<double>{10, 30}));
        RunStore back;
        ReadRunsInFolder(back, "k", runsFolder, {});
        EXPECT_EQ(Durations(back.runs), (std::vector<double>{10, 30})) << "the removed run stays removed";
    });
}
