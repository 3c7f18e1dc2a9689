#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using tavrin::platform::WriteFileAtomically;

namespace {
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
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
