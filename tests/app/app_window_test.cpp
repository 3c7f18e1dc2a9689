// The real program under the test's X server (tools/test.sh starts Xvfb),
// driven by the developer switches: start-up lines, captures, the GL failure
// roads and their exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "tests/app/program_under_test.h"
#include "tests/platform/capture_picture.h"

namespace {

using tavrin::testing::Picture;
using tavrin::testing::Pixel;
using tavrin::testing::ReadPng;

using tavrin::testing::kTavrinBinary;
std::string AppWindowFolder() { return tavrin::testing::RunningTestFolder("test-app-window"); }

const char* const kNoLeakCheck = "ASAN_OPTIONS=detect_leaks=0";

struct ProgramRun { int exitCode; std::string out; std::string err; };

// Runs argv with standard error sent to a file (the child inherits descriptor 2).
ProgramRun RunProgram(const std::vector<const char*>& argv) {
    const std::string errPath = AppWindowFolder() + "/stderr.txt";
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = open(errPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    dup2(file, 2);
    close(file);
    std::vector<const char*> args = argv;
    args.push_back(nullptr);
    tavrin::platform::ChildProcessOptions options{};
    options.timeoutSeconds = 600;  // only a hang meets it, however loaded the machine
    options.captureOutput = true;
    tavrin::platform::ChildProcessResult result{};
    char message[256];
    tavrin::platform::RunChildProcess(args.data(), options, result, message, sizeof message);
    dup2(saved, 2);
    close(saved);
    std::ifstream in(errPath);
    std::stringstream err;
    err << in.rdbuf();
    return {result.exited ? result.exitCode : -1, result.output, err.str()};
}

// The lines of text that begin with the given tag, in order.
std::vector<std::string> LinesWith(const std::string& text, const std::string& start) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) lines.push_back(line);
    return lines;
}


std::string Env(const char* name, const std::string& value) { return std::string(name) + "=" + value; }

// The program under the strict mode, its caches in its home as the engineer's are: the GL driver keeps
// its shader cache there and reads and writes it on the window's thread from the first frame on (the
// one library call there the strict mode allows), and the launcher's frames run.
TEST(AppWindow, CapturesTheLauncherAndLogsTheContext) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    const std::string png = AppWindowFolder() + "/launcher.png";
    std::filesystem::remove(png);
    const std::string home = AppWindowFolder() + "/home";
    std::filesystem::remove_all(home + "/.cache");
    std::filesystem::create_directories(home);  // the driver makes the cache folder in a home that is there
    const std::string capture = Env("TAVRIN_DEV_CAPTURE", png), homeVar = Env("HOME", home);
    const std::string cacheVar = Env("XDG_CACHE_HOME", home + "/.cache");
    const ProgramRun run = RunProgram({"env", "-u", "TAVRIN_SCENARIO", "-u", "XDG_CONFIG_HOME", homeVar.c_str(),
                                cacheVar.c_str(), "LIBGL_ALWAYS_SOFTWARE=1", capture.c_str(),
                                "TAVRIN_DEV_CAPTURE_FRAMES=3", "TAVRIN_DEV_SCREEN=launcher", kTavrinBinary.c_str()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_directory(home + "/.cache/mesa_shader_cache"))
        << "the driver kept no shader cache in the home: the road above was not met";
    EXPECT_TRUE(LinesWith(run.err, "[RealWorld] Failed to load window icon").empty()) << run.err;
    // The context report on standard output, in order, nothing else there.
    const std::vector<std::string> out = LinesWith(run.out, "");
    ASSERT_EQ(out.size(), 5u) << run.out;
    EXPECT_EQ(out[0], "[Tavrin] Created OpenGL 3.3 Core Profile context window.");
    EXPECT_EQ(out[1].rfind("[OpenGL] Vendor: ", 0), 0u);
    EXPECT_EQ(out[2].rfind("[OpenGL] Renderer: ", 0), 0u);
    EXPECT_EQ(out[3].rfind("[OpenGL] Version: ", 0), 0u);
    EXPECT_EQ(out[4].rfind("[OpenGL] GLSL: ", 0), 0u);

    const Picture picture = ReadPng(png);
    ASSERT_EQ(picture.width, 1280);
    ASSERT_EQ(picture.height, 720);
    // White theme: the launcher's navigation column and its top bar (y 38..90)
    // are light, the status line ink.
    const unsigned char* page = Pixel(picture, 100, 600);
    EXPECT_GT(page[0], 240);
    const unsigned char* bar = Pixel(picture, 1000, 45);
    EXPECT_GT(bar[0], 240);
    const unsigned char* status = Pixel(picture, 640, 715);
    EXPECT_LT(status[0], 20);
    // Top row first: the menu bar (white) is at the top, the status line at the bottom.
    EXPECT_GT(Pixel(picture, 640, 2)[0], 240);
}

TEST(AppWindow, ScenarioSkipsTheLauncherAndKeepsTheDeveloperWindowSize) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    const std::string png = AppWindowFolder() + "/workspace.png";
    std::filesystem::remove(png);
    const std::string capture = Env("TAVRIN_DEV_CAPTURE", png), homeVar = Env("HOME", AppWindowFolder() + "/home");
    const ProgramRun run = RunProgram({"env", homeVar.c_str(), "LIBGL_ALWAYS_SOFTWARE=1", capture.c_str(),
                                "TAVRIN_DEV_CAPTURE_FRAMES=2", "TAVRIN_DEV_SCREEN=workspace", "TAVRIN_SCENARIO=earth-orbit",
                                "TAVRIN_DEV_WINDOW=1600x900", kTavrinBinary.c_str()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LinesWith(run.err, "[RealWorld] Running scenario: ").size(), 1u) << run.err;
    const Picture picture = ReadPng(png);
    EXPECT_EQ(picture.width, 1600);
    EXPECT_EQ(picture.height, 900);
}

TEST(AppWindow, FailedCaptureExitsOneWithTheReason) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    const std::string capture = Env("TAVRIN_DEV_CAPTURE", AppWindowFolder() + "/no/such/folder/x.png");
    const std::string homeVar = Env("HOME", AppWindowFolder() + "/home");
    const ProgramRun run = RunProgram({"env", homeVar.c_str(), "LIBGL_ALWAYS_SOFTWARE=1", capture.c_str(),
                                "TAVRIN_DEV_CAPTURE_FRAMES=1", "TAVRIN_SCENARIO=earth-orbit", kTavrinBinary.c_str()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(LinesWith(run.err, "[Tavrin] Developer capture failed: ").size(), 1u) << run.err;
}

TEST(AppWindow, NoDisplayEndsWithStatus255) {
    // GLFW unloads the X libraries it opened before it reports the failure, so
    // a sanitized build would blame their lost allocations on an unknown module.
    const ProgramRun run = RunProgram({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", kNoLeakCheck, kTavrinBinary.c_str()});
    EXPECT_EQ(run.exitCode, 255);
    const std::vector<std::string> lines = LinesWith(run.err, "");
    std::vector<std::string> ours;
    for (const std::string& line : lines)
        if (line.rfind("[GLFW]", 0) == 0 || line.rfind("GLFW", 0) == 0) ours.push_back(line);
    ASSERT_EQ(ours.size(), 3u) << run.err;
    EXPECT_EQ(ours[0].rfind("[GLFW] Error 65550: ", 0), 0u);
    EXPECT_EQ(ours[1], "GLFW init failed.");
    EXPECT_EQ(ours[2].rfind("GLFW initialization: GLFW error 65550: ", 0), 0u);
    EXPECT_TRUE(run.out.empty());
}

TEST(AppWindow, DriverBelowGl33TriesBothProfilesAndEndsWithStatus255) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    // Mesa told to offer OpenGL 2.1 only: a driver that cannot make either 3.3 context.
    const ProgramRun run = RunProgram({"env", "LIBGL_ALWAYS_SOFTWARE=1", "MESA_GL_VERSION_OVERRIDE=2.1",
                                       "MESA_GLSL_VERSION_OVERRIDE=120", kNoLeakCheck, kTavrinBinary.c_str()});
    EXPECT_EQ(run.exitCode, 255);
    const std::vector<std::string> ours = LinesWith(run.err, "[Tavrin]");
    ASSERT_EQ(ours.size(), 4u) << run.err;
    EXPECT_EQ(ours[0].rfind("[Tavrin] Failed to create OpenGL 3.3 Core Profile context window. GLFW error ", 0), 0u);
    EXPECT_EQ(ours[1], "[Tavrin] Retrying with OpenGL 3.3 Compatibility Profile.");
    EXPECT_EQ(ours[2].rfind("[Tavrin] Failed to create OpenGL 3.3 Compatibility Profile context window. GLFW error ", 0), 0u);
    EXPECT_EQ(ours[3], "[Tavrin] This renderer requires OpenGL 3.3 and GLSL 330. Update the GPU driver or run on "
                       "hardware that supports OpenGL 3.3.");
    const std::vector<std::string> last = LinesWith(run.err, "Failed to create window.");
    EXPECT_EQ(last.size(), 1u);
    EXPECT_TRUE(run.out.empty());
}

}  // namespace
