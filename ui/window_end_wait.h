// What a write the window's end waits for may take of the end's bound (ExitSaveSeconds, counted from
// the engineer's word): the word reaches the loop a frame or two after the click, and a quitting
// window whose writes are left still draws a frame and ends its loop. Room for four of the longest
// frames seen while waiting (a quarter of the bound at most) is kept, so that the window is off the
// screen by the bound, slow frames included (on a loaded machine a frame is seldom as long as the
// longest before it, but the three it takes may each be).
#pragma once
#include <algorithm>

#include "ui/settings_file.h"

namespace tavrin::ui {

inline double WindowEndWaitSeconds(double longestFrameSeconds) {
    constexpr double kEndAfterLoopSeconds = 0.25;
    const double bound = ExitSaveSeconds();
    return bound - std::min(bound / 4, kEndAfterLoopSeconds + 4 * longestFrameSeconds);
}

}  // namespace tavrin::ui
