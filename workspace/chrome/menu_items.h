// The workspace menus as data: each menu is built every frame as a list of entries (items,
// separators, sub-menus) from the frame's snapshot and interface state, and an item carries the
// command it stands for. Drawing walks the list; choosing an item applies its command. So the menus
// can be checked entry by entry without a window.
#pragma once
#include <cstdint>

#include "workspace/core/workspace_actions.h"

namespace tavrin::workspace {

struct WorkspaceSnapshot;
struct WorkspaceUiState;

enum MenuCommandKind : int32_t {
    MenuCommand_None = 0,
    MenuCommand_PushAction,        // one request: action, flag
    MenuCommand_OpenWindow,        // open (never close) a tool window
    MenuCommand_ToggleWindow,      // close it when shown, else open it
    MenuCommand_MinimiseWindow,    // minimise and unfocus
    MenuCommand_RaiseLeavePrompt,  // the exit prompt in its "Return to Launcher" form
    MenuCommand_ToggleFlownPaths,
    MenuCommand_ToggleShortcuts,
    MenuCommand_ResetLayout,
    MenuCommand_OpenGuide,         // link: a path under the documentation site
};

struct MenuCommand {
    int32_t kind;      // MenuCommandKind
    int32_t action;    // PushAction
    bool flag;         // PushAction
    int32_t window;    // the window commands
    const char* link;  // OpenGuide
};

enum MenuEntryKind : int32_t {
    MenuEntry_Item = 0,
    MenuEntry_Separator,
    MenuEntry_BeginSubmenu,  // label; enabled
    MenuEntry_EndSubmenu,
    MenuEntry_DisabledText,  // label
};

struct MenuEntry {
    int32_t kind;            // MenuEntryKind
    char label[128];
    const char* shortcut;    // shown only; may be null
    bool ticked;
    bool enabled;
    MenuCommand command;
    const char* disabledReason;  // shown on hover while the item is disabled; null when it says none
};

constexpr int32_t kMaxMenuEntries = 40;

struct MenuList {
    MenuEntry entries[kMaxMenuEntries];
    int32_t count;
};

// The eight menus, in bar order.
enum WorkspaceMenu : int32_t { WorkspaceMenu_File = 0, WorkspaceMenu_Edit, WorkspaceMenu_View, WorkspaceMenu_Insert,
                               WorkspaceMenu_Mission, WorkspaceMenu_Analysis, WorkspaceMenu_Window, WorkspaceMenu_Help,
                               WorkspaceMenu_Count };

void BuildWorkspaceMenu(int32_t menu, const WorkspaceSnapshot& snapshot, const WorkspaceUiState& uiState,
                        MenuList& list);

// Carries a chosen item's command out: a request onto the queue, or a change of the interface state.
void ApplyMenuCommand(const MenuCommand& command, WorkspaceUiState& uiState, ActionQueue& queue);

// The tool windows of the Analysis menu, in its order.
inline constexpr int32_t kAnalysisMenuWindows[9] = {2, 10, 3, 7, 11, 12, 13, 5, 6};

// The documentation pages of "Guide to This Screen".
struct GuideLink { const char* label; const char* path; };
inline constexpr GuideLink kWorkspaceGuideLinks[4] = {
    {"Mission Sequences", "/docs/tavrin-ovl/mission/sequences/"},
    {"Closest Approach", "/docs/tavrin-ovl/mission/conjunction/"},
    {"Trajectory Prediction", "/docs/tavrin-ovl/mission/trajectory-prediction/"},
    {"Mission Assist", "/docs/tavrin-ovl/mission-companion/"},
};

}  // namespace tavrin::workspace
