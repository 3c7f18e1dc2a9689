// A settings file kept as a symbolic link to a file elsewhere, as dotfile managers keep it: read through
// the link, saved by replacing the file it leads to in that file's own folder, the link kept; the lock
// file beside the link and no temporary file left in either folder. A link that leads to no regular file
// is neither read nor written through, and the sentence says what to do.
#include "ui/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "files/whole_file.h"
#include "tests/ui/read_back.h"
#include "tests/ui/settings_handler_of_test.h"

namespace fs = std::filesystem;
using namespace tavrin::ui;
using tavrin::ui::testing::ReadAll;

namespace {

int g_linkedValue = 0;

void* OpenLinkedSection(ImGuiContext*, ImGuiSettingsHandler*, const char* name) {
    return std::strcmp(name, "Data") == 0 ? &g_linkedValue : nullptr;
}
void ReadLinkedLine(ImGuiContext*, ImGuiSettingsHandler*, void*, const char* line) {
    std::sscanf(line, "Value=%d", &g_linkedValue);
}
void WriteLinkedSection(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    out->appendf("[%s][Data]\nValue=%d\n", handler->TypeName, g_linkedValue);
}

// The names in a folder, sorted, joined by spaces.
std::string Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
    return out;
}

// A configuration folder holding the settings path, and a dotfiles folder elsewhere holding the file.
struct LinkRoad {
    fs::path root, config, dotfiles, path, target;
    ImGuiContext* context = nullptr;
    LinkRoad() {
        root = fs::temp_directory_path() / ("tavrin-settings-link-road-" + std::to_string(::getpid()));
        fs::remove_all(root);
        config = root / "config";
        dotfiles = root / "dotfiles";
        fs::create_directories(config);
        fs::create_directories(dotfiles);
        path = config / "tavrin_workspace.ini";
        target = dotfiles / "tavrin_workspace.ini";
        context = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        tavrin::ui::testing::AddSettingsHandlerOfTest("TavrinTest",
                                                      OpenLinkedSection, ReadLinkedLine, WriteLinkedSection);
    }
    ~LinkRoad() {
        ImGui::DestroyContext(context);
        fs::remove_all(root);
    }
};

TEST(SettingsLink, ALinkToAFileElsewhereIsReadAndSavedThroughTheLinkWhichStays) {
    LinkRoad road;
    std::ofstream(road.target, std::ios::binary) << "[TavrinTest][Data]\nValue=5\n";
    ASSERT_EQ(::chmod(road.target.c_str(), 0640), 0);
    fs::create_symlink("../dotfiles/tavrin_workspace.ini", road.path);  // relative, as dotfile managers make them
    g_linkedValue = 0;
    std::string reason;
    ASSERT_TRUE(LoadSettingsFile(road.path.string(), reason)) << reason;
    EXPECT_EQ(g_linkedValue, 5) << "read through the link";

    g_linkedValue = 9;
    ASSERT_TRUE(WriteSettingsFile(road.path.string(), reason)) << reason;
    EXPECT_EQ(reason, "");
    EXPECT_TRUE(fs::is_symlink(road.path)) << "the link stays";
    EXPECT_EQ(fs::read_symlink(road.path), "../dotfiles/tavrin_workspace.ini");
    EXPECT_EQ(ReadAll(road.target), "[TavrinTest][Data]\nValue=9\n") << "the file it leads to holds the new bytes";
    struct stat info {};
    ASSERT_EQ(::stat(road.target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the file keeps its permissions";
    EXPECT_EQ(Listing(road.dotfiles), "tavrin_workspace.ini") << "no temporary file, no lock file beside the target";
    EXPECT_EQ(Listing(road.config), "tavrin_workspace.ini tavrin_workspace.ini.lock") << "the lock beside the link";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(road.path.string() + ".lock")));
    g_linkedValue = 0;
    ASSERT_TRUE(LoadSettingsFile(road.path.string(), reason)) << reason;
    EXPECT_EQ(g_linkedValue, 9);
}

// Damage in the file a link leads to is kept aside beside that file, and the link stays a link.
TEST(SettingsLink, ADamagedFileBehindALinkIsKeptAsideWhereItLies) {
    LinkRoad road;
    const std::string damaged = std::string("[TavrinTest][Data]\nValue=3\0\n", 28);
    std::ofstream(road.target, std::ios::binary) << damaged;
    fs::create_symlink(road.target, road.path);
    g_linkedValue = 4;
    std::string reason;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(WriteSettingsFile(road.path.string(), reason)) << reason;
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("it was kept as \"" + road.target.string() + ".damaged\""), std::string::npos) << log;
    EXPECT_TRUE(fs::is_symlink(road.path));
    EXPECT_EQ(ReadAll(road.target.string() + ".damaged"), damaged);
    EXPECT_EQ(ReadAll(road.target), "[TavrinTest][Data]\nValue=4\n");
}

// A link that leads to nothing, to a FIFO or to a folder: not read, nothing written through it or in
// its place, and the reason names where it leads and what to do.
TEST(SettingsLink, ALinkToNoRegularFileIsNeitherReadNorWrittenThrough) {
    LinkRoad road;
    const fs::path fifo = road.dotfiles / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path gone = road.dotfiles / "gone.ini";
    struct Case { const char* name; fs::path to; std::string reason; };
    const Case kCases[] = {
        {"a link to nothing", gone,
         "It is a symbolic link to \"" + gone.string() +
             "\", where there is no file: put the settings file there, or point the link at it."},
        {"a link to a FIFO", fifo,
         "It is a symbolic link to \"" + fifo.string() +
             "\", which leads to a FIFO, not a regular file: point the link at the settings file."},
        {"a link to a folder", road.dotfiles,
         "It is a symbolic link to \"" + road.dotfiles.string() +
             "\", which leads to a folder, not a regular file: point the link at the settings file."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::create_symlink(c.to, road.path);
        const std::string dotfilesBefore = Listing(road.dotfiles);
        g_linkedValue = 6;
        std::string reason;
        EXPECT_FALSE(LoadSettingsFile(road.path.string(), reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(g_linkedValue, 6) << "nothing read";
        EXPECT_FALSE(WriteSettingsFile(road.path.string(), reason));
        EXPECT_TRUE(fs::is_symlink(road.path)) << "the link stays";
        EXPECT_EQ(Listing(road.dotfiles), dotfilesBefore) << "nothing made where it leads";
        fs::remove(road.path);
    }
}

// A link to a file whose read fails (an input or output error, as a network home folder gives now and
// then): not read, not written over, and the sentence names the link and the error.
int FailEveryRead(const char*) { return EIO; }

TEST(SettingsLink, ALinkToAFileThatDoesNotReadIsNotWrittenOver) {
    LinkRoad road;
    const std::string before = "[TavrinTest][Data]\nValue=5\n";
    std::ofstream(road.target, std::ios::binary) << before;
    fs::create_symlink(road.target, road.path);
    tavrin::files::SetWholeFileReadObserver(FailEveryRead);
    g_linkedValue = 6;
    std::string reason;
    EXPECT_FALSE(LoadSettingsFile(road.path.string(), reason));
    const std::string said = "It is a symbolic link to \"" + road.target.string() + "\". The disk reported an error.";
    EXPECT_EQ(reason, said);
    EXPECT_FALSE(WriteSettingsFile(road.path.string(), reason));
    EXPECT_EQ(reason, "The file there could not be read (" + said + "), so it is not written over until it can be.");
    tavrin::files::SetWholeFileReadObserver(nullptr);
    EXPECT_EQ(ReadAll(road.target), before);
    EXPECT_TRUE(fs::is_symlink(road.path));
}

}  // namespace
