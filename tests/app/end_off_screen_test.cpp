// The window's end with the disk hung: from the engineer's quit on, the window never stands frozen on
// the screen. The program (its RunApplication, in a process of its own: this test program started
// again on the entry below, under the test's X server) opens at the launcher with every flush of its
// settings hung (the texture cache's own writes, another matter, are let through), and is closed as a
// desktop closes it. Its exit save then waits, the end's bound at most: by the time that wait begins
// the window is off the screen (the X server shows it unmapped), and the process ends without waiting
// for the flush, which is still held (for ten minutes) when it is gone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "app/run_application.h"
#include "platform/atomic_target.h"
#include "tests/app/program_window.h"
#include "tests/app/x_client.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/require_display.h"
#include "ui/settings_file.h"

using namespace tavrin;
using platform::testing::kHangSeconds;
using platform::testing::WaitUntil;

namespace {

constexpr const char* kChildHome = "TAVRIN_TEST_END_OFF_SCREEN_HOME";
constexpr const char* kEndWaits = "[EndTest] the end waits";
constexpr double kChildBoundSeconds = 2.0;

// Every flush but the texture cache's waits here, far longer than the test runs.
int HoldFlush(const std::string& path, int error) {
    if (path.find("/.cache/") != std::string::npos) return error;
    std::this_thread::sleep_for(std::chrono::seconds(600));
    return error;
}

// The end's clock: its first reading is the start of the window's end (SaveSettingsFileNow), which the
// test is told of, unbuffered.
double EndClockSaysItWaits() {
    static std::once_flag said;
    std::call_once(said, [] {
        const std::string line = std::string(kEndWaits) + "\n";
        (void)!::write(2, line.data(), line.size());
    });
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The child's part, played when the test below starts this program again as the child.
void PlayTheProgramAsTheChild() {
    platform::SetFileSyncObserver(HoldFlush);
    ui::SetExitSaveSeconds(kChildBoundSeconds);
    ui::SettingsEndClock clock;
    clock.now = EndClockSaysItWaits;
    ui::SetSettingsEndClock(clock);
    app::RunApplication();
    std::fprintf(stderr, "[EndTest] the end came back\n");
    std::fflush(stderr);
}

}  // namespace

TEST(EndOffScreen, AtTheLauncherWithFlushesHung) {
    if (std::getenv(kChildHome) != nullptr) return PlayTheProgramAsTheChild();
    TAVRIN_REQUIRE_GL_DISPLAY();
    tavrin::testing::XClient x;
    ASSERT_TRUE(x.Usable() && x.Open()) << "no X client library, or no X server";
    const std::string home = tavrin::testing::RunningTestFolder("end_off_screen") + "/home";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    tavrin::testing::ProgramWindow child;
    child.errors = home + "/../child.stderr.txt";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    ASSERT_EQ(tavrin::testing::SpawnProgram({"env", "-u", "XDG_CONFIG_HOME", "ASAN_OPTIONS=detect_leaks=0",
                                             "HOME=" + home, "LIBGL_ALWAYS_SOFTWARE=1", "TAVRIN_DEV_WINDOW=1280x720",
                                             std::string(kChildHome) + "=" + home, self,
                                             "--gtest_filter=EndOffScreen.AtTheLauncherWithFlushesHung"},
                                            child.errors, child.pid),
              0);
    ASSERT_TRUE(WaitUntil([&] { return x.ProgramWindow(child.pid, tavrin::testing::XClient::Mapped::Only) != 0 ||
                                       !child.Running(); },
                          kHangSeconds));
    ASSERT_TRUE(child.Running()) << child.Errors();
    // Closed as a desktop closes it, asked again until the end begins (a request in the launcher's first
    // frames may come before it listens).
    const bool endBegan = WaitUntil(
        [&] {
            if (child.Errors().find(kEndWaits) != std::string::npos) return true;
            if (const Window shown = x.ProgramWindow(child.pid)) x.AskToClose(shown);
            WaitUntil([&] { return child.Errors().find(kEndWaits) != std::string::npos; }, 0.25);
            return child.Errors().find(kEndWaits) != std::string::npos;
        },
        kHangSeconds);
    ASSERT_TRUE(endBegan) << child.Errors();
    // The end's wait begins only once the window is off the screen.
    EXPECT_EQ(x.ProgramWindow(child.pid, tavrin::testing::XClient::Mapped::Only), 0u)
        << "the window still stood on the screen when the end began to wait";
    // It ends with the flush still held, as a program that ended well does.
    ASSERT_TRUE(WaitUntil([&] { return !child.Running(); }, kHangSeconds)) << child.Errors();
    EXPECT_EQ(child.status, 0) << child.Errors();
    EXPECT_EQ(child.Errors().find("the end came back"), std::string::npos) << child.Errors();
    EXPECT_NE(child.Errors().find("may not be saved"), std::string::npos) << child.Errors();
}
