/*
 * Sets up, resets and edits the one record that holds the workspace's interface state. Functions
 * here take that record from the caller and keep nothing of their own; the window table is the
 * only other data they read. Window calls check the id through GetToolWindowState or
 * FindToolWindow, so an unknown id leads to null, a fallback text or no change. Messages pass
 * through SetWorkspaceMessage, which fits them to their fixed fields, and the export and
 * standing-line setters build on SetStatusLine.
 */
#include "workspace/core/ui_state.h"

#include <cstring>

#include "engine/core/text_field.h"

namespace tavrin::workspace {

// Everything starts at zero, so only defaults that differ need a line. Indices use -1 for none
// because 0 is a real step, window or run.
WorkspaceUiState MakeDefaultWorkspaceUiState() {
    WorkspaceUiState state{};
    state.mode = WorkspaceMode_Engineering;
    state.showPathsFlown = true;
    state.editedStepIndex = -1;
    state.editedStep = engine::core::InitSequenceStep();
    state.openToolCategory = -1;
    state.maximisedWindow = -1;
    state.channelShown[0] = true;
    state.channelShown[1] = true;
    for (PopoutSlot& slot : state.popouts) slot = {-1, 0, {}, {}, {}};
    state.toolWindows[ToolWindow_Explorer].open = true;
    state.toolWindows[ToolWindow_Timeline].open = true;
    state.toolWindows[ToolWindow_Graphics3D].open = true;
    state.toolWindows[ToolWindow_TrajectoryMap].open = true;
    state.selectedRun = -1;
    state.selectedRunSeenAt = -1;
    state.exportProducts[0] = true;
    state.exportProducts[3] = true;
    state.mapLabelsShown = true;
    state.mapZoom = 1.0;
    return state;
}

// Touches only what belongs to one mission; window placement, dock sizes and map settings carry
// over. Texts are emptied by their first byte, which is enough as they are read as terminated
// strings.
void ResetWorkspaceUiForMission(WorkspaceUiState& state) {
    state.selectedObjectId = 0;
    state.selectedEntryId = 0;
    state.viewBodyId = 0;
    state.sequenceEditorOpen = false;
    state.editedStepIndex = -1;
    state.editedStep = engine::core::InitSequenceStep();
    // A slot with no mission's name was never drawn: nothing says which mission it was for.
    for (PopoutSlot& slot : state.popouts)
        if (slot.missionName[0] == '\0') slot = {-1, 0, {}, {}, {}};
    // "Saved to" speaks of a save of this visit, never of the one that left the last mission.
    state.saved = false;
    state.saveMessage[0] = '\0';
    state.about = {};
    // Notices speak of the mission they were raised in: a re-run, a pause, an export of the last one
    // is no news in the next.
    state.statusKind = StatusKind_None;
    state.statusText[0] = '\0';
    state.statusStanding = false;
    state.exportOutcomeKind = StatusKind_None;
    state.exportOutcome[0] = '\0';
    ClearExportFates(state);
    state.stopReason[0] = '\0';
    state.runHistoryMessage[0] = '\0';
    state.runHistoryFailed = false;
    SetRunsUnwritten(state, false, 0, 0, "");
}

// The tests run from strongest to weakest. A free slot never matches, one with no mission name
// matches any mission, and one that knows its file is judged by the file alone, even if the names
// agree.
bool PopoutSlotOfMission(const PopoutSlot& slot, const PopoutMission& mission) {
    if (slot.channel < 0 || slot.bodyId == 0) return false;
    if (slot.missionName[0] == '\0') return true;
    if (slot.missionFile[0] != '\0') return mission.file != nullptr && std::strcmp(slot.missionFile, mission.file) == 0;
    // The mission's name is cut the same way as the stored one before comparing. The field holds
    // 95 characters and a terminator, so a 120-character name would otherwise never equal its own
    // stored copy.
    char kept[sizeof slot.missionName];
    engine::core::CopyTextField(kept, mission.name);
    return std::strcmp(kept, slot.missionName) == 0;
}

ToolWindowState* GetToolWindowState(WorkspaceUiState& state, int32_t windowId) {
    if (windowId < 0 || windowId >= kToolWindowCount) return nullptr;
    return &state.toolWindows[windowId];
}

const ToolWindowState* GetToolWindowState(const WorkspaceUiState& state, int32_t windowId) {
    if (windowId < 0 || windowId >= kToolWindowCount) return nullptr;
    return &state.toolWindows[windowId];
}

// Opening or closing also ends the minimised state. Opening the window that is itself maximised
// leaves it maximised.
void SetToolWindowOpen(WorkspaceUiState& state, int32_t windowId, bool open) {
    ToolWindowState* window = GetToolWindowState(state, windowId);
    if (window == nullptr) return;
    window->open = open;
    window->minimised = false;
    if (open) window->focused = true;
    const int32_t maximised = state.maximisedWindow;
    if (open && maximised >= 0 && maximised != windowId) {
        state.maximisedWindow = -1;
        const ToolWindowInfo* info = FindToolWindow(maximised);
        ToolWindowState* previous = GetToolWindowState(state, maximised);
        // A floating window goes back where it was before it was maximised.
        if (previous != nullptr && info != nullptr && info->floating == ToolWindowPlacement_Floating) {
            // Docked windows get no such request; only a floating one has a stored position and
            // size to put back.
            previous->placementPending = true;
        }
    }
}

// With three other floating windows shown the offset is 84 pixels; with eight it is back to 0, and
// with nine it is 28. The window itself is not counted, so the answer is the same before and after
// it opens.
float FloatingCascadeOffset(const WorkspaceUiState& state, int32_t windowId) {
    constexpr float kStep = 28.0f;
    constexpr int32_t kSteps = 8;
    int32_t count = 0;
    const ToolWindowInfo* table = GetToolWindowTable(&count);
    int32_t others = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (table[i].id == windowId || table[i].floating != ToolWindowPlacement_Floating) continue;
        if (IsToolWindowShown(state, table[i].id)) others += 1;
    }
    return static_cast<float>(others % kSteps) * kStep;
}

bool IsToolWindowShown(const WorkspaceUiState& state, int32_t windowId) {
    const ToolWindowState* window = GetToolWindowState(state, windowId);
    return window != nullptr && window->open && !window->minimised;
}

// The row returned belongs to the static table and outlives any state.
const ToolWindowInfo* FindToolWindow(int32_t windowId) {
    int32_t count = 0;
    const ToolWindowInfo* table = GetToolWindowTable(&count);
    for (int32_t i = 0; i < count; ++i) {
        if (table[i].id == windowId) return &table[i];
    }
    return nullptr;
}

const char* ToolWindowTitle(int32_t windowId) {
    const ToolWindowInfo* info = FindToolWindow(windowId);
    return info != nullptr ? info->title : "Workspace Window";
}

const char* ToolWindowIcon(int32_t windowId) {
    const ToolWindowInfo* info = FindToolWindow(windowId);
    return info != nullptr ? info->icon : "\xef\x8b\x90";  // U+F2D0
}

const char* ToolWindowKey(int32_t windowId) {
    const ToolWindowInfo* info = FindToolWindow(windowId);
    return info != nullptr ? info->settingsKey : "Unknown";
}

// Null is taken as an empty text, so callers can clear a message either way.
void SetWorkspaceMessage(char (&field)[kWorkspaceMessageBytes], const char* text) {
    engine::core::CopyTextFieldMarkingCut(field, sizeof field, text != nullptr ? text : "");
}

// Drops the standing flag, so an ordinary line always ends a standing one.
void SetStatusLine(WorkspaceUiState& state, int32_t kind, const char* text) {
    state.statusKind = kind;
    SetWorkspaceMessage(state.statusText, text);
    state.statusStanding = false;
}

// The text is stored twice because later status lines replace the first copy, while the second
// lasts until the next export outcome or mission reset.
void SetExportOutcome(WorkspaceUiState& state, int32_t kind, const char* text) {
    SetStatusLine(state, kind, text);
    state.exportOutcomeKind = kind;
    SetWorkspaceMessage(state.exportOutcome, text);
}

void SetExportFate(WorkspaceUiState& state, int32_t fileKind, int32_t stage, const char* text) {
    if (fileKind < 0 || fileKind >= kExportFileKindCount) return;
    state.exportFates[fileKind].stage = stage;
    SetWorkspaceMessage(state.exportFates[fileKind].text, text);
}

void ClearExportFates(WorkspaceUiState& state) {
    for (ExportFate& fate : state.exportFates) {
        fate.stage = ExportFate_None;
        fate.text[0] = '\0';
    }
}

// With `unwritten` false the counts and reason passed in are ignored and cleared, so no stale
// figures stay behind the flag.
void SetRunsUnwritten(WorkspaceUiState& state, bool unwritten, int32_t runs, int32_t removals, const char* why) {
    state.runsUnwritten = unwritten;
    state.unwrittenRunCount = unwritten ? runs : 0;
    state.unwrittenRemovalCount = unwritten ? removals : 0;
    SetWorkspaceMessage(state.runsUnwrittenWhy, unwritten ? why : "");
}

// The flag must be set after SetStatusLine, which clears it.
void SetStandingStatusLine(WorkspaceUiState& state, int32_t kind, const char* text) {
    SetStatusLine(state, kind, text);
    state.statusStanding = true;
}

}  // namespace tavrin::workspace
