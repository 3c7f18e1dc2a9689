// The window's end and its one bound (ExitSaveSeconds), counted from the engineer's click, whichever
// road led there (the mission's leave, the Composer's save, a close at the launcher or the Validation
// Center): what a write the end waits for may take of the bound, what the end keeps of it for the steps
// that follow, and where the click is taken to have come.
//
// The word reaches the loop a frame or two after the click, and a quitting window whose writes are left
// shows for a few seconds what it could not keep, then closes that box and ends its loop. Room for those
// seconds and four of the longest frames seen while waiting (a quarter of the bound at most) is kept, so
// that the window is off the screen by the bound, slow frames included (on a loaded machine a frame is
// seldom as long as the longest before it, but the three it takes may each be).
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "ui/settings_file.h"

namespace tavrin::ui {

// What the end keeps after its wait for the frames that follow it to end the loop.
inline double WindowEndAfterLoopSeconds(double longestFrameSeconds) {
    constexpr double kEndAfterLoopSeconds = 0.25;
    return kEndAfterLoopSeconds + 4 * longestFrameSeconds;
}

// What the end keeps after its wait, before those frames, to show what it could not keep: a few seconds
// (an eighth of the bound at most), the frames that show it twice at least and close the box included.
inline double WindowEndTellSeconds(double longestFrameSeconds) {
    constexpr double kNotKeptShownSeconds = 3.0;
    return std::min(ExitSaveSeconds() / 8, kNotKeptShownSeconds + 3 * longestFrameSeconds);
}

// Both, a quarter of the bound at most: the wait has the rest.
inline double WindowEndWaitSeconds(double longestFrameSeconds) {
    const double bound = ExitSaveSeconds();
    return bound - std::min(bound / 4, WindowEndAfterLoopSeconds(longestFrameSeconds) + WindowEndTellSeconds(longestFrameSeconds));
}

// Until when, from the click, the window shows what its end could not keep once the wait let it go: the
// frame that notices it is over and the one that closes the box still fit before the room after the loop.
// A bound too short for both keeps the room after the loop: what was not kept is then shown in two frames.
inline double WindowEndToldSeconds(double longestFrameSeconds) {
    const double bound = ExitSaveSeconds();
    return bound - std::min(bound / 4, WindowEndAfterLoopSeconds(longestFrameSeconds)) - 2 * longestFrameSeconds;
}

// What the settings' saves at the end leave of the bound (BeginWindowEnd's room): the window goes off
// the screen a frame after the wait, and the process ends after them.
inline double WindowEndRoomSeconds(double longestFrameSeconds) {
    constexpr double kProcessEndSeconds = 0.1;
    return kProcessEndSeconds + 3 * longestFrameSeconds;
}

// Where the engineer's click is taken to have come, for a word the loop heard at the end of a frame that
// began at `frameStarted`: that frame's start, no more than a second ago (a frame that long is a stall,
// not the click).
inline std::chrono::steady_clock::time_point ClickedAt(std::chrono::steady_clock::time_point frameStarted) {
    constexpr std::chrono::seconds kLongestClick{1};
    const auto now = std::chrono::steady_clock::now();
    return std::clamp(frameStarted, now - kLongestClick, now);
}

// What a box that waits at the window's end says it waits for: "Tavrin closes once <awaited>, or after
// <bound> seconds at most."
inline std::string ClosesOnceSentence(const std::string& awaited) {
    char bound[32];
    std::snprintf(bound, sizeof bound, "%g", ExitSaveSeconds());
    return "Tavrin closes once " + awaited + ", or after " + bound + " seconds at most.";
}

}  // namespace tavrin::ui
