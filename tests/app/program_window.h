// Test helper: one window of the real program, a process of its own under the test's X server, on a
// home folder of the test's: started on the developer route "workspace:popout" (app/dev_routes.cpp),
// which says the charts it shows on its standard error, and quit as the engineer quits it from the
// desktop, so it saves its settings as the program does at its end.
#pragma once
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/app/program_under_test.h"
#include "tests/app/x_client.h"
#include "tests/platform/bounded_wait.h"

namespace tavrin::testing {

// How long a window of the program, drawn by the software renderer on a loaded machine, may take to
// show what it was asked for or to end once asked to.
constexpr double kProgramSeconds = 180.0;

// Whether `text` holds `part`.
inline bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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

// The program on Earth Orbit in `home`, on the X server `display`, with the pop-outs of `keys`
// ("Altitude", "Speed", "" for none) toggled at its start. `captureFrames` 0: it runs until it is closed; else it captures its window
// into `picture` at that frame and ends (without saving its settings).
inline void StartProgram(ProgramWindow& window, const std::string& home, const std::string& keys,
                         const std::string& name, int captureFrames, const std::string& picture,
                         const std::string& display) {
    window.errors = home + "/../" + name + ".stderr.txt";
    // The exit status is checked: under AddressSanitizer the driver's and X libraries' allocations kept
    // for the process's life (unloaded by then, so no suppression can name them) would fail it.
    std::vector<std::string> texts = {"env",
                                      "-u",
                                      "XDG_CONFIG_HOME",
                                      "ASAN_OPTIONS=detect_leaks=0",
                                      "HOME=" + home,
                                      "DISPLAY=" + display,
                                      "LIBGL_ALWAYS_SOFTWARE=1",
                                      "TAVRIN_SCENARIO=earth-orbit",
                                      "TAVRIN_DEV_WINDOW=1280x720",
                                      "TAVRIN_DEV_SCREEN=workspace:popout:" + keys,
                                      "TAVRIN_DEV_CAPTURE=" + picture,
                                      "TAVRIN_DEV_CAPTURE_FRAMES=" +
                                          std::to_string(captureFrames > 0 ? captureFrames : 2000000000),
                                      kTavrinBinary};
    const int started = SpawnProgram(texts, window.errors, window.pid);
    ASSERT_EQ(started, 0) << name;
}

// Waits until the window says it shows `shown`.
inline void WaitUntilShown(ProgramWindow& window, const std::string& shown) {
    EXPECT_TRUE(platform::testing::WaitUntil([&] { return window.Shown() == shown || !window.Running(); },
                                             kProgramSeconds));
    ASSERT_EQ(window.Shown(), shown) << window.Errors();
}

// Where the window shows the exit prompt's Discard & Quit: beside its Save & Quit, the one button of the
// prompt in the gold of a chosen toggle (hovered or not), found as the rows near the middle of the
// window that hold a long run of it. False while the prompt is not shown.
inline bool FindDiscardAndQuit(const XClient& x, Window shown, int& px, int& py) {
    XWindowAttributes seen{};
    if (!x.attributes(x.display, shown, &seen) || seen.width < 400 || seen.height < 200) return false;
    const std::vector<uint32_t> rgb = x.ShownIn(shown, 0, 0, seen.width, seen.height);
    if (rgb.size() != static_cast<size_t>(seen.width) * static_cast<size_t>(seen.height)) return false;
    const auto gold = [](uint32_t c) { return c == 0xC8922A || c == 0xB88626; };  // ui::kGold, kGoldHovered
    int top = -1, bottom = -1, left = seen.width, right = -1;
    for (int row = seen.height / 4; row < seen.height * 3 / 4; ++row) {
        int run = 0;
        for (int column = seen.width / 4; column < seen.width * 3 / 4; ++column) {
            run = gold(rgb[static_cast<size_t>(row) * seen.width + column]) ? run + 1 : 0;
            if (run < 100) continue;
            if (top < 0) top = row;
            bottom = row;
            left = std::min(left, column - run + 1);
            right = std::max(right, column);
        }
    }
    if (top < 0) return false;
    px = right + 12 + (right - left + 1) / 2;
    py = (top + bottom) / 2;
    return true;
}

// Quits the program's workspace unsaved as the engineer does from the desktop: a close request opens
// "Exit Tavrin" (a close again keeps it), and its Discard & Quit is clicked where the window shows it;
// asked again until the program has ended. The click goes through the X server to what is on top there:
// the program's window must stand alone where the prompt is, as on an X server of the test's own.
inline void QuitWorkspaceUnsaved(const XClient& x, ProgramWindow& window) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kProgramSeconds);
    while (window.Running() && std::chrono::steady_clock::now() < deadline) {
        const Window shown = x.ProgramWindow(window.pid);
        int px = 0, py = 0;
        if (shown != 0 && FindDiscardAndQuit(x, shown, px, py)) {
            x.ClickAt(shown, px, py);
            platform::testing::WaitUntil([&] { return !window.Running(); }, 2.0);
        } else {
            if (shown != 0) x.AskToClose(shown);
            platform::testing::WaitUntil([&] { return !window.Running(); }, 0.5);
        }
    }
    ASSERT_FALSE(window.Running()) << "the program did not end once quit";
    EXPECT_EQ(window.status, 0) << window.Errors();
}

inline std::string SettingsFileOf(const std::string& home) {
    return home + "/.config/Tavrin OVL/tavrin_workspace.ini";
}

// The settings file's pop-out lines, in order, joined by " | ".
inline std::string PopoutLinesOf(const std::string& home) {
    std::ifstream in(SettingsFileOf(home));
    std::string lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Popout=", 0) == 0) lines += (lines.empty() ? "" : " | ") + line;
    return lines;
}

}  // namespace tavrin::testing
