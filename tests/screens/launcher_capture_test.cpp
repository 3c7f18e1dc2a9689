// The real program under the test's X server, started on each launcher page
// through the developer switches with a settings file of recent missions; the
// pictures are written and show the launcher's frame (and are looked at).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/screens/screen_capture_support.h"

namespace {

using namespace tavrin::screens::testing;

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
    TAVRIN_REQUIRE_GL_DISPLAY();
    struct Case { const char* screen; const char* file; };
    const Case cases[] = {{"launcher", "welcome.png"}, {"launcher:recent", "recent.png"},
                          {"launcher:templates", "templates.png"}, {"launcher:docs", "docs.png"}};
    const ScratchFolder scratch("tavrin_launcher_capture");
    for (const Case& c : cases) {
        const std::string folder = CaptureScratch(scratch, c.file);
        const std::string ini = folder + "/config/Tavrin OVL/tavrin_workspace.ini";
        std::ofstream(ini) << kRecentSection;
        const std::string png = folder + "/" + c.file;
        const ProgramRun run = CaptureScreen(folder, c.screen, png);
        ASSERT_EQ(run.exitCode, 0) << c.screen << "\n" << run.errors;
        KeepCopyForALook(png, std::string("test-launcher-capture/") + c.file, c.file);  // where it always stood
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
