// The real program on an X server of the test's own, which runs no window manager: the interface fills
// its window (read from the picture the program captures) and a click sent through the X server where a
// button is drawn presses that button, at the window's first size and after the program resizes it.
// The click goes in whole while the program is stopped, as a starved program meets it: the motion, the
// press and the release all wait for the same frame.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;
#include <vector>

#include "platform/child_process.h"
#include "tests/app/program_under_test.h"
#include "tests/platform/capture_picture.h"
#include "tests/platform/private_x_server.h"

namespace {

using tavrin::testing::Picture;
using tavrin::testing::Pixel;
using tavrin::testing::ReadPng;

const std::string& kBinary = tavrin::testing::kTavrinBinary;
std::string ScratchFolder() { return tavrin::testing::RunningTestFolder("test-window-pointer"); }

// The program with the developer switches given, on the X server `display`, its home a folder of its
// own; its exit status, or -1 when it did not exit by itself within `timeoutSeconds`.
int RunProgram(const std::string& display, const std::string& home, const std::vector<std::string>& switches,
               int32_t timeoutSeconds) {
    std::vector<std::string> texts = {"env", "-u", "TAVRIN_SCENARIO", "-u", "XDG_CONFIG_HOME", "HOME=" + home,
                                      "DISPLAY=" + display, "LIBGL_ALWAYS_SOFTWARE=1"};
    texts.insert(texts.end(), switches.begin(), switches.end());
    texts.push_back(kBinary);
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
    texts.push_back(kBinary);
    std::vector<char*> args;
    for (std::string& text : texts) args.push_back(text.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int started = posix_spawnp(&pid, "env", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

// The X library and its test extension, opened at run time: the test sends the pointer's motion and
// button through the X server as a user's hand would, to whatever window lies under it. While it is
// open, an X error (the program's window gone between two requests) fails the request, not the process:
// the library's own handler would end the whole test program.
using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

struct XClient {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    Display* display = nullptr;
    template <typename F> F Find(void* library, const char* name) const {
        return library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
    }
    Display* (*open)(const char*) = Find<Display* (*)(const char*)>(x11, "XOpenDisplay");
    int (*close)(Display*) = Find<int (*)(Display*)>(x11, "XCloseDisplay");
    Status (*queryTree)(Display*, Window, Window*, Window*, Window**, unsigned int*) =
        Find<Status (*)(Display*, Window, Window*, Window*, Window**, unsigned int*)>(x11, "XQueryTree");
    Status (*fetchName)(Display*, Window, char**) = Find<Status (*)(Display*, Window, char**)>(x11, "XFetchName");
    int (*free)(void*) = Find<int (*)(void*)>(x11, "XFree");
    Status (*attributes)(Display*, Window, XWindowAttributes*) =
        Find<Status (*)(Display*, Window, XWindowAttributes*)>(x11, "XGetWindowAttributes");
    Bool (*translate)(Display*, Window, Window, int, int, int*, int*, Window*) =
        Find<Bool (*)(Display*, Window, Window, int, int, int*, int*, Window*)>(x11, "XTranslateCoordinates");
    XImage* (*image)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int) =
        Find<XImage* (*)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int)>(x11, "XGetImage");
    int (*sync)(Display*, Bool) = Find<int (*)(Display*, Bool)>(x11, "XSync");
    Atom (*internAtom)(Display*, const char*, Bool) = Find<Atom (*)(Display*, const char*, Bool)>(x11, "XInternAtom");
    int (*property)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                    unsigned char**) =
        Find<int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                     unsigned char**)>(x11, "XGetWindowProperty");
    int (*fakeMotion)(Display*, int, int, int, unsigned long) =
        Find<int (*)(Display*, int, int, int, unsigned long)>(xtst, "XTestFakeMotionEvent");
    int (*fakeButton)(Display*, unsigned int, Bool, unsigned long) =
        Find<int (*)(Display*, unsigned int, Bool, unsigned long)>(xtst, "XTestFakeButtonEvent");

    XErrorHandlerFn (*setErrorHandler)(XErrorHandlerFn) =
        Find<XErrorHandlerFn (*)(XErrorHandlerFn)>(x11, "XSetErrorHandler");
    XErrorHandlerFn formerHandler = nullptr;

    bool Usable() const {
        return setErrorHandler && open && close && queryTree && fetchName && free && attributes && translate && image && sync && internAtom && property &&
               fakeMotion && fakeButton;
    }
    bool Open(const std::string& name) {
        display = open(name.c_str());
        if (display) formerHandler = setErrorHandler(IgnoreXError);
        return display != nullptr;
    }
    ~XClient() {
        if (display && close) {
            close(display);
            setErrorHandler(formerHandler);
        }
        if (xtst) dlclose(xtst);
        if (x11) dlclose(x11);
    }

    // The mapped top-level window of process `pid` (its _NET_WM_PID), or 0.
    Window ProgramWindow(pid_t pid) const {
        Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!queryTree(display, root, &root, &parent, &children, &count)) return 0;
        const Atom pidAtom = internAtom(display, "_NET_WM_PID", False);
        Window found = 0;
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* value = nullptr;
            if (property(display, children[i], pidAtom, 0, 1, False, AnyPropertyType, &type, &format, &items, &after,
                         &value) != Success || value == nullptr)
                continue;
            const bool ours = format == 32 && items == 1 && *reinterpret_cast<unsigned long*>(value) == static_cast<unsigned long>(pid);
            free(value);
            XWindowAttributes seen{};
            if (ours && attributes(display, children[i], &seen) && seen.map_state == IsViewable) found = children[i];
        }
        if (children) free(children);
        return found;
    }

    // Whether the top-level window under the root point (x, y) is `window`.
    bool OnTop(Window window, int x, int y) const {
        int rx = 0, ry = 0;
        Window child = 0;
        const Window root = DefaultRootWindow(display);
        return translate(display, root, root, x, y, &rx, &ry, &child) && child == window;
    }

    // The colour the X server shows at (x, y) of `window`, as 0xRRGGBB; -1 when it cannot be read.
    long ShownAt(Window window, int x, int y) const {
        XImage* shown = image(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (shown == nullptr) return -1;
        const unsigned long pixel = shown->f.get_pixel(shown, 0, 0);
        shown->f.destroy_image(shown);
        return static_cast<long>(pixel & 0xFFFFFF);
    }
};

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
    ASSERT_TRUE(x.Usable()) << "libX11 or libXtst could not be opened";
    ASSERT_TRUE(x.Open(server.display)) << "the test's X server " << server.display << " refused the test";
    const Size kSizes[] = {
        {"as the program opens it", 1280, 720, {}},
        {"resized by the program to 1500 x 840", 1500, 840, {"TAVRIN_DEV_WINDOW=1500x840"}},
    };
    for (const Size& size : kSizes) {
        SCOPED_TRACE(size.name);
        const std::string folder = ScratchFolder() + "/" + std::to_string(size.width);
        std::filesystem::create_directories(folder);
        // The launcher as drawn.
        const std::string launcherPng = folder + "/launcher.png";
        std::filesystem::remove(launcherPng);
        std::vector<std::string> switches = size.switches;
        switches.insert(switches.end(), {"TAVRIN_DEV_CAPTURE=" + launcherPng, "TAVRIN_DEV_CAPTURE_FRAMES=3",
                                         "TAVRIN_DEV_SCREEN=launcher"});
        ASSERT_EQ(RunProgram(server.display, folder + "/home", switches, 120), 0);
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
        const bool shown = WaitUntilShown(program, 120, [&] {
            window = x.ProgramWindow(program.pid);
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
        const bool opened = WaitUntilShown(program, 120, [&] { return Ink(x.ShownAt(window, size.width / 2, 45)); });
        EXPECT_TRUE(opened) << "the click at (" << drawn.buttonX << ", " << drawn.buttonY
                            << ") of the window, where NEW MISSION is drawn, did not open the Composer"
                            << (program.Ended() ? " (the program ended)" : "");
    }
}

}  // namespace
