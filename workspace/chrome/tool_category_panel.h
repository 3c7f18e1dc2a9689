// The tool category panel: a floating window that shows all six tools of one category as cards,
// opened from a ribbon group's label. Choosing a card runs its tool exactly as the ribbon does and
// closes the panel.
#pragma once
#include <cstdint>

#include "workspace/core/workspace_actions.h"

namespace tavrin::workspace {

struct WorkspaceSnapshot;
struct WorkspaceUiState;

constexpr float kToolPanelWidth = 760.0f;
constexpr float kToolPanelHeight = 480.0f;

// Card i's top-left corner inside the panel, for a grid starting at `gridTop`.
void ToolCardPosition(int32_t index, float gridTop, float& x, float& y);

// Draws the panel while the UI state's open tool category is 0 to 4.
void DrawToolCategoryPanel(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue);

}  // namespace tavrin::workspace
