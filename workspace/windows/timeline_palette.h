// The fixed palette of the timeline track and run bar (the same in both themes, all opaque).
#pragma once

#include <imgui.h>

namespace tavrin::workspace {

constexpr ImVec4 kTimelineInk = {0.031f, 0.031f, 0.031f, 1.0f};
constexpr ImVec4 kTimelinePaper = {0.957f, 0.949f, 0.933f, 1.0f};
constexpr ImVec4 kTimelineGrey = {0.478f, 0.478f, 0.447f, 1.0f};
constexpr ImVec4 kTimelineDarkGrey = {0.227f, 0.227f, 0.212f, 1.0f};
constexpr ImVec4 kTimelineTrack = {0.894f, 0.886f, 0.863f, 1.0f};
constexpr ImVec4 kTimelinePaleGold = {0.91f, 0.824f, 0.651f, 1.0f};
constexpr ImVec4 kTimelineTick = {0.722f, 0.714f, 0.686f, 1.0f};
constexpr ImVec4 kTimelineDivider = {0.847f, 0.839f, 0.812f, 1.0f};
constexpr ImVec4 kTimelineRecordingRed = {0.816f, 0.29f, 0.227f, 1.0f};

// Ink and dark grey drawn straight on the window (the clock, the present line, the marker lines and
// labels): as above in the white theme; in the dark theme paper and the tick colour, since ink on the
// dark panel cannot be read.
ImVec4 TimelineInkOnPanel();
ImVec4 TimelineMarkerOnPanel();

}  // namespace tavrin::workspace
