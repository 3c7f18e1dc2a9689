// The Plots tool window: the channel list, the charts of the plot body's recording and the plot
// configuration. Everything it changes is in the interface state or goes out as a request.
#pragma once

namespace tavrin::workspace {

struct ToolWindowContext;
struct WorkspaceObjectRow;
struct WorkspaceSnapshot;
struct WorkspaceUiState;

void DrawPlotsWindow(ToolWindowContext& context);

// The three panes; `row` is the plot body's row (null when it is not in the object table).
void DrawChannelList(const WorkspaceSnapshot& snapshot, WorkspaceUiState& ui, const WorkspaceObjectRow* row);
void DrawPlotCharts(const WorkspaceSnapshot& snapshot, WorkspaceUiState& ui, const WorkspaceObjectRow* row);
void DrawPlotConfiguration(const WorkspaceSnapshot& snapshot, WorkspaceUiState& ui, const WorkspaceObjectRow* row);

}  // namespace tavrin::workspace
