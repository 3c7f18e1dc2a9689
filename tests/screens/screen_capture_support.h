// Running the real program under the test's X server on a screen chosen by the developer switches,
// and reading the picture it writes (in a folder of the test's own, then kept for a look under the
// build folder: tests/platform/kept_for_a_look.h).
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "tests/platform/capture_picture.h"
#include "tests/platform/kept_for_a_look.h"
#include "tests/platform/scoped_environment.h"

namespace tavrin::screens::testing {

using tavrin::testing::Picture;
using tavrin::testing::Pixel;
using tavrin::testing::ReadPng;
using tavrin::platform::testing::KeepCopyForALook;
using tavrin::platform::testing::ScratchFolder;

// A fresh folder `name` in the test's own scratch folder (copies of the program run at once), with a
// configuration folder in it: the program's home and settings, and the picture it captures.
inline std::string CaptureScratch(const platform::testing::ScratchFolder& scratch, const std::string& name) {
    const std::filesystem::path folder = scratch.Path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "config" / "Tavrin OVL");
    return folder.string();
}

struct ProgramRun { int exitCode; std::string errors; };

// The program at 1600 x 900 on `screen`, captured after 4 frames into `png`; home and settings in `folder`.
inline ProgramRun CaptureScreen(const std::string& folder, const std::string& screen, const std::string& png) {
    const std::string binary = std::string(TAVRIN_BINARY_DIR) + "/bin/tavrin_strict";  // with the strict mode
    const std::string capture = "TAVRIN_DEV_CAPTURE=" + png, screenVar = "TAVRIN_DEV_SCREEN=" + screen;
    const std::string home = "HOME=" + folder, config = "XDG_CONFIG_HOME=" + folder + "/config";
    const char* args[] = {"env", "-u", "TAVRIN_SCENARIO", home.c_str(), config.c_str(), "LIBGL_ALWAYS_SOFTWARE=1",
                          "ASAN_OPTIONS=detect_leaks=0", capture.c_str(), "TAVRIN_DEV_CAPTURE_FRAMES=4",
                          screenVar.c_str(), "TAVRIN_DEV_WINDOW=1600x900", binary.c_str(), nullptr};
    platform::ChildProcessOptions options{};
    options.timeoutSeconds = 600;  // only a hang meets it, however loaded the machine
    options.captureOutput = true;
    options.captureErrors = true;
    platform::ChildProcessResult result{};
    char message[256];
    platform::RunChildProcess(args, options, result, message, sizeof message);
    return {result.exited ? result.exitCode : -1, result.errorOutput};
}

}  // namespace tavrin::screens::testing
