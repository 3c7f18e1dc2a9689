// The "3D Graphics" tool window: what lies over the rendered scene (the shell's labels, markers and
// rings, the title with the selection and its frame, the epoch or elapsed time, the legend, and a
// bottom strip with the wordmark and the camera-mode chips). The window itself is see-through.
#pragma once
#include <cstddef>
#include <cstdint>

#include "workspace/overlays/view_labels.h"

namespace tavrin::workspace {

struct ToolWindowContext;
struct WorkspaceSnapshot;

void Draw3dOverlay(ToolWindowContext& context);

// "%s  /  %s" of the selected row's frame text (or "SCENARIO INERTIAL") and name (or "No selection").
void FormatOverlayTitle(const WorkspaceSnapshot& snapshot, char* buffer, size_t size);
// "Epoch: %s UTC" of the UTC text less a leading "UTC ", or "Elapsed: T+ %s" of the clock text.
void FormatOverlayTimeLine(const WorkspaceSnapshot& snapshot, char* buffer, size_t size);
// The legend of what the view draws: "COAST PREDICTION", "LIVE TRAIL" and "SELECTED TARGET" joined
// by em dashes, leaving out the prediction once V turned it off and the trail once H did.
void FormatOverlayLegend(bool predictionShown, bool trailShown, char* buffer, size_t size);
// Whether the wordmark's box keeps clear of every text box drawn over the view (the frame, time and
// legend lines); in a narrow view the wordmark gives way to the texts that say what is drawn.
bool WordmarkClearOf(const ScreenBox& mark, const ScreenBox* texts, int32_t count);

}  // namespace tavrin::workspace
