#include "ui/close_request.h"

// Only GLFW's window calls: no OpenGL header, which would stand in the way of epoxy's.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

namespace tavrin::ui {

int32_t CloseMeaningIn(int32_t box, bool workUnsaved) {
    switch (box) {
    case CloseBox_EndWaits: return CloseMeaning_End;
    case CloseBox_QuitQuestion: return workUnsaved ? CloseMeaning_Wait : CloseMeaning_Close;
    default: return workUnsaved ? CloseMeaning_Ask : CloseMeaning_Close;  // a question to leave, or none
    }
}

int32_t AnswerCloseRequest(GLFWwindow* window, int32_t box, bool workUnsaved) {
    if (!glfwWindowShouldClose(window)) return CloseMeaning_None;
    const int32_t meaning = CloseMeaningIn(box, workUnsaved);
    if (meaning != CloseMeaning_Close) glfwSetWindowShouldClose(window, GLFW_FALSE);
    // Between two frames: the popups go before the next frame draws the question over the screen.
    ImGuiContext* context = ImGui::GetCurrentContext();
    if (meaning == CloseMeaning_Ask && context != nullptr && context->OpenPopupStack.Size > 0)
        ImGui::ClosePopupToLevel(0, false);
    return meaning;
}

}  // namespace tavrin::ui
