// The Inspector tool window: everything the snapshot knows about the selected object, with the
// edits (drag coefficients, camera, trajectory preview, throttle and engine) pushed as requests.
// The only state it changes itself is the velocity frame, a display choice in the interface state.
#pragma once
#include <cstdint>

#include <imgui.h>

namespace tavrin::workspace {

struct ActionQueue;
struct ToolWindowContext;
struct WorkspaceObjectRow;

void DrawInspector(ToolWindowContext& context);

// A toggle button `width` wide and 28 high, selected when the modes match; a click pushes
// set_camera_mode with the chip's mode.
void DrawCameraModeChip(ActionQueue& queue, int32_t currentMode, int32_t chipMode, const char* label, float width);
// A check mark (set) or minus (not set) glyph, then the name.
void DrawCapabilityLine(const char* name, bool enabled);
// A key-value row of "%.0f%%" and an 8-pixel bar filled to percent / 100 in `color`.
void DrawPercentBar(const char* name, double percent, const ImVec4& color);

// The physics body's aerodynamics section and the craft's vehicle controls (inspector_vehicle.cpp).
void DrawInspectorAerodynamics(ToolWindowContext& context, const WorkspaceObjectRow& row);
void DrawInspectorVehicleControls(ToolWindowContext& context, const WorkspaceObjectRow& row);

}  // namespace tavrin::workspace
