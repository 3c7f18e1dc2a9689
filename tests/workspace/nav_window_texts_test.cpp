// The navigation windows' texts and values apart from drawing: browser rows, the inspector's
// velocity frames, conjunction row and horizon, the 3D view's title and time line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/text_field.h"
#include "workspace/core/snapshot.h"
#include "workspace/windows/inspector_values.h"
#include "workspace/windows/object_browser.h"
#include "workspace/windows/view_overlay_window.h"

namespace tavrin::workspace {
namespace {

using engine::core::CopyTextField;

// Each snapshot test starts from this blank snapshot, sets just the fields its case needs, and
// compares the formatted text exactly, so a changed space or separator fails. The inspector's
// frame, horizon and request tests need no snapshot and check plain values. Several tests reuse
// one snapshot through successive stages, so the order of their steps matters: later expectations
// build on fields set earlier. Zero bytes make every text field an empty string, and selectedRow
// is then set to -1 because 0 would select the first row.
std::unique_ptr<WorkspaceSnapshot> MakeEmptySnapshot() {
    auto snapshot = std::make_unique<WorkspaceSnapshot>();
    std::memset(static_cast<void*>(snapshot.get()), 0, sizeof(WorkspaceSnapshot));
    snapshot->selectedRow = -1;
    return snapshot;
}

// Appends at objectCount and raises it, without a bounds check, so callers must stay within the
// objects array. Fields not set here keep what the snapshot held, which is zero after
// MakeEmptySnapshot. The returned reference points into the snapshot and is valid only while that
// lives.
WorkspaceObjectRow& AddRow(WorkspaceSnapshot& snapshot, uint64_t id, const char* name, const char* group,
                           const char* state) {
    WorkspaceObjectRow& row = snapshot.objects[snapshot.objectCount++];
    row.id = id;
    CopyTextField(row.name, sizeof row.name, name);
    CopyTextField(row.group, sizeof row.group, group);
    CopyTextField(row.stateText, sizeof row.stateText, state);
    return row;
}

// Ids must print as unsigned 64-bit numbers: the mission id is 2^63 + 1 and the last case 2^64 -
// 1, both of which would come out negative if signed. Name and state are joined by two spaces,
// which must vanish when the state is empty, as with "Craft". The shown text carries the icon and
// name but not the state.
TEST(ObjectBrowserRows, IdsAndLabels) {
    auto snapshot = MakeEmptySnapshot();
    struct Case { uint64_t id; const char* name; const char* state; const char* idText; const char* label; };
    const Case cases[] = {
        {kMissionObjectId, "Earth Orbit", "Paused", "obj_9223372036854775809", "Earth Orbit  Paused"},
        {7, "Craft", "", "obj_7", "Craft"},
        {18446744073709551615ull, "Max", "Propulsion", "obj_18446744073709551615", "Max  Propulsion"},
    };
    for (const Case& c : cases) {
        WorkspaceObjectRow& row = AddRow(*snapshot, c.id, c.name, "Spacecraft", c.state);
        row.category = ObjectCategory_Spacecraft;
        BrowserRowTexts texts;
        FormatBrowserRowTexts(row, texts);
        EXPECT_STREQ(texts.id, c.idText);
        EXPECT_STREQ(texts.label, c.label);
        EXPECT_EQ(std::string(texts.shown), std::string(CategoryIcon(ObjectCategory_Spacecraft)) + " " + c.name);
        EXPECT_STREQ(texts.state, c.state);
    }
}

TEST(ObjectBrowserRows, LabelStopsAt127Characters) {
    auto snapshot = MakeEmptySnapshot();
    WorkspaceObjectRow& row = AddRow(*snapshot, 1, "", "Spacecraft", "");
    // The last byte stays zero from the blank snapshot, so this name is 63 characters long and
    // still terminated.
    std::memset(row.name, 'n', sizeof row.name - 1);
    std::memset(row.stateText, 's', sizeof row.stateText - 1);
    BrowserRowTexts texts;
    FormatBrowserRowTexts(row, texts);
    // 63 characters of name, 2 spaces and 31 of state make 96, so nothing is cut.
    EXPECT_EQ(std::strlen(texts.label), 63u + 2u + 31u);
    row.description[0] = 'x';  // unrelated fields never leak into the label
    std::memset(row.name, 'n', sizeof row.name);  // an unterminated name stops at its field
    std::memset(row.stateText, 's', sizeof row.stateText);
    FormatBrowserRowTexts(row, texts);
    EXPECT_EQ(std::strlen(texts.label), 64u + 2u + 32u);
    // All 32 characters must survive, so the state text needs room for 33 bytes with its
    // terminator.
    EXPECT_EQ(std::strlen(texts.state), 32u);
}

// "Mission Objects" only begins like a group name and "spacecraft" differs in case, so neither row
// may make a listed group appear.
TEST(ObjectBrowserRows, GroupsNeedAnExactName) {
    auto snapshot = MakeEmptySnapshot();
    AddRow(*snapshot, 1, "Mission", "Mission", "");
    AddRow(*snapshot, 2, "Stray", "Mission Objects", "");
    AddRow(*snapshot, 3, "Case", "spacecraft", "");
    const char* const* groups = GetObjectGroups();
    EXPECT_TRUE(SnapshotHasGroup(*snapshot, groups[0]));
    EXPECT_FALSE(SnapshotHasGroup(*snapshot, "Spacecraft")) << "byte comparison: case counts";
    for (int i = 1; i < kObjectGroupCount; ++i) EXPECT_FALSE(SnapshotHasGroup(*snapshot, groups[i])) << groups[i];
}

// Frames 1 and 2 pick the relative and ground values; any other number, such as 3 or -1, falls
// back to the inertial ones and segment 0. The speeds deliberately disagree with the vectors: (1,
// 2, 3) has length 3.74 but the expected speed is 10, which proves that the stored speed is
// returned and not recomputed.
TEST(InspectorValues, VelocityFrames) {
    WorkspaceObjectRow row{};
    row.velocityX = 1, row.velocityY = 2, row.velocityZ = 3, row.inertialSpeed = 10;
    row.relativeVelocityX = 4, row.relativeVelocityY = 5, row.relativeVelocityZ = 6, row.relativeSpeed = 20;
    row.groundVelocityX = 7, row.groundVelocityY = 8, row.groundVelocityZ = 9, row.groundSpeed = 30;
    struct Case { int frame; double speed, x; int segment; };
    const Case cases[] = {{0, 10, 1, 0}, {1, 20, 4, 1}, {2, 30, 7, 2}, {3, 10, 1, 0}, {-1, 10, 1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ObjectRowSpeed(row, c.frame), c.speed) << c.frame;
        EXPECT_EQ(ObjectRowVelocity(row, c.frame).x, c.x) << c.frame;
        EXPECT_EQ(VelocityFrameSegment(c.frame), c.segment) << c.frame;
    }
}

// Hours are multiplied by 3600, so 1.5 gives 5400. Negative, NaN and infinite input must all give
// 0, so no unusable horizon gets through.
TEST(InspectorValues, HorizonFromHours) {
    struct Case { double hours, seconds; };
    const Case cases[] = {{1.5, 5400}, {0, 0}, {-2, 0}, {NAN, 0}, {INFINITY, 0}, {0.001, 3.6}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(HorizonSecondsFromHours(c.hours), c.seconds) << c.hours;
}

// Only action, object and value come from the arguments; stepIndex must stay -1, since 0 could
// pass for the first step.
TEST(InspectorValues, ObjectValueRequest) {
    const ActionRequest request = MakeObjectValueRequest(ActionId_SetCrossSectionalArea, 42, 3.5);
    EXPECT_EQ(request.action, ActionId_SetCrossSectionalArea);
    EXPECT_EQ(request.object, 42u);
    EXPECT_EQ(request.value, 3.5);
    EXPECT_EQ(request.stepIndex, -1);
    EXPECT_FALSE(request.flag);
}

// One snapshot moves through the stages of a search: with no status the row reads "n/a", then the
// status name stands in, and only a result makes the function return true.
TEST(InspectorValues, ConjunctionRow) {
    auto snapshot = MakeEmptySnapshot();
    char text[160];
    EXPECT_FALSE(FormatConjunctionRow(*snapshot, text, sizeof text));
    EXPECT_STREQ(text, "n/a");
    CopyTextField(snapshot->closestApproachStatusName, sizeof snapshot->closestApproachStatusName, "Searching");
    EXPECT_FALSE(FormatConjunctionRow(*snapshot, text, sizeof text));
    EXPECT_STREQ(text, "Searching");
    // The status is still "Searching" here, so this also checks that a result takes precedence
    // over it. The distance is stored in metres, 1234.5 becoming 1.234 km, and the time loses its
    // fraction, 5400.4 becoming 5400.
    snapshot->closestApproachHasResult = true;
    snapshot->missDistance = 1234.5;
    snapshot->closestApproachTime = 5400.4;
    EXPECT_TRUE(FormatConjunctionRow(*snapshot, text, sizeof text));
    EXPECT_STREQ(text, "1.234 km @ T+5400s vs target");
    // An empty vehicle name gave the word "target" above; a set one replaces it.
    CopyTextField(snapshot->otherVehicleName, sizeof snapshot->otherVehicleName, "ISS");
    FormatConjunctionRow(*snapshot, text, sizeof text);
    EXPECT_STREQ(text, "1.234 km @ T+5400s vs ISS");
}

// The title falls back separately for its two halves: without a selected row the name reads "No
// selection", and a row with an empty frameText still gets "SCENARIO INERTIAL".
TEST(ViewOverlayTexts, TitleAndTimeLine) {
    auto snapshot = MakeEmptySnapshot();
    char text[192];
    FormatOverlayTitle(*snapshot, text, sizeof text);
    EXPECT_STREQ(text, "SCENARIO INERTIAL  /  No selection");
    WorkspaceObjectRow& row = AddRow(*snapshot, 5, "Craft", "Spacecraft", "");
    snapshot->selectedRow = 0;
    FormatOverlayTitle(*snapshot, text, sizeof text);
    EXPECT_STREQ(text, "SCENARIO INERTIAL  /  Craft");
    CopyTextField(row.frameText, sizeof row.frameText, "Scenario inertial");
    FormatOverlayTitle(*snapshot, text, sizeof text);
    EXPECT_STREQ(text, "Scenario inertial  /  Craft");

    struct Case { const char* utc; const char* clock; const char* line; };
    // A UTC text wins over the clock, and a leading "UTC " is dropped so that the suffix does not
    // repeat it. The clock is used only when the UTC text is empty.
    const Case cases[] = {
        {"UTC 2024-03-20 03:06:00", "0:00:01:00", "Epoch: 2024-03-20 03:06:00 UTC"},
        {"2024-03-20 03:06:00", "0:00:01:00", "Epoch: 2024-03-20 03:06:00 UTC"},
        {"", "0:01:02:03", "Elapsed: T+ 0:01:02:03"},
    };
    for (const Case& c : cases) {
        // The snapshot is shared by the cases, so the empty text of the last one must overwrite
        // the date left by the one before.
        CopyTextField(snapshot->utcText, sizeof snapshot->utcText, c.utc);
        CopyTextField(snapshot->clockText, sizeof snapshot->clockText, c.clock);
        FormatOverlayTimeLine(*snapshot, text, sizeof text);
        EXPECT_STREQ(text, c.line);
    }
}

// The selected target is named in every case, so each optional part brings its own separator after
// it and none is left dangling when a part is absent. The escaped bytes are a UTF-8 em dash, which
// counts as three bytes towards the buffer: the longest legend takes 55 bytes plus the terminator.
TEST(ViewOverlayTexts, LegendNamesOnlyWhatIsDrawn) {
    struct Case { bool prediction, trail; const char* legend; };
    const Case cases[] = {
        {true, true, "COAST PREDICTION  \xE2\x80\x94  LIVE TRAIL  \xE2\x80\x94  SELECTED TARGET"},
        {false, true, "LIVE TRAIL  \xE2\x80\x94  SELECTED TARGET"},
        {true, false, "COAST PREDICTION  \xE2\x80\x94  SELECTED TARGET"},
        {false, false, "SELECTED TARGET"},
    };
    for (const Case& c : cases) {
        char text[96];
        FormatOverlayLegend(c.prediction, c.trail, text, sizeof text);
        EXPECT_STREQ(text, c.legend) << c.prediction << c.trail;
    }
}

}  // namespace
}  // namespace tavrin::workspace
