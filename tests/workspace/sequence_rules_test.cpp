// The Mission Sequence window's rules: presets, when a new command starts, the column layout,
// the attitude table and the count text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_actions.h"
#include "workspace/windows/sequence_rules.h"

namespace tavrin::workspace {
namespace {

using engine::core::SequenceStep;

// Each row pins the complete step a preset yields. A set flag decides whether a command is given
// and its value field says what, so Coast (setEngine true, engineOn false) shuts the engine down,
// while Point (setEngine and setThrottle false) leaves engine and throttle as they are.
TEST(SequencePresets, Kinds) {
    struct Case {
        int kind; const char* label; bool hasDuration; double duration; bool setAttitude; bool setEngine; bool engineOn;
        bool setThrottle; double throttle;
    };
    // The kinds 7 and -1 lie outside the presets: they still give a usable step with the asked
    // start, but with an empty label, no duration, the engine off and throttle 0.
    const Case cases[] = {
        {SequencePreset_Burn, "Burn", true, 60, true, true, true, true, 1.0},
        {SequencePreset_Coast, "Coast", true, 600, false, true, false, true, 0.0},
        {SequencePreset_Point, "Point prograde", false, 0, true, false, false, false, 0.0},
        {7, "", false, 0, true, true, false, true, 0.0},
        {-1, "", false, 0, true, true, false, true, 0.0},
    };
    for (const Case& c : cases) {
        const SequenceStep s = MakeStepPreset(c.kind, 42.0);
        EXPECT_EQ(s.start, 42.0) << c.kind;
        EXPECT_STREQ(s.label, c.label) << c.kind;
        EXPECT_EQ(s.hasDuration, c.hasDuration) << c.kind;
        EXPECT_EQ(s.duration, c.duration) << c.kind;
        EXPECT_EQ(s.setAttitude, c.setAttitude) << c.kind;
        // Mode and direction are the same in all rows, even for Coast, whose setAttitude is false,
        // so the fields hold defined values when no attitude is commanded.
        EXPECT_EQ(s.attitude, 0) << c.kind;
        EXPECT_EQ(s.direction.x, 1.0) << c.kind;
        EXPECT_EQ(s.setEngine, c.setEngine) << c.kind;
        EXPECT_EQ(s.engineOn, c.engineOn) << c.kind;
        EXPECT_EQ(s.setThrottle, c.setThrottle) << c.kind;
        EXPECT_EQ(s.throttle, c.throttle) << c.kind;
    }
}

// Takes the duration separately from its flag, so a case can store a duration that must be
// ignored, such as 999 with hasDuration false.
SequenceStep Step(double start, bool hasDuration, double duration) {
    SequenceStep s = engine::core::InitSequenceStep();
    s.start = start;
    s.hasDuration = hasDuration;
    s.duration = duration;
    return s;
}

// The expected start is the later of the clock plus 30 s, rounded to a whole second, and the end
// of the steps. With the clock at 100 and steps ending at 200 and 500, 130 loses to 500; with the
// clock at 1000 and an end at 70, 1030 wins. The 12.5 case gives 42.5 and must become 43, which
// rounding halves to even would turn into 42.
TEST(SequencePresets, NextStepStart) {
    struct Case { const char* name; double now; std::vector<SequenceStep> steps; double expected; };
    const std::vector<Case> cases = {
        {"empty mission at T+12.4 s", 12.4, {}, 42},
        {"half a second rounds away from zero", 12.5, {}, 43},
        {"negative clock counts as 0", -20, {}, 30},
        {"not-finite clock counts as 0", NAN, {}, 30},
        {"last step ends at 500 s", 100, {Step(100, true, 100), Step(440, true, 60)}, 500},
        {"a step without duration counts by its start", 100, {Step(700, false, 999)}, 700},
        {"negative duration counts as none", 0, {Step(200, true, -50)}, 200},
        {"sequence ending before now + 30", 1000, {Step(10, true, 60)}, 1030},
        {"a damaged step does not spread NaN", 0, {Step(NAN, true, 5), Step(90, false, 0)}, 90},
    };
    for (const Case& c : cases) EXPECT_EQ(NextStepStartAfter(c.now, &c.steps), c.expected) << c.name;
    // A null sequence counts as an empty one: 12.4 + 30 = 42.4, rounded to 42.
    EXPECT_EQ(NextStepStartAfter(12.4, nullptr), 42.0);
}

// The limit is 24 steps, and a list already beyond it must still count as full, so a test for
// equality with 24 would not do.
TEST(SequencePresets, ListLimit) {
    EXPECT_FALSE(SequenceListFull(23));
    EXPECT_TRUE(SequenceListFull(24));
    EXPECT_TRUE(SequenceListFull(25));
}

// The inspector takes 34% of the width up to 320: at 1200 that would be 408 and is held to 320, at
// 900 it is 306. Each side column shown also costs the list a gap of 12, hence 24 with both and 12
// with the inspector alone. The cases sit on both sides of 900 and 640, because the limits
// themselves belong to the wider layout.
TEST(SequenceWindowLayout, Columns) {
    struct Case { const char* name; float w; bool palette, inspector; float paletteW, listW, inspectorW; };
    const Case cases[] = {
        {"wide: all three", 1200, true, true, 200, 1200 - 200 - 320 - 24, 320},
        {"exactly 900", 900, true, true, 200, 900 - 200 - 306 - 24, 306},
        {"below 900 the palette goes", 899, false, true, 0, 899 - 899 * 0.34f - 12, 899 * 0.34f},
        {"exactly 640", 640, false, true, 0, 640 - 640 * 0.34f - 12, 640 * 0.34f},
        {"below 640 the list alone", 639, false, false, 0, 639, 0},
    };
    for (const Case& c : cases) {
        const SequenceColumns s = LayoutSequenceColumns(c.w, 500);
        EXPECT_EQ(s.paletteShown, c.palette) << c.name;
        EXPECT_EQ(s.inspectorShown, c.inspector) << c.name;
        EXPECT_FLOAT_EQ(s.paletteWidth, c.paletteW) << c.name;
        EXPECT_FLOAT_EQ(s.inspectorWidth, c.inspectorW) << c.name;
        // The list width is what remains after several float subtractions, whose order may differ
        // from the table's, so it gets an absolute tolerance.
        EXPECT_NEAR(s.listWidth, c.listW, 1e-3) << c.name;
        EXPECT_FLOAT_EQ(s.height, 460) << c.name;
    }
    // The height is 40 less than the given one (500 gives 460) but does not fall below 80; here 50
    // - 40 = 10 is raised to 80.
    EXPECT_FLOAT_EQ(LayoutSequenceColumns(800, 50).height, 80);
}

// Zero takes the plural; the singular is for exactly one.
TEST(SequenceWindowLayout, CountText) {
    struct Case { int count; const char* text; };
    const Case cases[] = {{0, "0 COMMANDS"}, {1, "1 COMMAND"}, {2, "2 COMMANDS"}, {24, "24 COMMANDS"}};
    for (const Case& c : cases) {
        char text[32];
        FormatCommandCount(c.count, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(SequenceAttitudes, ChoicesMapToModes) {
    int32_t count = 0;
    const SequenceAttitudeChoice* choices = GetSequenceAttitudeChoices(&count);
    // Stops the test before the table is indexed if its size is wrong. Eight rows also mean that
    // finding all eight modes below leaves no row for a duplicate.
    ASSERT_EQ(count, 8);
    EXPECT_STREQ(choices[FindAttitudeChoice(7)].name, "Surface prograde (through the air)");
    EXPECT_STREQ(choices[FindAttitudeChoice(4)].name, "Custom (world vector)");
    // Mode 1 sits in row 2: the table has an order of its own, so a mode must be looked up and not
    // used as a row index.
    EXPECT_EQ(FindAttitudeChoice(1), 2);
    EXPECT_EQ(FindAttitudeChoice(8), -1);
    // Every mode 0..7 has exactly one choice.
    for (int mode = 0; mode < 8; ++mode) EXPECT_GE(FindAttitudeChoice(mode), 0) << mode;
}

TEST(SequencePalette, OnlyBurnCoastPointAreAvailable) {
    int32_t count = 0;
    const SequencePaletteRow* rows = GetSequencePalette(&count);
    ASSERT_EQ(count, 9);
    // Availability goes by position here, so moving one of the first three rows down the palette
    // fails this check.
    for (int i = 0; i < count; ++i) EXPECT_EQ(rows[i].available, i < 3) << rows[i].name;
    EXPECT_EQ(rows[2].kind, SequencePreset_Point);
}

// Each case changes one field in a fresh copy of the same Burn step, and the new value must differ
// from the preset's, such as duration 61 against 60 or throttle 0.5 against 1. The start moves by
// just 1e-9, which a comparison with a looser tolerance would miss.
TEST(SequenceSteps, EqualityComparesEveryCommandField) {
    struct Case { const char* name; void (*change)(SequenceStep&); };
    const Case cases[] = {
        {"start", [](SequenceStep& s) { s.start += 1e-9; }},
        {"duration flag", [](SequenceStep& s) { s.hasDuration = !s.hasDuration; }},
        {"duration", [](SequenceStep& s) { s.duration = 61; }},
        {"attitude flag", [](SequenceStep& s) { s.setAttitude = !s.setAttitude; }},
        {"mode", [](SequenceStep& s) { s.attitude = 7; }},
        {"direction z", [](SequenceStep& s) { s.direction.z = 0.5; }},
        {"engine flag", [](SequenceStep& s) { s.setEngine = !s.setEngine; }},
        {"engine on", [](SequenceStep& s) { s.engineOn = !s.engineOn; }},
        {"throttle flag", [](SequenceStep& s) { s.setThrottle = !s.setThrottle; }},
        {"throttle", [](SequenceStep& s) { s.throttle = 0.5; }},
        {"label", [](SequenceStep& s) { s.label[0] = 'X'; }},
    };
    const SequenceStep base = MakeStepPreset(SequencePreset_Burn, 100);
    EXPECT_TRUE(engine::core::SequenceStepsEqual(base, base));
    SequenceStep padded = base;
    // Padding bytes carry no command, so steps that differ there are still equal; comparing the
    // raw memory would tell them apart.
    padded.padding0[0] = 9;
    EXPECT_TRUE(engine::core::SequenceStepsEqual(base, padded));
    for (const Case& c : cases) {
        SequenceStep other = base;
        c.change(other);
        EXPECT_FALSE(engine::core::SequenceStepsEqual(base, other)) << c.name;
    }
}

TEST(SequenceSelection, FollowsTheSequence) {
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
    std::vector<SequenceStep> sequence = {MakeStepPreset(SequencePreset_Burn, 10), MakeStepPreset(SequencePreset_Coast, 90)};
    SelectSequenceStep(ui, &sequence, 1);
    ASSERT_TRUE(ui.sequenceEditorOpen);
    EXPECT_EQ(ui.editedStepIndex, 1);
    EXPECT_STREQ(ui.editedStep.label, "Coast");
    // The lookup gives the element in the sequence itself, not the copy held in editedStep, so the
    // pointer is good only until the vector changes.
    EXPECT_EQ(SelectedSequenceStep(ui, &sequence), &sequence[1]);

    // A sequence shortened elsewhere (a restored run) drops a selection that no longer fits.
    sequence.pop_back();
    // The index is still 1 while the sequence now holds one step, so the lookup must check the
    // range itself; the stale selection is cleared by the next call.
    EXPECT_EQ(SelectedSequenceStep(ui, &sequence), nullptr);
    CheckSequenceSelection(ui, &sequence);
    EXPECT_FALSE(ui.sequenceEditorOpen);
    EXPECT_EQ(ui.editedStepIndex, -1);

    struct Case { const char* name; int index; bool hasSequence; };
    const Case misses[] = {{"past the end", 1, true}, {"negative", -1, true}, {"no sequence", 0, false}};
    for (const Case& c : misses) {
        // Opens the editor on a valid step first, so that the failed selection has to close it and
        // reset the index rather than merely leave a closed editor alone.
        SelectSequenceStep(ui, &sequence, 0);
        SelectSequenceStep(ui, c.hasSequence ? &sequence : nullptr, c.index);
        EXPECT_FALSE(ui.sequenceEditorOpen) << c.name;
        EXPECT_EQ(ui.editedStepIndex, -1) << c.name;
    }
}

TEST(SequenceRequests, AddAndRemove) {
    const SequenceStep step = MakeStepPreset(SequencePreset_Point, 77);
    const ActionRequest add = MakeAddStepRequest(step);
    EXPECT_EQ(add.action, ActionId_AddSequenceStep);
    // An add request names no existing step, which -1 stands for.
    EXPECT_EQ(add.stepIndex, -1);
    EXPECT_FALSE(add.startAfterLastStep);
    EXPECT_TRUE(engine::core::SequenceStepsEqual(add.step, step));
    const ActionRequest remove = MakeRemoveStepRequest(3);
    EXPECT_EQ(remove.action, ActionId_RemoveSequenceStep);
    EXPECT_EQ(remove.stepIndex, 3);
    // A remove request is identified by its index; its step holds the initial values, so no
    // command data travels with it.
    EXPECT_TRUE(engine::core::SequenceStepsEqual(remove.step, engine::core::InitSequenceStep()));
}

}  // namespace
}  // namespace tavrin::workspace
