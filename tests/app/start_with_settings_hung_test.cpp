// The program's start on a home folder whose settings folder does not answer (a network home whose
// server went away). The program (its RunApplication, in a process of its own: this test program
// started again on the entry below, under the test's X server) reads every file in ~/.config on a disk
// held from the start, far longer than the test runs; the engineer's file there asks for the dark
// theme. The launcher draws all the same, with the defaults (its light page shown by the X server), and
// a close request as a desktop sends one ends the program with the read still held, the file as it was
// and nothing made beside it. A read the window's thread made itself is said by the child, and fails
// the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/run_application.h"
#include "tests/app/file_bytes.h"
#include "tests/app/program_window.h"
#include "tests/app/settings_start_read_held.h"
#include "tests/app/x_client.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/require_display.h"

using namespace tavrin;
using platform::testing::kHangSeconds;
using platform::testing::WaitUntil;

namespace {

constexpr const char* kHungChildHome = "TAVRIN_TEST_START_SETTINGS_HUNG_HOME";
const std::string kDarkFile = "[TavrinWorkspace][Layout]\nExplorer=0\nTheme=1\n\n"
                              "[TavrinLauncher][Recent]\nMission=1000|1|earth-orbit\n\n";

// The child's part: every read in its settings folder held from before the window opens.
void PlayTheProgramAsTheChild(const std::string& home) {
    app::testing::StartReadHeld held(home + "/.config/");
    app::RunApplication();
    std::fprintf(stderr, "[StartTest] the end came back\n");
    std::fflush(stderr);
}

using tavrin::app::testing::ReadAll;

}  // namespace

TEST(StartWithSettingsHung, TheLauncherDrawsAndACloseEndsTheProgramAtOnce) {
    if (const char* home = std::getenv(kHungChildHome)) return PlayTheProgramAsTheChild(home);
    TAVRIN_REQUIRE_GL_DISPLAY();
    tavrin::testing::XClient x;
    ASSERT_TRUE(x.Usable() && x.Open()) << "no X client library, or no X server";
    const std::string home = tavrin::testing::RunningTestFolder("start_settings_hung") + "/home";
    const std::filesystem::path settingsFolder = home + "/.config/Tavrin OVL";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(settingsFolder);
    std::ofstream(settingsFolder / "tavrin_workspace.ini", std::ios::binary) << kDarkFile;
    tavrin::testing::ProgramWindow child;
    child.errors = home + "/../child.stderr.txt";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    ASSERT_EQ(tavrin::testing::SpawnProgram({"env", "-u", "XDG_CONFIG_HOME", "ASAN_OPTIONS=detect_leaks=0",
                                             "HOME=" + home, "LIBGL_ALWAYS_SOFTWARE=1", "TAVRIN_DEV_WINDOW=1280x720",
                                             std::string(kHungChildHome) + "=" + home, self,
                                             "--gtest_filter=StartWithSettingsHung.*"},
                                            child.errors, child.pid),
              0);
    Window shown = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            shown = x.ProgramWindow(child.pid, tavrin::testing::XClient::Mapped::Only);
            return shown != 0 || !child.Running();
        },
        kHangSeconds));
    ASSERT_TRUE(child.Running()) << child.Errors();
    // The launcher's light page (the defaults: the file's dark theme is not read) stands in the window.
    const auto red = [&](int px, int py) { const long c = x.ShownAt(shown, px, py); return c < 0 ? -1 : (c >> 16) & 0xff; };
    // The launcher's first frames may show its page before its status line has its place: the two are
    // waited for together.
    EXPECT_TRUE(WaitUntil([&] { return (red(100, 600) > 240 && red(640, 715) < 20) || !child.Running(); }, kHangSeconds))
        << "the launcher never drew its page and its status line";
    // Closed as a desktop closes it, asked again until it ends (a request in the launcher's first
    // frames may come before it listens).
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (!child.Running()) return true;
            if (const Window open = x.ProgramWindow(child.pid)) x.AskToClose(open);
            WaitUntil([&] { return !child.Running(); }, 0.25);
            return !child.Running();
        },
        kHangSeconds))
        << child.Errors();
    const std::string errors = child.Errors();
    EXPECT_EQ(child.status, 0) << errors;
    EXPECT_EQ(errors.find("[StartTest] the end came back"), std::string::npos) << "it ended without its teardown\n"
                                                                                << errors;
    EXPECT_NE(errors.find("it was still being read when the window closed, so nothing is written over it."),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("[HeldRead] the window's thread read"), std::string::npos) << errors;
    EXPECT_EQ(ReadAll(settingsFolder / "tavrin_workspace.ini"), kDarkFile);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(settingsFolder)) files += 1;
    EXPECT_EQ(files, 1u) << "nothing made beside the file (no lock, no temporary)";
}
