#include "workspace/windows/plots_logic.h"

#include <algorithm>

#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"

namespace tavrin::workspace {

bool RowChannelApplies(const WorkspaceObjectRow* row, int32_t channel) {
    if (!row) return false;
    return ChannelApplies(channel, row->body, row->referenceId != 0, row->dragCapable, row->propulsion);
}

int32_t FindPopoutSlot(const WorkspaceUiState& ui, int32_t channel, uint64_t bodyId) {
    for (int32_t i = 0; i < kPopoutSlotCount; ++i) {
        if (ui.popouts[i].channel == channel && ui.popouts[i].bodyId == bodyId) return i;
    }
    return -1;
}

bool TogglePopoutSlot(WorkspaceUiState& ui, int32_t channel, uint64_t bodyId) {
    if (bodyId == 0) return false;
    const int32_t open = FindPopoutSlot(ui, channel, bodyId);
    if (open >= 0) {
        ui.popouts[open] = {-1, 0};
        return true;
    }
    for (PopoutSlot& slot : ui.popouts) {
        if (slot.channel < 0) {
            slot = {channel, bodyId};
            return true;
        }
    }
    return false;
}

ChannelStats ComputeChannelStats(const RecordingRing& ring, int32_t channel, int32_t first) {
    ChannelStats stats{};
    const int32_t count = files::RecordingSampleCount(ring);
    // Of the run on screen only: the figures of an earlier run would mix two flights.
    first = std::clamp(std::max(first, files::RecordingNewestRunStart(ring)), 0, count);
    if (first >= count) return stats;
    stats.count = count - first;
    const TelemetrySample& newest = RecordingSampleAt(ring, count - 1);
    stats.newest = ChannelValue(newest, channel);
    stats.newestTime = newest.time;
    stats.low = stats.high = stats.newest;
    for (int32_t k = first; k < count; ++k) {
        const double value = ChannelValue(RecordingSampleAt(ring, k), channel);
        stats.low = std::min(stats.low, value);
        stats.high = std::max(stats.high, value);
    }
    return stats;
}

}  // namespace tavrin::workspace
