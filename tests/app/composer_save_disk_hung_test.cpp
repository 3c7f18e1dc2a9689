// The Composer's save on a disk that does not finish (a network home whose server went away): every
// flush of a save held. The Composer's own frame loop runs on the shell's window, and SAVE is used as
// its tab uses it (the save chooser, the stand-in on PATH, answered as the test orders). The window
// draws on frame after frame and says it is saving; a close request meanwhile is answered at once with
// its prompt, and the window closes once the file lands, or, when the disk never answers, by the end's
// bound, the save left to its thread and the file said in the log to be perhaps not kept. Frames are
// counted by the loop itself; the only waits are bounds no machine outlasts (a held call gives up after
// a minute, and says so).
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/atomic_target.h"
#include "platform/file_chooser.h"
#include "platform/read_beside_frame.h"
#include "platform/window_thread_mark.h"
#include "screens/composer/composer_discard.h"
#include "screens/composer/composer_files.h"
#include "screens/composer/composer_run.h"
#include "screens/composer/composer_save.h"
#include "screens/composer/composer_texts.h"
#include "screens/launcher/launcher.h"
#include "screens/recent/recent_missions.h"
#include "tests/app/composed_missions.h"
#include "tests/app/loop_window.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/render/held_disk.h"
#include "ui/settings_file.h"

using namespace tavrin;
using render::testing::g_diskHold;
using render::testing::HeldDisk;
namespace composer = screens::composer;

namespace {

// Whether the frame just rendered drew the window of that name.
bool WindowDrawn(const char* name) {
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window != nullptr && window->Active;
}

// The save's rename refused (the disk answers, and says no): set while a test's save must fail.
std::string g_refusedRename;
int RefuseTheRename(const std::string& target) { return target == g_refusedRename ? EIO : 0; }

// The Composer's frames: SAVE at frame 2, a close request at `closeAt`; from `letGoAt` (0: never) the
// disk answers, the test waiting there for the save's thread (a test may wait where a frame draws on).
// Each part after it, when asked for: a second close request once `secondCloseSeconds` have passed since
// the first; once the close's question about an unsaved draft is drawn, its DISCARD when the end's bound
// from the first has passed (the engineer stayed that long); CREATE MISSION confirmed with
// the mouse from `createAt` (the disk let go three frames after the click).
struct ComposerFrames {
    GLFWwindow* window = nullptr;
    HeldDisk* disk = nullptr;
    composer::ComposerScreenState* state = nullptr;
    mission::ScenarioDescription* draft = nullptr;
    std::filesystem::path file;
    int32_t frame = 0;
    int32_t closeAt = 20;
    int32_t letGoAt = 0;
    int32_t framesSaying = 0;       // rendered while held, saying it is saving (the tag and the status)
    int32_t framesHeld = 0;         // rendered while held
    int32_t promptFrom = 0;         // the first frame that drew the close's prompt
    bool landedWhileHeld = false;   // the file was there while the disk held it
    bool heldByTheDisk = false;     // the save's flush was waiting on the disk at the close request
    std::chrono::steady_clock::time_point closeAsked{};
    std::chrono::steady_clock::time_point clickFrameStarted{};  // the frame the close request came in began
    // The frame before it was rendered: a moment before the loop read its clock for the click's frame.
    std::chrono::steady_clock::time_point lastRendered{}, beforeClickFrame{};
    double secondCloseSeconds = 0;  // > 0: a second close request then
    bool secondCloseAsked = false;
    bool closeAgainOnceAsked = false;
    int32_t askedAt = 0;            // the first frame that drew the question about the unsaved draft
    int32_t createAt = 0;           // > 0: CREATE MISSION from then
    int32_t clickedAt = 0;          // the frame whose start let the mouse go on CREATE WORKSPACE
    bool pressed = false;

    // The close requests the parts above ask for.
    void CloseRequests() {
        if (frame == closeAt) {
            beforeClickFrame = lastRendered;
            clickFrameStarted = std::chrono::steady_clock::now();
            // The save's thread has looked at the file and waits on the disk (the test may wait here):
            // what the end says never depends on how far a thread got by a moment of the wall clock.
            heldByTheDisk = platform::testing::WaitUntil([&] { return disk->HeldNow() >= 1; },
                                                         platform::testing::kHangSeconds);
            glfwSetWindowShouldClose(window, GLFW_TRUE);
            closeAsked = std::chrono::steady_clock::now();
        }
        const double sinceClose = std::chrono::duration<double>(std::chrono::steady_clock::now() - closeAsked).count();
        if (secondCloseSeconds > 0 && !secondCloseAsked && frame > closeAt && sinceClose >= secondCloseSeconds) {
            glfwSetWindowShouldClose(window, GLFW_TRUE);
            secondCloseAsked = true;
        }
        if (closeAgainOnceAsked && askedAt > 0 && frame == askedAt + 1) {
            // The engineer stays past the bound the close began, then discards the draft (a close again
            // would keep the question).
            const double left = ui::ExitSaveSeconds() - sinceClose;
            if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left + 0.1));
            EXPECT_TRUE(app::testing::QuitUnsavedOnItsQuestion()) << "the question was not drawn";
        }
    }
    // The create dialog opened, then CREATE WORKSPACE hovered, pressed and let go.
    void Create() {
        if (createAt == 0 || frame < createAt || clickedAt > 0) return;
        if (frame == createAt) state->createModalOpen = true;  // CREATE MISSION on the review
        ImGuiWindow* modal = ImGui::FindWindowByName("##create_mission_modal");
        if (modal == nullptr || !modal->WasActive) return;
        ImGuiIO& io = ImGui::GetIO();
        if (pressed) {
            io.AddMouseButtonEvent(0, false);
            clickedAt = frame;
            return;
        }
        if (ImGui::GetCurrentContext()->HoveredIdPreviousFrame == modal->GetID("##modal_confirm")) {
            io.AddMouseButtonEvent(0, true);
            pressed = true;
            return;
        }
        // Inside the dialog's right-hand button, as it lays out its row (24 px in, 24 px above the foot).
        io.AddMousePosEvent(modal->Pos.x + modal->Size.x - 24.0f - 10.0f, modal->Pos.y + modal->Size.y - 24.0f - 19.0f);
    }

    void OnFrameStart() {
        frame += 1;
        if (frame == 2) app::testing::PressComposerSave(*state, *draft);
        if (clickedAt > 0 && frame == clickedAt + 3) letGoAt = frame;
        Create();
        CloseRequests();
        // A watchdog: a close that never goes ahead is let go after a bound no machine outlasts.
        const bool watchdog =
            (closeAt > 0 && frame > closeAt && std::chrono::steady_clock::now() - closeAsked > std::chrono::minutes(3)) ||
            frame > 3000;
        if ((letGoAt > 0 && frame == letGoAt) || watchdog) {
            EXPECT_FALSE(watchdog) << "the close never went ahead";
            disk->Hold(false);
            if (state->saving) platform::JoinRead(*state->saving->job);
        }
    }
    void OnRendered() {
        lastRendered = std::chrono::steady_clock::now();
        if (askedAt == 0 && WindowDrawn("##composer_discard_prompt")) askedAt = frame;
        if (!g_diskHold.hold) return;
        framesHeld += 1;
        const bool saying = composer::ComposerTopBarTag(*state, *draft) == "DRAFT  ·  SAVING" &&
                            std::string(draft->saveStatus).rfind("Saving to ", 0) == 0;
        framesSaying += saying ? 1 : 0;
        landedWhileHeld = landedWhileHeld || std::filesystem::exists(file);
        if (promptFrom == 0 && WindowDrawn("##composer_close_saving")) {
            promptFrom = frame;
            app::testing::PictureInterface(window, "composer_hung_pictures", "composer_close_waits_for_save.png");
        }
    }
};

// The Composer's own loop under the script. True when the loop ended with the window to close;
// `created`, when given, is whether it ended with the mission created.
bool RunScriptedComposer(app::testing::LoopWindow& shell, ComposerFrames& script, bool* created = nullptr) {
    {
        const app::testing::ScriptedPointer pointer(shell.window);
        pointer.enter(shell.window, GLFW_TRUE);
        const app::testing::ScriptedFrames<ComposerFrames> scripted(shell, script);
        const composer::ComposerResult result =
            composer::RunScenarioComposer(shell.window, *script.state, *script.draft, std::string());
        if (created != nullptr) *created = result.created;
    }
    const bool closing = glfwWindowShouldClose(shell.window) == GLFW_TRUE;
    glfwSetWindowShouldClose(shell.window, GLFW_FALSE);
    return closing;
}

struct ComposerOnAHungDisk {
    app::testing::ScratchHomeLoopWindow loop{"tavrin_composer_hung"};
    platform::testing::StandInChooser chooser;
    composer::ComposerScreenState state;
    mission::ScenarioDescription draft;
    ComposerFrames script;

    explicit ComposerOnAHungDisk(double endBoundSeconds) {
        ui::SetExitSaveSeconds(endBoundSeconds);
        script.file = loop.home.Path() / "relay.json";
        chooser.Choose(script.file);
        app::testing::ComposeRelay(draft);
        script.window = nullptr;
        script.state = &state;
        script.draft = &draft;
    }
    ~ComposerOnAHungDisk() {
        ui::CallOffWindowEnd();
        ui::SetExitSaveSeconds(0);
    }
};

}  // namespace

// The disk answers while the close waits: the window closes once the file landed, as it was saved.
TEST(ComposerSaveWithDiskHung, TheComposerDrawsOnSaysSavingAndClosesOnceTheFileLands) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    ComposerOnAHungDisk run(3600.0);  // the end's bound out of the way: the disk answers first
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(run.loop.shell));
    HeldDisk disk(true);
    run.script.window = run.loop.shell.window;
    run.script.disk = &disk;
    run.script.letGoAt = 60;
    EXPECT_TRUE(RunScriptedComposer(run.loop.shell, run.script)) << "the close request was lost";

    EXPECT_TRUE(run.script.heldByTheDisk) << "the save never reached the disk";
    EXPECT_EQ(run.script.framesHeld, run.script.letGoAt - 1) << "the Composer's frames stopped while the disk held";
    EXPECT_EQ(run.script.framesSaying, run.script.letGoAt - 2) << "a frame while saving did not say so";
    EXPECT_EQ(run.script.promptFrom, run.script.closeAt + 1) << "the close request was not answered at once";
    EXPECT_FALSE(run.script.landedWhileHeld);
    EXPECT_EQ(run.script.frame, run.script.letGoAt) << "the window did not close at the frame the save landed";
    EXPECT_TRUE(std::filesystem::exists(run.script.file)) << "the file never landed";
    EXPECT_TRUE(run.draft.lastSaveSucceeded) << run.draft.saveStatus;
    EXPECT_FALSE(composer::DraftHasUnsavedChanges(run.state, run.draft));
    EXPECT_FALSE(g_diskHold.heldOnWindowThread.load()) << "a frame waited on the disk";
}

// The disk never answers: the window closes by the end's bound, the save left to its thread and its file
// said in the log; once the disk answers, the thread lands the file all the same.
TEST(ComposerSaveWithDiskHung, ACloseWhileTheDiskHangsEndsByTheBoundAndSaysTheFileMayNotBeKept) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    constexpr double kBound = 4.0;
    ComposerOnAHungDisk run(kBound);
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(run.loop.shell));
    {
        HeldDisk disk(true);
        run.script.window = run.loop.shell.window;
        run.script.disk = &disk;
        run.script.secondCloseSeconds = kBound / 2;  // the engineer asks again while it waits
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(RunScriptedComposer(run.loop.shell, run.script)) << "the close request was lost";
        EXPECT_TRUE(run.script.heldByTheDisk) << "the save never reached the disk";
        const std::string log = ::testing::internal::GetCapturedStderr();
        const auto ended = std::chrono::steady_clock::now();
        const double waited = std::chrono::duration<double>(ended - run.script.closeAsked).count();
        // Never before what the bound leaves the wait (a quarter of it at most is kept for the end's frames),
        // counted from the start of the frame the request came in, which the program reads after the frame
        // before it was rendered and before the request was made; and by the bound from the first request:
        // the second one did not begin it again.
        EXPECT_GE(std::chrono::duration<double>(ended - run.script.beforeClickFrame).count(), kBound * 0.75)
            << "the window did not wait for the save";
        EXPECT_TRUE(run.script.secondCloseAsked);
        EXPECT_LT(waited, kBound) << "the window outlasted the bound its first close request began";
        EXPECT_EQ(run.script.promptFrom, run.script.closeAt + 1) << "the close request was not answered at once";
        EXPECT_FALSE(run.script.landedWhileHeld);
        EXPECT_FALSE(std::filesystem::exists(run.script.file));
        // The figure is the time that passed since the click, not the bound: no less than the wait, no more
        // than the time since the frame the click came in began (a tenth of a second's rounding either way).
        const std::string lead = "[RealWorld] Tavrin closed before the disk finished. The scenario file \"" +
                                 run.script.file.string() + "\" may not be kept: the disk had not finished writing it after ";
        const size_t at = log.find(lead);
        ASSERT_NE(at, std::string::npos) << log;
        char* after = nullptr;
        const double figure = std::strtod(log.c_str() + at + lead.size(), &after);
        EXPECT_GE(figure, kBound * 0.75 - 0.051) << log;
        EXPECT_LE(figure, std::chrono::duration<double>(std::chrono::steady_clock::now() - run.script.clickFrameStarted).count() + 0.051)
            << log;
        EXPECT_EQ(std::string(after).rfind(" seconds. There was no file there before.\n", 0), 0u) << log;
        EXPECT_TRUE(platform::AnyThreadLeftBehind());
        EXPECT_FALSE(run.state.saving) << "the save was not left to its thread";
    }
    // Let go: the thread left behind writes the file, then frees what it held.
    EXPECT_TRUE(platform::testing::WaitUntil([&] { return std::filesystem::exists(run.script.file); },
                                             platform::testing::kHangSeconds));
    EXPECT_FALSE(g_diskHold.heldOnWindowThread.load()) << "a frame waited on the disk";
}

// A close while the save is on its way, the save then refused: the engineer is asked about the draft it
// did not keep, and stays longer than the end's bound before closing. The window's end that the close
// began was called off, so the settings saved as the program ends have their whole bound, and are saved.
TEST(ComposerSaveWithDiskHung, AFailedSaveAfterACloseLeavesTheSettingsTheirWholeBoundAtTheEnd) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    constexpr double kBound = 2.0;
    ComposerOnAHungDisk run(kBound);
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(run.loop.shell));
    const std::filesystem::path settings = run.loop.home.Path() / "tavrin_workspace.ini";
    ui::UseSettingsFile(settings.string());
    g_refusedRename = run.script.file.string();
    platform::SetRenameObserver(RefuseTheRename);
    {
        HeldDisk disk(true);
        run.script.window = run.loop.shell.window;
        run.script.disk = &disk;
        run.script.letGoAt = run.script.closeAt + 2;
        run.script.closeAgainOnceAsked = true;
        EXPECT_TRUE(RunScriptedComposer(run.loop.shell, run.script)) << "the close request was lost";
    }
    platform::SetRenameObserver(nullptr);
    EXPECT_FALSE(run.draft.lastSaveSucceeded) << run.draft.saveStatus;
    EXPECT_GT(run.script.askedAt, run.script.letGoAt) << "the engineer was not asked about the unsaved draft";
    ::testing::internal::CaptureStderr();
    ui::SaveSettingsFileNow();  // the program's end
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("may not be saved"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::is_regular_file(settings)) << "the settings were not saved at the end\n" << log;
    ui::UseSettingsFile("");
}

// CREATE MISSION confirmed while the save is on its way: the mission waits for the save, whose outcome is
// said and whose file reaches Recent Missions before the workspace opens.
TEST(ComposerSaveWithDiskHung, CreateWhileSavingOpensTheMissionOnceTheSaveLanded) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    ComposerOnAHungDisk run(3600.0);
    screens::LauncherState launcher{};
    screens::InitLauncherState(launcher);
    screens::RegisterLauncherSettings(launcher);
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(run.loop.shell));
    bool created = false;
    {
        HeldDisk disk(true);
        run.script.window = run.loop.shell.window;
        run.script.disk = &disk;
        run.script.closeAt = 0;
        run.script.createAt = 4;
        EXPECT_FALSE(RunScriptedComposer(run.loop.shell, run.script, &created));
    }
    screens::UnregisterLauncherSettings();
    EXPECT_TRUE(created) << "the mission was not created";
    ASSERT_GT(run.script.clickedAt, 0) << "CREATE WORKSPACE was never clicked";
    EXPECT_EQ(run.script.frame, run.script.letGoAt) << "the mission opened before the save landed";
    EXPECT_TRUE(run.draft.lastSaveSucceeded) << run.draft.saveStatus;
    EXPECT_EQ(std::string(run.draft.saveStatus).rfind("Saved to ", 0), 0u) << run.draft.saveStatus;
    ASSERT_GE(launcher.entryCount, 1) << "the file never reached Recent Missions";
    EXPECT_EQ(std::filesystem::path(launcher.entries[0].scenarioPath), run.script.file);
    EXPECT_TRUE(std::filesystem::exists(run.script.file));
}
