/*
 * Checks how held keys become pilot commands, without a window or real input. Each test builds
 * frames of key states by hand and passes them through DerivePilotKeys, which compares a frame
 * with the key history to find presses and releases. UpdatePilotControls then turns the result
 * into a command. Throttle and latch live in the controls, key edges in the history, so both must
 * be carried from frame to frame in order.
 */
#include <gtest/gtest.h>

#include "app/pilot_keys.h"

using namespace tavrin::app;

namespace {

// Wraps the array in a struct so that a frame can be returned by value and stored in a vector.
struct KeysFrame { bool down[PilotControl_Count]; };

// Keys not listed stay up, because the frame starts zeroed.
KeysFrame Keys(std::initializer_list<PilotControl> held) {
    KeysFrame frame{};
    for (PilotControl c : held) frame.down[c] = true;
    return frame;
}

// Flies a list of frames at 60 frames a second and returns the last command.
PilotCommand Fly(PilotControls& controls, PilotKeyHistory& history, const std::vector<KeysFrame>& frames) {
    PilotCommand command{};
    for (const KeysFrame& frame : frames) {
        // Derive once per frame: the call also updates the history, so a second call on the same
        // frame would find no new press.
        const PilotKeys keys = DerivePilotKeys(frame.down, history);
        command = UpdatePilotControls(controls, keys, 1.0 / 60.0, kPilotRates);
    }
    return command;
}

TEST(PilotKeys, PressedAndReleasedFollowTheHistory) {
    PilotKeyHistory history{};
    KeysFrame w = Keys({PilotControl_ThrottleUp});
    PilotKeys first = DerivePilotKeys(w.down, history);
    EXPECT_TRUE(first.keys[PilotControl_ThrottleUp].down);
    EXPECT_TRUE(first.keys[PilotControl_ThrottleUp].pressed);
    PilotKeys second = DerivePilotKeys(w.down, history);
    EXPECT_FALSE(second.keys[PilotControl_ThrottleUp].pressed);
    KeysFrame none{};
    PilotKeys third = DerivePilotKeys(none.down, history);
    EXPECT_TRUE(third.keys[PilotControl_ThrottleUp].released);
    EXPECT_FALSE(third.keys[PilotControl_ThrottleUp].down);
}

TEST(PilotKeys, Cases) {
    struct Case {
        const char* name;
        std::vector<KeysFrame> frames;
        double throttle;
        bool latch;
        bool engineOn;
    };
    // 120 frames of 1/60 s are 2 s, so the expected 0.7 means 0.35 per second; 240 frames would
    // reach 1.4 and must stop at 1.
    const std::vector<KeysFrame> twoSecondsOfW(120, Keys({PilotControl_ThrottleUp}));
    const std::vector<KeysFrame> fourSecondsOfW(240, Keys({PilotControl_ThrottleUp}));
    std::vector<KeysFrame> wThenX = twoSecondsOfW;
    // The cut case takes only this last frame, after a latch press, an empty frame and one frame
    // of throttle.
    wThenX.push_back(Keys({PilotControl_ThrottleUp, PilotControl_CutEngine}));
    const Case kCases[] = {
        {"W for two seconds gives 0.7", twoSecondsOfW, 0.7, false, false},
        {"W for longer stops at 1", fourSecondsOfW, 1.0, false, false},
        {"X cuts and unlatches even while W is held",
         {Keys({PilotControl_ToggleLatch}), Keys({}), Keys({PilotControl_ThrottleUp}), wThenX.back()}, 0.0, false, false},
        {"T once latches the engine on", {Keys({PilotControl_ToggleLatch})}, 0.0, true, true},
        {"T in two frames leaves the latch as it was",
         {Keys({PilotControl_ToggleLatch}), Keys({}), Keys({PilotControl_ToggleLatch})}, 0.0, false, false},
        {"holding T toggles once", {Keys({PilotControl_ToggleLatch}), Keys({PilotControl_ToggleLatch})}, 0.0, true, true},
        {"fire key runs the engine only while held", {Keys({PilotControl_FireWhileHeld})}, 0.0, false, true},
        {"S never goes below 0", {Keys({PilotControl_ThrottleDown})}, 0.0, false, false},
    };
    for (const Case& c : kCases) {
        // Fresh controls and history for each case, so no throttle, latch or held key leaks into
        // the next.
        PilotControls controls = ResetPilotControls();
        PilotKeyHistory history{};
        const PilotCommand command = Fly(controls, history, c.frames);
        // A tolerance, since the throttle is summed from many rounded steps.
        EXPECT_NEAR(controls.throttle, c.throttle, 1e-12) << c.name;
        EXPECT_EQ(controls.engineLatch, c.latch) << c.name;
        EXPECT_EQ(command.engineOn, c.engineOn) << c.name;
    }
}

TEST(PilotKeys, TurnCommandAndHeldFlags) {
    PilotControls controls = ResetPilotControls();
    PilotKeyHistory history{};
    const PilotCommand turning =
        Fly(controls, history, {Keys({PilotControl_PitchUp, PilotControl_YawLeft, PilotControl_RollPositive})});
    EXPECT_DOUBLE_EQ(turning.turnBodyFrame[0], 0.85);
    EXPECT_DOUBLE_EQ(turning.turnBodyFrame[1], -0.85);
    EXPECT_DOUBLE_EQ(turning.turnBodyFrame[2], 0.85);
    EXPECT_TRUE(turning.anyTurnKey);

    // Same controls and history as before: the turn must drop to zero in the first frame without
    // turn keys.
    const PilotCommand still = Fly(controls, history, {Keys({PilotControl_ThrottleUp})});
    EXPECT_FALSE(still.anyTurnKey);
    EXPECT_EQ(still.turnBodyFrame[0], 0.0);

    PilotKeyHistory fresh{};
    KeysFrame t = Keys({PilotControl_ToggleLatch});
    EXPECT_TRUE(ThrottleKeysHeld(DerivePilotKeys(t.down, fresh)));   // pressed this frame
    EXPECT_FALSE(ThrottleKeysHeld(DerivePilotKeys(t.down, fresh)));  // held, no longer pressed
    KeysFrame arrows = Keys({PilotControl_YawRight});
    EXPECT_TRUE(AttitudeKeysHeld(DerivePilotKeys(arrows.down, fresh)));
}

TEST(PilotKeys, ResetAndLayout) {
    const PilotControls reset = ResetPilotControls();
    EXPECT_EQ(reset.throttle, 0.0);
    EXPECT_FALSE(reset.engineLatch);
    EXPECT_EQ(reset.thrustDirection[0], 1.0);
    // Pins the byte layout: reordering or resizing fields ahead of these can fail here though
    // every value is still right.
    EXPECT_EQ(offsetof(PilotControls, engineLatch), 8u);
    EXPECT_EQ(offsetof(PilotControls, thrustDirection), 16u);
}

}  // namespace
