/*
 * Puts text on screen by two routes: DrawTextAt submits an ImGui text item and so moves the layout
 * cursor, while the draw list functions paint at given coordinates and leave the cursor alone.
 * Text too wide for its room is wrapped by WrapTextLines, shortened by EllipsizeText, shrunk by
 * FitLabel or reduced to whole parts by FitLeadingParts, and the drawing functions build on these.
 * A width only holds for the font and size it was measured at, so MeasureText and DrawTextAt push
 * the same way, through PushFontSized. The headings and rows at the end follow the layout cursor,
 * so the order of their calls is the order on screen.
 */
#include "ui/kit_text.h"

#include <algorithm>
#include <cstring>

#include <imgui_internal.h>

#include "engine/core/text_field.h"
#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/screen_frame.h"

namespace tavrin::ui {

static const char kEllipsis[] = "\xE2\x80\xA6";  // U+2026

// [SECTION] Small helpers

bool PushUiFont(ImFont* font) {
    // The result tells PopUiFont whether there is anything to pop. With a null font nothing is
    // pushed and the text comes out in the current font.
    if (!font) return false;
    ImGui::PushFont(font, font->LegacySize);
    return true;
}

// Takes the result of the matching push, so a skipped push does not pop a font that belongs to the
// caller.
void PopUiFont(bool pushed) {
    if (pushed) ImGui::PopFont();
}

bool PushFontSized(ImFont* font, float size) {
    if (!font || size <= 0.0f) return false;
    ImGui::PushFont(font, FontScale(font, size));
    return true;
}

const char* NonEmptyOr(const char* text, const char* fallback) { return (text && *text) ? text : fallback; }

bool TextEquals(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Screen y of the top of the window's content, which moves up as the window scrolls: a window at y
// 100 scrolled by 30 gives 70.
float ContentOriginY() { return ImGui::GetWindowPos().y - ImGui::GetScrollY(); }

// GetColorU32 multiplies in the style's alpha, so what is coloured through here fades with the
// window's style.
ImU32 ToU32Color(const ImVec4& color) { return ImGui::GetColorU32(color); }

void FillRect(ImDrawList* drawList, ImVec2 min, ImVec2 max, const ImVec4& color, float rounding) {
    drawList->AddRectFilled(min, max, ToU32Color(color), rounding);
}

void StrokeRect(ImDrawList* drawList, ImVec2 min, ImVec2 max, const ImVec4& color, float rounding) {
    drawList->AddRect(min, max, ToU32Color(color), rounding, 0, 1.0f);
}

void DrawDivider(ImDrawList* drawList, float x0, float x1, float y) {
    // Packed directly: the style's alpha does not apply to dividers.
    const ImU32 color = IsDarkTheme() ? IM_COL32(46, 64, 77, 255) : IM_COL32(140, 156, 170, 255);
    drawList->AddLine({x0, y}, {x1, y}, color, 1.0f);
}

void DrawRule() {
    // At least one pixel wide, so a full or overrun row still gives the line and its Dummy a
    // positive width.
    const float width = ImMax(1.0f, ImGui::GetContentRegionAvail().x);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::GetWindowDrawList()->AddLine(at, {at.x + width, at.y}, ToU32Color(GetKitColor(KitColor_Rule)), 1.0f);
    // The line above is only paint; this item is what makes the layout cursor move past it.
    ImGui::Dummy({width, 1.0f});
}

// [SECTION] Measuring and drawing text

ImVec2 MeasureText(ImVec2& outSize, const char* text, ImFont* font, float size) {
    // With a null font or a size of 0 or less, the text is measured in the font that is current at
    // the call.
    const bool pushed = PushFontSized(font, size);
    // Null measures as empty text, which has no width but still the height of one line.
    outSize = ImGui::CalcTextSize(text ? text : "");
    PopUiFont(pushed);
    return outSize;
}

void DrawTextAt(ImVec2 position, const char* text, const ImVec4& color, ImFont* font, float size) {
    // Returns before the cursor is touched, so an empty text leaves the layout where it was.
    if (!text || !*text) return;
    const bool pushed = PushFontSized(font, size);
    ImGui::SetCursorScreenPos(position);
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    // Unformatted, so a percent sign in the text is shown as it is.
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
    PopUiFont(pushed);
}

void DrawCenteredText(ImVec2 position, ImVec2 box, const char* text, const ImVec4& color, ImFont* font, float size) {
    ImVec2 textSize;
    MeasureText(textSize, text, font, size);
    DrawTextAt({position.x + (box.x - textSize.x) * 0.5f, position.y + (box.y - textSize.y) * 0.5f}, text, color,
               font, size);
}

// Returns the height used, with each line taking size * lineFactor. "A\nB\n" at size 10 and factor
// 1.5 gives two lines and 30. An empty text still counts as one line, while null gives 0.
float DrawTextLines(ImVec2 position, const char* text, const ImVec4& color, ImFont* font, float size, float lineFactor) {
    if (!text) return 0.0f;
    float y = position.y;
    const char* start = text;
    std::string piece;
    for (;;) {
        const char* newline = std::strchr(start, '\n');
        const char* end = newline ? newline : start + std::strlen(start);
        if (!newline && end == start && start != text) break;  // a trailing newline adds no piece
        piece.assign(start, end);
        DrawTextAt({position.x, y}, piece.c_str(), color, font, size);
        y += size * lineFactor;
        if (!newline) break;
        start = newline + 1;
    }
    return y - position.y;
}

// Appends to outLines without clearing it. The entries point into `text`, so the text must stay
// alive and unchanged while they are used.
void WrapTextLines(const char* text, float wrapWidth, ImFont* font, float size, std::vector<WrappedLine>& outLines) {
    if (!text || !*text || !font || wrapWidth <= 0.0f) return;
    const bool pushed = PushFontSized(font, size);
    const float pixelSize = ImGui::GetFontSize();
    const char* end = text + std::strlen(text);
    const char* start = text;
    while (start < end) {
        const char* cut = ImGui::GetFont()->CalcWordWrapPosition(pixelSize, start, end, wrapWidth);
        // If no break was found past the start, the rest becomes one line; without this the loop
        // would not advance.
        if (cut <= start) cut = end;
        outLines.push_back({start, cut});
        // The blanks at a break are skipped so that the next line does not begin indented; blanks
        // at the end of the text add no line.
        start = cut;
        while (start < end && (*start == ' ' || *start == '\t')) ++start;
    }
    PopUiFont(pushed);
}

float DrawWrappedText(ImVec2 position, float wrapWidth, const char* text, const ImVec4& color, ImFont* font,
                      float size, float lineFactor) {
    std::vector<WrappedLine> lines;
    WrapTextLines(text, wrapWidth, font, size, lines);
    float y = position.y;
    std::string line;
    for (const WrappedLine& l : lines) {
        // DrawTextAt needs a terminated string, and a wrapped line is only a range inside the
        // text.
        line.assign(l.begin, l.end);
        DrawTextAt({position.x, y}, line.c_str(), color, font, size);
        y += size * lineFactor;
    }
    return y - position.y;
}

// Uses the same wrapping and line step as DrawWrappedText, so space can be reserved before
// drawing. Three lines at size 14 and factor 1.4 give 58.8. A change to the line step must be made
// in both.
float MeasureWrappedText(const char* text, float wrapWidth, ImFont* font, float size, float lineFactor) {
    std::vector<WrappedLine> lines;
    WrapTextLines(text, wrapWidth, font, size, lines);
    return static_cast<float>(lines.size()) * size * lineFactor;
}

float DrawFieldRefusal(ImVec2 position, float width, const char* sentence) {
    return DrawWrappedText(position, width, sentence, DangerColor(1.0f), GetKitFonts().dense, 12.0f, 1.35f);
}

void EllipsizeText(std::string& out, const char* text, float maxWidth, ImFont* font, float size) {
    // Copied before `out` is written, so `text` may point into `out`.
    const std::string whole = text ? text : "";
    const bool pushed = PushFontSized(font, size);
    if (ImGui::CalcTextSize(whole.c_str()).x <= maxWidth) {
        out = whole;
        PopUiFont(pushed);
        return;
    }
    // Binary search for the largest byte count that fits together with the ellipsis. For 5 bytes
    // of which 3 fit, it tries 3 (fits), then 4 (too wide), and ends with low at 3. If nothing
    // fits, low stays 0 and the result is the ellipsis alone, even where that is wider than
    // maxWidth.
    size_t low = 0, high = whole.size();
    std::string candidate;
    while (low < high) {
        // Rounded up so that low = middle makes progress; rounded down, low 3 and high 4 would try
        // 3 forever.
        const size_t middle = (low + high + 1) / 2;
        candidate.assign(whole, 0, middle);
        candidate += kEllipsis;
        if (ImGui::CalcTextSize(candidate.c_str()).x <= maxWidth) low = middle;
        else high = middle - 1;
    }
    PopUiFont(pushed);
    // The search counts bytes and may stop inside a multi-byte character, so the cut is moved to a
    // whole one before trailing spaces are dropped.
    size_t cut = engine::core::Utf8CutLength(whole, low);
    while (cut > 0 && whole[cut - 1] == ' ') --cut;
    out.assign(whole, 0, cut);
    out += kEllipsis;
}

float DrawFittedText(ImVec2 position, float maxWidth, const char* text, const ImVec4& color, ImFont* font, float size) {
    std::string shown;
    // A negative room is raised to 0, so an empty text still fits and stays empty instead of
    // turning into an ellipsis.
    EllipsizeText(shown, text, std::max(0.0f, maxWidth), font, size);
    DrawTextAt(position, shown.c_str(), color, font, size);
    ImVec2 drawn{};
    MeasureText(drawn, shown.c_str(), font, size);
    ShowWholeOnHover(position, {position.x + drawn.x, position.y + drawn.y}, shown, text);
    return drawn.x;
}

void ShowWholeOnHover(ImVec2 min, ImVec2 max, const std::string& shown, const char* whole) {
    // Compares the contents, not the pointers: a label that was not cut gets no tooltip.
    if (whole == nullptr || shown == whole) return;
    // The rectangle is not clipped to the window, and the test knows nothing of windows lying on
    // top; the next check covers that.
    if (!ImGui::IsMouseHoveringRect(min, max, false)) return;
    // The flags keep the tooltip available while an item is held down and while the mouse is over
    // a child of this window.
    if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem | ImGuiHoveredFlags_ChildWindows))
        return;
    // Wrapped to the screen (at most 720 px): a sentence naming two long paths must not run off it.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float margins = 2.0f * ImGui::GetStyle().WindowPadding.x + 16.0f;
    // With a window padding of 8 the margins are 32, so a work area 600 wide wraps at 568 and one
    // 1000 wide at 720. The floor of 80 keeps the width usable on a tiny viewport.
    const float wrap = std::max(std::min(720.0f, viewport->WorkSize.x - margins), 80.0f);
    // EndTooltip may only follow a BeginTooltip that returned true.
    if (!ImGui::BeginTooltip()) return;
    // The wrap position is measured from the window's left edge, not from the text, so the
    // cursor's x is added.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
    ImGui::TextUnformatted(whole);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

void EllipsizeInPushedFont(std::string& out, const char* text, float maxWidth) {
    ImFont* font = ImGui::GetFont();
    EllipsizeText(out, text, std::max(maxWidth, 0.0f), font, KitSizeFor(font, ImGui::GetFontSize()));
}

// A fitted label whose left edge (or, `endsAtX`, right edge) is at x.
static float AddFittedTextAt(ImDrawList* drawList, float x, float y, bool endsAtX, float maxWidth, const char* text,
                             ImU32 colour) {
    // Nothing is drawn and the width is 0 for a missing list or an empty text.
    if (drawList == nullptr || text == nullptr || *text == '\0') return 0.0f;
    std::string shown;
    EllipsizeInPushedFont(shown, text, maxWidth);
    const ImVec2 drawn = ImGui::CalcTextSize(shown.c_str());
    // The start is found from the shortened width: a label ending at x 200 and 60 wide starts at
    // 140.
    const ImVec2 position{endsAtX ? x - drawn.x : x, y};
    drawList->AddText(position, colour, shown.c_str());
    ShowWholeOnHover(position, {position.x + drawn.x, position.y + drawn.y}, shown, text);
    return drawn.x;
}

float AddFittedText(ImDrawList* drawList, ImVec2 position, float maxWidth, const char* text, ImU32 colour) {
    return AddFittedTextAt(drawList, position.x, position.y, false, maxWidth, text, colour);
}

float AddFittedTextEndingAt(ImDrawList* drawList, ImVec2 end, float maxWidth, const char* text, ImU32 colour) {
    return AddFittedTextAt(drawList, end.x, end.y, true, maxWidth, text, colour);
}

// Grows the prefix one separator at a time and keeps the last one that fits. "A | B | C" with " |
// " tries lengths 1, 5 and 9, so a kept prefix does not end in a separator. With a null or empty
// separator the whole text either fits or is dropped.
void FitLeadingParts(std::string& out, const char* text, const char* separator, float maxWidth, ImFont* font,
                     float pixelSize) {
    out.clear();
    if (!text || !font) return;
    const std::string whole = text;
    const std::string cut = separator ? separator : "";
    size_t end = cut.empty() ? std::string::npos : whole.find(cut);
    for (;;) {
        const size_t length = end == std::string::npos ? whole.size() : end;
        const char* last = whole.c_str() + length;
        // Measured at pixelSize directly, without FontScale, so it must be the same size the text
        // is drawn at.
        if (font->CalcTextSizeA(pixelSize, FLT_MAX, 0.0f, whole.c_str(), last).x > maxWidth) return;
        out.assign(whole, 0, length);
        if (end == std::string::npos) return;
        end = whole.find(cut, end + cut.size());
    }
}

// For size 12 and smallest 10 the widths at 12, 11.5, 11, 10.5 and 10 are tried in turn, and the
// text is cut at 10 only if all are too wide. A size below `smallest` skips the trials and goes
// straight to the cut at `smallest`.
float FitLabel(std::string& out, const char* text, float room, ImFont* font, float size, float smallest) {
    out = text ? text : "";
    ImVec2 measured{};
    for (float trial = size; trial >= smallest; trial -= 0.5f) {
        MeasureText(measured, out.c_str(), font, trial);
        if (measured.x <= room) return trial;
    }
    EllipsizeText(out, text, room, font, smallest);
    return smallest;
}

void DrawFittedCenteredText(ImVec2 position, ImVec2 box, const char* text, const ImVec4& color, ImFont* font,
                            float size, float padding) {
    std::string fitted;
    // The lower limit is min(size, 10), so a label asked for at 9 is tried at 9 and not enlarged
    // to 10. A box 100 wide with a padding of 8 leaves 84 for the label.
    const float fittedSize = FitLabel(fitted, text, std::max(0.0f, box.x - 2.0f * padding), font, size,
                                      std::min(size, 10.0f));
    DrawCenteredText(position, box, fitted.c_str(), color, font, fittedSize);
}

// Draws one character at a time to add a gap of 0.04 * size after each, which is 0.96 px at size
// 24.
void AddSizedText(ImDrawList* drawList, ImVec2 position, const char* text, const ImVec4& color, float size) {
    if (!text || !*text) return;
    ImFont* font = GetKitFonts().boldDisplay;
    const bool pushed = PushFontSized(font, size);
    ImFont* current = ImGui::GetFont();
    const float pixelSize = ImGui::GetFontSize();
    const ImU32 packed = ToU32Color(color);
    float x = position.x;
    for (const char* c = text; *c; ++c) {
        const char one[2] = {*c, 0};
        const float width = current->CalcTextSizeA(pixelSize, FLT_MAX, 0.0f, one).x;
        // A space is not drawn but still advances x.
        if (*c != ' ') drawList->AddText(current, pixelSize, {x, position.y}, packed, one);
        x += width + 0.04f * size;
    }
    PopUiFont(pushed);
}

// Must keep the same font and gap as AddSizedText, or text placed by this width will be off.
float MeasureSpacedText(const char* text, float size) {
    if (!text || !*text) return 0.0f;
    ImFont* font = GetKitFonts().boldDisplay;
    const bool pushed = PushFontSized(font, size);
    ImFont* current = ImGui::GetFont();
    const float pixelSize = ImGui::GetFontSize();
    float width = 0.0f;
    size_t count = 0;
    for (const char* c = text; *c; ++c, ++count) {
        const char one[2] = {*c, 0};
        width += current->CalcTextSizeA(pixelSize, FLT_MAX, 0.0f, one).x;
    }
    PopUiFont(pushed);
    // Gaps lie only between characters: three characters at size 16 add 2 * 0.64 = 1.28. The early
    // return for empty text keeps count - 1 from wrapping around.
    return width + static_cast<float>(count - 1) * 0.04f * size;
}

void DrawLabelAt(float x, float y, const char* text) {
    AddSizedText(ImGui::GetWindowDrawList(), {x, y}, text, GetKitColor(KitColor_StrongText), 16.0f);
}

void DrawMonoText(const char* text, const ImVec4& color) {
    const bool pushed = PushUiFont(GetKitFonts().mono);
    // The text is passed as an argument, so percent signs in it are not read as a format.
    ImGui::TextColored(color, "%s", text ? text : "");
    PopUiFont(pushed);
}

// [SECTION] Headings and rows

float DrawPageHeading(const PageLayout& layout, const char* eyebrow, const char* title, const char* description) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    AddSizedText(drawList, {layout.left, layout.top + 24}, eyebrow, GetKitColor(KitColor_MutedText), 12.0f);
    AddSizedText(drawList, {layout.left, layout.top + 48}, title, GetKitColor(KitColor_StrongText), 24.0f);
    const float height = DrawWrappedText({layout.left, layout.top + 100}, ImMin(840.0f, layout.width), description,
                                         GetKitColor(KitColor_MutedText), GetKitFonts().dense, 14.0f, 1.4f);
    return layout.top + 100 + height + 22;
}

void UpperCaseLabel(const char* label, char (&out)[96]) {
    // The copy is bounded by the field, so a longer label is shortened; bytes outside a-z,
    // including those of multi-byte characters, stay as they are.
    engine::core::CopyTextField(out, sizeof out, label ? label : "");
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

static void SectionGap() {
    // No gap is added for a section at the very start of the window, where the cursor has not yet
    // moved.
    if (ImGui::GetCursorPosY() > ImGui::GetCursorStartPos().y + 1.0f) ImGui::Dummy({0, 8});
}

void DrawSectionTitle(const char* label) {
    char upper[96];
    UpperCaseLabel(label, upper);
    SectionGap();
    const bool pushed = PushFontSized(GetKitFonts().bold, 12.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, GetKitColor(KitColor_MutedText));
    ImGui::TextUnformatted(upper);
    ImGui::PopStyleColor();
    PopUiFont(pushed);
    DrawRule();
}

// Returns whether the section is open; the caller draws the content only then. The rule is drawn
// in both states.
bool DrawCollapsibleSection(const char* label) {
    char upper[96];
    UpperCaseLabel(label, upper);
    SectionGap();
    const bool dark = IsDarkTheme();
    const bool pushed = PushFontSized(GetKitFonts().bold, 12.0f);
    // The header is transparent at rest and gets a background only while hovered or pressed.
    ImGui::PushStyleColor(ImGuiCol_Header, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, dark ? ImVec4(0.18f, 0.24f, 0.3f, 1) : ImVec4(0.815f, 0.845f, 0.87f, 1));
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, dark ? ImVec4(0.22f, 0.31f, 0.38f, 1) : ImVec4(0.76f, 0.795f, 0.825f, 1));
    ImGui::PushStyleColor(ImGuiCol_Text, GetKitColor(KitColor_MutedText));
    // NoTreePushOnOpen means an open section adds no indent, and the caller must not call TreePop.
    const bool open = KitTreeNode(upper, ImGuiTreeNodeFlags_SpanAvailWidth | ImGuiTreeNodeFlags_NoTreePushOnOpen, nullptr);
    ImGui::PopStyleColor(4);
    PopUiFont(pushed);
    DrawRule();
    return open;
}

void DrawTitleWithSubtitle(const char* title, const char* subtitle, const ImVec4& subtitleColor) {
    bool pushed = PushUiFont(GetKitFonts().bold);
    ImGui::PushStyleColor(ImGuiCol_Text, GetKitColor(KitColor_StrongText));
    ImGui::TextUnformatted(title ? title : "");
    ImGui::PopStyleColor();
    PopUiFont(pushed);
    // Skipped when empty so that no blank line is left between title and rule.
    if (subtitle && *subtitle) DrawMonoText(subtitle, subtitleColor);
    DrawRule();
}

void DrawKeyValueRow(const char* key, const char* value, const ImVec4& valueColor) {
    bool pushed = PushUiFont(GetKitFonts().dense);
    ImGui::PushStyleColor(ImGuiCol_Text, GetKitColor(KitColor_MutedText));
    ImGui::TextUnformatted(key ? key : "");
    ImGui::PopStyleColor();
    PopUiFont(pushed);
    ImGui::SameLine();
    pushed = PushUiFont(GetKitFonts().mono);
    // Measured after the mono font is pushed, since that is the font the value is drawn in.
    const float width = ImGui::CalcTextSize(value ? value : "").x;
    const float available = ImGui::GetContentRegionAvail().x;
    // Pushes the value to the right edge: 60 wide with 200 available moves it by 140. A value that
    // does not fit starts right after the key instead of moving left over it.
    if (width < available) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + available - width);
    ImGui::TextColored(valueColor, "%s", value ? value : "");
    PopUiFont(pushed);
}

}  // namespace tavrin::ui
