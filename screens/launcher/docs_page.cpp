// The Documentation page: numbered guides, a reference list, a support panel
// and the keyboard shortcuts. Every link opens in the system browser. On a wide
// page the guides and the reference stand side by side, fitted to the height;
// the shortcuts show below them only when everything fits.
#include <algorithm>
#include <string>

#include <imgui.h>

#include "screens/launcher/docs_fit.h"
#include "screens/launcher/launcher_window.h"
#include "ui/fonts.h"
#include "ui/help_about.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::screens {

using namespace ui;

namespace {

// Lays out and draws the page anew each frame, measuring before drawing. DrawDocumentation asks
// the two panel functions for their heights with `draw` false, fits tiles and rows into g_docsFit,
// then draws from top to bottom. The tile and row functions read their heights from g_docsFit, so
// the fit has to run before them. Tiles and panels return a height from which the caller places
// what follows. Links clicked anywhere on the page go out through the one ticket in
// screen.docsLink.
struct GuideTile { const char* id; const char* number; const char* title; const char* description; const char* path; };
const GuideTile kGuides[4] = {
    {"##guide_first_orbit", "01", "Fly your first orbit",
     "Open Earth Orbit, run time forward, and watch J2 and drag change the orbit.",
     "/docs/tavrin-ovl/tutorials/first-orbit/"},
    {"##guide_own_satellite", "02", "Fly your own satellite",
     "Build a mission around your satellite and start it from where it really is.",
     "/docs/tavrin-ovl/scenarios-and-data/"},
    {"##guide_avoidance", "03", "Plan an avoidance burn",
     "Find a close approach, script a burn, and see the miss distance open.",
     "/docs/tavrin-ovl/tutorials/avoidance-burn/"},
    {"##guide_check", "04", "Check Tavrin against a real satellite",
     "Import a satellite's TLE history and compare Tavrin with SGP4 in the Validation Center.",
     "/docs/tavrin-ovl/tutorials/check-against-satellite/"},
};

struct ReferenceLink { const char* id; const char* title; const char* subtitle; const char* path; };
// The count 5 is repeated as a literal in DrawDocumentation, in both fit calls, the box height and
// the row loop, so a new entry means changing them together.
const ReferenceLink kReferences[5] = {
    {"##ref_capabilities", "What works and how far to trust it", "Every model and its status",
     "/docs/tavrin-ovl/capabilities/"},
    {"##ref_forces", "Force models", "Gravity, J2 to J4, drag, Sun and Moon", "/docs/tavrin-ovl/propagation/gravity/"},
    {"##ref_validation", "Validation results", "Reference checks and the SGP4 comparison",
     "/docs/tavrin-ovl/validation/"},
    {"##ref_files", "Scenarios, telemetry and files", "What is saved, and where", "/docs/tavrin-ovl/scenarios-and-data/"},
    {"##ref_controls", "Controls", "Camera, time and vehicle keys", "/docs/tavrin-ovl/getting-started/#controls"},
};

struct ShortcutHint { const char* key; const char* description; };
// DrawShortcutsPanel sizes its positions array and both of its loops with a literal 6, which has
// to follow this count.
const ShortcutHint kShortcutHints[6] = {{"F1", "This page"},     {"CTRL+N", "New scenario"},
                                         {"CTRL+O", "Open a file"}, {"P", "Pause or run"},
                                         {"= / -", "Faster or slower"}, {"V", "Predicted path"}};

// The tiles' and rows' heights, fitted on wide frames and kept on narrow ones.
DocumentationFit g_docsFit = {76.0f, 56.0f};

// Measured from "00" rather than a tile's own number, so the text of all tiles starts at the same
// x.
float NumberWidth() { return TextSize("00", GetUiFonts().mono, 14.0f).x; }

// The 78 is 16 before the number, 16 after it and 46 kept free at the right for the arrow. With a
// number 17 px wide, a 400 px column leaves 305. The floor of 80 keeps the wrap width positive in
// a very narrow column.
float GuideDescriptionWidth(float columnWidth) { return std::max(columnWidth - 78 - NumberWidth(), 80.0f); }

// Has to stay the same sum as in DrawGuideTile, or the fit would be decided on heights other than
// those drawn. The last 16 is the padding above and below the text together.
float GuideNaturalHeight(const GuideTile& tile, float columnWidth) {
    return MeasureWrappedText(tile.description, GuideDescriptionWidth(columnWidth), GetUiFonts().dense, 14.0f, 1.35f) +
           ScaledLineHeight(16) + 16;
}

float DrawGuideTile(const GuideTile& tile, ImVec2 position, float width, ui::WebLinkTicket& link) {
    const UiFontSet& fonts = GetUiFonts();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const float descriptionHeight =
        MeasureWrappedText(tile.description, GuideDescriptionWidth(width), fonts.dense, 14.0f, 1.35f);
    // The same maximum that StackedExtent takes: a tile needing 68 px is drawn at a minimum of 76,
    // while one needing 84 stays at 84 however far the minimum shrinks.
    const float height = std::max(descriptionHeight + ScaledLineHeight(16) + 16, g_docsFit.guideTileMinHeight);
    // The button comes before the drawing because its hover state picks the colours, and
    // IsItemHovered speaks of the last item placed, so no other item may come between the two.
    const bool clicked = PlaceInvisibleButton(tile.id, position, {width, height});
    const bool hovered = ImGui::IsItemHovered();
    const ImVec2 max = {position.x + width, position.y + height};
    FillRect(drawList, position, max, GetKitColor(hovered ? KitColor_Window : KitColor_Popup), 3.0f);
    StrokeRect(drawList, position, max, hovered ? kGold : GetKitColor(KitColor_Border), 3.0f);
    const float middle = position.y + height / 2;
    const ImVec2 numberSize = TextSize(tile.number, fonts.mono, 14.0f);
    DrawTextAt({position.x + 16, middle - numberSize.y / 2}, tile.number, GetKitColor(KitColor_LinkGold), fonts.mono,
               14.0f);
    const float textX = position.x + 16 + NumberWidth() + 16;
    // Title and description are centred as one block: in a 76 px tile, a 20 px title line over 38
    // px of description starts 9 px below the top.
    const float blockTop = middle - (ScaledLineHeight(16) + descriptionHeight) / 2;
    DrawTextAt({textX, blockTop}, tile.title, GetKitColor(KitColor_StrongText), fonts.bold, 16.0f);
    DrawWrappedText({textX, blockTop + ScaledLineHeight(16)}, GuideDescriptionWidth(width), tile.description,
                    GetKitColor(KitColor_MutedText), fonts.dense, 14.0f, 1.35f);
    DrawArrowGlyph(drawList, {max.x - 30, middle}, ToU32Color(GetKitColor(KitColor_LinkGold)));
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (clicked) OpenUrl(tile.path, link);
    return height;
}

void DrawReferenceRow(const ReferenceLink& link, ImVec2 position, float width, ui::WebLinkTicket& ticket) {
    const UiFontSet& fonts = GetUiFonts();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const float height = g_docsFit.referenceRowHeight;
    const bool clicked = PlaceInvisibleButton(link.id, position, {width, height});
    // Paints a background only under the pointer; otherwise the box DrawDocumentation filled
    // beforehand shows through.
    if (ImGui::IsItemHovered()) {
        FillRect(drawList, position, {position.x + width, position.y + height}, GetKitColor(KitColor_Window), 0);
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    const float middle = position.y + height / 2;
    const float blockTop = middle - (ScaledLineHeight(14) + ScaledLineHeight(12)) / 2;
    std::string text;
    // The 62 is 16 at the left and 46 at the right for the arrow. One string serves both lines, so
    // the title has to be drawn before the subtitle overwrites it.
    EllipsizeText(text, link.title, width - 62, fonts.bold, 14.0f);
    DrawTextAt({position.x + 16, blockTop}, text.c_str(), GetKitColor(KitColor_StrongText), fonts.bold, 14.0f);
    EllipsizeText(text, link.subtitle, width - 62, fonts.dense, 12.0f);
    DrawTextAt({position.x + 16, blockTop + ScaledLineHeight(14)}, text.c_str(), GetKitColor(KitColor_MutedText),
               fonts.dense, 12.0f);
    DrawArrowGlyph(drawList, {position.x + width - 30, middle}, ToU32Color(GetKitColor(KitColor_LinkGold)));
    if (clicked) OpenUrl(link.path, ticket);
}

// The height depends on the width but not on the position, so it can be measured at {0, 0}. `link`
// may be null only when `draw` is false, as a clicked button dereferences it.
float DrawSupportPanel(ImVec2 position, float width, bool draw, ui::WebLinkTicket* link) {
    const UiFontSet& fonts = GetUiFonts();
    static const char* const kText = "Open a support request and a person at Zorva replies by email.";
    const float textWidth = width - 32;
    const float textHeight = MeasureWrappedText(kText, textWidth, fonts.dense, 14.0f, 1.35f);
    const float supportWidth = MeasureChipWidth("CONTACT SUPPORT", 0) + 8;
    const float problemWidth = MeasureChipWidth("REPORT A PROBLEM", 5) + 8;
    // Both buttons and the 8 px between them have to fit. If they were 150 and 160 px wide they
    // would need 318: a 372 px panel offers 340 and sets them side by side, a 280 px one offers
    // 248 and stacks them.
    const bool sideBySide = textWidth >= supportWidth + problemWidth + 8;
    // The 34 is one row of buttons; 76 is two of them with 8 between, which matches the 42 px step
    // down to the second button below.
    const float height = ScaledLineHeight(12) + 16 + 8 + textHeight + 16 + (sideBySide ? 34 : 76) + 16;
    if (!draw) return height;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, position, {position.x + width, position.y + height}, kNightPanel, 3.0f);
    DrawTextAt({position.x + 16, position.y + 16}, "NEED A PERSON?", kGold, fonts.mono, 12.0f);
    const float textY = position.y + 16 + ScaledLineHeight(12) + 8;
    DrawWrappedText({position.x + 16, textY}, textWidth, kText, kNightText, fonts.dense, 14.0f, 1.35f);
    const float buttonY = textY + textHeight + 16;
    if (DrawStyledButton("##docs_support", {position.x + 16, buttonY}, {sideBySide ? supportWidth : textWidth, 34},
                         "CONTACT SUPPORT", 0, true))
        OpenVersionedLink("/support/?topic=support", *link);
    const ImVec2 problemAt = sideBySide ? ImVec2(position.x + 16 + supportWidth + 8, buttonY)
                                        : ImVec2(position.x + 16, buttonY + 42);
    if (DrawStyledButton("##docs_problem", problemAt, {sideBySide ? problemWidth : textWidth, 34}, "REPORT A PROBLEM", 5,
                         true))
        OpenVersionedLink("/support/?topic=problem", *link);
    return height;
}

// `top` cancels out of the returned height, so the measuring call may pass 0 and still agree with
// the later drawing call.
float DrawShortcutsPanel(const PageLayout& layout, float top, bool draw) {
    const UiFontSet& fonts = GetUiFonts();
    const float left = layout.left, right = layout.right;
    const float labelWidth = TextSize("SHORTCUTS", fonts.mono, 12.0f).x;
    const float flowStart = left + 20 + labelWidth + 28;
    // The layout pass: each hint's position, then the panel's height.
    ImVec2 positions[6];
    float x = flowStart, rowTop = top + 16;
    for (int i = 0; i < 6; ++i) {
        const float capWidth = TextSize(kShortcutHints[i].key, fonts.mono, 12.0f).x + 16;
        const float hintWidth = capWidth + 8 + TextSize(kShortcutHints[i].description, fonts.dense, 14.0f).x;
        // A hint that would pass the right padding moves to the next row, 34 px down (a 24 px cap
        // and a 10 px gap). The first test keeps a hint wider than the whole line from leaving an
        // empty row before it.
        if (x > flowStart && x + hintWidth > right - 20) {
            x = flowStart;
            rowTop += 34;
        }
        positions[i] = {x, rowTop};
        x += hintWidth + 28;
    }
    // The last row's 24 px cap plus 16 below: one row makes 56 px, two make 90.
    const float height = rowTop + 24 + 16 - top;
    if (!draw) return height;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, {left, top}, {right, top + height}, GetKitColor(KitColor_Window), 3.0f);
    const float labelHeight = TextSize("SHORTCUTS", fonts.mono, 12.0f).y;
    DrawTextAt({left + 20, top + 16 + (24 - labelHeight) / 2}, "SHORTCUTS", GetKitColor(KitColor_LinkGold), fonts.mono,
               12.0f);
    for (int i = 0; i < 6; ++i) {
        const ImVec2 cap = positions[i];
        const ImVec2 keySize = TextSize(kShortcutHints[i].key, fonts.mono, 12.0f);
        // The same key width plus 16 as in the layout pass; a different padding here would make
        // the hints overlap or drift apart.
        const ImVec2 capMax = {cap.x + keySize.x + 16, cap.y + 24};
        FillRect(drawList, cap, capMax, GetKitColor(KitColor_Page), 3.0f);
        StrokeRect(drawList, cap, capMax, GetKitColor(KitColor_Border), 3.0f);
        DrawCenteredText(cap, {keySize.x + 16, 24}, kShortcutHints[i].key, GetKitColor(KitColor_StrongText), fonts.mono,
                         12.0f);
        const ImVec2 descriptionSize = TextSize(kShortcutHints[i].description, fonts.dense, 14.0f);
        DrawTextAt({capMax.x + 8, cap.y + (24 - descriptionSize.y) / 2}, kShortcutHints[i].description,
                   GetKitColor(KitColor_MutedText), fonts.dense, 14.0f);
    }
    return height;
}

}  // namespace

// Returns the y of the lowest edge drawn, not a height. The notice is drawn first and moves y0
// down, so the columns are fitted to what it leaves.
float DrawDocumentation(LauncherScreenState& screen, const PageLayout& layout) {
    const float left = layout.left, right = layout.right, width = layout.width;
    ui::WebLinkTicket& link = screen.docsLink;
    float y0 = DrawPageHeading(layout, "DOCUMENTATION", "Learn Tavrin OVL",
                               "Short guides in the order a new mission planner needs them. Each opens on the "
                               "Zorva website in your browser.");
    // A link of this page that did not open says so here, where it was clicked, with the link to copy.
    LauncherLinkNotice& said = screen.docsLinkNotice;
    if (!said.sentence.empty()) {
        y0 += DrawWrappedText({left, y0}, width, said.sentence.c_str(), DangerColor(1.0f), GetUiFonts().dense, 14.0f,
                              1.35f) +
              6;
        y0 += DrawLinkCopy("##docs_copy_link", {left, y0}, said) + 12;
    }
    const float guideButtonWidth = MeasureChipWidth("OPEN THE FULL GUIDE", 1) + 16;
    // The button shares the title's line and is left out when fewer than 24 px would remain
    // between them. The width test comes first, so without room no button is placed at all.
    if (right - guideButtonWidth > left + MeasureSpacedText("Learn Tavrin OVL", 24.0f) + 24 &&
        DrawStyledButton("##docs_full_guide", {right - guideButtonWidth, layout.top + 52}, {guideButtonWidth, 28},
                         "OPEN THE FULL GUIDE", 1, true))
        OpenUrl("/docs/tavrin-ovl/", link);

    // A 900 px page gives 342, and from about 979 px on the cap of 372 holds. The lower bound is
    // not reached on a wide page, as 760 px already gives 288.8; a narrow page does not use this
    // width.
    const float rightWidth = std::clamp(0.38f * width, 280.0f, 372.0f);
    const bool narrow = width < 760;
    const float guideWidth = narrow ? width : width - rightWidth - 32;
    // Runs from below the section label to 16 px above the layout's bottom; the SpacingUnit() + 12
    // is the same step that places the first tile and the reference box.
    const float available = layout.bottom - y0 - 16 - SpacingUnit() - 12;
    const float shortcutsHeight = DrawShortcutsPanel(layout, 0, false);
    const float supportHeight = DrawSupportPanel({0, 0}, narrow ? width : rightWidth, false, nullptr);
    float tileHeights[4];
    // Measured at the width the tiles are drawn with, since the width decides how the descriptions
    // wrap.
    for (int i = 0; i < 4; ++i) tileHeights[i] = GuideNaturalHeight(kGuides[i], guideWidth);
    bool withShortcuts = true;
    if (!narrow) {
        // First tried with the shortcuts panel and its 24 px gap set aside: with 500 px available
        // and a 56 px panel, the columns get 420.
        withShortcuts = FitDocumentationColumns(g_docsFit, available - (shortcutsHeight + 24), tileHeights, 4,
                                                supportHeight, 5, false);
        // Without the panel the fit runs again on the full height, so tiles and rows regain what
        // they gave up for it. The result is not needed: columns still too tall at their minimum
        // heights simply run on, and the returned bottom includes them.
        if (!withShortcuts) FitDocumentationColumns(g_docsFit, available, tileHeights, 4, supportHeight, 5, false);
    }

    DrawLabelAt(left, y0, "START HERE");
    float tileY = y0 + SpacingUnit() + 12;
    // Kept apart from tileY, which already includes the 12 px gap after the last tile and would
    // put the content below too low.
    float lastTileBottom = tileY;
    for (const GuideTile& tile : kGuides) {
        lastTileBottom = tileY + DrawGuideTile(tile, {left, tileY}, guideWidth, link);
        tileY = lastTileBottom + 12;
    }
    const float columnX = narrow ? left : right - rightWidth;
    const float columnWidth = narrow ? width : rightWidth;
    const float referenceLabelY = narrow ? lastTileBottom + 24 : y0;
    DrawLabelAt(columnX, referenceLabelY, "REFERENCE");
    const float boxTop = referenceLabelY + SpacingUnit() + 12;
    const float rowHeight = g_docsFit.referenceRowHeight;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 boxMax = {columnX + columnWidth, boxTop + 5 * rowHeight};
    // Filled before the rows so that their hover colour and text lie on top; the outline follows
    // after the rows, so a hovered row does not paint over it.
    FillRect(drawList, {columnX, boxTop}, boxMax, GetKitColor(KitColor_Popup), 3.0f);
    for (int i = 0; i < 5; ++i) {
        DrawReferenceRow(kReferences[i], {columnX, boxTop + rowHeight * static_cast<float>(i)}, columnWidth, link);
        if (i < 4) {
            const float lineY = boxTop + rowHeight * static_cast<float>(i + 1);
            drawList->AddLine({columnX, lineY}, {boxMax.x, lineY}, ToU32Color(GetKitColor(KitColor_Border)), 1.0f);
        }
    }
    StrokeRect(drawList, {columnX, boxTop}, boxMax, GetKitColor(KitColor_Border), 3.0f);
    // The fit counts this same 12 px gap in the right column's height, so the two have to change
    // together.
    const float supportTop = boxMax.y + 12;
    const float supportBottom = supportTop + DrawSupportPanel({columnX, supportTop}, columnWidth, true, &link);
    // Side by side, either column may be the longer one, and the shortcuts have to clear both.
    const float columnsBottom = std::max(supportBottom, lastTileBottom);
    // On a narrow page the flag keeps its initial true, so the shortcuts are drawn there whatever
    // the height.
    if (!withShortcuts) return columnsBottom;
    const float shortcutsTop = columnsBottom + 24;
    return shortcutsTop + DrawShortcutsPanel(layout, shortcutsTop, true);
}

}  // namespace tavrin::screens
