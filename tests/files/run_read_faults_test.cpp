// Two windows on one mission's runs.json, and a read of the file that fails (EIO, as a network or FUSE
// home folder gives now and then). A failed read is no damaged file: nothing is kept aside, the write
// that needed the read is refused with a sentence saying so and the file keeps what it held, the window
// keeps its runs for its next save, and what it knew the file held stays known: neither window loses a
// run the other wrote nor gets back one the other removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/run_store.h"
#include "files/whole_file.h"
#include "tests/files/file_test_helpers.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::CopiesIn;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;

namespace {

// Every read of a runs file fails while set, as the disk fails it; other files read as they are.
int FailRunsRead(const char* path) {
    const size_t length = std::strlen(path);
    return length >= 9 && std::strcmp(path + length - 9, "runs.json") == 0 ? EIO : 0;
}

// Runs file reads fail within its scope, and never past it, whatever the test does.
struct FailedReads {
    FailedReads() { SetWholeFileReadObserver(FailRunsRead); }
    ~FailedReads() { SetWholeFileReadObserver(nullptr); }
};

std::vector<std::string> Crafts(const std::vector<RunRecord>& runs) {
    std::vector<std::string> crafts;
    for (const RunRecord& run : runs) crafts.push_back(run.craft);
    std::sort(crafts.begin(), crafts.end());
    return crafts;
}

std::vector<std::string> CraftsInFile(const fs::path& folder) {
    RunStore back;
    ReadRunsInFolder(back, "k", folder.string(), {});
    return Crafts(back.runs);
}

bool BeginAndFinishRunOf(RunStore& store, const char* craft, std::string& message) {
    BeginRun(store);
    store.currentRun.craft = craft;
    store.currentRun.duration = 5;
    return FinishRun(store, true, message);
}

using Names = std::vector<std::string>;

}  // namespace

// The tester's two windows: the second saves a run; the first's save meets a failed read under the
// lock. Nothing of the second's is lost, in the file or in the second window, and the first's run is
// written at its next save.
TEST(RunReadFaults, AFailedReadUnderTheLockWritesNothingAndLosesNoOtherWindowsRun) {
    TempFolder folder("tavrin-runs-read-fault");
    const fs::path runs = folder.path / "runs";
    RunStore first, second;
    std::string message;
    ReadRunsInFolder(first, "k", runs.string(), {});
    ReadRunsInFolder(second, "k", runs.string(), {});
    ASSERT_TRUE(BeginAndFinishRunOf(second, "Second", message)) << message;
    const std::string before = ReadAll(runs / "runs.json");

    {
        const FailedReads failing;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(BeginAndFinishRunOf(first, "First", message));
        ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(message, "Could not write the mission's runs to \"" + runs.string() + "\". The runs file \"" +
                           (runs / "runs.json").string() + "\" could not be read. The disk reported an error.");
    EXPECT_EQ(ReadAll(runs / "runs.json"), before) << "the file keeps what it held";
    EXPECT_EQ(CopiesIn(runs), 0) << "a failed read is no damaged file";
    EXPECT_FALSE(first.damagedFile);
    EXPECT_EQ(Crafts(first.runs), Names{"First"}) << "the window keeps its run for its next save";

    // The second saves again and keeps its run; the first's next save writes its own beside them.
    ASSERT_TRUE(BeginAndFinishRunOf(second, "Second again", message)) << message;
    EXPECT_EQ(Crafts(second.runs), (Names{"Second", "Second again"}));
    ASSERT_TRUE(WriteRuns(first, message)) << message;
    EXPECT_EQ(CraftsInFile(runs), (Names{"First", "Second", "Second again"}));
    ASSERT_TRUE(WriteRuns(second, message)) << message;
    EXPECT_EQ(Crafts(second.runs), (Names{"First", "Second", "Second again"}));
    EXPECT_EQ(CraftsInFile(runs), (Names{"First", "Second", "Second again"}));
    EXPECT_EQ(CopiesIn(runs), 0);
}

// What a window knew the file held outlives a failed read: a run the other window removed meanwhile
// stays removed at the next save, never brought back as this window's.
TEST(RunReadFaults, AFailedReadForgetsNothingTheWindowKnewTheFileHeld) {
    TempFolder folder("tavrin-runs-read-fault-removed");
    const fs::path runs = folder.path / "runs";
    RunStore first, second;
    std::string message;
    ReadRunsInFolder(first, "k", runs.string(), {});
    ASSERT_TRUE(BeginAndFinishRunOf(first, "Shared", message)) << message;
    ASSERT_TRUE(BeginAndFinishRunOf(first, "Kept", message)) << message;
    ReadRunsInFolder(second, "k", runs.string(), {});
    ASSERT_EQ(Crafts(second.runs), (Names{"Kept", "Shared"}));
    const auto shared = std::find_if(second.runs.begin(), second.runs.end(),
                                     [](const RunRecord& run) { return run.craft == "Shared"; });
    ASSERT_TRUE(RemoveRun(second, static_cast<int32_t>(shared - second.runs.begin()), message)) << message;

    {
        const FailedReads failing;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(BeginAndFinishRunOf(first, "Later", message));
        ::testing::internal::GetCapturedStderr();
    }
    ASSERT_TRUE(WriteRuns(first, message)) << message;
    EXPECT_EQ(Crafts(first.runs), (Names{"Kept", "Later"})) << "the removed run stays removed";
    EXPECT_EQ(CraftsInFile(runs), (Names{"Kept", "Later"}));
}

// The read a mission's opening leaves beside the frame fails: the window says so and shows no runs,
// nothing is set aside, and its first save reads the file again and keeps every run it holds.
TEST(RunReadFaults, AFailedReadAtOpeningIsNoDamagedFile) {
    TempFolder folder("tavrin-runs-read-fault-open");
    const fs::path runs = folder.path / "runs";
    std::string message;
    RunStore earlier;
    ReadRunsInFolder(earlier, "k", runs.string(), {});
    ASSERT_TRUE(BeginAndFinishRunOf(earlier, "Earlier", message)) << message;

    RunStore store;
    OpenRunsPendingRead(store, "k", runs.string(), {});
    RunsFileRead read;
    {
        const FailedReads failing;
        read = ReadRunsFileApart(runs.string());
    }
    ::testing::internal::CaptureStderr();
    TakeInRunsRead(store, std::move(read));
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store.damagedFile);
    EXPECT_EQ(store.notice, "The mission's earlier runs could not be read from \"" + (runs / "runs.json").string() +
                                "\". The disk reported an error. The file is left as it is and read again at the next "
                                "save.");
    EXPECT_TRUE(store.runs.empty());

    ASSERT_TRUE(BeginAndFinishRunOf(store, "Now", message)) << message;
    EXPECT_EQ(Crafts(store.runs), (Names{"Earlier", "Now"}));
    EXPECT_EQ(CraftsInFile(runs), (Names{"Earlier", "Now"}));
    EXPECT_EQ(CopiesIn(runs), 0);
}
