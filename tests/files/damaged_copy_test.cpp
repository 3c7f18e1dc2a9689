// Keeping a file that could not be read whole aside: its bytes get a second name and the file stays
// where it is, whichever road makes the name (a second link, or a copy where no link can be made);
// a copy kept before of the same file or bytes is named again rather than made anew; an entry that
// is no regular file is moved aside itself, never followed.
#include "files/damaged_copy.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/files/file_test_helpers.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::CopiesIn;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;

namespace {

constexpr const char* kDamaged = "{\"versions\": [], \"runs\": [{\"number\": 1, \"id\": \"a\"}, {\"number\": \"x\"}]}";

struct stat Info(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

}  // namespace

// Both roads: the file stays at its place with its bytes, the copy holds them too, under the first
// free name; kept again (a write after it failed) it is the same copy, on either road, so failed
// writes never pile up copies; a file of other bytes gets the next name.
TEST(DamagedCopy, TheFileStaysAndItsBytesGetASecondNameOnce) {
    struct Case {
        const char* name;
        bool copyRoad;
    };
    const Case kCases[] = {{"a second link", false}, {"a copy", true}};
    for (const Case& c : kCases) {
        TempFolder folder("tavrin-damaged-copy");
        const fs::path path = folder.path / "runs.json";
        std::ofstream(path, std::ios::binary) << kDamaged;
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        const DamagedCopyTestHooks hooks{c.copyRoad};
        std::string keptAs;
        ASSERT_EQ(KeepDamagedCopy(path.string(), keptAs, &hooks), DamagedCopy_Kept) << c.name;
        EXPECT_EQ(keptAs, path.string() + ".damaged") << c.name;
        EXPECT_EQ(ReadAll(path), kDamaged) << c.name << ": the file is never taken from its place";
        EXPECT_EQ(ReadAll(keptAs), kDamaged) << c.name;
        const bool sameFile = Info(path).st_ino == Info(keptAs).st_ino;
        EXPECT_EQ(sameFile, !c.copyRoad) << c.name;
        EXPECT_EQ(Info(keptAs).st_mode & 0777, 0600u) << c.name;

        // Kept again, by either road: the copy there already holds it.
        for (const bool copyRoad : {false, true}) {
            const DamagedCopyTestHooks again{copyRoad};
            std::string second;
            ASSERT_EQ(KeepDamagedCopy(path.string(), second, &again), DamagedCopy_Kept) << c.name;
            EXPECT_EQ(second, keptAs) << c.name;
        }
        // The same bytes in a new file (the writer failed after another program wrote them again).
        fs::remove(path);
        std::ofstream(path, std::ios::binary) << kDamaged;
        std::string third;
        ASSERT_EQ(KeepDamagedCopy(path.string(), third, &hooks), DamagedCopy_Kept) << c.name;
        EXPECT_EQ(third, keptAs) << c.name;
        EXPECT_EQ(CopiesIn(folder.path), 1) << c.name;

        // Other bytes in a new file: the next free name, and the copy kept first stays as it was.
        const std::string other = std::string(kDamaged) + " ";
        fs::remove(path);
        std::ofstream(path, std::ios::binary) << other;
        std::string fourth;
        ASSERT_EQ(KeepDamagedCopy(path.string(), fourth, &hooks), DamagedCopy_Kept) << c.name;
        EXPECT_EQ(fourth, path.string() + ".damaged-2") << c.name;
        EXPECT_EQ(ReadAll(fourth), other) << c.name;
        EXPECT_EQ(ReadAll(keptAs), kDamaged) << c.name;
        EXPECT_EQ(ReadAll(path), other) << c.name;
    }
}

// Names already taken by something that is not a copy of the file (another file's copy, a link to the
// file, a folder) are passed over, never written through or counted as the copy.
TEST(DamagedCopy, NamesTakenByAnythingElseArePassedOver) {
    TempFolder folder("tavrin-damaged-taken");
    const fs::path path = folder.path / "runs.json";
    std::ofstream(path, std::ios::binary) << kDamaged;
    std::ofstream(folder.path / "runs.json.damaged", std::ios::binary) << "an earlier copy";
    fs::create_symlink(path, folder.path / "runs.json.damaged-2");
    fs::create_directory(folder.path / "runs.json.damaged-3");
    for (const bool copyRoad : {false, true}) {
        const DamagedCopyTestHooks hooks{copyRoad};
        std::string keptAs;
        ASSERT_EQ(KeepDamagedCopy(path.string(), keptAs, &hooks), DamagedCopy_Kept) << copyRoad;
        EXPECT_EQ(keptAs, path.string() + ".damaged-4") << copyRoad;
        EXPECT_EQ(ReadAll(keptAs), kDamaged) << copyRoad;
    }
    EXPECT_EQ(ReadAll(folder.path / "runs.json.damaged"), "an earlier copy");
    EXPECT_TRUE(fs::is_symlink(folder.path / "runs.json.damaged-2"));
    EXPECT_TRUE(fs::is_empty(folder.path / "runs.json.damaged-3"));
    EXPECT_EQ(ReadAll(path), kDamaged);
}

// A link or a pipe at the file's place holds no bytes of its own: it is moved aside itself (what a
// link points at is never touched), so the writer can put a regular file there. Nothing there: gone.
TEST(DamagedCopy, AnEntryThatIsNoRegularFileIsMovedAsideItself) {
    TempFolder folder("tavrin-damaged-entry");
    const fs::path target = folder.path / "elsewhere.json";
    std::ofstream(target, std::ios::binary) << kDamaged;
    struct Case {
        const char* name;
        void (*make)(const fs::path& path, const fs::path& target);
        bool link;
    };
    const Case kCases[] = {
        {"a link", [](const fs::path& path, const fs::path& to) { fs::create_symlink(to, path); }, true},
        {"a pipe", [](const fs::path& path, const fs::path&) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, false},
    };
    for (const Case& c : kCases) {
        const fs::path runs = folder.path / c.name;
        fs::create_directories(runs);
        const fs::path path = runs / "runs.json";
        c.make(path, target);
        std::string keptAs;
        ASSERT_EQ(KeepDamagedCopy(path.string(), keptAs), DamagedCopy_Kept) << c.name;
        EXPECT_EQ(keptAs, path.string() + ".damaged") << c.name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << c.name << ": the place is free for the writer";
        EXPECT_EQ(fs::is_symlink(keptAs), c.link) << c.name;
        EXPECT_EQ(fs::is_fifo(fs::symlink_status(keptAs)), !c.link) << c.name;
        EXPECT_EQ(ReadAll(target), kDamaged) << c.name << ": what a link points at stays";
        EXPECT_EQ(KeepDamagedCopy(path.string(), keptAs), DamagedCopy_Gone) << c.name;
    }
}
