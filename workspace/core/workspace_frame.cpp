// The workspace frame driver: resets the queue, draws the chrome, the docked and floating tool
// windows, the prompts, and routes the mouse to the 3D scene.
#include "workspace/core/workspace_frame.h"

#include <cstring>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit_text.h"
#include "workspace/core/dock_layout.h"
#include "workspace/core/exit_prompt.h"
#include "workspace/core/frame_parts.h"
#include "workspace/core/panel_colors.h"
#include "workspace/core/shortcuts_window.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"

namespace tavrin::workspace {

namespace {

// The assistant's state and operations, handed on to every tool window's context.
struct AssistantParts {
    // Neither pointer is checked or owned here. Tool windows receive exactly what
    // DrawWorkspaceFrame was given, null included.
    assist::AssistState* state;
    const AssistOperations* operations;
};

// Order of preference for the compact layout, which has room for one window: with the 3D view
// hidden and the map and explorer both shown, the map is drawn.
constexpr int32_t kMaximiseOrder[] = {ToolWindow_Graphics3D, ToolWindow_TrajectoryMap, ToolWindow_Explorer,
                                      ToolWindow_Inspector};

// The context holds pointers to the frame's snapshot, state and queue, so a draw function must not
// keep it after returning.
ToolWindowContext MakeContext(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue,
                              const LayoutRect& rect, ImVec2 viewport, const AssistantParts& assistant) {
    // Filled by position, so the order must match the fields of ToolWindowContext. The floats in a
    // row would let a swapped pair compile unnoticed.
    return ToolWindowContext{&snapshot, &uiState, &queue, rect.x, rect.y, rect.width, rect.height,
                             viewport.x, viewport.y, assistant.state, assistant.operations};
}

// An id without a table row, or a row without a draw function, draws nothing.
void DrawWindow(int32_t id, ToolWindowContext context) {
    const ToolWindowInfo* info = FindToolWindow(id);
    if (info != nullptr && info->draw != nullptr) info->draw(context);
}

// Fills the gaps around the dock areas with the panel background.
void FillDockGaps(const WorkspaceLayout& layout, const WorkspaceUiState& uiState, ImVec2 viewport) {
    // The background list is rendered behind all windows, so these fills cannot cover one. It
    // takes screen coordinates, while layout rectangles start at the viewport's corner, hence the
    // added origin.
    ImDrawList* drawList = ImGui::GetBackgroundDrawList();
    const ImVec2 origin = ImGui::GetMainViewport()->Pos;
    const ImU32 color = ui::ToU32Color(PanelBackgroundColor());
    const LayoutRect& main = layout.mainArea;
    auto fill = [&](float x0, float y0, float x1, float y1) {
        if (x1 > x0 && y1 > y0) drawList->AddRectFilled({origin.x + x0, origin.y + y0}, {origin.x + x1, origin.y + y1}, color);
    };
    // Four strips surround the main area: above and below at full width, then left and right at
    // its height only, so none overlap. For a 1000 by 800 viewport and a 600 by 500 main area at
    // (200, 100), they cover y 90 to 100, y 600 to 772, x 0 to 200 and x 800 to 1000. A strip
    // without extent is skipped by fill.
    fill(0.0f, 90.0f, viewport.x, main.y);
    fill(0.0f, main.y + main.height, viewport.x, viewport.y - 28.0f);
    fill(0.0f, main.y, main.x, main.y + main.height);
    fill(main.x + main.width, main.y, viewport.x, main.y + main.height);
    if (layout.compact || uiState.maximisedWindow >= 0) return;
    for (const LayoutSplitter& splitter : layout.splitters) {
        if (splitter.kind == 0) continue;
        const LayoutRect& r = splitter.rect;
        fill(r.x, r.y, r.x + r.width, r.y + r.height);
    }
}

// Docked windows come first, each in its own area, and floating ones second. The compact layout
// replaces only the first pass with a single window.
void DrawToolWindows(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue,
                     const WorkspaceLayout& layout, ImVec2 viewport, const AssistantParts& assistant) {
    if (layout.compact) {
        for (int32_t id : kMaximiseOrder) {
            if (!IsToolWindowShown(uiState, id)) continue;
            DrawWindow(id, MakeContext(snapshot, uiState, queue, layout.mainArea, viewport, assistant));
            break;
        }
    } else {
        int32_t count = 0;
        const ToolWindowInfo* table = GetToolWindowTable(&count);
        for (int32_t i = 0; i < count; ++i) {
            if (table[i].floating != ToolWindowPlacement_Docked) continue;
            // Fallback for a docked window whose id has no case below.
            LayoutRect rect = layout.mainArea;
            switch (table[i].id) {
            case ToolWindow_Explorer: rect = layout.browser; break;
            case ToolWindow_Inspector: rect = layout.inspector; break;
            case ToolWindow_Timeline: rect = layout.timeline; break;
            case ToolWindow_TrajectoryMap: rect = layout.view2d; break;
            case ToolWindow_Graphics3D: {
                float position[2], size[2];
                // This continue belongs to the for loop, not the switch: without a view rectangle
                // the 3D window is skipped this frame. A break would draw it over the whole main
                // area instead.
                if (!GetSceneViewRect(uiState, snapshot, viewport.x, viewport.y, position, size)) continue;
                rect = {position[0], position[1], size[0], size[1]};
                break;
            }
            default: break;
            }
            DrawWindow(table[i].id, MakeContext(snapshot, uiState, queue, rect, viewport, assistant));
        }
    }
    int32_t count = 0;
    const ToolWindowInfo* table = GetToolWindowTable(&count);
    for (int32_t i = 0; i < count; ++i) {
        if (table[i].floating != ToolWindowPlacement_Floating) continue;
        DrawWindow(table[i].id, MakeContext(snapshot, uiState, queue, layout.mainArea, viewport, assistant));
    }
}

// Lets the camera have the mouse over the 3D view: a press inside it owns the mouse until release.
void RouteMouseToScene(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ImVec2 viewport) {
    float position[2], size[2];
    if (!GetSceneViewRect(uiState, snapshot, viewport.x, viewport.y, position, size)) {
        // Ownership ends with the view, so a drag under way does not carry on when the view
        // returns.
        uiState.sceneOwnsMouse = false;
        return;
    }
    ImGuiIO& io = ImGui::GetIO();
    const ImVec2 origin = ImGui::GetMainViewport()->Pos;
    const float mx = io.MousePos.x - origin.x, my = io.MousePos.y - origin.y;
    // The right and bottom edges are exclusive: a view at x 100 with width 600 takes 100 but not
    // 700.
    const bool inside = mx >= position[0] && mx < position[0] + size[0] && my >= position[1] && my < position[1] + size[1];
    // A floating window over the view keeps the mouse: only the see-through view itself, or no
    // window at all, lets it through.
    const ImGuiWindow* hovered = GImGui->HoveredWindow != nullptr ? GImGui->HoveredWindow->RootWindow : nullptr;
    // Matched by name, so the 3D view's window must keep exactly this one. Otherwise the view
    // would count as a window covering itself and new presses would not reach the camera.
    const bool otherWindow = hovered != nullptr && std::strcmp(hovered->Name, "##workspace_window_9") != 0;
    const bool itemHovered = ImGui::IsAnyItemHovered() || otherWindow;
    // IsMouseClicked is true only in the frame of the press, so a drag begun elsewhere does not
    // gain ownership by entering the view.
    if (inside && !itemHovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) uiState.sceneOwnsMouse = true;
    if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) uiState.sceneOwnsMouse = false;
    // An owned drag keeps the mouse even when the pointer leaves the view or crosses a panel.
    if (uiState.sceneOwnsMouse || (inside && !itemHovered)) {
        // Clears the flag for code that reads it later in this frame; the call below does the same
        // for the value ImGui works out at the next NewFrame.
        io.WantCaptureMouse = false;
        ImGui::SetNextFrameWantCaptureMouse(false);
    }
}

}  // namespace

// Must run between ImGui::NewFrame and ImGui::Render. Nothing queued is carried out here; the
// caller gets the queue by value.
ActionQueue DrawWorkspaceFrame(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState,
                               assist::AssistState* assistState, const AssistOperations* assistOperations) {
    ActionQueue queue;
    ResetActionQueue(queue);
    // Runs after the reset, which would erase its requests, and before any drawing, so whatever it
    // pushes precedes the windows' requests.
    AutoApplyFrameProposals(assistState, assistOperations, queue);
    const AssistantParts assistant{assistState, assistOperations};

    // Zero means nothing selected, and only then is the snapshot's value taken: 0 with snapshot 7
    // becomes 7, but 3 stays 3. Clearing the selection therefore lasts only while the snapshot has
    // none either.
    if (uiState.selectedObjectId == 0 && snapshot.selectedObjectId != 0) uiState.selectedObjectId = snapshot.selectedObjectId;
    if (uiState.selectedEntryId == 0 && snapshot.markedEventId != 0) uiState.selectedEntryId = snapshot.markedEventId;

    const ImGuiViewport* mainViewport = ImGui::GetMainViewport();
    const ImVec2 viewport = mainViewport != nullptr ? mainViewport->Size : ImGui::GetIO().DisplaySize;

    // Presentation gets the full viewport and null assistant pointers, and returns before any
    // docking or mouse routing. Requests queued above are still returned.
    if (uiState.mode == WorkspaceMode_Presentation) {
        ToolWindowContext context{&snapshot, &uiState, &queue, 0.0f, 0.0f, viewport.x, viewport.y,
                                  viewport.x, viewport.y, nullptr, nullptr};
        DrawFramePresentation(context);
        DrawShortcutsWindow(uiState);
        DrawExitPrompt(snapshot, uiState, queue);
        return queue;
    }

    DrawFrameMenuBar(snapshot, uiState, queue);
    DrawFrameRibbon(snapshot, uiState, queue, viewport.x);
    const WorkspaceLayout layout = ComputeWorkspaceLayout(viewport.x, viewport.y, uiState, snapshot);
    FillDockGaps(layout, uiState, viewport);
    // Stored before the tool windows draw, so one that reads these fields sees this frame's area.
    uiState.mainAreaX = layout.mainArea.x;
    uiState.mainAreaY = layout.mainArea.y;
    uiState.mainAreaWidth = layout.mainArea.width;
    uiState.mainAreaHeight = layout.mainArea.height;

    DrawToolWindows(snapshot, uiState, queue, layout, viewport, assistant);
    // Skipped while a window is maximised, just as FillDockGaps leaves the splitters unpainted
    // then.
    if (uiState.maximisedWindow < 0) UpdateLayoutSplitters(uiState, layout, viewport.x, viewport.y);
    // Comes after the tool windows so that items they submitted this frame already count as
    // hovered.
    RouteMouseToScene(snapshot, uiState, viewport);

    ToolWindowContext popouts = MakeContext(snapshot, uiState, queue, layout.mainArea, viewport, assistant);
    DrawFramePopouts(popouts);
    DrawFrameStatusBar(snapshot, uiState, viewport.x, viewport.y);
    DrawShortcutsWindow(uiState);
    DrawFrameToolCategoryPanel(snapshot, uiState, queue);
    // Drawn last in both modes, so its requests queue behind those of the rest of the frame.
    DrawExitPrompt(snapshot, uiState, queue);
    return queue;
}

}  // namespace tavrin::workspace
