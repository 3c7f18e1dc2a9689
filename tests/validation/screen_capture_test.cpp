// The Validation Center in the real program under the test's X server: each developer route opens
// the screen on its page and captures it. The pictures stay in the build folder for a person to
// look at; the test checks a few pixels of each page's layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "tests/platform/capture_picture.h"
#include "tests/platform/kept_for_a_look.h"
#include "tests/platform/scoped_environment.h"

namespace {

using tavrin::testing::Picture;
using tavrin::testing::ReadPng;

// The brightest channel of a pixel: dark fills read low, the white page high.
int Brightness(const Picture& p, int x, int y) {
    const unsigned char* px = tavrin::testing::Pixel(p, x, y);
    return std::max({px[0], px[1], px[2]});
}

struct Capture { int exitCode; std::string errors; Picture picture; };

// The program's home and its capture in a folder of this process's own (copies of the program run at
// once); the picture is then kept for a look where it always stood.
Capture CaptureRoute(const std::string& route) {
    static const tavrin::platform::testing::ScratchFolder scratch("tavrin_validation_screen");
    const std::string page = route.substr(route.find(':') == std::string::npos ? 0 : route.find(':') + 1);
    const std::string name = (route == "validation" ? "start" : route.substr(11)) + ".png";
    const std::string folder = (scratch.Path() / page).string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string png = folder + "/" + name;
    const std::string binary = std::string(TAVRIN_BINARY_DIR) + "/bin/tavrin_strict";  // with the strict mode
    const std::string capture = "TAVRIN_DEV_CAPTURE=" + png, screen = "TAVRIN_DEV_SCREEN=" + route,
                      home = "HOME=" + folder + "/home";
    const char* args[] = {"env", "-u", "TAVRIN_SCENARIO", home.c_str(), "LIBGL_ALWAYS_SOFTWARE=1", capture.c_str(),
                          "TAVRIN_DEV_CAPTURE_FRAMES=4", screen.c_str(), "TAVRIN_DEV_WINDOW=1600x900",
                          binary.c_str(), nullptr};
    tavrin::platform::ChildProcessOptions options{};
    options.timeoutSeconds = 600;  // only a hang meets it, however loaded the machine
    options.discardOutput = true;
    options.captureErrors = true;
    tavrin::platform::ChildProcessResult result{};
    char message[256];
    tavrin::platform::RunChildProcess(args, options, result, message, sizeof message);
    if (std::filesystem::exists(png)) tavrin::platform::testing::KeepCopyForALook(png, "test-validation-screen/" + page, name);
    return {result.exited ? result.exitCode : -1, result.errorOutput, ReadPng(png)};
}

}  // namespace

TEST(ValidationScreenCapture, EveryPage) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    // Page content starts at y = 90 (content top) + 20 (tabs) + 46; the first metric card is the dark
    // highlighted one in both themes, the second a light card in the white theme.
    struct Case { const char* route; int darkX, darkY; int lightX, lightY; };
    const Case cases[] = {
        {"validation", 1560, 300, 390, 300},   // start page: the ISS sample card is dark, step 01 light
        {"validation:iss", 40, 258, 430, 258},  // benchmark page
        {"validation:forward", 40, 258, 430, 258},
        {"validation:nasa", 40, 258, 430, 258},
    };
    for (const Case& c : cases) {
        const Capture capture = CaptureRoute(c.route);
        ASSERT_EQ(capture.exitCode, 0) << c.route << "\n" << capture.errors;
        const Picture& p = capture.picture;
        ASSERT_EQ(p.width, 1600) << c.route;
        ASSERT_EQ(p.height, 900) << c.route;
        EXPECT_LT(Brightness(p, 600, 60), 30) << c.route << ": the top bar is ink in the white theme";
        EXPECT_LT(Brightness(p, c.darkX, c.darkY), 30) << c.route;
        EXPECT_GT(Brightness(p, c.lightX, c.lightY), 220) << c.route;
    }
}
