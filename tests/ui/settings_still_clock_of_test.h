// Test helper: the clock a settings file being put in place is timed by, made the test's own. One clock
// of seconds, moved only by the test, stands for the frames' (the test gives each frame the same step as
// io.DeltaTime) and for the window's end (SaveSettingsFileNow sleeps on it: a writer of the test's writes
// on meanwhile), so "stood still two seconds" is told in the test's seconds however long a loaded machine
// takes between steps.
//
//   StillClockOfTest clock;             // installed until it goes
//   clock.Step(0.25);                   // before each frame of 0.25 s
#pragma once
#include <mutex>

#include "ui/settings_file.h"

namespace tavrin::ui::testing {

struct StillClockOfTest {
    StillClockOfTest() {
        {
            Shared& state = State();
            const std::lock_guard<std::mutex> hold(state.lock);
            state.now = 0;
            state.afterSleep = nullptr;
        }
        SetSettingsEndClock({Now, Sleep});
    }
    ~StillClockOfTest() { SetSettingsEndClock({}); }
    StillClockOfTest(const StillClockOfTest&) = delete;
    StillClockOfTest& operator=(const StillClockOfTest&) = delete;

    // Moves the clock on by `seconds`.
    static void Step(double seconds) {
        Shared& state = State();
        const std::lock_guard<std::mutex> hold(state.lock);
        state.now += seconds;
    }
    // Called after each sleep of the window's end, the clock moved on (a writer writes what is due).
    static void OnSleep(void (*afterSleep)()) { State().afterSleep = afterSleep; }
    static double Now() {
        const std::lock_guard<std::mutex> hold(State().lock);
        return State().now;
    }

private:
    struct Shared {
        std::mutex lock;
        double now = 0;
        void (*afterSleep)() = nullptr;
    };
    static Shared& State() {
        static Shared state;
        return state;
    }
    static void Sleep(double seconds) {
        Step(seconds);
        if (State().afterSleep) State().afterSleep();
    }
};

}  // namespace tavrin::ui::testing
