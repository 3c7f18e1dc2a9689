// The configuration folder of a home whose server went away (~/.config holds every opening, on every
// thread, from the start): on the shell's real window under the test's X server the Recent Missions
// page draws on and names the Scenarios folder in words until the documents folder's name is found;
// a mission opened from there flies while its assistant says it is reading its settings, and takes
// them in once the disk answers. The strict mode watches every frame, and a frame that would have
// waited on the held folder is noted.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/mission_assist.h"
#include "app/mission_loop.h"
#include "app/mission_runtime.h"
#include "platform/folders.h"
#include "platform/window_thread_mark.h"
#include "screens/launcher/launcher.h"
#include "screens/launcher/launcher_window.h"
#include "tests/app/loop_window.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/require_display.h"
#include "tests/platform/scoped_environment.h"
#include "tests/window_thread/window_thread_watch.h"
#include "ui/ui_frame.h"

using namespace tavrin;

namespace {

// The Recent Missions page, one frame on the program's own frame road.
struct RecentPage {
    screens::LauncherState state{};
    screens::LauncherScreenState screen;
    screens::LauncherResult result;
    GLFWwindow* window = nullptr;

    explicit RecentPage(GLFWwindow* shellWindow) : window(shellWindow) {
        screens::InitLauncherState(state);
        screens::InitLauncherScreenState(screen);
        screen.currentPage = screens::LauncherPage_Recent;
        screens::InitLauncherResult(result);
    }
    void Frame() {
        ui::BeginUiFrame();
        {
            const platform::OwnCodeOnWindowThread mark;  // the program's own code: its frame
            screens::DrawLauncher(window, state, screen, result);
        }
        ui::EndUiFrame(window, nullptr);
    }
};

// The mission's frames with ~/.config held until `letGoAt`; then close requests, and again on the
// prompt: quit.
struct MissionFrames {
    GLFWwindow* window = nullptr;
    int32_t frame = 0;
    int32_t letGoAt = 45;
    int32_t framesHeld = 0;  // frames rendered while ~/.config held

    void OnFrameStart() {
        frame += 1;
        if (frame == letGoAt) tavrin::testing::HoldOpeningsUnder(nullptr);
        // Some frames after: the settings' read, let go, has long come back (none is left to its thread).
        if (frame > letGoAt + 15) app::testing::CloseAndQuitUnsaved(window);
    }
    void OnRendered() {
        if (frame < letGoAt) framesHeld += 1;
    }
};

}  // namespace

TEST(ConfigHung, RecentMissionsDrawsOnAndAMissionFliesWhileTheAssistantReadsItsSettings) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_config_hung", {"XDG_DOCUMENTS_DIR", "TAVRIN_ASSIST_PROVIDER",
                                                                     "TAVRIN_ASSIST_API_KEY", "TAVRIN_ASSIST_MODEL"});
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(loop.shell));
    const std::filesystem::path config = loop.home.Path() / ".config";
    std::filesystem::create_directories(config);
    tavrin::testing::HoldOpeningsUnder(config.c_str());

    // Recent Missions, frame after frame, while the documents folder's name cannot be read.
    RecentPage page(loop.shell.window);
    for (int frame = 0; frame < 30; ++frame) page.Frame();
    std::filesystem::path known;
    EXPECT_FALSE(platform::KnownDocumentsFolder(platform::kScenariosFolder, known)) << known;
    EXPECT_NE(screens::SavedMissionsNote().find("\"Tavrin OVL/Scenarios\" folder of your documents folder"),
              std::string::npos);
    EXPECT_TRUE(tavrin::testing::WaitForAHeldOpening())
        << "the documents folder's name was never looked for";
    // Once the disk answers, the name is found beside the frame and the page names the folder.
    tavrin::testing::HoldOpeningsUnder(nullptr);
    EXPECT_TRUE(platform::testing::WaitUntil(
        [&] {
            page.Frame();
            return platform::KnownDocumentsFolder(platform::kScenariosFolder, known);
        },
        platform::testing::kHangSeconds));
    EXPECT_EQ(known, loop.home.Path() / "Documents" / platform::kAppFolderName / platform::kScenariosFolder);
    EXPECT_FALSE(std::filesystem::exists(loop.home.Path() / "Documents")) << "looking at the page made a folder";

    // A mission opened with ~/.config held again (its assistant's settings are read there): it flies.
    tavrin::testing::HoldOpeningsUnder(config.c_str());
    {
        app::testing::NextMission next;
        MissionFrames script;
        script.window = loop.shell.window;
        const app::MissionLoopResult left =
            app::testing::RunScriptedMissionLoop(loop.shell, *next.flown, script, 1.0 / 30.0);
        EXPECT_TRUE(left.quit);
        EXPECT_EQ(script.framesHeld, script.letGoAt - 1) << "the mission's frames stopped while ~/.config held";
    }
    tavrin::testing::HoldOpeningsUnder(nullptr);
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
}

// The assistant's settings on a ~/.config that does not answer: the mission's start does not wait for
// them; until they land the assistant says it is reading them, and it starts once they do.
TEST(ConfigHung, TheAssistantSaysItIsReadingItsSettingsUntilTheyLand) {
    platform::testing::ScratchFolder home("tavrin_assist_config_hung");
    platform::testing::ScopedEnvironment environment;
    environment.Set("HOME", home.Path().string());
    for (const char* name : {"XDG_CONFIG_HOME", "TAVRIN_ASSIST_PROVIDER", "TAVRIN_ASSIST_API_KEY",
                             "TAVRIN_ASSIST_MODEL", "TAVRIN_ASSIST_ENDPOINT"})
        environment.Unset(name);
    const std::filesystem::path config = home.Path() / ".config";
    tavrin::testing::HoldOpeningsUnder(config.c_str());
    std::unique_ptr<app::MissionAssist> assistant;
    {
        const platform::OwnCodeOnWindowThread mark;  // the mission's start, on the window's thread
        assistant = app::StartMissionAssist();
        EXPECT_STREQ(assistant->state->status, app::kReadingSettingsStatus);
        EXPECT_TRUE(tavrin::testing::WaitForAHeldOpening())
            << "the settings were never looked for under ~/.config";
        EXPECT_FALSE(app::TendMissionAssist(*assistant));  // a frame while they are held
        EXPECT_STREQ(assistant->state->status, app::kReadingSettingsStatus);
    }
    tavrin::testing::HoldOpeningsUnder(nullptr);
    app::WaitForMissionAssistSettings(*assistant);
    ASSERT_TRUE(assistant->service);
    EXPECT_STRNE(assistant->state->status, app::kReadingSettingsStatus);
    ASSERT_EQ(assistant->state->transcript.count, 1);
    EXPECT_EQ(assistant->state->transcript.entries[0].role, assist::TranscriptRole_Notice);  // the fallback answers
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening());
}
