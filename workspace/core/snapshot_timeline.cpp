// The snapshot's two timeline lists: the six workspace events and the mission-sequence steps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/text_field.h"
#include "engine/scene/event_schedule.h"
#include "workspace/core/craft_description.h"
#include "workspace/core/snapshot.h"

namespace tavrin::workspace {

namespace {

using engine::core::CopyTextField;
using engine::core::SequenceStep;

// Turns a time into a 0 to 1 position on the timeline. Both tests are written as negated
// comparisons so that a NaN time or scale fails them and gives 0 instead of spreading on. With a
// scale of 600, a time of 150 gives 0.25, -20 gives 0 and 900 gives 1.
double ClampedProgress(double time, double scale) {
    if (!(scale > 0.0)) return 0.0;
    const double progress = time / scale;
    if (!(progress > 0.0)) return 0.0;
    return progress < 1.0 ? progress : 1.0;
}

// The present mission time (negative taken as 0) and the timeline's scale: at least 600 s, and
// always 600 s beyond now.
void TimelineBase(const WorkspaceSummary& summary, double& now, double& scale) {
    // An infinite or NaN mission time counts as 0, otherwise the scale would be infinite or NaN
    // too. At 900 s the scale is 1500, so an entry at the present sits at 0.6; at 0 s the scale is
    // 600 and the present sits at 0.
    now = std::isfinite(summary.missionTime) && summary.missionTime > 0.0 ? summary.missionTime : 0.0;
    scale = std::max(600.0, now + 600.0);
}

// Appends to the text already in the buffer and moves `used` past it. snprintf returns the length
// the whole part would have needed, so `used` is held to size - 1, the place of the terminator;
// once there, later calls return at the first test. Callers keep one `used` for the whole
// sentence.
void AppendPart(char* buffer, size_t size, size_t& used, const char* part) {
    if (used + 1 >= size) return;
    const int written = std::snprintf(buffer + used, size - used, "%s", part);
    if (written < 0) return;
    used = std::min(size - 1, used + static_cast<size_t>(written));
}

// Mode 0 and any value not listed read as "Prograde".
const char* AttitudeName(int32_t mode) {
    switch (mode) {
    case 1: return "Retrograde";
    case 2: return "Normal";
    case 3: return "Anti-normal";
    case 4: return "Custom";
    case 5: return "Radial out";
    case 6: return "Radial in";
    case 7: return "Surface prograde";
    default: return "Prograde";
    }
}

}  // namespace

// Appends one event to the snapshot, so the order of calls is the order of the list. Once
// kMaxTimelineEvents entries are in, further ones are dropped without notice. The entry whose id
// equals the selected one becomes the marked event, which later stops AddWorkspaceEvents from
// choosing one itself.
void AddTimelineEntry(WorkspaceSnapshot& snapshot, uint64_t selectedEntryId, uint64_t entryId, uint64_t objectId,
                      int32_t kind, int32_t state, const char* title, const char* detail, const char* stateText,
                      double time, double scale) {
    if (snapshot.eventCount < 0 || snapshot.eventCount >= kMaxTimelineEvents) return;
    const int32_t index = snapshot.eventCount++;
    TimelineEntry& entry = snapshot.events[index];
    // Clears whatever the slot held before, since the fields below do not cover every case:
    // `marked`, for one, is written only for the selected entry.
    entry = TimelineEntry{};
    entry.id = entryId;
    entry.objectId = objectId;
    entry.kind = kind;
    entry.state = state;
    entry.event = true;
    // Events stand for no step of the mission sequence; -1 says so.
    entry.sequenceIndex = -1;
    // Progress and clock text are both made from this cleaned time, so they agree with each other.
    entry.time = std::isfinite(time) ? time : 0.0;
    entry.progress = ClampedProgress(entry.time, scale);
    CopyTextField(entry.title, title != nullptr && title[0] != '\0' ? title : "Event");
    CopyTextField(entry.detail, detail);
    CopyTextField(entry.stateText, stateText);
    FormatMissionClock(entry.time, entry.clockText, sizeof entry.clockText);
    if (entryId == selectedEntryId) {
        entry.marked = true;
        snapshot.markedEvent = index;
        snapshot.markedEventId = entryId;
    }
}

// Adds the six events in a fixed order and then makes sure one of them is marked. The trajectory
// status name and evidence badge are read from the snapshot, so they must be filled in before this
// call. The event count and marked index must also be set up beforehand: a marked index of 0 or
// more is taken as a choice already made.
void AddWorkspaceEvents(const WorkspaceSummary& summary, WorkspaceSnapshot& snapshot) {
    double now = 0.0, scale = 600.0;
    TimelineBase(summary, now, scale);
    const uint64_t selected = summary.selectedEntryId;
    const uint64_t craftObject = summary.craftId != 0 ? summary.craftId : kMissionObjectId;

    // For the first half second this event is Active. As it is also first in the list, it is then
    // the one marked when nothing is selected.
    AddTimelineEntry(snapshot, selected, kEventEntryIdBase + 1, kMissionObjectId, TimelineKind_MissionStart,
                     now > 0.5 ? TimelineState_Complete : TimelineState_Active, "Mission Start",
                     "Scenario initialized and workspace state created.", now > 0.5 ? "Complete" : "Now", 0.0, scale);

    AddTimelineEntry(snapshot, selected, kEventEntryIdBase + 2, craftObject, TimelineKind_Propagate,
                     summary.paused ? TimelineState_Pending : TimelineState_Active, "Propagate",
                     summary.paused ? "Simulation is paused; propagation is ready." : "Simulation propagation is running.",
                     summary.paused ? "Paused" : "Running", now, scale);

    // Any one of the three signs is enough: a latched engine at zero throttle counts as burning,
    // while 0.4 % throttle with no thrust and no latch does not.
    const bool burning = summary.engineLatched || summary.throttlePercent > 0.5 || summary.thrustMeganewtons > 0.001;
    char burnDetail[112];
    if (burning) {
        std::snprintf(burnDetail, sizeof burnDetail, "Manual burn command active: throttle %.0f%%, thrust %.2f MN.",
                      summary.throttlePercent, summary.thrustMeganewtons);
    } else {
        CopyTextField(burnDetail, "Manual burn available; engine command is safed.");
    }
    // A burn on standby is placed 90 s ahead of the present: at mission time 0 that is 90 / 600, a
    // progress of 0.15.
    AddTimelineEntry(snapshot, selected, kEventEntryIdBase + 3, craftObject, TimelineKind_Burn,
                     burning ? TimelineState_Active : TimelineState_Pending, burning ? "Burn Active" : "Manual Burn",
                     burnDetail, burning ? "Burn" : "Standby", burning ? now : now + 90.0, scale);

    // Contact is recognised by the wording of the status name. If the text written there changes,
    // this comparison must change with it, or both the trajectory and clearance events lose their
    // contact form.
    const char* statusName = snapshot.trajectoryStatusName;
    const bool contact = summary.trajectoryShown && std::strcmp(statusName, "Surface contact") == 0;
    // An unusable span becomes 0, which places the contact at the present. With now at 100 and a
    // span of 300 the contact sits at 400 / 700, about 0.57; a span over 600 s is held at the
    // right end, progress 1.
    const double span = std::isfinite(summary.predictionSpan) && summary.predictionSpan > 0.0 ? summary.predictionSpan : 0.0;
    AddTimelineEntry(snapshot, selected, kEventEntryIdBase + 4, kPredictedTrajectoryObjectId, TimelineKind_Trajectory,
                     contact ? TimelineState_Warning : (summary.trajectoryShown ? TimelineState_Active : TimelineState_Off),
                     "Trajectory",
                     contact ? "Predicted trajectory terminates at first surface contact."
                             : (summary.trajectoryShown ? "Predicted trajectory is being refreshed from the current state."
                                                        : "Trajectory prediction is disabled."),
                     contact ? "Contact" : (summary.trajectoryShown ? statusName : "Off"), contact ? now + span : now,
                     scale);

    // Without a craft the event points at the primary body, unlike the propagate and burn events,
    // which fall back to the mission object.
    const uint64_t clearanceObject = summary.craftId != 0 ? summary.craftId : summary.primaryBodyId;
    char clearanceDetail[112];
    if (contact) {
        std::snprintf(clearanceDetail, sizeof clearanceDetail, "Predicted coast path reaches surface contact in %.0f s.",
                      summary.predictionSpan);
        AddTimelineEntry(snapshot, selected, kEventEntryIdBase + 5, clearanceObject, TimelineKind_Clearance,
                         TimelineState_Warning, "Contact", clearanceDetail, "Warning", now + span, scale);
    } else {
        // Below the surface the sentence says how far down: "below by -5.00 km" would say it twice.
        const bool below = summary.surfaceClearance < 0.0;
        char distance[32];
        FormatShortDistance(below ? -summary.surfaceClearance : summary.surfaceClearance, distance);
        std::snprintf(clearanceDetail, sizeof clearanceDetail,
                      below ? "Craft is below the displaced surface by %s." : "Surface clearance is %s.", distance);
        AddTimelineEntry(snapshot, selected, kEventEntryIdBase + 5, clearanceObject, TimelineKind_Clearance,
                         below ? TimelineState_Warning : TimelineState_Active, below ? "Contact" : "Clearance",
                         clearanceDetail, below ? "Warning" : "Nominal", now, scale);
    }

    // The badge is matched by its text as well. These two wordings give a warning placed 300 s
    // ahead; any other gives a completed event at the present.
    const char* badge = snapshot.evidenceBadge;
    const bool unverified = std::strcmp(badge, "Unvalidated") == 0 || std::strcmp(badge, "Preliminary") == 0;
    AddTimelineEntry(snapshot, selected, kEventEntryIdBase + 6, kValidationScopeObjectId, TimelineKind_Validation,
                     unverified ? TimelineState_Warning : TimelineState_Complete, "Validation",
                     unverified ? "Reference comparison is not loaded for this run."
                                : "Validation evidence is available for the current run.",
                     badge, unverified ? now + 300.0 : now, scale);

    // A selected entry keeps its mark. Otherwise the first Active event is taken, then the last
    // Warning, then the first event. Paused at 100 s with a contact predicted and the engine idle,
    // nothing is Active, so the mark goes to the validation event if it warns, else to the
    // clearance event.
    if (snapshot.markedEvent >= 0 || snapshot.eventCount <= 0) return;
    int32_t marked = -1;
    for (int32_t i = 0; i < snapshot.eventCount && marked < 0; ++i) {
        if (snapshot.events[i].state == TimelineState_Active) marked = i;
    }
    for (int32_t i = snapshot.eventCount - 1; i >= 0 && marked < 0; --i) {
        if (snapshot.events[i].state == TimelineState_Warning) marked = i;
    }
    if (marked < 0) marked = 0;
    snapshot.events[marked].marked = true;
    snapshot.markedEvent = marked;
    snapshot.markedEventId = snapshot.events[marked].id;
}

// Copies the steps of the schedule into the snapshot's step list, in schedule order, up to
// kMaxTimelineSteps. States are paired with steps by index; a step with no state entry is shown as
// planned. No step is marked here.
void AddSequenceSteps(const WorkspaceSummary& summary, WorkspaceSnapshot& snapshot) {
    if (summary.schedule == nullptr) return;
    double now = 0.0, scale = 600.0;
    TimelineBase(summary, now, scale);
    const std::vector<SequenceStep>& schedule = *summary.schedule;
    const std::vector<SequenceStep>* sequence = summary.missionSequence;
    // Matched flags of the mission sequence: two equal steps go to two different indexes.
    std::vector<char> matched(sequence != nullptr ? sequence->size() : 0, 0);

    for (size_t s = 0; s < schedule.size() && snapshot.stepCount < kMaxTimelineSteps; ++s) {
        const SequenceStep& step = schedule[s];
        int32_t state = engine::core::EventState_Pending;
        if (summary.stepStates != nullptr && s < summary.stepStates->size()) state = (*summary.stepStates)[s].state;

        // A step of the schedule that is in no place of the mission sequence (the sequence was
        // edited since the schedule was built) points at no step: its position among the entries
        // would name an unrelated step to the editor and the timeline.
        int32_t sequenceIndex = -1;
        // Takes the first equal step not yet claimed. If equal steps stand at places 1 and 4 of
        // the mission sequence, the first one met in the schedule gets 1 and the next gets 4.
        if (sequence != nullptr) {
            for (size_t k = 0; k < sequence->size(); ++k) {
                if (matched[k] || !engine::scene::SameSequenceStep((*sequence)[k], step)) continue;
                matched[k] = 1;
                sequenceIndex = static_cast<int32_t>(k);
                break;
            }
        }

        TimelineEntry& entry = snapshot.steps[snapshot.stepCount];
        entry = TimelineEntry{};
        // A matched step's id comes from its place in the mission sequence, not in the schedule:
        // place 0 gives the base plus 1. An unmatched one is numbered by its place in this list,
        // from a separate base.
        entry.id = sequenceIndex >= 0 ? kStepEntryIdBase + static_cast<uint64_t>(sequenceIndex) + 1
                                      : kUnmatchedStepEntryIdBase + static_cast<uint64_t>(snapshot.stepCount);
        entry.kind = TimelineKind_SequenceStep;
        entry.sequenceIndex = sequenceIndex;
        entry.time = std::isfinite(step.start) ? step.start : 0.0;
        entry.progress = ClampedProgress(entry.time, scale);
        const char* stateText = "Planned";
        // A state not named here falls to the default and keeps the "Planned" text set above.
        switch (state) {
        case engine::core::EventState_Active:
            entry.state = TimelineState_Active;
            stateText = "Active";
            break;
        case engine::core::EventState_Done:
            entry.state = TimelineState_Complete;
            stateText = "Complete";
            break;
        case engine::core::EventState_Missed:
            entry.state = TimelineState_Off;
            stateText = "Skipped";
            break;
        default: entry.state = TimelineState_Pending; break;
        }
        CopyTextField(entry.stateText, stateText);
        // The label is measured within its field because it may fill it with no terminator. In
        // that case the local copy gives up its last character to make room for one.
        const size_t labelLength = engine::core::TextFieldLength(step.label, sizeof step.label);
        if (labelLength > 0) {
            char label[sizeof step.label];
            std::memcpy(label, step.label, labelLength);
            label[labelLength < sizeof label ? labelLength : sizeof label - 1] = '\0';
            engine::core::CopyTextFieldMarkingCut(entry.title, label);
        } else {
            // Numbered by place in this list, counting from 1, whether or not the step was
            // matched.
            std::snprintf(entry.title, sizeof entry.title, "Step %d", snapshot.stepCount + 1);
        }
        DescribeStepCommands(step, entry.detail, sizeof entry.detail);
        FormatMissionClock(entry.time, entry.clockText, sizeof entry.clockText);
        // Raised last, because the slot, the unmatched id and the "Step" number above all rely on
        // the old count.
        snapshot.stepCount += 1;
    }
}

// Builds a line such as "Retrograde + engine on + throttle 50% + hold 30 s". A step that sets
// nothing and has no duration reads "(no commands) + latched". The result is cut to fit and stays
// terminated; a null or zero-sized buffer is left alone.
void DescribeStepCommands(const SequenceStep& step, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    buffer[0] = '\0';
    size_t used = 0;
    bool any = false;
    // Puts the separator before each part but the first, so callers need not know which commands
    // came earlier.
    auto part = [&](const char* text) {
        if (any) AppendPart(buffer, size, used, " + ");
        AppendPart(buffer, size, used, text);
        any = true;
    };
    if (step.setAttitude) part(AttitudeName(step.attitude));
    if (step.setEngine) part(step.engineOn ? "engine on" : "engine off");
    if (step.setThrottle) {
        char throttle[48];
        std::snprintf(throttle, sizeof throttle, "throttle %.0f%%", step.throttle * 100.0);
        part(throttle);
    }
    if (!any) AppendPart(buffer, size, used, "(no commands)");
    // These endings carry their own " + ", since some text, if only "(no commands)", always comes
    // before them.
    if (step.hasDuration) {
        char hold[64];
        std::snprintf(hold, sizeof hold, " + hold %.0f s", step.duration);
        AppendPart(buffer, size, used, hold);
    } else {
        AppendPart(buffer, size, used, " + latched");
    }
}

}  // namespace tavrin::workspace
