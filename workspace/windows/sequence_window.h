// The Mission Sequence tool window: the ordered commands of the mission sequence with their state
// in the run, a palette of command kinds, and an inspector that edits one command as a working copy
// before it is applied. Every change is an add, edit or remove request; the list shows the next
// frame's snapshot.
#pragma once

namespace tavrin::workspace {

struct ToolWindowContext;

void DrawSequenceWindow(ToolWindowContext& context);
void DrawCommandPalette(ToolWindowContext& context, bool full);
void DrawCommandList(ToolWindowContext& context);
void DrawCommandInspector(ToolWindowContext& context, bool full);

}  // namespace tavrin::workspace
