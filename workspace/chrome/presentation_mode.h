// Presentation mode: the workspace as a full-screen mission display for an audience. One large view
// (the 3D world or the ground track), the other in an inset, a title line, a panel about the
// selected craft, a small control bar and a button to leave. Entering and leaving go through the
// set_presentation_mode action; nothing about the run changes here.
#pragma once
#include <string>

#include <imgui.h>

namespace tavrin::workspace {

struct ToolWindowContext;
struct WorkspaceSnapshot;
struct GroundTrack;

enum PresentationViewKind : int32_t { PresentationView_World3D = 0, PresentationView_GroundTrack = 1 };

// A transparent-faced button; gold label when highlighted.
bool PresentationButton(const char* label, bool highlighted, bool enabled);
// One line of the craft panel: the label, then the value from x = 126 within the panel.
void PresentationField(const char* label, const char* value);
// The ground track as a 2:1 map fitted into the rectangle, or "No spacecraft to track.".
void DrawPresentationTrack(ImDrawList* drawList, const GroundTrack* track, ImVec2 position, ImVec2 size);

void DrawPresentationMode(ToolWindowContext& context);

}  // namespace tavrin::workspace
