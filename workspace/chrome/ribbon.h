// The ribbon: the 52-pixel strip under the menu bar with five groups of tool buttons (each with its
// category label, which opens the tool category panel), the active-object chooser, the time-scale
// readout and the mission clock. It changes the mission only through requests and RunTool.
#pragma once
#include <cstddef>
#include <cstdint>

#include "workspace/core/frame_parts.h"
#include "workspace/core/workspace_actions.h"

namespace tavrin::workspace {

struct WorkspaceSnapshot;
struct WorkspaceUiState;

// How many tools of each category the ribbon shows, in catalogue order.
inline constexpr int32_t kRibbonGroupSizes[5] = {5, 3, 5, 2, 3};

// "%.0fx" from a time scale of 1 up, "%.3gx" below (0.125 reads 0.125x).
void RibbonRateText(double timeScale, double flownWarp, char* buffer, size_t size);

// Where the right block's columns go; `fits` is false when the groups leave it no room.
struct RibbonRightBlock {
    bool fits;
    float chooserLeft;
    float rateLeft;
    float rateWidth;
    float clockRight;
};
RibbonRightBlock LayoutRibbonRightBlock(float windowWidth, float groupsEnd, float clockWidth, float dateWidth,
                                        float rateWidth, float rateLabelWidth);

void DrawRibbon(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue, float viewportWidth);
// One group's buttons on one line from the cursor; returns the index clicked within the group, or -1.
int32_t DrawRibbonGroup(int32_t category, int32_t toolCount, const WorkspaceSnapshot& snapshot,
                        WorkspaceUiState& uiState, ActionQueue& queue, float& outWidth);
// The category label centred under a group; returns the width the group takes.
float DrawRibbonGroupLabel(int32_t category, float groupLeft, float groupWidth, WorkspaceUiState& uiState);

}  // namespace tavrin::workspace
