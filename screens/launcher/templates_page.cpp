// The Scenario Templates page: every built-in mission as a card with a small
// orbit diagram, filtered by category; a card launches its template, and a
// real-world template can first be opened in the Composer. When not every card
// fits, the last slot lists the rest in a modal.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <imgui.h>

#include "engine/core/text_field.h"
#include "mission/calendar_text.h"
#include "mission/composition.h"
#include "mission/templates.h"
#include "screens/launcher/launcher_window.h"
#include "screens/launcher/template_cards.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::screens {

using namespace ui;

namespace {

// One button of the filter row. Its category is compared with each card's, except
// TemplateCategory_All, which DrawTemplates tests for separately.
struct FilterTag { const char* id; const char* label; int32_t category; };
const FilterTag kFilterTags[5] = {{"##filter_all", "ALL", TemplateCategory_All},
                                  {"##filter_orbit", "ORBIT", TemplateCategory_Orbit},
                                  {"##filter_satellite", "REAL SATELLITE", TemplateCategory_Satellite},
                                  {"##filter_approach", "CLOSE APPROACH", TemplateCategory_Approach},
                                  {"##filter_launch", "LAUNCH", TemplateCategory_Launch}};

const ImU32 kArtGold = IM_COL32(200, 146, 42, 255);
const ImU32 kArtWhite = IM_COL32(244, 242, 238, 255);
const ImU32 kArtGreyBlue = IM_COL32(140, 156, 170, 255);

void DrawPlanetDisc(ImDrawList* drawList, ImVec2 centre, float radius) {
    drawList->AddCircleFilled(centre, radius, IM_COL32(27, 58, 92, 255), 96);
    drawList->AddCircle(centre, radius, IM_COL32(62, 111, 163, 255), 96, 1.0f);
}

// Turns a point about the origin. As y grows downwards on screen, a positive angle turns
// clockwise, the same sense as the rotation given to AddEllipse.
ImVec2 Rotated(float x, float y, float angle) {
    return {x * std::cos(angle) - y * std::sin(angle), x * std::sin(angle) + y * std::cos(angle)};
}

// Nearly all measures are fractions of the panel height h, so a drawing keeps its proportions as
// the grid changes the art height; dots and line widths stay in fixed pixels.
void DrawTemplateArt(ImDrawList* drawList, ImVec2 min, ImVec2 max, int32_t artKind) {
    const float h = max.y - min.y, cx = (min.x + max.x) / 2, cy = (min.y + max.y) / 2;
    drawList->AddRectFilled(min, max, ToU32Color(kNightPanel), 3.0f, ImDrawFlags_RoundCornersTop);
    // Needed because the large discs of cases 3 and 4 reach far outside the panel and would
    // otherwise cover the card's text.
    drawList->PushClipRect(min, max, true);
    switch (artKind) {
        case 1: {
            DrawPlanetDisc(drawList, {cx, cy}, 0.29f * h);
            drawList->AddEllipse({cx, cy}, {0.76f * h, 0.27f * h}, kArtGold, -0.36f, 96, 1.5f);
            // Takes the point at -0.7 radians on the untilted ellipse and gives it the ellipse's
            // own tilt; radii and angle must match the line above or the dot leaves the orbit. At
            // h = 100 it lands about 48 px right of the centre and 37 above it.
            const ImVec2 dot = Rotated(0.76f * h * std::cos(-0.7f), 0.27f * h * std::sin(-0.7f), -0.36f);
            drawList->AddCircleFilled({cx + dot.x, cy + dot.y}, 3.0f, kArtWhite, 16);
            break;
        }
        case 2: {
            DrawPlanetDisc(drawList, {cx, cy}, 0.25f * h);
            drawList->AddEllipse({cx, cy}, {0.78f * h, 0.28f * h}, kArtGreyBlue, 0.32f, 96, 1.5f);
            drawList->AddEllipse({cx, cy}, {0.78f * h, 0.28f * h}, kArtGold, -0.32f, 96, 1.5f);
            // The two ellipses mirror each other across the horizontal axis, so they cross on it.
            // Setting y to 0 in the tilted ellipse's equation gives x = 1 / sqrt(a² + b²); at h =
            // 100 that is about 60 px right of the centre, where the ring marks the crossing.
            const float a = std::cos(0.32f) / (0.78f * h), b = std::sin(0.32f) / (0.28f * h);
            drawList->AddCircle({cx + 1.0f / std::sqrt(a * a + b * b), cy}, 5.0f, kArtWhite, 24, 1.5f);
            break;
        }
        case 3: {
            // The centre lies 0.3 h below the panel, so of the disc's 0.95 h radius only a cap
            // 0.65 h high shows, and the orbit peaks at 0.86 h.
            const ImVec2 centre = {min.x + 0.3f * (max.x - min.x), max.y + 0.3f * h};
            DrawPlanetDisc(drawList, centre, 0.95f * h);
            drawList->AddCircle(centre, 1.16f * h, kArtGold, 128, 1.5f);
            drawList->AddCircleFilled({centre.x + 1.16f * h * std::cos(-1.05f), centre.y + 1.16f * h * std::sin(-1.05f)},
                                      3.0f, kArtWhite, 16);
            break;
        }
        case 4: {
            const ImVec2 horizon = {cx, max.y - 0.36f * h};
            // The centre is exactly one radius below the horizon point, so the disc's top touches
            // it and the huge radius makes the ground look almost flat.
            DrawPlanetDisc(drawList, {horizon.x, horizon.y + 3.4f * h}, 3.4f * h);
            drawList->AddLine(horizon, {cx, min.y + 0.2f * h}, kArtWhite, 2.0f);
            drawList->AddCircleFilled({cx, min.y + 0.2f * h}, 3.0f, kArtGold, 16);
            break;
        }
        case 5: {
            // Drawn first so that both bodies cover its ends.
            drawList->AddLine({cx - 0.95f * h, cy}, {cx + 1.05f * h, cy}, kArtGreyBlue, 1.0f);
            DrawPlanetDisc(drawList, {cx - 0.95f * h, cy}, 0.23f * h);
            drawList->AddCircle({cx - 0.95f * h, cy}, 0.32f * h, kArtGold, 64, 1.5f);
            drawList->AddCircleFilled({cx + 1.05f * h, cy}, 0.075f * h, kArtGreyBlue, 32);
            drawList->AddCircleFilled({cx - 0.95f * h + 0.32f * h, cy}, 3.0f, kArtWhite, 16);
            break;
        }
        // Serves art kind 0 and any number without a case of its own.
        default:
            DrawPlanetDisc(drawList, {cx, cy}, 0.29f * h);
            drawList->AddEllipse({cx, cy}, {0.67f * h, 0.4f * h}, kArtGold, 0.0f, 96, 1.5f);
            break;
    }
    drawList->PopClipRect();
}

// Builds the template's scenario for the current UTC date and hands it over in result. If the
// build fails it returns before touching result, so the launcher stays where it is.
void OpenInComposer(const mission::ScenarioTemplateInfo& info, LauncherResult& result) {
    mission::ScenarioDescription description;
    mission::InitScenarioDescription(description);
    if (!mission::BuildRealWorldScenario(info.id, mission::CurrentUtcDate(), description)) return;
    engine::core::CopyTextField(description.scenarioName, sizeof description.scenarioName,
                                info.title && info.title[0] ? info.title : "Custom Scenario");
    result.openComposer = true;
    // The move comes last because description is given up to the draft here; the name has to be
    // set before it.
    mission::MoveScenarioDescription(result.draft, std::move(description));
}

// Draws one card and records a choice in result without starting anything itself.
// descriptionHeight is the tallest of all cards, not this card's, so features line up along a row.
void DrawTemplateCard(const TemplateCard& card, size_t cardIndex, ImVec2 position, const TemplateGrid& grid,
                      float descriptionHeight, LauncherResult& result) {
    const mission::ScenarioTemplateInfo& info = mission::ScenarioTemplates()[card.templatePosition];
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const UiFontSet& fonts = GetUiFonts();
    const float x = position.x, y = position.y, width = grid.cardWidth, textWidth = width - 32;
    // The id is the card's place in the full list, not its slot, so it stays with the same
    // template when the filter moves the card.
    ImGui::PushID(static_cast<int>(cardIndex));
    FillRect(drawList, position, {x + width, y + grid.cardHeight}, GetKitColor(KitColor_Popup), 3.0f);
    DrawTemplateArt(drawList, position, {x + width, y + grid.artHeight}, card.artKind);
    if (card.badge) DrawTag(drawList, {x + 12, y + 12}, card.badge, card.badgeStyle != 0);
    StrokeRect(drawList, position, {x + width, y + grid.cardHeight}, GetKitColor(KitColor_Border), 3.0f);

    const float titleY = y + grid.artHeight + 16;
    DrawTextAt({x + 16, titleY}, NonEmptyOr(info.title, "Untitled Scenario"), GetKitColor(KitColor_StrongText), fonts.bold,
               16.0f);
    const float descriptionY = titleY + ScaledLineHeight(16);
    DrawWrappedText({x + 16, descriptionY}, textWidth, info.description, GetKitColor(KitColor_MutedText), fonts.dense,
                    14.0f, 1.35f);
    const float featureY = descriptionY + grid.innerGap + descriptionHeight;
    int32_t lines = 1;
    const std::string wrapped = WrapKicker(info.features, textWidth, lines);
    // A compact grid allows the features a single 16.2 px line, so longer text is cut to fit and
    // shown whole in a tooltip. Text that already fits on one line takes the other branch even
    // when compact.
    if (grid.compact && lines > 1) {
        std::string shortened;
        EllipsizeText(shortened, FormatKicker(info.features).c_str(), textWidth, fonts.mono, 12.0f);
        DrawTextAt({x + 16, featureY}, shortened.c_str(), GetKitColor(KitColor_DisabledText), fonts.mono, 12.0f);
        if (ImGui::IsMouseHoveringRect({x + 16, featureY}, {x + 16 + textWidth, featureY + 16.2f}))
            ImGui::SetTooltip("%s", wrapped.c_str());
    } else {
        DrawTextLines({x + 16, featureY}, wrapped.c_str(), GetKitColor(KitColor_DisabledText), fonts.mono, 12.0f, 1.35f);
    }

    // Placed from the card's bottom edge, so buttons align whatever the text length.
    // LayoutTemplateGrid counts 21.6 px for the title; if ScaledLineHeight(16) gives the same,
    // innerGap + 8 stays free above the button, 20 px or 16 when compact.
    const float buttonY = y + grid.cardHeight - 16 - 32;
    // Only a card with a filled gold badge gets kind 0; one with an outlined badge or none gets
    // kind 1.
    const int32_t kind = card.badge && card.badgeStyle == 0 ? 0 : 1;
    if (DrawStyledButton("##launch_template", {x + 16, buttonY}, {96, 32}, "LAUNCH", kind, true)) {
        result.startTemplate = true;
        // The position in the built-in template list, not the card's index: featured cards come
        // first, so the two orders differ.
        result.templateIndex = card.templatePosition;
    }
    if (mission::IsRealWorldTemplate(info.id)) {
        const float linkHeight = TextSize("Open in the Composer", fonts.dense, 14.0f).y;
        if (DrawTextLink("##template_in_composer", {x + 16 + 96 + 12, buttonY + (32 - linkHeight) / 2},
                         "Open in the Composer", 14.0f))
            OpenInComposer(info, result);
        ShowTooltip("Change this mission in the Scenario Composer before it runs.");
    }
    ImGui::PopID();
}

// Fills the grid's last slot at the size of a normal card. It only opens the list; DrawTemplates
// draws it under the same "##templates_more_list" name, so the two strings must stay equal.
void DrawMoreCard(ImVec2 position, const TemplateGrid& grid, int32_t hidden) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const UiFontSet& fonts = GetUiFonts();
    const ImVec2 max = {position.x + grid.cardWidth, position.y + grid.cardHeight};
    FillRect(drawList, position, max, GetKitColor(KitColor_Window), 3.0f);
    StrokeRect(drawList, position, max, GetKitColor(KitColor_Border), 3.0f);
    const float centre = (position.y + max.y) / 2;
    char count[64];
    std::snprintf(count, sizeof count, "%d more template%s", hidden, hidden == 1 ? "" : "s");
    DrawTextAt({position.x + 16, centre - ScaledLineHeight(16) - 12}, count, GetKitColor(KitColor_StrongText), fonts.bold,
               16.0f);
    DrawTextAt({position.x + 16, centre - 4}, "The window is too short to show every card.",
               GetKitColor(KitColor_MutedText), fonts.dense, 14.0f);
    const float buttonWidth = MeasureChipWidth("SEE ALL", 1) + 24;
    if (DrawStyledButton("##templates_more", {position.x + 16, max.y - 16 - 32}, {buttonWidth, 32}, "SEE ALL", 1, true))
        OpenPopupById("##templates_more_list");
}

}  // namespace

// Measures every card's text, lets LayoutTemplateGrid settle the grid, then draws the cards that
// pass the filter. Returns the y where the last row in use ends.
float DrawTemplates(LauncherScreenState& screen, const PageLayout& layout, LauncherResult& result) {
    // The cards follow the built-in template table, which never changes while the program runs.
    static const std::vector<TemplateCard> cards = BuildTemplateCards();
    int32_t& filter = screen.templateFilter;
    const UiFontSet& fonts = GetUiFonts();
    const auto& templates = mission::ScenarioTemplates();
    float cardsTop = DrawPageHeading(layout, "SCENARIO TEMPLATES", "Start from a mission",
                                     "Complete missions, ready to run under the real Sun and Moon for their date: "
                                     "today's, or for a real satellite the date of its TLE.");
    float tagsWidth = 0;
    for (const FilterTag& tag : kFilterTags) tagsWidth += MeasureTagWidth(tag.label) + 8;
    // Takes off the gap counted after the last tag, so the row ends exactly at the right edge.
    tagsWidth -= 8;
    const float titleEnd = layout.left + MeasureSpacedText("Start from a mission", 24.0f) + 24;
    float tagX = layout.right - tagsWidth, tagY = layout.top + 54;
    // If the tags would run into the title they get a line of their own under the heading, and the
    // cards start 42 px lower. This must be settled before availableHeight is worked out.
    if (tagX <= titleEnd) {
        tagX = layout.left;
        tagY = cardsTop;
        cardsTop += 42;
    }
    for (const FilterTag& tag : kFilterTags) {
        // A click already filters the cards below in this frame, while tags drawn earlier in the
        // loop show the change in the next one.
        if (DrawFilterTag(tag.id, {tagX, tagY}, tag.label, filter == tag.category)) filter = tag.category;
        tagX += MeasureTagWidth(tag.label) + 8;
    }

    TemplateGridInput input{};
    input.width = layout.width;
    input.availableHeight = layout.bottom - cardsTop - 16;
    // The grid needs the text heights and these need the column width, so the column count is
    // worked out here by LayoutTemplateGrid's own limits. At 944 px both get 3 columns, cards of
    // about 298.7 and text of about 266.7.
    const float columnsGuess = layout.width >= 880 ? 3.0f : (layout.width >= 560 ? 2.0f : 1.0f);
    const float textWidth = (layout.width - 24 * (columnsGuess - 1)) / columnsGuess - 32;
    std::vector<size_t> shown;
    for (size_t i = 0; i < cards.size(); ++i) {
        const mission::ScenarioTemplateInfo& info = templates[cards[i].templatePosition];
        // Taken over all cards, the filtered ones too, so switching category does not change the
        // heights the layout starts from.
        input.descriptionHeight =
            std::max(input.descriptionHeight, MeasureWrappedText(info.description, textWidth, fonts.dense, 14.0f, 1.35f));
        int32_t lines = 1;
        // Called for the line count alone; the wrapped text is made again when the card is drawn.
        WrapKicker(info.features, textWidth, lines);
        input.featureHeight = std::max(input.featureHeight, ScaledLineHeight(12) * static_cast<float>(lines));
        if (filter == TemplateCategory_All || cards[i].category == filter) shown.push_back(i);
    }
    input.shownCount = static_cast<int32_t>(shown.size());
    const TemplateGrid grid = LayoutTemplateGrid(input);

    int32_t slot = 0;
    // Fills row by row: with 3 columns, slot 4 is the second card of the second row.
    auto slotPosition = [&](int32_t k) {
        return ImVec2(layout.left + (grid.cardWidth + 24) * static_cast<float>(k % grid.columns),
                      cardsTop + (grid.cardHeight + grid.rowGap) * static_cast<float>(k / grid.columns));
    };
    for (; slot < grid.drawnCards; ++slot)
        DrawTemplateCard(cards[shown[slot]], shown[slot], slotPosition(slot), grid, input.descriptionHeight, result);
    if (grid.moreCard) {
        // After the loop slot equals drawnCards, which is the slot the layout kept free.
        DrawMoreCard(slotPosition(slot), grid, input.shownCount - grid.drawnCards);
        ++slot;
    }
    // Stands outside the moreCard test, so an open list does not vanish when the window grows
    // enough for every card. It goes through shown, so it follows the filter and also lists the
    // cards already on the grid.
    if (BeginMorePopup("##templates_more_list", "Scenario templates",
                       "Every built-in mission. Choose one to launch it.")) {
        for (size_t i : shown) {
            const mission::ScenarioTemplateInfo& info = templates[cards[i].templatePosition];
            ImGui::PushID(static_cast<int>(i));
            if (DrawListRow("##more_template", NonEmptyOr(info.title, "Untitled Scenario"), info.description, "Launch")) {
                result.startTemplate = true;
                result.templateIndex = cards[i].templatePosition;
                RequestClosePopup();
            }
            ImGui::PopID();
        }
        EndMorePopup();
    }
    // slot now counts the cards and the more card together, rounded up to rows: 7 in 3 columns
    // make 3. An empty category uses none and ends at cardsTop, as taking off a rowGap would put
    // the end above the start.
    const int32_t rowsInUse = slot == 0 ? 0 : (slot + grid.columns - 1) / grid.columns;
    if (rowsInUse == 0) return cardsTop;
    return cardsTop + (grid.cardHeight + grid.rowGap) * static_cast<float>(rowsInUse) - grid.rowGap;
}

}  // namespace tavrin::screens
