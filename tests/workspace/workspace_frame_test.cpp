// The workspace frame drawn for real: a GL 3.3 window under the test run's X server, the interface
// fonts and theme, a snapshot of a built mission, and mouse input fed to the interface library.
// Each test writes its picture under the build folder (test-workspace-frame/) for a look.
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/event_schedule.h"
#include "mission/templates.h"
#include "tests/workspace/mission_fixture.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "ui/palette.h"
#include "workspace/core/dock_layout.h"
#include "workspace/core/exit_prompt.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"

using namespace tavrin;
using namespace tavrin::workspace;

namespace {

using fixtures::SnapshotSource;

class WorkspaceFrame : public fixtures::WorkspaceFrameTest {
protected:
    WorkspaceFrame() : WorkspaceFrameTest("test-workspace-frame") {}
};

// The interface window of a tool window, when it was begun in the last frame.
const ImGuiWindow* DrawnToolWindow(int32_t id) {
    char name[48];
    std::snprintf(name, sizeof name, "##workspace_window_%d", id);
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window != nullptr && window->Active ? window : nullptr;
}

TEST_F(WorkspaceFrame, DefaultLayoutAndChrome) {
    SnapshotSource source("iss-from-tle");
    ui.toolWindows[ToolWindow_Inspector].open = true;
    for (int i = 0; i < 3; ++i) Frame(source);
    const std::vector<uint8_t> rgba = Capture("workspace_default.png");

    const WorkspaceLayout layout = ComputeWorkspaceLayout(kWidth, kHeight, ui, *source.snapshot);
    EXPECT_EQ(ui.mainAreaY, 98.0f);
    // The gap between the browser and the 3D view is the panel background (dark theme).
    const int gapX = static_cast<int>(layout.browser.x + layout.browser.width + 4.0f);
    EXPECT_TRUE(Near(Pixel(rgba, gapX, 400), 0.10f, 0.13f, 0.16f));
    // The 3D view is see-through: the clear colour shows inside it, below its title bar.
    const uint8_t* scene = Pixel(rgba, static_cast<int>(layout.view3d.x + layout.view3d.width * 0.5f), 400);
    EXPECT_TRUE(Near(scene, 0.03f, 0.04f, 0.05f)) << int(scene[0]) << " " << int(scene[1]) << " " << int(scene[2]);
    // A docked window's title bar differs from its body.
    const uint8_t* bar = Pixel(rgba, static_cast<int>(layout.browser.x + layout.browser.width - 60), 98 + 4);
    const uint8_t* body = Pixel(rgba, static_cast<int>(layout.browser.x + 20), 300);
    EXPECT_NE(std::memcmp(bar, body, 3), 0);
}

TEST_F(WorkspaceFrame, ChromeButtonsMinimiseMaximiseAndClose) {
    SnapshotSource source("earth-orbit");
    Frame(source);
    WorkspaceLayout layout = ComputeWorkspaceLayout(kWidth, kHeight, ui, *source.snapshot);

    // The 2D view's buttons from the right: close, maximise, minimise, 18 pixels each, 4 apart.
    const float right = layout.view2d.x + layout.view2d.width;
    const float buttonY = layout.view2d.y + 6.0f + 9.0f;
    Click(source, right - 8.0f - 9.0f - 22.0f, buttonY);
    EXPECT_EQ(ui.maximisedWindow, ToolWindow_TrajectoryMap);
    Frame(source);
    Capture("workspace_maximised_2d.png");
    // Maximised, the scene is not seen and the window fills the main area.
    float position[2], size[2];
    EXPECT_FALSE(GetSceneViewRect(ui, *source.snapshot, kWidth, kHeight, position, size));

    // Minimising the maximised window restores the layout and parks it in the status bar.
    const float maxRight = ui.mainAreaX + ui.mainAreaWidth;
    Click(source, maxRight - 8.0f - 9.0f - 44.0f, ui.mainAreaY + 15.0f);
    EXPECT_EQ(ui.maximisedWindow, -1);
    EXPECT_TRUE(ui.toolWindows[ToolWindow_TrajectoryMap].open);
    EXPECT_TRUE(ui.toolWindows[ToolWindow_TrajectoryMap].minimised);
    Frame(source);
    Capture("workspace_minimised_2d.png");

    // Closing the browser with its own button.
    layout = ComputeWorkspaceLayout(kWidth, kHeight, ui, *source.snapshot);
    Click(source, layout.browser.x + layout.browser.width - 8.0f - 9.0f, layout.browser.y + 15.0f);
    EXPECT_FALSE(ui.toolWindows[ToolWindow_Explorer].open);
}

TEST_F(WorkspaceFrame, FloatingWindowsOpenWholeInsideTheMainArea) {
    // At the smallest window (1180 x 660) and at 1280 x 720, every floating tool window opens below
    // the ribbon and above the status bar, whole: the Export Center (1000 x 600 by default) once
    // opened over the ribbon, and a tall window's footer fell off the screen. Reopened in a smaller
    // workspace it is fitted again.
    SnapshotSource source("conjunction-demo");
    ui.toolWindows[ToolWindow_Plots].open = false;
    const ImVec2 sizes[] = {{1920, 1080}, {1280, 720}, {1180, 660}};
    for (const ImVec2 size : sizes) {
        displaySize = size;
        for (int32_t id = 0; id < kToolWindowCount; ++id) {
            const ToolWindowInfo* info = FindToolWindow(id);
            ASSERT_NE(info, nullptr);
            // Mission Assist is the assistant's window, lent by the shell; without it nothing is drawn.
            if (info->floating != ToolWindowPlacement_Floating || id == ToolWindow_MissionAssist) continue;
            SetToolWindowOpen(ui, id, true);
            Frame(source);
            Frame(source);
            const ImGuiWindow* window = DrawnToolWindow(id);
            ASSERT_NE(window, nullptr) << info->title;
            const char* where = size.x == 1180 ? " at 1180 x 660" : size.x == 1280 ? " at 1280 x 720" : " at 1920 x 1080";
            EXPECT_GE(window->Pos.x, ui.mainAreaX) << info->title << where;
            EXPECT_GE(window->Pos.y, ui.mainAreaY) << info->title << where;
            EXPECT_LE(window->Pos.x + window->Size.x, ui.mainAreaX + ui.mainAreaWidth + 0.5f) << info->title << where;
            EXPECT_LE(window->Pos.y + window->Size.y, ui.mainAreaY + ui.mainAreaHeight + 0.5f) << info->title << where;
            if (size.x == 1280 && id == ToolWindow_ExportCenter) Capture("export_center_1280x720.png");
            SetToolWindowOpen(ui, id, false);
            Frame(source);
        }
    }
}

// The fitting is for the opening only: a window the engineer moves afterwards, over the ribbon or
// half out of the main area, stays where it was put, frame after frame.
TEST_F(WorkspaceFrame, AFloatingWindowMovedAfterItOpenedStaysWhereItWasMoved) {
    SnapshotSource source("conjunction-demo");
    displaySize = ImVec2(1280, 720);
    struct Case { const char* name; int32_t id; ImVec2 by; };
    const Case kCases[] = {
        {"Export Center over the ribbon", ToolWindow_ExportCenter, {40.0f, -90.0f}},
        {"Mission Sequence half past the right edge", ToolWindow_MissionSequence, {600.0f, 20.0f}},
        {"Mission Sequence below the status bar", ToolWindow_MissionSequence, {0.0f, 400.0f}},
    };
    for (const Case& c : kCases) {
        SetToolWindowOpen(ui, c.id, true);
        Frame(source);
        Frame(source);
        ImGuiWindow* window = const_cast<ImGuiWindow*>(DrawnToolWindow(c.id));
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_GE(window->Pos.y, ui.mainAreaY) << c.name << ": opens inside the main area";
        const ImVec2 moved{window->Pos.x + c.by.x, window->Pos.y + c.by.y};
        ImGui::SetWindowPos(window, moved, ImGuiCond_Always);
        for (int frame = 0; frame < 3; ++frame) Frame(source);
        ASSERT_EQ(DrawnToolWindow(c.id), window) << c.name;
        EXPECT_EQ(window->Pos.x, moved.x) << c.name;
        EXPECT_EQ(window->Pos.y, moved.y) << c.name;
        SetToolWindowOpen(ui, c.id, false);
        Frame(source);
    }
}

TEST_F(WorkspaceFrame, CompactViewportShowsOneWindow) {
    // Below 900 x 620, with the 3D view closed and the 2D view open, only the 2D view is drawn, over
    // the whole main area.
    SnapshotSource source("earth-orbit");
    ui.toolWindows[ToolWindow_Graphics3D].open = false;
    ui.toolWindows[ToolWindow_Plots].open = true;
    displaySize = ImVec2(800, 600);
    Frame(source);
    Frame(source);
    const ImGuiWindow* map = DrawnToolWindow(ToolWindow_TrajectoryMap);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Pos.x, 8.0f);
    EXPECT_EQ(map->Pos.y, 98.0f);
    EXPECT_EQ(map->Size.x, 800.0f - 16.0f);
    EXPECT_EQ(map->Size.y, 600.0f - 36.0f - 98.0f);
    EXPECT_EQ(DrawnToolWindow(ToolWindow_Explorer), nullptr);
    EXPECT_EQ(DrawnToolWindow(ToolWindow_Timeline), nullptr);
    // Floating windows are drawn in both layouts.
    EXPECT_NE(DrawnToolWindow(ToolWindow_Plots), nullptr);

    // With the 3D view maximised no other tool window is drawn, floating ones included.
    displaySize = ImVec2(kWidth, kHeight);
    ui.toolWindows[ToolWindow_Graphics3D].open = true;
    ui.maximisedWindow = ToolWindow_Graphics3D;
    Frame(source);
    Frame(source);
    EXPECT_NE(DrawnToolWindow(ToolWindow_Graphics3D), nullptr);
    EXPECT_EQ(DrawnToolWindow(ToolWindow_Plots), nullptr);
    EXPECT_EQ(DrawnToolWindow(ToolWindow_TrajectoryMap), nullptr);
}

TEST_F(WorkspaceFrame, ExitPromptAnswers) {
    SnapshotSource source("earth-orbit");
    ui.exitPromptOpen = true;
    ui.quitAfterLeaving = true;
    SetWorkspaceMessage(ui.saveMessage, "Save failed: The file could not be opened for writing.");
    for (int i = 0; i < 3; ++i) Frame(source);
    Capture("workspace_exit_prompt.png");
    EXPECT_TRUE(ui.exitPromptOpen);

    ActionQueue queue;
    ResetActionQueue(queue);
    AnswerExitPrompt(ui, queue, ExitPromptAnswer_Discard);
    ASSERT_EQ(queue.count, 1);
    EXPECT_EQ(queue.requests[0].action, ActionId_LeaveWithoutSaving);
    EXPECT_FALSE(ui.exitPromptOpen);
    EXPECT_TRUE(ui.quitAfterLeaving);

    ui.exitPromptOpen = true;
    ui.leaveReason = LeaveReason_NewMission;
    AnswerExitPrompt(ui, queue, ExitPromptAnswer_Cancel);
    EXPECT_FALSE(ui.exitPromptOpen);
    EXPECT_FALSE(ui.quitAfterLeaving);
    EXPECT_EQ(ui.leaveReason, 0);
    EXPECT_EQ(queue.count, 1);

    ui.exitPromptOpen = true;
    ui.quitAfterLeaving = true;
    ui.leaveReason = LeaveReason_OpenScenario;
    AnswerExitPrompt(ui, queue, ExitPromptAnswer_CloseBox);
    EXPECT_FALSE(ui.quitAfterLeaving);   // declined: a later plain leave must not quit
    EXPECT_EQ(ui.leaveReason, 0);

    AnswerExitPrompt(ui, queue, ExitPromptAnswer_Save);
    EXPECT_EQ(queue.requests[1].action, ActionId_SaveAndLeave);
}

// The prompt of the visit that saved says so; the next visit (a restart from the launcher, a continued
// mission) starts with nothing saved, so its prompt has no "Saved to" line.
TEST_F(WorkspaceFrame, ExitPromptOfANewVisitSaysNothingOfTheLastSave) {
    SnapshotSource source("earth-orbit");
    ui.exitPromptOpen = true;
    ui.quitAfterLeaving = true;
    ui.saved = true;
    SetWorkspaceMessage(ui.saveMessage, "Saved to /home/engineer/Documents/Tavrin OVL/Scenarios/Relay Test.json");
    for (int i = 0; i < 3; ++i) Frame(source);
    Capture("workspace_exit_prompt_saved.png");
    const ImGuiWindow* prompt = ImGui::FindWindowByName("###workspace_exit_prompt");
    ASSERT_NE(prompt, nullptr);
    const float savedHeight = prompt->SizeFull.y;

    ResetWorkspaceUiForMission(ui);  // the shell, before the next mission
    EXPECT_FALSE(ui.saved);
    EXPECT_STREQ(ui.saveMessage, "");
    ui.exitPromptOpen = true;
    ui.quitAfterLeaving = true;
    for (int i = 0; i < 3; ++i) Frame(source);
    Capture("workspace_exit_prompt_next_visit.png");
    prompt = ImGui::FindWindowByName("###workspace_exit_prompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_LT(prompt->SizeFull.y, savedHeight - ImGui::GetTextLineHeight());  // the message line is gone
}

TEST_F(WorkspaceFrame, MouseGoesToTheSceneOverThe3DView) {
    SnapshotSource source("earth-orbit");
    Frame(source);
    const WorkspaceLayout layout = ComputeWorkspaceLayout(kWidth, kHeight, ui, *source.snapshot);
    const float sceneX = layout.view3d.x + layout.view3d.width * 0.5f;
    const float sceneY = layout.view3d.y + layout.view3d.height * 0.5f;
    // Over the see-through 3D view the interface lets the camera have the mouse.
    Frame(source, sceneX, sceneY, false);
    Frame(source, sceneX, sceneY, false);
    EXPECT_FALSE(ImGui::GetIO().WantCaptureMouse);
    // A press inside the view keeps the mouse with the scene while dragged over another window.
    Frame(source, sceneX, sceneY, true);
    EXPECT_TRUE(ui.sceneOwnsMouse);
    const float browserX = layout.browser.x + 40.0f, browserY = layout.browser.y + 200.0f;
    Frame(source, browserX, browserY, true);
    EXPECT_TRUE(ui.sceneOwnsMouse);
    EXPECT_FALSE(ImGui::GetIO().WantCaptureMouse);
    // A floating window over the view keeps the mouse for the interface.
    Frame(source, browserX, browserY, false);
    ui.toolWindows[ToolWindow_Plots].open = true;
    ui.toolWindows[ToolWindow_Plots].placementPending = true;
    ui.toolWindows[ToolWindow_Plots].positionX = sceneX - 100.0f;
    ui.toolWindows[ToolWindow_Plots].positionY = sceneY - 100.0f;
    ui.toolWindows[ToolWindow_Plots].width = 300.0f;
    ui.toolWindows[ToolWindow_Plots].height = 250.0f;
    for (int i = 0; i < 3; ++i) Frame(source, sceneX + 90.0f, sceneY + 120.0f, false);  // placed, then hovered
    EXPECT_TRUE(ImGui::GetIO().WantCaptureMouse);
    ui.toolWindows[ToolWindow_Plots].open = false;
    // Released over the browser, the interface has the mouse again.
    Frame(source, browserX, browserY, false);
    Frame(source, browserX, browserY, false);
    EXPECT_FALSE(ui.sceneOwnsMouse);
    EXPECT_TRUE(ImGui::GetIO().WantCaptureMouse);
}

TEST_F(WorkspaceFrame, ShortcutsWindowClosesWithItsCloseBox) {
    SnapshotSource source("earth-orbit");
    ui.shortcutsOpen = true;
    Frame(source);
    Frame(source);
    Capture("workspace_shortcuts.png");
    const ImGuiWindow* window = ImGui::FindWindowByName("Keyboard Shortcuts");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Size.x, 360.0f);
    EXPECT_NEAR(window->Pos.x + window->Size.x * 0.5f, kWidth * 0.5f, 1.0f);
    // The close box sits at the right end of the title bar.
    const ImRect bar = window->TitleBarRect();
    const float fontSize = ImGui::GetFontSize();
    const float closeX = bar.Max.x - ImGui::GetStyle().FramePadding.x - fontSize * 0.5f;
    Click(source, closeX, (bar.Min.y + bar.Max.y) * 0.5f);
    EXPECT_FALSE(ui.shortcutsOpen);
}

}  // namespace
