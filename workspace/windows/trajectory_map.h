// The trajectory map (the "Map" tool window): the drawn bodies of the scene in one of three
// coordinate planes, each with its marker, rail orbit or predicted path, and the closest-approach
// point; zoomed with the wheel, panned by dragging, centred on the selection.
#pragma once
#include <cstdint>

namespace tavrin::workspace {

struct ToolWindowContext;
struct WorkspaceUiState;
struct OrbitOverlaySet;

void DrawTrajectoryMap(ToolWindowContext& context);

// Centres the map's view on `object`: when it differs from the centred object, the view resets
// (zoom 1, no pan).
void CentreMapOn(WorkspaceUiState& uiState, uint64_t object);

}  // namespace tavrin::workspace
