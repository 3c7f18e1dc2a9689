#include "workspace/core/runs_leave_prompt.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "ui/kit_controls.h"
#include "ui/palette.h"

namespace tavrin::workspace {
namespace {

// The title is the visible text; the "###" part keeps one window whichever form (and title) it takes.
constexpr const char* kTitle = "Leaving the Mission###workspace_runs_leave";
constexpr const char* kTitleId = "###workspace_runs_leave";

// What the box says of a write that did not end as asked: its heading, muted, then the reason, whole,
// as a warning, and room before the buttons.
void DrawHeadingAndReason(const char* heading, const char* why) {
    ImGui::PushStyleColor(ImGuiCol_Text, ui::MutedTextColor());
    ImGui::TextUnformatted(heading);
    ImGui::PopStyleColor();
    if (why != nullptr && why[0] != '\0') {
        ImGui::Spacing();
        ImGui::PushStyleColor(ImGuiCol_Text, ui::WarningColor(1.0f));
        ImGui::TextUnformatted(why);
        ImGui::PopStyleColor();
    }
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
}

}  // namespace

int32_t DrawRunsLeavePrompt(int32_t shown, const char* why, const char* title) {
    const std::string named = title != nullptr ? std::string(title) + kTitleId : std::string(kTitle);
    if (!ImGui::IsPopupOpen(named.c_str())) ImGui::OpenPopup(named.c_str());
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.5f),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowBgAlpha(1.0f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
    int32_t answer = RunsLeaveAnswer_None;
    // No close box: the runs are written, or the engineer says to leave without them.
    if (!ImGui::BeginPopupModal(named.c_str(), nullptr, flags)) return answer;
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420.0f);
    const bool overdue = shown == RunsLeaveShown_Overdue || shown == RunsLeaveShown_OverdueRuns ||
                         shown == RunsLeaveShown_OverdueRunsRead;
    const bool left = shown == RunsLeaveShown_LeftToDisk || shown == RunsLeaveShown_LeftToProgram;
    if (shown != RunsLeaveShown_Failed && !overdue && !left) {
        ImGui::PushStyleColor(ImGuiCol_Text, ui::MutedTextColor());
        ImGui::TextUnformatted(shown == RunsLeaveShown_WaitingForLock  ? kRunsLeaveWaiting
                               : shown == RunsLeaveShown_SavingMission ? kRunsLeaveSavingMission
                               : shown == RunsLeaveShown_WritingExport ? kRunsLeaveWritingExport
                               : shown == RunsLeaveShown_ReadingRuns   ? kRunsLeaveReadingRuns
                                                                       : kRunsLeaveSaving);
        if (why != nullptr && why[0] != '\0') ImGui::TextUnformatted(why);
        ImGui::PopStyleColor();
        ImGui::PopTextWrapPos();
        ImGui::EndPopup();
        return answer;
    }
    if (shown == RunsLeaveShown_LeftToDisk || shown == RunsLeaveShown_LeftToProgram) {
        DrawHeadingAndReason(shown == RunsLeaveShown_LeftToProgram ? kRunsLeaveLeftToProgram : kRunsLeaveLeftToDisk, why);
        ImGui::EndPopup();
        return answer;
    }
    if (overdue) {
        // The heading names what the disk has not finished, the reason what quitting may not keep.
        DrawHeadingAndReason(shown == RunsLeaveShown_OverdueRuns       ? kRunsLeaveOverdueRuns
                             : shown == RunsLeaveShown_OverdueRunsRead ? kRunsLeaveOverdueRunsRead
                                                                       : kRunsLeaveOverdue,
                             why);
        if (ui::DrawToggleButton(kRunsLeaveQuitWithoutWaiting, true, ImVec2(180.0f, 28.0f)))
            answer = RunsLeaveAnswer_QuitWithoutWaiting;
        ImGui::EndPopup();
        return answer;
    }
    DrawHeadingAndReason(kRunsLeaveFailed, why);
    if (ui::DrawToggleButton(kRunsLeaveTryAgain, true, ImVec2(140.0f, 28.0f))) answer = RunsLeaveAnswer_TryAgain;
    ImGui::SameLine();
    if (ui::DrawToggleButton(kRunsLeaveWithout, false, ImVec2(160.0f, 28.0f))) answer = RunsLeaveAnswer_LeaveWithout;
    ImGui::EndPopup();
    return answer;
}

void CloseRunsLeavePrompt() {
    // A modal left open would keep blocking the next screen's windows: it is closed, not just left out.
    ImGuiContext& context = *ImGui::GetCurrentContext();
    const ImGuiID id = ImGui::GetID(kTitle);
    for (int level = 0; level < context.OpenPopupStack.Size; ++level) {
        if (context.OpenPopupStack[level].PopupId != id) continue;
        ImGui::ClosePopupToLevel(level, true);
        return;
    }
}

}  // namespace tavrin::workspace
