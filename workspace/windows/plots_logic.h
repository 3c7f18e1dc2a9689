// What the Plots window works out without drawing: which channels apply to an object, the pop-out
// slots of the interface state, and the newest, lowest and highest value of a channel over a range.
#pragma once

#include <cstdint>

#include "workspace/telemetry/telemetry_records.h"

namespace tavrin::workspace {

struct PopoutMission;
struct PopoutSlot;
struct WorkspaceObjectRow;
struct WorkspaceSnapshot;
struct WorkspaceUiState;

// A channel applies to a scene body's row (a body has telemetry): orbit channels need a reference
// body, drag channels a drag-capable body, engine channels a propulsion body. False without a row.
bool RowChannelApplies(const WorkspaceObjectRow* row, int32_t channel);

// The mission on screen, as its pop-outs know it.
PopoutMission PopoutMissionOf(const WorkspaceSnapshot& snapshot);
// The slot of `mission` (PopoutSlotOfMission) showing this channel of this body, or -1.
int32_t FindPopoutSlot(const WorkspaceUiState& ui, int32_t channel, uint64_t bodyId, const PopoutMission& mission);
// Closes the channel's pop-out for the body in this mission when there is one, else opens it, named
// after the mission, in the first free slot, or with none free in the first one kept for another
// mission: the chart asked for now comes before one kept for later, which is kept without a slot (its
// line stays in the settings file, and it comes back when its mission is on screen; SetPopoutAside)
// (nothing when the body is 0 or all 16 are this mission's). A slot opened keeps the mission's
// name and file. Either way the settings are saved soon. Returns whether the slots changed.
bool TogglePopoutSlot(WorkspaceUiState& ui, int32_t channel, uint64_t bodyId, const PopoutMission& mission);

// Whether the slot's chart, of the mission on screen (PopoutSlotOfMission), is drawn: the body's row
// `row` (null while the mission has no rows yet: kept, nothing decided). A slot takes the names it
// lacks (the mission's and its body's) at its first draw; one that knows its body's name is freed,
// false, when the body of its id has another name in this mission. A slot kept that knows no file
// (saved by an earlier version, or opened before its mission was saved) takes the mission's. `slot` is
// one of `ui`'s; named, it is a pop-out opened in this window (NotePopoutOpened).
bool KeepPopoutForMission(WorkspaceUiState& ui, PopoutSlot& slot, const WorkspaceObjectRow* row,
                          const WorkspaceSnapshot& snapshot);

struct ChannelStats {
    double newest;                 // value of the newest sample, when it has one
    double newestTime;             // its time, s
    double low, high;              // over the samples with a value from the first in range to the newest
    int32_t count;                 // samples in range; 0 leaves the other fields 0
    bool hasNewest;                // the newest sample has a value of the channel (ChannelHasValue)
    bool hasRange;                 // some sample in range has one: low and high hold
};
// Over the samples from logical index `first` (0 = oldest) to the newest, within the newest run (a
// ring keeps earlier runs before it: see RecordingNewestRunStart).
ChannelStats ComputeChannelStats(const RecordingRing& ring, int32_t channel, int32_t first);

// The largest magnitude of the channel's values from logical index `first` to the newest, over every
// run the chart draws; 0 when none has a value. The chart keeps its ticks distinct by it.
double ChartMagnitude(const RecordingRing& ring, int32_t channel, int32_t first);
// The lowest value the chart's axis may show over the same samples: 0 when none of them is below it
// (files::ChartAxisFloor), else minus infinity (none with a value: no floor either).
double ChartValueFloor(const RecordingRing& ring, int32_t channel, int32_t first);

// Where the body a chart's figures are measured from changes (the craft enters the Moon's sphere, and
// its altitude falls by 322,000 km): the chart draws a line there named after the new body, and its
// line breaks there.
constexpr int32_t kMaxChartBodyMarks = 32;
struct ChartBodyMark {
    double time;                   // s, of the first sample measured from the new body
    int32_t sample;                // that sample's logical index (0 = oldest)
    const char* bodyName;          // the new body's name, held by the ring ("" when not known)
};

// The changes of the run on screen from logical index `first` on (the earlier runs behind it are only
// drawn faint), in time order, at most kMaxChartBodyMarks: the first ones. None for a channel measured
// from no body. Read from what the ring keeps, so a frame's cost does not grow with the recording.
int32_t FindChartBodyMarks(const RecordingRing& ring, int32_t channel, int32_t first,
                           ChartBodyMark (&marks)[kMaxChartBodyMarks]);

// A channel's figure in the charts' texts: "%.3f", or an em dash where the sample has no value.
void FormatChannelFigure(bool hasValue, double value, char (&out)[32]);

// The stretches a chart draws as lines: from logical index `begin` (0 = oldest) to before `end`, the
// first run of consecutive samples that have a value of the channel. `first` is `end` when none is
// left; the next stretch starts at `last`.
struct ValueStretch { int32_t first, last; };
ValueStretch NextValueStretch(const RecordingRing& ring, int32_t channel, int32_t begin, int32_t end);

}  // namespace tavrin::workspace
