// Two read-only tool windows: the model status (tool window 5, titled "Validation Center"; it says
// how far the models behind the open mission are implemented and validated) and the Event Log
// (tool window 6). Both draw only from the snapshot and push nothing.
#pragma once
#include <cstdint>

#include <imgui.h>

namespace tavrin::workspace {

struct ToolWindowContext;

// One line of the capability list: its label and its index in the snapshot's levels.
struct CapabilityRow { const char* label; int32_t index; };
inline constexpr CapabilityRow kCapabilityRows[14] = {
    {"Gravity", 0},      {"J2", 1},          {"J3/J4", 2},       {"Drag", 4},        {"Thrust", 5},
    {"Sun and Moon", 3}, {"Mission Seq", 12}, {"Conjunction", 13}, {"TLE Import", 9}, {"Integrators", 14},
    {"EGM96", 15},       {"Point masses", 16}, {"Sunlight", 17},   {"Relativity", 18},
};

// The colour of an implementation level, by theme.
void CapabilityLevelColour(ImVec4& colour, int32_t level, float alpha);
ImVec4 CapabilityLevelColourFor(int32_t level, float alpha, bool dark);

void DrawModelStatusWindow(ToolWindowContext& context);
void DrawEventLogWindow(ToolWindowContext& context);

}  // namespace tavrin::workspace
