// The real program under the test's X server, opened on Composer steps through the developer
// switches (an empty draft takes the station preset); the pictures are written and looked at.
#include <gtest/gtest.h>

#include "tests/screens/screen_capture_support.h"

namespace tavrin::screens::testing {
namespace {

TEST(ComposerCapture, StepsDrawWithTheStationPreset) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    struct Case { const char* screen; const char* file; };
    const Case kCases[] = {{"composer:2", "environment.png"}, {"composer:3:model", "vehicles_model.png"}};
    const ScratchFolder scratch("tavrin_composer_capture");
    for (const Case& c : kCases) {
        const std::string folder = CaptureScratch(scratch, c.file);
        const std::string png = folder + "/" + c.file;
        const ProgramRun run = CaptureScreen(folder, c.screen, png);
        ASSERT_EQ(run.exitCode, 0) << c.screen << "\n" << run.errors;
        KeepCopyForALook(png, std::string("test-composer-capture/") + c.file, c.file);  // where it always stood
        const Picture picture = ReadPng(png);
        ASSERT_EQ(picture.width, 1600) << c.screen;
        ASSERT_EQ(picture.height, 900) << c.screen;
        // White theme: the rail in the window colour (0.957, 0.949, 0.933), the top bar ink, and the
        // gold CONTINUE button in the footer's right end.
        const unsigned char* rail = Pixel(picture, 100, 700);
        EXPECT_NEAR(rail[0], 244, 3) << c.screen;
        EXPECT_NEAR(rail[2], 238, 3) << c.screen;
        EXPECT_LT(Pixel(picture, 800, 45)[0], 20) << c.screen;
        const unsigned char* button = Pixel(picture, 1600 - 12 - 10, 900 - 28 - 52 + 26);
        EXPECT_NEAR(button[0], 200, 4) << c.screen;
        EXPECT_NEAR(button[1], 146, 4) << c.screen;
        EXPECT_NEAR(button[2], 42, 4) << c.screen;
    }
}

}  // namespace
}  // namespace tavrin::screens::testing
