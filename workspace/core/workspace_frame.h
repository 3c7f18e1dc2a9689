// The workspace frame: menu bar, ribbon, the docked and floating tool windows, status bar and the
// two small prompts, drawn once per frame; and the pair every tool window is drawn between.
//
// DrawWorkspaceFrame resets the frame's ActionQueue, lets every window push into it and returns it;
// the shell copies it and hands the copy to ExecuteActionQueue (action_executor.h).
//
// A tool window's draw function (the table in ui_state.h) looks like this:
//
//     void DrawPlotsWindow(ToolWindowContext& context) {
//         if (BeginWorkspaceWindow(context, ToolWindow_Plots)) {
//             ... read context.snapshot, push into *context.queue ...
//         }
//         EndWorkspaceWindow();   // always, whatever Begin returned
//     }
#pragma once
#include <cstdint>

#include <imgui.h>

#include "workspace/core/workspace_actions.h"

namespace tavrin::assist {
struct AssistState;
}

namespace tavrin::workspace {

struct WorkspaceSnapshot;
struct WorkspaceUiState;

struct ToolWindowContext;

// What the shell lends the workspace from the assistant, which is built above the workspace: the
// Mission Assist window and the automatic application of its proposals. The workspace only carries
// the AssistState to these two and never looks inside it, so it needs none of the assistant's code.
// Either may be null.
struct AssistOperations {
    void (*drawWindow)(ToolWindowContext& context);
    void (*applyAutomatic)(assist::AssistState& state, ActionQueue& queue);
};

// What every tool window's draw function receives, by address.
struct ToolWindowContext {
    const WorkspaceSnapshot* snapshot;   // read only
    WorkspaceUiState* uiState;
    ActionQueue* queue;                  // the frame's queue
    float x, y, width, height;           // the window's target rectangle, pixels
    float viewportWidth, viewportHeight;
    assist::AssistState* assistState;    // may be null
    const AssistOperations* assistOperations;  // null: the Mission Assist window draws nothing
};

// Chrome buttons clicked this frame.
struct ChromeButtons {
    bool minimise;
    bool maximise;
    bool close;
};

constexpr float kChromeBarHeight = 30.0f;
constexpr float kWindowContentPadding = 16.0f;

// Draws the whole workspace and returns the frame's queue. Without `assistOperations` (or without a
// state) the assistant has no window and applies nothing.
ActionQueue DrawWorkspaceFrame(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState,
                               assist::AssistState* assistState,
                               const AssistOperations* assistOperations = nullptr);

// Begins tool window `windowId` at its placement. True when its body is to be drawn; the content
// region ("##content", 16-pixel padding, below the 30-pixel title bar) is then current.
// EndWorkspaceWindow must follow whatever the result.
bool BeginWorkspaceWindow(ToolWindowContext& context, int32_t windowId);
void EndWorkspaceWindow();

// A borderless window with the workspace's title bar; false when the library did not begin it
// (it is then already ended, and EndChromeWindow must not be called).
bool BeginChromeWindow(const char* name, ImGuiWindowFlags flags, bool seeThrough, bool movable,
                       bool hasMinimiseAndMaximise, const char* icon, const char* title, bool* open,
                       ChromeButtons& buttons, bool maximised);
void EndChromeWindow();
// The 30-pixel title bar at the top of the current window.
void DrawWindowChrome(bool movable, bool hasMinimiseAndMaximise, const char* icon, const char* title,
                      ChromeButtons& buttons, bool maximised);

// A floating window centred on the viewport, sized at first use, movable, with a close button only;
// closing clears *open. Pair with EndChromeWindow when it returns true.
bool BeginPopoutWindow(const char* name, const char* title, const char* icon, ImVec2 defaultSize, bool* open);

// The chips of the open, minimised windows in table order (restore and close), for the status bar.
void DrawMinimizedWindows(WorkspaceUiState& uiState, float left, float top, float width);

}  // namespace tavrin::workspace
