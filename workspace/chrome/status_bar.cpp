/*
 * Draws a bottom bar in which messages run from the left and a shortcut reminder sits at the
 * right. DrawStatusBar places the reminder first, because its left edge limits both the status
 * sentence and the strip of minimised windows. The messages then follow one another with SameLine,
 * and those that don't apply take no room. UpdateStatusLineMemory keeps the last sentence and the
 * time it changed in uiState between frames, so it has to be called with a clock that carries on
 * from frame to frame.
 */
#include "workspace/chrome/status_bar.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <imgui.h>

#include "engine/core/text_field.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/settings_file.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"

namespace tavrin::workspace {

bool UpdateStatusLineMemory(StatusLineMemory& memory, const char* statusText, bool standing, double now) {
    const char* text = statusText ? statusText : "";
    // Compares no more than the buffer can hold, so a sentence too long to store whole does not
    // count as changed on each frame and restart its time. Repeating the same sentence does not
    // restart it either.
    if (std::strncmp(memory.text, text, sizeof memory.text - 1) != 0) {
        engine::core::CopyTextField(memory.text, sizeof memory.text, text);
        memory.changedAt = now;
    }
    // A sentence that changed at 100.0 shows until just before 115.0. An empty or null text hides
    // the line even when standing is set.
    return memory.text[0] != '\0' && (standing || now - memory.changedAt < kStatusLineSeconds);
}

// Expects to be called while runs are unwritten: with both counts at zero it still writes a
// sentence, the one about the history. One run and two removals give "1 run and 2 removals not yet
// saved."
void FormatRunsUnwritten(const WorkspaceUiState& state, char* out, size_t size) {
    const int32_t runs = state.unwrittenRunCount, removals = state.unwrittenRemovalCount;
    if (runs > 0 && removals > 0)
        std::snprintf(out, size, "%d run%s and %d removal%s not yet saved.", runs, runs == 1 ? "" : "s", removals,
                      removals == 1 ? "" : "s");
    else if (runs > 0) std::snprintf(out, size, "%d run%s not yet saved.", runs, runs == 1 ? "" : "s");
    else if (removals > 0)
        std::snprintf(out, size, "%d run removal%s not yet saved.", removals, removals == 1 ? "" : "s");
    else std::snprintf(out, size, "The run history is not yet saved.");  // a new sequence version alone
}

float StatusReminderLeft(float barWidth, float reminderWidth) {
    // A bar of 1000 and a reminder of 300 give 688; a bar of 250 would give -62 and is held at 0.
    const float left = barWidth - reminderWidth - 12.0f;
    return left < 0.0f ? 0.0f : left;
}

void DrawStatusBar(const WorkspaceSnapshot& snapshot, WorkspaceUiState& uiState, float viewportWidth,
                   float viewportHeight) {
    const bool dark = ui::IsDarkTheme();
    const ImVec4 background = dark ? ImVec4(0.012f, 0.018f, 0.024f, 1) : ImVec4(0.031f, 0.031f, 0.031f, 1);
    const ImVec4 pausedColor = dark ? ImVec4(0.58f, 0.63f, 0.68f, 1) : ImVec4(0.478f, 0.478f, 0.447f, 1);
    const ImVec4 runningColor = {0.784f, 0.573f, 0.165f, 1};
    const ImVec4 nameColor = dark ? ImVec4(0.88f, 0.93f, 0.96f, 0.82f) : ImVec4(0.957f, 0.949f, 0.933f, 0.82f);
    const ImVec4 reminderColor = dark ? ImVec4(0.88f, 0.93f, 0.96f, 0.72f) : ImVec4(0.957f, 0.949f, 0.933f, 0.72f);

    ImGui::SetNextWindowPos({0.0f, viewportHeight - kStatusBarHeight}, ImGuiCond_Always);
    ImGui::SetNextWindowSize({viewportWidth, kStatusBarHeight}, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(1.0f);
    // Pushed before Begin, which reads them, and popped after End.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {10.0f, 3.0f});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, background);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNavFocus;
    if (ImGui::Begin("##tavrin_status_bar", nullptr, flags)) {
        char reminder[192];
        std::snprintf(reminder, sizeof reminder, "F1 HELP   \xC2\xB7   CTRL+N NEW   \xC2\xB7   CTRL+O OPEN");
        // Measured in the mono font, as DrawMonoText draws it; another font would put the right
        // edge off.
        const bool pushed = ui::PushUiFont(ui::GetUiFonts().mono);
        const ImVec2 reminderSize = ImGui::CalcTextSize(reminder);
        ui::PopUiFont(pushed);
        const float reminderLeft = StatusReminderLeft(ImGui::GetWindowWidth(), reminderSize.x);
        ImGui::SetCursorPos({reminderLeft, 6.0f});
        ui::DrawMonoText(reminder, reminderColor);

        // Back to the left edge: the messages start here although the reminder was submitted
        // first.
        ImGui::SetCursorPos({10.0f, 6.0f});
        ImGui::TextColored(snapshot.paused ? pausedColor : runningColor, "%s", snapshot.paused ? "PAUSED" : "RUNNING");
        ImGui::SameLine();
        ImGui::TextColored(nameColor, "%s", snapshot.missionName);
        if (uiState.stopReason[0] != '\0') {
            ImGui::SameLine(0.0f, 16.0f);
            ImGui::TextColored(ui::WarningColor(1.0f), "%s", uiState.stopReason);
        }
        // Runs the runs file lacks are said while it stands, shortly; the write's whole sentence on hover.
        if (uiState.runsUnwritten) {
            ImGui::SameLine(0.0f, 16.0f);
            char said[96];
            FormatRunsUnwritten(uiState, said, sizeof said);
            ImGui::TextColored(ui::WarningColor(1.0f), "%s", said);
            // The full sentence is built only under the mouse, which spares a string on other
            // frames. The last argument turns off clipping, so the item's whole rectangle counts.
            if (ImGui::IsMouseHoveringRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), false)) {
                const std::string whole = std::string(said) + " " + uiState.runsUnwrittenWhy;
                ui::ShowWholeOnHover(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), said, whole.c_str());
            }
        }
        // So is a save of the settings file that failed (the layout and recent missions wait for the next).
        const std::string& unsaved = ui::UnsavedSettingsSentence();
        if (!unsaved.empty()) {
            ImGui::SameLine(0.0f, 16.0f);
            const std::string said = kSettingsUnsavedWords;
            ImGui::TextColored(ui::WarningColor(1.0f), "%s", said.c_str());
            ui::ShowWholeOnHover(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), said, unsaved.c_str());
        }
        if (UpdateStatusLineMemory(uiState.statusLine, uiState.statusText, uiState.statusStanding, ImGui::GetTime())) {
            ImGui::SameLine(0.0f, 16.0f);
            // Kinds other than failure take the success colour.
            const ImVec4 tone = uiState.statusKind == StatusKind_Failure ? ui::DangerColor(1.0f) : ui::SuccessColor(1.0f);
            // A sentence longer than the room before the shortcuts is cut there and shown whole on hover.
            const float room = reminderLeft - 16.0f - ImGui::GetCursorPosX();
            std::string shown;
            // The room ends 16 pixels short of the reminder: with the reminder at 688 and the
            // cursor at 300, 688 - 16 - 300 = 372 remain. The cut is measured in the font in
            // force, the one TextColored draws with.
            ui::EllipsizeInPushedFont(shown, uiState.statusLine.text, room);
            ImGui::TextColored(tone, "%s", shown.c_str());
            // Takes the remembered text, the same one the cut was made from.
            ui::ShowWholeOnHover(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), shown, uiState.statusLine.text);
        }
        ImGui::SameLine();
        const float left = ImGui::GetCursorScreenPos().x + 16.0f;
        const float top = ImGui::GetWindowPos().y + 3.0f;
        // left is a screen position while reminderLeft counts from the window's edge, so the
        // window's x is taken off before subtracting. With the window at x 0, left at 400 and the
        // reminder at 688, the strip gets 272.
        const float width = reminderLeft - 16.0f - (left - ImGui::GetWindowPos().x);
        DrawMinimizedWindows(uiState, left, top, width);
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

}  // namespace tavrin::workspace
