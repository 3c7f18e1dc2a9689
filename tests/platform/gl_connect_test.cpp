// Which displays the GL tests ask again for a connection: only one an X server listens at, whose
// refusal ends once a client leaves (it serves as many as it takes, or it resets itself). A display
// no server listens at, one never started or one whose server died, fails at once rather than after
// minutes of asking.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/platform/gl_connect.h"
#include "tests/platform/require_display.h"

using tavrin::platform::testing::XServerListens;

// The rows that need a server ask the test run's own (started with -noreset, so no probe ends it); a
// server of the test's own would end, or reset, as the probe that was its last client leaves, and its
// number, once free, is taken by the next test's server. Servers number themselves from the lowest free
// number, so one as high as the last below is never taken.
TEST(GlConnect, OnlyADisplayAServerListensAtIsAskedAgain) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    const std::string display = std::getenv("DISPLAY");
    const std::string unixDisplay = "unix" + display, screenDisplay = display + ".0";
    const struct { const char* name; const char* display; bool listens; } kRows[] = {
        {"the run's display", display.c_str(), true},
        {"its unix form", unixDisplay.c_str(), true},
        {"with a screen", screenDisplay.c_str(), true},
        {"a display no server listens at", ":65000", false},
        {"no DISPLAY", nullptr, false},
        {"an empty DISPLAY", "", false},
        {"a display on another host", "otherhost:0", false},
        {"a display with no number", ":x", false},
    };
    for (const auto& row : kRows) EXPECT_EQ(XServerListens(row.display), row.listens) << row.name;
}
