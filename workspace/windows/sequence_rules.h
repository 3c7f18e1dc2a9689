// The Mission Sequence window's rules, apart from its drawing: the command presets, the palette
// and attitude tables, when a new command starts, the 24-command limit, the column layout and
// the selection kept in the workspace's interface state.
//
// Index
// - [SECTION] Tables
// - [SECTION] Presets and timing
// - [SECTION] Selection
// - [SECTION] Layout and texts
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/mission_records.h"

namespace tavrin::workspace {

struct ActionRequest;
struct WorkspaceSnapshot;
struct WorkspaceUiState;

// [SECTION] Tables
constexpr int32_t kMaxSequenceCommands = 24;   // the snapshot lists at most this many steps

enum SequencePreset : int32_t { SequencePreset_Burn = 0, SequencePreset_Coast = 1, SequencePreset_Point = 2 };

struct SequencePaletteRow {
    const char* glyph;               // icon-font glyph, UTF-8
    const char* name;
    const char* description;
    bool available;                  // the engine can run it
    int32_t kind;                    // SequencePreset added by the card
};

struct SequenceAttitudeChoice {
    const char* name;
    int32_t mode;                    // AttitudeMode it stands for
};

const SequencePaletteRow* GetSequencePalette(int32_t* count);          // nine rows
const SequenceAttitudeChoice* GetSequenceAttitudeChoices(int32_t* count);  // eight rows, not in mode order
// Position of the choice for `mode`, -1 when no choice has it.
int32_t FindAttitudeChoice(int32_t mode);

// [SECTION] Presets and timing
// A Burn (60 s, prograde, engine on, full throttle), a Coast (600 s, engine off) or a Point
// (turn prograde, no duration) starting at `start`; any other kind gives the common defaults.
engine::core::SequenceStep MakeStepPreset(int32_t kind, double start);

// Start of a new command: the later of the present time (rounded to a whole second, at least 0)
// plus 30 s and the end of every step of the sequence (a step without duration ends at its start).
double NextStepStartAfter(double missionTime, const std::vector<engine::core::SequenceStep>* sequence);

// The same for the snapshot's mission time and mission sequence.
double NextStepStart(const WorkspaceSnapshot& snapshot);

// add_sequence_step carrying the step (its own start kept, step index -1); remove_sequence_step of
// the step at `index`.
ActionRequest MakeAddStepRequest(const engine::core::SequenceStep& step);
ActionRequest MakeRemoveStepRequest(int32_t index);

// [SECTION] Selection
// The editor's selection lives in the interface state: the open flag with the edited step index,
// and the working copy of that step.
void ClearSequenceSelection(WorkspaceUiState& uiState);
// Selects step `index` of the sequence and copies it into the working copy; clears the selection
// when the index is not inside the sequence.
void SelectSequenceStep(WorkspaceUiState& uiState, const std::vector<engine::core::SequenceStep>* sequence,
                        int32_t index);
// The step the selection names, or null when there is none or it no longer fits the sequence.
const engine::core::SequenceStep* SelectedSequenceStep(const WorkspaceUiState& uiState,
                                                       const std::vector<engine::core::SequenceStep>* sequence);
// Clears a selection the sequence no longer holds (run every frame before drawing).
void CheckSequenceSelection(WorkspaceUiState& uiState, const std::vector<engine::core::SequenceStep>* sequence);

// Whether a command list of `stepCount` entries may grow.
inline bool SequenceListFull(int32_t stepCount) { return stepCount >= kMaxSequenceCommands; }

// [SECTION] Layout and texts
// The three columns for an available width and height: the palette only from 900 pixels, the
// inspector only from 640, the list taking the rest with 12-pixel gaps.
struct SequenceColumns {
    bool paletteShown, inspectorShown;
    float paletteWidth, listWidth, inspectorWidth;
    float height;
};
SequenceColumns LayoutSequenceColumns(float availableWidth, float availableHeight);

// "%d COMMAND%s": "S" except for exactly one.
void FormatCommandCount(int32_t count, char* buffer, size_t size);

}  // namespace tavrin::workspace
