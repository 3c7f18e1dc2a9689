/*
 * Asks whether to save, discard or stay before the mission is left, and turns the reply into UI
 * state and action requests. DrawExitPrompt draws the window while exitPromptOpen is set and
 * gathers at most one button answer per frame. AnswerExitPrompt applies it, and nothing is saved
 * or left here: the request only goes into the queue. quitAfterLeaving and leaveReason choose the
 * wording.
 */
#include "workspace/core/exit_prompt.h"

#include <imgui.h>

#include "ui/action_items.h"
#include "ui/kit_controls.h"
#include "ui/palette.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_actions.h"

namespace tavrin::workspace {

const char* ExitPromptTitle(bool quitting) { return quitting ? "Exit Tavrin" : "Return to Launcher"; }

// The quitting form ignores the reason; an unknown reason gets the launcher's question.
const char* ExitPromptQuestion(bool quitting, int32_t leaveReason) {
    if (quitting) return "Close Tavrin? Save the mission to take it up again where it stands.";
    switch (leaveReason) {
    case LeaveReason_NewMission:
        return "Leave this mission to start a new one? Save it to take it up again where it stands.";
    case LeaveReason_OpenScenario:
        return "Leave this mission to open another? Save it to take it up again where it stands.";
    default:
        return "Leave the mission and return to the Mission Launcher? Save it to take it up again where it stands.";
    }
}

const char* ExitPromptSaveLabel(bool quitting) { return quitting ? "Save & Quit" : "Save & Exit"; }

const char* ExitPromptDiscardLabel(bool quitting) { return quitting ? "Discard & Quit" : "Discard & Exit"; }

// Puts back the plain state, so that a later leave does not inherit this one's quitting form or
// reason.
void CancelExitPrompt(WorkspaceUiState& uiState) {
    uiState.exitPromptOpen = false;
    uiState.exitPromptClosedAgain = false;
    uiState.quitAfterLeaving = false;
    uiState.leaveReason = LeaveReason_Launcher;
}

// Save and Discard keep quitAfterLeaving and leaveReason, because the leaving they describe is
// still to come. An unknown answer clears only the closed-again note.
void AnswerExitPrompt(WorkspaceUiState& uiState, ActionQueue& queue, int32_t answer) {
    uiState.exitPromptClosedAgain = false;  // said of this showing of the prompt only
    switch (answer) {
    case ExitPromptAnswer_Save:
        PushActionRequest(queue, MakeActionRequest(ActionId_SaveAndLeave));
        uiState.exitPromptOpen = false;
        break;
    case ExitPromptAnswer_Discard:
        PushActionRequest(queue, MakeActionRequest(ActionId_LeaveWithoutSaving));
        uiState.exitPromptOpen = false;
        break;
    case ExitPromptAnswer_Cancel: CancelExitPrompt(uiState); break;
    case ExitPromptAnswer_CloseBox:
        // Closing the prompt is declining it: a quit form left behind would make the next plain
        // leave (Save & Return to Launcher, Save Scenario) quit the program instead.
        uiState.exitPromptOpen = false;
        uiState.quitAfterLeaving = false;
        uiState.leaveReason = LeaveReason_Launcher;
        break;
    default: break;
    }
}

void DrawExitPrompt(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, ActionQueue& queue) {
    if (!uiState.exitPromptOpen) {
        // Keeps the note from carrying over to the next showing.
        uiState.exitPromptClosedAgain = false;
        return;
    }
    // Read once, so the title, question and buttons agree within the frame.
    const bool quitting = uiState.quitAfterLeaving;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // Placed by its middle every frame, so it stays centred while its size follows the text.
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowBgAlpha(1.0f);
    bool open = true;
    // The title is the visible text; the "###" part keeps one window whichever form it takes.
    const char* title = quitting ? "Exit Tavrin###workspace_exit_prompt" : "Return to Launcher###workspace_exit_prompt";
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings;
    if (ui::KitBeginWindow(title, &open, flags)) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420.0f);
        ImGui::PushStyleColor(ImGuiCol_Text, ui::MutedTextColor());
        ImGui::TextUnformatted(ExitPromptQuestion(quitting, uiState.leaveReason));
        ImGui::PopStyleColor();
        ImGui::PopTextWrapPos();
        ImGui::Spacing();

        // -1 means no button was pressed, as Save is already 0.
        int32_t answer = -1;
        if (ui::DrawToggleButton(ExitPromptSaveLabel(quitting), true, ImVec2(140.0f, 28.0f))) {
            answer = ExitPromptAnswer_Save;
        }
        // IsItemHovered asks about the last item drawn, so this must stay between the Save button
        // and the next one.
        if (snapshot.canSaveScenario && ImGui::IsItemHovered()) ui::ShowTooltip(kExitPromptSaveHint);
        ImGui::SameLine();
        if (ui::DrawToggleButton(ExitPromptDiscardLabel(quitting), false, ImVec2(140.0f, 28.0f))) {
            answer = ExitPromptAnswer_Discard;
        }
        ImGui::SameLine();
        if (ui::DrawToggleButton("Cancel", false, ImVec2(100.0f, 28.0f))) answer = ExitPromptAnswer_Cancel;

        // Shown on the quitting form only, since its text names that form's Discard & Quit button.
        if (uiState.exitPromptClosedAgain && quitting) {
            ImGui::Spacing();
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420.0f);
            ImGui::PushStyleColor(ImGuiCol_Text, ui::WarningColor(1.0f));
            ImGui::TextUnformatted(kExitPromptClosedAgain);
            ImGui::PopStyleColor();
            ImGui::PopTextWrapPos();
        }
        // Shows the message of a save inside the prompt, coloured by whether it succeeded.
        if (uiState.saveMessage[0] != '\0') {
            ImGui::Spacing();
            ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420.0f);
            ImGui::PushStyleColor(ImGuiCol_Text, uiState.saved ? ui::SuccessColor(1.0f) : ui::WarningColor(1.0f));
            ImGui::TextUnformatted(uiState.saveMessage);
            ImGui::PopStyleColor();
            ImGui::PopTextWrapPos();
        }
        // Applied after all the texts are drawn, so the state does not change halfway through the
        // window.
        if (answer >= 0) AnswerExitPrompt(uiState, queue, answer);
    }
    // ImGui needs End for every begun window, even when Begin returned false.
    ImGui::End();
    // A button answer has already cleared exitPromptOpen, so the close box cannot answer a second
    // time in the same frame and undo the quitting form.
    if (!open && uiState.exitPromptOpen) AnswerExitPrompt(uiState, queue, ExitPromptAnswer_CloseBox);
}

}  // namespace tavrin::workspace
