// Key presses queued by the window's key callback reach the frame even when the key was pressed
// and released between two frames; the queue is folded into the frame's polled key state.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <vector>

#include "app/key_events.h"
#include "app/main_window.h"
#include "app/pilot_keys.h"
#include "app/shortcuts.h"
#include "tests/app/shell_key_window.h"

using namespace tavrin::app;

namespace {

// One frame as the loop sees it: the events that came in since the last frame, in order, and
// whether the key reads down when the frame polls it.
struct Frame {
    std::vector<KeyEvent> events;
    bool downAtPoll;
};

constexpr KeyEvent Press(int key) { return {key, GLFW_PRESS}; }
constexpr KeyEvent Release(int key) { return {key, GLFW_RELEASE}; }
constexpr KeyEvent Repeat(int key) { return {key, GLFW_REPEAT}; }

TEST(KeyEvents, PauseTogglesOncePerPressAtAnyFrameRate) {
    const int p = GLFW_KEY_P;
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        int toggles;
    };
    const Case cases[] = {
        {"a tap between two frames", {{{Press(p), Release(p)}, false}, {{}, false}}, 1},
        {"a tap in each of two slow frames", {{{Press(p), Release(p)}, false}, {{Press(p), Release(p)}, false}}, 2},
        {"down at both polls with a release and a press between",
         {{{Press(p)}, true}, {{Release(p), Press(p)}, true}, {{}, true}}, 2},
        {"held over many frames acts once", {{{Press(p)}, true}, {{Repeat(p)}, true}, {{Repeat(p)}, true}, {{Release(p)}, false}}, 1},
        {"polled down without an event (a press before the queue existed)", {{{}, true}, {{}, true}}, 1},
        {"two taps inside one frame act once", {{{Press(p), Release(p), Press(p), Release(p)}, false}}, 1},
        {"another key's tap does nothing", {{{Press(GLFW_KEY_O), Release(GLFW_KEY_O)}, false}}, 0},
    };
    for (const Case& c : cases) {
        ShortcutLatches latches{};
        KeyEventQueue queue{};
        int toggles = 0;
        const int32_t keys[1] = {p};
        for (const Frame& frame : c.frames) {
            for (const KeyEvent& e : frame.events) PushKeyEvent(queue, e.key, e.action);
            ShortcutInput input{};
            input.down[ShortcutKey_P] = frame.downAtPoll;
            bool latch = latches.down[ShortcutKey_P];
            FoldKeyPresses(queue, keys, 1, &input.down[ShortcutKey_P], &latch);
            latches.down[ShortcutKey_P] = latch;
            ClearKeyEvents(queue);
            toggles += DecideShortcuts(input, latches).togglePause ? 1 : 0;
        }
        EXPECT_EQ(toggles, c.toggles) << c.name;
    }
}

// The pilot's T (engine latch) and X (cut) act on the press: a tap shorter than a frame counts.
TEST(KeyEvents, PilotTapsBetweenFrames) {
    static const int32_t kKeys[PilotControl_Count] = {GLFW_KEY_W, GLFW_KEY_S, GLFW_KEY_X, GLFW_KEY_SPACE, GLFW_KEY_T,
                                                      GLFW_KEY_UP, GLFW_KEY_DOWN, GLFW_KEY_LEFT, GLFW_KEY_RIGHT,
                                                      GLFW_KEY_Q, GLFW_KEY_E};
    PilotControls controls = ResetPilotControls();
    controls.throttle = 0.5;
    PilotKeyHistory history{};
    KeyEventQueue queue{};
    auto frame = [&](std::initializer_list<KeyEvent> events) {
        for (const KeyEvent& e : events) PushKeyEvent(queue, e.key, e.action);
        bool down[PilotControl_Count] = {};
        FoldKeyPresses(queue, kKeys, PilotControl_Count, down, history.down);
        ClearKeyEvents(queue);
        return UpdatePilotControls(controls, DerivePilotKeys(down, history), 0.5, kPilotRates);
    };
    EXPECT_TRUE(frame({Press(GLFW_KEY_T), Release(GLFW_KEY_T)}).engineOn);
    EXPECT_TRUE(controls.engineLatch);
    EXPECT_TRUE(frame({}).engineOn);  // the latch holds after the key is up
    EXPECT_FALSE(frame({Press(GLFW_KEY_T), Release(GLFW_KEY_T)}).engineOn);
    frame({Press(GLFW_KEY_T), Release(GLFW_KEY_T)});
    EXPECT_TRUE(controls.engineLatch);
    frame({Press(GLFW_KEY_X), Release(GLFW_KEY_X)});
    EXPECT_FALSE(controls.engineLatch);
    EXPECT_EQ(controls.throttle, 0.0);
}

TEST(KeyEvents, QueueKeepsPressesAndReleasesOnly) {
    struct Case {
        const char* name;
        int key;
        int action;
        bool queued;
    };
    const Case cases[] = {
        {"press", GLFW_KEY_A, GLFW_PRESS, true},           {"release", GLFW_KEY_A, GLFW_RELEASE, true},
        {"repeat", GLFW_KEY_A, GLFW_REPEAT, false},        {"unknown key", GLFW_KEY_UNKNOWN, GLFW_PRESS, false},
        {"past the last key", GLFW_KEY_LAST + 1, GLFW_PRESS, false},
    };
    for (const Case& c : cases) {
        KeyEventQueue queue{};
        PushKeyEvent(queue, c.key, c.action);
        EXPECT_EQ(queue.count, c.queued ? 1 : 0) << c.name;
    }
    KeyEventQueue full{};
    for (int i = 0; i < kKeyEventCapacity + 10; ++i) PushKeyEvent(full, GLFW_KEY_A, GLFW_PRESS);
    EXPECT_EQ(full.count, kKeyEventCapacity);
    EXPECT_FALSE(KeyPressedSince(full, GLFW_KEY_B));
}

// Through a real window: the callback the shell installs is chained by Dear ImGui's backend, so an
// injected key event reaches both the frame's queue and the interface.
TEST(KeyEvents, WindowCallbackChainedWithTheInterface) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    tavrin::app::testing::ShellKeyWindow shell;
    ASSERT_NO_FATAL_FAILURE(tavrin::app::testing::OpenShellKeyWindow(shell));
    GLFWwindow* window = shell.window;
    const WindowUserData& data = shell.data;
    ImGuiContext* context = shell.context;
    const GLFWkeyfun installed = shell.keyCallback;
    EXPECT_NE(installed, &OnWindowKey);  // the interface's callback is on top

    installed(window, GLFW_KEY_P, 0, GLFW_PRESS, 0);
    installed(window, GLFW_KEY_P, 0, GLFW_RELEASE, 0);
    EXPECT_TRUE(KeyPressedSince(data.keyEvents, GLFW_KEY_P));
    EXPECT_EQ(data.keyEvents.count, 2);
    EXPECT_GE(context->InputEventsQueue.Size, 2);  // the interface had them too
}

}  // namespace
