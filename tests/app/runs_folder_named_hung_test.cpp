// A mission opened on a fresh home whose configuration folder does not answer (a network home whose
// server went away): the documents folder's name is not yet known, so its runs folder cannot be named
// on the window's thread. The mission opens and flies on the shell's real window, a run F archives in
// the first frames is shown at once, and no frame touches the held folder (the strict mode watches
// every one); once the disk answers, the runs folder is named beside the frame and the run lands in
// the documents folder the user-folders file names.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "files/run_store.h"
#include "platform/folders.h"
#include "tests/app/loop_window.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/require_display.h"
#include "tests/platform/scoped_environment.h"
#include "tests/window_thread/window_thread_watch.h"

using namespace tavrin;
namespace fs = std::filesystem;

namespace {

// The mission's frames: F once the run has flown; ~/.config let go some frames after, once the names
// were looked for; close requests (and again on the prompt) once the run's write has landed.
struct HeldNamesScript {
    GLFWwindow* window = nullptr;
    GLFWkeyfun keys = nullptr;  // the callback on top, as GLFW calls it for a key
    app::MissionRuntime* mission = nullptr;
    int32_t frame = 0;
    int32_t pressedAt = 0, letGoAt = 0;
    int32_t framesHeld = 0;          // frames drawn while ~/.config was held
    bool namedWhileHeld = false;     // the store had a runs folder while ~/.config was held
    bool shownWhileHeld = false;     // the run F archived was in the run history while held
    bool writeWaitedWhileHeld = false;
    std::string archived;            // the identity of the run F archived
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();

    bool Overdue() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count() >
               platform::testing::kHangSeconds;
    }
    void OnFrameStart() {
        frame += 1;
        const files::RunStore& runs = mission->runs;
        if (frame == 1) app::SetMissionPaused(*mission, false);
        if (letGoAt == 0) {
            if (!runs.runsFolder.empty()) namedWhileHeld = true;
            if (pressedAt == 0 && runs.currentRunFlown && runs.currentRun.duration > runs.currentRunStartTime) {
                archived = runs.currentRun.identity;
                keys(window, GLFW_KEY_F, 0, GLFW_PRESS, 0);
                keys(window, GLFW_KEY_F, 0, GLFW_RELEASE, 0);
                pressedAt = frame;
            }
            if (pressedAt != 0 && frame > pressedAt) {
                if (!runs.runs.empty() && runs.runs.back().identity == archived) shownWhileHeld = true;
                if (app::MissionRunsWriteOnItsWay(*mission)) writeWaitedWhileHeld = true;
            }
            if ((pressedAt != 0 && frame >= pressedAt + 30 && tavrin::testing::OpeningsHeldNow() >= 1) || Overdue()) {
                letGoAt = frame;
                tavrin::testing::HoldOpeningsUnder(nullptr);
            }
            return;
        }
        const bool landed = !mission->runsRead && !app::MissionRunsWriteOnItsWay(*mission) && !runs.runsFolder.empty();
        if (landed || Overdue()) app::testing::CloseAndQuitUnsaved(window);
    }
    void OnRendered() {
        if (letGoAt == 0) framesHeld += 1;
    }
};

}  // namespace

TEST(RunsFolderNamedHung, AMissionOpenedBeforeTheDocumentsFolderIsNamedFliesAndItsRunsLandThere) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_runs_named_hung", {"XDG_DOCUMENTS_DIR"});
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(loop.shell));
    // A home this process has not met (a repeated run too): its documents folder's name is not known.
    static std::atomic<int> homes{0};
    const fs::path home = loop.home.Path() / ("home-" + std::to_string(homes.fetch_add(1)));
    const fs::path config = home / ".config";
    fs::create_directories(config);
    std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    platform::testing::ScopedEnvironment environment;
    environment.Set("HOME", home.string());
    tavrin::testing::HoldOpeningsUnder(config.c_str());

    app::testing::NextMission next;
    HeldNamesScript script;
    script.window = loop.shell.window;
    script.mission = next.flown.get();
    script.keys = glfwSetKeyCallback(loop.shell.window, nullptr);
    glfwSetKeyCallback(loop.shell.window, script.keys);
    ASSERT_NE(script.keys, nullptr);
    const app::MissionLoopResult left = app::testing::RunScriptedMissionLoop(loop.shell, *next.flown, script, 1.0 / 30.0);
    tavrin::testing::HoldOpeningsUnder(nullptr);
    EXPECT_TRUE(left.quit);
    ASSERT_NE(script.pressedAt, 0) << "the run never flew";
    EXPECT_FALSE(script.Overdue()) << "the runs never landed, or the names were never looked for";
    EXPECT_EQ(script.framesHeld, script.letGoAt - 1) << "the mission's frames stopped while ~/.config was held";
    EXPECT_FALSE(script.namedWhileHeld) << "the runs folder was named while ~/.config was held";
    EXPECT_TRUE(script.shownWhileHeld) << "the run F archived was not shown while its folder had no name";
    EXPECT_TRUE(script.writeWaitedWhileHeld);
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";

    // Named beside the frame, in the documents folder the user-folders file names.
    const fs::path runsRoot = home / "Papers" / platform::kAppFolderName / platform::kRunsFolder;
    const std::string own = files::RunsPathIn(runsRoot, app::MissionRunsKey(*next.flown).c_str());
    EXPECT_EQ(next.flown->runs.runsFolder, own);
    const files::RunsFileRead read = files::ReadRunsFileApart(own);
    bool written = false;
    for (const files::RunRecord& run : read.disk.runs) written = written || run.identity == script.archived;
    EXPECT_TRUE(written) << "the run F archived is not in " << own << " " << read.problem;
    EXPECT_FALSE(fs::exists(home / "Documents")) << "the runs went to the default documents folder";
}
