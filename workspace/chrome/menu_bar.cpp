/*
 * Draws the workspace's menu bar and carries out what is picked in it. DrawMenuBar lends the
 * snapshot, interface state and queue to the kit through a MenuBarContext; when the kit calls back
 * for a menu, DrawWorkspaceMenu builds a fresh MenuList and DrawMenuList walks it, applying a
 * chosen command on the spot. Once the bar is drawn, a failure to open a guide page is collected
 * from the same interface state.
 */
#include "workspace/chrome/menu_bar.h"

#include <string>

#include <imgui.h>

#include "ui/action_items.h"
#include "ui/kit_controls.h"
#include "ui/screen_frame.h"
#include "workspace/chrome/menu_items.h"
#include "workspace/core/ui_state.h"

namespace tavrin::workspace {

// Draws a built menu; sub-menus that are not open skip their entries.
static void DrawMenuList(const MenuList& list, MenuBarContext& context) {
    // Counts the levels of a closed sub-menu still to be passed. For a closed menu that holds
    // another it goes 1, 2, 1, 0. The EndSubmenu that brings it to 0 is consumed here too, so
    // ImGui::EndMenu is reached only for a menu whose begin returned true, as ImGui requires.
    int32_t skipDepth = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        const MenuEntry& entry = list.entries[i];
        if (skipDepth > 0) {
            if (entry.kind == MenuEntry_BeginSubmenu) ++skipDepth;
            else if (entry.kind == MenuEntry_EndSubmenu) --skipDepth;
            continue;
        }
        switch (entry.kind) {
        case MenuEntry_Separator: ImGui::Separator(); break;
        case MenuEntry_BeginSubmenu:
            if (!ui::KitBeginMenu(entry.label, entry.enabled)) skipDepth = 1;
            break;
        case MenuEntry_EndSubmenu: ImGui::EndMenu(); break;
        case MenuEntry_DisabledText: ImGui::TextDisabled("%s", entry.label); break;
        default:
            if (ui::DrawMenuItem(entry.label, entry.shortcut, entry.ticked, entry.enabled))
                ApplyMenuCommand(entry.command, *context.uiState, *context.queue);
            if (!entry.enabled && entry.disabledReason != nullptr) ui::ShowTooltipBesideMenu(entry.disabledReason);
            break;
        }
    }
}

static void DrawWorkspaceMenu(int32_t menu, void* data) {
    MenuBarContext& context = *static_cast<MenuBarContext*>(data);
    MenuList list;
    BuildWorkspaceMenu(menu, *context.snapshot, *context.uiState, list);
    DrawMenuList(list, context);
}

void DrawFileMenu(void* context) { DrawWorkspaceMenu(WorkspaceMenu_File, context); }
void DrawEditMenu(void* context) { DrawWorkspaceMenu(WorkspaceMenu_Edit, context); }
void DrawViewMenu(void* context) { DrawWorkspaceMenu(WorkspaceMenu_View, context); }
void DrawInsertMenu(void* context) { DrawWorkspaceMenu(WorkspaceMenu_Insert, context); }
void DrawMissionMenu(void* context) { DrawWorkspaceMenu(WorkspaceMenu_Mission, context); }
void DrawAnalysisMenu(void* context) { DrawWorkspaceMenu(WorkspaceMenu_Analysis, context); }
void DrawWindowMenu(void* context) { DrawWorkspaceMenu(WorkspaceMenu_Window, context); }
void DrawHelpMenu(void* context) { DrawWorkspaceMenu(WorkspaceMenu_Help, context); }

void DrawMenuBar(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue) {
    MenuBarContext context{&snapshot, &uiState, &queue};
    ui::AppMenuSet set{};
    const ui::AppMenuCallback callbacks[WorkspaceMenu_Count] = {DrawFileMenu,    DrawEditMenu,     DrawViewMenu,
                                                               DrawInsertMenu,  DrawMissionMenu,  DrawAnalysisMenu,
                                                               DrawWindowMenu,  DrawHelpMenu};
    // The array above follows the order of WorkspaceMenu, so index i is both the place in the set
    // and the menu its callback builds.
    for (int32_t i = 0; i < WorkspaceMenu_Count; ++i) set.menus[i] = callbacks[i];
    // A pointer to a local: it is valid only until this function returns, so nothing may keep it
    // for a later frame.
    set.userData = &context;
    set.hideUnavailableMenus = false;
    set.about = &uiState.about;
    ui::DrawAppMenuBar(set);
    // A page of the Help menu that did not open says so on the status line, as a failed command does.
    std::string sentence;
    if (ui::TakeWebLinkEnd(uiState.about.link, sentence) && !sentence.empty())
        SetStatusLine(uiState, StatusKind_Failure, sentence.c_str());
}

}  // namespace tavrin::workspace
