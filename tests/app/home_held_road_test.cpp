// A home folder whose server went away, from the start: every opening under HOME (~/.config, ~/.cache
// and Documents alike, on every thread beside the frame) waits until the test lets the disk go. On the
// shell's real window under the test's X server the program starts as RunApplication starts it (the
// documents folder's name looked for, its own folders swept, the settings file read, all beside the
// frame), then each screen's own frame loop runs in turn:
//   - the launcher draws frame after frame with the defaults and says it is reading the settings; its
//     continue card and Recent Missions say the recent missions are being read, never that there are
//     none (nor offer a first flight in their place); Recent Missions names the Scenarios folder in
//     words; a scenario file is asked for, and a close request while the disk holds its read ends the
//     loop at once;
//   - a mission opens and flies (its pictures, its runs folder and its assistant's settings held);
//     a close request draws the exit prompt on the next frame, and a second one quits;
//   - the Composer saves into Documents (the file chosen while the disk still answers, the disk holding
//     the save) and says it is saving; a close request draws its prompt on the next frame, and the
//     window closes once the disk answers and the file lands.
// Then, the disk answering, the engineer's settings (the dark theme), the launcher's pictures and the
// Composer's file have landed. No frame may wait on the disk: the strict mode watches every frame, and
// an opening the window's thread made under HOME is noted by the thread that made it. Frames are
// counted by the loops themselves; the only waits are bounds no machine outlasts.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/mission_loop.h"
#include "app/mission_runtime.h"
#include "app/own_folders_sweep.h"
#include "platform/file_chooser.h"
#include "platform/folders.h"
#include "platform/read_beside_frame.h"
#include "platform/window_thread_mark.h"
#include "screens/composer/composer_files.h"
#include "screens/composer/composer_run.h"
#include "screens/composer/composer_save.h"
#include "screens/composer/composer_state.h"
#include "screens/composer/composer_texts.h"
#include "screens/launcher/launcher.h"
#include "screens/launcher/launcher_window.h"
#include "tests/app/composed_missions.h"
#include "tests/app/loop_window.h"
#include "tests/app/pictures_drawn.h"
#include "tests/app/settings_road_fixture.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/ui/drawn_glyphs.h"
#include "tests/window_thread/window_thread_watch.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/settings_file.h"
#include "ui/ui_frame.h"
#include "workspace/core/layout_settings.h"
#include "workspace/core/ui_state.h"

using namespace tavrin;
using platform::testing::kHangSeconds;
using platform::testing::WaitUntil;
namespace composer = screens::composer;

namespace {

constexpr const char* kHomeHeldPictures = "home_held_pictures";

// Every opening under `home` held for the scope, or until LetGo; at its end every held call is back.
struct HomeHeld {
    std::filesystem::path home;
    explicit HomeHeld(const std::filesystem::path& folder) : home(folder) { Hold(); }
    ~HomeHeld() { LetGo(); }
    HomeHeld(const HomeHeld&) = delete;
    HomeHeld& operator=(const HomeHeld&) = delete;
    void Hold() { tavrin::testing::HoldOpeningsUnder(home.c_str()); }
    void LetGo() {
        tavrin::testing::HoldOpeningsUnder(nullptr);
        WaitUntil([] { return tavrin::testing::OpeningsHeldNow() == 0; }, kHangSeconds);
    }
};

// Whether the frame just rendered showed the window of that name (a box that sizes itself to what it
// holds is laid out unseen in its first frame, and shown from the next).
bool ImGuiWindowShown(const char* name) {
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window != nullptr && window->Active && !window->Hidden;
}

// The launcher's frames: Welcome, then Recent Missions from `recentAt`; a scenario file asked for as
// frame `openAt` starts (its read held by the disk), and a close request as frame `closeAt` starts.
struct HeldLauncherFrames {
    GLFWwindow* window = nullptr;
    screens::LauncherScreenState* screen = nullptr;
    std::string scenario;
    int32_t frame = 0;
    int32_t recentAt = 10;
    int32_t openAt = 15;
    int32_t closeAt = 20;
    int32_t heldAtClose = 0;        // calls the disk held at the close request
    int32_t framesReading = 0;      // frames before the opening whose status line said the settings are being read
    int32_t recentFrames = 0;       // frames that drew Recent Missions
    int32_t pictures = 0;           // pictures drawn in all (the disk gave none)
    std::string noteWhileHeld;      // what Recent Missions said of the Scenarios folder
    int32_t framesRead = 0;         // frames whose letters could all be read
    int32_t framesSayingListRead = 0;  // of them, those whose card said the recent missions are being read
    bool saidNoMissions = false;    // a frame said there are none, or offered a first flight

    void OnFrameStart() {
        frame += 1;
        if (frame == recentAt) screen->currentPage = screens::LauncherPage_Recent;
        if (frame == openAt) {
            const platform::OwnCodeOnWindowThread mark;  // OPEN...'s own road, a file chosen
            screens::StartScenarioOpen(*screen, scenario);
        }
        if (frame == closeAt) {
            heldAtClose = tavrin::testing::OpeningsHeldNow();
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
    }
    void OnRendered() {
        const app::testing::LauncherStatusLine line = app::testing::ReadLauncherStatusLine();
        if (frame < openAt) framesReading += line.caption == "READING" ? 1 : 0;  // then it says it opens
        pictures += static_cast<int32_t>(app::testing::PicturesDrawn("").size());
        if (tavrin::testing::DrawnGlyphsAreCurrent()) {
            // The cards' titles: the continue card's on Welcome, the list's card on Recent Missions.
            const ui::UiFontSet& fonts = ui::GetUiFonts();
            const std::string titles = tavrin::testing::SpelledGlyphs(
                ui::ToU32Color(ui::GetKitColor(ui::KitColor_StrongText)), fonts.bold, ui::FontScale(fonts.bold, 16.0f));
            framesRead += 1;
            framesSayingListRead += titles.find("Readingyourrecentmissions") != std::string::npos ? 1 : 0;
            saidNoMissions = saidNoMissions || titles.find("Nothinghereyet") != std::string::npos ||
                             titles.find("Flyyourfirstorbit") != std::string::npos;
        }
        if (screen->currentPage != screens::LauncherPage_Recent) return;
        recentFrames += 1;
        noteWhileHeld = screens::SavedMissionsNote();
        if (frame == closeAt) app::testing::PictureInterface(window, kHomeHeldPictures, "recent_missions_home_held.png");
    }
};

// The mission's frames: a close request as frame `closeAt` starts, and two frames after the prompt
// opened its Discard & Quit. The quit's leave waits on the held disk, its box drawn; `boxFrames` later the
// disk is let go, and the leave ends. A watchdog asks again and lets go after a bound no machine
// outlasts, so that a lost close fails instead of hanging.
struct HeldMissionFrames {
    GLFWwindow* window = nullptr;
    HomeHeld* disk = nullptr;
    const workspace::WorkspaceUiState* ui = nullptr;
    int32_t frame = 0;
    int32_t closeAt = 20;
    int32_t boxFrames = 10;
    int32_t promptFrom = 0;       // the first frame that began with the exit prompt open
    int32_t promptShownFrom = 0;  // the first frame that showed it
    int32_t boxFrom = 0;          // the first frame that showed the leave's box
    int32_t letGoAt = 0;          // the frame that let the disk go

    void OnFrameStart() {
        frame += 1;
        if (promptFrom == 0 && ui->exitPromptOpen) promptFrom = frame;
        const bool watchdog = frame > closeAt + 3000;
        if (frame == closeAt) glfwSetWindowShouldClose(window, GLFW_TRUE);
        if (promptFrom > 0 && frame >= promptFrom + 2 && ui->exitPromptOpen) app::testing::QuitUnsavedOnItsQuestion();
        if (watchdog) app::testing::CloseAndQuitUnsaved(window);
        if (letGoAt == 0 && ((boxFrom > 0 && frame == boxFrom + boxFrames) || watchdog)) {
            letGoAt = frame;
            disk->LetGo();
        }
    }
    void OnRendered() {
        if (promptShownFrom == 0 && ImGuiWindowShown("###workspace_exit_prompt")) {
            promptShownFrom = frame;
            app::testing::PictureInterface(window, kHomeHeldPictures, "exit_prompt_home_held.png");
        }
        if (boxFrom == 0 && ImGuiWindowShown("###workspace_runs_leave")) {
            boxFrom = frame;
            app::testing::PictureInterface(window, kHomeHeldPictures, "leave_box_home_held.png");
        }
    }
};

// The Composer's frames: SAVE at frame 2; a close request as frame `closeAt` starts, once the save's
// thread waits on the disk; the disk let go as frame `letGoAt` starts, the test waiting there for the
// save (a test may wait where a frame draws on).
struct HeldComposerFrames {
    GLFWwindow* window = nullptr;
    HomeHeld* disk = nullptr;
    composer::ComposerScreenState* state = nullptr;
    mission::ScenarioDescription* draft = nullptr;
    int32_t frame = 0;
    int32_t closeAt = 20;
    int32_t letGoAt = 30;
    int32_t framesSaying = 0;      // frames while held that said it is saving (the tag and the status)
    int32_t promptFrom = 0;        // the first frame that drew the close's prompt
    bool heldByTheDisk = false;    // the save was waiting on the disk at the close request

    void OnFrameStart() {
        frame += 1;
        // The file chosen while the disk answers (the chooser makes the Scenarios folder it starts in);
        // the disk then holds the save.
        if (frame == 2) {
            app::testing::PressComposerSave(*state, *draft);
            disk->Hold();
        }
        if (frame == closeAt) {
            heldByTheDisk = tavrin::testing::WaitForAHeldOpening();
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
        if (frame == letGoAt) {
            disk->LetGo();
            if (state->saving) platform::JoinRead(*state->saving->job);
        }
    }
    void OnRendered() {
        if (frame >= letGoAt) return;
        const bool saying = composer::ComposerTopBarTag(*state, *draft) == "DRAFT  \xC2\xB7  SAVING" &&
                            std::string(draft->saveStatus).rfind("Saving to ", 0) == 0;
        framesSaying += saying ? 1 : 0;
        if (promptFrom == 0 && ImGuiWindowShown("##composer_close_saving")) {
            promptFrom = frame;
            app::testing::PictureInterface(window, kHomeHeldPictures, "composer_close_home_held.png");
        }
    }
};

// The program's start, as RunApplication makes it once its window is open, and its end's tidying.
struct ProgramStart {
    std::unique_ptr<workspace::WorkspaceUiState> layout =
        std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    std::unique_ptr<screens::LauncherState> launcher = std::make_unique<screens::LauncherState>();
    screens::LauncherScreenState screen;
    int32_t themeBefore = ui::DarkThemeEnabled;

    ProgramStart() {
        ui::DarkThemeEnabled = 0;  // the defaults, as a fresh process has them
        const platform::OwnCodeOnWindowThread mark;
        std::filesystem::path documents;
        platform::KnownDocumentsFolder(nullptr, documents);
        app::StartOwnFoldersSweep();
        workspace::RegisterLayoutSettings(*layout);
        screens::InitLauncherState(*launcher);
        screens::RegisterLauncherSettings(*launcher);
        ui::StartSettingsFile((platform::AppDataFolder() / "tavrin_workspace.ini").string(),
                              app::testing::kRoadShared);
        screens::InitLauncherScreenState(screen);
    }
    ~ProgramStart() {
        ui::UseSettingsFile("");  // this process writes no settings file after the test
        app::EndOwnFoldersSweep();
        screens::UnregisterLauncherSettings();
        ui::DarkThemeEnabled = themeBefore;
    }
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;
};

}  // namespace

TEST(HomeHeld, FromTheStartEveryScreenDrawsOnAnswersACloseAtOnceAndItsFilesLandOnceTheDiskAnswers) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(app::testing::ForgetKeptPictures());
    app::testing::ScratchHomeLoopWindow loop("tavrin_home_held", {"XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR",
                                                                  "TAVRIN_ASSIST_PROVIDER", "TAVRIN_ASSIST_API_KEY",
                                                                  "TAVRIN_ASSIST_MODEL"});
    const std::filesystem::path home = loop.home.Path();
    const std::filesystem::path settings = home / ".config" / platform::kAppFolderName / "tavrin_workspace.ini";
    std::filesystem::create_directories(settings.parent_path());
    std::filesystem::create_directories(home / "Documents");
    std::ofstream(home / "Documents" / "orbit.json", std::ios::binary) << "{}";
    std::ofstream(settings, std::ios::binary) << app::testing::kEngineersFile;  // the dark theme among it
    const std::filesystem::path saved = home / "Documents" / "relay.json";
    platform::testing::StandInChooser chooser;
    chooser.Choose(saved);
    ui::SetExitSaveSeconds(3600.0);  // the end's bound out of the way: the disk answers first
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(loop.shell));
    {
        HomeHeld disk(home);
        ProgramStart program;

        // The launcher, then Recent Missions, and a close request.
        {
            HeldLauncherFrames script;
            script.window = loop.shell.window;
            script.screen = &program.screen;
            script.scenario = (home / "Documents" / "orbit.json").string();
            screens::LauncherResult chosen;
            {
                const app::testing::ScriptedFrames<HeldLauncherFrames> scripted(loop.shell, script);
                chosen = screens::RunLauncher(loop.shell.window, *program.launcher, program.screen);
            }
            glfwSetWindowShouldClose(loop.shell.window, GLFW_FALSE);
            EXPECT_EQ(script.frame, script.closeAt) << "the close request was not answered at once";
            // The scenario's read, still held, was left to its thread: had the loop waited for it, every
            // held call would have given up meanwhile.
            EXPECT_FALSE(program.screen.opening);
            EXPECT_GE(tavrin::testing::OpeningsHeldNow(), script.heldAtClose) << "the end of the loop waited on the disk";
            EXPECT_FALSE(chosen.startTemplate || chosen.openComposer || chosen.resume);
            EXPECT_EQ(script.framesReading, script.openAt - 1) << "a frame did not say the settings are being read";
            EXPECT_EQ(script.recentFrames, script.closeAt - script.recentAt + 1);
            EXPECT_GE(script.framesRead, script.closeAt - 2) << "the frames' letters could not be read";
            EXPECT_EQ(script.framesSayingListRead, script.framesRead) << "a frame did not say the list is being read";
            EXPECT_FALSE(script.saidNoMissions) << "a frame said there are no recent missions while they were read";
            EXPECT_NE(script.noteWhileHeld.find("\"Tavrin OVL/Scenarios\" folder of your documents folder"),
                      std::string::npos)
                << script.noteWhileHeld;
            EXPECT_EQ(script.pictures, 0) << "a picture was drawn that the disk never gave";
            EXPECT_FALSE(ui::IsDarkTheme()) << "the settings were taken in while the disk held them";
        }

        // A mission opened and flown.
        {
            app::testing::NextMission next;
            HeldMissionFrames script;
            script.window = loop.shell.window;
            script.ui = next.ui.get();
            script.disk = &disk;
            app::SetMissionPaused(*next.flown, false);  // the engineer's play: a mission opens paused
            const app::MissionLoopResult left =
                app::testing::RunScriptedMissionLoop(loop.shell, *next.flown, script, 1.0 / 30.0);
            EXPECT_TRUE(left.quit);
            EXPECT_GT(left.simulatedSeconds, 0.0) << "the mission did not fly";
            EXPECT_EQ(script.promptFrom, script.closeAt + 1) << "the close request was not answered at once";
            EXPECT_EQ(script.promptShownFrom, script.promptFrom + 1) << "the exit prompt was not shown at once";
            // Discard & Quit is activated as the prompt's third frame starts: the activation lands a frame
            // later than the close that quit here before, and the box comes as soon after it.
            EXPECT_EQ(script.boxFrom, script.promptFrom + 5) << "the quit's leave did not say what it waits for at once";
            EXPECT_EQ(script.letGoAt, script.boxFrom + script.boxFrames) << "the frames stopped while the leave waited";
        }

        // The Composer's SAVE, and a close request while it is on its way.
        composer::ComposerScreenState state;
        mission::ScenarioDescription draft;
        app::testing::ComposeRelay(draft);
        HeldComposerFrames script;
        script.window = loop.shell.window;
        script.disk = &disk;
        script.state = &state;
        script.draft = &draft;
        {
            const app::testing::ScriptedFrames<HeldComposerFrames> scripted(loop.shell, script);
            composer::RunScenarioComposer(loop.shell.window, state, draft, std::string());
        }
        EXPECT_TRUE(glfwWindowShouldClose(loop.shell.window)) << "the close request was lost";
        glfwSetWindowShouldClose(loop.shell.window, GLFW_FALSE);
        EXPECT_TRUE(script.heldByTheDisk) << "the save never reached the disk";
        EXPECT_EQ(script.framesSaying, script.letGoAt - 2) << "a frame while saving did not say so";
        EXPECT_EQ(script.promptFrom, script.closeAt + 1) << "the close request was not answered at once";
        EXPECT_EQ(script.frame, script.letGoAt) << "the window did not close at the frame the save landed";
        EXPECT_TRUE(draft.lastSaveSucceeded) << draft.saveStatus;

        // The disk answers: the settings and the launcher's pictures land.
        std::set<ImTextureID> pictures;
        screens::LauncherResult result;
        screens::InitLauncherResult(result);
        program.screen.currentPage = screens::LauncherPage_Welcome;  // the globe's page
        EXPECT_TRUE(WaitUntil(
            [&] {
                ui::BeginUiFrame();
                {
                    const platform::OwnCodeOnWindowThread mark;
                    screens::DrawLauncher(loop.shell.window, *program.launcher, program.screen, result);
                }
                ui::EndUiFrame(loop.shell.window, nullptr);
                pictures = app::testing::PicturesDrawn("");
                return pictures.size() >= 2 && ui::UnreadSettingsSentence().empty();
            },
            kHangSeconds))
            << pictures.size() << " pictures drawn; " << ui::UnreadSettingsSentence();
        app::testing::PictureInterface(loop.shell.window, kHomeHeldPictures, "launcher_disk_answered.png");
        EXPECT_TRUE(ui::IsDarkTheme()) << "the engineer's settings were not taken in";
        ui::WaitForSettingsSaveBesideFrame();
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(saved)) << "the Composer's file never landed";
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
    app::testing::UnloadKeptPictures();
    ui::CallOffWindowEnd();
    ui::SetExitSaveSeconds(0);
}
