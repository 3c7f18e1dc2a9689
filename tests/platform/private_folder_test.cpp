// The private folders a child's files are written in (a PDF print's page and browser profile): made 0700
// under their kind's name in the temporary folder and held while used; the sweep of stale ones takes only
// this user's own that no one holds and no one touched for its minimum age, by their names (mkdtemp's six
// letters), never through a link, and never a plain file that bears such a name.
#include "platform/private_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/platform/another_user.h"
#include "tests/platform/scoped_environment.h"

namespace fs = std::filesystem;
using namespace tavrin::platform;

namespace {

void TouchedAgo(const fs::path& path, double seconds) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - static_cast<time_t>(seconds);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

}  // namespace

TEST(PrivateFolder, HeldWhileUsedAndSweptOnlyWhenStaleAndUnheld) {
    tavrin::platform::testing::ScratchFolder temporary("tavrin_private_folders");
    tavrin::platform::testing::ScopedEnvironment environment;
    environment.Set("TMPDIR", temporary.Path().string());
    EXPECT_EQ(TemporaryFolder(), temporary.Path().string());

    PrivateFolder used;
    ASSERT_TRUE(MakePrivateFolder("tavrin-pdf", used));
    EXPECT_EQ(fs::path(used.path).parent_path(), temporary.Path());
    EXPECT_TRUE(IsPrivateFolderName("tavrin-pdf", fs::path(used.path).filename().string()));
    struct stat info {};
    ASSERT_EQ(::stat(used.path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::ofstream(used.path + "/page.html") << "page";

    const fs::path stale = temporary.Path() / "tavrin-pdf-Stale0";
    const fs::path young = temporary.Path() / "tavrin-pdf-Young0";
    const fs::path file = temporary.Path() / "tavrin-pdf-File00";
    const fs::path lookalike = temporary.Path() / "tavrin-pdf-Stale00";
    const fs::path elsewhere = temporary.Path() / "elsewhere";
    const fs::path link = temporary.Path() / "tavrin-pdf-Link00";
    // Not of mkdtemp's letters, though six long: some other program's.
    const fs::path otherNamed = temporary.Path() / "tavrin-pdf-old.v1";
    // Another user's print in a temporary folder the users share (or the sweep run as root).
    const fs::path othersPrint = temporary.Path() / "tavrin-pdf-Other0";
    for (const fs::path& folder : {stale / "profile", young, lookalike, elsewhere, otherNamed, othersPrint / "profile"})
        fs::create_directories(folder);
    ASSERT_EQ(::lchown(othersPrint.c_str(), tavrin::platform::testing::kNobody, tavrin::platform::testing::kNobody), 0)
        << "another user's folder could not be made: the test must run as root, as in CI";
    std::ofstream(stale / "profile" / "Local State") << "x";
    std::ofstream(file) << "a file, not a print's folder";
    std::ofstream(elsewhere / "kept.txt") << "kept";
    fs::create_directory_symlink(elsewhere, link);
    for (const fs::path& path : {stale, fs::path(used.path), file, lookalike, link, otherNamed, othersPrint})
        ASSERT_NO_FATAL_FAILURE(TouchedAgo(path, 3600.0));

    EXPECT_EQ(RemoveStalePrivateFolders("tavrin-pdf", 60.0), 1);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(used.path + "/page.html")) << "a folder in use was taken";
    EXPECT_TRUE(fs::exists(young)) << "a folder just made was taken";
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::exists(lookalike));
    EXPECT_TRUE(fs::exists(otherNamed)) << "a folder not named by mkdtemp was taken";
    EXPECT_TRUE(fs::exists(othersPrint / "profile")) << "another user's print was taken";
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(elsewhere / "kept.txt"));

    const std::string made = used.path;
    RemovePrivateFolder(used);
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(used.descriptor, -1);
}
