// The program's own code called by a test as a frame calls it: with the window's mark up, so that the
// strict mode watches every file call it makes (window_thread_watch.h). What `road` returns is returned.
//
//   EXPECT_TRUE(OnWindowThread([&] { return OpenScenarioDialog(nullptr, screen); }));
#pragma once
#include "platform/window_thread_mark.h"

namespace tavrin::testing {

template <typename Road>
auto OnWindowThread(Road road) {
    const platform::OwnCodeOnWindowThread mark;
    return road();
}

}  // namespace tavrin::testing
