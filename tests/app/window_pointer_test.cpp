// The real program on an X server of the test's own, which runs no window manager: the interface fills
// its window (read from the picture the program captures) and a click sent through the X server where a
// button is drawn presses that button, at the window's first size and after the program resizes it.
// The click goes in whole while the program is stopped, as a starved program meets it: the motion, the
// press and the release all wait for the same frame.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "tests/app/program_under_test.h"
#include "tests/app/x_client.h"
#include "tests/platform/capture_picture.h"
#include "tests/platform/private_x_server.h"

namespace {

using tavrin::testing::Picture;
using tavrin::testing::Pixel;
using tavrin::testing::ReadPng;
using tavrin::testing::XClient;

using tavrin::testing::kTavrinBinary;
std::string WindowPointerFolder() { return tavrin::testing::RunningTestFolder("test-window-pointer"); }

// The program with the developer switches given, on the X server `display`, its home a folder of its
// own; its exit status, or -1 when it did not exit by itself within `timeoutSeconds`.
int RunProgram(const std::string& display, const std::string& home, const std::vector<std::string>& switches,
               int32_t timeoutSeconds) {
    std::vector<std::string> texts = {"env", "-u", "TAVRIN_SCENARIO", "-u", "XDG_CONFIG_HOME", "HOME=" + home,
                                      "DISPLAY=" + display, "LIBGL_ALWAYS_SOFTWARE=1"};
    texts.insert(texts.end(), switches.begin(), switches.end());
    texts.push_back(kTavrinBinary);
    std::vector<const char*> args;
    for (const std::string& text : texts) args.push_back(text.c_str());
    args.push_back(nullptr);
    tavrin::platform::ChildProcessOptions options{};
    options.timeoutSeconds = timeoutSeconds;
    options.discardOutput = true;
    options.discardErrors = true;
    tavrin::platform::ChildProcessResult result{};
    char message[256];
    tavrin::platform::RunChildProcess(args.data(), options, result, message, sizeof message);
    return result.exited ? result.exitCode : -1;
}

// The program started on the X server `display` with the switches given, its output discarded; its
// process id (env becomes the program), or -1.
pid_t StartProgram(const std::string& display, const std::string& home, const std::vector<std::string>& switches) {
    std::vector<std::string> texts = {"env", "-u", "TAVRIN_SCENARIO", "-u", "XDG_CONFIG_HOME", "HOME=" + home,
                                      "DISPLAY=" + display, "LIBGL_ALWAYS_SOFTWARE=1"};
    texts.insert(texts.end(), switches.begin(), switches.end());
    texts.push_back(kTavrinBinary);
    pid_t pid = -1;
    return tavrin::testing::SpawnProgram(texts, "/dev/null", pid) == 0 ? pid : -1;
}

bool Dark(const unsigned char* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; }
bool Gold(long rgb) {
    const long r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    return r > 170 && g > 110 && g < 180 && b < 100;
}
bool Gold(const unsigned char* p) { return Gold((long{p[0]} << 16) | (long{p[1]} << 8) | p[2]); }

// The longest run of gold in row y of the picture: its first and last column, or first -1.
void GoldRun(const Picture& picture, int y, int& first, int& last) {
    first = last = -1;
    for (int x = 0, start = -1; x <= picture.width; ++x) {
        const bool gold = x < picture.width && Gold(Pixel(picture, x, y));
        if (gold && start < 0) start = x;
        if (gold || start < 0) continue;
        if (x - start > last - first + 1 || first < 0) first = start, last = x - 1;
        start = -1;
    }
}

// What the launcher's picture shows: the width of its status line (ink from the left edge), the height
// the interface spans (the status line's foot less the top bar's offset: its "+ NEW MISSION" button, a
// gold run of at least 40 px, is centred 64 px below the interface's top) and that button's centre.
struct DrawnLauncher {
    int width = 0, height = 0;
    int buttonX = -1, buttonY = -1;
    int padX = -1;  // a column of the button left of its label
};

DrawnLauncher ReadLauncher(const Picture& picture) {
    DrawnLauncher drawn;
    const int foot = picture.height - 3;  // under the status line's text
    for (int x = 0; x < picture.width && Dark(Pixel(picture, x, foot)); ++x) drawn.width = x + 1;
    int bottom = -1;
    for (int y = picture.height - 1; y >= 0 && bottom < 0; --y)
        if (Dark(Pixel(picture, 4, y))) bottom = y + 1;
    // The button's top row, then down its left end (clear of its label) to its foot.
    int top = -1, left = -1;
    for (int y = 0; y < picture.height / 2 && top < 0; ++y) {
        int first = -1, last = -1;
        GoldRun(picture, y, first, last);
        if (first >= 0 && last - first + 1 >= 40) top = y, left = first + 3, drawn.buttonX = (first + last) / 2;
    }
    if (top < 0 || bottom < 0) {
        drawn.buttonX = -1;
        return drawn;
    }
    int lowest = top;
    while (lowest + 1 < picture.height && Gold(Pixel(picture, left, lowest + 1))) ++lowest;
    drawn.buttonY = (top + lowest) / 2;
    drawn.padX = left;
    drawn.height = bottom - (drawn.buttonY - 64);
    return drawn;
}

// The started program, ended when the test leaves it (continued first, should a failure leave it stopped).
struct StartedProgram {
    pid_t pid = -1;
    bool ended = false;

    // True once the program has ended (and is reaped).
    bool Ended() {
        int status = 0;
        if (!ended && pid > 0) ended = waitpid(pid, &status, WNOHANG) == pid;
        return ended;
    }
    ~StartedProgram() {
        if (pid <= 0 || Ended()) return;
        kill(pid, SIGCONT);
        kill(pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// True once `shown` holds, false when the program ended or `seconds` passed first. The test looks every
// 20 ms at what the X server shows; a tighter loop would take the cores the program draws with.
template <typename F> bool WaitUntilShown(StartedProgram& program, double seconds, F shown) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!shown()) {
        if (program.Ended() || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool Ink(long rgb) { return rgb >= 0 && ((rgb >> 16) & 255) < 40 && ((rgb >> 8) & 255) < 40 && (rgb & 255) < 40; }

struct Size { const char* name; int width, height; std::vector<std::string> switches; };

TEST(NoWindowManager, TheInterfaceFillsTheWindowAndAClickLandsWhereTheButtonIsDrawn) {
    tavrin::platform::testing::PrivateXServer server;
    ASSERT_TRUE(server.Start()) << server.failure;
    // The test's own connection stays open throughout: the server ends when its last client leaves.
    XClient x;
    ASSERT_TRUE(x.Usable() && x.FakesInput()) << "libX11 or libXtst could not be opened";
    ASSERT_TRUE(x.Open(server.display.c_str())) << "the test's X server " << server.display << " refused the test";
    const Size kSizes[] = {
        {"as the program opens it", 1280, 720, {}},
        {"resized by the program to 1500 x 840", 1500, 840, {"TAVRIN_DEV_WINDOW=1500x840"}},
    };
    for (const Size& size : kSizes) {
        SCOPED_TRACE(size.name);
        const std::string folder = WindowPointerFolder() + "/" + std::to_string(size.width);
        std::filesystem::create_directories(folder);
        // The launcher as drawn.
        const std::string launcherPng = folder + "/launcher.png";
        std::filesystem::remove(launcherPng);
        std::vector<std::string> switches = size.switches;
        switches.insert(switches.end(), {"TAVRIN_DEV_CAPTURE=" + launcherPng, "TAVRIN_DEV_CAPTURE_FRAMES=3",
                                         "TAVRIN_DEV_SCREEN=launcher"});
        // Minutes: only a hang meets them, however loaded the machine.
        ASSERT_EQ(RunProgram(server.display, folder + "/home", switches, 600), 0);
        const Picture picture = ReadPng(launcherPng);
        ASSERT_EQ(picture.width, size.width);
        ASSERT_EQ(picture.height, size.height);
        const DrawnLauncher drawn = ReadLauncher(picture);
        std::printf("[NoWindowManager] %s: window %d x %d, interface drawn %d x %d, NEW MISSION at (%d, %d)\n",
                    size.name, picture.width, picture.height, drawn.width, drawn.height, drawn.buttonX, drawn.buttonY);
        EXPECT_EQ(drawn.width, picture.width);
        EXPECT_NEAR(drawn.height, picture.height, 2);
        ASSERT_GE(drawn.buttonX, 0) << "no NEW MISSION button drawn";

        // The program again, uncaptured, as a user meets it: a click sent through the X server where NEW
        // MISSION is drawn opens the Composer, whose top bar the X server then shows in ink where the
        // launcher's is light.
        StartedProgram program;
        program.pid = StartProgram(server.display, folder + "/home2", size.switches);
        ASSERT_GT(program.pid, 0);
        Window window = 0;
        // Until the X server shows the button gold where the picture drew it, at the window's size.
        const bool shown = WaitUntilShown(program, 300, [&] {
            window = x.ProgramWindow(program.pid, XClient::Mapped::Only);
            XWindowAttributes seen{};
            return window != 0 && x.attributes(x.display, window, &seen) && seen.width == size.width &&
                   seen.height == size.height && Gold(x.ShownAt(window, drawn.padX, drawn.buttonY));
        });
        ASSERT_TRUE(shown) << "the X server never showed the launcher's NEW MISSION button"
                           << (program.Ended() ? " (the program ended)" : "");
        int rootX = 0, rootY = 0;
        Window child = 0;
        ASSERT_TRUE(x.translate(x.display, window, DefaultRootWindow(x.display), drawn.buttonX, drawn.buttonY, &rootX,
                                &rootY, &child));
        ASSERT_TRUE(x.OnTop(window, rootX, rootY)) << "the program's window is not where the click goes";
        ASSERT_FALSE(Ink(x.ShownAt(window, size.width / 2, 45))) << "the launcher's top bar already shows ink";
        // The whole click lands while the program is stopped (it has stopped once waitpid says so), so
        // that its next frame takes the motion, the press and the release together.
        int status = 0;
        ASSERT_EQ(kill(program.pid, SIGSTOP), 0);
        ASSERT_EQ(waitpid(program.pid, &status, WUNTRACED), program.pid);
        program.ended = !WIFSTOPPED(status);
        ASSERT_FALSE(program.ended) << "the program ended before the click";
        x.fakeMotion(x.display, -1, rootX, rootY, 0);
        x.fakeButton(x.display, 1, True, 0);
        x.fakeButton(x.display, 1, False, 0);
        x.sync(x.display, False);
        ASSERT_EQ(kill(program.pid, SIGCONT), 0);
        // The Composer's top bar is ink across the window's middle; the launcher's is light.
        const bool opened = WaitUntilShown(program, 300, [&] { return Ink(x.ShownAt(window, size.width / 2, 45)); });
        EXPECT_TRUE(opened) << "the click at (" << drawn.buttonX << ", " << drawn.buttonY
                            << ") of the window, where NEW MISSION is drawn, did not open the Composer"
                            << (program.Ended() ? " (the program ended)" : "");
    }
}

}  // namespace
