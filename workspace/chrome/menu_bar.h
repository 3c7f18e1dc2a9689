// The workspace's menu bar: the kit's application menu bar with the eight workspace menus. Each
// callback draws the menu list built for this frame (menu_items.h) and applies the item chosen.
#pragma once

#include "workspace/core/workspace_actions.h"

namespace tavrin::workspace {

struct WorkspaceSnapshot;
struct WorkspaceUiState;

// What every menu callback gets as the menu set's user data; borrowed for the frame.
struct MenuBarContext {
    const WorkspaceSnapshot* snapshot;
    WorkspaceUiState* uiState;
    ActionQueue* queue;
};

void DrawMenuBar(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue);

// The eight callbacks; `context` is the MenuBarContext.
void DrawFileMenu(void* context);
void DrawEditMenu(void* context);
void DrawViewMenu(void* context);
void DrawInsertMenu(void* context);
void DrawMissionMenu(void* context);
void DrawAnalysisMenu(void* context);
void DrawWindowMenu(void* context);
void DrawHelpMenu(void* context);

}  // namespace tavrin::workspace
