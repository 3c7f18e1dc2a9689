// The status bar along the bottom of the workspace: whether the clock runs, the mission's name, why
// the simulation stopped on its own, the runs not yet saved (while they are not), a save of the
// settings file that failed (until one writes it), the outcome of the last workspace command (for 15
// seconds after it changes, or while a standing line holds), the bar of minimised tool windows and a
// reminder of three shortcuts. It only displays.
#pragma once
#include <cstddef>
#include <cstdint>

#include "workspace/core/frame_parts.h"
#include "workspace/core/ui_state.h"

namespace tavrin::workspace {

struct WorkspaceSnapshot;
struct WorkspaceUiState;

constexpr double kStatusLineSeconds = 15.0;
// The status line's few words while a save of the settings file failed (ui::UnsavedSettingsSentence,
// whole on hover).
constexpr const char* kSettingsUnsavedWords = "Settings not saved.";

// Notes the status line of this frame; returns whether it is to be shown now: for 15 s after it
// changed, or as long as it stands.
bool UpdateStatusLineMemory(StatusLineMemory& memory, const char* statusText, bool standing, double now);

// The status line's short word of runs the runs file lacks (WorkspaceUiState::runsUnwritten): "2 runs
// not yet saved.", "1 run removal not yet saved.", both, or, for a sequence version alone, "The run
// history is not yet saved."
void FormatRunsUnwritten(const WorkspaceUiState& state, char* out, size_t size);

// The reminder's left edge: right-aligned 12 px in, never left of the bar.
float StatusReminderLeft(float barWidth, float reminderWidth);

void DrawStatusBar(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, float viewportWidth,
                   float viewportHeight);

}  // namespace tavrin::workspace
