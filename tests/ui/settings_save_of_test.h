// Test helper: a save asked of the settings file outside the library's frames (a test that calls
// SaveSettingsFileIfDue itself) brought to its landing on the frames' own road: SaveSettingsFileIfDue
// again after each step beside the frame, that step waited for, as the frames that follow would.
#pragma once
#include "ui/settings_file.h"

namespace tavrin::ui::testing {

inline void SaveFromTheFrameUntilLanded() {
    SaveSettingsFileIfDue();
    for (int step = 0; step < 8 && SettingsSaveOnItsWay(); ++step) {
        WaitForSettingsSaveBesideFrame();
        SaveSettingsFileIfDue();
    }
}

}  // namespace tavrin::ui::testing
