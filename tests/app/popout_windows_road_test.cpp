// Two windows of the real program on one settings file (one home folder), each a process of its own
// under the test's X server: window A pops out the craft's altitude, window B, started after it, pops
// out its speed, B quits, then A quits, each through its window's close (the close request the
// desktop sends: the first opens the exit prompt, the next quits), so each saves its settings as the
// program does at its end. A window started again then shows both charts; one started again that
// closes the speed chart saves that soon and leaves the altitude alone, and so does the next start. The pop-outs are
// opened, and the charts shown read, through the developer route "workspace:popout" (app/dev_routes.cpp).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/program_under_test.h"
#include "tests/app/x_client.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/require_display.h"

namespace {

using tavrin::platform::testing::WaitUntil;
using tavrin::testing::XClient;
namespace fs = std::filesystem;

// How long a window of the program, drawn by the software renderer on a loaded machine, may take to
// show what it was asked for or to end once asked to.
constexpr double kProgramSeconds = 180.0;

// One window of the program: its process, and its standard error in a file the test reads.
struct ProgramWindow {
    pid_t pid = -1;
    std::string errors;
    int status = -1;

    bool Running() {
        if (pid < 0) return false;
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) != pid) return true;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        pid = -1;
        return false;
    }
    ~ProgramWindow() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // The charts the window last said it shows ("Altitude Speed", "none"), "" before it said any.
    std::string Shown() const {
        std::ifstream in(errors);
        std::string shown;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("[DevPopouts] ", 0) == 0) shown = line.substr(13);
        return shown;
    }
    std::string Errors() const {
        std::ifstream in(errors);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// The program on Earth Orbit in `home`, with the pop-outs of `keys` ("Altitude", "Speed", "" for none)
// toggled at its start. `captureFrames` 0: it runs until it is closed; else it captures its window
// into `picture` at that frame and ends (without saving its settings).
void StartProgram(ProgramWindow& window, const std::string& home, const std::string& keys, const std::string& name,
                  int captureFrames, const std::string& picture) {
    window.errors = home + "/../" + name + ".stderr.txt";
    // The exit status is checked: under AddressSanitizer the driver's and X libraries' allocations kept
    // for the process's life (unloaded by then, so no suppression can name them) would fail it.
    std::vector<std::string> texts = {"env",
                                      "-u",
                                      "XDG_CONFIG_HOME",
                                      "ASAN_OPTIONS=detect_leaks=0",
                                      "HOME=" + home,
                                      "LIBGL_ALWAYS_SOFTWARE=1",
                                      "TAVRIN_SCENARIO=earth-orbit",
                                      "TAVRIN_DEV_WINDOW=1280x720",
                                      "TAVRIN_DEV_SCREEN=workspace:popout:" + keys,
                                      "TAVRIN_DEV_CAPTURE=" + picture,
                                      "TAVRIN_DEV_CAPTURE_FRAMES=" +
                                          std::to_string(captureFrames > 0 ? captureFrames : 2000000000),
                                      tavrin::testing::kTavrinBinary};
    const int started = tavrin::testing::SpawnProgram(texts, window.errors, window.pid);
    ASSERT_EQ(started, 0) << name;
}

// Waits until the window says it shows `shown`.
void WaitUntilShown(ProgramWindow& window, const std::string& shown) {
    EXPECT_TRUE(WaitUntil([&] { return window.Shown() == shown || !window.Running(); }, kProgramSeconds));
    ASSERT_EQ(window.Shown(), shown) << window.Errors();
}

// Closes the window as the engineer closes it from the desktop: a close request opens the exit prompt,
// the next one quits; asked again until the program has ended.
void CloseWindow(const XClient& x, ProgramWindow& window) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kProgramSeconds);
    while (window.Running() && std::chrono::steady_clock::now() < deadline) {
        const Window shown = x.ProgramWindow(window.pid);
        if (shown != 0) x.AskToClose(shown);
        WaitUntil([&] { return !window.Running(); }, 0.25);
    }
    ASSERT_FALSE(window.Running()) << "the program did not end once closed";
    EXPECT_EQ(window.status, 0) << window.Errors();
}

std::string SettingsFileOf(const std::string& home) { return home + "/.config/Tavrin OVL/tavrin_workspace.ini"; }

// The settings file's pop-out lines, in order, joined by " | ".
std::string PopoutLinesOf(const std::string& home) {
    std::ifstream in(SettingsFileOf(home));
    std::string lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Popout=", 0) == 0) lines += (lines.empty() ? "" : " | ") + line;
    return lines;
}

// The charts a new start of the program shows at its 40th frame (it then ends without saving).
std::string ShownAtARestart(const std::string& home, const std::string& name) {
    ProgramWindow restart;
    const std::string picture = home + "/../" + name + ".png";
    StartProgram(restart, home, "", name, 40, picture);
    EXPECT_TRUE(WaitUntil([&] { return !restart.Running(); }, kProgramSeconds)) << name;
    EXPECT_EQ(restart.status, 0) << restart.Errors();
    return restart.Shown();
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(PopoutWindowsRoad, ThePopoutsOfTwoWindowsOfTheProgramEachStandWhicheverQuitsLast) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    XClient x;
    ASSERT_TRUE(x.Usable() && x.Open()) << "the X library or the test's X server is not there";
    const std::string folder = tavrin::testing::RunningTestFolder("test-popout-windows");
    const std::string home = folder + "/home";
    fs::remove_all(home);
    fs::create_directories(home);

    ProgramWindow a, b;
    ASSERT_NO_FATAL_FAILURE(StartProgram(a, home, "Altitude", "a", 0, folder + "/a.png"));
    ASSERT_NO_FATAL_FAILURE(WaitUntilShown(a, "Altitude"));
    ASSERT_NO_FATAL_FAILURE(StartProgram(b, home, "Speed", "b", 0, folder + "/b.png"));
    // Window B shows its speed chart, and A's altitude too when A's save came before B's start.
    EXPECT_TRUE(WaitUntil([&] { return Holds(b.Shown(), "Speed") || !b.Running(); }, kProgramSeconds));
    ASSERT_TRUE(Holds(b.Shown(), "Speed")) << b.Errors();
    const std::string shownByB = b.Shown();
    ASSERT_NO_FATAL_FAILURE(CloseWindow(x, b));
    const std::string afterB = PopoutLinesOf(home);
    ASSERT_NO_FATAL_FAILURE(CloseWindow(x, a));
    const std::string afterA = PopoutLinesOf(home);
    const std::string restarted = ShownAtARestart(home, "restart-1");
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
    ASSERT_NO_FATAL_FAILURE(StartProgram(c, home, "Speed", "c", 0, folder + "/c.png"));
    ASSERT_NO_FATAL_FAILURE(WaitUntilShown(c, "Altitude"));
    // Closing a pop-out saves the settings soon, while the window runs on (the chart was closed at the
    // mission's start: every save of this window since holds it closed).
    EXPECT_TRUE(WaitUntil([&] { return written() != before || !c.Running(); }, kProgramSeconds));
    EXPECT_TRUE(c.Running()) << c.Errors();
    EXPECT_FALSE(Holds(PopoutLinesOf(home), "Popout=Speed:")) << "saved while the window runs";
    ASSERT_NO_FATAL_FAILURE(CloseWindow(x, c));
    const std::string afterC = PopoutLinesOf(home);
    const std::string restartedAgain = ShownAtARestart(home, "restart-2");
    std::printf("[ popouts ] file after a third window closed the speed chart: %s\n[ popouts ] a restart shows: %s\n",
                afterC.c_str(), restartedAgain.c_str());
    EXPECT_TRUE(Holds(afterC, "Popout=Altitude:")) << afterC;
    EXPECT_FALSE(Holds(afterC, "Popout=Speed:")) << afterC;
    EXPECT_EQ(restartedAgain, "Altitude");
}

}  // namespace
