// Shared by the Plots tests: the numbers of the channels they chart (indices into kTelemetryChannels).
#pragma once
#include <cstdint>

namespace tavrin::workspace::fixtures {

constexpr int32_t kAltitude = 0, kSpeed = 1, kPerigee = 8;

}  // namespace tavrin::workspace::fixtures
