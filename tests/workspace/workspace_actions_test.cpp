/*
 * Checks the workspace action table, the lookups over it and the fixed-size queue that carries
 * action requests. The table is first walked row by row for rules that hold across it, then chosen
 * rows are compared with literal values through the lookup by id. Lookups by name are held to a
 * narrower set than lookups by id. The queue test goes from reset to full to refused pushes on one
 * queue, so its later counts depend on the earlier steps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "workspace/core/workspace_actions.h"

using namespace tavrin::workspace;

namespace {

TEST(WorkspaceActions, TableRowsAreConsistent) {
    const WorkspaceAction* table = GetWorkspaceActionTable();
    std::set<std::string> names;
    for (int32_t i = 0; i < kWorkspaceActionCount; ++i) {
        const WorkspaceAction& row = table[i];
        // A row's position must equal its id, so inserting or reordering rows means renumbering
        // them.
        EXPECT_EQ(row.id, i);
        ASSERT_NE(row.name, nullptr);
        // insert().second is false when the name is already in the set, so a duplicate name fails
        // here.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        ASSERT_NE(row.description, nullptr);
        EXPECT_GT(std::strlen(row.description), 0u) << row.name;
        // An offered row has no reason; a row kept from the assistant says why.
        EXPECT_EQ(row.offered, std::strlen(row.reason) == 0) << row.name;
        // This checks both directions: row 0 must have a null title, and every later row must have
        // one.
        EXPECT_EQ(row.title == nullptr, i == 0) << row.name;
        EXPECT_LE(row.minimum, row.maximum) << row.name;
        if (row.argumentKind != ActionArgument_Number && row.argumentKind != ActionArgument_CameraMode) {
            EXPECT_EQ(row.maximum, 0.0) << row.name;
        }
    }
}

TEST(WorkspaceActions, SelectedRows) {
    struct Case { int32_t id; const char* name; ActionRisk risk; ActionArgumentKind kind; bool object; double lo, hi; };
    // Rows 25 and 33 take a number yet have the range 0 to 0, so an empty range does not mean that
    // an action takes no number.
    const Case kCases[] = {
        {1, "select_object", ActionRisk_ReadOnly, ActionArgument_None, true, 0, 0},
        {2, "set_camera_mode", ActionRisk_ReadOnly, ActionArgument_CameraMode, false, 0, 8},
        {5, "set_time_scale", ActionRisk_ChangesRun, ActionArgument_Number, false, 0.125, 32768},
        {8, "set_j2_enabled", ActionRisk_Destructive, ActionArgument_Boolean, false, 0, 0},
        {12, "set_cross_sectional_area", ActionRisk_ChangesRun, ActionArgument_Number, true, 0, 10000},
        {22, "add_sequence_step", ActionRisk_ChangesRun, ActionArgument_SequenceStep, false, 0, 0},
        {25, "set_trajectory_horizon", ActionRisk_ReadOnly, ActionArgument_Number, false, 0, 0},
        {33, "delete_run", ActionRisk_Destructive, ActionArgument_Number, false, 0, 0},
    };
    for (const Case& c : kCases) {
        const WorkspaceAction* row = FindActionById(c.id);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_STREQ(row->name, c.name);
        EXPECT_EQ(row->risk, c.risk) << c.name;
        EXPECT_EQ(row->argumentKind, c.kind) << c.name;
        EXPECT_EQ(row->needsObject, c.object) << c.name;
        EXPECT_EQ(row->minimum, c.lo) << c.name;
        EXPECT_EQ(row->maximum, c.hi) << c.name;
    }
    EXPECT_STREQ(FindActionById(20)->reason, "Leaving the workspace is the engineer's decision, not the assistant's.");
}

TEST(WorkspaceActions, Lookups) {
    EXPECT_EQ(FindActionById(34), nullptr);
    EXPECT_EQ(FindActionById(-1), nullptr);
    ASSERT_NE(FindActionById(0), nullptr);
    EXPECT_STREQ(FindActionById(0)->name, "none");

    struct Case { const char* name; int32_t id; };  // -1: none
    // delete_run is found as row 33 by id but gives -1 by name, and none likewise exists only by
    // id. The last two entries show that letter case and a trailing space both prevent a match.
    const Case kCases[] = {
        {"set_throttle", 13}, {"export_picture", 30}, {"delete_run", -1}, {"none", -1},
        {"leave_without_saving", -1}, {"save_and_leave", -1}, {"set_trajectory_horizon", -1},
        {"restore_run_sequence", -1}, {"", -1}, {"Set_Throttle", -1}, {"set_throttle ", -1},
    };
    for (const Case& c : kCases) {
        const WorkspaceAction* row = FindActionByName(c.name);
        EXPECT_EQ(row == nullptr ? -1 : row->id, c.id) << c.name;
    }
    EXPECT_EQ(FindActionByName(nullptr), nullptr);

    EXPECT_STREQ(ActionRiskName(0), "Read-only");
    EXPECT_STREQ(ActionRiskName(1), "Changes the run");
    EXPECT_STREQ(ActionRiskName(2), "Destructive");
    EXPECT_STREQ(ActionRiskName(3), "Unknown");
    EXPECT_STREQ(ActionRiskName(-1), "Unknown");
}

TEST(ActionQueue, ResetAndOverflow) {
    ActionQueue queue;
    // Filling the queue with non-zero bytes first means a field that the reset forgets to write
    // cannot pass by happening to be zero.
    std::memset(&queue, 0x5a, sizeof queue);
    ResetActionQueue(queue);
    EXPECT_EQ(queue.count, 0);
    EXPECT_EQ(queue.overflow, 0);
    for (const ActionRequest& slot : queue.requests) {
        EXPECT_EQ(slot.action, 0);
        EXPECT_EQ(slot.stepIndex, -1);
        EXPECT_EQ(slot.text[0], '\0');
        EXPECT_TRUE(slot.step.setAttitude);
        EXPECT_EQ(slot.step.direction.x, 1.0);
    }

    for (int32_t i = 0; i < kMaxActionRequests; ++i) {
        ActionRequest request = MakeActionRequest(ActionId_SetThrottle);
        request.value = i;
        EXPECT_TRUE(PushActionRequest(queue, request));
    }
    // A different action from the 32 queued ones, so overwriting the last slot would show in the
    // final checks.
    ActionRequest extra = MakeActionRequest(ActionId_ResetRun);
    EXPECT_FALSE(PushActionRequest(queue, extra));
    EXPECT_EQ(queue.count, 32);
    EXPECT_EQ(queue.overflow, 1);
    // Each refused push adds one to overflow, while slot 31 keeps the value 31 from the loop's
    // last pass.
    EXPECT_FALSE(PushActionRequest(queue, extra));
    EXPECT_EQ(queue.overflow, 2);
    EXPECT_EQ(queue.requests[31].action, ActionId_SetThrottle);
    EXPECT_EQ(queue.requests[31].value, 31.0);
}

}  // namespace
