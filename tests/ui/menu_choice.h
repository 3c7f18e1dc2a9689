// Choosing an item of the application menu bar as the mouse does, on any screen's frames: a click on
// each menu title in turn until a menu opens that holds the item (in it, or in a sub-menu the mouse
// opens by resting on its row), then a move onto the item and a click on it.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace tavrin::testing {

// `frame(at, down)` draws one frame with the mouse at `at` and its left button down or not.
using MenuFrame = std::function<void(ImVec2, bool)>;

// The menus drawn in the last frame (top-level and sub-menus).
inline std::vector<ImGuiWindow*> OpenMenus() {
    std::vector<ImGuiWindow*> open;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (window->Active && (window->Flags & ImGuiWindowFlags_ChildMenu) != 0) open.push_back(window);
    return open;
}

// Down `menu`'s rows until `label` is hovered, then a click on it; a row that opens a sub-menu is
// searched too, `depth` levels down. True when the item was clicked.
inline bool ClickInMenu(ImGuiWindow* menu, const char* label, const MenuFrame& frame, int depth) {
    const ImGuiID item = menu->GetID(label);
    const ImVec2 origin = menu->Pos, extent = menu->Size;
    ImGuiID lastRow = 0;
    for (float y = origin.y + 2.0f; y < origin.y + extent.y; y += 4.0f) {
        const ImVec2 at{origin.x + 30.0f, y};
        const std::vector<ImGuiWindow*> before = OpenMenus();
        frame(at, false);
        const ImGuiID row = ImGui::GetCurrentContext()->HoveredId;
        if (row == item) {
            frame(at, true);
            frame(at, false);
            return true;
        }
        if (depth == 0 || row == 0 || row == lastRow) continue;
        lastRow = row;
        frame(at, false);  // a sub-menu opens on the frame after its row is hovered
        for (ImGuiWindow* opened : OpenMenus())
            if (std::find(before.begin(), before.end(), opened) == before.end() &&
                ClickInMenu(opened, label, frame, depth - 1))
                return true;
    }
    return false;
}

// True when the item `label` was found in a menu of the bar (or one sub-menu down) and clicked.
inline bool ChooseMenuItem(const char* label, const MenuFrame& frame) {
    frame({1.0f, 1.0f}, false);
    const ImGuiWindow* bar = ImGui::FindWindowByName("##tavrin_menu_bar");
    if (bar == nullptr || !bar->Active) return false;
    const float y = bar->Pos.y + bar->Size.y * 0.5f;
    ImGuiID lastTitle = 0;
    for (float x = bar->Pos.x + 4.0f; x < bar->Pos.x + 640.0f; x += 6.0f) {
        // Along the bar until the mouse rests on a title not tried yet; that menu is clicked open.
        frame({x, y}, false);
        const ImGuiID title = ImGui::GetCurrentContext()->HoveredId;
        if (title == 0 || title == lastTitle) continue;
        lastTitle = title;
        frame({x, y}, true);
        frame({x, y}, false);
        for (ImGuiWindow* menu : OpenMenus())  // taken first: the frames below may add windows
            if (ClickInMenu(menu, label, frame, 1)) return true;
        frame({x, y}, false);
        frame({x, y}, true);  // the menu opened does not hold it: closed again
        frame({x, y}, false);
    }
    return false;
}

}  // namespace tavrin::testing
