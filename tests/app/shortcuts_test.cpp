#include <gtest/gtest.h>

#include "app/shortcuts.h"

using namespace tavrin::app;

namespace {

ShortcutInput Input(std::initializer_list<ShortcutKey> held, bool wantsKeyboard = false, bool presentation = false) {
    ShortcutInput input{};
    for (ShortcutKey k : held) input.down[k] = true;
    input.interfaceWantsKeyboard = wantsKeyboard;
    input.presentationMode = presentation;
    return input;
}

TEST(Shortcuts, HoldingEqualsDoublesOnce) {
    ShortcutLatches latches{};
    double warp = 1.0;
    for (int frame = 0; frame < 5; ++frame) {
        const ShortcutActions a = DecideShortcuts(Input({ShortcutKey_Equal}), latches);
        warp = ApplyWarpKeys(warp, a.warpUp, a.warpDown);
    }
    EXPECT_DOUBLE_EQ(warp, 2.0);
}

TEST(Shortcuts, WarpRangeByPresses) {
    struct Case { const char* name; ShortcutKey key; int presses; double warp; };
    const Case kCases[] = {
        {"15 presses of = reach 32768", ShortcutKey_Equal, 15, 32768.0},
        {"more presses stay at 32768", ShortcutKey_Equal, 20, 32768.0},
        {"three presses of - reach 0.125", ShortcutKey_Minus, 3, 0.125},
        {"more presses of - stay at 0.125", ShortcutKey_Minus, 6, 0.125},
    };
    for (const Case& c : kCases) {
        ShortcutLatches latches{};
        double warp = 1.0;
        for (int i = 0; i < c.presses; ++i) {
            const ShortcutActions down = DecideShortcuts(Input({c.key}), latches);
            warp = ApplyWarpKeys(warp, down.warpUp, down.warpDown);
            DecideShortcuts(Input({}), latches);
        }
        EXPECT_DOUBLE_EQ(warp, c.warp) << c.name;
    }
}

TEST(Shortcuts, BothWarpKeysTogether) {
    EXPECT_DOUBLE_EQ(ApplyWarpKeys(4.0, true, true), 4.0);
    EXPECT_DOUBLE_EQ(ApplyWarpKeys(32768.0, true, true), 16384.0);  // the doubling was clamped
}

TEST(Shortcuts, TypingInATextFieldDoesNotPause) {
    ShortcutLatches latches{};
    const ShortcutActions typed = DecideShortcuts(Input({ShortcutKey_P}, true), latches);
    EXPECT_FALSE(typed.togglePause);
    // The latch was released, so once the field lets go a held P does not act on its own
    // unless it goes down again; a fresh press acts.
    const ShortcutActions pressed = DecideShortcuts(Input({ShortcutKey_P}), latches);
    EXPECT_TRUE(pressed.togglePause);
}

TEST(Shortcuts, EscapeRoads) {
    struct Case { const char* name; bool wantsKeyboard; bool presentation; bool close; bool leave; };
    const Case kCases[] = {
        {"Esc requests closing", false, false, true, false},
        {"Esc acts while a text field has the keyboard", true, false, true, false},
        {"Esc in presentation mode leaves presentation", false, true, false, true},
    };
    for (const Case& c : kCases) {
        ShortcutLatches latches{};
        const ShortcutActions a = DecideShortcuts(Input({ShortcutKey_Escape}, c.wantsKeyboard, c.presentation), latches);
        EXPECT_EQ(a.requestClose, c.close) << c.name;
        EXPECT_EQ(a.leavePresentation, c.leave) << c.name;
        const ShortcutActions held = DecideShortcuts(Input({ShortcutKey_Escape}, c.wantsKeyboard, c.presentation), latches);
        EXPECT_FALSE(held.requestClose) << c.name << " (held)";
    }
}

TEST(Shortcuts, EachKeyMapsToItsAction) {
    struct Case { ShortcutKey key; bool ShortcutActions::*flag; int32_t cameraMode; };
    const Case kCases[] = {
        {ShortcutKey_C, &ShortcutActions::cycleCamera, 0},   {ShortcutKey_Tab, &ShortcutActions::nextViewTarget, 0},
        {ShortcutKey_P, &ShortcutActions::togglePause, 0},   {ShortcutKey_V, &ShortcutActions::togglePrediction, 0},
        {ShortcutKey_H, &ShortcutActions::togglePathsFlown, 0}, {ShortcutKey_J, &ShortcutActions::toggleJ2, 0},
        {ShortcutKey_F, &ShortcutActions::restartRun, 0},    {ShortcutKey_1, nullptr, 3},
        {ShortcutKey_4, nullptr, 6},                         {ShortcutKey_6, nullptr, 8},
    };
    for (const Case& c : kCases) {
        ShortcutLatches latches{};
        const ShortcutActions a = DecideShortcuts(Input({c.key}), latches);
        if (c.flag) {
            EXPECT_TRUE(a.*c.flag) << c.key;
        }
        EXPECT_EQ(a.fixedCameraMode, c.cameraMode) << c.key;
        EXPECT_FALSE(a.requestClose);
    }
}

}  // namespace
