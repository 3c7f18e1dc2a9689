// The real program in its workspace on an X server of the test's own (no window manager, no other
// program's window to take the pointer or the keyboard), driven through that server as a hand would:
// Esc held down over several frames and then let go. The Esc that closes the File menu (opened by a
// click), or that cancels the cover of a file chooser (the export of a picture, asked from the menu;
// the chooser a stand-in held up), held on, does nothing more: no exit question stands in the window
// (read from what the X server shows: its Save & Quit in gold). With nothing over the workspace the held
// Esc asks at once: the key is known to reach the program. Each program is then quit unsaved. Frames are counted from the
// program's own log (the developer route ":clock" says one line a frame); pictures of the open menus, as
// the X server shows them, are kept for a look.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_writer.h"
#include "tests/app/program_under_test.h"
#include "tests/app/program_window.h"
#include "tests/app/x_client.h"
#include "tests/platform/kept_for_a_look.h"
#include "tests/platform/private_x_server.h"
#include "tests/platform/stand_in_chooser.h"

namespace spent_keys_program {

using tavrin::testing::XClient;

// How long the program, drawn by the software renderer on a loaded machine, may take to show what it
// was asked for: minutes, so only a hang meets it.
constexpr double kProgramSeconds = 300.0;

// The program (its standard error, the log the test reads, in `errors`), ended when the test leaves it.
struct Program : tavrin::testing::ProgramWindow {
    // The frames drawn so far in the workspace, by its log.
    int32_t Frames() const {
        std::ifstream in(errors);
        int32_t frames = 0;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("[DevClock] ", 0) == 0) frames += 1;
        return frames;
    }
};

// True once `done` holds, false when the program ended or the bound passed first. Looks every 20 ms: a
// tighter loop would take the cores the program draws with.
template <typename F> bool WaitFor(Program& program, F done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kProgramSeconds);
    while (!done()) {
        if (!program.Running() || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Until `count` more frames have been drawn than now: each of them began after what the test sent
// through the X server before (sent and synced), and the frame before it polled that.
bool WaitFrames(Program& program, int32_t count) {
    const int32_t from = program.Frames();
    return WaitFor(program, [&] { return program.Frames() >= from + count; });
}

// What the X server shows of `window` (width x height), kept as a PNG for a look.
void KeepShown(const XClient& x, Window window, int width, int height, const std::string& name) {
    XImage* shown = x.image(x.display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
    ASSERT_NE(shown, nullptr) << "the X server did not give the window's picture";
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int col = 0; col < width; ++col) {
            const unsigned long pixel = shown->f.get_pixel(shown, col, y);
            uint8_t* to = &rgba[(static_cast<size_t>(y) * width + col) * 4];
            to[0] = static_cast<uint8_t>(pixel >> 16), to[1] = static_cast<uint8_t>(pixel >> 8);
            to[2] = static_cast<uint8_t>(pixel), to[3] = 255;
        }
    shown->f.destroy_image(shown);
    char message[256];
    const std::string path = tavrin::platform::testing::ForALook("spent_keys_pictures", name).string();
    EXPECT_TRUE(tavrin::platform::WritePng(path.c_str(), width, height, rgba.data(), message, sizeof message))
        << message;
}

// The pointer to (x, y) of `window`, then `frames` frames drawn.
bool PointAt(const XClient& x, Program& program, Window window, int atX, int atY, int32_t frames = 3) {
    int rootX = 0, rootY = 0;
    Window child = 0;
    if (!x.translate(x.display, window, DefaultRootWindow(x.display), atX, atY, &rootX, &rootY, &child)) return false;
    x.fakeMotion(x.display, -1, rootX, rootY, 0);
    x.sync(x.display, False);
    return WaitFrames(program, frames);
}

// The left button pressed, then let go, where the pointer is; a few frames drawn after each.
bool Click(const XClient& x, Program& program) {
    x.fakeButton(x.display, 1, True, 0);
    x.sync(x.display, False);
    if (!WaitFrames(program, 3)) return false;
    x.fakeButton(x.display, 1, False, 0);
    x.sync(x.display, False);
    return WaitFrames(program, 3);
}

// Whether the colour `now` (0xRRGGBB) is `before` darkened, as the cover's dimming darkens the light page.
bool Dimmed(long before, long now) {
    if (before < 0 || now < 0) return false;
    for (int shift = 0; shift <= 16; shift += 8)
        if (((before >> shift) & 255) < ((now >> shift) & 255) + 30) return false;
    return true;
}

enum Over { Over_Nothing = 0, Over_Menu, Over_Cover };

TEST(SpentKeysProgram, EscHeldFromAMenuOrACoverAsksNothing) {
    tavrin::platform::testing::PrivateXServer server;
    ASSERT_TRUE(server.Start()) << server.failure;
    // The test's own connection stays open throughout: the server ends when its last client leaves.
    XClient x;
    ASSERT_TRUE(x.Usable() && x.FakesInput() && x.FakesKeys()) << "libX11 or libXtst could not be opened";
    ASSERT_TRUE(x.Open(server.display.c_str())) << "the test's X server " << server.display << " refused the test";

    struct Case { const char* name; int32_t over; bool asks; };
    const Case kCases[] = {
        {"Esc held over the workspace asks at once", Over_Nothing, true},
        {"Esc held from the File menu's close asks nothing", Over_Menu, false},
        {"Esc held from the chooser's cover asks nothing", Over_Cover, false},
    };
    constexpr int32_t kHeldFrames = 8;
    constexpr int kWidth = 1280, kHeight = 720;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string pictures = c.over == Over_Cover ? "cover_" : "menu_";
        // The chooser, should the program start one: held up until the program ends it.
        tavrin::platform::testing::StandInChooser chooser("tavrin_spent_keys_chooser");
        chooser.Cancel(true);
        const std::string folder = tavrin::testing::RunningTestFolder("spent-keys") + "/" + std::to_string(c.over);
        std::filesystem::create_directories(folder + "/home");
        Program program;
        program.errors = folder + "/log.txt";
        // Under AddressSanitizer the driver's and X libraries' allocations kept for the process's life
        // would fail the exit status, which is read.
        const std::vector<std::string> texts = {
            "env", "-u", "XDG_CONFIG_HOME", "ASAN_OPTIONS=detect_leaks=0", "HOME=" + folder + "/home",
            "DISPLAY=" + server.display, "LIBGL_ALWAYS_SOFTWARE=1", "TAVRIN_SCENARIO=earth-orbit",
            "TAVRIN_DEV_WINDOW=" + std::to_string(kWidth) + "x" + std::to_string(kHeight),
            "TAVRIN_DEV_SCREEN=workspace:clock", "TAVRIN_DEV_CAPTURE=" + folder + "/never.png",
            "TAVRIN_DEV_CAPTURE_FRAMES=2000000000", tavrin::testing::kTavrinBinary};
        ASSERT_EQ(tavrin::testing::SpawnProgram(texts, program.errors, program.pid), 0);

        Window window = 0;
        ASSERT_TRUE(WaitFor(program, [&] {
            window = x.ProgramWindow(program.pid, XClient::Mapped::Only);
            XWindowAttributes seen{};
            return window != 0 && x.attributes(x.display, window, &seen) && seen.width == kWidth &&
                   seen.height == kHeight && program.Frames() >= 3;
        })) << "the workspace never showed at its size\n" << program.Errors();
        // The pointer over "File", the menu bar's first menu: with no window manager the keys go to the
        // window under it.
        ASSERT_TRUE(PointAt(x, program, window, 20, 10)) << program.Errors();
        if (c.over != Over_Nothing) {
            ASSERT_TRUE(Click(x, program)) << program.Errors();
            ASSERT_NO_FATAL_FAILURE(KeepShown(x, window, kWidth, kHeight, pictures + "file_menu.png"));
        }
        if (c.over == Over_Cover) {
            // File > Export > Picture of the Workspace (PNG)..., where this window size draws them.
            ASSERT_TRUE(PointAt(x, program, window, 45, 57)) << program.Errors();
            ASSERT_TRUE(PointAt(x, program, window, 300, 253)) << program.Errors();
            ASSERT_NO_FATAL_FAILURE(KeepShown(x, window, kWidth, kHeight, pictures + "export_menu.png"));
            // The cover dims the workspace in the frame after the chooser was asked: a blank of the timeline.
            const long light = x.ShownAt(window, 1150, 540);
            ASSERT_TRUE(Click(x, program)) << program.Errors();
            const int32_t clicked = program.Frames();
            const auto covered = [&] { return Dimmed(light, x.ShownAt(window, 1150, 540)); };
            ASSERT_TRUE(WaitFor(program, [&] { return covered() || program.Frames() > clicked + 60; }))
                << program.Errors();
            ASSERT_TRUE(covered()) << "the click did not cover the workspace with a chooser";
            ASSERT_TRUE(chooser.WaitUntilUp()) << "no chooser was started\n" << program.Errors();
            ASSERT_TRUE(WaitFrames(program, 3)) << program.Errors();
        }
        ASSERT_TRUE(x.SendKey(XK_Escape, true));
        // The cover's end, by the Esc: the program ends the held chooser.
        const bool coverEnded = c.over != Over_Cover || chooser.WaitUntilGone(kProgramSeconds);
        const bool held = WaitFrames(program, kHeldFrames);
        ASSERT_TRUE(x.SendKey(XK_Escape, false));
        ASSERT_TRUE(coverEnded) << "Esc did not end the chooser's cover\n" << program.Errors();
        ASSERT_TRUE(held) << "the program ended with Esc held\n" << program.Errors();
        ASSERT_TRUE(WaitFrames(program, 3)) << program.Errors();
        if (c.over != Over_Nothing) {
            ASSERT_NO_FATAL_FAILURE(KeepShown(x, window, kWidth, kHeight, pictures + "after_esc.png"));
        }

        // Whether the held Esc asked: the exit question's Save & Quit, drawn in gold, stands in the window.
        ASSERT_TRUE(WaitFrames(program, 6)) << program.Errors();
        int atX = 0, atY = 0;
        const bool asked = tavrin::testing::FindDiscardAndQuit(x, window, atX, atY);
        EXPECT_EQ(asked, c.asks) << program.Errors();
        // The engineer then quits unsaved: the close button opens the question (unless Esc did; a close
        // again keeps it), and its Discard & Quit is clicked.
        for (int32_t round = 0; program.Running() && round < 8; ++round) {
            if (tavrin::testing::FindDiscardAndQuit(x, window, atX, atY)) {
                ASSERT_TRUE(x.ClickAt(window, atX, atY));
            } else {
                ASSERT_TRUE(x.AskToClose(window));
                x.sync(x.display, False);
            }
            WaitFrames(program, 6);
        }
        EXPECT_FALSE(program.Running()) << "the program did not end once quit\n" << program.Errors();
        EXPECT_EQ(program.status, 0) << program.Errors();
    }
}

}  // namespace spent_keys_program
