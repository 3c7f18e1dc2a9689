// Key presses as the window reports them, queued between two frames. Polling the key state once
// a frame misses a key pressed and released in between (a quick tap on a slow frame); the queue
// keeps every press until the frame reads it, so a tap acts at any frame rate.
#pragma once
#include <cstdint>

namespace tavrin::app {

inline constexpr int32_t kKeyEventCapacity = 128;  // more presses than this in one frame are dropped

struct KeyEvent {
    int32_t key;     // GLFW key code
    int32_t action;  // GLFW_PRESS or GLFW_RELEASE (repeats are not queued)
};

struct KeyEventQueue {
    KeyEvent events[kKeyEventCapacity];
    int32_t count;
};

// Queues a press or a release; repeats, unknown keys and events past the capacity are ignored.
void PushKeyEvent(KeyEventQueue& queue, int32_t key, int32_t action);
// Whether `key` went down since the queue was last cleared, and how many times.
bool KeyPressedSince(const KeyEventQueue& queue, int32_t key);
int32_t KeyPressesSince(const KeyEventQueue& queue, int32_t key);
void ClearKeyEvents(KeyEventQueue& queue);

// Folds the queued presses into one frame's key states, `keys[i]` being the GLFW code of entry i:
// a key pressed since the last frame is down for this frame, and was up at the previous one (it
// was released before it went down again), so it acts once more even when it was down then.
void FoldKeyPresses(const KeyEventQueue& queue, const int32_t* keys, int32_t count, bool* downNow, bool* downBefore);

}  // namespace tavrin::app
