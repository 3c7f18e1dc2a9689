// The report's altitude chart: one body's recorded altitude over time as an 840 x 240 SVG.
#pragma once
#include <string>

#include "files/recording_buffer.h"

namespace tavrin::files {

// At most about 480 points however long the recording is; empty with fewer than 2 samples or when the
// first and last times do not increase.
std::string BuildAltitudeChartSvg(const RecordingRing& ring);

}  // namespace tavrin::files
