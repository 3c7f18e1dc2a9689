// The Execution and Recording tool window: the console of one run (run, pause, reset, time warp,
// recording, exports), the run's state, a live altitude capture of the plot body, the last kept
// runs and the last events. It changes nothing itself: every control pushes a request or opens
// another tool window.
#pragma once

#include <imgui.h>

namespace tavrin::workspace {

struct ToolWindowContext;

void DrawRecordingWindow(ToolWindowContext& context);

// One tile of the state pane: the label over the value, in a 46-pixel card.
void DrawStateTile(const char* label, const char* value, const ImVec4& valueColor);

}  // namespace tavrin::workspace
