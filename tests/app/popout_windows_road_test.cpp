// Two windows of the real program on one settings file (one home folder), each a process of its own
// under an X server of the test's own: window A pops out the craft's altitude, window B, started after
// it, pops out its speed, B quits, then A quits, each through its window's close (the close request the
// desktop sends opens the exit prompt, whose Discard & Quit is then clicked), so each saves its settings
// as the program does at its end. A window started again then shows both charts; one started again that
// closes the speed chart saves that soon and leaves the altitude alone, and so does the next start. The pop-outs are
// opened, and the charts shown read, through the developer route "workspace:popout" (app/dev_routes.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/app/program_under_test.h"
#include "tests/app/program_window.h"
#include "tests/app/x_client.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/private_x_server.h"
#include "tests/platform/require_display.h"

namespace {

using namespace tavrin::testing;
using tavrin::platform::testing::WaitUntil;
namespace fs = std::filesystem;

// The charts a new start of the program shows at its 40th frame (it then ends without saving).
std::string ShownAtARestart(const std::string& home, const std::string& name, const std::string& display) {
    ProgramWindow restart;
    const std::string picture = home + "/../" + name + ".png";
    StartProgram(restart, home, "", name, 40, picture, display);
    EXPECT_TRUE(WaitUntil([&] { return !restart.Running(); }, kProgramSeconds)) << name;
    EXPECT_EQ(restart.status, 0) << restart.Errors();
    return restart.Shown();
}

TEST(PopoutWindowsRoad, ThePopoutsOfTwoWindowsOfTheProgramEachStandWhicheverQuitsLast) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    // The clicks on a window's exit prompt go through the X server: on one shared with other programs
    // another window may stand where they land.
    tavrin::platform::testing::PrivateXServer server;
    ASSERT_TRUE(server.Start()) << server.failure;
    XClient x;
    ASSERT_TRUE(x.Usable() && x.FakesInput() && x.Open(server.display.c_str()))
        << "the X library, its test extension or the test's X server is not there";
    const std::string folder = tavrin::testing::RunningTestFolder("test-popout-windows");
    const std::string home = folder + "/home";
    fs::remove_all(home);
    fs::create_directories(home);

    ProgramWindow a, b;
    ASSERT_NO_FATAL_FAILURE(StartProgram(a, home, "Altitude", "a", 0, folder + "/a.png", server.display));
    ASSERT_NO_FATAL_FAILURE(WaitUntilShown(a, "Altitude"));
    ASSERT_NO_FATAL_FAILURE(StartProgram(b, home, "Speed", "b", 0, folder + "/b.png", server.display));
    // Window B shows its speed chart, and A's altitude too when A's save came before B's start.
    EXPECT_TRUE(WaitUntil([&] { return Holds(b.Shown(), "Speed") || !b.Running(); }, kProgramSeconds));
    ASSERT_TRUE(Holds(b.Shown(), "Speed")) << b.Errors();
    const std::string shownByB = b.Shown();
    ASSERT_NO_FATAL_FAILURE(QuitWorkspaceUnsaved(x, b));
    const std::string afterB = PopoutLinesOf(home);
    ASSERT_NO_FATAL_FAILURE(QuitWorkspaceUnsaved(x, a));
    const std::string afterA = PopoutLinesOf(home);
    const std::string restarted = ShownAtARestart(home, "restart-1", server.display);
    std::printf("[ popouts ] B showed: %s\n[ popouts ] file after B quit: %s\n[ popouts ] file after A quit: %s\n"
                "[ popouts ] a restart shows: %s\n",
                shownByB.c_str(), afterB.c_str(), afterA.c_str(), restarted.c_str());
    EXPECT_TRUE(Holds(afterA, "Popout=Altitude:")) << afterA;
    EXPECT_TRUE(Holds(afterA, "Popout=Speed:")) << afterA;
    ASSERT_TRUE(Holds(restarted, "Altitude") && Holds(restarted, "Speed")) << restarted;

    // A window started again closes the speed chart and quits: the altitude stays, the speed is gone,
    // and the next start shows the altitude alone.
    ProgramWindow c;
    const auto written = [&] { return fs::last_write_time(SettingsFileOf(home)); };
    const fs::file_time_type before = written();
    ASSERT_NO_FATAL_FAILURE(StartProgram(c, home, "Speed", "c", 0, folder + "/c.png", server.display));
    ASSERT_NO_FATAL_FAILURE(WaitUntilShown(c, "Altitude"));
    // Closing a pop-out saves the settings soon, while the window runs on (the chart was closed at the
    // mission's start: every save of this window since holds it closed).
    EXPECT_TRUE(WaitUntil([&] { return written() != before || !c.Running(); }, kProgramSeconds));
    EXPECT_TRUE(c.Running()) << c.Errors();
    EXPECT_FALSE(Holds(PopoutLinesOf(home), "Popout=Speed:")) << "saved while the window runs";
    ASSERT_NO_FATAL_FAILURE(QuitWorkspaceUnsaved(x, c));
    const std::string afterC = PopoutLinesOf(home);
    const std::string restartedAgain = ShownAtARestart(home, "restart-2", server.display);
    std::printf("[ popouts ] file after a third window closed the speed chart: %s\n[ popouts ] a restart shows: %s\n",
                afterC.c_str(), restartedAgain.c_str());
    EXPECT_TRUE(Holds(afterC, "Popout=Altitude:")) << afterC;
    EXPECT_FALSE(Holds(afterC, "Popout=Speed:")) << afterC;
    EXPECT_EQ(restartedAgain, "Altitude");
}

}  // namespace
