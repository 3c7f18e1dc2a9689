// The settings file on the road the program takes (tests/app/settings_road_fixture.h).
//   - A start whose read of the file fails (EIO) begins from the defaults, but the save at exit does
//     not write them over the engineer's window places and preferences: the file is read in first,
//     and what the window changed meanwhile is kept with them.
//   - The launcher says so on its status line until the file has been read in.
//   - A settings file kept as a symbolic link to a file elsewhere is read and saved through the link,
//     which stays.
//   - Frames in which nothing changes neither read nor write the file; a save that fails is tried
//     again at the next change or at exit, not at every frame.
//   - The frames go on while a save's flush is held: the save is written beside them.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <sys/stat.h>

#include <imgui_internal.h>

#include "tests/platform/bounded_wait.h"
#include "tests/app/settings_road_fixture.h"
#include "tests/ui/settings_save_of_test.h"

namespace {

using namespace tavrin;
using namespace tavrin::app::testing;
constexpr const char* kWindowName = kRoadWindowName;
constexpr const ui::SharedSettings& kShared = kRoadShared;

TEST_F(SettingsFileRoad, AStartThatCouldNotReadTheFileKeepsItsPlacesAndPreferencesThroughTheExitSave) {
    std::ofstream(path, std::ios::binary) << kEngineersFile;
    g_road.readError = EIO;
    ::testing::internal::CaptureStderr();
    ui::UseSettingsFile(path.string(), kShared);
    Frames(3);
    FramesUntilSaved();
    EXPECT_EQ(ui::DarkThemeEnabled, 0) << "the defaults stand";
    EXPECT_TRUE(layout->toolWindows[workspace::ToolWindow_Explorer].open);
    // What the engineer changes in this run: the Inspector opened, a mission flown.
    layout->toolWindows[workspace::ToolWindow_Inspector].open = true;
    screens::AddRecentByKey(*launcher, "lunar-transfer", 2000);
    g_road.reads = 0;
    Change();
    EXPECT_EQ(g_road.reads, 1) << "the change's save was tried";
    EXPECT_EQ(ReadAll(path), kEngineersFile) << "a save while the file does not read writes nothing";

    g_road.readError = 0;  // the file reads again; the engineer quits
    ui::SaveSettingsFileNow();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[Tavrin] The settings file \"" + path.string() +
                       "\" could be read now; what it holds is taken in."),
              std::string::npos)
        << log;
    const std::string saved = ReadAll(path);
    EXPECT_NE(saved.find(std::string("[Window][") + kWindowName + "]\nPos=300,200\nSize=420,260\n"), std::string::npos)
        << saved;
    struct Line { const char* name; const char* line; };
    const Line kKept[] = {
        {"the theme", "\nTheme=1\n"},
        {"a closed window", "\nExplorer=0\n"},
        {"a width", "\nBrowserWidth=333.0\n"},
        {"this run's change", "\nInspector=1\n"},
        {"both missions", "\nMission=2000|0|lunar-transfer\n"},
        {"both missions", "\nMission=1000|1|earth-orbit\n"},
    };
    for (const Line& l : kKept) EXPECT_NE(saved.find(l.line), std::string::npos) << l.name << "\n" << saved;
    EXPECT_EQ(ui::DarkThemeEnabled, 1) << "the window took the engineer's theme";
    Frames(1);
    const ImGuiWindow* window = ImGui::FindWindowByName(kWindowName);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Pos.x, 300.0f);
    EXPECT_EQ(window->Pos.y, 200.0f);
    EXPECT_FALSE(fs::exists(path.string() + ".damaged")) << "a read that failed is no damage";
}

// Measured at the file layer: reads of the settings file and saves that reach their rename, and the
// file's own inode and change time.
TEST_F(SettingsFileRoad, FramesWithNothingChangedNeitherReadNorWriteTheFile) {
    std::ofstream(path, std::ios::binary) << kEngineersFile;
    ui::UseSettingsFile(path.string(), kShared);
    ASSERT_EQ(g_road.reads, 1) << "read once at start-up";
    Frames(3);  // the new window's place is saved
    FramesUntilSaved();
    g_road.renames = 0;
    Change();
    ASSERT_EQ(g_road.renames, 1) << "the change is saved";
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    g_road.reads = g_road.renames = 0;
    Frames(120);
    EXPECT_EQ(g_road.reads, 0);
    EXPECT_EQ(g_road.renames, 0);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was not replaced";
    EXPECT_TRUE(after.st_ctim.tv_sec == before.st_ctim.tv_sec && after.st_ctim.tv_nsec == before.st_ctim.tv_nsec);

    // A save that fails (the rename refused) is tried again at the next change or at exit, not at
    // every frame in between.
    g_road.renameError = EPERM;
    layout->toolWindows[workspace::ToolWindow_Plots].open = true;
    ::testing::internal::CaptureStderr();
    Change();
    EXPECT_EQ(g_road.renames, 1) << "the change's save was tried";
    g_road.reads = g_road.renames = 0;
    Frames(120);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_road.reads, 0);
    EXPECT_EQ(g_road.renames, 0);
    g_road.renameError = 0;
    ui::SaveSettingsFileNow();
    EXPECT_EQ(g_road.renames, 1);
    EXPECT_NE(ReadAll(path).find("\nPlots=1\n"), std::string::npos) << "written at exit";
}

// The launcher after a start whose read of the settings file failed: its status line says what could
// not be read and that the saved layout and preferences will be read in once it can be (whole over the
// line where the line cuts it); once a save has read the file in, it is gone and the launcher is ready.
TEST_F(SettingsFileRoad, TheLauncherSaysAnUnreadSettingsFileUntilItIsReadIn) {
    // A configuration folder named at some length: the sentence is longer than the line.
    Watch(folder / std::string(120, 'c') / "tavrin_workspace.ini");
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << kEngineersFile;
    g_road.readError = EIO;
    ::testing::internal::CaptureStderr();
    ui::UseSettingsFile(path.string(), kShared);
    const std::string said = "The settings file \"" + path.string() +
                             "\" could not be read: the saved layout and preferences will be read in once it can be. "
                             "The disk reported an error.";
    EXPECT_EQ(ui::UnreadSettingsSentence(), said);
    // Letters the status line draws are baked by the frames before the one read.
    LauncherFrames(3);
    PictureLauncher(shell.window, "launcher_unread_settings.png");
    const std::string whole = tavrin::testing::WithoutSpaces(said);
    LauncherStatusLine line = ReadLauncherStatusLine();
    EXPECT_NE(line.caption.find("NOTREAD"), std::string::npos) << line.caption;
    EXPECT_EQ(line.caption.find("READY"), std::string::npos) << line.caption;
    ASSERT_GT(line.text.size(), 40u) << line.text;
    EXPECT_EQ(whole.rfind(line.text, 0), 0u) << "the line shows a start of the sentence: " << line.text;
    EXPECT_LT(line.text.size(), whole.size()) << "the line is cut where it ends";
    // Whole over the line. The pointer is the script's: another program's on the shared X server (its
    // window mapped over this one, its focus) would otherwise move or clear the interface's mouse.
    const app::testing::ScriptedPointer pointer(shell.window);
    ASSERT_TRUE(pointer.enter != nullptr);
    pointer.enter(shell.window, GLFW_TRUE);
    int height = 0, width = 0;
    glfwGetWindowSize(shell.window, &width, &height);
    const float overX = 0.5f * static_cast<float>(width), overY = static_cast<float>(height) - 14.0f;
    const std::string tooltip = tavrin::testing::ReadOnceDrawn([&] { LauncherFrames(1, overX, overY); },
                                                               [] { return tavrin::testing::SpelledTooltip(); });
    EXPECT_EQ(tooltip, whole);
    PictureLauncher(shell.window, "launcher_unread_settings_hovered.png");
    LauncherFrames(1);

    // The file reads again, and is read in once it has stood still two seconds: the line no longer
    // speaks of it.
    g_road.readError = 0;
    Change();
    EXPECT_TRUE(FramesUntilReadIn());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ui::UnreadSettingsSentence(), "");
    LauncherFrames(3);
    PictureLauncher(shell.window, "launcher_settings_read.png");
    line = ReadLauncherStatusLine();
    EXPECT_NE(line.caption.find("READY"), std::string::npos) << line.caption;
    EXPECT_EQ(line.text.find("settingsfile"), std::string::npos) << line.text;
    EXPECT_EQ(ui::DarkThemeEnabled, 1) << "the engineer's theme was read in";
}

// A dotfile manager keeps the settings file elsewhere and links it in: the start reads it through the
// link (the launcher is ready, the engineer's theme taken), and a save replaces the file the link leads
// to, in its own folder, with the link kept.
TEST_F(SettingsFileRoad, ASettingsFileKeptAsALinkIsReadAndSavedThroughIt) {
    const fs::path dotfiles = folder / "dotfiles";
    fs::create_directories(dotfiles);
    const fs::path target = dotfiles / "tavrin_workspace.ini";
    std::ofstream(target, std::ios::binary) << kEngineersFile;
    fs::create_symlink(target, path);
    ::testing::internal::CaptureStderr();
    ui::UseSettingsFile(path.string(), kShared);
    EXPECT_EQ(ui::UnreadSettingsSentence(), "");
    EXPECT_EQ(ui::DarkThemeEnabled, 1) << "the engineer's theme read through the link";
    LauncherFrames(3);
    PictureLauncher(shell.window, "launcher_settings_link_read.png");
    const LauncherStatusLine line = ReadLauncherStatusLine();
    std::printf("[ LAUNCHER ] %s | %s\n", line.caption.c_str(), line.text.c_str());
    EXPECT_NE(line.caption.find("READY"), std::string::npos) << line.caption;
    EXPECT_EQ(line.caption.find("NOTREAD"), std::string::npos) << line.caption;

    screens::AddRecentByKey(*launcher, "lunar-transfer", 2000);
    Change();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("could not be written"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_symlink(path)) << "the link stays";
    EXPECT_EQ(fs::read_symlink(path), target);
    const std::string saved = ReadAll(target);
    std::printf("[ TARGET ] %s after the save:\n%s", target.c_str(), saved.c_str());
    for (const char* kept : {"\nMission=2000|0|lunar-transfer\n", "\nMission=1000|1|earth-orbit\n", "\nTheme=1\n",
                             "\nBrowserWidth=333.0\n", "]\nPos=300,200\nSize=420,260\n"})
        EXPECT_NE(saved.find(kept), std::string::npos) << kept << "\n" << saved;
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dotfiles)) entries += 1;
    EXPECT_EQ(entries, 1u) << "no temporary or lock file beside the target";
}

// The save's flush held by the test at the file layer's seam, on the program's own frame road: the
// frames go on (drawn and swapped) while the file still holds what it held, and the save lands at a
// later frame once the flush lets go. (A frame that waited for the flush would end the hold after a
// minute and find the file written.)
std::atomic<bool> g_holdFlush{false}, g_settingsFlushGaveUp{false};
std::atomic<int> g_flushes{0};
int HoldTheFlush(const std::string& target, int error) {
    if (target == g_road.watched) ui::testing::CountAndHoldTheFlush(g_flushes, g_holdFlush, g_settingsFlushGaveUp);
    return error;
}

TEST_F(SettingsFileRoad, TheFramesGoOnWhileASavesFlushIsHeld) {
    StartWithEngineersFile();
    const std::string before = ReadAll(path);
    g_road.renames = 0;
    g_flushes = 0;
    g_holdFlush = true;
    g_settingsFlushGaveUp = false;
    platform::SetFileSyncObserver(HoldTheFlush);
    screens::AddRecentByKey(*launcher, "lunar-transfer", 2000);
    ImGui::MarkIniSettingsDirty();
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration<double>(tavrin::platform::testing::kHangSeconds);
    while (g_flushes.load() == 0 && std::chrono::steady_clock::now() < until) Frames(1);
    ASSERT_EQ(g_flushes.load(), 1) << "the save reached its flush";
    Frames(30);
    EXPECT_FALSE(g_settingsFlushGaveUp.load()) << "a frame waited for the flush";
    EXPECT_EQ(ReadAll(path), before) << "written while its flush was held";
    EXPECT_EQ(g_road.renames, 0);
    g_holdFlush = false;
    FramesUntilSaved();
    platform::SetFileSyncObserver(nullptr);
    EXPECT_EQ(g_road.renames, 1);
    EXPECT_NE(ReadAll(path).find("\nMission=2000|0|lunar-transfer\n"), std::string::npos) << ReadAll(path);
}

}  // namespace
