/*
 * Turns the window's choices into steps and action requests, and keeps its selection within the
 * sequence. A palette kind goes through MakeStepPreset with a start from NextStepStart, and
 * MakeAddStepRequest wraps the result; the caller queues it, as nothing here pushes a request or
 * changes the sequence. The selection is shared state in WorkspaceUiState, and IndexInside guards
 * each read of the sequence by index. The tables are static, so the pointers handed out stay valid
 * while the program runs.
 */
#include "workspace/windows/sequence_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/physics_world.h"
#include "engine/core/text_field.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_actions.h"

namespace tavrin::workspace {

using engine::core::SequenceStep;

// [SECTION] Tables

// Glyphs of the icon font: gear, clock, crosshairs, car, route, globe, shield, file.
static const SequencePaletteRow kPalette[] = {
    {"\xef\x80\x93", "Burn", "Fire the engine for a time", true, SequencePreset_Burn},
    {"\xef\x80\x97", "Coast", "Engine off for a time", true, SequencePreset_Coast},
    {"\xef\x81\x9b", "Point", "Turn to a direction", true, SequencePreset_Point},
    {"\xef\x80\x97", "Wait Until", "Not yet available", false, SequencePreset_Coast},
    {"\xef\x86\xb9", "Stage", "Not yet available", false, SequencePreset_Coast},
    {"\xef\x93\x97", "Target Orbit", "Not yet available", false, SequencePreset_Coast},
    {"\xef\x82\xac", "Switch Frame", "Not yet available", false, SequencePreset_Coast},
    {"\xef\x84\xb2", "Validate", "Not yet available", false, SequencePreset_Coast},
    {"\xef\x85\x9c", "Report", "Not yet available", false, SequencePreset_Coast},
};

// A row's position is not its mode value, so a stored mode has to go through FindAttitudeChoice to
// find its row.
static const SequenceAttitudeChoice kAttitudeChoices[] = {
    {"Prograde (velocity)", engine::core::AttitudeMode_Prograde},
    {"Surface prograde (through the air)", engine::core::AttitudeMode_SurfacePrograde},
    {"Retrograde (anti-velocity)", engine::core::AttitudeMode_Retrograde},
    {"Normal (cross-track up)", engine::core::AttitudeMode_Normal},
    {"Anti-normal (cross-track down)", engine::core::AttitudeMode_AntiNormal},
    {"Radial out (up from body)", engine::core::AttitudeMode_RadialOut},
    {"Radial in (toward body)", engine::core::AttitudeMode_RadialIn},
    {"Custom (world vector)", engine::core::AttitudeMode_Custom},
};

// The count is derived from the table, so a new row needs no second edit here; a caller that does
// not need it may pass null.
const SequencePaletteRow* GetSequencePalette(int32_t* count) {
    if (count) *count = static_cast<int32_t>(sizeof kPalette / sizeof kPalette[0]);
    return kPalette;
}

const SequenceAttitudeChoice* GetSequenceAttitudeChoices(int32_t* count) {
    if (count) *count = static_cast<int32_t>(sizeof kAttitudeChoices / sizeof kAttitudeChoices[0]);
    return kAttitudeChoices;
}

int32_t FindAttitudeChoice(int32_t mode) {
    int32_t count = 0;
    const SequenceAttitudeChoice* choices = GetSequenceAttitudeChoices(&count);
    for (int32_t i = 0; i < count; ++i)
        if (choices[i].mode == mode) return i;
    return -1;
}

// [SECTION] Presets and timing

SequenceStep MakeStepPreset(int32_t kind, double start) {
    // Each case below overrides only what sets its preset apart; a field it leaves alone, such as
    // the attitude of a Burn, keeps the value from InitSequenceStep.
    SequenceStep step = engine::core::InitSequenceStep();
    step.start = start;
    switch (kind) {
        case SequencePreset_Burn:
            engine::core::CopyTextField(step.label, sizeof step.label, "Burn");
            step.hasDuration = true;
            step.duration = 60.0;
            step.engineOn = true;
            step.throttle = 1.0;
            break;
        case SequencePreset_Coast:
            engine::core::CopyTextField(step.label, sizeof step.label, "Coast");
            step.hasDuration = true;
            step.duration = 600.0;
            // A Coast gives no attitude command. Its engine fields are not touched here, so they
            // stay at the common defaults.
            step.setAttitude = false;
            break;
        case SequencePreset_Point:
            engine::core::CopyTextField(step.label, sizeof step.label, "Point prograde");
            // With the engine and throttle commands switched off, the step carries only its
            // attitude.
            step.setEngine = false;
            step.setThrottle = false;
            break;
        default:
            break;
    }
    return step;
}

double NextStepStartAfter(double missionTime, const std::vector<SequenceStep>* sequence) {
    // A time that is not finite, or is negative, counts as 0, so the earliest start returned is
    // 30. For example, 100.4 rounds to 100 and gives 130; a step starting at 120 for 60 s then
    // moves the result to 180.
    const double now = std::isfinite(missionTime) ? std::max(std::round(missionTime), 0.0) : 0.0;
    double start = now + 30.0;
    if (!sequence) return start;
    for (const SequenceStep& step : *sequence) {
        // A negative duration counts as zero, so a step never ends before its own start.
        const double end = step.hasDuration ? step.start + std::max(step.duration, 0.0) : step.start;
        // A step read from a damaged file must not carry a NaN into the new command.
        if (std::isfinite(end)) start = std::max(start, end);
    }
    return start;
}

double NextStepStart(const WorkspaceSnapshot& snapshot) {
    return NextStepStartAfter(snapshot.missionTime, snapshot.missionSequence);
}

ActionRequest MakeAddStepRequest(const SequenceStep& step) {
    ActionRequest request = MakeActionRequest(ActionId_AddSequenceStep);
    request.step = step;
    request.stepIndex = -1;
    request.startAfterLastStep = false;
    return request;
}

// The index is not checked here; DrawToolRow calls this only after SelectedSequenceStep has found
// a step at it.
ActionRequest MakeRemoveStepRequest(int32_t index) {
    ActionRequest request = MakeActionRequest(ActionId_RemoveSequenceStep);
    request.stepIndex = index;
    return request;
}

// [SECTION] Selection

void ClearSequenceSelection(WorkspaceUiState& uiState) {
    // The working copy editedStep is left as it is, so a step stored there just before the call
    // survives; DrawToolRow does this for a new Burn.
    uiState.sequenceEditorOpen = false;
    uiState.editedStepIndex = -1;
}

// False for a null or empty sequence and for the -1 that ClearSequenceSelection leaves, so a
// caller may index the vector directly once this is true.
static bool IndexInside(const std::vector<SequenceStep>* sequence, int32_t index) {
    return sequence && index >= 0 && static_cast<size_t>(index) < sequence->size();
}

void SelectSequenceStep(WorkspaceUiState& uiState, const std::vector<SequenceStep>* sequence, int32_t index) {
    if (!IndexInside(sequence, index)) {
        ClearSequenceSelection(uiState);
        return;
    }
    // A copy by value: edits to it do not reach the sequence until a request carries them there.
    uiState.editedStep = (*sequence)[static_cast<size_t>(index)];
    uiState.editedStepIndex = index;
    uiState.sequenceEditorOpen = true;
}

// The pointer leads into the caller's vector, so use it only while that vector stays unchanged.
const SequenceStep* SelectedSequenceStep(const WorkspaceUiState& uiState, const std::vector<SequenceStep>* sequence) {
    if (!uiState.sequenceEditorOpen || !IndexInside(sequence, uiState.editedStepIndex)) return nullptr;
    return &(*sequence)[static_cast<size_t>(uiState.editedStepIndex)];
}

// With step 4 of a five-step sequence selected, the selection is dropped once the sequence shrinks
// to four, since the valid indices then end at 3.
void CheckSequenceSelection(WorkspaceUiState& uiState, const std::vector<SequenceStep>* sequence) {
    if (uiState.sequenceEditorOpen && !IndexInside(sequence, uiState.editedStepIndex)) ClearSequenceSelection(uiState);
}

// [SECTION] Layout and texts

SequenceColumns LayoutSequenceColumns(float availableWidth, float availableHeight) {
    constexpr float kGap = 12.0f;
    SequenceColumns columns{};
    // Leaves 40 pixels under the columns, where the window draws its 26-pixel status strip; a very
    // low window still gets columns 80 high.
    columns.height = std::max(availableHeight - 40.0f, 80.0f);
    columns.paletteShown = availableWidth >= 900.0f;
    columns.inspectorShown = availableWidth >= 640.0f;
    columns.paletteWidth = columns.paletteShown ? 200.0f : 0.0f;
    // At 1000 wide the palette takes 200, the inspector 320 (0.34 would give 340) and two gaps 24,
    // leaving 456 for the list. At 700 the palette is gone, the inspector takes 238 and the list
    // 450.
    columns.inspectorWidth = columns.inspectorShown ? std::min(0.34f * availableWidth, 320.0f) : 0.0f;
    float list = availableWidth - columns.paletteWidth - columns.inspectorWidth;
    if (columns.paletteShown) list -= kGap;
    if (columns.inspectorShown) list -= kGap;
    // BeginChild reads a width of zero or less as relative to the space left, so the list must
    // stay positive.
    columns.listWidth = std::max(list, 1.0f);
    return columns;
}

void FormatCommandCount(int32_t count, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    // 0 gives "0 COMMANDS" and 1 gives "1 COMMAND"; a text too long for the buffer is cut and
    // still terminated.
    std::snprintf(buffer, size, "%d COMMAND%s", count, count == 1 ? "" : "S");
}

}  // namespace tavrin::workspace
