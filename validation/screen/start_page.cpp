/*
 * Draws the page in one pass from top to bottom, where each block's measured height sets the start
 * of the next. MakeStepCards turns the import kind into card texts and enabled flags.
 * StartCardsNeededHeight measures those same cards with CardTextHeight, and StartCardHeight fits
 * the result to the window before anything in the row is drawn. A draw function only reports a
 * press; DrawValidationStartPage runs the matching session command right there, so the messages at
 * the bottom already see what the command changed.
 */
#include "validation/screen/start_page.h"

#include <algorithm>
#include <cmath>

#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "validation/screen/validation_center.h"
#include "validation/screen/validation_palette.h"

namespace tavrin::validation {

// The array order is a contract: DrawValidationStartPage picks a press's command by index. The
// import kind enables at most one of the second and third cards, while the first can always be
// pressed.
void MakeStepCards(int32_t importKind, StepCardSpec (&cards)[3]) {
    cards[0] = {"##vc_import", "01", "Import a TLE",
                "One TLE for a benchmark. A file of several, over days or weeks, also unlocks forward prediction.",
                nullptr, "IMPORT A TLE\xE2\x80\xA6", true, true};
    // The badge is filled in even for a single TLE, where it reads "NEEDS STEP 01"; DrawStepCard
    // leaves it out because the card is then enabled.
    cards[1] = {"##vc_benchmark", "02", "Benchmark against SGP4",
                "Both fly the same 72 hours from the same start. You get the difference along the orbit, across it and "
                "in height.",
                importKind == ImportKind_History ? "NEEDS A SINGLE TLE" : "NEEDS STEP 01", "RUN THE BENCHMARK", false,
                importKind == ImportKind_SingleTle};
    cards[2] = {"##vc_forward", "03", "Forward prediction",
                "Start from the oldest TLE and see how close Tavrin and SGP4 each come to the later ones.",
                "NEEDS A TLE HISTORY", "RUN THE PREDICTION", false, importKind == ImportKind_History};
}

float StartCardHeight(float cardTop, float bottom, float neededHeight) {
    // The 216 px taken off are the 24 px gap, the 112 px NASA panel and 80 px below it. With
    // cardTop 250 and bottom 700 the room is 234, which stands; with bottom 600 it is 134, raised
    // to 200. A neededHeight of 260 wins over both.
    return std::max(std::clamp(bottom - cardTop - 80.0f - 112.0f - 24.0f, 200.0f, 236.0f), neededHeight);
}

// Number, title and body as DrawCardText lays them out: their height from the card's top edge.
static float CardTextHeight(float width, const char* body) {
    // Every number here mirrors a step in DrawCardText, so change the two together, or the body
    // can run into the badge or button. The width is the text's own, with the card's side margins
    // already taken off.
    return 20.0f + ui::ScaledLineHeight(12.0f) + 8.0f + ui::ScaledLineHeight(18.0f) + 4.0f +
           ui::MeasureWrappedText(body, width, ui::GetUiFonts().dense, 14.0f, 1.35f);
}

// Shared so that the height measured in StartCardsNeededHeight is that of the text DrawSampleCard
// draws.
static const char kSampleBody[] =
    "The International Space Station's TLE ships with Tavrin. One click runs the whole comparison.";

float StartCardsNeededHeight(float cardWidth, int32_t importKind) {
    StepCardSpec cards[3];
    MakeStepCards(importKind, cards);
    // Under the text: 8 px, the badge line and its 8 px when the card has one, the button and its 20 px.
    const float button = 8.0f + 36.0f + 20.0f;
    float needed = CardTextHeight(cardWidth - 40.0f, kSampleBody) + button;
    for (const StepCardSpec& card : cards) {
        // Counted for an enabled card too, although its badge is not drawn, so the row keeps its
        // height when an import enables a step.
        const float badge = card.badge ? ui::ScaledLineHeight(12.0f) + 8.0f : 0.0f;
        needed = std::max(needed, CardTextHeight(cardWidth - 40.0f, card.body) + badge + button);
    }
    // Rounded up, since rounding down could take away part of a pixel the text needs.
    return std::ceil(needed);
}

// Number, title and wrapped body from the card's top-left corner, as every card of the page has them.
static void DrawCardText(ImVec2 position, float width, const char* number, const char* title, const char* body,
                         const ImVec4& numberColor, const ImVec4& titleColor, const ImVec4& bodyColor) {
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    const float x = position.x + 20.0f;
    float y = position.y + 20.0f;
    ui::DrawTextAt({x, y}, number, numberColor, fonts.mono, 12.0f);
    y += ui::ScaledLineHeight(12.0f) + 8.0f;
    ui::DrawTextAt({x, y}, title, titleColor, fonts.bold, 18.0f);
    y += ui::ScaledLineHeight(18.0f) + 4.0f;
    ui::DrawWrappedText({x, y}, width, body, bodyColor, fonts.dense, 14.0f, 1.35f);
}

bool DrawStepCard(const StepCardSpec& card, ImVec2 position, ImVec2 size) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 end = ui::AddVec2(position, size);
    ui::FillRect(drawList, position, end, GetValidationColor(ValidationColor_CardFill), 3.0f);
    ui::StrokeRect(drawList, position, end, GetValidationColor(ValidationColor_CardBorder), 3.0f);
    DrawCardText(position, size.x - 40.0f, card.number, card.title, card.body, GetValidationColor(ValidationColor_Accent),
                 GetValidationColor(ValidationColor_StrongText), GetValidationColor(ValidationColor_MutedText));
    // Placed from the card's bottom edge, not after the text, so the buttons line up across cards
    // whose bodies differ in length. The badge is then stacked upwards from the button.
    const ImVec2 buttonPosition = {position.x + 20.0f, end.y - 20.0f - 36.0f};
    if (!card.enabled && card.badge) {
        const ImVec4 badgeColor = ui::IsDarkTheme() ? ImVec4(0.42f, 0.48f, 0.54f, 1) : ImVec4(0.478f, 0.478f, 0.447f, 1);
        ui::DrawTextAt({buttonPosition.x, buttonPosition.y - 8.0f - ui::ScaledLineHeight(12.0f)}, card.badge, badgeColor,
                       ui::GetUiFonts().mono, 12.0f);
    }
    return ui::DrawStyledButton(card.identifier, buttonPosition, {size.x - 40.0f, 36.0f}, card.button,
                                card.primary ? 0 : 1, card.enabled);
}

static bool DrawSampleCard(ImVec2 position, ImVec2 size) {
    ui::FillRect(ImGui::GetWindowDrawList(), position, ui::AddVec2(position, size),
                 GetValidationColor(ValidationColor_HighlightFill), 3.0f);
    DrawCardText(position, size.x - 40.0f, "NO TLE TO HAND?", "Try it on the ISS", kSampleBody,
                 ValidationColorFor(ValidationColor_Accent, true), kHighlightText,
                 GetValidationColor(ValidationColor_HighlightCaption));
    // The 56 px are the 36 px button and 20 px margin DrawStepCard uses, which puts this button
    // level with those of the step cards.
    return ui::DrawStyledButton("##vc_sample", {position.x + 20.0f, position.y + size.y - 56.0f}, {size.x - 40.0f, 36.0f},
                                "USE THE ISS SAMPLE", 5, true);
}

static bool DrawNasaPanel(ImVec2 position, ImVec2 size) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 end = ui::AddVec2(position, size);
    ui::FillRect(drawList, position, end, GetValidationColor(ValidationColor_CardFill), 3.0f);
    ui::StrokeRect(drawList, position, end, GetValidationColor(ValidationColor_CardBorder), 3.0f);
    // The text leaves room for three 20 px margins and the 260 px button at the right: a panel
    // 1216 px wide gives it 896 px.
    DrawCardText(position, size.x - 60.0f - 260.0f, "NASA CHECK-CASE 09", "Check Tavrin against NASA's simulators",
                 "A cannonball fired east from the equator, as NASA flew it on six simulators (NASA/TM-2015-218675). "
                 "Tavrin flies the same ball and scores its flight against theirs.",
                 GetValidationColor(ValidationColor_Accent), GetValidationColor(ValidationColor_StrongText),
                 GetValidationColor(ValidationColor_MutedText));
    // Centred vertically: in the 112 px panel the button starts 38 px down.
    return ui::DrawStyledButton("##vc_nasa", {end.x - 20.0f - 260.0f, position.y + (size.y - 36.0f) * 0.5f},
                                {260.0f, 36.0f}, "RUN THE CHECK-CASE", 0, true);
}

void DrawValidationStartPage(GLFWwindow* window, ValidationSession& session, float left, float right, float top,
                             float bottom, int32_t& page) {
    const float width = right - left;
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    float y = top + 36.0f;
    ui::DrawTextAt({left, y}, "Check Tavrin against a real satellite", GetValidationColor(ValidationColor_StrongText),
                   fonts.regular, 28.0f);
    y += ui::ScaledLineHeight(28.0f) + 8.0f;
    y += ui::DrawWrappedText({left, y}, std::min(width, 820.0f),
                             "Import a satellite's TLE. Tavrin flies it for 72 hours and shows, metre by metre, how far "
                             "it ends up from SGP4, the standard everyone uses.",
                             GetValidationColor(ValidationColor_MutedText), fonts.dense, 14.0f, 1.35f);
    const float cardTop = y + 16.0f;
    // Four equal cards with three 24 px gaps: a width of 1216 gives (1216 - 72) / 4 = 286 px each.
    const float cardWidth = (width - 72.0f) * 0.25f;
    // Must come before any card is drawn, because all four share this height and the NASA panel is
    // placed under it.
    const float cardHeight = StartCardHeight(cardTop, bottom, StartCardsNeededHeight(cardWidth, session.importKind));

    StepCardSpec cards[3];
    MakeStepCards(session.importKind, cards);
    for (int i = 0; i < 3; ++i) {
        // The loop goes on after a press, so the remaining cards are still drawn this frame, with
        // the texts and flags made before the command ran.
        if (!DrawStepCard(cards[i], {left + i * (cardWidth + 24.0f), cardTop}, {cardWidth, cardHeight})) continue;
        if (i == 0) {
            // Only asks for a file, so page stays as it is; TakeValidationChooser picks up the
            // answer in a later frame.
            ImportTleWithDialog(window, session);
        } else if (i == 1) {
            if (BenchmarkImportedTle(session)) page = 0;
        } else {
            PredictFromTleHistory(session);
            // Set whatever the prediction's outcome: DrawValidationPage leaves the start page only
            // once a result is ready, and SelectValidationPage replaces a page that has none.
            page = 1;
        }
    }
    // The card comes first in the condition so that it is drawn every frame. The import must then
    // succeed before the benchmark runs, as the benchmark works on the imported TLE.
    if (DrawSampleCard({left + 3 * (cardWidth + 24.0f), cardTop}, {cardWidth, cardHeight}) &&
        ImportTleFile(IssTlePath(), session) && BenchmarkImportedTle(session))
        page = 0;

    const float panelTop = cardTop + cardHeight + 24.0f;
    if (DrawNasaPanel({left, panelTop}, {width, 112.0f}) && StartCheckCase09(session)) page = 3;

    // The 112 px is the panel height passed above and also reserved in StartCardHeight; all three
    // must agree.
    y = panelTop + 112.0f + 16.0f;
    // Keeps the wrap width positive when the window is narrower than the page's side margins.
    const float wrap = std::max(width, 1.0f);
    // DrawValidationPage calls this page only while no result is ready, so checkCaseOk can be true
    // here only if a press above has just set it; an error is then not drawn.
    if (!session.checkCaseOk && !session.checkCase.error.empty()) {
        y += ui::DrawWrappedText({left, y}, wrap, session.checkCase.error.c_str(), ui::DangerColor(1.0f), fonts.dense,
                                 14.0f, 1.35f);
        y += 8.0f;
    }
    if (session.importState != ImportState_None) {
        // A loaded file whose run was cut short or refused is no success: that sentence warns.
        const ImVec4 color = session.importState != ImportState_Loaded ? ui::DangerColor(1.0f)
                             : session.statusWarns                     ? ui::WarningColor(1.0f)
                                                                       : ui::SuccessColor(1.0f);
        ui::DrawWrappedText({left, y}, wrap, session.status.c_str(), color, fonts.dense, 14.0f, 1.35f);
    }
}

}  // namespace tavrin::validation
