#include "engine/core/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/gravity/gravity_field.h"
#include "tests/engine/engine_test_support.h"

using namespace tavrin::engine;
namespace fs = std::filesystem;

using tavrin::engine::testing::Scratch;

// A FIFO, a device or a folder named like a data file would block the open or never end; a file
// past its kind's limit would be read whole. None of them is opened, and nothing blocks.
TEST(RegularFile, OnlyRegularFilesWithinTheLimitAreOpened) {
    const Scratch scratch("tavrin_regular_file");
    std::ofstream(scratch.path / "ten.txt") << "0123456789";
    std::ofstream(scratch.path / "empty.txt");
    ASSERT_EQ(::mkfifo((scratch.path / "pipe.txt").c_str(), 0600), 0);
    struct Case { const char* name; std::string path; uint64_t limit; bool opens; const char* text; };
    const Case kCases[] = {
        {"regular file", (scratch.path / "ten.txt").string(), 10, true, "0123456789"},
        {"empty regular file", (scratch.path / "empty.txt").string(), 10, true, ""},
        {"one byte past the limit", (scratch.path / "ten.txt").string(), 9, false, ""},
        {"FIFO", (scratch.path / "pipe.txt").string(), 1 << 20, false, ""},
        {"folder", scratch.path.string(), 1 << 20, false, ""},
        {"endless device", "/dev/zero", UINT64_MAX, false, ""},
        {"missing", (scratch.path / "none.txt").string(), 1 << 20, false, ""},
        {"empty path", "", 1 << 20, false, ""},
    };
    for (const Case& c : kCases) {
        std::string text = "stale";
        EXPECT_EQ(core::ReadRegularFileText(c.path.c_str(), c.limit, text), c.opens) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        uint64_t size = 0;
        const int fd = core::OpenRegularFileDescriptor(c.path.c_str(), c.limit, size);
        EXPECT_EQ(fd >= 0, c.opens) << c.name;
        if (fd >= 0) ::close(fd);
    }
    gravity::GravityField field;
    EXPECT_FALSE(gravity::ReadGravityFieldFile((scratch.path / "pipe.txt").c_str(), 6378136.3, field))
        << "a FIFO named like a field file is refused, not waited on";
}

// Files of /proc say they are empty; what they give is counted as it is read, so a reader gets the
// whole of a small one and stops one byte past its limit on an endless one, whatever size was claimed.
TEST(RegularFile, TheLimitHoldsWhateverSizeTheFileClaims) {
    struct Case { const char* name; const char* path; uint64_t limit; core::RegularFileRefusal refusal; const char* holds; };
    const Case kCases[] = {
        {"small file that claims to be empty", "/proc/self/status", 1 << 20, core::RegularFileRefusal_None, "Name:"},
        {"endless file that claims to be empty", "/proc/self/pagemap", 1 << 20, core::RegularFileRefusal_TooLarge, ""},
        {"small file over a small limit", "/proc/self/status", 16, core::RegularFileRefusal_TooLarge, ""},
    };
    for (const Case& c : kCases) {
        std::string bytes = "stale";
        EXPECT_EQ(core::ReadRegularFile(c.path, c.limit, bytes), c.refusal) << c.name;
        if (c.holds[0] != '\0') EXPECT_NE(bytes.find(c.holds), std::string::npos) << c.name;
        else EXPECT_TRUE(bytes.empty()) << c.name;
        std::vector<unsigned char> vector(3, 'x');
        EXPECT_EQ(core::ReadRegularFile(c.path, c.limit, vector), c.refusal) << c.name;
        EXPECT_EQ(vector.empty(), c.holds[0] == '\0') << c.name;
    }
    EXPECT_TRUE(core::NamesSystemFile("/proc/self/environ"));
    EXPECT_TRUE(core::NamesSystemFile("/dev/zero"));
    EXPECT_TRUE(core::NamesSystemFile("/sys/kernel"));
    EXPECT_FALSE(core::NamesSystemFile("/tmp"));
    EXPECT_FALSE(core::NamesSystemFile("/devices/x"));
}

// A file exactly at its limit is read; one byte more is refused, also when it grew after it was measured.
TEST(RegularFile, ExactlyTheLimitIsRead) {
    const Scratch scratch("tavrin_regular_file");
    const fs::path path = scratch.path / "ten.txt";
    std::ofstream(path) << "0123456789";
    uint64_t size = 0;
    const int fd = core::OpenRegularFileDescriptor(path.c_str(), 10, size);
    ASSERT_GE(fd, 0);
    std::ofstream(path, std::ios::app) << "X";  // grows after the open measured it
    std::string bytes;
    EXPECT_EQ(core::ReadDescriptorUpTo(fd, 10, bytes), core::RegularFileRefusal_TooLarge);
    EXPECT_TRUE(bytes.empty());
    ::close(fd);
    EXPECT_EQ(core::ReadRegularFile(path.c_str(), 11, bytes), core::RegularFileRefusal_None);
    EXPECT_EQ(bytes, "0123456789X");
}

// A read's stamp is of the file read (through a link, the file it leads to), so a later read of the same
// path tells a file written meanwhile by its times and size; a read that read nothing stamps nothing.
TEST(RegularFile, AReadsStampIsOfTheFileItRead) {
    const Scratch scratch("tavrin_regular_file");
    const fs::path file = scratch.path / "settings.ini";
    const fs::path link = scratch.path / "link.ini";
    std::ofstream(file) << "[Window][A]\n";
    fs::create_symlink(file, link);
    struct Case { const char* name; fs::path path; core::RegularFileRefusal refusal; };
    const Case kCases[] = {
        {"a file", file, core::RegularFileRefusal_None},
        {"a link to it", link, core::RegularFileRefusal_None},
        {"a folder", scratch.path, core::RegularFileRefusal_NotRegular},
        {"nothing", scratch.path / "none.ini", core::RegularFileRefusal_Missing},
    };
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    for (const Case& c : kCases) {
        std::string bytes;
        core::RegularFileStamp stamp;
        stamp.sizeBytes = 99;
        ASSERT_EQ(core::ReadRegularFile(c.path.c_str(), 1 << 20, bytes, stamp), c.refusal) << c.name;
        if (c.refusal != core::RegularFileRefusal_None) {
            EXPECT_EQ(stamp.sizeBytes, -1) << c.name;
            continue;
        }
        EXPECT_EQ(stamp.sizeBytes, static_cast<int64_t>(bytes.size())) << c.name;
        EXPECT_EQ(stamp.modifiedNanoseconds, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec) << c.name;
        EXPECT_EQ(stamp.changedNanoseconds, info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec) << c.name;
    }
    // Written again with as many bytes: the same size, a later change time.
    ::usleep(20000);
    std::ofstream(file) << "[Window][B]\n";
    std::string bytes;
    core::RegularFileStamp again;
    ASSERT_EQ(core::ReadRegularFile(link.c_str(), 1 << 20, bytes, again), core::RegularFileRefusal_None);
    EXPECT_EQ(again.sizeBytes, static_cast<int64_t>(bytes.size()));
    EXPECT_GT(again.changedNanoseconds, info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec);
}
