/*
 * Keeps the books on chart pop-outs and works out the figures and ranges a telemetry chart shows.
 * The pop-out half shares the slots in `ui.popouts`: opening one stores its channel, body id and
 * mission, and a later pass with the body's row adds the body's name or gives the slot up.
 * Opening, closing and first naming a slot each ask for a save. The other half only reads the
 * recording ring, by logical sample index, with ranges that stop before their end index.
 */
#include "workspace/windows/plots_logic.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/text_field.h"
#include "files/chart_axis.h"
#include "ui/plot_axis.h"
#include "workspace/core/layout_settings.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"

namespace tavrin::workspace {

bool RowChannelApplies(const WorkspaceObjectRow* row, int32_t channel) {
    if (!row) return false;
    return ChannelApplies(channel, row->body, row->referenceId != 0, row->dragCapable, row->propulsion);
}

PopoutMission PopoutMissionOf(const WorkspaceSnapshot& snapshot) { return {snapshot.missionName, snapshot.missionFile}; }

// Channel, body id and mission must all agree, so a slot another mission left with the same body
// id is not a match. Gives -1 when no slot fits.
int32_t FindPopoutSlot(const WorkspaceUiState& ui, int32_t channel, uint64_t bodyId, const PopoutMission& mission) {
    for (int32_t i = 0; i < kPopoutSlotCount; ++i) {
        const PopoutSlot& slot = ui.popouts[i];
        if (slot.channel == channel && slot.bodyId == bodyId && PopoutSlotOfMission(slot, mission)) return i;
    }
    return -1;
}

// Closes the pop-out if it is open, otherwise opens it. A free slot wins over one of another
// mission wherever it stands: with slot 0 this mission's, slot 1 another's and slot 2 free, the
// loop first notes 1, then takes 2 and stops. When every slot belongs to this mission, nothing
// changes and the result is false.
bool TogglePopoutSlot(WorkspaceUiState& ui, int32_t channel, uint64_t bodyId, const PopoutMission& mission) {
    if (bodyId == 0) return false;
    const int32_t open = FindPopoutSlot(ui, channel, bodyId, mission);
    if (open >= 0) {
        ui.popouts[open] = {-1, 0, {}, {}, {}};
        AskForPopoutsSave();
        return true;
    }
    PopoutSlot* chosen = nullptr;
    for (PopoutSlot& slot : ui.popouts) {
        if (slot.channel < 0) {
            chosen = &slot;
            break;
        }
        if (chosen == nullptr && !PopoutSlotOfMission(slot, mission)) chosen = &slot;
    }
    if (chosen == nullptr) return false;
    // Has to come before the overwrite below, which wipes the channel, body and names the slot
    // held.
    SetPopoutAside(ui, *chosen);  // a free slot sets nothing aside
    *chosen = {channel, bodyId, {}, {}, {}};
    engine::core::CopyTextField(chosen->missionName, mission.name);
    engine::core::CopyTextField(chosen->missionFile, mission.file != nullptr ? mission.file : "");
    // The body's name is still empty at this point; KeepPopoutForMission fills it in and asks for
    // another save.
    AskForPopoutsSave();
    return true;
}

// False means the slot has just been cleared, because the row's name differs from the body name it
// had stored; the caller must not go on using it as an open pop-out.
bool KeepPopoutForMission(WorkspaceUiState& ui, PopoutSlot& slot, const WorkspaceObjectRow* row, const WorkspaceSnapshot& snapshot) {
    // Without a row there is no name to compare, so the slot stays as it is.
    if (row == nullptr) return true;
    if (slot.missionName[0] == '\0') engine::core::CopyTextField(slot.missionName, snapshot.missionName);
    // A slot that knows no file yet is this mission's once its body is the one of its name.
    if (slot.missionFile[0] == '\0' && (slot.bodyName[0] == '\0' || std::strcmp(slot.bodyName, row->name) == 0))
        engine::core::CopyTextField(slot.missionFile, snapshot.missionFile);
    if (slot.bodyName[0] == '\0') {
        // Named, the line can be written: the pop-out just opened is saved now.
        engine::core::CopyTextField(slot.bodyName, row->name);
        NotePopoutOpened(ui, slot);
        AskForPopoutsSave();
        return true;
    }
    if (std::strcmp(slot.bodyName, row->name) == 0) return true;
    slot = {-1, 0, {}, {}, {}};
    AskForPopoutsSave();
    return false;
}

ChannelStats ComputeChannelStats(const RecordingRing& ring, int32_t channel, int32_t first) {
    ChannelStats stats{};
    const int32_t count = files::RecordingSampleCount(ring);
    // Of the run on screen only: the figures of an earlier run would mix two flights.
    first = std::clamp(std::max(first, files::RecordingNewestRunStart(ring)), 0, count);
    // The clamp leaves `first` between 0 and `count`. With 1,000 samples, a newest run starting at
    // 700 and a caller's `first` of 650, the figures cover 700 to 999, and `stats.count` is 300,
    // samples without a value included.
    if (first >= count) return stats;
    stats.count = count - first;
    const TelemetrySample& newest = RecordingSampleAt(ring, count - 1);
    stats.newestTime = newest.time;
    // Separate from `hasRange`: the last sample may lack a value while earlier ones still give a
    // low and a high.
    stats.hasNewest = ChannelHasValue(newest, channel);
    if (stats.hasNewest) stats.newest = ChannelValue(newest, channel);
    // A sample without a value is a gap, not a 0: it takes no part in the low and the high. The
    // channels' scales are positive, so the lowest value shown is the lowest recorded, scaled.
    const files::RecordedFieldRange range = files::FindRecordedFieldRange(ring, channel, first, count);
    if (range.hasValue) {
        stats.low = range.low * kTelemetryChannels[channel].scale;
        stats.high = range.high * kTelemetryChannels[channel].scale;
        stats.hasRange = true;
    }
    return stats;
}

// Takes `first` as given and does not move it up to the newest run, unlike ComputeChannelStats.
// The range check comes first because `channel` indexes the scale table.
double ChartMagnitude(const RecordingRing& ring, int32_t channel, int32_t first) {
    if (channel < 0 || channel >= kTelemetryChannelCount) return 0.0;
    const files::RecordedFieldRange range =
        files::FindRecordedFieldRange(ring, channel, first, files::RecordingSampleCount(ring));
    if (!range.hasValue) return 0.0;
    const double scale = kTelemetryChannels[channel].scale;
    return ui::LargerMagnitude(ui::LargerMagnitude(0.0, range.low * scale), range.high * scale);
}

double ChartValueFloor(const RecordingRing& ring, int32_t channel, int32_t first) {
    if (channel < 0 || channel >= kTelemetryChannelCount) return files::ChartAxisFloor(-1.0);
    const files::RecordedFieldRange range =
        files::FindRecordedFieldRange(ring, channel, first, files::RecordingSampleCount(ring));
    // With no value to go by, a low of -1 is handed on, the same as for a channel out of range.
    return files::ChartAxisFloor(range.hasValue ? range.low * kTelemetryChannels[channel].scale : -1.0);
}

int32_t FindChartBodyMarks(const RecordingRing& ring, int32_t channel, int32_t first,
                           ChartBodyMark (&marks)[kMaxChartBodyMarks]) {
    if (!ChannelMeasuredFromBody(channel)) return 0;
    const int32_t count = files::RecordingSampleCount(ring);
    int32_t found = 0;
    // Resuming at `k + 1` keeps a change from being found twice. Once the array is full the search
    // stops, so the oldest marks are the ones kept.
    for (int32_t k = files::NextAltitudeBodyChange(ring, std::max(first, files::RecordingNewestRunStart(ring)), count);
         k < count && found < kMaxChartBodyMarks; k = files::NextAltitudeBodyChange(ring, k + 1, count)) {
        const TelemetrySample& sample = RecordingSampleAt(ring, k);
        marks[found++] = {sample.time, k, files::RecordingAltitudeBodyName(ring, sample.altitudeBody)};
    }
    return found;
}

// Three decimals, so 12.3456 reads "12.346"; without a value, a dash. Text too long for the 32
// bytes is cut and still terminated.
void FormatChannelFigure(bool hasValue, double value, char (&out)[32]) {
    if (hasValue) std::snprintf(out, sizeof out, "%.3f", value);
    else std::snprintf(out, sizeof out, "%s", "\xE2\x80\x94");
}

// Finds the first unbroken stretch of samples with a value at or after `begin`. If samples 0 to 99
// have no orbit, 100 to 179 have one and 180 has none, an orbit channel gives {100, 180}, and the
// next call can begin at 180. Equal ends mean nothing was found.
ValueStretch NextValueStretch(const RecordingRing& ring, int32_t channel, int32_t begin, int32_t end) {
    end = std::min(end, files::RecordingSampleCount(ring));
    int32_t first = std::max(begin, 0);
    // Whole blocks with an orbit in every sample (or in none) are stepped over without reading them.
    const auto wholeBlock = [&](int32_t k, bool valued) {
        // The blocks' orbit count says nothing about the other channels; 0 sends the loops below
        // back to reading single samples.
        if (channel < files::kFirstOrbitField) return 0;
        int32_t length = 0;
        const files::RecordingBlock* block = files::RecordingWholeBlockAt(ring, k, end, length);
        if (block && block->orbitSamples == (valued ? length : 0)) return length;
        // A 2,500-sample block that holds both: its first 50 may still be all one or the other.
        if (block && length > files::kRecordingFineBlockSamples) {
            block = files::RecordingWholeBlockAt(ring, k, std::min(end, k + files::kRecordingFineBlockSamples), length);
            if (block && block->orbitSamples == (valued ? length : 0)) return length;
        }
        return 0;
    };
    while (first < end) {
        if (const int32_t length = wholeBlock(first, false)) first += length;
        else if (ChannelHasValue(RecordingSampleAt(ring, first), channel)) break;
        else ++first;
    }
    // Rests on these channels holding a value in every sample once one does: the rest is taken up
    // to `end` unread.
    if (first < end && channel >= 0 && channel < files::kFirstOrbitField) return {first, end};
    int32_t last = first;
    while (last < end) {
        if (const int32_t length = wholeBlock(last, true)) last += length;
        else if (!ChannelHasValue(RecordingSampleAt(ring, last), channel)) break;
        else ++last;
    }
    return {first, last};
}

}  // namespace tavrin::workspace
