#include <gtest/gtest.h>

#include <vector>

// No GL header from GLFW: where several files compile as one unit, epoxy's must be the first.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#undef GLFW_INCLUDE_NONE

#include "app/j2_toggle.h"
#include "app/key_events.h"
#include "app/mission_runtime.h"
#include "app/shortcuts.h"
#include "engine/core/physics_world.h"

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
        warp = ApplyWarpKeys(warp, a.warpUps, a.warpDowns);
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
            warp = ApplyWarpKeys(warp, down.warpUps, down.warpDowns);
            DecideShortcuts(Input({}), latches);
        }
        EXPECT_DOUBLE_EQ(warp, c.warp) << c.name;
    }
}

// Ten taps of = 0.1 s apart from 0.125x, on frames of a quarter second: the window queues two or
// three presses between two frames, and every one of them doubles the warp: 128x, not 64x.
TEST(Shortcuts, EveryPressBetweenTwoFramesActs) {
    ShortcutLatches latches{};
    double warp = 0.125;
    int32_t tapped = 0;
    for (int32_t frame = 1; tapped < 10; ++frame) {
        KeyEventQueue queue{};
        for (; tapped < 10 && (tapped + 1) * 0.1 <= frame * 0.25 + 1e-9; ++tapped) {
            PushKeyEvent(queue, GLFW_KEY_EQUAL, GLFW_PRESS);
            PushKeyEvent(queue, GLFW_KEY_EQUAL, GLFW_RELEASE);
        }
        // As the frame reads its keys: the key is up by now, the queue folded in and its presses counted.
        ShortcutInput input{};
        const int32_t code = GLFW_KEY_EQUAL;
        FoldKeyPresses(queue, &code, 1, &input.down[ShortcutKey_Equal], &latches.down[ShortcutKey_Equal]);
        input.presses[ShortcutKey_Equal] = KeyPressesSince(queue, GLFW_KEY_EQUAL);
        const ShortcutActions keys = DecideShortcuts(input, latches);
        warp = ApplyWarpKeys(warp, keys.warpUps, keys.warpDowns);
    }
    EXPECT_DOUBLE_EQ(warp, 128.0);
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
    struct Case { const char* name; bool wantsKeyboard; bool presentation; bool promptOpen; bool close; bool leave; bool cancel; };
    const Case kCases[] = {
        {"Esc requests closing", false, false, false, true, false, false},
        {"Esc acts while a text field has the keyboard", true, false, false, true, false, false},
        {"Esc in presentation mode leaves presentation", false, true, false, false, true, false},
        {"Esc on the open exit prompt closes it", false, false, true, false, false, true},
        {"Esc on the prompt while a field has the keyboard closes it", true, false, true, false, false, true},
        {"Esc on the prompt in presentation closes the prompt only", false, true, true, false, false, true},
    };
    for (const Case& c : kCases) {
        ShortcutLatches latches{};
        ShortcutInput input = Input({ShortcutKey_Escape}, c.wantsKeyboard, c.presentation);
        input.exitPromptOpen = c.promptOpen;
        const ShortcutActions a = DecideShortcuts(input, latches);
        EXPECT_EQ(a.requestClose, c.close) << c.name;
        EXPECT_EQ(a.leavePresentation, c.leave) << c.name;
        EXPECT_EQ(a.cancelExitPrompt, c.cancel) << c.name;
        const ShortcutActions held = DecideShortcuts(input, latches);
        EXPECT_FALSE(held.requestClose || held.cancelExitPrompt) << c.name << " (held)";
    }
}

// A key that a cover (a file chooser) or a popup (a menu) took is spent: held on after it, it does
// nothing; released and pressed again, it acts. Esc going down on a popup closes it and nothing more.
// Frame by frame: the keys down, a cover or a popup over the workspace, the exit prompt open, what acts.
TEST(Shortcuts, AKeyThatEndsACoverOrAMenuDoesNothingMore) {
    enum Act { Nothing, Close, Cancel, ClosePopup, Pause, Warp };
    enum Over { Workspace, Cover, Popup, CoverAndPopup };
    struct Frame { std::vector<ShortcutKey> down; Over over; bool promptOpen; Act act; };
    struct Case { const char* name; std::vector<Frame> frames; };
    const ShortcutKey Esc = ShortcutKey_Escape, P = ShortcutKey_P, Equal = ShortcutKey_Equal;
    const Case kCases[] = {
        {"Esc held across the chooser's end, then pressed again",
         {{{Esc}, Cover, false, Nothing}, {{Esc}, Cover, false, Nothing}, {{Esc}, Workspace, false, Nothing},
          {{Esc}, Workspace, false, Nothing}, {{}, Workspace, false, Nothing}, {{Esc}, Workspace, false, Close}}},
        {"Esc that closes a menu, held on after it, then pressed again",
         {{{}, Popup, false, Nothing}, {{Esc}, Popup, false, ClosePopup}, {{Esc}, Workspace, false, Nothing},
          {{Esc}, Workspace, false, Nothing}, {{}, Workspace, false, Nothing}, {{Esc}, Workspace, false, Close}}},
        {"Esc that closes a menu, let go at once",
         {{{Esc}, Popup, false, ClosePopup}, {{}, Workspace, false, Nothing}}},
        {"Esc held onto a menu opened since closes nothing", {{{Esc}, Workspace, false, Close},
                                                              {{Esc}, Popup, false, Nothing},
                                                              {{}, Popup, false, Nothing},
                                                              {{Esc}, Popup, false, ClosePopup}}},
        {"Esc on a menu over a chooser closes nothing", {{{Esc}, CoverAndPopup, false, Nothing},
                                                         {{Esc}, Workspace, false, Nothing}}},
        {"P held across the chooser's end, then pressed again",
         {{{P}, Cover, false, Nothing}, {{P}, Workspace, false, Nothing}, {{}, Workspace, false, Nothing},
          {{P}, Workspace, false, Pause}}},
        {"= held across a menu's close, then pressed again",
         {{{Equal}, Popup, false, Nothing}, {{Equal}, Workspace, false, Nothing}, {{}, Workspace, false, Nothing},
          {{Equal}, Workspace, false, Warp}}},
        {"Esc on the exit prompt still cancels it", {{{}, Workspace, true, Nothing}, {{Esc}, Workspace, true, Cancel}}},
        {"Esc on a menu over the exit prompt closes the menu only, held on it cancels nothing",
         {{{Esc}, Popup, true, ClosePopup}, {{Esc}, Workspace, true, Nothing}, {{}, Workspace, true, Nothing},
          {{Esc}, Workspace, true, Cancel}}},
    };
    for (const Case& c : kCases) {
        ShortcutLatches latches{};
        for (size_t f = 0; f < c.frames.size(); ++f) {
            const Frame& frame = c.frames[f];
            ShortcutInput input{};
            for (ShortcutKey key : frame.down) {
                input.down[key] = true;
                input.presses[key] = 1;
            }
            input.covered = frame.over == Cover || frame.over == CoverAndPopup;
            input.popupOpen = frame.over == Popup || frame.over == CoverAndPopup;
            input.exitPromptOpen = frame.promptOpen;
            const ShortcutActions a = DecideShortcuts(input, latches);
            EXPECT_EQ(a.requestClose, frame.act == Close) << c.name << ", frame " << f + 1;
            EXPECT_EQ(a.cancelExitPrompt, frame.act == Cancel) << c.name << ", frame " << f + 1;
            EXPECT_EQ(a.closePopup, frame.act == ClosePopup) << c.name << ", frame " << f + 1;
            EXPECT_EQ(a.togglePause, frame.act == Pause) << c.name << ", frame " << f + 1;
            EXPECT_EQ(a.warpUps, frame.act == Warp ? 1 : 0) << c.name << ", frame " << f + 1;
        }
    }
}

// Presses queued between two frames while a menu is open (taps of = and of Esc) are the menu's: only the
// Esc acts, closing it; none acts on the next frame either, once the keys are up.
TEST(Shortcuts, PressesQueuedOnAMenuAreItsOwn) {
    ShortcutLatches latches{};
    KeyEventQueue queue{};
    for (int i = 0; i < 3; ++i) {
        PushKeyEvent(queue, GLFW_KEY_EQUAL, GLFW_PRESS);
        PushKeyEvent(queue, GLFW_KEY_EQUAL, GLFW_RELEASE);
    }
    PushKeyEvent(queue, GLFW_KEY_ESCAPE, GLFW_PRESS);
    PushKeyEvent(queue, GLFW_KEY_ESCAPE, GLFW_RELEASE);
    const int32_t codes[] = {GLFW_KEY_ESCAPE, GLFW_KEY_EQUAL};
    const ShortcutKey keys[] = {ShortcutKey_Escape, ShortcutKey_Equal};
    ShortcutInput input{};
    for (int i = 0; i < 2; ++i) {
        FoldKeyPresses(queue, &codes[i], 1, &input.down[keys[i]], &latches.down[keys[i]]);
        input.presses[keys[i]] = KeyPressesSince(queue, codes[i]);
    }
    input.popupOpen = true;
    const ShortcutActions onMenu = DecideShortcuts(input, latches);
    EXPECT_TRUE(onMenu.closePopup);
    EXPECT_FALSE(onMenu.requestClose);
    EXPECT_EQ(onMenu.warpUps, 0);
    const ShortcutActions after = DecideShortcuts(ShortcutInput{}, latches);
    EXPECT_FALSE(after.requestClose || after.closePopup);
    EXPECT_EQ(after.warpUps, 0);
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

// One gravitating body with id 7 whose J2 term is as given.
tavrin::engine::scene::SimulationScene SceneWithJ2Body(bool gravitating, double j2, double referenceRadius,
                                                       bool zonalOn) {
    auto scene = tavrin::engine::scene::MakeSimulationScene(tavrin::engine::core::MakeDefaultWorld().settings);
    tavrin::engine::scene::SceneBody body = tavrin::engine::scene::MakeSceneBody(7);
    body.gravitating = gravitating;
    body.mass = 5.972e24;
    body.j2 = j2;
    body.referenceRadius = referenceRadius;
    body.zonalEnabled = zonalOn;
    scene.bodies.push_back(body);
    return scene;
}

TEST(Shortcuts, JTogglesJ2OnlyWhenItCan) {
    struct Case { const char* name; bool gravitating; double j2; double radius; bool zonalOn; uint64_t id;
                  bool canToggle; bool onAfter; };
    const Case kCases[] = {
        {"J2 on turns off", true, 1.08263e-3, 6378137.0, true, 7, true, false},
        {"J2 off turns on", true, 1.08263e-3, 6378137.0, false, 7, true, true},
        {"no J2 coefficient does nothing", true, 0.0, 6378137.0, true, 7, false, false},
        {"no reference radius does nothing", true, 1.08263e-3, 0.0, false, 7, false, false},
        {"a body that does not gravitate does nothing", false, 1.08263e-3, 6378137.0, false, 7, false, false},
        {"no J2 body does nothing", true, 1.08263e-3, 6378137.0, true, 99, false, false},
    };
    for (const Case& c : kCases) {
        auto scene = SceneWithJ2Body(c.gravitating, c.j2, c.radius, c.zonalOn);
        J2State state = MakeJ2State(scene, c.id);
        EXPECT_EQ(state.canToggle, c.canToggle) << c.name;
        EXPECT_EQ(state.on, c.canToggle && c.zonalOn) << c.name;
        EXPECT_EQ(ToggleJ2(state, scene), c.canToggle) << c.name;
        EXPECT_EQ(state.on, c.onAfter) << c.name;
        // The body's own switch follows, or stays as built when J cannot act.
        EXPECT_EQ(scene.bodies[0].zonalEnabled, c.canToggle ? c.onAfter : c.zonalOn) << c.name;
    }
}

TEST(Shortcuts, JSwitchesTheEarthsZonalTermInEarthOrbit) {
    std::unique_ptr<MissionRuntime> mission = StartMission("earth-orbit");
    ASSERT_TRUE(mission->j2.canToggle);
    const auto* earth = tavrin::engine::scene::FindSceneBody(mission->scene, mission->j2.bodyId);
    ASSERT_NE(earth, nullptr);
    const bool before = mission->j2.on;
    EXPECT_EQ(before, earth->zonalEnabled);
    ASSERT_TRUE(ToggleJ2(mission->j2, mission->scene));
    EXPECT_NE(mission->j2.on, before);
    EXPECT_EQ(earth->zonalEnabled, mission->j2.on);
    // The sources the next sub-step flies under carry the new switch.
    tavrin::engine::scene::RebuildGravitySources(mission->scene);
    bool found = false;
    for (const auto& source : mission->scene.gravitySources)
        if (source.id == mission->j2.bodyId) { found = true; EXPECT_EQ(source.zonalEnabled, mission->j2.on); }
    EXPECT_TRUE(found);
}

}  // namespace
