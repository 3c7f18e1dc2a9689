// Test helper: a frame of flight with no pilot key held.
#pragma once
#include "app/pilot_keys.h"

namespace tavrin::app::testing {

inline constexpr bool kNoKeys[PilotControl_Count] = {};

}  // namespace tavrin::app::testing
