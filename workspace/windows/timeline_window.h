// The Timeline tool window: the run bar (run, pause, stop, restart, time warp, recording pill and
// the mission clock) over one mission-time axis with the present, the furthest time reached, the
// sequence steps, burns, the predicted closest approach and the end of the sequence; a status strip
// under it when there is room. Every change goes out as a request.
#pragma once

#include <cstdint>
#include <vector>

#include <imgui.h>

#include "engine/core/mission_records.h"

namespace tavrin::workspace {

struct ToolWindowContext;
struct TimelineEntry;

// One marker of the track, built per frame from a step entry.
struct TimelineMarker {
    double start;                  // mission seconds
    double end;                    // start + max(duration, 0) for a step with a duration, else start
    bool burn;                     // a step with a duration that sets the engine on
    bool hasDuration;
    const char* title;             // borrowed from the entry
};

// The markers of the step entries; a step's duration and engine come from the mission sequence
// through the entry's sequence index (when it names a step).
void BuildTimelineMarkers(const TimelineEntry* steps, int32_t stepCount,
                          const std::vector<engine::core::SequenceStep>* sequence,
                          std::vector<TimelineMarker>& markers);

void DrawTimelineWindow(ToolWindowContext& context);
void DrawRunBar(ToolWindowContext& context);
// A 32-pixel chip whose identifier is the whole text and whose label is the text before "##".
bool DrawRunBarButton(const char* identifier, bool active);
void DrawToolbarDivider();
void DrawTimelineTrack(ToolWindowContext& context, float trackHeight, bool labels, bool twoLabelRows, bool tickLabels);
void DrawTimelineStatusStrip(ToolWindowContext& context, float height);
// A marker's text at (x + 6, y) in its room (the placement of the rows chooses the side and the
// room); a text longer than its room ends in "…" and shows whole on hover.
void DrawMarkerLabel(float x, float y, float room, const char* text, const ImVec4& colour);

}  // namespace tavrin::workspace
