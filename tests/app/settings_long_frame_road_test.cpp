// Two windows on one settings file, each a process of its own: this test's window (A, the settings file
// on the program's road, tests/app/settings_road_fixture.h, with the program's shared sections) and the
// real program (B). A's save has read the file, and A's next frame lasts (a modal dialog, a stopped
// process, a machine far too busy): B starts meanwhile, opens its speed chart and quits. B's saves take
// the lock within their wait, whatever A's frame does, and B's exit save is not refused; once A's frames
// go on, A's save merges with the file as B left it: B's chart and A's mission are both kept.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "screens/recent/recent_missions.h"
#include "tests/app/program_window.h"
#include "tests/app/settings_road_fixture.h"
#include "tests/app/x_client.h"
#include "tests/platform/private_x_server.h"
#include "tests/platform/require_display.h"
#include "workspace/core/layout_settings.h"

namespace {

using namespace tavrin;
using namespace tavrin::app::testing;
using namespace tavrin::testing;

// The sections the program shares with its other windows (app/run_application.cpp): recent missions
// and pop-out lines.
bool TakeInProgramsShared(std::string_view diskText, std::string& problem) {
    const bool recent = screens::TakeInRecentFromSettings(diskText, problem);
    return workspace::TakeInLayoutFromSettings(diskText, problem) && recent;
}
void NoteProgramsSharedOnDisk(std::string_view text) {
    screens::NoteRecentSettingsOnDisk(text);
    workspace::NoteLayoutSettingsOnDisk(text);
}
constexpr ui::SharedSettings kProgramsShared{TakeInProgramsShared, NoteProgramsSharedOnDisk,
                                             screens::kRecentSettingsType};

using tavrin::testing::Holds;

TEST_F(SettingsFileRoad, AnotherProgramQuittingWhileThisWindowsFrameLastsSavesAndThisSaveMergesWithIt) {
    // B on an X server of the test's own: the click on its exit prompt goes through the X server, where
    // on one shared with other programs another window may stand.
    platform::testing::PrivateXServer server;
    ASSERT_TRUE(server.Start()) << server.failure;
    XClient x;
    ASSERT_TRUE(x.Usable() && x.FakesInput() && x.Open(server.display.c_str()))
        << "the X library, its test extension or the test's X server is not there";
    const std::string testFolder = RunningTestFolder("test-settings-long-frame");
    const std::string home = testFolder + "/home";
    fs::remove_all(home);
    fs::create_directories(fs::path(SettingsFileOf(home)).parent_path());
    Watch(SettingsFileOf(home));
    ui::UseSettingsFile(path.string(), kProgramsShared);
    Frames(3);
    FramesUntilSaved();
    ASSERT_FALSE(ui::SettingsSaveOnItsWay());

    // A mission flown in A: the save it asks for reads the file, and the frame that would merge it lasts.
    screens::AddRecentByKey(*launcher, "lunar-transfer", 2000);
    ImGui::MarkIniSettingsDirty();
    const int readsBefore = g_road.reads.load();
    for (int frame = 0; frame < 8 && g_road.reads.load() == readsBefore; ++frame) {
        Frames(1);
        ui::WaitForSettingsSaveBesideFrame();  // the save's read has landed, or no save started yet
    }
    ASSERT_EQ(g_road.reads.load(), readsBefore + 1) << "A's save read the file";
    ASSERT_TRUE(ui::SettingsSaveOnItsWay());

    // A's long frame: B starts, opens its speed chart, and quits.
    ProgramWindow b;
    ASSERT_NO_FATAL_FAILURE(StartProgram(b, home, "Speed", "b", 0, testFolder + "/b.png", server.display));
    ASSERT_NO_FATAL_FAILURE(WaitUntilShown(b, "Speed"));
    const auto closing = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(QuitWorkspaceUnsaved(x, b));
    const double closeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count();
    const std::string afterB = ReadAll(path);

    // A's frames go on: its save lands.
    FramesUntilSaved();
    EXPECT_FALSE(ui::SettingsSaveOnItsWay());
    const std::string afterBoth = ReadAll(path);
    std::string saidOfSettings;
    std::istringstream said(b.Errors());
    for (std::string line; std::getline(said, line);)
        if (line.rfind("[Tavrin] The settings file", 0) == 0) saidOfSettings += line + "\n";
    std::printf("[ long frame ] B closed and ended in %.2f s\n[ long frame ] B said of its settings: %s\n"
                "[ long frame ] the file after B:\n%s\n[ long frame ] the file after both:\n%s\n",
                closeSeconds, saidOfSettings.c_str(), afterB.c_str(), afterBoth.c_str());
    EXPECT_FALSE(Holds(b.Errors(), "could not be written")) << "B's save was refused\n" << b.Errors();
    EXPECT_TRUE(Holds(afterB, "Popout=Speed:")) << "B's exit save wrote its chart\n" << afterB;
    EXPECT_TRUE(Holds(afterBoth, "Popout=Speed:")) << "A's save wrote over B's chart\n" << afterBoth;
    EXPECT_TRUE(Holds(afterBoth, "Mission=2000|0|lunar-transfer")) << "A's mission\n" << afterBoth;
}

}  // namespace
