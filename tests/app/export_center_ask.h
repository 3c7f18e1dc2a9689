// Test helper: an export asked as the engineer asks it in the workspace's Export Center (open, and
// maximised so that its button is drawn): the products ticked (one alone, or several of one output type),
// and its "Export selected" pressed. The press is taken on the next frame, as a click is; call it from a
// script's frame start.
#pragma once
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <string>
#include <vector>

#include "workspace/core/ui_state.h"

namespace tavrin::app::testing {

inline void AskFromExportCenter(workspace::WorkspaceUiState& ui, int32_t kind, const std::vector<int32_t>& products) {
    ui.exportChoice = kind;
    for (bool& chosen : ui.exportProducts) chosen = false;
    for (const int32_t product : products) ui.exportProducts[product] = true;
    // The button sits in the Export Center's content, a child window of its own.
    ImGuiWindow* content = nullptr;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (window->ParentWindow != nullptr && std::string(window->ParentWindow->Name) == "##workspace_window_11" &&
            std::string(window->Name).rfind("##workspace_window_11/##content_", 0) == 0)
            content = window;
    ASSERT_NE(content, nullptr) << "the Export Center is not drawn";
    ImGui::ActivateItemByID(ImHashStr("##export_selected", 0, content->ID));
}

inline void AskFromExportCenter(workspace::WorkspaceUiState& ui, int32_t kind, int32_t product) {
    AskFromExportCenter(ui, kind, std::vector<int32_t>{product});
}

}  // namespace tavrin::app::testing
