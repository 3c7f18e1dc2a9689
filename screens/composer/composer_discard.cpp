/*
 * Decides whether a draft holds work that is in no file and puts the question before that work is
 * lost. MarkDraftClean keeps the draft's text in the screen state, and later checks compare fresh
 * text with it. The request functions either let the action go ahead or open the question and
 * record in the state what started it. DrawDiscardDraftPrompt picks its wording from those flags
 * each frame and returns an answer without changing the state; AnswerDiscardPrompt in the header
 * then closes the question and acts on the same flags.
 */
#include "screens/composer/composer_discard.h"

#include <imgui.h>

#include "files/scenario_file.h"
#include "screens/composer/composer_controls.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::screens::composer {

using namespace ui;

// Works on a copy, so the draft keeps its placement. Both sides of the comparison must come from
// here: a body moved from x = 100 to x = 200 by placement alone gives the same text, while a
// changed input gives another.
std::string DraftInputsText(const ScenarioDescription& draft) {
    ScenarioDescription inputs;
    mission::CopyScenarioDescription(inputs, draft);
    for (mission::ScenarioBody& body : inputs.bodies) {
        body.positionXMeters = body.positionYMeters = body.positionZMeters = 0.0;
        body.velocityXMetersPerSec = body.velocityYMetersPerSec = body.velocityZMetersPerSec = 0.0;
    }
    return files::WriteScenarioJson(inputs);
}

void MarkDraftClean(ComposerScreenState& state, const ScenarioDescription& draft) {
    state.cleanDraftText = DraftInputsText(draft);
    state.cleanDraftKnown = true;
}

bool DraftHasUnsavedChanges(const ComposerScreenState& state, const ScenarioDescription& draft) {
    if (draft.bodies.empty()) return false;
    // The text is built just when there is something to compare with; each such call copies and
    // writes out the whole draft.
    return !state.cleanDraftKnown || DraftInputsText(draft) != state.cleanDraftText;
}

// Opens the question for what follows it; true when nothing would be lost and it may go ahead now.
static bool AskBeforeLosingTheDraft(ComposerScreenState& state, const ScenarioDescription& draft, bool closing,
                                    bool loading) {
    if (!DraftHasUnsavedChanges(state, draft)) return true;
    // All the flags are set together, so nothing from an earlier question carries over. With
    // `closing` and `loading` both false the question is about going back to the launcher.
    state.discardPromptOpen = true;
    state.closeAfterDiscard = closing;
    state.discardClosedAgain = false;
    state.loadAfterDiscard = loading;
    state.createModalOpen = false;
    return false;
}

bool RequestLeaveOrClose(ComposerScreenState& state, const ScenarioDescription& draft, bool closing) {
    return AskBeforeLosingTheDraft(state, draft, closing, false);
}

bool RequestDraftReplacement(ComposerScreenState& state, const ScenarioDescription& draft) {
    return AskBeforeLosingTheDraft(state, draft, false, true);
}

DiscardAnswer DrawDiscardDraftPrompt(const ComposerScreenState& state) {
    if (!state.discardPromptOpen) return DiscardAnswer_None;
    DiscardAnswer answer = DiscardAnswer_None;
    const float width = 520.0f, height = 212.0f;
    ImVec2 at{};
    // Asked for in every frame the question is open, and it must precede the Begin inside
    // BeginComposerDialog, because it applies to the next window.
    ImGui::SetNextWindowFocus();
    if (BeginComposerDialog("##composer_discard_prompt", {width, height}, at)) {
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        const UiFontSet& fonts = GetKitFonts();
        const float x = at.x + 24.0f, w = width - 48.0f;
        float y = at.y + 24.0f;
        DrawTextAt({x, y}, "SCENARIO COMPOSER", GetKitColor(KitColor_DisabledText), fonts.mono, 12.0f);
        y += ScaledLineHeight(12.0f) + 8.0f;
        AddSizedText(drawList, {x, y}, "Discard the unsaved draft?", GetKitColor(KitColor_StrongText), 20.0f);
        y += ScaledLineHeight(20.0f) + 8.0f;
        // Closing is tested before loading, the same order AnswerDiscardPrompt uses, so the words
        // match what the answer will do.
        y += DrawWrappedText({x, y}, w,
                        state.closeAfterDiscard
                            ? "The draft has changes that are in no scenario file. Save it before Tavrin closes, or "
                              "discard it."
                        : state.loadAfterDiscard
                            ? "The draft has changes that are in no scenario file. Save it before another scenario "
                              "replaces it, or discard it."
                            : "The draft has changes that are in no scenario file. Save it before going back to the "
                              "launcher, or discard it.",
                        GetKitColor(KitColor_MutedText), fonts.dense, 14.0f, 1.35f);
        // y is not advanced past this warning, as the buttons below are placed from the dialog's
        // bottom edge.
        if (state.discardClosedAgain && state.closeAfterDiscard)
            DrawWrappedText({x, y + 6.0f}, w, kDiscardClosedAgain, WarningColor(1.0f), fonts.dense, 14.0f, 1.35f);
        struct Choice { const char* identifier; const char* label; int32_t kind; DiscardAnswer answer; };
        const Choice choices[3] = {{"##discard_save", "SAVE…", 0, DiscardAnswer_Save},
                                   {"##discard_drop", "DISCARD", 3, DiscardAnswer_Discard},
                                   {"##discard_cancel", "CANCEL", 1, DiscardAnswer_Cancel}};
        float right = x + w;
        const float buttonsY = at.y + height - 24.0f - 36.0f;
        // Laid out from the right edge leftwards, so SAVE… is rightmost and CANCEL leftmost. With
        // widths of 90 and 100, SAVE… starts 90 px from the edge and DISCARD spans 200 to 100 px
        // from it.
        for (const Choice& choice : choices) {
            const float buttonWidth = MeasureChipWidth(choice.label, choice.kind) + 24.0f;
            right -= buttonWidth;
            if (DrawStyledButton(choice.identifier, {right, buttonsY}, {buttonWidth, 36.0f}, choice.label, choice.kind,
                                 true))
                answer = choice.answer;
            right -= 10.0f;
        }
        // Checked after the buttons, so Escape wins over a click in the same frame; a held key
        // does not repeat.
        if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) answer = DiscardAnswer_Cancel;
    }
    EndComposerDialog();
    return answer;
}

}  // namespace tavrin::screens::composer
