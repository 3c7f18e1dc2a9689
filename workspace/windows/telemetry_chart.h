// Telemetry line charts (ImPlot) over one recording ring, and the floating pop-out charts of the
// Plots window, which the workspace frame draws every frame whether or not Plots is open.
#pragma once

#include <cstdint>

#include <imgui.h>
#include <implot.h>

#include "workspace/telemetry/telemetry_records.h"

namespace tavrin::workspace {

struct WorkspaceSnapshot;
struct WorkspaceUiState;

// What the chart's getter reads: the ring, the slot of the first plotted sample, the channel.
struct ChartSource {
    const RecordingRing* ring;
    int32_t firstSlot;
    int32_t channel;
};

// Point i of a chart: x the time of the sample in slot (first slot + i) mod 100,000, y its channel value.
ImPlotPoint ChartPointAt(int index, void* source);

// One chart of a channel over the last `rangeSeconds` of the ring (0: all of it); gold and heavier
// when emphasized. A stretch of more than about two samples a pixel column is handed to the plot as
// each column's low and high (ThinChartStretch), a shorter one through ChartPointAt sample by sample.
void DrawTelemetryChart(const char* identifier, const RecordingRing& ring, int32_t channel, double rangeSeconds,
                        ImVec2 size, bool emphasized);

// The colour of a chart's mark where the body its figures are measured from changes, and of the
// new body's name beside it.
ImVec4 ChartBodyMarkColor();

// A chart's caption in the monospaced font and label grey.
void DrawChartCaption(const char* text);

// The floating window of every used pop-out slot; frees slots whose body left the workspace and
// slots whose window was closed.
void DrawTelemetryPopouts(const WorkspaceSnapshot& snapshot, WorkspaceUiState& ui);

}  // namespace tavrin::workspace
