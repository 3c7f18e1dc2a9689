// The "Keyboard Shortcuts" reference window, opened from the Help menu. It only lists the keys; the
// shell handles the keys themselves.
#pragma once

namespace tavrin::workspace {

struct WorkspaceUiState;

// Draws the window while the UI state's shortcuts flag is set; its close box clears the flag.
void DrawShortcutsWindow(WorkspaceUiState& uiState);
// One row: the key in the monospaced font, the description at x 96 in the muted colour.
void DrawShortcutLine(const char* key, const char* description);

struct ShortcutRow {
    const char* group;              // set on the first row of each group, else null
    const char* key;
    const char* description;
};
// The rows in display order, and their count.
const ShortcutRow* GetShortcutRows(int* count);

}  // namespace tavrin::workspace
