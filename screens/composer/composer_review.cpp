// Step 5: the review of the draft with the READY TO CREATE card, and the create-mission dialog.
#include <algorithm>
#include <string>
#include <vector>

#include "screens/composer/composer_checks.h"
#include "screens/composer/composer_controls.h"
#include "screens/composer/composer_steps.h"
#include "screens/composer/composer_texts.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::screens::composer {

using namespace ui;

namespace {

constexpr const char* kNeedsRootTooltip = kNeedsRootSentence;

// Key, value and note on one line, centred on the height of "X"; a value or note too long for the row
// is cut with an ellipsis and shows whole on hover. A note that names a value to mend is red.
// The value keeps at least 60 % of the room when a note follows it.
float ValueRoom(float width, float valueOffset, const ReviewRow& row) {
    const float room = std::max(0.0f, width - valueOffset - 10.0f);
    return row.note.empty() ? room : room * 0.6f;
}

// Key and value, centred on the height of "X"; returns the y of the line and the value's drawn width.
float DrawRowHead(float x, float top, float width, float height, float valueOffset, const ReviewRow& row,
                  float& valueWidth) {
    const UiFontSet& fonts = GetKitFonts();
    ImVec2 size{};
    MeasureText(size, "X", fonts.dense, 12.0f);
    const float textY = top + (height - size.y) * 0.5f;
    DrawTextAt({x + 10.0f, textY}, row.key, GetKitColor(KitColor_DisabledText), fonts.dense, 12.0f);
    valueWidth = DrawFittedText({x + valueOffset, textY}, ValueRoom(width, valueOffset, row), row.value.c_str(),
                                GetKitColor(KitColor_StrongText), fonts.bold, 12.0f);
    return textY;
}

ImVec4 NoteColour(const ReviewRow& row) { return row.problem ? DangerColor(1.0f) : GetKitColor(KitColor_MutedText); }

void DrawRowTexts(float x, float top, float width, float height, float valueOffset, const ReviewRow& row) {
    float valueWidth = 0.0f;
    const float textY = DrawRowHead(x, top, width, height, valueOffset, row, valueWidth);
    const float noteX = x + valueOffset + valueWidth + 16.0f;
    DrawFittedText({noteX, textY}, x + width - 10.0f - noteX, row.note.c_str(), NoteColour(row), GetKitFonts().mono,
                   12.0f);
}

// A note laid out in `room`: on each line as many of its " · " parts as fit whole; a part wider than
// the room alone is cut with an ellipsis.
std::vector<std::string> NoteLines(const std::string& note, float room) {
    static const char kSeparator[] = " \xC2\xB7 ";
    ImFont* mono = GetKitFonts().mono;
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < note.size()) {
        const std::string rest = note.substr(from);
        std::string line;
        FitLeadingParts(line, rest.c_str(), kSeparator, room, mono, FontScale(mono, 12.0f));
        if (line.empty()) {
            const std::string part = rest.substr(0, rest.find(kSeparator));
            EllipsizeText(line, part.c_str(), room, mono, 12.0f);
            lines.push_back(line);
            from += part.size();
        } else {
            lines.push_back(line);
            from += line.size();
        }
        if (note.compare(from, sizeof kSeparator - 1, kSeparator) == 0) from += sizeof kSeparator - 1;
    }
    return lines;
}

// One row of the review; a note too long for one line goes on as many as it needs beside the value,
// and the row grows to hold them, so every change stays readable. Returns the row's height.
float DrawReviewRow(float x, float y, float width, float height, const ReviewRow& row) {
    constexpr float kValueOffset = 130.0f;
    const UiFontSet& fonts = GetKitFonts();
    std::string value;
    EllipsizeText(value, row.value.c_str(), ValueRoom(width, kValueOffset, row), fonts.bold, 12.0f);
    ImVec2 valueSize{};
    MeasureText(valueSize, value.c_str(), fonts.bold, 12.0f);
    const float noteX = x + kValueOffset + valueSize.x + 16.0f;
    const std::vector<std::string> lines = NoteLines(row.note, std::max(0.0f, x + width - 10.0f - noteX));
    const float line = ScaledLineHeight(12.0f);
    if (lines.size() > 1) height = std::max(height, static_cast<float>(lines.size()) * line + 16.0f);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, {x, y}, {x + width, y + height}, GetKitColor(KitColor_Window), 3.0f);
    StrokeRect(drawList, {x, y}, {x + width, y + height}, GetKitColor(KitColor_Border), 3.0f);
    if (lines.size() <= 1) {
        DrawRowTexts(x, y, width, height, kValueOffset, row);
        return height;
    }
    float valueWidth = 0.0f;
    DrawRowHead(x, y, width, height, kValueOffset, row, valueWidth);
    const float noteTop = y + (height - static_cast<float>(lines.size()) * line) * 0.5f;
    for (size_t i = 0; i < lines.size(); ++i)
        DrawTextAt({noteX, noteTop + static_cast<float>(i) * line}, lines[i].c_str(), NoteColour(row), fonts.mono, 12.0f);
    return height;
}

}  // namespace

float DrawReviewStep(ComposerScreenState& state, ScenarioDescription& draft, const PageLayout& layout) {
    const float width = std::clamp(layout.width - 320.0f - 36.0f, 360.0f, 700.0f);
    state.reviewRowHeight = (layout.bottom - 16.0f) - (layout.top + 116.0f) >= 430.0f ? 52.0f : 44.0f;
    DrawLabelAt(layout.left, layout.top + 116.0f, "CONFIGURATION");
    float y = layout.top + 116.0f + SpacingUnit() + 8.0f;
    ReviewRow rows[kReviewRowCount];
    BuildReviewRows(draft, rows);
    for (const ReviewRow& row : rows) y += DrawReviewRow(layout.left, y, width, state.reviewRowHeight, row) + 4.0f;
    const float rowsEnd = y;

    const float cardX = layout.right - 320.0f, cardY = layout.top + 116.0f;
    const float cardBottom = std::max(cardY, layout.bottom - 16.0f);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, {cardX, cardY}, {cardX + 320.0f, cardBottom}, GetKitColor(KitColor_Window), 3.0f);
    StrokeRect(drawList, {cardX, cardY}, {cardX + 320.0f, cardBottom}, GetKitColor(KitColor_Border), 3.0f);
    const std::vector<std::string> problems = DraftCreateProblems(state, draft);
    const bool valid = problems.empty();
    const bool onlyNeedsRoot = problems.size() == 1 && problems.front() == kNeedsRootTooltip;
    AddSizedText(drawList, {cardX + 16.0f, cardY + 16.0f}, ReviewCardTitle(problems),
                 GetKitColor(KitColor_StrongText), 16.0f);
    const UiFontSet& fonts = GetKitFonts();
    const float statusY = cardY + 16.0f + ScaledLineHeight(16.0f) + 6.0f;
    DrawTextAt({cardX + 16.0f, statusY}, ReviewStatusText(state, draft).c_str(),
               valid ? kGold : (onlyNeedsRoot ? WarningColor(1.0f) : DangerColor(1.0f)), fonts.mono, 12.0f);
    const float dividerY = statusY + ScaledLineHeight(12.0f) + 14.0f;
    DrawDivider(drawList, cardX + 16.0f, cardX + 16.0f + 288.0f, dividerY);
    float cy = dividerY + 15.0f;
    // Every value out of range, and parents in a circle, are named here in red, one under another, so
    // that two bad fields are mended in one visit.
    if (!valid && !onlyNeedsRoot) {
        for (const std::string& problem : problems)
            cy += DrawNoteText(cardX + 16.0f, cy, 288.0f, problem.c_str(), DangerColor(1.0f)) + 6.0f;
        cy += 8.0f;
    } else {
        cy += DrawNoteText(cardX + 16.0f, cy, 288.0f,
                           "Tavrin will instantiate the selected catalog bodies and vehicle defaults, then open the "
                           "mission workspace with the configured models.",
                           GetKitColor(KitColor_MutedText)) + 14.0f;
    }
    const std::string refusal = DraftCreateRefusal(problems);
    ImGui::BeginDisabled(!valid);
    if (DrawStyledButton("##review_create", {cardX + 16.0f, cy}, {288.0f, 42.0f}, "CREATE MISSION", 0, true))
        state.createModalOpen = true;
    ImGui::EndDisabled();
    if (!valid && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", refusal.c_str());
    cy += 52.0f;
    if (DrawStyledButton("##review_edit_models", {cardX + 16.0f, cy}, {288.0f, 38.0f}, "EDIT MODELS", 1, true))
        state.step = ComposerStep_Models;
    return std::max(cy + 38.0f + 24.0f, rowsEnd);
}

void DrawCreateMissionModal(ComposerScreenState& state, const ScenarioDescription& draft, bool& confirmed) {
    confirmed = false;
    const ImVec2 size{660.0f, 500.0f};
    ImVec2 at{};
    if (BeginComposerDialog("##create_mission_modal", size, at)) {
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        const UiFontSet& fonts = GetKitFonts();
        const float x = at.x + 24.0f, w = 612.0f;
        float y = at.y + 24.0f;
        DrawTextAt({x, y}, "MISSION WORKSPACE", GetKitColor(KitColor_DisabledText), fonts.mono, 12.0f);
        y += ScaledLineHeight(12.0f) + 8.0f;
        AddSizedText(drawList, {x, y}, "Create mission workspace?", GetKitColor(KitColor_StrongText), 24.0f);
        y += ScaledLineHeight(24.0f) + 10.0f;
        y += DrawWrappedText({x, y}, w,
                             "Tavrin will instantiate the selected bodies and vehicle defaults, apply the configured "
                             "models, and open the engineering workspace.",
                             GetKitColor(KitColor_MutedText), fonts.dense, 14.0f, 1.35f);
        y += 14.0f;
        DrawDivider(drawList, x, x + w, y);
        y += 15.0f;
        ReviewRow rows[kCreateDialogRowCount];
        BuildCreateDialogRows(draft, rows);
        for (const ReviewRow& row : rows) {
            FillRect(drawList, {x, y}, {x + w, y + 42.0f}, GetKitColor(KitColor_Window), 0.0f);
            DrawRowTexts(x, y, w, 42.0f, 110.0f, row);
            y += 46.0f;
        }
        y += 6.0f - 4.0f;  // 6 px below the last row's bottom
        DrawNoteText(x, y, w, "This does not start simulation. You can review and edit the mission after creation.",
                     GetKitColor(KitColor_DisabledText));
        const float buttonsY = at.y + size.y - 24.0f - 38.0f;
        ImVec2 confirmSize{}, cancelSize{};
        MeasureText(confirmSize, "CREATE WORKSPACE", fonts.bold, 12.0f);
        MeasureText(cancelSize, "CANCEL", fonts.bold, 12.0f);
        const float confirmWidth = confirmSize.x + 32.0f, cancelWidth = cancelSize.x + 32.0f;
        const float confirmX = x + w - confirmWidth;
        const bool confirm = DrawStyledButton("##modal_confirm", {confirmX, buttonsY}, {confirmWidth, 38.0f},
                                              "CREATE WORKSPACE", 0, true);
        const bool cancel = DrawStyledButton("##modal_cancel", {confirmX - 10.0f - cancelWidth, buttonsY},
                                             {cancelWidth, 38.0f}, "CANCEL", 3, true);
        if (cancel) state.createModalOpen = false;
        if (confirm) {
            state.createModalOpen = false;
            confirmed = true;
        }
    }
    EndComposerDialog();
}

}  // namespace tavrin::screens::composer
