// Test helpers for the settings file's save on the frames' own road: a save asked of the settings file
// outside the library's frames (a test that calls SaveSettingsFileIfDue itself) brought to its landing,
// and a save's flush held at the file layer's seam while the test watches the frames go on.
#pragma once
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/platform/bounded_wait.h"
#include "ui/settings_file.h"

namespace tavrin::ui::testing {

// SaveSettingsFileIfDue again after each step beside the frame, that step waited for, as the frames
// that follow would.
inline void SaveFromTheFrameUntilLanded() {
    SaveSettingsFileIfDue();
    for (int step = 0; step < 8 && SettingsSaveOnItsWay(); ++step) {
        WaitForSettingsSaveBesideFrame();
        SaveSettingsFileIfDue();
    }
}

// The body of a flush observer (platform::SetFileSyncObserver) for the watched file: counts the flush
// in `flushes`, then holds it while `hold` is set, for kHangSeconds at most (longer than any loaded
// machine takes to draw the frames a test draws meanwhile), so that a frame that waited for its flush
// would end the hold and be seen: `gaveUp` is set then.
inline void CountAndHoldTheFlush(std::atomic<int>& flushes, const std::atomic<bool>& hold, std::atomic<bool>& gaveUp) {
    flushes += 1;
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(tavrin::platform::testing::kHangSeconds);
    while (hold.load()) {
        if (std::chrono::steady_clock::now() >= until) {
            gaveUp = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace tavrin::ui::testing
