// The Object Browser tool window: the snapshot's objects under the eight object groups of the
// workspace; a click makes one the active selection (through a select_object request).
#pragma once
#include <cstddef>
#include <cstdint>

namespace tavrin::workspace {

struct ToolWindowContext;
struct WorkspaceObjectRow;
struct WorkspaceSnapshot;

constexpr int32_t kObjectGroupCount = 8;

// The groups in the order the browser lists them; the same texts the snapshot writes.
const char* const* GetObjectGroups();
// Whether any row carries exactly this group name.
bool SnapshotHasGroup(const WorkspaceSnapshot& snapshot, const char* group);
// Every text a row of the browser shows, made from the snapshot's row in one place: the id scope
// "obj_%llu", the category's icon and the name at the left, the state text at the right end, and the
// label "%s  %s" of the name and state text (the name alone without one, at most 127 characters),
// shown whole on hovering when the row cannot show all of it.
struct BrowserRowTexts {
    char id[32];
    char shown[192];
    char state[33];
    char label[128];
};
void FormatBrowserRowTexts(const WorkspaceObjectRow& row, BrowserRowTexts& texts);

void DrawObjectBrowser(ToolWindowContext& context);
// One row: an indent, a 26-pixel button at least 40 pixels wide, the icon and name, and the state
// text (may be empty) right-aligned and fainter; whether clicked. What does not fit is never cut off
// mid-word at the edge: the state goes first, then the name ends in "…", and hovering shows the label.
bool DrawBrowserRow(const BrowserRowTexts& texts, bool selected, float indent);

}  // namespace tavrin::workspace
