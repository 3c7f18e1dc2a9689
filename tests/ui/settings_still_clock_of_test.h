// Test helper: the clocks a settings file being put in place is timed by, made the test's own. One
// clock of seconds, moved only by the test, stands for the frames' (the test gives each frame the same
// step as io.DeltaTime), for the window's end (SaveSettingsFileNow sleeps on it: a writer of the
// test's writes on meanwhile) and for the age of the file's change time. That time comes from the
// file system, on the calendar clock: a change is given the clock's time of the step it was made in,
// so "how long ago" is told in the test's seconds however long a loaded machine takes between steps.
// (A file system stamps with a coarse clock, a tick behind: a change made just after a step may be
// given the step before, one step older. The reads two seconds apart, on the frames' clock, still hold.)
//
//   StillClockOfTest clock;             // installed until it goes
//   clock.Step(0.25);                   // before each frame of 0.25 s
#pragma once
#include <algorithm>
#include <ctime>
#include <mutex>
#include <vector>

#include "ui/settings_file.h"
#include "ui/settings_read.h"

namespace tavrin::ui::testing {

struct StillClockOfTest {
    StillClockOfTest() {
        {
            Shared& state = State();
            const std::lock_guard<std::mutex> hold(state.lock);
            state.now = 0;
            state.steps.clear();
            state.afterSleep = nullptr;
        }
        SetSettingsFileAgeClock(AgeOf);
        SetSettingsEndClock({Now, Sleep});
    }
    ~StillClockOfTest() {
        SetSettingsFileAgeClock(nullptr);
        SetSettingsEndClock({});
    }
    StillClockOfTest(const StillClockOfTest&) = delete;
    StillClockOfTest& operator=(const StillClockOfTest&) = delete;

    // Moves the clock on by `seconds`.
    static void Step(double seconds) {
        Shared& state = State();
        const std::lock_guard<std::mutex> hold(state.lock);
        state.steps.push_back({CalendarSeconds(), state.now});
        state.now += seconds;
    }
    // Called after each sleep of the window's end, the clock moved on (a writer writes what is due).
    static void OnSleep(void (*afterSleep)()) { State().afterSleep = afterSleep; }
    static double Now() {
        const std::lock_guard<std::mutex> hold(State().lock);
        return State().now;
    }

private:
    struct StepTaken {
        double calendarSeconds;  // when it was taken
        double clockBefore;      // the clock's time until then
    };
    struct Shared {
        std::mutex lock;
        double now = 0;
        std::vector<StepTaken> steps;
        void (*afterSleep)() = nullptr;
    };
    // Never destroyed: a read a test left to its thread may still ask for an age as the process ends.
    static Shared& State() {
        static Shared* const state = new Shared;
        return *state;
    }
    static double CalendarSeconds() {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
    }
    // The clock's time of the step the change was made in, subtracted from its time now.
    static double AgeOf(double changeSeconds) {
        Shared& state = State();
        const std::lock_guard<std::mutex> hold(state.lock);
        const auto after = std::find_if(state.steps.begin(), state.steps.end(), [changeSeconds](const StepTaken& step) {
            return step.calendarSeconds > changeSeconds;
        });
        return state.now - (after == state.steps.end() ? state.now : after->clockBefore);
    }
    static void Sleep(double seconds) {
        Step(seconds);
        if (State().afterSleep) State().afterSleep();
    }
};

}  // namespace tavrin::ui::testing
