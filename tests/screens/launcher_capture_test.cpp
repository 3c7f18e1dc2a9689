// The real program under the test's X server, started on each launcher page
// through the developer switches with a settings file of recent missions; the
// pictures are written and show the launcher's frame (and are looked at).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "tests/platform/capture_picture.h"

namespace {

using tavrin::testing::HaveDisplay;
using tavrin::testing::Picture;
using tavrin::testing::Pixel;
using tavrin::testing::ReadPng;

const std::string kBinary = std::string(TAVRIN_BINARY_DIR) + "/bin/tavrin";

std::string Scratch(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(TAVRIN_BINARY_DIR) / "test-launcher-capture" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "config" / "Tavrin OVL");
    return folder.string();
}

struct ProgramRun { int exitCode; std::string errors; };

ProgramRun RunLauncher(const std::string& folder, const std::string& screen, const std::string& png) {
    const std::string capture = "TAVRIN_DEV_CAPTURE=" + png, screenVar = "TAVRIN_DEV_SCREEN=" + screen;
    const std::string home = "HOME=" + folder, config = "XDG_CONFIG_HOME=" + folder + "/config";
    const char* args[] = {"env", "-u", "TAVRIN_SCENARIO", home.c_str(), config.c_str(), "LIBGL_ALWAYS_SOFTWARE=1",
                          "ASAN_OPTIONS=detect_leaks=0", capture.c_str(), "TAVRIN_DEV_CAPTURE_FRAMES=4",
                          screenVar.c_str(), "TAVRIN_DEV_WINDOW=1600x900", kBinary.c_str(), nullptr};
    tavrin::platform::ChildProcessOptions options{};
    options.timeoutSeconds = 120;
    options.captureOutput = true;
    options.captureErrors = true;
    tavrin::platform::ChildProcessResult result{};
    char message[256];
    tavrin::platform::RunChildProcess(args, options, result, message, sizeof message);
    return {result.exited ? result.exitCode : -1, result.errorOutput};
}

const char kRecentSection[] =
    "[TavrinLauncher][Recent]\n"
    "Mission=1765000000|2|earth-orbit\n"
    "Report=/nowhere/report.html\n"
    "AsLeft=1|2461000.50000000|90000.000|2|1|3.250000|1|35.6800|139.7600\n"
    "Craft=Probe, Relay\n"
    "From=Built-in template\n"
    "Mission=1764900000|1|-\n"
    "Name=Gone mission\n"
    "File=/nowhere/gone.json\n"
    "Mission=1764800000|0|earth-moon\n"
    "\n";

TEST(LauncherCapture, EveryPageDrawsAndTheRecentListSurvives) {
    if (!HaveDisplay()) GTEST_SKIP() << "no X server";
    struct Case { const char* screen; const char* file; };
    const Case cases[] = {{"launcher", "welcome.png"}, {"launcher:recent", "recent.png"},
                          {"launcher:templates", "templates.png"}, {"launcher:docs", "docs.png"}};
    for (const Case& c : cases) {
        const std::string folder = Scratch(c.file);
        const std::string ini = folder + "/config/Tavrin OVL/tavrin_workspace.ini";
        std::ofstream(ini) << kRecentSection;
        const std::string png = folder + "/" + c.file;
        const ProgramRun run = RunLauncher(folder, c.screen, png);
        ASSERT_EQ(run.exitCode, 0) << c.screen << "\n" << run.errors;
        const Picture picture = ReadPng(png);
        ASSERT_EQ(picture.width, 1600) << c.screen;
        ASSERT_EQ(picture.height, 900) << c.screen;
        // White theme: the top bar is white with the gold "NEW MISSION" button, the
        // navigation column is the window colour, the status line is ink.
        EXPECT_GT(Pixel(picture, 1500, 50)[0], 240) << c.screen;
        EXPECT_LT(Pixel(picture, 800, 895)[0], 20) << c.screen;
        EXPECT_NEAR(Pixel(picture, 268, 700)[0], 244, 3) << c.screen;
    }
}

}  // namespace
