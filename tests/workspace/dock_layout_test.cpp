// The dock layout: rectangles from the viewport and the shown windows, splitter drags, and where the
// 3D scene is seen.
#include <gtest/gtest.h>

#include <memory>

#include "workspace/core/dock_layout.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"

using namespace tavrin::workspace;

namespace {

// One snapshot is built on the first call and shared for the rest of the run; const keeps one test
// from changing what the next one sees.
const WorkspaceSnapshot& EmptySnapshot() {
    static const std::unique_ptr<WorkspaceSnapshot> snapshot = std::make_unique<WorkspaceSnapshot>();
    return *snapshot;
}

// Starts from the default state, shuts every tool window, then opens the listed ones. Each id
// indexes toolWindows directly, so it must be a valid index; sizes and the other window flags keep
// their defaults.
WorkspaceUiState Windows(std::initializer_list<int32_t> open) {
    WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    for (ToolWindowState& window : state.toolWindows) window.open = false;
    for (int32_t id : open) state.toolWindows[id].open = true;
    return state;
}

float Right(const LayoutRect& r) { return r.x + r.width; }

// Either side alone can make the layout compact: 899 x 800 fails on width, 1400 x 619 on height.
// The limits themselves are not compact, as 900 x 620 shows.
TEST(DockLayout, CompactBelow900By620) {
    const WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    struct Case { float w, h; bool compact; };
    const Case kCases[] = {{899, 800, true}, {900, 620, false}, {1400, 619, true}, {1920, 1080, false}};
    for (const Case& c : kCases) {
        const WorkspaceLayout layout = ComputeWorkspaceLayout(c.w, c.h, state, EmptySnapshot());
        EXPECT_EQ(layout.compact, c.compact) << c.w << "x" << c.h;
        // The margins are the same in both modes: 8 left and right, 98 above, 36 below. At 900 x
        // 620 that leaves 884 x 486.
        EXPECT_EQ(layout.mainArea.x, 8.0f);
        EXPECT_EQ(layout.mainArea.y, 98.0f);
        EXPECT_EQ(layout.mainArea.width, c.w - 16.0f);
        EXPECT_EQ(layout.mainArea.height, c.h - 36.0f - 98.0f);
        if (c.compact) {
            EXPECT_EQ(layout.view3d.width, layout.mainArea.width);
            // Kind 0 marks an unused entry, so a compact layout offers nothing to drag.
            for (const LayoutSplitter& s : layout.splitters) EXPECT_EQ(s.kind, 0);
        }
    }
}

TEST(DockLayout, DefaultColumns) {
    // The default windows: browser, timeline, 3D and 2D views, on a 1920 x 1080 viewport.
    const WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    const WorkspaceLayout layout = ComputeWorkspaceLayout(1920, 1080, state, EmptySnapshot());
    EXPECT_EQ(layout.browser.x, 8.0f);
    EXPECT_EQ(layout.browser.width, 240.0f);
    EXPECT_EQ(layout.timeline.height, 236.0f);
    EXPECT_EQ(layout.timeline.y, 1080.0f - 36.0f - 236.0f);
    // What is left above the timeline and the 8-pixel gap: 1080 - 36 - 8 - 236 - 98 = 702.
    const float column = 1080.0f - 36.0f - 8.0f - 236.0f - 98.0f;
    EXPECT_EQ(layout.browser.height, column);
    EXPECT_EQ(layout.view2d.width, 620.0f);  // 0.34 x 1920 is above the largest width
    EXPECT_EQ(Right(layout.view2d), 1920.0f - 8.0f);
    EXPECT_EQ(layout.view3d.x, 8.0f + 240.0f + 8.0f);
    EXPECT_EQ(Right(layout.view3d), layout.view2d.x - 8.0f);
    EXPECT_EQ(layout.inspector.width, 0.0f);
    int splitters = 0;
    for (const LayoutSplitter& s : layout.splitters) splitters += s.kind != 0;
    EXPECT_EQ(splitters, 3);
}

TEST(DockLayout, EveryColumnClosed) {
    const WorkspaceUiState state = Windows({ToolWindow_Graphics3D});
    const WorkspaceLayout layout = ComputeWorkspaceLayout(1280, 720, state, EmptySnapshot());
    EXPECT_EQ(layout.view3d.x, 8.0f);
    EXPECT_EQ(Right(layout.view3d), 1280.0f - 8.0f);
    EXPECT_EQ(layout.view3d.height, 720.0f - 36.0f - 8.0f - 98.0f);
}

TEST(DockLayout, SceneKeeps260PixelsOnANarrowViewport) {
    WorkspaceUiState state = Windows({ToolWindow_Explorer, ToolWindow_TrajectoryMap, ToolWindow_Inspector,
                                      ToolWindow_Graphics3D});
    // The side columns ask for 880, but 1000 less 16 of margins, 24 for three gaps and 260 for the
    // scene leaves 700. Each is scaled by 700 / 880, so the browser gets about 190.9 and the
    // inspector 238.6.
    const WorkspaceLayout layout = ComputeWorkspaceLayout(1000, 700, state, EmptySnapshot());
    EXPECT_NEAR(layout.view3d.width, 260.0f, 0.01f);
    // 240 : 340 : 300 before scaling, in the same ratio after.
    EXPECT_NEAR(layout.browser.width / layout.inspector.width, 240.0f / 300.0f, 1e-4f);
    EXPECT_NEAR(layout.browser.width + layout.view2d.width + layout.inspector.width, 1000.0f - 16.0f - 24.0f - 260.0f,
                0.01f);
}

// The last value, free, is true here, so a test of a blocked mouse has to clear it.
SplitterMouse Mouse(float x, float y, bool down, bool clicked = false, bool doubleClicked = false) {
    return SplitterMouse{x, y, down, clicked, doubleClicked, true};
}

TEST(DockLayout, TimelineSplitterStopsAtItsLimits) {
    WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    const float w = 1920, h = 1080;
    WorkspaceLayout layout = ComputeWorkspaceLayout(w, h, state, EmptySnapshot());
    const LayoutSplitter* timeline = nullptr;
    for (const LayoutSplitter& s : layout.splitters) {
        if (s.kind == LayoutSplitter_TimelineHeight) timeline = &s;
    }
    ASSERT_NE(timeline, nullptr);
    const float y = timeline->rect.y + 4.0f;
    EXPECT_EQ(ApplySplitterMouse(state, layout, w, h, Mouse(500, y, true, true)), LayoutSplitter_TimelineHeight);
    EXPECT_EQ(state.draggedSplitter, LayoutSplitter_TimelineHeight);
    // The column above must keep 140 and the gap 8, so the timeline can grow to 946 - 148 = 798.
    const float room = (h - 36.0f - 98.0f) - 8.0f - 140.0f;
    // The button is held but not newly clicked: draggedSplitter, set by the press, keeps the drag
    // going though the mouse has left the splitter.
    ApplySplitterMouse(state, layout, w, h, Mouse(500, 0, true));
    EXPECT_EQ(state.timelineHeight, room);
    ApplySplitterMouse(state, layout, w, h, Mouse(500, h, true));
    EXPECT_EQ(state.timelineHeight, 84.0f);
    // Releasing ends the drag without using the new position: y = 700 would ask for a taller
    // timeline, yet 84 stays.
    ApplySplitterMouse(state, layout, w, h, Mouse(500, 700, false));
    EXPECT_EQ(state.draggedSplitter, LayoutSplitter_None);
    EXPECT_EQ(state.timelineHeight, 84.0f);
    EXPECT_TRUE(HasCustomLayoutSizes(state));
}

TEST(DockLayout, BrowserSplitter) {
    WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    state.browserWidth = 400.0f;
    const float w = 1600, h = 900;
    const WorkspaceLayout layout = ComputeWorkspaceLayout(w, h, state, EmptySnapshot());
    const float x = Right(layout.browser) + 4.0f, y = 300.0f;
    // A double click restores the default; the layout then clamps it as usual.
    ApplySplitterMouse(state, layout, w, h, Mouse(x, y, true, true, true));
    // Zero stands for the default width, which the next layout turns into 240. The double click
    // arrives with down and clicked also set, so it must win over the press that starts a drag.
    EXPECT_EQ(state.browserWidth, 0.0f);
    EXPECT_EQ(state.draggedSplitter, LayoutSplitter_None);
    EXPECT_EQ(ComputeWorkspaceLayout(w, h, state, EmptySnapshot()).browser.width, 240.0f);

    // Dragged, the width follows the mouse less 12, between 160 and 420.
    ApplySplitterMouse(state, layout, w, h, Mouse(x, y, true, true));
    ApplySplitterMouse(state, layout, w, h, Mouse(300, y, true));
    // The 12 is the 8-pixel left margin plus 4 to the middle of the gap, so 300 gives 288. Below,
    // 20 gives 8 and is raised to 160, and 1500 gives 1488 and is cut to 420.
    EXPECT_EQ(state.browserWidth, 288.0f);
    ApplySplitterMouse(state, layout, w, h, Mouse(20, y, true));
    EXPECT_EQ(state.browserWidth, 160.0f);
    ApplySplitterMouse(state, layout, w, h, Mouse(1500, y, true));
    EXPECT_EQ(state.browserWidth, 420.0f);

    // Over a window (not free) a click starts nothing; a compact layout ends every drag.
    WorkspaceUiState other = MakeDefaultWorkspaceUiState();
    SplitterMouse busy = Mouse(x, y, true, true);
    busy.free = false;
    EXPECT_EQ(ApplySplitterMouse(other, layout, w, h, busy), LayoutSplitter_None);
    EXPECT_EQ(other.draggedSplitter, LayoutSplitter_None);
    // The drag is set by hand and the button stays down in the next call, so it is the compact
    // layout, not a release, that ends it.
    other.draggedSplitter = LayoutSplitter_BrowserWidth;
    const WorkspaceLayout compact = ComputeWorkspaceLayout(800, 600, other, EmptySnapshot());
    ApplySplitterMouse(other, compact, 800, 600, Mouse(x, y, true));
    EXPECT_EQ(other.draggedSplitter, LayoutSplitter_None);

    ResetLayoutSizes(state);
    EXPECT_FALSE(HasCustomLayoutSizes(state));
}

TEST(DockLayout, SceneViewRect) {
    float position[2], size[2];
    WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    ASSERT_TRUE(GetSceneViewRect(state, EmptySnapshot(), 1920, 1080, position, size));
    const WorkspaceLayout layout = ComputeWorkspaceLayout(1920, 1080, state, EmptySnapshot());
    EXPECT_EQ(position[0], layout.view3d.x);
    EXPECT_EQ(size[0], layout.view3d.width);

    state.maximisedWindow = ToolWindow_Graphics3D;
    ASSERT_TRUE(GetSceneViewport(state, EmptySnapshot(), 1920, 1080, position, size));
    EXPECT_EQ(position[1], 98.0f);
    EXPECT_EQ(size[0], 1920.0f - 16.0f);

    state.maximisedWindow = ToolWindow_Plots;
    EXPECT_FALSE(GetSceneViewRect(state, EmptySnapshot(), 1920, 1080, position, size));
    // -1 means no window is maximised; it is put back so that the minimised flag is what hides the
    // scene.
    state.maximisedWindow = -1;
    state.toolWindows[ToolWindow_Graphics3D].minimised = true;
    EXPECT_FALSE(GetSceneViewRect(state, EmptySnapshot(), 1920, 1080, position, size));

    // Presentation: the whole screen, or the inset's opening when the ground track is large.
    state.mode = WorkspaceMode_Presentation;
    // The 3D window is still minimised here, yet the call succeeds: that flag does not count in
    // this mode.
    ASSERT_TRUE(GetSceneViewRect(state, EmptySnapshot(), 1920, 1080, position, size));
    EXPECT_EQ(size[0], 1920.0f);
    state.presentationView = 1;
    ASSERT_TRUE(GetSceneViewRect(state, EmptySnapshot(), 1920, 1080, position, size));
    // The opening lies inside the 340 x 190.4 inset, 1 in from the sides and bottom and 34 down
    // from the top: x = 1557, y = 839.6, size 338 x 155.4.
    const float iw = 340.0f, ih = 0.56f * 340.0f;
    EXPECT_EQ(position[0], 1920.0f - iw - 24.0f + 1.0f);
    EXPECT_FLOAT_EQ(position[1], 1080.0f - 84.0f - ih + 34.0f);
    EXPECT_EQ(size[0], iw - 2.0f);
    EXPECT_FLOAT_EQ(size[1], ih - 35.0f);
    state.presentationHide = true;
    // presentationView is still 1, so presentationHide takes precedence over the inset and the
    // scene gets the whole screen.
    ASSERT_TRUE(GetSceneViewRect(state, EmptySnapshot(), 1000, 700, position, size));
    EXPECT_EQ(size[0], 1000.0f);
    EXPECT_EQ(size[1], 700.0f);
}

}  // namespace
