// The one guard every test that needs an X server opens with (GL windows, and the real program run
// to capture a screen). Run by hand without DISPLAY the test is skipped; under tools/test.sh, which
// sets TAVRIN_REQUIRE_DISPLAY=1, it fails, so a CI run that lost its X server cannot pass quietly.
// In a fixture's SetUp either outcome keeps the test body from running.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#define TAVRIN_REQUIRE_GL_DISPLAY()                                                           \
    do {                                                                                      \
        const char* display_ = std::getenv("DISPLAY");                                       \
        if (!display_ || !display_[0]) {                                                      \
            const char* required_ = std::getenv("TAVRIN_REQUIRE_DISPLAY");                   \
            if (required_ && std::strcmp(required_, "1") == 0)                               \
                FAIL() << "DISPLAY is not set but this test run requires an X server";        \
            GTEST_SKIP() << "no X server (DISPLAY unset); tools/test.sh starts Xvfb";         \
        }                                                                                     \
    } while (0)
