// Steps 1 and 2: the mission's identity, and the simulation context (primary and reference body,
// start date, the celestial bodies).
#include <algorithm>
#include <cmath>
#include <string>

#include "mission/calendar_text.h"
#include "screens/composer/composer_columns.h"
#include "screens/composer/composer_controls.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/composer_steps.h"
#include "screens/composer/composer_texts.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::screens::composer {

using namespace ui;

// Each field call returns the y where the next one continues. The result is the lower end of form
// and card, so a long note from reading the file also lengthens the page.
float DrawMissionDetailsStep(ComposerScreenState& state, ScenarioDescription& draft, const PageLayout& layout) {
    (void)state;
    // Leaves room for the 320-pixel card and 36 more, within 360 to 700: a layout 1200 wide gives
    // 700, 900 gives 544, and 500 gives the minimum of 360.
    const float formWidth = std::max(360.0f, std::min(700.0f, layout.width - 356.0f));
    const float x = layout.left, y0 = layout.top + 116.0f;
    DrawLabelAt(x, y0, "MISSION DETAILS");
    float y = y0 + SpacingUnit() + 18.0f;
    y = DrawLabeledTextField("MISSION NAME", "A short name used across the workspace and outputs.", "##mission_name", x,
                             y, formWidth, draft.scenarioName, sizeof draft.scenarioName, true);
    y = DrawLabeledTextField("MISSION IDENTIFIER", "Stable identifier for saved scenario files.", "##mission_identifier",
                             x, y + 16.0f, formWidth, draft.scenarioIdentifier, sizeof draft.scenarioIdentifier, false);
    y = DrawLabeledTextField("DESCRIPTION", "Optional mission intent and operating notes.", "##mission_description", x,
                             y + 16.0f, formWidth, draft.scenarioDescription, sizeof draft.scenarioDescription, false);
    // What opening the file did to it, whole: the engineer sees which of two answers the mission flies.
    if (!draft.readNote.empty()) y += 16.0f + DrawNoteText(x, y + 16.0f, formWidth, draft.readNote.c_str(), WarningColor(1.0f));
    const float cardX = layout.right - kSideCardWidth;
    const std::string preview = MissionPreviewText(draft);
    // Never shorter than its text: a low window scrolls the page instead of cutting the card.
    const float cardHeight = std::max(layout.bottom - 16.0f - y0, SideCardHeight(preview.c_str()));
    DrawComposerSideCard(cardX, y0, kSideCardWidth, cardHeight, "WORKSPACE PREVIEW", "CONFIGURATION IN PROGRESS", kGold,
                         preview.c_str());
    return std::max(y, y0 + cardHeight);
}

// The order matters: the controls on the left are drawn first because the catalog starts where
// they end, and only then can the common bottom be computed. The catalog, the editor and the card
// all use that bottom.
float DrawSimulationContextStep(ComposerScreenState& state, ScenarioDescription& draft, const PageLayout& layout) {
    const StepColumns columns = LayoutStepColumns(layout);
    const float y0 = columns.contentTop;
    const float column = columns.listWidth;
    const float x = layout.left;
    const float line = ScaledLineHeight(12.0f);

    DrawLabelAt(x, y0, "SIMULATION CONTEXT");
    float y = y0 + SpacingUnit() + 8.0f;
    // Shared by both combos and read only after one of them reports a choice, so drawing the step
    // without a choice leaves both indices in the draft alone.
    int32_t chosen = -1;
    DrawFieldLabel(x, y, "PRIMARY BODY");
    if (DrawParentCombo("##primary_body", x, y + line + 6.0f, column, draft, PrimaryBodyIndex(draft), false, nullptr, -1,
                        chosen))
        draft.primaryBodyIndex = chosen;
    // Label line, gap of 6, 32 for the combo and 8 of space below. The combo above is placed with
    // the same first two terms, so they have to change together.
    y += line + 6.0f + 32.0f + 8.0f;
    DrawFieldLabel(x, y, "REFERENCE BODY");
    if (DrawParentCombo("##reference_body", x, y + line + 6.0f, column, draft, ReferenceBodyIndex(draft), false, nullptr, -1,
                        chosen))
        draft.referenceBodyIndex = chosen;
    y += line + 6.0f + 32.0f + 8.0f;
    DrawToggleRow("##epoch_enabled", x, y, column, "Mission start date (UTC)",
                  "Earth turned to where it was at that instant", draft.epochEnabled);
    y += 42.0f;
    // The field is drawn only while the toggle is on, and the list below moves up when it is off.
    // Turning the toggle off does not clear the typed date here.
    if (draft.epochEnabled) {
        mission::CalendarTime start{};
        // Parsed in each frame only to choose the caption; the parsed time is not used further,
        // and an invalid text stays in the field for correction.
        const bool valid = mission::ParseCalendarTime(draft.epochUtc, start);
        y = DrawLabeledTextField("START DATE (UTC)",
                                 valid ? "YYYY-MM-DD HH:MM:SS"
                                       : "Not a valid date: YYYY-MM-DD HH:MM:SS. Until fixed the mission has no date.",
                                 "##epoch_utc", x, y, column, draft.epochUtc, sizeof draft.epochUtc, true);
    }
    DrawLabelAt(x, y + 16.0f, "CELESTIAL BODIES");
    const float captionY = y + 16.0f + SpacingUnit() + 4.0f;
    const UiFontSet& fonts = GetKitFonts();
    DrawTextAt({x, captionY},
               ShortenedText("SUN, PLANETS AND MOONS  ·  CRAFT ARE ON VEHICLES", column, fonts.mono, 12.0f).c_str(),
               GetKitColor(KitColor_DisabledText), fonts.mono, 12.0f);
    const float listTop = captionY + line + 8.0f;
    // The catalog keeps room for three rows and its MORE button; a short window scrolls the page.
    const std::string summary = ContextSummaryText(draft);
    // The catalog part is 3 * 38 + 28 + 8 = 150, for which CatalogRowsShown gives three rows and
    // the button when there are more than four entries. The 38 repeats the picker's row pitch and
    // must follow it. The editor's own lower end counts as well, so the taller of the two decides.
    const float lowest = std::max(listTop + 3.0f * 38.0f + 28.0f + 8.0f, BodyEditorWholeBottom(state, draft, y0, false));
    const float bottom = StepColumnsBottom(layout, columns, lowest, summary.c_str());
    // Runs before the editor, so a body selected or added by a click here is already the draft's
    // selection when the editor is called in the same frame.
    DrawCatalogList(state, draft, "env", x, listTop, column, std::max(0.0f, bottom - listTop), false,
                    "Celestial bodies");
    DrawBodyEditor(state, draft, columns.editorX, y0, columns.editorWidth, bottom, false);
    return DrawStepSideCard(layout, columns, bottom, "CONFIGURATION SUMMARY", ContextSummarySubtitle(draft).c_str(),
                            summary.c_str());
}

}  // namespace tavrin::screens::composer
