#include "app/key_events.h"

// Only GLFW's key and window calls: no OpenGL header, which would stand in the way of epoxy's.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace tavrin::app {

void PushKeyEvent(KeyEventQueue& queue, int32_t key, int32_t action) {
    if (action != GLFW_PRESS && action != GLFW_RELEASE) return;
    if (key < 0 || key > GLFW_KEY_LAST) return;
    if (queue.count < 0 || queue.count >= kKeyEventCapacity) return;
    queue.events[queue.count++] = {key, action};
}

bool KeyPressedSince(const KeyEventQueue& queue, int32_t key) {
    for (int32_t i = 0; i < queue.count && i < kKeyEventCapacity; ++i)
        if (queue.events[i].key == key && queue.events[i].action == GLFW_PRESS) return true;
    return false;
}

int32_t KeyPressesSince(const KeyEventQueue& queue, int32_t key) {
    int32_t presses = 0;
    for (int32_t i = 0; i < queue.count && i < kKeyEventCapacity; ++i)
        if (queue.events[i].key == key && queue.events[i].action == GLFW_PRESS) presses += 1;
    return presses;
}

void ClearKeyEvents(KeyEventQueue& queue) { queue.count = 0; }

void FoldKeyPresses(const KeyEventQueue& queue, const int32_t* keys, int32_t count, bool* downNow, bool* downBefore) {
    for (int32_t i = 0; i < count; ++i) {
        if (!KeyPressedSince(queue, keys[i])) continue;
        downNow[i] = true;
        downBefore[i] = false;
    }
}

}  // namespace tavrin::app
