// Test helper: one window of the real program, a process of its own under the test's X server, on a
// home folder of the test's: started on the developer route "workspace:popout" (app/dev_routes.cpp),
// which says the charts it shows on its standard error, and closed as the engineer closes it from the
// desktop, so it saves its settings as the program does at its end.
#pragma once
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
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

// The program on Earth Orbit in `home`, with the pop-outs of `keys` ("Altitude", "Speed", "" for none)
// toggled at its start. `captureFrames` 0: it runs until it is closed; else it captures its window
// into `picture` at that frame and ends (without saving its settings).
inline void StartProgram(ProgramWindow& window, const std::string& home, const std::string& keys,
                         const std::string& name, int captureFrames, const std::string& picture) {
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

// Closes the window as the engineer closes it from the desktop: a close request opens the exit prompt,
// the next one quits; asked again until the program has ended.
inline void CloseWindow(const XClient& x, ProgramWindow& window) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kProgramSeconds);
    while (window.Running() && std::chrono::steady_clock::now() < deadline) {
        const Window shown = x.ProgramWindow(window.pid);
        if (shown != 0) x.AskToClose(shown);
        platform::testing::WaitUntil([&] { return !window.Running(); }, 0.25);
    }
    ASSERT_FALSE(window.Running()) << "the program did not end once closed";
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
