// Where the docked tool windows go: their rectangles, computed every frame from the viewport, the
// docked windows that are shown and the four sizes the engineer sets by dragging the splitters; the
// splitters themselves; and where the 3D scene is seen.
//
//   y 0 .. 98        menu bar and ribbon
//   y 98 .. H - 36   browser | 3D view | 2D column | inspector, the timeline band at the bottom
//   y H - 28 .. H    status bar
#pragma once
#include <cstdint>

namespace tavrin::workspace {

struct WorkspaceSnapshot;
struct WorkspaceUiState;

struct LayoutRect {
    float x, y, width, height;
};

// Where a floating window opens: the wanted rectangle made no larger than the area and moved the
// least into it, so no part of it lies over the menu bar, the ribbon or the status bar. An empty
// area leaves the rectangle as it is.
LayoutRect FitRectInArea(const LayoutRect& wanted, const LayoutRect& area);

struct LayoutSplitter {
    int32_t kind;                   // LayoutSplitterKind (ui_state.h), 0 none
    LayoutRect rect;
};

struct WorkspaceLayout {
    LayoutRect mainArea;
    LayoutRect browser;             // window 0
    LayoutRect view3d;              // window 9
    LayoutRect view2d;              // window 10
    LayoutRect inspector;           // window 1
    LayoutRect timeline;            // window 2
    LayoutSplitter splitters[4];
    bool compact;                   // below 900 x 620 every rectangle is the main area
};

constexpr float kDockTop = 98.0f;
constexpr float kDockMargin = 8.0f;
constexpr float kMinimumSceneWidth = 260.0f;

WorkspaceLayout ComputeWorkspaceLayout(float width, float height, const WorkspaceUiState& uiState,
                                       const WorkspaceSnapshot& snapshot);

// Splitter dragging with the interface's mouse (inside a frame); changes the stored sizes.
void UpdateLayoutSplitters(WorkspaceUiState& uiState, const WorkspaceLayout& layout, float width, float height);

// What the splitters do with one frame's mouse, without the interface (UpdateLayoutSplitters feeds it).
struct SplitterMouse {
    float x, y;
    bool down;                      // left button held
    bool clicked;                   // pressed this frame
    bool doubleClicked;
    bool free;                      // over no window and no item
};
// Returns the splitter kind under the mouse or being dragged (0 none), for the cursor and highlight.
int32_t ApplySplitterMouse(WorkspaceUiState& uiState, const WorkspaceLayout& layout, float width, float height,
                           const SplitterMouse& mouse);

bool HasCustomLayoutSizes(const WorkspaceUiState& uiState);
void ResetLayoutSizes(WorkspaceUiState& uiState);

// Where the 3D scene is seen this frame; false when it is not.
bool GetSceneViewRect(const WorkspaceUiState& uiState, const WorkspaceSnapshot& snapshot, float width, float height,
                      float position[2], float size[2]);
// The same for the shell, which sets the renderer's viewport and routes the mouse with it.
bool GetSceneViewport(const WorkspaceUiState& uiState, const WorkspaceSnapshot& snapshot, float width, float height,
                      float position[2], float size[2]);
// Presentation mode's inset in the lower right corner, from the screen size: its size (0.24 of the
// width, kept within 240 to 340 px, 0.56 as high), the control bar's top, the inset's corner and its
// opening, where the scene shows through when the ground track is large.
struct PresentationInset {
    float width, height;
    float barTop;
    float left, top;
    LayoutRect opening;
};
PresentationInset ComputePresentationInset(float width, float height);

// Presentation mode's scene: the whole screen, or the inset's opening when the ground track is large.
void PresentationSceneRect(const WorkspaceUiState& uiState, float width, float height, float position[2],
                           float size[2]);

}  // namespace tavrin::workspace
