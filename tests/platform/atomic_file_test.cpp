#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/platform/file_bytes.h"

namespace fs = std::filesystem;
using tavrin::platform::WriteFileAtomically;

namespace {
using tavrin::platform::testing::ReadAll;
}  // namespace

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporary) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin_atomic_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "runs.json").string();
    char message[128];
    ASSERT_TRUE(WriteFileAtomically(path, "first", message, sizeof message));
    ASSERT_TRUE(WriteFileAtomically(path, "second version", message, sizeof message));
    EXPECT_EQ(ReadAll(path), "second version");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
    fs::remove_all(folder);
}

TEST(AtomicFile, FailureKeepsPreviousFile) {
    if (::geteuid() == 0) {
        // Root ignores folder permissions; a missing folder still shows the failure road.
        char message[128];
        EXPECT_FALSE(WriteFileAtomically("/nonexistent-folder/x.json", "data", message, sizeof message));
        EXPECT_STREQ(message, "The file could not be written. The folder does not exist.");
        return;
    }
    const fs::path folder = fs::temp_directory_path() / ("tavrin_atomic_ro_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "scenario.json").string();
    char message[128];
    ASSERT_TRUE(WriteFileAtomically(path, "kept", message, sizeof message));
    ::chmod(folder.c_str(), 0500);
    EXPECT_FALSE(WriteFileAtomically(path, "lost", message, sizeof message));
    EXPECT_STREQ(message, "The file could not be written. The folder cannot be written to.");
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(ReadAll(path), "kept");
    fs::remove_all(folder);
}

namespace {

int FailFolderFlush(const std::string&, int) { return EIO; }

// Takes the folder flush's test observer away at the end of a scope, whatever the test does.
struct FlushObserver {
    explicit FlushObserver(tavrin::platform::FolderSyncObserver observer) {
        tavrin::platform::SetFolderSyncObserver(observer);
    }
    ~FlushObserver() { tavrin::platform::SetFolderSyncObserver(nullptr); }
};

}  // namespace

// A save whose new file is in place but whose folder flush the disk did not confirm is not reported
// done, by either writer the scenario, session, PNG and PDF saves go through: a power cut may still
// bring back the old file.
TEST(AtomicFile, AFolderFlushTheDiskDidNotConfirmIsNoFinishedSave) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin_atomic_flush_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "mission.json").string();
    {
        const FlushObserver failing(FailFolderFlush);
        char message[160];
        EXPECT_FALSE(WriteFileAtomically(path, "first", message, sizeof message));
        EXPECT_STREQ(message, "The file was written, but the disk did not confirm it is kept. The disk reported an "
                              "error.");
        EXPECT_EQ(ReadAll(path), "first") << "the new file is in place";
        std::string reason;
        EXPECT_FALSE(tavrin::platform::TryWriteFileAtomically(path, "second", reason));
        EXPECT_EQ(reason, "The disk reported an error.");
        EXPECT_EQ(ReadAll(path), "second");
    }
    char message[160];
    EXPECT_TRUE(WriteFileAtomically(path, "third", message, sizeof message)) << message;
    EXPECT_STREQ(message, "");
    fs::remove_all(folder);
}
