// The Iteration Workflow tool window: the kept runs and the run on screen, a figure-by-figure
// comparison of a chosen run with the run on screen, the sequence diff between their versions,
// whether the results on screen are current, and the next action (re-run, restore a run's
// sequence, open the sequence, remove a run), all as requests.
#pragma once

namespace tavrin::files {
struct RunStore;
}

namespace tavrin::workspace {

struct ToolWindowContext;
struct WorkspaceUiState;

void DrawRunHistoryWindow(ToolWindowContext& context);
// `paused`: the mission's clock stands still, and the run on screen says so.
void DrawRunHistoryList(WorkspaceUiState& ui, const files::RunStore& store, bool paused);
void DrawRunComparison(WorkspaceUiState& ui, const files::RunStore& store);
void DrawNextActionPanel(ToolWindowContext& context, const files::RunStore& store);

}  // namespace tavrin::workspace
