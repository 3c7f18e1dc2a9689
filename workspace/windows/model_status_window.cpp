/*
 * Draws two windows straight from the frame's snapshot: one lists status, capability levels,
 * scenario realism and validation checks, the other a timeline of events. Each draw function fills
 * its window only when BeginWorkspaceWindow returns true, but calls EndWorkspaceWindow either way.
 * Level colours come from a function that is given the theme as an argument, with a thin wrapper
 * that looks up the current theme.
 */
#include "workspace/windows/model_status_window.h"

#include <algorithm>

#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/data_window_style.h"

namespace tavrin::workspace {

// Level 0 and any number outside 1 to 3 fall to the grey default, so an unexpected level still
// draws.
ImVec4 CapabilityLevelColourFor(int32_t level, float alpha, bool dark) {
    switch (level) {
    case 1: return dark ? ImVec4(0.86f, 0.70f, 0.32f, alpha) : ImVec4(0.184f, 0.435f, 0.561f, alpha);
    case 2: return dark ? ImVec4(0.37f, 0.86f, 0.52f, alpha) : ImVec4(0.118f, 0.557f, 0.306f, alpha);
    case 3: return dark ? ImVec4(0.24f, 0.70f, 0.46f, alpha) : ImVec4(0.063f, 0.439f, 0.290f, alpha);
    default: return dark ? ImVec4(0.42f, 0.48f, 0.54f, alpha) : ImVec4(0.478f, 0.478f, 0.447f, alpha);
    }
}

void CapabilityLevelColour(ImVec4& colour, int32_t level, float alpha) {
    colour = CapabilityLevelColourFor(level, alpha, ui::IsDarkTheme());
}

void DrawModelStatusWindow(ToolWindowContext& context) {
    if (BeginWorkspaceWindow(context, ToolWindow_ValidationCenter)) {
        const WorkspaceSnapshot& s = *context.snapshot;
        ui::DrawKeyValueRow("Status", s.evidenceBadge, ui::WarningColor(1.0f));
        ui::DrawKeyValueRow("Model", s.modelLabel, StrongTextColor());
        ui::DrawKeyValueRow("Clock", s.clockText, StrongTextColor());

        ui::DrawSectionTitle("Capabilities");
        for (const CapabilityRow& row : kCapabilityRows) {
            // The table is in display order, so the index is not the line's position: "Sun and
            // Moon" is the sixth line but reads slot 3. The largest index is 18, so the level
            // array needs at least 19 entries.
            const int32_t level = s.capabilityLevels[row.index];
            ImVec4 colour;
            CapabilityLevelColour(colour, level, 1.0f);
            ui::DrawKeyValueRow(row.label, CapabilityLevelName(level), colour);
        }

        ui::DrawSectionTitle("Scenario");
        if (s.realWorldDefaults) {
            ui::DrawKeyValueRow("Scenario Realism", "Real-World Defaults", ui::SuccessColor(1.0f));
        } else {
            ui::DrawKeyValueRow("Scenario Realism", "Custom", ui::WarningColor(1.0f));
            if (s.realismNote[0] != '\0') {
                // Position 0 wraps at the window's content edge; the matching pop keeps the wrap
                // from reaching later text.
                ImGui::PushTextWrapPos(0.0f);
                ImGui::TextColored(ui::MutedTextColor(), "%s", s.realismNote);
                ImGui::PopTextWrapPos();
            }
        }

        ui::DrawSectionTitle("Checks");
        for (int32_t i = 0; i < s.objectCount; ++i) {
            const WorkspaceObjectRow& row = s.objects[i];
            // Checks are picked by category, not by the group text that the object browser
            // matches.
            if (row.category != ObjectCategory_Validation) continue;
            char title[128];
            ui::JoinIconLabel(title, sizeof title, CategoryIcon(row.category), row.name);
            ImGui::TextColored(ui::GoldColor(1.0f), "%s", title);
            ImGui::PushTextWrapPos(0.0f);
            ImGui::TextColored(ui::MutedTextColor(), "%s", row.description[0] ? row.description : "No validation summary");
            ImGui::PopTextWrapPos();
            if (row.stateText[0] != '\0') ui::DrawKeyValueRow("Scope", row.stateText, ui::WarningColor(1.0f));
        }
    }
    EndWorkspaceWindow();
}

void DrawEventLogWindow(ToolWindowContext& context) {
    if (BeginWorkspaceWindow(context, ToolWindow_EventLog)) {
        const WorkspaceSnapshot& s = *context.snapshot;
        const ui::UiFontSet& fonts = ui::GetUiFonts();
        float column = 0.0f;
        {
            // CalcTextSize measures with the current font, so the mono font has to be pushed while
            // the widest clock text is sought.
            const bool pushed = ui::PushUiFont(fonts.mono);
            for (int32_t i = 0; i < s.eventCount; ++i) column = std::max(column, ImGui::CalcTextSize(s.events[i].clockText).x);
            ui::PopUiFont(pushed);
        }
        const float contentStart = ImGui::GetCursorPosX();
        for (int32_t i = 0; i < s.eventCount; ++i) {
            const TimelineEntry& event = s.events[i];
            ImGui::PushID(i);
            ui::DrawMonoText(event.clockText, ui::StatusToneColor(event.state, 1.0f));
            // SameLine counts from the window's left edge, hence the added content start: with a
            // start of 8 and a widest clock of 60, every title begins at 80.
            ImGui::SameLine(contentStart + column + 12.0f);
            char title[128];
            ui::JoinIconLabel(title, sizeof title, EventKindIcon(event.kind), event.title);
            ImGui::TextColored(StrongTextColor(), "%s", title);
            // The detail takes its own line below, back at the left edge of the content.
            if (event.detail[0] != '\0') ImGui::TextColored(ui::MutedTextColor(), "%s", event.detail);
            ImGui::PopID();
        }
    }
    EndWorkspaceWindow();
}

}  // namespace tavrin::workspace
