// The tool catalogue and its three rules, as tables: which tools are enabled and active, and what
// running each tool does to the queue and the interface state.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "workspace/chrome/tool_catalogue.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"

using namespace tavrin::workspace;

namespace {

// Snapshots are large: keep them off the stack.
std::unique_ptr<WorkspaceSnapshot> MakePausedSnapshot() {
    auto snapshot = std::make_unique<WorkspaceSnapshot>();
    *snapshot = WorkspaceSnapshot{};
    // Each test starts from a paused mission with every other field at its default; a test that
    // needs a running one clears the flag itself.
    snapshot->paused = true;
    return snapshot;
}

}  // namespace

// Walks the whole table once, comparing names and titles in place and gathering the ids into a
// set, so that the id checks after the loop cover all the categories together.
TEST(ToolCatalogue, ThirtyToolsInFiveCategoriesOfSix) {
    const ToolCategory* catalogue = GetToolCatalogue();
    std::set<int32_t> ids;
    const char* names[] = {"EXECUTION", "SCENARIO", "WORKSPACE", "PLANNING", "ANALYSIS"};
    for (int32_t c = 0; c < kToolCategoryCount; ++c) {
        EXPECT_STREQ(catalogue[c].name, names[c]);
        EXPECT_EQ(std::string(catalogue[c].title), std::string(names[c]) + " TOOLS");
        for (const ToolEntry& tool : catalogue[c].tools) {
            ids.insert(tool.id);
            EXPECT_NE(tool.icon, nullptr);
            // The address is compared, not the contents: FindTool has to hand back the entry
            // inside the catalogue itself, so a lookup that returned an equal copy would fail
            // here.
            EXPECT_EQ(FindTool(tool.id), &tool);
        }
    }
    // A set drops duplicates, so thirty distinct whole numbers with smallest 0 and largest 29 can
    // only be 0 to 29 with no gap. The three checks work together; none of them proves it alone.
    EXPECT_EQ(ids.size(), 30u);
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), 29);
    // Map stands before Reports in its category.
    EXPECT_EQ(catalogue[4].tools[4].id, Tool_Map);
    EXPECT_EQ(catalogue[4].tools[5].id, Tool_Reports);
    // 30 is the first id past the end, and an unknown id gives null rather than a neighbouring
    // entry.
    EXPECT_EQ(FindTool(30), nullptr);
}

// The enabled rule and the reason text must agree for each id: the reason is empty exactly when
// the tool is enabled. A tool that becomes available has to change in both functions, and in the
// ranges below.
TEST(ToolCatalogue, EnabledAndDisabledReasons) {
    auto snapshot = MakePausedSnapshot();
    for (int32_t tool = 0; tool < kToolCount; ++tool) {
        // Seven ids, 9 to 11 and 20 to 23, are written as numbers, so renumbering the tools means
        // revisiting these ranges.
        const bool unbuilt = (tool >= 9 && tool <= 11) || (tool >= 20 && tool <= 23);
        const bool expected = !unbuilt && tool != Tool_SaveScenario;
        EXPECT_EQ(IsToolEnabled(tool, *snapshot), expected) << tool;
        EXPECT_STREQ(ToolDisabledReason(tool, *snapshot),
                     expected ? "" : (tool == Tool_SaveScenario ? "Only a mission built in the Composer can be saved as a file."
                                                                : "Not built yet."))
            << tool;
    }
    // Only this flag changes on the same snapshot, which shows that saving depends on
    // canSaveScenario and not on the mission being paused.
    snapshot->canSaveScenario = true;
    EXPECT_TRUE(IsToolEnabled(Tool_SaveScenario, *snapshot));
}

TEST(ToolCatalogue, ActiveLook) {
    auto snapshot = MakePausedSnapshot();
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
    // All windows are closed first, because the loop further down expects each tool to be inactive
    // before its window is opened, whatever the default layout shows.
    for (int32_t w = 0; w < kToolWindowCount; ++w) SetToolWindowOpen(ui, w, false);
    EXPECT_FALSE(IsToolActive(Tool_Run, *snapshot, ui));
    EXPECT_TRUE(IsToolActive(Tool_Pause, *snapshot, ui));
    // Run and Pause read the same flag from opposite sides, so clearing it must turn Run on.
    snapshot->paused = false;
    snapshot->recordingOn = true;
    EXPECT_TRUE(IsToolActive(Tool_Run, *snapshot, ui));
    EXPECT_TRUE(IsToolActive(Tool_Record, *snapshot, ui));
    EXPECT_FALSE(IsToolActive(Tool_Stop, *snapshot, ui));  // never active
    ui.mode = WorkspaceMode_Presentation;
    EXPECT_TRUE(IsToolActive(Tool_PresentationMode, *snapshot, ui));

    struct Case { int32_t tool; int32_t window; };
    // Window indexes are plain numbers here rather than enumerators, so a reordering of the
    // windows shows up as a failure. The mode is still Presentation while this table runs, so the
    // window tools must follow their windows in that mode too.
    const Case windows[] = {{Tool_RunHistory, 13}, {Tool_ObjectBrowser, 0}, {Tool_Graphics3D, 9}, {Tool_Graphics2D, 10},
                            {Tool_Timeline, 2},    {Tool_Inspector, 1},     {Tool_EventLog, 6},   {Tool_MissionSequence, 4},
                            {Tool_MissionAssist, 8}, {Tool_PlotsAnalysis, 7}, {Tool_ValidationCenter, 5},
                            {Tool_ExportCenter, 11}, {Tool_Map, 3}};
    for (const Case& c : windows) {
        // Each window appears once in the table, so it is still closed when its turn comes; the
        // three checks then see it closed, shown and minimised in that order.
        EXPECT_FALSE(IsToolActive(c.tool, *snapshot, ui)) << c.tool;
        SetToolWindowOpen(ui, c.window, true);
        EXPECT_TRUE(IsToolActive(c.tool, *snapshot, ui)) << c.tool;
        GetToolWindowState(ui, c.window)->minimised = true;  // a minimised window's tool is not active
        EXPECT_FALSE(IsToolActive(c.tool, *snapshot, ui)) << c.tool;
    }
}

// A request that sets a state carries the wanted state in its flag, not a toggle: Run sends paused
// = false, and the presentation tool sends the opposite of the current mode. Record differs,
// choosing between two actions by whether a recording is on.
TEST(ToolCatalogue, RunToolPushesTheRightRequest) {
    struct Case { int32_t tool; bool paused, recording, presenting; int32_t action; bool flag; };
    const Case cases[] = {
        {Tool_Run, true, false, false, ActionId_SetPaused, false},
        {Tool_Pause, false, false, false, ActionId_SetPaused, true},
        {Tool_Stop, false, false, false, ActionId_SetPaused, true},  // the same as Pause: the run is not ended
        {Tool_Reset, false, false, false, ActionId_ResetRun, false},
        {Tool_Record, false, false, false, ActionId_StartRecording, false},
        {Tool_Record, false, true, false, ActionId_StopRecording, false},
        {Tool_SaveScenario, false, false, false, ActionId_SaveAndLeave, false},
        {Tool_PresentationMode, false, false, false, ActionId_SetPresentationMode, true},
        {Tool_PresentationMode, false, false, true, ActionId_SetPresentationMode, false},
        {Tool_Reports, false, false, false, ActionId_ExportMissionReport, false},
    };
    for (const Case& c : cases) {
        // Snapshot, interface state and queue are made afresh for each case, so a count of 1 means
        // this tool pushed exactly one request. The save case keeps canSaveScenario at its default
        // and still expects a request: RunTool does not apply the enabled rule, so that is up to
        // its caller.
        auto snapshot = MakePausedSnapshot();
        snapshot->paused = c.paused;
        snapshot->recordingOn = c.recording;
        WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
        ui.mode = c.presenting ? WorkspaceMode_Presentation : WorkspaceMode_Engineering;
        ActionQueue queue;
        ResetActionQueue(queue);
        RunTool(c.tool, *snapshot, ui, queue);
        // This has to stop the test on failure, because the lines after it read the first request.
        ASSERT_EQ(queue.count, 1) << c.tool;
        EXPECT_EQ(queue.requests[0].action, c.action) << c.tool;
        EXPECT_EQ(queue.requests[0].flag, c.flag) << c.tool;
        EXPECT_EQ(queue.requests[0].stepIndex, -1) << c.tool;  // every other field at its default
        EXPECT_EQ(queue.requests[0].object, 0u) << c.tool;
    }
}

TEST(ToolCatalogue, RunToolChangesOnlyTheInterfaceForWindowsAndPrompts) {
    auto snapshot = MakePausedSnapshot();
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
    ActionQueue queue;
    ResetActionQueue(queue);
    // A full queue: requests overflow, window toggles and the prompt still act.
    for (int32_t i = 0; i < kMaxActionRequests; ++i) PushFlagRequest(queue, ActionId_ResetRun, false);
    RunTool(Tool_Reset, *snapshot, ui, queue);
    EXPECT_EQ(queue.overflow, 1);

    // Starting from closed, the same tool is run three times: it opens the window, brings it back
    // from minimised with the focus, then closes it. Closing happens only when the window is
    // really shown, so a minimised one is never closed by the click meant to restore it.
    SetToolWindowOpen(ui, ToolWindow_ValidationCenter, false);
    RunTool(Tool_ValidationCenter, *snapshot, ui, queue);  // the model-status window, not the screen
    EXPECT_TRUE(IsToolWindowShown(ui, ToolWindow_ValidationCenter));
    GetToolWindowState(ui, ToolWindow_ValidationCenter)->minimised = true;
    RunTool(Tool_ValidationCenter, *snapshot, ui, queue);  // a minimised window comes back
    EXPECT_TRUE(IsToolWindowShown(ui, ToolWindow_ValidationCenter));
    EXPECT_TRUE(GetToolWindowState(ui, ToolWindow_ValidationCenter)->focused);
    RunTool(Tool_ValidationCenter, *snapshot, ui, queue);
    EXPECT_FALSE(IsToolWindowShown(ui, ToolWindow_ValidationCenter));

    struct Prompt { int32_t tool; int32_t reason; };
    for (const Prompt p : {Prompt{Tool_NewScenario, LeaveReason_NewMission}, Prompt{Tool_OpenScenario, LeaveReason_OpenScenario}}) {
        // Both flags are set to the opposite of what is expected before each run; otherwise the
        // second prompt could pass on what the first one left behind. Clearing quitAfterLeaving
        // matters because starting or opening a mission must not end in quitting the program.
        ui.exitPromptOpen = false;
        ui.quitAfterLeaving = true;
        RunTool(p.tool, *snapshot, ui, queue);
        EXPECT_TRUE(ui.exitPromptOpen);
        EXPECT_FALSE(ui.quitAfterLeaving);
        EXPECT_EQ(ui.leaveReason, p.reason);
    }
    // Tools that are not built yet do nothing at all.
    const WorkspaceUiState before = ui;
    // 99 and -1 are no tool's id, so out-of-range values must be ignored in the same way as tools
    // without a function.
    for (int32_t tool : {9, 10, 11, 20, 21, 22, 23, 99, -1}) RunTool(tool, *snapshot, ui, queue);
    // Comparing bytes covers all fields without naming them, including ones added later. It needs
    // WorkspaceUiState to stay plain data that a copy reproduces byte for byte.
    EXPECT_EQ(std::memcmp(&before, &ui, sizeof ui), 0);
    // Still 1 from the reset above: with the queue full, a push by a window toggle, a prompt or an
    // unbuilt tool would have raised it.
    EXPECT_EQ(queue.overflow, 1);
}

TEST(ToolCatalogue, RequestBuilders) {
    ActionRequest request;
    // A leftover value, to show that the builder overwrites what the request held before.
    request.action = 99;
    MakeValueRequest(request, ActionId_SetTimeScale, 0.125);
    EXPECT_EQ(request.action, ActionId_SetTimeScale);
    EXPECT_EQ(request.value, 0.125);
    EXPECT_FALSE(request.flag);
    EXPECT_EQ(request.stepIndex, -1);
    // The same request is reused on purpose: the 0.125 from the first builder must be back at 0.0,
    // so a builder resets the fields it does not set.
    MakeFlagRequest(request, ActionId_SetJ2Enabled, true);
    EXPECT_TRUE(request.flag);
    EXPECT_EQ(request.value, 0.0);
}
