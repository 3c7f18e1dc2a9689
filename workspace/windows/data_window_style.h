// Colours and small drawing pieces the data windows (Plots, Execution and recording, Timeline, Run
// history) share. Every colour follows the global theme at the moment it is asked for.
#pragma once

#include <cstdint>

#include <imgui.h>

namespace tavrin::workspace {

ImVec4 CardBorderColor(float alpha);   // (0.25, 0.34, 0.4) dark, (0.478, 0.478, 0.447) white
ImVec4 QuietCardColor();               // (0.02, 0.03, 0.04) dark, white
ImVec4 LabelGreyColor();               // (0.58, 0.63, 0.68) dark, (0.478, 0.478, 0.447) white
ImVec4 StripHintColor();               // (0.88, 0.93, 0.96) dark, (0.957, 0.949, 0.933) white, alpha 0.82
ImVec4 StrongTextColor();
// The charts' and capture cards' near-black, the same in both themes.
constexpr ImVec4 kChartBackground = {0.035f, 0.035f, 0.035f, 1.0f};

// A text at the cursor in the monospaced font; stays on the line like any item.
void DrawMonoLabel(const char* text, const ImVec4& color);
// A wrapped hint at the cursor, in the given colour (the kit's muted colour by default).
void DrawWrappedHint(const char* text);
void DrawWrappedColored(const char* text, const ImVec4& color);

// The 26-pixel strip across the bottom of a window's content (12 pixels beyond it on each side):
// the state at the left in gold, the hint 260 pixels in.
void DrawWindowStatusStrip(const char* state, const char* hint, const ImVec4& hintColor);

// Pushes a default request with only its action set; with its flag (`set_paused`); with its value
// (`set_time_scale`).
struct ActionQueue;
void PushActionOnly(ActionQueue& queue, int32_t action);
void PushPaused(ActionQueue& queue, bool paused);
void PushTimeScale(ActionQueue& queue, double timeScale);

}  // namespace tavrin::workspace
