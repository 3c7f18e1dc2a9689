// The report's altitude chart: one body's recorded altitude over time as an 840 x 240 SVG.
#pragma once
#include <string>

#include "files/recording_buffer.h"

namespace tavrin::files {

// The newest run only (a ring keeps earlier runs before it: see RecordingNewestRunStart), its line
// broken, unmarked, across each gap in the recording (NextRecordingGap), and where the body the
// altitude is measured from changes (NextAltitudeBodyChange), with a dashed
// mark named after the new body, the first part then named too; the names never overlap nor pass the
// plot's edges (files/chart_labels.h), one with no room is left out. The altitude labels of the three grid
// lines stand wholly inside the picture, from metres to beyond the Moon and below a surface: the plot
// starts further right where the widest needs it. The axis is padded beyond the altitudes drawn, never
// below 0 when none is (files/chart_axis.h). At most about 480 points however long the run is (two
// more for each gap);
// empty when that run has fewer than 2 samples or its first and last times do not increase.
std::string BuildAltitudeChartSvg(const RecordingRing& ring);

}  // namespace tavrin::files
