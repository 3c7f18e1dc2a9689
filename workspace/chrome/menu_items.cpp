/*
 * Turns the snapshot and interface state into lists of menu entries, and carries out the command
 * of a chosen entry. BuildWorkspaceMenu empties the caller's list and fills it for one menu
 * through Add and its wrappers, changing neither source. ApplyMenuCommand is the other half:
 * action requests go onto the queue, while windows, prompts and layout are changed directly in the
 * interface state. Sub-menus are flat begin and end entries, so a builder must keep them in pairs.
 */
#include "workspace/chrome/menu_items.h"

#include <string>

#include "engine/core/text_field.h"
#include "ui/help_about.h"
#include "ui/kit_controls.h"
#include "ui/web_links.h"
#include "workspace/chrome/tool_catalogue.h"
#include "workspace/core/dock_layout.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/windows/export_center.h"

namespace tavrin::workspace {

// [SECTION] Building lists

// The next entry, cleared; null when the list is full (the longest menu needs 32 of the 40).
static MenuEntry* Add(MenuList& list, int32_t kind, const char* label, bool enabled) {
    // A full list drops the entry without a sign, so a caller that goes on to fill fields has to
    // test for null first, as AddCommand does.
    if (list.count >= kMaxMenuEntries) return nullptr;
    MenuEntry& entry = list.entries[list.count++];
    // The caller's list may hold old or uninitialised entries, so this clears the fields that the
    // given kind leaves unset, such as the shortcut and the disabled reason.
    entry = MenuEntry{};
    entry.kind = kind;
    // The label is copied, which lets callers pass a buffer on their own stack. The shortcut and
    // the disabled reason are kept as bare pointers and have to stay valid until the list is
    // drawn.
    engine::core::CopyTextField(entry.label, sizeof entry.label, label ? label : "");
    entry.enabled = enabled;
    return &entry;
}

static MenuEntry* AddCommand(MenuList& list, const char* label, bool ticked, bool enabled, MenuCommand command,
                             const char* shortcut = nullptr) {
    MenuEntry* entry = Add(list, MenuEntry_Item, label, enabled);
    if (!entry) return nullptr;
    entry->ticked = ticked;
    entry->shortcut = shortcut;
    entry->command = command;
    return entry;
}

static MenuEntry* AddAction(MenuList& list, const char* label, bool enabled, int32_t action, bool flag = false,
                            bool ticked = false, const char* shortcut = nullptr) {
    return AddCommand(list, label, ticked, enabled, {MenuCommand_PushAction, action, flag, -1, nullptr}, shortcut);
}

// An export that the mission may not offer yet: disabled with the Export Center's reason for it.
static void AddExportAction(MenuList& list, const char* label, const WorkspaceSnapshot& s, int32_t requirement,
                            int32_t action) {
    // An empty reason means that the requirement is met; only the reason of an unmet one is kept
    // as hover text.
    const char* reason = ExportRequirementReason(requirement, s);
    const bool enabled = reason[0] == '\0';
    MenuEntry* entry = AddAction(list, label, enabled, action);
    if (entry != nullptr && !enabled) entry->disabledReason = reason;
}

static void AddSeparator(MenuList& list) { Add(list, MenuEntry_Separator, nullptr, true); }

static void WindowLabel(int32_t window, char (&label)[128]) {
    ui::JoinIconLabel(label, sizeof label, ToolWindowIcon(window), ToolWindowTitle(window));
}

// The ticked item of a tool window: choosing it closes a shown window and opens any other.
static void AddToolWindowItem(MenuList& list, const WorkspaceUiState& uiState, int32_t window) {
    char label[128];
    WindowLabel(window, label);
    // The tick uses the same test as the toggle in ApplyMenuCommand, so a ticked item is one that
    // choosing will close.
    AddCommand(list, label, IsToolWindowShown(uiState, window), true, {MenuCommand_ToggleWindow, 0, false, window, nullptr});
}

static void BuildFileMenu(const WorkspaceSnapshot& s, MenuList& list) {
    // When the scenario cannot be saved the item is left out altogether, unlike the exports below,
    // which stay listed but disabled.
    if (s.canSaveScenario) AddAction(list, "Save & Return to Launcher", true, ActionId_SaveAndLeave);
    Add(list, MenuEntry_BeginSubmenu, "Export", true);
    AddCommand(list, "Export Center...", false, true, {MenuCommand_OpenWindow, 0, false, ToolWindow_ExportCenter, nullptr});
    AddSeparator(list);
    AddAction(list, "Mission Report (PDF)...", true, ActionId_ExportMissionReportPdf);
    AddAction(list, "Mission Report (HTML)...", true, ActionId_ExportMissionReport);
    AddExportAction(list, "Telemetry (CSV)...", s, ExportRequirement_Recording, ActionId_ExportTelemetry);
    AddExportAction(list, "Closest Approach (CSV)...", s, ExportRequirement_ClosestApproach,
                    ActionId_ExportConjunctionReport);
    AddExportAction(list, "Ephemeris (CCSDS OEM)...", s, ExportRequirement_DatedRecording, ActionId_ExportEphemeris);
    AddSeparator(list);
    AddAction(list, "Picture of the Workspace (PNG)...", true, ActionId_ExportPicture);
    Add(list, MenuEntry_EndSubmenu, nullptr, true);
    AddSeparator(list);
    AddCommand(list, "Back to Launcher...", false, true, {MenuCommand_RaiseLeavePrompt, 0, false, -1, nullptr});
}

static void BuildViewMenu(const WorkspaceSnapshot& s, const WorkspaceUiState& ui, MenuList& list) {
    const bool presenting = ui.mode == WorkspaceMode_Presentation;
    // The flag is the state asked for, not a toggle: while presenting, the item is ticked and
    // carries false, which leaves the mode.
    AddAction(list, "Presentation Mode", true, ActionId_SetPresentationMode, !presenting, presenting);
    AddSeparator(list);
    AddCommand(list, "Flown Paths", ui.showPathsFlown, true, {MenuCommand_ToggleFlownPaths, 0, false, -1, nullptr}, "H");
    AddAction(list, "Predicted Path", true, ActionId_ShowTrajectory, !s.trajectoryShown, s.trajectoryShown, "V");
}

static void BuildMissionMenu(const WorkspaceSnapshot& s, MenuList& list) {
    // Label and flag both come from the present state: when paused, the item reads Run and sends
    // false with SetPaused.
    AddAction(list, s.paused ? "Run" : "Pause", true, ActionId_SetPaused, !s.paused);
    AddAction(list, "Reset Simulation", true, ActionId_ResetRun);
    AddSeparator(list);
    AddAction(list, s.recordingOn ? "Stop Recording" : "Record Telemetry", true,
              s.recordingOn ? ActionId_StopRecording : ActionId_StartRecording);
    AddExportAction(list, "Export Telemetry", s, ExportRequirement_Recording, ActionId_ExportTelemetry);
    AddAction(list, "Clear Telemetry", true, ActionId_ClearRecording);
    AddSeparator(list);
    AddAction(list, "J2 Perturbation", s.j2Offered, ActionId_SetJ2Enabled, !s.j2Enabled, s.j2Enabled);
    AddAction(list, "Atmospheric Drag", true, ActionId_SetDragEnabled, !s.dragEnabled, s.dragEnabled);
}

// Lists the tool windows, then the shown ones again under Minimize. With n windows the list takes
// at most 2n + 5 entries: n toggles, n to minimize, the two sub-menu marks, two separators and the
// reset. Up to 17 windows therefore fit in kMaxMenuEntries, as 2 * 17 + 5 is 39.
static void BuildWindowMenu(const WorkspaceUiState& ui, MenuList& list) {
    for (int32_t window = 0; window < kToolWindowCount; ++window) AddToolWindowItem(list, ui, window);
    AddSeparator(list);
    Add(list, MenuEntry_BeginSubmenu, "Minimize", true);
    bool any = false;
    for (int32_t window = 0; window < kToolWindowCount; ++window) {
        if (!IsToolWindowShown(ui, window)) continue;
        any = true;
        char label[128];
        WindowLabel(window, label);
        AddCommand(list, label, false, true, {MenuCommand_MinimiseWindow, 0, false, window, nullptr});
    }
    if (!any) Add(list, MenuEntry_DisabledText, "No windows on screen", false);
    Add(list, MenuEntry_EndSubmenu, nullptr, true);
    AddSeparator(list);
    AddCommand(list, "Reset Window Layout", false, HasCustomLayoutSizes(ui), {MenuCommand_ResetLayout, 0, false, -1, nullptr});
}

static void BuildHelpMenu(const WorkspaceUiState& ui, MenuList& list) {
    AddCommand(list, "Keyboard Shortcuts", ui.shortcutsOpen, true, {MenuCommand_ToggleShortcuts, 0, false, -1, nullptr});
    Add(list, MenuEntry_BeginSubmenu, "Guide to This Screen", true);
    for (const GuideLink& link : kWorkspaceGuideLinks)
        AddCommand(list, link.label, false, true, {MenuCommand_OpenGuide, 0, false, -1, link.path});
    Add(list, MenuEntry_EndSubmenu, nullptr, true);
}

void BuildWorkspaceMenu(int32_t menu, const WorkspaceSnapshot& snapshot, const WorkspaceUiState& uiState,
                        MenuList& list) {
    // The count is the only part of the list reset here, since Add clears an entry as it takes it.
    // A menu number outside the enum leaves the list empty.
    list.count = 0;
    switch (menu) {
    case WorkspaceMenu_File: BuildFileMenu(snapshot, list); break;
    case WorkspaceMenu_Edit: AddAction(list, "Reset Simulation", true, ActionId_ResetRun); break;
    case WorkspaceMenu_View: BuildViewMenu(snapshot, uiState, list); break;
    case WorkspaceMenu_Insert:
        // OpenWindow does not close, so choosing this while it is ticked leaves the window open,
        // unlike the toggles of the Window and Analysis menus.
        AddCommand(list, "Mission Sequence Step...", IsToolWindowShown(uiState, ToolWindow_MissionSequence), true,
                   {MenuCommand_OpenWindow, 0, false, ToolWindow_MissionSequence, nullptr});
        AddAction(list, "Trajectory Prediction", true, ActionId_ShowTrajectory, !snapshot.trajectoryShown,
                  snapshot.trajectoryShown);
        break;
    case WorkspaceMenu_Mission: BuildMissionMenu(snapshot, list); break;
    case WorkspaceMenu_Analysis:
        for (int32_t window : kAnalysisMenuWindows) AddToolWindowItem(list, uiState, window);
        break;
    case WorkspaceMenu_Window: BuildWindowMenu(uiState, list); break;
    case WorkspaceMenu_Help: BuildHelpMenu(uiState, list); break;
    default: break;
    }
}

// [SECTION] Commands

void ApplyMenuCommand(const MenuCommand& command, WorkspaceUiState& uiState, ActionQueue& queue) {
    switch (command.kind) {
    case MenuCommand_PushAction: PushFlagRequest(queue, command.action, command.flag); break;
    case MenuCommand_OpenWindow: SetToolWindowOpen(uiState, command.window, true); break;
    case MenuCommand_ToggleWindow:
        SetToolWindowOpen(uiState, command.window, !IsToolWindowShown(uiState, command.window));
        break;
    case MenuCommand_MinimiseWindow:
        // A window number with no state is passed over. Focus is dropped along with minimising, so
        // that a window off the screen does not stay marked as the focused one.
        if (ToolWindowState* state = GetToolWindowState(uiState, command.window)) {
            state->minimised = true;
            state->focused = false;
        }
        break;
    case MenuCommand_RaiseLeavePrompt:
        uiState.exitPromptOpen = true;
        // Clears a value left from an earlier prompt, so that this one is in its
        // return-to-launcher form.
        uiState.quitAfterLeaving = false;
        break;
    case MenuCommand_ToggleFlownPaths: uiState.showPathsFlown = !uiState.showPathsFlown; break;
    case MenuCommand_ToggleShortcuts: uiState.shortcutsOpen = !uiState.shortcutsOpen; break;
    case MenuCommand_ResetLayout: ResetLayoutSizes(uiState); break;
    case MenuCommand_OpenGuide:
        // Exactly as built: the site and the path, no version query.
        if (command.link) ui::OpenHttpsLink((std::string(ui::kWebSiteHost) + command.link).c_str(), uiState.about.link);
        break;
    default: break;
    }
}

}  // namespace tavrin::workspace
