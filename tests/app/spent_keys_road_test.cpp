// The open mission's frame loop on a GL window under the test's X server: the File menu opened by a
// click on the menu bar, then Esc pressed through the window's key callback (as the shell's callbacks
// take a key the window reports, at the end of a frame). The Esc closes the menu and does nothing more:
// no "Exit Tavrin" question. The same Esc with no menu open asks it, so the key is known to reach the
// loop. A key held down cannot be shown here (an injected key leaves the polled key state up): the real
// program under an X server of its own holds it (tests/app/spent_keys_program_test.cpp).
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>

#include "app/mission_loop.h"
#include "tests/app/loop_window.h"
#include "workspace/core/ui_state.h"

namespace spent_keys_road {

using namespace tavrin;

bool AnyPopupOpen() { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel); }

// Frame by frame: the click on "File" (when the row opens the menu), Esc once the frame drawn shows the
// menu open (or at once without it), a few frames watched, then the window's close button until the
// loop ends (the first opens the question when Esc did not; on the question its Discard & Quit).
struct MenuEscScript {
    GLFWwindow* window;
    GLFWkeyfun keyCallback;  // the callback on top, the one GLFW calls for a key
    const workspace::WorkspaceUiState* ui;
    bool openMenu;
    int32_t frame = 0;
    int32_t clickAt = -1;          // the frame the pointer went over "File"
    int32_t escAt = -1;            // the frame after whose rendering Esc went down
    bool menuOpenAtEsc = false;    // the frame Esc came after drew a popup open
    bool menuOpenAfterEsc = false; // a frame after the Esc drew one
    int32_t promptAt = -1;         // the first frame that began with the exit question open
    int32_t closedAt = -1;         // the first close button
    bool gaveUp = false;

    static constexpr int32_t kClickFrame = 4;
    static constexpr int32_t kWatchFrames = 6;
    static constexpr int32_t kLastFrame = 600;

    void OnFrameStart() {
        frame += 1;
        if (promptAt < 0 && ui->exitPromptOpen) promptAt = frame;
        ImGuiIO& io = ImGui::GetIO();
        // From the first frame after the menu bar was drawn: "File" is its first menu, a few pixels in from
        // its left end.
        const ImGuiWindow* bar = ImGui::FindWindowByName("##tavrin_menu_bar");
        if (openMenu && clickAt < 0 && frame >= kClickFrame && bar != nullptr && bar->WasActive) {
            clickAt = frame;
            io.AddMousePosEvent(bar->Pos.x + 20.0f, bar->Pos.y + bar->Size.y * 0.5f);
        }
        if (clickAt > 0 && frame == clickAt + 1) io.AddMouseButtonEvent(0, true);
        if (clickAt > 0 && frame == clickAt + 2) io.AddMouseButtonEvent(0, false);
        if (escAt > 0 && frame == escAt + kWatchFrames) closedAt = frame;
        if (closedAt > 0 && frame >= closedAt && (frame - closedAt) % 2 == 0) app::testing::CloseAndQuitUnsaved(window);
        if (frame >= kLastFrame) {
            gaveUp = true;
            app::testing::CloseAndQuitUnsaved(window);
        }
    }
    void OnRendered() {
        const bool popup = AnyPopupOpen();
        if (escAt > 0 && frame > escAt && popup) menuOpenAfterEsc = true;
        if (escAt > 0 && frame == escAt + 1) keyCallback(window, GLFW_KEY_ESCAPE, 0, GLFW_RELEASE, 0);
        if (escAt < 0 && frame >= kClickFrame + 3 && (!openMenu || (clickAt > 0 && popup))) {
            escAt = frame;
            menuOpenAtEsc = popup;
            keyCallback(window, GLFW_KEY_ESCAPE, 0, GLFW_PRESS, 0);
        }
    }
};

TEST(SpentKeys, EscThatClosesAMenuAsksNothing) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_spent_keys_road");
    app::testing::LoopWindow& shell = loop.shell;
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell));
    const app::testing::ScriptedPointer pointer(shell.window);
    ASSERT_TRUE(pointer.enter != nullptr);
    pointer.enter(shell.window, GLFW_TRUE);
    const GLFWkeyfun keyCallback = glfwSetKeyCallback(shell.window, nullptr);
    glfwSetKeyCallback(shell.window, keyCallback);
    ASSERT_NE(keyCallback, nullptr);

    struct Case { const char* name; bool openMenu; bool asks; };
    const Case kCases[] = {
        {"Esc with no menu open asks \"Exit Tavrin\"", false, true},
        {"Esc that closes the File menu asks nothing", true, false},
    };
    for (const Case& c : kCases) {
        app::testing::NextMission next;
        MenuEscScript script{shell.window, keyCallback, next.ui.get(), c.openMenu};
        const app::MissionLoopResult left =
            app::testing::RunScriptedMissionLoop(shell, *next.flown, script, 1.0 / 60.0);
        EXPECT_FALSE(script.gaveUp) << c.name << ": the loop did not end on the question's Discard & Quit";
        ASSERT_GT(script.escAt, 0) << c.name << ": Esc was never pressed (the menu never showed open)";
        EXPECT_EQ(script.menuOpenAtEsc, c.openMenu) << c.name;
        EXPECT_FALSE(script.menuOpenAfterEsc) << c.name << ": the menu stayed open";
        // Esc asked at once (the next frame reads it, the one after begins with the question), or nothing
        // asked until the close button did.
        EXPECT_EQ(script.promptAt, c.asks ? script.escAt + 2 : script.closedAt + 1) << c.name;
        EXPECT_TRUE(left.quit) << c.name;
    }
}

}  // namespace spent_keys_road
