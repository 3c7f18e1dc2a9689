// Moving a file without replacing what stands at the new name, by both roads (renameat2, and the
// link and unlink of file systems without it): nothing at the new name is ever replaced, a link there
// included, and a move that fails leaves the file under its old name alone.
#include "platform/move_without_replacing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tavrin::platform;

namespace {

std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(MoveWithoutReplacing, NeverReplacesAndNeverLeavesTwoNames) {
    const fs::path root = fs::temp_directory_path() / ("tavrin-move-" + std::to_string(::getpid()));
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& from, const fs::path& to);
        int unlinkError;
        bool moved;
        int error;
    };
    const Case kCases[] = {
        {"free", [](const fs::path&, const fs::path&) {}, 0, true, 0},
        {"a file there", [](const fs::path&, const fs::path& to) { std::ofstream(to) << "theirs"; }, 0, false, EEXIST},
        {"a dangling link there", [](const fs::path&, const fs::path& to) { fs::create_symlink("nowhere", to); }, 0,
         false, EEXIST},
        {"nothing to move", [](const fs::path& from, const fs::path&) { fs::remove(from); }, 0, false, ENOENT},
        {"the unlink fails", [](const fs::path&, const fs::path&) {}, EPERM, false, EPERM},
    };
    for (const bool linkRoad : {false, true}) {
        for (const Case& c : kCases) {
            if (c.unlinkError != 0 && !linkRoad) continue;  // renameat2 has no second step
            const std::string label = std::string(c.name) + (linkRoad ? " (link road)" : "");
            fs::remove_all(root);
            fs::create_directories(root);
            const fs::path from = root / "from", to = root / "to";
            std::ofstream(from) << "mine";
            c.prepare(from, to);
            MoveTestHooks hooks;
            hooks.linkRoad = linkRoad;
            hooks.unlinkError = c.unlinkError;
            errno = 0;
            EXPECT_EQ(MoveWithoutReplacing(from.c_str(), to.c_str(), &hooks), c.moved) << label;
            const int error = errno;
            if (c.moved) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(from))) << label;
                EXPECT_EQ(Text(to), "mine") << label;
            } else {
                EXPECT_EQ(error, c.error) << label;
            }
            if (!c.moved && c.error != ENOENT) {
                EXPECT_EQ(Text(from), "mine") << label;
                struct stat info {};
                ASSERT_EQ(::lstat(from.c_str(), &info), 0) << label;
                EXPECT_EQ(info.st_nlink, 1u) << label << ": no second name left";
                EXPECT_NE(Text(to), "mine") << label;
            }
        }
    }
    fs::remove_all(root);
}
