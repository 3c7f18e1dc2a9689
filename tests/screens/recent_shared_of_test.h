// Shared by the recent list's tests: the settings every window shares, as the program registers them.
#pragma once
#include "screens/recent/recent_missions.h"
#include "ui/settings_file.h"

namespace tavrin::screens::testing {

inline constexpr ui::SharedSettings kRecentShared{TakeInRecentFromSettings, NoteRecentSettingsOnDisk,
                                                  kRecentSettingsType};

}  // namespace tavrin::screens::testing
