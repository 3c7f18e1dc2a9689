// Choosing an item of the application menu bar as the mouse does, on any screen's frames: a click on
// each menu title in turn until the menu that holds the item opens, then a move onto the item and a
// click on it.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <vector>

namespace tavrin::testing {

// `frame(at, down)` draws one frame with the mouse at `at` and its left button down or not. True when
// the item `label` was found in a menu of the bar and clicked.
inline bool ChooseMenuItem(const char* label, const std::function<void(ImVec2, bool)>& frame) {
    const auto click = [&frame](ImVec2 at) {
        frame(at, false);
        frame(at, true);
        frame(at, false);
    };
    frame({1.0f, 1.0f}, false);
    const ImGuiWindow* bar = ImGui::FindWindowByName("##tavrin_menu_bar");
    if (bar == nullptr || !bar->Active) return false;
    const float y = bar->Pos.y + bar->Size.y * 0.5f;
    for (float x = bar->Pos.x + 12.0f; x < bar->Pos.x + 640.0f; x += 12.0f) {
        click({x, y});
        std::vector<ImGuiWindow*> open;  // taken first: the frames below may add windows to the list
        for (ImGuiWindow* menu : ImGui::GetCurrentContext()->Windows)
            if (menu->Active && (menu->Flags & ImGuiWindowFlags_ChildMenu) != 0) open.push_back(menu);
        for (ImGuiWindow* menu : open) {
            const ImGuiID item = menu->GetID(label);
            const ImVec2 origin = menu->Pos, extent = menu->Size;
            for (float itemY = origin.y + 2.0f; itemY < origin.y + extent.y; itemY += 4.0f) {
                frame({origin.x + 30.0f, itemY}, false);
                if (ImGui::GetCurrentContext()->HoveredId != item) continue;
                click({origin.x + 30.0f, itemY});
                return true;
            }
        }
        click({x, y});  // the menu opened does not hold it: closed again
    }
    return false;
}

}  // namespace tavrin::testing
