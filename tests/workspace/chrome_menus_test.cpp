// The workspace menus as tables: each menu's entries (label, enabled, ticked) for a given frame, and
// what choosing an item does to the queue or the interface state.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "workspace/chrome/menu_items.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"

using namespace tavrin::workspace;

namespace {

std::unique_ptr<WorkspaceSnapshot> MakeSnapshot() {
    auto snapshot = std::make_unique<WorkspaceSnapshot>();
    *snapshot = WorkspaceSnapshot{};
    return snapshot;
}

const MenuEntry* FindEntry(const MenuList& list, const std::string& label) {
    for (int32_t i = 0; i < list.count; ++i)
        if (label == list.entries[i].label) return &list.entries[i];
    return nullptr;
}

// Applies an item's command to a fresh queue and returns the queue.
ActionQueue Choose(const MenuEntry& entry, WorkspaceUiState& ui) {
    ActionQueue queue;
    ResetActionQueue(queue);
    ApplyMenuCommand(entry.command, ui, queue);
    return queue;
}

}  // namespace

TEST(WorkspaceMenus, RequestsByItem) {
    struct Case { int32_t menu; const char* label; int32_t action; bool flag; };
    // A paused mission with J2 on, drag off, the trajectory shown, not recording.
    const Case cases[] = {
        {WorkspaceMenu_File, "Mission Report (PDF)...", ActionId_ExportMissionReportPdf, false},
        {WorkspaceMenu_File, "Mission Report (HTML)...", ActionId_ExportMissionReport, false},
        {WorkspaceMenu_File, "Picture of the Workspace (PNG)...", ActionId_ExportPicture, false},
        {WorkspaceMenu_File, "Save & Return to Launcher", ActionId_SaveAndLeave, false},
        {WorkspaceMenu_Edit, "Reset Simulation", ActionId_ResetRun, false},
        {WorkspaceMenu_View, "Presentation Mode", ActionId_SetPresentationMode, true},
        {WorkspaceMenu_View, "Predicted Path", ActionId_ShowTrajectory, false},
        {WorkspaceMenu_Insert, "Trajectory Prediction", ActionId_ShowTrajectory, false},
        {WorkspaceMenu_Mission, "Run", ActionId_SetPaused, false},
        {WorkspaceMenu_Mission, "Reset Simulation", ActionId_ResetRun, false},
        {WorkspaceMenu_Mission, "Record Telemetry", ActionId_StartRecording, false},
        {WorkspaceMenu_Mission, "Clear Telemetry", ActionId_ClearRecording, false},
        {WorkspaceMenu_Mission, "J2 Perturbation", ActionId_SetJ2Enabled, false},
        {WorkspaceMenu_Mission, "Atmospheric Drag", ActionId_SetDragEnabled, true},
    };
    auto s = MakeSnapshot();
    s->paused = true;
    s->j2Offered = true;
    s->j2Enabled = true;
    s->trajectoryShown = true;
    s->canSaveScenario = true;
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
    for (const Case& c : cases) {
        MenuList list;
        BuildWorkspaceMenu(c.menu, *s, ui, list);
        const MenuEntry* entry = FindEntry(list, c.label);
        ASSERT_NE(entry, nullptr) << c.label;
        EXPECT_TRUE(entry->enabled) << c.label;
        const ActionQueue queue = Choose(*entry, ui);
        ASSERT_EQ(queue.count, 1) << c.label;
        EXPECT_EQ(queue.requests[0].action, c.action) << c.label;
        EXPECT_EQ(queue.requests[0].flag, c.flag) << c.label;
    }
}

TEST(WorkspaceMenus, EnabledTickedAndLabelsFollowTheFrame) {
    auto s = MakeSnapshot();
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
    MenuList file, mission, view;
    BuildWorkspaceMenu(WorkspaceMenu_File, *s, ui, file);
    EXPECT_EQ(FindEntry(file, "Save & Return to Launcher"), nullptr);  // not a Composer mission
    EXPECT_FALSE(FindEntry(file, "Telemetry (CSV)...")->enabled);
    EXPECT_FALSE(FindEntry(file, "Ephemeris (CCSDS OEM)...")->enabled);
    EXPECT_FALSE(FindEntry(file, "Closest Approach (CSV)...")->enabled);
    BuildWorkspaceMenu(WorkspaceMenu_Mission, *s, ui, mission);
    EXPECT_FALSE(FindEntry(mission, "Export Telemetry")->enabled);
    EXPECT_TRUE(FindEntry(mission, "Clear Telemetry")->enabled);
    EXPECT_FALSE(FindEntry(mission, "J2 Perturbation")->enabled);  // the mission offers no J2 switch
    EXPECT_NE(FindEntry(mission, "Pause"), nullptr);               // running
    BuildWorkspaceMenu(WorkspaceMenu_View, *s, ui, view);
    EXPECT_STREQ(FindEntry(view, "Flown Paths")->shortcut, "H");
    EXPECT_STREQ(FindEntry(view, "Predicted Path")->shortcut, "V");

    s->hasRecording = true;
    s->closestApproachHasResult = true;
    s->recordingOn = true;
    s->dragEnabled = true;
    BuildWorkspaceMenu(WorkspaceMenu_File, *s, ui, file);
    EXPECT_TRUE(FindEntry(file, "Telemetry (CSV)...")->enabled);
    EXPECT_TRUE(FindEntry(file, "Closest Approach (CSV)...")->enabled);
    EXPECT_FALSE(FindEntry(file, "Ephemeris (CCSDS OEM)...")->enabled);  // no start date
    s->hasStartDate = true;
    BuildWorkspaceMenu(WorkspaceMenu_File, *s, ui, file);
    EXPECT_TRUE(FindEntry(file, "Ephemeris (CCSDS OEM)...")->enabled);
    BuildWorkspaceMenu(WorkspaceMenu_Mission, *s, ui, mission);
    const MenuEntry* stop = FindEntry(mission, "Stop Recording");
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(Choose(*stop, ui).requests[0].action, ActionId_StopRecording);
    const MenuEntry* drag = FindEntry(mission, "Atmospheric Drag");
    EXPECT_TRUE(drag->ticked);
    EXPECT_FALSE(Choose(*drag, ui).requests[0].flag);
}

TEST(WorkspaceMenus, InterfaceCommandsPushNothing) {
    auto s = MakeSnapshot();
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
    for (int32_t w = 0; w < kToolWindowCount; ++w) SetToolWindowOpen(ui, w, false);
    MenuList list;

    BuildWorkspaceMenu(WorkspaceMenu_Insert, *s, ui, list);
    const MenuEntry sequence = list.entries[0];
    EXPECT_EQ(Choose(sequence, ui).count, 0);
    EXPECT_TRUE(IsToolWindowShown(ui, ToolWindow_MissionSequence));
    BuildWorkspaceMenu(WorkspaceMenu_Insert, *s, ui, list);
    EXPECT_TRUE(list.entries[0].ticked);
    Choose(list.entries[0], ui);  // never closes it
    EXPECT_TRUE(IsToolWindowShown(ui, ToolWindow_MissionSequence));

    BuildWorkspaceMenu(WorkspaceMenu_Window, *s, ui, list);
    const MenuEntry* fromWindow = &list.entries[ToolWindow_MissionSequence];
    EXPECT_TRUE(fromWindow->ticked);
    Choose(*fromWindow, ui);  // the Window menu closes it
    EXPECT_FALSE(IsToolWindowShown(ui, ToolWindow_MissionSequence));

    BuildWorkspaceMenu(WorkspaceMenu_File, *s, ui, list);
    EXPECT_EQ(Choose(*FindEntry(list, "Back to Launcher..."), ui).count, 0);
    EXPECT_TRUE(ui.exitPromptOpen);
    EXPECT_FALSE(ui.quitAfterLeaving);
    Choose(*FindEntry(list, "Export Center..."), ui);
    EXPECT_TRUE(IsToolWindowShown(ui, ToolWindow_ExportCenter));

    const bool paths = ui.showPathsFlown;
    BuildWorkspaceMenu(WorkspaceMenu_View, *s, ui, list);
    Choose(*FindEntry(list, "Flown Paths"), ui);
    EXPECT_NE(ui.showPathsFlown, paths);
    BuildWorkspaceMenu(WorkspaceMenu_Help, *s, ui, list);
    Choose(*FindEntry(list, "Keyboard Shortcuts"), ui);
    EXPECT_TRUE(ui.shortcutsOpen);
}

TEST(WorkspaceMenus, WindowMenuMinimizeAndLayout) {
    auto s = MakeSnapshot();
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
    for (int32_t w = 0; w < kToolWindowCount; ++w) SetToolWindowOpen(ui, w, false);
    ui.browserWidth = ui.graphics2DWidth = ui.inspectorWidth = ui.timelineHeight = 0.0f;
    MenuList list;
    BuildWorkspaceMenu(WorkspaceMenu_Window, *s, ui, list);
    EXPECT_NE(FindEntry(list, "No windows on screen"), nullptr);
    EXPECT_FALSE(FindEntry(list, "Reset Window Layout")->enabled);

    SetToolWindowOpen(ui, ToolWindow_Plots, true);
    SetToolWindowOpen(ui, ToolWindow_EventLog, true);
    ui.timelineHeight = 240.0f;
    BuildWorkspaceMenu(WorkspaceMenu_Window, *s, ui, list);
    EXPECT_EQ(FindEntry(list, "No windows on screen"), nullptr);
    // The Minimize sub-menu lists the two shown windows, in id order, never ticked.
    int32_t begin = -1;
    for (int32_t i = 0; i < list.count; ++i)
        if (list.entries[i].kind == MenuEntry_BeginSubmenu) begin = i;
    ASSERT_GE(begin, 0);
    EXPECT_EQ(list.entries[begin + 1].command.window, ToolWindow_EventLog);
    EXPECT_EQ(list.entries[begin + 2].command.window, ToolWindow_Plots);
    EXPECT_EQ(list.entries[begin + 3].kind, MenuEntry_EndSubmenu);
    EXPECT_FALSE(list.entries[begin + 1].ticked);
    Choose(list.entries[begin + 2], ui);
    EXPECT_TRUE(GetToolWindowState(ui, ToolWindow_Plots)->minimised);
    EXPECT_FALSE(GetToolWindowState(ui, ToolWindow_Plots)->focused);

    // A minimised window is not ticked and comes back open and focused from the Analysis menu.
    BuildWorkspaceMenu(WorkspaceMenu_Analysis, *s, ui, list);
    ASSERT_EQ(list.count, 9);
    EXPECT_EQ(list.entries[3].command.window, ToolWindow_Plots);
    EXPECT_FALSE(list.entries[3].ticked);
    Choose(list.entries[3], ui);
    EXPECT_TRUE(IsToolWindowShown(ui, ToolWindow_Plots));
    EXPECT_TRUE(GetToolWindowState(ui, ToolWindow_Plots)->focused);

    BuildWorkspaceMenu(WorkspaceMenu_Window, *s, ui, list);
    const MenuEntry* reset = FindEntry(list, "Reset Window Layout");
    ASSERT_TRUE(reset->enabled);
    Choose(*reset, ui);
    EXPECT_EQ(ui.timelineHeight, 0.0f);
}

TEST(WorkspaceMenus, FullQueueStillLetsInterfaceItemsAct) {
    auto s = MakeSnapshot();
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
    ActionQueue queue;
    ResetActionQueue(queue);
    for (int32_t i = 0; i < kMaxActionRequests; ++i) PushActionRequest(queue, MakeDefaultActionRequest());
    MenuList list;
    BuildWorkspaceMenu(WorkspaceMenu_Edit, *s, ui, list);
    ApplyMenuCommand(list.entries[0].command, ui, queue);
    EXPECT_EQ(queue.count, kMaxActionRequests);
    EXPECT_EQ(queue.overflow, 1);
    BuildWorkspaceMenu(WorkspaceMenu_Help, *s, ui, list);
    const bool before = ui.shortcutsOpen;
    ApplyMenuCommand(list.entries[0].command, ui, queue);
    EXPECT_NE(ui.shortcutsOpen, before);
}

TEST(WorkspaceMenus, GuideLinksAreHttpsPagesOfTheSite) {
    auto s = MakeSnapshot();
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
    MenuList list;
    BuildWorkspaceMenu(WorkspaceMenu_Help, *s, ui, list);
    int32_t links = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        if (list.entries[i].command.kind != MenuCommand_OpenGuide) continue;
        ++links;
        EXPECT_EQ(std::string(list.entries[i].command.link).rfind("/docs/tavrin-ovl/", 0), 0u);
    }
    EXPECT_EQ(links, 4);
}
