// The workspace is built below the assistant, so the shell lends it the assistant's window and the
// automatic application of its proposals. Through the workspace frame, with and without that loan.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include "app/mission_assist.h"
#include "assist/action_plan.h"
#include "assist/assist_state.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "platform/window_thread_mark.h"

namespace tavrin::app {
namespace {

class AssistWiring : public workspace::fixtures::WorkspaceGlTest {
protected:
    AssistWiring() : WorkspaceGlTest("assist_wiring") {}

    // Draws one whole workspace frame, so a test can read ImGui's windows and the returned queue
    // afterwards.
    workspace::ActionQueue Frame(const workspace::WorkspaceSnapshot& snapshot, workspace::WorkspaceUiState& ui,
                                 assist::AssistState& state, const workspace::AssistOperations* operations) {
        ImGuiIO& io = ImGui::GetIO();
        // ImGui needs the display size and a time step above zero before NewFrame.
        io.DisplaySize = displaySize;
        io.DeltaTime = 1.0f / 60.0f;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        workspace::ActionQueue queue{};
        {
            // The mark lives for this block only, so the GL drawing below runs outside it; the
            // queue is declared before the block to outlast it.
            const tavrin::platform::OwnCodeOnWindowThread mark;  // the program's own code: its frame
            queue = workspace::DrawWorkspaceFrame(snapshot, ui, &state, operations);
        }
        // Closes the frame and builds the draw data that GetDrawData hands to the GL backend
        // below.
        ImGui::Render();
        glViewport(0, 0, kWidth, kHeight);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        return queue;
    }
};

struct Case {
    const char* name;
    const workspace::AssistOperations* operations;
    bool windowDrawn;
    int32_t queued;      // requests in the frame's queue
    int32_t cardsLeft;
};

// Both rows start from the same open window and the same automatic card, so the operations pointer
// alone decides the outcome.
TEST_F(AssistWiring, TheShellLendsTheWindowAndTheAutomaticProposals) {
    const Case kCases[] = {
        {"lent by the shell", &kAssistOperations, true, 1, 0},
        {"not lent", nullptr, false, 0, 1},
    };
    for (const Case& c : kCases) {
        auto snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
        std::memset(snapshot.get(), 0, sizeof *snapshot);
        workspace::WorkspaceUiState ui = workspace::MakeDefaultWorkspaceUiState();
        workspace::SetToolWindowOpen(ui, workspace::ToolWindow_MissionAssist, true);

        auto state = std::make_unique<assist::AssistState>();
        assist::InitAssistState(*state);
        const workspace::ActionRequest request = workspace::MakeActionRequest(workspace::ActionId_StartRecording);
        // Risk setting 21: every class automatic.
        state->cards[0] = assist::BuildActionPlan(1, "", &request, 1, state->context, assist::DecodeAssistPolicy(21, 0));
        // The card is written straight into the array, so the count has to be set by hand.
        state->cardCount = 1;
        // A card that was not automatic could leave the queue empty for another reason, so the
        // case rests on this.
        ASSERT_EQ(state->cards[0].permission, assist::ActionPermission_Automatic) << c.name;

        const workspace::ActionQueue queue = Frame(*snapshot, ui, *state, c.operations);

        // Both rows share one ImGui context, which keeps the window the first row made; Active
        // tells whether this frame drew it.
        const ImGuiWindow* window = ImGui::FindWindowByName("##workspace_window_8");
        EXPECT_EQ(window != nullptr && window->Active, c.windowDrawn) << c.name;
        EXPECT_EQ(queue.count, c.queued) << c.name;
        // The proposal is in one place only: lent, it moves from the card to the queue (1 queued,
        // 0 left); not lent, it stays a card (0 and 1).
        EXPECT_EQ(state->cardCount, c.cardsLeft) << c.name;
        if (c.queued > 0) {
            EXPECT_EQ(queue.requests[0].action, workspace::ActionId_StartRecording) << c.name;
        }
    }
}

}  // namespace
}  // namespace tavrin::app
