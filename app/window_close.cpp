#include "app/window_close.h"

// Only GLFW's key and window calls: no OpenGL header, which would stand in the way of epoxy's.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "ui/close_request.h"
#include "workspace/core/exit_prompt.h"
#include "workspace/core/ui_state.h"

namespace tavrin::app {

ShortcutInput ReadShortcutKeys(GLFWwindow* window, bool wantsKeyboard, const workspace::WorkspaceUiState& ui,
                               const KeyEventQueue& events, ShortcutLatches& latches) {
    static const int32_t kKeys[ShortcutKey_Count] = {GLFW_KEY_ESCAPE, GLFW_KEY_C, GLFW_KEY_TAB, GLFW_KEY_1, GLFW_KEY_2,
                                                     GLFW_KEY_3, GLFW_KEY_4, GLFW_KEY_5, GLFW_KEY_6, GLFW_KEY_P,
                                                     GLFW_KEY_EQUAL, GLFW_KEY_MINUS, GLFW_KEY_V, GLFW_KEY_H, GLFW_KEY_J,
                                                     GLFW_KEY_F};
    ShortcutInput input{};
    for (int i = 0; i < ShortcutKey_Count; ++i) input.down[i] = glfwGetKey(window, kKeys[i]) == GLFW_PRESS;
    FoldKeyPresses(events, kKeys, ShortcutKey_Count, input.down, latches.down);
    for (int i = 0; i < ShortcutKey_Count; ++i) input.presses[i] = KeyPressesSince(events, kKeys[i]);
    input.interfaceWantsKeyboard = wantsKeyboard;
    input.presentationMode = ui.mode == workspace::WorkspaceMode_Presentation;
    input.exitPromptOpen = ui.exitPromptOpen;
    return input;
}

void ApplyCloseKeys(GLFWwindow* window, workspace::WorkspaceUiState& ui, const ShortcutActions& keys) {
    if (keys.requestClose) glfwSetWindowShouldClose(window, GLFW_TRUE);
    if (keys.cancelExitPrompt) workspace::CancelExitPrompt(ui);
}

int32_t EndFrameCloseRequest(GLFWwindow* window, workspace::WorkspaceUiState& ui, bool leaving) {
    ExitPromptState prompt{ui.exitPromptOpen, ui.quitAfterLeaving, ui.leaveReason, leaving, false};
    // A flown mission is never known to be kept as it stands: quitting always asks first.
    const int32_t meaning = ui::AnswerCloseRequest(window, ExitPromptCloseBox(prompt), true);
    AnswerCloseOnPrompt(prompt, meaning);
    ui.exitPromptOpen = prompt.promptOpen;
    ui.quitAfterLeaving = prompt.quitForm;
    ui.leaveReason = prompt.leaveReason;
    if (meaning == ui::CloseMeaning_Wait) ui.exitPromptClosedAgain = true;
    return meaning;
}

}  // namespace tavrin::app
