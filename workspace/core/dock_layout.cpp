/*
 * Divides the viewport among the docked windows and lets the mouse change that division.
 * ComputeWorkspaceLayout turns the viewport and the stored sizes into rectangles and splitter
 * strips. UpdateLayoutSplitters reads the interface's mouse against those strips and passes it to
 * ApplySplitterMouse, which writes new sizes into the UI state for the next layout to read. A
 * stored size of zero means the default. The scene rectangle comes from the same layout, or from
 * the presentation geometry in that mode.
 */
#include "workspace/core/dock_layout.h"

#include <algorithm>

#include <imgui.h>

#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/ui_state.h"

namespace tavrin::workspace {

LayoutRect FitRectInArea(const LayoutRect& wanted, const LayoutRect& area) {
    // Written as a negated "greater than" so that a NaN size counts as an empty area too.
    if (!(area.width > 0.0f) || !(area.height > 0.0f)) return wanted;
    LayoutRect out = wanted;
    // The size is cut before the position is clamped, which keeps each upper limit at or above its
    // lower one. With an area from x 8, 1000 wide, a 300 wide window wanted at 900 moves to 708.
    out.width = std::min(wanted.width, area.width);
    out.height = std::min(wanted.height, area.height);
    out.x = std::clamp(wanted.x, area.x, area.x + area.width - out.width);
    out.y = std::clamp(wanted.y, area.y, area.y + area.height - out.height);
    return out;
}

namespace {

constexpr float kBottomReserve = 36.0f;   // status bar and margin
constexpr float kSplitterWidth = 8.0f;

// Room for the timeline band and its smallest height, from the main area's height.
void TimelineLimits(float mainHeight, float& room, float& smallest) {
    // 140 pixels stay with the columns above the band. A main area 866 high leaves room for 718.
    room = std::max(0.0f, std::max(0.0f, mainHeight - 8.0f) - 140.0f);
    // When the room is under 84 the smallest height shrinks with it, so smallest never exceeds
    // room and the pair is a valid range.
    smallest = std::min(room, 84.0f);
}

float ClampedSize(float stored, float fallback, float lo, float hi) {
    // Zero or less means the engineer has set no size.
    const float size = stored > 0.0f ? stored : fallback;
    return std::clamp(size, lo, hi);
}

float Right(const LayoutRect& rect) { return rect.x + rect.width; }

bool Contains(const LayoutRect& rect, float x, float y) {
    // The right and bottom edges lie outside, so rectangles that touch never both claim a point.
    return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}

}  // namespace

WorkspaceLayout ComputeWorkspaceLayout(float width, float height, const WorkspaceUiState& uiState,
                                       const WorkspaceSnapshot& /*snapshot*/) {
    // Starts zeroed: a hidden window keeps width 0, which ApplySplitterMouse reads as absent, and
    // an unused splitter keeps kind 0.
    WorkspaceLayout layout{};
    layout.mainArea = {kDockMargin, kDockTop, std::max(0.0f, width - 16.0f),
                       std::max(0.0f, height - kBottomReserve - kDockTop)};
    const float bottom = height - kBottomReserve;
    // Too small to divide: every window gets the same rectangle, and no splitters are set up.
    if (width < 900.0f || height < 620.0f) {
        layout.compact = true;
        layout.browser = layout.view3d = layout.view2d = layout.inspector = layout.timeline = layout.mainArea;
        return layout;
    }

    const bool hasTimeline = IsToolWindowShown(uiState, ToolWindow_Timeline);
    const bool hasBrowser = IsToolWindowShown(uiState, ToolWindow_Explorer);
    const bool has2d = IsToolWindowShown(uiState, ToolWindow_TrajectoryMap);
    const bool hasInspector = IsToolWindowShown(uiState, ToolWindow_Inspector);

    float timelineHeight = 0.0f;
    if (hasTimeline) {
        float room = 0.0f, smallest = 0.0f;
        TimelineLimits(layout.mainArea.height, room, smallest);
        timelineHeight = uiState.timelineHeight > 0.0f ? uiState.timelineHeight : 236.0f;
        // Raising before cutting is harmless because smallest is never above room.
        if (timelineHeight < smallest) timelineHeight = smallest;
        if (timelineHeight > room) timelineHeight = room;
    }
    // At height 1000 with a 236 band this is 964 - 8 - 236 - 98 = 622. The 8 pixel gap is taken
    // off even without a timeline.
    const float columnHeight = std::max(0.0f, bottom - 8.0f - timelineHeight - kDockTop);

    float browserWidth = hasBrowser ? ClampedSize(uiState.browserWidth, 240.0f, 160.0f, 420.0f) : 0.0f;
    float width2d = has2d ? ClampedSize(uiState.graphics2DWidth, 0.34f * width, 320.0f, 620.0f) : 0.0f;
    float inspectorWidth = hasInspector ? ClampedSize(uiState.inspectorWidth, 300.0f, 220.0f, 420.0f) : 0.0f;

    // The 3D view keeps at least 260 pixels.
    const float columns = (hasBrowser ? 1.0f : 0.0f) + (has2d ? 1.0f : 0.0f) + (hasInspector ? 1.0f : 0.0f);
    // Width left for the side columns after one gap each and the 3D minimum. At width 1000 with
    // all three shown: 984 - 24 - 260 = 700.
    const float available = layout.mainArea.width - 8.0f * columns - kMinimumSceneWidth;
    const float sum = browserWidth + width2d + inspectorWidth;
    if (sum > available && sum > 0.0f) {
        // All columns shrink by one factor, which may take them below their usual minimums.
        // Defaults of 240, 340 and 300 add up to 880, so with 700 available they become about 191,
        // 270 and 239.
        const float factor = std::max(available, 0.0f) / sum;
        browserWidth *= factor;
        width2d *= factor;
        inspectorWidth *= factor;
    }

    const float right = width - kDockMargin;
    if (hasInspector) layout.inspector = {right - inspectorWidth, kDockTop, inspectorWidth, columnHeight};
    // The right side is packed from the edge inwards: inspector first, then the 2D column ending 8
    // pixels before it, or at the margin without an inspector.
    const float end2d = hasInspector ? layout.inspector.x - 8.0f : right;
    if (has2d) layout.view2d = {end2d - width2d, kDockTop, width2d, columnHeight};
    if (hasBrowser) layout.browser = {kDockMargin, kDockTop, browserWidth, columnHeight};
    const float left3d = kDockMargin + (hasBrowser ? browserWidth + 8.0f : 0.0f);
    const float right3d = has2d ? layout.view2d.x - 8.0f : (hasInspector ? layout.inspector.x - 8.0f : right);
    // The 3D view takes what lies between its neighbours, so it must come after them.
    layout.view3d = {left3d, kDockTop, std::max(0.0f, right3d - left3d), columnHeight};
    if (hasTimeline) layout.timeline = {kDockMargin, bottom - timelineHeight, layout.mainArea.width, timelineHeight};

    // Splitters are packed from index 0 without holes; the four possible ones just fill the array.
    int32_t n = 0;
    if (hasBrowser) {
        // The browser's strip fills the gap to its right. The other strips lie before their
        // window, to its left or above it.
        layout.splitters[n++] = {LayoutSplitter_BrowserWidth, {Right(layout.browser), kDockTop, kSplitterWidth, columnHeight}};
    }
    if (has2d) {
        layout.splitters[n++] = {LayoutSplitter_Graphics2DWidth,
                                 {layout.view2d.x - kSplitterWidth, kDockTop, kSplitterWidth, columnHeight}};
    }
    if (hasInspector) {
        layout.splitters[n++] = {LayoutSplitter_InspectorWidth,
                                 {layout.inspector.x - kSplitterWidth, kDockTop, kSplitterWidth, columnHeight}};
    }
    if (hasTimeline) {
        layout.splitters[n++] = {LayoutSplitter_TimelineHeight,
                                 {kDockMargin, layout.timeline.y - kSplitterWidth, layout.mainArea.width, kSplitterWidth}};
    }
    return layout;
}

// The drag lives in uiState.draggedSplitter between frames. Only its start needs a free mouse over
// a strip; after that it goes on wherever the pointer moves until the button is up or the layout
// turns compact.
int32_t ApplySplitterMouse(WorkspaceUiState& uiState, const WorkspaceLayout& layout, float width, float height,
                           const SplitterMouse& mouse) {
    if (layout.compact) {
        uiState.draggedSplitter = LayoutSplitter_None;
        return LayoutSplitter_None;
    }
    // A released drag is dropped before the switch below, so the release frame no longer changes a
    // size.
    if (!mouse.down) uiState.draggedSplitter = LayoutSplitter_None;

    int32_t hovered = LayoutSplitter_None;
    for (const LayoutSplitter& splitter : layout.splitters) {
        if (splitter.kind != LayoutSplitter_None && Contains(splitter.rect, mouse.x, mouse.y)) {
            hovered = splitter.kind;
            break;
        }
    }
    if (mouse.free && hovered != LayoutSplitter_None) {
        // A double click puts the default back. ImGui reports a click in the same frame, so
        // returning here keeps it from starting a drag that would store a size again.
        if (mouse.doubleClicked) {
            // Indexed by splitter kind, so the order must match the kinds. The null entry stands
            // for none, which the test above excludes.
            float* sizes[] = {nullptr, &uiState.browserWidth, &uiState.graphics2DWidth, &uiState.inspectorWidth,
                              &uiState.timelineHeight};
            *sizes[hovered] = 0.0f;
            uiState.draggedSplitter = LayoutSplitter_None;
            return hovered;
        }
        if (mouse.clicked) uiState.draggedSplitter = hovered;
    }

    // The main area's width again, as ComputeWorkspaceLayout works it out.
    const float content = std::max(0.0f, width - 16.0f);
    const float left3d = layout.view3d.x;
    const float right3d = Right(layout.view3d);
    const bool has2d = layout.view2d.width > 0.0f;
    switch (uiState.draggedSplitter) {
    case LayoutSplitter_BrowserWidth: {
        // The upper limit takes off the gap, everything right of the 3D view and the 3D minimum.
        const float hi = std::min(420.0f, content - 8.0f - (width - 8.0f - right3d) - kMinimumSceneWidth);
        // 12 is the margin plus half a splitter, which keeps the strip's middle under the pointer:
        // x 252 gives width 240. The limit can fall below 160 in a tight window, where std::clamp
        // would not be valid; here the minimum wins.
        uiState.browserWidth = std::max(160.0f, std::min(mouse.x - 12.0f, hi));
        break;
    }
    case LayoutSplitter_Graphics2DWidth: {
        const float end2d = Right(layout.view2d);
        // The column's right edge stays put during the drag; what lies right of it and the
        // browser's share are taken off the limit.
        const float hi = std::min(620.0f, content - 8.0f - (width - 8.0f - end2d) - (left3d - 8.0f) - kMinimumSceneWidth);
        // With the right edge at 1284 and the pointer at 736, the width is 1284 - 736 - 4 = 544.
        uiState.graphics2DWidth = std::max(320.0f, std::min(end2d - mouse.x - 4.0f, hi));
        break;
    }
    case LayoutSplitter_InspectorWidth: {
        // The inspector grows at the 3D view's expense, so the browser's share and the 2D column
        // with its gap are left as they are.
        const float hi = std::min(420.0f, content - 8.0f - (left3d - 8.0f) - (has2d ? layout.view2d.width + 8.0f : 0.0f) -
                                              kMinimumSceneWidth);
        uiState.inspectorWidth = std::max(220.0f, std::min(width - 8.0f - mouse.x - 4.0f, hi));
        break;
    }
    case LayoutSplitter_TimelineHeight: {
        float room = 0.0f, smallest = 0.0f;
        TimelineLimits(layout.mainArea.height, room, smallest);
        // At height 1000 a pointer at y 724 gives 1000 - 36 - 724 - 4 = 236.
        uiState.timelineHeight = std::clamp(height - kBottomReserve - mouse.y - 4.0f, smallest, std::max(smallest, room));
        break;
    }
    default: break;
    }
    // A drag outranks hovering, so the cursor and highlight stay with the dragged strip even when
    // the pointer crosses another.
    if (uiState.draggedSplitter != LayoutSplitter_None) return uiState.draggedSplitter;
    return mouse.free ? hovered : LayoutSplitter_None;
}

void UpdateLayoutSplitters(WorkspaceUiState& uiState, const WorkspaceLayout& layout, float width, float height) {
    // A popup or a prompt stands over the layout: the splitters behind it neither highlight nor take a
    // press, and a drag under way ends (the mouse outside a modal is over no window, yet belongs to it).
    if (uiState.exitPromptOpen || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) {
        uiState.draggedSplitter = LayoutSplitter_None;
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    SplitterMouse mouse{};
    mouse.x = io.MousePos.x;
    mouse.y = io.MousePos.y;
    mouse.down = ImGui::IsMouseDown(ImGuiMouseButton_Left);
    mouse.clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    mouse.doubleClicked = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    // Keeps a press on a window or item lying over a strip from starting a drag.
    mouse.free = !ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow) && !ImGui::IsAnyItemHovered();
    const int32_t active = ApplySplitterMouse(uiState, layout, width, height, mouse);
    if (active == LayoutSplitter_None) return;
    ImGui::SetMouseCursor(active == LayoutSplitter_TimelineHeight ? ImGuiMouseCursor_ResizeNS : ImGuiMouseCursor_ResizeEW);
    for (const LayoutSplitter& splitter : layout.splitters) {
        if (splitter.kind != active) continue;
        const LayoutRect& r = splitter.rect;
        // The foreground list draws over all windows, so none of them hides the line.
        ImDrawList* drawList = ImGui::GetForegroundDrawList();
        const ImU32 amber = ui::ToU32Color(ui::kGold);
        if (active == LayoutSplitter_TimelineHeight) {
            drawList->AddLine({r.x, r.y + r.height * 0.5f}, {r.x + r.width, r.y + r.height * 0.5f}, amber, 2.0f);
        } else {
            drawList->AddLine({r.x + r.width * 0.5f, r.y}, {r.x + r.width * 0.5f, r.y + r.height}, amber, 2.0f);
        }
    }
}

bool HasCustomLayoutSizes(const WorkspaceUiState& uiState) {
    return uiState.browserWidth > 0.0f || uiState.graphics2DWidth > 0.0f || uiState.inspectorWidth > 0.0f ||
           uiState.timelineHeight > 0.0f;
}

// Ends any drag as well; otherwise the next ApplySplitterMouse could store a size again.
void ResetLayoutSizes(WorkspaceUiState& uiState) {
    uiState.browserWidth = 0.0f;
    uiState.graphics2DWidth = 0.0f;
    uiState.inspectorWidth = 0.0f;
    uiState.timelineHeight = 0.0f;
    uiState.draggedSplitter = LayoutSplitter_None;
}

PresentationInset ComputePresentationInset(float width, float height) {
    PresentationInset inset{};
    // At 1920 by 1080, 460.8 is cut to 340. The height is then 190.4 and the corner lies at 1556,
    // 805.6.
    inset.width = std::max(240.0f, std::min(width * 0.24f, 340.0f));
    inset.height = 0.56f * inset.width;
    inset.barTop = height - 58.0f;
    inset.left = width - inset.width - 24.0f;
    inset.top = height - 84.0f - inset.height;
    // Leaves a 34 pixel strip at the top and a 1 pixel border on the other sides.
    inset.opening = {inset.left + 1.0f, inset.top + 34.0f, inset.width - 2.0f, inset.height - 35.0f};
    return inset;
}

void PresentationSceneRect(const WorkspaceUiState& uiState, float width, float height, float position[2],
                           float size[2]) {
    // Hiding the presentation's overlay gives the scene the whole screen again, whichever view is
    // chosen.
    if (uiState.presentationView == 1 && !uiState.presentationHide) {
        const LayoutRect opening = ComputePresentationInset(width, height).opening;
        position[0] = opening.x;
        position[1] = opening.y;
        size[0] = opening.width;
        size[1] = opening.height;
        return;
    }
    position[0] = 0.0f;
    position[1] = 0.0f;
    size[0] = width;
    size[1] = height;
}

// When it returns false, position and size are left untouched, so callers must check the result
// first.
bool GetSceneViewRect(const WorkspaceUiState& uiState, const WorkspaceSnapshot& snapshot, float width, float height,
                      float position[2], float size[2]) {
    if (uiState.mode == WorkspaceMode_Presentation) {
        PresentationSceneRect(uiState, width, height, position, size);
        return true;
    }
    if (!IsToolWindowShown(uiState, ToolWindow_Graphics3D)) return false;
    const WorkspaceLayout layout = ComputeWorkspaceLayout(width, height, uiState, snapshot);
    // A negative maximisedWindow means none. Another maximised window covers the scene, even in a
    // compact layout.
    if (uiState.maximisedWindow >= 0 && uiState.maximisedWindow != ToolWindow_Graphics3D) return false;
    const bool wholeArea = uiState.maximisedWindow == ToolWindow_Graphics3D || layout.compact;
    const LayoutRect rect = wholeArea ? layout.mainArea : layout.view3d;
    position[0] = rect.x;
    position[1] = rect.y;
    size[0] = rect.width;
    size[1] = rect.height;
    return true;
}

bool GetSceneViewport(const WorkspaceUiState& uiState, const WorkspaceSnapshot& snapshot, float width, float height,
                      float position[2], float size[2]) {
    return GetSceneViewRect(uiState, snapshot, width, height, position, size);
}

}  // namespace tavrin::workspace
