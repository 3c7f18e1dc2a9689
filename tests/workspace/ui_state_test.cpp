/*
 * Exercises the workspace's UI state record and the functions that work on it, without drawing a
 * frame. Most tests take a default state, change it directly or through SetToolWindowOpen, and
 * then read its fields back. The per-window records and maximisedWindow are shared by these calls:
 * opening one window can change which other window is maximised. The last test leaves the state
 * alone and checks the constant table that gives each window id its title, key, size and kind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "workspace/core/ui_state.h"

using namespace tavrin::workspace;

namespace {

// Index fields use -1 for "none", because 0 is a real index: channel 0, for example, can be held
// by a popout slot.
TEST(WorkspaceUiState, Defaults) {
    const WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    EXPECT_EQ(state.mode, 0);
    EXPECT_EQ(state.openToolCategory, -1);
    EXPECT_EQ(state.maximisedWindow, -1);
    EXPECT_EQ(state.editedStepIndex, -1);
    EXPECT_EQ(state.selectedRun, -1);
    EXPECT_TRUE(state.showPathsFlown);
    EXPECT_TRUE(state.mapLabelsShown);
    EXPECT_EQ(state.mapZoom, 1.0);
    for (int32_t c = 0; c < kTelemetryChannelCount; ++c) EXPECT_EQ(state.channelShown[c], c < 2) << c;
    for (const PopoutSlot& slot : state.popouts) EXPECT_EQ(slot.channel, -1);
    // Needs one entry per export product, since the loop below indexes it up to
    // kExportProductCount. Products 0 and 3 start selected.
    const bool products[] = {true, false, false, true, false, false};
    for (int32_t i = 0; i < kExportProductCount; ++i) EXPECT_EQ(state.exportProducts[i], products[i]) << i;
    // The four windows open at the start are all docked ones. Inspector is docked too, yet starts
    // closed, so being docked does not decide it.
    for (int32_t id = 0; id < kToolWindowCount; ++id) {
        const bool open = id == ToolWindow_Explorer || id == ToolWindow_Timeline || id == ToolWindow_Graphics3D ||
                          id == ToolWindow_TrajectoryMap;
        EXPECT_EQ(state.toolWindows[id].open, open) << id;
        EXPECT_FALSE(state.toolWindows[id].minimised) << id;
    }
}

// A reset clears what refers to the old mission's contents: object, entry and body ids go to 0 and
// the edited step to -1. Layout choices such as panel width and open windows stay.
TEST(WorkspaceUiState, MissionResetKeepsLayout) {
    WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    state.selectedObjectId = 7;
    state.selectedEntryId = 9;
    state.viewBodyId = 4;
    state.sequenceEditorOpen = true;
    state.editedStepIndex = 2;
    // The two slots differ in the mission name. Slot 3 has none and is freed, its channel going
    // back to -1; slot 4 names one and keeps channel 0, so a slot must be tested against -1 and
    // not against zero.
    state.popouts[3] = {1, 5, {}, {}, {}};
    state.popouts[4] = {0, 5, "Earth", "Earth-Moon Mission", {}};
    state.browserWidth = 300.0f;
    state.toolWindows[ToolWindow_Plots].open = true;
    ResetWorkspaceUiForMission(state);
    EXPECT_EQ(state.selectedObjectId, 0u);
    EXPECT_EQ(state.selectedEntryId, 0u);
    EXPECT_EQ(state.viewBodyId, 0u);
    EXPECT_FALSE(state.sequenceEditorOpen);
    EXPECT_EQ(state.editedStepIndex, -1);
    EXPECT_EQ(state.popouts[3].channel, -1) << "naming no mission, it belongs to none";
    EXPECT_EQ(state.popouts[4].channel, 0) << "kept for its mission, to open when that one does";
    EXPECT_STREQ(state.popouts[4].missionName, "Earth-Moon Mission");
    EXPECT_EQ(state.browserWidth, 300.0f);
    EXPECT_TRUE(state.toolWindows[ToolWindow_Plots].open);
}

TEST(ToolWindows, OpenShowAndUnknownIds) {
    WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    state.toolWindows[ToolWindow_Plots] = {false, false, true, false, 0, 0, 0, 0};
    // Opening also clears the minimised flag and gives focus. Both flags matter to
    // IsToolWindowShown, which needs a window that is open and not minimised.
    SetToolWindowOpen(state, ToolWindow_Plots, true);
    EXPECT_TRUE(state.toolWindows[ToolWindow_Plots].open);
    EXPECT_FALSE(state.toolWindows[ToolWindow_Plots].minimised);
    EXPECT_TRUE(state.toolWindows[ToolWindow_Plots].focused);
    EXPECT_TRUE(IsToolWindowShown(state, ToolWindow_Plots));
    state.toolWindows[ToolWindow_Plots].minimised = true;
    EXPECT_FALSE(IsToolWindowShown(state, ToolWindow_Plots));
    SetToolWindowOpen(state, ToolWindow_Plots, false);
    EXPECT_FALSE(state.toolWindows[ToolWindow_Plots].open);
    EXPECT_FALSE(state.toolWindows[ToolWindow_Plots].minimised);

    // Valid ids run from 0 to 13, so 14 and -1 are the nearest on either side. Comparing the whole
    // record's bytes also catches a change to a field that no check here names.
    const WorkspaceUiState before = state;
    SetToolWindowOpen(state, 14, true);
    SetToolWindowOpen(state, -1, true);
    EXPECT_EQ(std::memcmp(&before, &state, sizeof state), 0);
    EXPECT_FALSE(IsToolWindowShown(state, 99));
    EXPECT_EQ(GetToolWindowState(state, 14), nullptr);

    // For an unknown id the text lookups give a fallback string, while the record lookups give
    // null, which callers have to check.
    EXPECT_STREQ(ToolWindowTitle(14), "Workspace Window");
    EXPECT_STREQ(ToolWindowIcon(-3), "\xef\x8b\x90");
    EXPECT_STREQ(ToolWindowKey(20), "Unknown");
    EXPECT_EQ(FindToolWindow(14), nullptr);
}

// Opening a window ends another's maximised state, and both must then be shown. `pending` depends
// on the window that was maximised, not on the one opened: true for the floating Plots and Mission
// Sequence, false for the docked 3D view.
TEST(ToolWindows, OpeningAWindowRestoresTheMaximisedOne) {
    struct Case { const char* name; int32_t maximised, opened; bool pending; };
    const Case kCases[] = {
        {"a floating window over a maximised floating one", ToolWindow_Plots, ToolWindow_EventLog, true},
        {"a floating window over the maximised 3D view", ToolWindow_Graphics3D, ToolWindow_MissionSequence, false},
        {"a docked window over a maximised floating one", ToolWindow_MissionSequence, ToolWindow_Inspector, true},
    };
    for (const Case& c : kCases) {
        WorkspaceUiState state = MakeDefaultWorkspaceUiState();
        // Plots and Mission Sequence are closed by default, so without this call the later check
        // that the restored window is shown would fail.
        SetToolWindowOpen(state, c.maximised, true);
        state.maximisedWindow = c.maximised;
        SetToolWindowOpen(state, c.opened, true);
        EXPECT_EQ(state.maximisedWindow, -1) << c.name;
        EXPECT_TRUE(IsToolWindowShown(state, c.opened)) << c.name;
        EXPECT_TRUE(IsToolWindowShown(state, c.maximised)) << c.name;
        EXPECT_EQ(state.toolWindows[c.maximised].placementPending, c.pending) << c.name;
    }
    // Opening the maximised window itself, or closing another, keeps it maximised.
    WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    SetToolWindowOpen(state, ToolWindow_Plots, true);
    state.maximisedWindow = ToolWindow_Plots;
    SetToolWindowOpen(state, ToolWindow_Plots, true);
    SetToolWindowOpen(state, ToolWindow_EventLog, false);
    EXPECT_EQ(state.maximisedWindow, ToolWindow_Plots);
}

TEST(ToolWindows, FloatingWindowsCascade) {
    WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    // Start with everything closed, so that each offset below comes only from windows this test
    // opens.
    for (int32_t id = 0; id < kToolWindowCount; ++id) SetToolWindowOpen(state, id, false);
    EXPECT_EQ(FloatingCascadeOffset(state, ToolWindow_Plots), 0.0f);
    // Each floating window already shown moves the next one a step; docked ones and the window
    // itself do not count, nor does a minimised one.
    SetToolWindowOpen(state, ToolWindow_EventLog, true);
    SetToolWindowOpen(state, ToolWindow_Inspector, true);
    // Event Log counts and the docked Inspector does not: 1 x 28 = 28.
    EXPECT_EQ(FloatingCascadeOffset(state, ToolWindow_Plots), 28.0f);
    SetToolWindowOpen(state, ToolWindow_PlaneMap, true);
    SetToolWindowOpen(state, ToolWindow_Plots, true);
    // Event Log and the map make 2 x 28 = 56; Plots is open by now but is left out of its own
    // count.
    EXPECT_EQ(FloatingCascadeOffset(state, ToolWindow_Plots), 56.0f);
    state.toolWindows[ToolWindow_PlaneMap].minimised = true;
    EXPECT_EQ(FloatingCascadeOffset(state, ToolWindow_Plots), 28.0f);
    // The offset can be asked for a window that is still closed: Event Log and Plots count, the
    // minimised map does not.
    EXPECT_EQ(FloatingCascadeOffset(state, ToolWindow_MissionSequence), 56.0f);
}

TEST(ToolWindows, Table) {
    struct Row { int32_t id; const char* title; const char* key; int32_t floating; float w, h; };
    const Row kRows[] = {
        {0, "Object Browser", "Explorer", 0, 240, 560},     {1, "Inspector", "Inspector", 0, 300, 560},
        {2, "Timeline", "Timeline", 0, 1200, 160},          {3, "Map", "PlaneMap", 1, 500, 520},
        {4, "Mission Sequence", "MissionSequence", 1, 760, 520},
        {5, "Validation Center", "ValidationCenter", 1, 430, 420},
        {6, "Event Log", "EventLog", 1, 500, 300},          {7, "Plots", "Plots", 1, 560, 480},
        {8, "Mission Assist", "MissionAssist", 1, 560, 520}, {9, "3D Graphics", "Graphics3D", 0, 680, 560},
        {10, "2D Graphics", "TrajectoryMap", 0, 500, 560},  {11, "Export Center", "ExportCenter", 1, 1000, 600},
        {12, "Execution & Recording", "Recording", 1, 1000, 620},
        {13, "Iteration Workflow", "IterationWorkflow", 1, 1120, 620},
    };
    int32_t count = 0;
    const ToolWindowInfo* table = GetToolWindowTable(&count);
    // Must stop the test on a mismatch, because the loop indexes the table by ids up to 13.
    ASSERT_EQ(count, 14);
    for (const Row& row : kRows) {
        const ToolWindowInfo& info = table[row.id];
        // A window's id is also its position in the table, so reordering the rows breaks lookup by
        // index.
        EXPECT_EQ(info.id, row.id);
        EXPECT_STREQ(info.title, row.title);
        EXPECT_STREQ(info.settingsKey, row.key);
        EXPECT_STREQ(ToolWindowKey(row.id), row.key);
        EXPECT_EQ(info.floating, row.floating) << row.title;
        EXPECT_EQ(info.defaultWidth, row.w) << row.title;
        EXPECT_EQ(info.defaultHeight, row.h) << row.title;
        EXPECT_EQ(info.seeThrough, row.id == 9 ? 1 : 0) << row.title;
        EXPECT_NE(info.draw, nullptr) << row.title;
        // Stops here on null, since strlen below would read through the pointer.
        ASSERT_NE(info.icon, nullptr);
        EXPECT_EQ(std::strlen(info.icon), 3u) << row.title;  // one private-use code point
    }
}

}  // namespace
