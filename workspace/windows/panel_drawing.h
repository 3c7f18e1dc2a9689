// Two small drawing routines the Export Center, the recording window and the run history share: a
// panel heading (title, subtitle, rule) and the altitude history of one recording ring as a line.
#pragma once
#include <cstdint>

#include <imgui.h>

#include "files/recording_buffer.h"

namespace tavrin::workspace {

// The title in the bold display font in the strong colour, the subtitle under it in the monospaced
// font in `subtitleColor`, then a spacing line, a full-width rule and another spacing line.
void DrawPanelHeading(const char* title, const char* subtitle, const ImVec4& subtitleColor);

// At most this many points are drawn; longer rings are thinned by a whole-number stride.
constexpr int32_t kSparklinePointBudget = 400;

// The sample stride for a run of `count` samples: max(1, count / 400).
int32_t SparklineStride(int32_t count);

// The points of the altitude line of a ring's newest run (RecordingNewestRunStart) inside the
// rectangle, oldest first; returns how many were written (at most `capacity`). Nothing for a null
// ring or a newest run of fewer than 2 samples.
int32_t RingSparklinePoints(const files::RecordingRing* ring, ImVec2 topLeft, ImVec2 bottomRight, ImVec2* points,
                            int32_t capacity);

// Draws the line in gold, 1.6 px, on the current window's draw list, broken across each gap in the
// newest run.
void DrawRingSparkline(const files::RecordingRing* ring, ImVec2 topLeft, ImVec2 bottomRight);

}  // namespace tavrin::workspace
