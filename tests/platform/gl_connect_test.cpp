// Which displays the GL tests ask again for a connection: only one an X server listens at, whose
// refusal ends once a client leaves (it serves as many as it takes, or it resets itself). A display
// no server listens at, one never started or one whose server died, fails at once rather than after
// minutes of asking.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/gl_connect.h"
#include "tests/platform/private_x_server.h"

using tavrin::platform::testing::PrivateXServer;
using tavrin::platform::testing::XServerListens;

TEST(GlConnect, OnlyADisplayAServerListensAtIsAskedAgain) {
    PrivateXServer server;
    ASSERT_TRUE(server.Start()) << server.failure;
    const std::string display = server.display;
    const std::string unixDisplay = "unix" + display, screenDisplay = display + ".0";
    const struct { const char* name; const char* display; bool listens; } kWhileUp[] = {
        {"the server's display", display.c_str(), true},
        {"its unix form", unixDisplay.c_str(), true},
        {"with a screen", screenDisplay.c_str(), true},
        {"no DISPLAY", nullptr, false},
        {"an empty DISPLAY", "", false},
        {"a display on another host", "otherhost:0", false},
        {"a display with no number", ":x", false},
    };
    for (const auto& row : kWhileUp) EXPECT_EQ(XServerListens(row.display), row.listens) << row.name;
    server.Stop();
    EXPECT_FALSE(XServerListens(display.c_str())) << "the server died";
}
