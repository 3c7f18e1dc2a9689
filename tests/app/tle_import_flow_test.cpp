// The screen flow run for real on a GL window under the test's X server: inside the launcher's own
// frame loop the top bar's IMPORT A TLE... is found and clicked (the pointer moved and pressed through
// the window's callbacks), the file chooser (the stand-in on PATH) answers with five satellites of
// which three cannot be placed, and the flow goes on to the Composer. There the imported craft's TLE
// form, on the Vehicles step, says what the import left out: read back from the glyphs the Composer's frame draws. Closing
// the window (twice: the unsaved draft's question first) ends the flow. The script runs in hooks the
// interface library calls at the start of each frame and after each render.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>

#include "app/screen_flow.h"
#include "files/saved_mission_state.h"
#include "mission/scenario_description.h"
#include "platform/file_chooser.h"
#include "screens/composer/composer_frame.h"
#include "screens/composer/composer_state.h"
#include "screens/launcher/launcher.h"
#include "screens/recent/recent_missions.h"
#include "tests/app/loop_window.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/screens/tle_history_sentences.h"
#include "tests/ui/drawn_glyphs.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "validation/validation_session.h"
#include "platform/window_thread_mark.h"

using namespace tavrin;
using screens::test::kHundredDaysBefore;
using screens::test::kSixtyFiveDaysAfter;
using screens::test::kTleFormLeadInEnd;
using screens::test::kTleFormSummaryStart;
using tavrin::testing::WithoutSpaces;

namespace {

enum FlowStep : int32_t {
    FlowStep_SeekImport = 0,  // the pointer slides along the launcher's top bar
    FlowStep_PressImport,
    FlowStep_ReleaseImport,
    FlowStep_AwaitComposer,
    FlowStep_PressVehicles,
    FlowStep_ReleaseVehicles,
    FlowStep_Read,            // the Composer's frames are read until the TLE form is in view
    FlowStep_Close,
    FlowStep_CloseAgain,      // answers the unsaved draft's question: DISCARD
    FlowStep_Done,
};

struct FlowScript {
    GLFWwindow* window;
    GLFWcursorposfun move;
    GLFWmousebuttonfun button;
    const screens::composer::ComposerScreenState* composer;
    screens::LauncherScreenState* launcher;
    int32_t step = FlowStep_SeekImport;
    int32_t frame = 0;
    float x = 100.0f;
    int32_t readFrames = 0;
    std::string formText;   // the muted text of the TLE form, lead-in to summary, as the Composer drew it
    bool gaveUp = false;

    static constexpr int32_t kLastFrame = 600;

    bool ImportHoveredLastFrame() const {
        const ImGuiContext& g = *ImGui::GetCurrentContext();
        if (g.HoveredIdPreviousFrame == 0) return false;
        // Only the windows drawn: one long unused has had its ID stack given back.
        for (ImGuiWindow* w : g.Windows)
            if (w->WasActive && w->GetID("##bar_import_tle") == g.HoveredIdPreviousFrame) return true;
        return false;
    }
    void Move(float px, float py) { move(window, px, py); }
    void OnFrame() {
        frame += 1;
        if (frame >= kLastFrame) {
            gaveUp = true;
            app::testing::CloseAndQuitUnsaved(window);
            return;
        }
        switch (step) {
            case FlowStep_SeekImport:
                // A position is held for three frames: the frame after it is given hovers with it, and
                // the one after that sees what it hovered.
                if (frame % 3 != 0) break;
                if (ImportHoveredLastFrame()) { step = FlowStep_PressImport; break; }
                Move(x, 64.0f);
                x += 8.0f;
                break;
            case FlowStep_PressImport:
                button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
                step = FlowStep_ReleaseImport;
                break;
            case FlowStep_ReleaseImport:
                button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
                step = FlowStep_AwaitComposer;
                break;
            case FlowStep_AwaitComposer:
                // The file is chosen, then read, beside the launcher's frames: each waited for here, the
                // launcher's frame that follows takes it in.
                platform::WaitForFileChooser(launcher->chooser);
                if (launcher->tleImporting) platform::JoinRead(*launcher->tleImporting);
                if (composer->window == nullptr) break;  // set by the Composer's first frame
                Move(120.0f, screens::composer::ComposerRailFirstRowY(90.0f) + 64.0f * 2.0f + 26.0f);  // 03
                step = FlowStep_PressVehicles;
                break;
            case FlowStep_PressVehicles:
                button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
                step = FlowStep_ReleaseVehicles;
                break;
            case FlowStep_ReleaseVehicles:
                button(window, GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
                step = FlowStep_Read;
                break;
            case FlowStep_Read:
                if (!formText.empty() || ++readFrames > 10) step = FlowStep_Close;
                break;
            case FlowStep_Close:
                glfwSetWindowShouldClose(window, GLFW_TRUE);
                step = FlowStep_CloseAgain;
                break;
            case FlowStep_CloseAgain:
                // The question before Tavrin closes, once drawn: its DISCARD closes the window (a close again
                // would keep it).
                if (composer->discardPromptOpen && app::testing::QuitUnsavedOnItsQuestion()) step = FlowStep_Done;
                break;
            default: break;
        }
    }
    void AfterRender() {
        if (step != FlowStep_Read || composer->step != screens::composer::ComposerStep_Vehicles) return;
        ImFont* dense = ui::GetUiFonts().dense;
        const std::string notes = tavrin::testing::SpelledGlyphs(ui::ToU32Color(ui::GetKitColor(ui::KitColor_MutedText)),
                                                         dense, ui::FontScale(dense, 12.0f));
        const size_t from = notes.find(WithoutSpaces(kTleFormLeadInEnd));
        const size_t to = from == std::string::npos ? from : notes.find(WithoutSpaces(kTleFormSummaryStart), from);
        if (to != std::string::npos) formText = notes.substr(from, to - from);
    }
};

void OnFrameHook(ImGuiContext*, ImGuiContextHook* hook) {
    const tavrin::platform::TestCodeOnWindowThread test;  // the test's own script, inside the frame
    static_cast<FlowScript*>(hook->UserData)->OnFrame();
}
void AfterRenderHook(ImGuiContext*, ImGuiContextHook* hook) {
    const tavrin::platform::TestCodeOnWindowThread test;  // the test's own script, inside the frame
    static_cast<FlowScript*>(hook->UserData)->AfterRender();
}

TEST(TleImportFlow, TheComposerSaysWhatTheLaunchersImportLeftOut) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_tle_import_flow", {"TAVRIN_SCENARIO"});
    app::testing::LoopWindow& shell = loop.shell;
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell));
    platform::testing::StandInChooser chooser;
    chooser.Choose(std::string(TAVRIN_SOURCE_DIR) + "/" + screens::test::kTleSatellitesFarAndExtremeDrag);

    // The shell's records, as RunApplication keeps them.
    auto launcher = std::make_unique<screens::LauncherState>();
    screens::InitLauncherState(*launcher);
    app::testing::ScreenFlowRecords records(shell, *launcher);
    records.launcherScreen->currentPage = screens::LauncherPage_Recent;  // the Welcome page's globe is not needed

    const app::testing::ScriptedPointer pointer(shell.window);
    ASSERT_TRUE(pointer.move != nullptr && pointer.button != nullptr && pointer.enter != nullptr &&
                pointer.focus != nullptr);
    pointer.enter(shell.window, GLFW_TRUE);  // the pointer is over the window: its position comes from its moves

    FlowScript script{shell.window, pointer.move, pointer.button, records.composer.get(), records.launcherScreen.get(),
                      FlowStep_SeekImport, 0, 100.0f, 0, {}, false};
    ImGuiContextHook onFrame{};
    onFrame.Type = ImGuiContextHookType_NewFramePost;
    onFrame.Callback = OnFrameHook;
    onFrame.UserData = &script;
    ImGuiContextHook afterRender{};
    afterRender.Type = ImGuiContextHookType_RenderPost;
    afterRender.Callback = AfterRenderHook;
    afterRender.UserData = &script;
    const ImGuiID onFrameId = ImGui::AddContextHook(shell.context, &onFrame);
    const ImGuiID afterRenderId = ImGui::AddContextHook(shell.context, &afterRender);
    app::ScreenFlowResult result{};
    const bool ready = app::RunScreenFlow(records.context, result);
    ImGui::RemoveContextHook(shell.context, afterRenderId);
    ImGui::RemoveContextHook(shell.context, onFrameId);
    glfwSetWindowShouldClose(shell.window, GLFW_FALSE);

    EXPECT_FALSE(script.gaveUp) << "the flow stopped at step " << script.step;
    EXPECT_FALSE(ready);  // the window was closed in the Composer
    EXPECT_EQ(script.step, FlowStep_Done);
    ASSERT_FALSE(script.formText.empty()) << "the imported craft's TLE form was not read";
    const size_t first = script.formText.find(WithoutSpaces(kHundredDaysBefore));
    EXPECT_NE(first, std::string::npos) << script.formText;
    EXPECT_NE(script.formText.find(WithoutSpaces(kSixtyFiveDaysAfter), first), std::string::npos) << script.formText;
}

}  // namespace
