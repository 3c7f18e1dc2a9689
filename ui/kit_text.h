// The kit's lowest layer: pushing the interface fonts, measuring and drawing
// text (plain, centred, multi-line, wrapped, shortened, letter-spaced),
// rectangles and lines, and the section headings and rows built from them.
// Main thread, inside a user-interface frame; no state of its own. A function
// that pushes a font or colour pops it before it returns.
#pragma once
#include <string>
#include <vector>

#include <imgui.h>

#include "ui/fonts.h"

namespace tavrin::ui {

struct PageLayout;

// [SECTION] Small helpers
bool PushUiFont(ImFont* font);              // at the font's own loaded size
void PopUiFont(bool pushed);
bool PushFontSized(ImFont* font, float size);  // at FontScale(font, size); only for a font and size > 0
const char* NonEmptyOr(const char* text, const char* fallback);
bool TextEquals(const char* a, const char* b);
inline ImVec2 AddVec2(ImVec2 a, ImVec2 b) { return {a.x + b.x, a.y + b.y}; }
inline float ScaledLineHeight(float size) { return size * 1.35f; }
inline constexpr float SpacingUnit() { return 21.6f; }
float ContentOriginY();
ImU32 ToU32Color(const ImVec4& color);
void FillRect(ImDrawList* drawList, ImVec2 min, ImVec2 max, const ImVec4& color, float rounding);
void StrokeRect(ImDrawList* drawList, ImVec2 min, ImVec2 max, const ImVec4& color, float rounding);
void DrawDivider(ImDrawList* drawList, float x0, float x1, float y);
void DrawRule();

// [SECTION] Measuring and drawing text
ImVec2 MeasureText(ImVec2& outSize, const char* text, ImFont* font, float size);
void DrawTextAt(ImVec2 position, const char* text, const ImVec4& color, ImFont* font, float size);
void DrawCenteredText(ImVec2 position, ImVec2 box, const char* text, const ImVec4& color, ImFont* font, float size);
float DrawTextLines(ImVec2 position, const char* text, const ImVec4& color, ImFont* font, float size, float lineFactor);

struct WrappedLine { const char* begin; const char* end; };
void WrapTextLines(const char* text, float wrapWidth, ImFont* font, float size, std::vector<WrappedLine>& outLines);
float DrawWrappedText(ImVec2 position, float wrapWidth, const char* text, const ImVec4& color, ImFont* font,
                      float size, float lineFactor);
float MeasureWrappedText(const char* text, float wrapWidth, ImFont* font, float size, float lineFactor);
// The sentence of a field whose entry is refused, wrapped to `width` under it in the dense font at
// 12 px and the danger colour (the Composer's fields and the Mission Sequence window's); its height.
float DrawFieldRefusal(ImVec2 position, float width, const char* sentence);

// The longest prefix (cut on a whole character, no trailing spaces) + "…" that
// fits maxWidth; the text itself when it fits.
void EllipsizeText(std::string& out, const char* text, float maxWidth, ImFont* font, float size);
// The one way a label is fitted into its room: shortened with EllipsizeText to maxWidth and drawn at
// `position`; when it was cut, hovering it shows the whole text in a tooltip. Returns the width drawn.
float DrawFittedText(ImVec2 position, float maxWidth, const char* text, const ImVec4& color, ImFont* font, float size);
// The hover of a cut label drawn some other way (into a draw list): a tooltip with `whole`, wrapped to
// the screen, while the mouse is inside [min, max] and `shown` is not the whole text.
void ShowWholeOnHover(ImVec2 min, ImVec2 max, const std::string& shown, const char* whole);
// EllipsizeText for a text drawn in the font pushed now at its own pixels (what ImGui::CalcTextSize
// measures): the kit scales the size it is given by the font's metric factor, so it is handed the
// size that scales back to those pixels.
void EllipsizeInPushedFont(std::string& out, const char* text, float maxWidth);
// A label drawn onto a draw list in the pushed font, cut with EllipsizeInPushedFont to `maxWidth`, whole
// on hover when cut. Returns the width drawn.
float AddFittedText(ImDrawList* drawList, ImVec2 position, float maxWidth, const char* text, ImU32 colour);
// AddFittedText for a label that ends at `end` (its top right corner), such as one left of a line.
float AddFittedTextEndingAt(ImDrawList* drawList, ImVec2 end, float maxWidth, const char* text, ImU32 colour);
// A strip's line of parts joined by `separator`: the most leading parts that fit `maxWidth` whole,
// measured in `font` at `pixelSize` (the size given to the draw list); an empty text when not even
// the first part fits. A footer thus drops its last hints instead of cutting a word in half.
void FitLeadingParts(std::string& out, const char* text, const char* separator, float maxWidth, ImFont* font,
                     float pixelSize);
// A label fitted into `room` pixels: at `size` when it fits there, else at the largest size down to
// `smallest` (in half-pixel steps) at which it fits, else at `smallest` and cut with an ellipsis.
// Writes the text to draw into `out` and returns the size to draw it at.
float FitLabel(std::string& out, const char* text, float room, ImFont* font, float size, float smallest);
// DrawCenteredText with the label fitted (FitLabel, down to 10 px) into the box less `padding` on
// each side, so a label never runs past the edges of its button.
void DrawFittedCenteredText(ImVec2 position, ImVec2 box, const char* text, const ImVec4& color, ImFont* font,
                            float size, float padding);

void AddSizedText(ImDrawList* drawList, ImVec2 position, const char* text, const ImVec4& color, float size);
float MeasureSpacedText(const char* text, float size);
void DrawLabelAt(float x, float y, const char* text);
void DrawMonoText(const char* text, const ImVec4& color);

// [SECTION] Headings and rows
float DrawPageHeading(const PageLayout& layout, const char* eyebrow, const char* title, const char* description);
void DrawSectionTitle(const char* label);
bool DrawCollapsibleSection(const char* label);
void DrawTitleWithSubtitle(const char* title, const char* subtitle, const ImVec4& subtitleColor);
void DrawKeyValueRow(const char* key, const char* value, const ImVec4& valueColor);

// Upper-cases ASCII a-z into a 96-byte field (95 characters at most).
void UpperCaseLabel(const char* label, char (&out)[96]);

}  // namespace tavrin::ui
