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
// "obj_%llu" of the row's id, and "%s  %s" of the name and state text (the name alone without one).
void FormatBrowserRowId(const WorkspaceObjectRow& row, char* buffer, size_t size);
void FormatBrowserRowLabel(const WorkspaceObjectRow& row, char* buffer, size_t size);

void DrawObjectBrowser(ToolWindowContext& context);
// One row: an indent, a 26-pixel button at least 40 pixels wide, the icon and name, and the state
// text (may be empty) right-aligned and fainter; whether clicked. What does not fit is never cut off
// mid-word at the edge: the state goes first, then the name ends in "…", and hovering shows it whole.
bool DrawBrowserRow(const char* idText, const char* icon, const char* name, const char* state, bool selected,
                    float indent);

}  // namespace tavrin::workspace
