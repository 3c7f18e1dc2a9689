/*
 * Draws the Composer's captioned inputs, rows, boxes and dialog frame at absolute screen positions
 * the caller works out. A field function puts the caption at y, the input 6 px under the caption's
 * line and any refusal or hint below that, then hands back a bottom edge, so a step stacks its
 * controls by feeding one result into the next y. The field style is on just for the input and is
 * popped before the texts under it are drawn. Nothing is remembered between calls: values, flags
 * and buffers belong to the caller and are changed in place.
 */
#include "screens/composer/composer_controls.h"

#include <cstdio>
#include <string>

#include "screens/composer/composer_checks.h"
#include "screens/composer/composer_draft.h"
#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::screens::composer {

using namespace ui;

void DrawFieldLabel(float x, float y, const char* text) {
    DrawTextAt({x, y}, text, GetKitColor(KitColor_MutedText), GetKitFonts().dense, 12.0f);
}

// Each push here is counted by the literals in PopFieldStyle; adding or removing one means
// changing the matching number there, or ImGui's stacks go out of balance. `highlighted` changes
// just the border colour.
void PushFieldStyle(bool highlighted) {
    ImGui::PushStyleColor(ImGuiCol_FrameBg, GetKitColor(KitColor_Window));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, GetKitColor(KitColor_Surface));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, GetKitColor(KitColor_Surface));
    ImGui::PushStyleColor(ImGuiCol_Border, highlighted ? kGold : GetKitColor(KitColor_Border));
    ImGui::PushStyleColor(ImGuiCol_Text, GetKitColor(KitColor_StrongText));
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, GoldColor(0.3f));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 3.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {9.0f, 6.0f});
}

void PopFieldStyle() {
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(6);
}

bool DrawCaptionedDouble(const char* caption, const char* identifier, float x, float y, float width, double& value,
                         const char* format, float& inputBottom) {
    DrawFieldLabel(x, y, caption);
    PushFieldStyle(false);
    ImGui::SetCursorScreenPos({x, y + ScaledLineHeight(12.0f) + 6.0f});
    ImGui::SetNextItemWidth(width);
    const bool edited = ui::KitInputDouble(identifier, &value, 0.0, 0.0, format);
    // Read before the refusal is drawn, because GetItemRectMax speaks of the last submitted item,
    // which must still be the input.
    inputBottom = ImGui::GetItemRectMax().y;
    PopFieldStyle();
    // The identifier both names the widget and picks the range, so renaming it here also changes
    // which check applies. The check runs on the value every frame, not just after an edit. With
    // the input ending at 100 and a refusal 20 px high, the sentence starts at 104 and inputBottom
    // becomes 124.
    if (const char* problem = NumberFieldProblem(identifier, value))
        inputBottom += 4.0f + DrawFieldRefusal({x, inputBottom + 4.0f}, width, problem);
    return edited;
}

// Unlike DrawCaptionedDouble, this drops the input's edited result, so a caller learns of a change
// through `value` alone, and the returned y already holds a 4 px gap.
float DrawNumberFieldWithHint(const char* label, const char* hint, const char* identifier, float x, float y,
                              float width, double& value, const char* format, double step) {
    DrawFieldLabel(x, y, label);
    PushFieldStyle(false);
    ImGui::SetCursorScreenPos({x, y + ScaledLineHeight(12.0f) + 6.0f});
    ImGui::SetNextItemWidth(width);
    ui::KitInputDouble(identifier, &value, step, step, format);
    float bottom = ImGui::GetItemRectMax().y + 4.0f;
    PopFieldStyle();
    // With the input ending at 100, bottom is 104; a refusal 20 px high moves it to 128, where the
    // hint then starts.
    if (const char* problem = NumberFieldProblem(identifier, value))
        bottom += DrawFieldRefusal({x, bottom}, width, problem) + 4.0f;
    if (hint && *hint) bottom += DrawNoteText(x, bottom, width, hint, GetKitColor(KitColor_DisabledText));
    return bottom;
}

bool DrawToggleRow(const char* identifier, float x, float y, float width, const char* label, const char* hint,
                   bool& flag) {
    const float h = kToggleRowHeight;
    // The whole row is the click target. It has to be submitted first, since IsItemHovered asks
    // about the last item.
    const bool clicked = PlaceInvisibleButton(identifier, {x, y}, {width, h});
    const bool hovered = ImGui::IsItemHovered();
    // Flipped before anything is drawn, so box and ON/OFF text show the new state in the frame of
    // the click.
    if (clicked) flag = !flag;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    if (hovered) {
        FillRect(drawList, {x, y}, {x + width, y + h}, GetKitColor(KitColor_Surface), 3.0f);
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    // 12 px above, 14 px of box and 12 px below fill the 38 px of kToggleRowHeight; a new row
    // height needs a new offset here.
    const ImVec2 box{x + 10.0f, y + 12.0f};
    const ImVec2 boxEnd{box.x + 14.0f, box.y + 14.0f};
    FillRect(drawList, box, boxEnd, flag ? kGold : GetKitColor(KitColor_Page), 3.0f);
    StrokeRect(drawList, box, boxEnd, flag ? kGold : GetKitColor(KitColor_Border), 3.0f);

    const UiFontSet& fonts = GetKitFonts();
    ImVec2 offSize{};
    // Measured as "OFF" whatever the state, so the hint is cut at the same place when the row is
    // toggled.
    MeasureText(offSize, "OFF", fonts.mono, 12.0f);
    const float labelX = x + 36.0f;
    const float line = ScaledLineHeight(12.0f);
    if (hint && *hint) {
        // Centres two lines with 2 px between them: with 14 px lines the block is 30 px, so the
        // label starts 4 px below y.
        const float top = y + (h - (2.0f * line + 2.0f)) * 0.5f;
        DrawTextAt({labelX, top}, label, GetKitColor(KitColor_StrongText), fonts.bold, 12.0f);
        // The hint may run to 12 px before the state text. For a width of 300 and an "OFF" 21 px
        // wide that leaves 300 - 10 - 21 - 12 - 36 = 221 px.
        const float room = (x + width - 10.0f - offSize.x - 12.0f) - labelX;
        std::string shortened;
        EllipsizeText(shortened, hint, room, fonts.dense, 12.0f);
        DrawTextAt({labelX, top + line + 2.0f}, shortened.c_str(), GetKitColor(KitColor_DisabledText), fonts.dense,
                   12.0f);
        ImVec2 hintSize{};
        MeasureText(hintSize, hint, fonts.dense, 12.0f);
        // The tooltip appears just when the full hint was too wide to show. The "%s" keeps a
        // percent sign in the hint from being read as a format.
        if (hovered && hintSize.x > room) ImGui::SetTooltip("%s", hint);
    } else {
        ImVec2 labelSize{};
        MeasureText(labelSize, label, fonts.bold, 12.0f);
        DrawTextAt({labelX, y + (h - labelSize.y) * 0.5f}, label, GetKitColor(KitColor_StrongText), fonts.bold, 12.0f);
    }
    const char* state = flag ? "ON" : "OFF";
    ImVec2 stateSize{};
    MeasureText(stateSize, state, fonts.mono, 12.0f);
    DrawTextAt({x + width - 10.0f - stateSize.x, y + (h - stateSize.y) * 0.5f}, state,
               flag ? kGold : GetKitColor(KitColor_DisabledText), fonts.mono, 12.0f);
    return clicked;
}

void DrawValueBox(float x, float y, float width, float height, const char* text, bool highlighted) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, {x, y}, {x + width, y + height}, GetKitColor(KitColor_Window), 3.0f);
    StrokeRect(drawList, {x, y}, {x + width, y + height}, highlighted ? kGold : GetKitColor(KitColor_Border), 3.0f);
    const UiFontSet& fonts = GetKitFonts();
    ImVec2 size{};
    // The height comes from a fixed "X" rather than from `text`, so the value and the caret sit on
    // the same line whatever the text holds.
    MeasureText(size, "X", fonts.mono, 12.0f);
    DrawTextAt({x + 10.0f, y + (height - size.y) * 0.5f}, text, GetKitColor(KitColor_StrongText), fonts.mono, 12.0f);
    DrawTextAt({x + width - 12.0f, y + (height - size.y) * 0.5f}, TAVRIN_ICON_CARET_DOWN, GetKitColor(KitColor_DisabledText),
               fonts.dense, 12.0f);
}

// `chosen` is written just when an entry is clicked; in other frames it keeps what the caller put
// there.
bool DrawParentCombo(const char* identifier, float x, float y, float width, const ScenarioDescription& draft,
                     int32_t current, bool allowNone, const char* noneText, int32_t editedBody, int32_t& chosen) {
    char preview[80];
    // An index outside the draft, -1 included, shows the none text instead of reading past the
    // bodies. Names longer than 79 bytes are cut by snprintf, which still ends the string.
    if (IsDraftIndex(draft, current))
        std::snprintf(preview, sizeof preview, "%s", draft.bodies[static_cast<size_t>(current)].name);
    else
        std::snprintf(preview, sizeof preview, "%s", noneText ? noneText : "None");
    bool clicked = false;
    PushFieldStyle(false);
    ImGui::SetCursorScreenPos({x, y});
    ImGui::SetNextItemWidth(width);
    if (ui::KitBeginCombo(identifier, preview)) {
        if (allowNone && ui::KitSelectable(noneText ? noneText : "None", current < 0)) {
            chosen = -1;
            clicked = true;
        }
        for (size_t i = 0; i < draft.bodies.size(); ++i) {
            const mission::ScenarioBody& body = draft.bodies[i];
            // If body 0 is edited and body 1 has it as parent, both are skipped: choosing 1 would
            // make 0 and 1 each other's parent. The skip comes before PushID, so the ID stack
            // stays balanced.
            if (!IsCelestialBody(body) || IsBodyOrBelow(draft, static_cast<int32_t>(i), editedBody)) continue;
            // All rows share one identifier, so the body's index is what tells them apart, even
            // when two bodies have the same name.
            ImGui::PushID(static_cast<int>(i));
            if (DrawSelectableText("##parent_choice", body.name, static_cast<int32_t>(i) == current)) {
                chosen = static_cast<int32_t>(i);
                clicked = true;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    // Outside the branch because the style was pushed whether or not the combo is open.
    PopFieldStyle();
    return clicked;
}

// The row is submitted under `identifier` alone, which therefore starts with "##" to stay unseen;
// the text is then painted at the row's corner. A null text draws as empty.
bool DrawSelectableText(const char* identifier, const char* text, bool selected) {
    const float height = ImGui::GetTextLineHeight();
    const bool clicked = ui::KitSelectable(identifier, selected, 0, {0.0f, height});
    ImGui::GetWindowDrawList()->AddText(ImGui::GetItemRectMin(), ImGui::GetColorU32(ImGuiCol_Text), text ? text : "");
    return clicked;
}

float DrawLabeledTextField(const char* label, const char* hint, const char* identifier, float x, float y, float width,
                           char* buffer, size_t capacity, bool required) {
    DrawFieldLabel(x, y, label);
    // `required` does no more than turn the border gold; whether the buffer is filled is for the
    // caller to check.
    PushFieldStyle(required);
    ImGui::SetCursorScreenPos({x, y + ScaledLineHeight(12.0f) + 6.0f});
    ImGui::SetNextItemWidth(width);
    ui::KitInputText(identifier, buffer, capacity);
    float bottom = ImGui::GetItemRectMax().y + 4.0f;
    PopFieldStyle();
    if (hint && *hint) bottom += DrawNoteText(x, bottom, width, hint, GetKitColor(KitColor_DisabledText));
    return bottom;
}

void DrawComposerSideCard(float x, float y, float width, float height, const char* title, const char* subtitle,
                          const ImVec4& subtitleColor, const char* body) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, {x, y}, {x + width, y + height}, GetKitColor(KitColor_Window), 3.0f);
    StrokeRect(drawList, {x, y}, {x + width, y + height}, GetKitColor(KitColor_Border), 3.0f);
    AddSizedText(drawList, {x + 16.0f, y + 16.0f}, title, GetKitColor(KitColor_StrongText), 16.0f);
    const UiFontSet& fonts = GetKitFonts();
    // Each offset builds on the scaled height of the line above, so the parts keep apart when
    // fonts scale. With lines of 20 and 15 px the subtitle is at y + 42, the divider at y + 71 and
    // the body at y + 86.
    const float subtitleY = y + 16.0f + ScaledLineHeight(16.0f) + 6.0f;
    DrawTextAt({x + 16.0f, subtitleY}, subtitle, subtitleColor, fonts.mono, 12.0f);
    const float dividerY = subtitleY + ScaledLineHeight(12.0f) + 14.0f;
    DrawDivider(drawList, x + 16.0f, x + width - 16.0f, dividerY);
    DrawTextLines({x + 16.0f, dividerY + 15.0f}, body, GetKitColor(KitColor_MutedText), fonts.mono, 12.0f, 1.35f);
}

bool BeginComposerDialog(const char* identifier, ImVec2 size, ImVec2& at) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // Set every frame with the pivot at the middle, so the dialog stays centred when the main
    // window is resized.
    ImGui::SetNextWindowPos(viewport->GetWorkCenter(), ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    // No padding, since contents are placed by hand from `at`. This and the colour stay pushed
    // until EndComposerDialog.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0.0f, 0.0f});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, GetKitColor(KitColor_Page));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoSavedSettings;
    // False leaves `at` untouched, yet the window is begun and the style still pushed, which is
    // why the end call is needed either way.
    if (!ImGui::Begin(identifier, nullptr, flags)) return false;
    at = ImGui::GetWindowPos();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, at, {at.x + size.x, at.y + size.y}, GetKitColor(KitColor_Page), 3.0f);
    StrokeRect(drawList, at, {at.x + size.x, at.y + size.y}, GetKitColor(KitColor_StrongText), 3.0f);
    return true;
}

void EndComposerDialog() {
    // The style was pushed before Begin, so the window ends first and the pops follow outside it;
    // popping inside would upset the stack sizes ImGui compares at End.
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

float DrawNoteText(float x, float y, float width, const char* text, const ImVec4& color) {
    return DrawWrappedText({x, y}, width, text, color, GetKitFonts().dense, 12.0f, 1.35f);
}

std::string ShortenedText(const char* text, float width, ImFont* font, float size) {
    std::string shortened;
    EllipsizeText(shortened, text, width, font, size);
    return shortened;
}

}  // namespace tavrin::screens::composer
