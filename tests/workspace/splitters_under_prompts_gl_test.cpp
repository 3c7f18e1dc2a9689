// The dock layout's splitters while a prompt stands over the workspace: the leaving prompt the shell
// draws after the workspace (a modal popup), and the exit prompt the workspace draws itself. With the
// timeline splitter's row laid across the prompt's buttons, the mouse on that row (beside the prompt,
// and on one of its buttons) shows no amber line through the prompt, a press and a drag there leave
// the layout's sizes as they are, and a drag under way when a prompt opens ends. Each case's pictures
// are written under test-splitters-under-prompts/ for a look.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/workspace/workspace_gl_harness.h"
#include "ui/palette.h"
#include "workspace/core/dock_layout.h"
#include "workspace/core/runs_leave_prompt.h"

using namespace tavrin;
using namespace tavrin::workspace;

namespace {

using fixtures::SnapshotSource;

enum PromptKind { LeavingPrompt, ExitPrompt };
enum Place { BesideThePrompt, OnAButton };

const char* PlaceName(Place place) { return place == BesideThePrompt ? "beside the prompt" : "on a button"; }

// Where the prompt's row of buttons lies, read from the prompt's window as last drawn.
struct ButtonRow {
    float y;            // the row's middle
    float goldX0, goldX1;   // the first button, filled with the accent colour itself
    float lastX;        // the middle of the row's last button (not the accent one)
    float left;         // the prompt's left edge
};

class SplittersUnderPrompts : public fixtures::WorkspaceFrameTest {
protected:
    SplittersUnderPrompts() : WorkspaceFrameTest("test-splitters-under-prompts") { rasterise = false; }

    static const char* WindowName(PromptKind kind) {
        return kind == LeavingPrompt ? "###workspace_runs_leave" : "###workspace_exit_prompt";
    }

    // The prompt stands from the next frame on: the shell's leaving prompt in its failed form (two
    // buttons), drawn after the workspace as the shell draws it, or the exit prompt, opened as Esc opens it.
    void OpenPrompt(PromptKind kind) {
        if (kind == LeavingPrompt) {
            afterWorkspace = [] { DrawRunsLeavePrompt(RunsLeaveShown_Failed, "The disk is full."); };
        } else {
            ui.exitPromptOpen = true;
        }
    }

    // The prompt is gone from the next frame on.
    void ClosePrompt(PromptKind kind) {
        if (kind == LeavingPrompt) {
            afterWorkspace = nullptr;
            duringFrame = [] { CloseRunsLeavePrompt(); };   // inside the next frame, as the shell closes it
        } else {
            ui.exitPromptOpen = false;
        }
    }

    // The prompt's window when the last frame showed it, or null.
    static ImGuiWindow* ShownPrompt(PromptKind kind) {
        ImGuiWindow* window = ImGui::FindWindowByName(WindowName(kind));
        return window != nullptr && window->Active && !window->Hidden ? window : nullptr;
    }

    static const LayoutSplitter* TimelineSplitter(const WorkspaceLayout& layout) {
        for (const LayoutSplitter& s : layout.splitters)
            if (s.kind == LayoutSplitter_TimelineHeight) return &s;
        return nullptr;
    }

    // Opens the prompt for a few frames with the mouse away, reads its buttons' row, and closes it.
    ButtonRow MeasureButtonRow(SnapshotSource& source, PromptKind kind) {
        OpenPrompt(kind);
        for (int i = 0; i < 4; ++i) Frame(source, 4.0f, 4.0f, false);
        ButtonRow row{};
        const ImGuiWindow* window = ShownPrompt(kind);
        EXPECT_NE(window, nullptr) << "the prompt is not drawn";
        if (window != nullptr) {
            const float spacing = ImGui::GetStyle().ItemSpacing.x;
            const float x0 = window->DC.CursorStartPos.x;
            row.y = window->DC.CursorMaxPos.y - 14.0f;   // the buttons are 28 pixels tall, the last row
            row.goldX0 = x0;
            row.goldX1 = x0 + 140.0f;
            row.lastX = kind == LeavingPrompt ? x0 + 140.0f + spacing + 80.0f
                                              : x0 + 2.0f * (140.0f + spacing) + 50.0f;
            row.left = window->Pos.x;
        }
        ClosePrompt(kind);
        for (int i = 0; i < 3; ++i) Frame(source, 4.0f, 4.0f, false);
        return row;
    }

    // Sets the timeline's height so that its splitter's row runs through y.
    void LayTimelineSplitterAt(SnapshotSource& source, float y) {
        for (int pass = 0; pass < 2; ++pass) {
            const WorkspaceLayout layout = ComputeWorkspaceLayout(kWidth, kHeight, ui, source.Build(ui));
            const LayoutSplitter* splitter = TimelineSplitter(layout);
            ASSERT_NE(splitter, nullptr) << "the timeline is not shown";
            ui.timelineHeight = layout.timeline.height + (splitter->rect.y + splitter->rect.height * 0.5f - y);
        }
        const WorkspaceLayout layout = ComputeWorkspaceLayout(kWidth, kHeight, ui, source.Build(ui));
        const LayoutSplitter* splitter = TimelineSplitter(layout);
        ASSERT_NE(splitter, nullptr);
        ASSERT_NEAR(splitter->rect.y + splitter->rect.height * 0.5f, y, 0.5f) << "the timeline cannot be that tall";
    }

    // Pixels of the accent colour on the splitter's row (its 2-pixel line and a pixel either side),
    // leaving out the prompt's accent-filled button.
    int AmberPixelsOnRow(const std::vector<uint8_t>& rgba, const ButtonRow& row) const {
        const ImVec4 gold = ui::kGold;
        int count = 0;
        const int middle = static_cast<int>(std::lround(row.y));
        for (int y = middle - 2; y <= middle + 1; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (x >= row.goldX0 - 2.0f && x <= row.goldX1 + 2.0f) continue;
                const uint8_t* p = Pixel(rgba, x, y);
                if (std::abs(p[0] - gold.x * 255.0f) < 12.0f && std::abs(p[1] - gold.y * 255.0f) < 12.0f &&
                    std::abs(p[2] - gold.z * 255.0f) < 12.0f)
                    count += 1;
            }
        }
        return count;
    }

    std::string PictureName(PromptKind kind, Place place, const char* what) const {
        return std::string(kind == LeavingPrompt ? "leaving-" : "exit-") +
               (place == BesideThePrompt ? "beside-" : "button-") + what + ".png";
    }
};

// The mouse rests on the splitter's row, the prompt opens over it, then the button goes down there
// and the mouse drags up and down: no amber line through the prompt, the sizes stay.
TEST_F(SplittersUnderPrompts, NoHighlightAndNoDragOnTheRowUnderAPrompt) {
    SnapshotSource source("earth-orbit");
    for (PromptKind kind : {LeavingPrompt, ExitPrompt}) {
        for (Place place : {BesideThePrompt, OnAButton}) {
            const std::string name = std::string(kind == LeavingPrompt ? "the leaving prompt, " : "the exit prompt, ") +
                                     PlaceName(place);
            SCOPED_TRACE(name);
            ui = MakeDefaultWorkspaceUiState();
            const ButtonRow row = MeasureButtonRow(source, kind);
            ASSERT_GT(row.y, 0.0f);
            LayTimelineSplitterAt(source, row.y);
            if (HasFatalFailure()) return;
            const float x = place == BesideThePrompt ? row.left - 60.0f : row.lastX;

            // Without a prompt the mouse there is on the splitter, and its line is drawn along the row.
            Frame(source, x, row.y, false);
            Frame(source, x, row.y, false);
            EXPECT_GT(AmberPixelsOnRow(Capture(PictureName(kind, place, "before").c_str()), row), 400)
                << "the splitter's line is not where the test looks";

            OpenPrompt(kind);
            int promptFrames = 0;
            for (int f = 0; f < 4; ++f) {
                Frame(source, x, row.y, false);
                // The frame the prompt opens in may measure it unseen; every frame it is seen counts.
                if (ShownPrompt(kind) == nullptr) continue;
                promptFrames += 1;
                EXPECT_EQ(AmberPixelsOnRow(Capture(PictureName(kind, place, "hover").c_str()), row), 0)
                    << "frame " << f + 1 << " of the prompt";
            }
            EXPECT_GE(promptFrames, 3);

            const WorkspaceUiState before = ui;
            Frame(source, x, row.y, true);
            const float drags[] = {row.y - 40.0f, row.y - 80.0f, row.y + 60.0f, row.y + 20.0f};
            for (float y : drags) {
                Frame(source, x, y, true);
                EXPECT_EQ(AmberPixelsOnRow(Capture(PictureName(kind, place, "drag").c_str()), row), 0) << "drag to " << y;
            }
            EXPECT_EQ(ui.draggedSplitter, LayoutSplitter_None);
            EXPECT_EQ(ui.timelineHeight, before.timelineHeight);
            EXPECT_EQ(ui.browserWidth, before.browserWidth);
            EXPECT_EQ(ui.graphics2DWidth, before.graphics2DWidth);
            EXPECT_EQ(ui.inspectorWidth, before.inspectorWidth);
            Frame(source, 4.0f, 4.0f, false);
            EXPECT_NE(ShownPrompt(kind), nullptr) << "the prompt stays: nothing was answered";

            ClosePrompt(kind);
            Frame(source, 4.0f, 4.0f, false);
            Frame(source, 4.0f, 4.0f, false);
        }
    }
}

// A splitter dragged when a prompt opens lets go: the mouse moving on with the button still held, under
// the prompt and after it closes, changes no size.
TEST_F(SplittersUnderPrompts, ADragUnderWayEndsWhenAPromptOpens) {
    SnapshotSource source("earth-orbit");
    for (PromptKind kind : {LeavingPrompt, ExitPrompt}) {
        SCOPED_TRACE(kind == LeavingPrompt ? "the leaving prompt" : "the exit prompt");
        ui = MakeDefaultWorkspaceUiState();
        const ButtonRow row = MeasureButtonRow(source, kind);
        ASSERT_GT(row.y, 0.0f);
        LayTimelineSplitterAt(source, row.y);
        if (HasFatalFailure()) return;
        const float x = row.left - 60.0f;

        Frame(source, x, row.y, false);
        Frame(source, x, row.y, true);
        Frame(source, x, row.y - 20.0f, true);
        Frame(source, x, row.y - 30.0f, true);
        ASSERT_EQ(ui.draggedSplitter, LayoutSplitter_TimelineHeight) << "the drag did not start";
        const float dragged = ui.timelineHeight;

        // The leaving prompt opens after the workspace's frame: its first frame may still move the
        // splitter with the mouse; from then on nothing does.
        OpenPrompt(kind);
        Frame(source, x, row.y - 30.0f, true);
        EXPECT_NEAR(ui.timelineHeight, dragged, 0.5f);
        const float held = ui.timelineHeight;
        for (float y : {row.y - 60.0f, row.y - 90.0f, row.y + 30.0f}) {
            Frame(source, x, y, true);
            EXPECT_EQ(ui.timelineHeight, held) << "under the prompt, to " << y;
            EXPECT_EQ(ui.draggedSplitter, LayoutSplitter_None);
        }
        ClosePrompt(kind);
        for (float y : {row.y - 60.0f, row.y - 100.0f}) {
            Frame(source, x, y, true);
            EXPECT_EQ(ui.timelineHeight, held) << "after the prompt, to " << y;
            EXPECT_EQ(ui.draggedSplitter, LayoutSplitter_None);
        }
        Frame(source, x, row.y - 100.0f, false);
        EXPECT_EQ(ui.timelineHeight, held);
        Frame(source, 4.0f, 4.0f, false);
    }
}

}  // namespace
