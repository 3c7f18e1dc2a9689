/*
 * Runs one frame of the Composer in a fixed order: whatever finished beside the frames (chooser,
 * scenario read, TLE file, model check, save) lands in the draft first, then the menus, rail,
 * page, footer and top bar are drawn from it, and the dialogs come last. The draft and the screen
 * state are shared by reference throughout, so a click on the rail shows in the page drawn after
 * it, while CONTINUE shows one frame later. Opening and saving only ask the chooser, whose answer
 * a later frame picks up. Leaving and creating are not carried out here but reported to the caller
 * in the frame's result.
 */
#include "screens/composer/composer_frame.h"

#include <algorithm>
#include <string>

#include "screens/composer/composer_checks.h"
#include "screens/composer/composer_discard.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/composer_files.h"
#include "screens/composer/composer_model_chooser.h"
#include "screens/composer/composer_save.h"
#include "screens/composer/composer_steps.h"
#include "screens/composer/composer_texts.h"
#include "screens/composer/composer_tle.h"
#include "screens/recent/recent_missions.h"
#include "ui/fonts.h"
#include "ui/help_about.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/screen_frame.h"
#include "ui/web_links.h"

namespace tavrin::screens::composer {

using namespace ui;

namespace {

// The rail's rows are 240 wide from x 16, which leaves the same margin on the right: 16 + 240 + 16
// = 272. The page begins where the rail ends, so a new width moves the page too, but the rows and
// the divider keep their own literal sizes.
constexpr float kRailWidth = 272.0f;
constexpr float kFooterHeight = 52.0f;
constexpr float kStatusHeight = 28.0f;

// What the menu callbacks work on.
struct ComposerMenuData {
    // Borrowed from DrawScenarioComposer's arguments and its local result, so the struct is good
    // only for the frame that fills it and must not be kept.
    ComposerScreenState* state;
    ScenarioDescription* draft;
    bool* leave;
};

void DrawComposerFileMenu(void* userData) {
    ComposerMenuData& data = *static_cast<ComposerMenuData*>(userData);
    // Needs at least one body in the draft, the same condition that enables the SAVE tab.
    if (DrawMenuItem("Save Draft", nullptr, false, !data.draft->bodies.empty()))
        SaveComposerDraft(*data.state, *data.draft);
    // The order of the tests matters: a save on its way is waited for first, and only without one
    // is the draft's replacement asked about. The chooser is asked here only if both let it,
    // exactly as for the OPEN… tab.
    if (DrawMenuItem("Load Template...", nullptr, false, true) &&
        !WaitForComposerSave(*data.state, ComposerAfterSave_Load) && RequestDraftReplacement(*data.state, *data.draft))
        LoadScenarioIntoDraft(*data.state, *data.draft);
    ImGui::Separator();
    if (DrawMenuItem("Back to Launcher", nullptr, false, true)) *data.leave = true;
}

void DrawComposerStepMenu(void* userData) {
    ComposerMenuData& data = *static_cast<ComposerMenuData*>(userData);
    // The index serves both as the row number and as the value of state.step, so the order of the
    // step rows and the ComposerStep_ values must agree.
    for (int32_t i = 0; i < kComposerStepCount; ++i)
        if (DrawMenuItem(ComposerStepRow(i).name, nullptr, data.state->step == i, true)) data.state->step = i;
}

void DrawComposerHelpMenu(void* userData) {
    ComposerMenuData& data = *static_cast<ComposerMenuData*>(userData);
    // How the opening ended comes back through the same about.link, which DrawScenarioComposer
    // asks each frame for a sentence to put on the status line.
    if (DrawMenuItem("Guide to Building a Scenario", nullptr, false, true))
        OpenHttpsLink((std::string(ui::kWebSiteHost) + "/docs/tavrin-ovl/scenarios-and-data/").c_str(),
                      data.state->about.link);
}

// What the failed use of a top bar control says, beside the control and on the status line; empty
// when the last use of each went through (or what failed is mended: a launch refused no more).
std::string FailedControlSentence(const ComposerScreenState& state, const ScenarioDescription& draft) {
    switch (state.failedControl) {
        case ComposerControl_Open: return state.openMessage;
        // A false flag alone does not count as a failure: without a status text there is nothing
        // to say, and the empty sentence lets the status line move on to its other messages.
        case ComposerControl_Save:
            return !draft.lastSaveSucceeded && draft.saveStatus[0] != '\0' ? std::string(draft.saveStatus)
                                                                          : std::string();
        case ComposerControl_Launch: {
            // The refusal is worked out again instead of being kept from the click, so the notice
            // follows the draft as it is edited. failedControl is left set here, so the notice
            // comes back if the draft is refused again.
            const std::string refusal = DraftCreateRefusal(state, draft);
            return refusal.empty() ? refusal : "Not launched: " + refusal;
        }
        default: return std::string();
    }
}

const char* FailedControlCaption(int32_t control) {
    // Any control other than OPEN and SAVE reads as a launch. DrawFooter shows this caption only
    // with a non-empty failure sentence, which FailedControlSentence gives for these three
    // controls alone.
    return control == ComposerControl_Open ? "NOT OPENED" : control == ComposerControl_Save ? "NOT SAVED" : "NOT LAUNCHED";
}

// A function and not a constant, because the theme is asked on each call.
ImVec4 DimColor() { return IsDarkTheme() ? ImVec4(0.0f, 0.0f, 0.0f, 0.55f) : ImVec4(0.3f, 0.34f, 0.38f, 0.45f); }

void DrawComposerStepRail(ComposerScreenState& state, float top, float bottom) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, {0.0f, top}, {kRailWidth, bottom}, GetKitColor(KitColor_Window), 0.0f);
    drawList->AddLine({kRailWidth, top}, {kRailWidth, bottom}, ToU32Color(GetKitColor(KitColor_Border)), 1.0f);
    AddSizedText(drawList, {16.0f, top + 16.0f}, "SCENARIO SETUP", GetKitColor(KitColor_StrongText), 16.0f);
    float y = top + 16.0f + ScaledLineHeight(16.0f) + 4.0f;
    const UiFontSet& fonts = GetKitFonts();
    DrawTextAt({16.0f, y}, "NEW MISSION WORKSPACE", GetKitColor(KitColor_DisabledText), fonts.mono, 12.0f);
    y += ScaledLineHeight(12.0f) + 12.0f;
    DrawDivider(drawList, 16.0f, 256.0f, y);
    y += 13.0f;
    for (int32_t i = 0; i < kComposerStepCount; ++i) {
        const ComposerStepInfo& row = ComposerStepRow(i);
        // The rows share one label, so the pushed index is what gives each its own ImGui identity.
        ImGui::PushID(i);
        if (DrawOptionRow("##nav_step", {16.0f, y}, 240.0f, row.number, row.name, row.subtitle, i == state.step))
            state.step = i;
        ImGui::PopID();
        // Rows are 64 apart, so the third row's top is 128 below the y that ComposerRailFirstRowY
        // gives.
        y += 64.0f;
    }
    std::string footer = "STEP ";
    footer += ComposerStepRow(state.step).number;
    footer += " OF 5";
    DrawTextAt({16.0f, bottom - 16.0f - ScaledLineHeight(12.0f)}, footer.c_str(), GetKitColor(KitColor_DisabledText),
               fonts.mono, 12.0f);
}

float DrawStepPage(ComposerScreenState& state, ScenarioDescription& draft, const PageLayout& layout) {
    // The value returned is the y where the page's content ends, from which DrawContent works out
    // the scroll height. A step outside the cases gets the mission details page, in line with
    // DrawContent's fallback to row 0.
    switch (state.step) {
        case ComposerStep_Environment: return DrawSimulationContextStep(state, draft, layout);
        case ComposerStep_Vehicles: return DrawVehiclesStep(state, draft, layout);
        case ComposerStep_Models: return DrawWorldPhysicsStep(state, draft, layout);
        case ComposerStep_Review: return DrawReviewStep(state, draft, layout);
        default: return DrawMissionDetailsStep(state, draft, layout);
    }
}

void DrawContent(ComposerScreenState& state, ScenarioDescription& draft, float width, float top, float bottom) {
    const int32_t step = (state.step >= 0 && state.step < kComposerStepCount) ? state.step : 0;
    // The content height is the one stored when this step was last drawn, since the present one is
    // known only after the page is drawn. A page that grows can therefore be scrolled to its new
    // end one frame later.
    const bool open = BeginScrollArea("##tavrin_composer_content", {kRailWidth, top}, {width - kRailWidth, bottom - top},
                                      state.stepHeights[step]);
    if (open) {
        // One scroll rule applies per frame, and a change of step comes first: a new page starts
        // at its top even if a scroll to the end was asked for as well. The two scroll flags are
        // read here but not cleared.
        if (state.step != state.lastShownStep) {
            ImGui::SetScrollY(0.0f);
            state.lastShownStep = state.step;
        } else if (state.scrollToEnd) {
            ImGui::SetScrollY(ImGui::GetScrollMaxY());
        } else if (state.scrollEditorToEnd) {
            ImGui::SetScrollY(std::min(108.0f, ImGui::GetScrollMaxY()));  // the columns' top at the view's top
        }
        const float origin = ContentOriginY();
        const PageLayout layout = MakePageLayout(width - kRailWidth - 14.0f, origin, origin + (bottom - top));
        const ComposerStepInfo& row = ComposerStepRow(step);
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        AddSizedText(drawList, {layout.left, layout.top + 24.0f}, row.kicker, GetKitColor(KitColor_MutedText), 12.0f);
        AddSizedText(drawList, {layout.left, layout.top + 44.0f}, row.title, GetKitColor(KitColor_StrongText), 24.0f);
        DrawDivider(drawList, layout.left, layout.right, layout.top + 92.0f);
        const float end = DrawStepPage(state, draft, layout);
        // Drawn after the page and into the scroll area's own draw list, so that the veil lies
        // over the page. The rail gets its veil separately in DrawScenarioComposer.
        if (state.createModalOpen || state.discardPromptOpen) {
            const ImVec2 at = ImGui::GetWindowPos();
            FillRect(drawList, at, {at.x + width - kRailWidth, at.y + bottom - top}, DimColor(), 0.0f);
        }
        // The stored height is at least that of the view. With a view 630 high and the origin at
        // 110, a page ending at 1094 gives 1094 - 110 + 16 = 1000, while one ending at 400 gives
        // only 306 and is stored as 630.
        state.stepHeights[step] = std::max(bottom - top, end - origin + 16.0f);
    }
    EndScrollArea();
}

// `failure`: the frame's FailedControlSentence (empty while a file is being opened).
void DrawFooter(ComposerScreenState& state, ScenarioDescription& draft, const std::string& failure, float x0,
                float width, float height, float bottom) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, {0.0f, bottom}, {width, bottom + kFooterHeight}, GetKitColor(KitColor_Window), 0.0f);
    drawList->AddLine({0.0f, bottom}, {width, bottom}, ToU32Color(GetKitColor(KitColor_Border)), 1.0f);
    // The Composer answers to Escape only (F1 and Ctrl+O are the launcher's and the workspace's).
    const bool opening = state.loading != nullptr || state.saving != nullptr;
    // These flags rank the messages, since the status line shows one at a time: work on its way, a
    // failed control, a closed chooser, a file not opened, a link that failed, what a save has to
    // say, the note of a read, and last the step's own hint.
    const bool failed = !failure.empty();
    const bool chooserClosed = !opening && !failed && !state.chooserClosed.empty();
    const bool notOpened = !opening && !failed && !chooserClosed && state.openMessage[0] != '\0';
    const bool linkFailed = !opening && !failed && !chooserClosed && !notOpened && !state.linkMessage.empty();
    const bool modelsLeft = !opening && !failed && !notOpened && !linkFailed && state.saveMessage[0] != '\0';
    const bool readNote = !opening && !failed && !notOpened && !linkFailed && !modelsLeft && !draft.readNote.empty();
    // Caption and text are two chains over the same flags and must keep the same order, or a
    // caption would stand beside another message's text. If a save and a read run together, both
    // chains show the save.
    const char* caption = opening      ? (state.saving ? "SAVING" : "OPENING")
                          : failed     ? FailedControlCaption(state.failedControl)
                          : chooserClosed ? (state.chooserFailed ? "CHOOSER FAILED" : "CHOOSER CLOSED")
                          : notOpened || linkFailed ? "NOT OPENED"
                          : modelsLeft ? "SAVED"
                          : readNote   ? "OPENED"
                                       : "DRAFT";
    const char* text = opening       ? PathFileName((state.saving ? state.saving->path : state.loading->path).c_str())
                       : failed     ? failure.c_str()
                       : chooserClosed ? state.chooserClosed.c_str()
                       : notOpened  ? state.openMessage
                       : linkFailed ? state.linkMessage.c_str()
                       : modelsLeft ? state.saveMessage
                       : readNote   ? draft.readNote.c_str()
                                    : ComposerStepRow(state.step).footerHint;
    DrawScreenStatusLine(drawList, width, height, caption, text,
                         state.createModalOpen || state.discardPromptOpen || state.afterSave == ComposerAfterSave_Close
                             ? ""
                             : "ESC   LAUNCHER");
    const bool review = state.step == ComposerStep_Review;
    // The gate is asked only on the review step. Elsewhere the refusal stays empty, which keeps
    // CONTINUE enabled however incomplete the draft is.
    const std::string refusal = review ? DraftCreateRefusal(state, draft) : std::string();
    const bool enabled = refusal.empty();
    if (DrawStyledButton("##composer_continue", {x0 + width - 12.0f - 156.0f, bottom + 8.0f}, {156.0f, 36.0f},
                         review ? "Create Mission  →" : "CONTINUE  →", 0, enabled)) {
        if (review) state.createModalOpen = true;
        else state.step = std::clamp(state.step + 1, 0, kComposerStepCount - 1);
    }
    if (!enabled) ShowTooltip(refusal.c_str());
}

}  // namespace

// Repeats the spacing of DrawComposerStepRail term by term, so the two must be changed together.
// With line heights of 20 and 15 and a band starting at 110, the first row is at 110 + 16 + 20 + 4
// + 15 + 12 + 13 = 190.
float ComposerRailFirstRowY(float top) {
    return top + 16.0f + ScaledLineHeight(16.0f) + 4.0f + ScaledLineHeight(12.0f) + 12.0f + 13.0f;
}

ComposerFrameResult DrawScenarioComposer(ComposerScreenState& state, GLFWwindow* window, ScenarioDescription& draft) {
    state.window = window;
    // The answer is taken before a finished read can land, because landing replaces the draft the
    // chooser was asked for and cancels a chooser still up.
    TakeComposerChooser(state, draft);  // the chooser's answer, once it has come, goes where it was asked for
    TakeLoadedScenario(state, draft);  // a file read beside the frames becomes the draft this frame draws
    TakeTleFileImport(state, draft);   // a TLE file read beside the frames places its craft
    TakeModelFileCheck(state, draft);  // and a model file measured there becomes its craft's model
    DropImportNoticeIfBodiesChanged(state, draft);
    ComposerFrameResult result{false, false, false, false};
    result.saveLanded = TakeComposerSave(state, draft, false);
    ComposerMenuData menuData{&state, &draft, &result.leave};
    AppMenuSet menus{};
    menus.menus[AppMenu_File] = DrawComposerFileMenu;
    menus.menus[AppMenu_View] = DrawComposerStepMenu;
    menus.menus[AppMenu_Help] = DrawComposerHelpMenu;
    menus.userData = &menuData;
    menus.about = &state.about;
    DrawAppMenuBar(menus);
    // A page of the Help menu that did not open is said on the status line.
    std::string linkSentence;
    // The stored sentence is replaced only when a link has ended; until then the last one keeps
    // its place in the status line's ranking.
    if (ui::TakeWebLinkEnd(state.about.link, linkSentence)) state.linkMessage = linkSentence;

    BeginScreenWindow("##tavrin_scenario_composer");
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float x0 = viewport->WorkPos.x, y0 = viewport->WorkPos.y;
    const float width = viewport->WorkSize.x, height = viewport->WorkSize.y;
    const float top = y0 + 90.0f;
    // A work area 800 high starting at y 20 gives a top of 110 and a bottom of 20 + 800 - 28 - 52
    // = 740. In a very short window the bottom is held at the top, so the band is empty and not
    // negative.
    const float bottom = std::max(y0 + height - kStatusHeight - kFooterHeight, top);
    FillRect(drawList, {0.0f, top}, {width, bottom}, GetKitColor(KitColor_Page), 0.0f);

    // While a dialog is open the rail and the page are dimmed and take no input.
    const bool dialogOpen =
        state.createModalOpen || state.discardPromptOpen || state.afterSave == ComposerAfterSave_Close;
    // dialogOpen is settled before the footer and the tabs can open the create dialog. A dialog
    // opened by them is drawn in this same frame, but the rail and page are disabled from the next
    // one.
    ImGui::BeginDisabled(dialogOpen);
    DrawComposerStepRail(state, top, bottom);
    ImGui::EndDisabled();
    if (dialogOpen) FillRect(drawList, {0.0f, top}, {kRailWidth, bottom}, DimColor(), 0.0f);
    ImGui::BeginDisabled(dialogOpen);
    DrawContent(state, draft, width, top, bottom);
    // A control whose use failed says so on the status line and beside the tabs; asked once a frame,
    // since for a refused launch it asks the gate again.
    const std::string failure = state.loading || state.saving ? std::string() : FailedControlSentence(state, draft);
    DrawFooter(state, draft, failure, x0, width, height, bottom);
    ImGui::EndDisabled();

    const std::string tag = ComposerTopBarTag(state, draft);
    // The LAUNCH tab is enabled on this check alone. DraftCreateRefusal is tested on the click, so
    // that a refused launch can be explained and not just greyed out.
    const bool hasRoot = DraftCanBeCreated(draft);
    const TopBarTab tabs[3] = {
        {"##composer_open", "OPEN…", false, true, "Open a saved scenario file in the Composer."},
        {"##composer_save", "SAVE", false, !draft.bodies.empty(),
         draft.saveStatus[0] != '\0' ? draft.saveStatus : "Save the scenario as a file."},
        {"##composer_launch", "LAUNCH MISSION", true, hasRoot, "Review the mission and open it in the workspace."},
    };
    const TopBarResult bar = DrawScreenTopBar(drawList, width, "SCENARIO COMPOSER", draft.scenarioName, tag.c_str(), tabs,
                                              3, !dialogOpen, true, failure.c_str());
    if (bar.backRequested) result.leave = true;
    // While the discard question is open it is answered first: nothing else may change the draft.
    const int32_t tab = state.discardPromptOpen ? -1 : bar.tabClicked;
    // Tab numbers follow the order of the tabs array above, so reordering it means renumbering
    // these branches.
    if (tab == 0) {
        if (!WaitForComposerSave(state, ComposerAfterSave_Load) && RequestDraftReplacement(state, draft))
            LoadScenarioIntoDraft(state, draft);
    }
    else if (tab == 1) SaveComposerDraft(state, draft);
    else if (tab == 2) {
        // Away from the review step a click only goes there; it takes another click, on the review
        // page, to reach the gate and the dialog.
        if (state.step != ComposerStep_Review) {
            state.step = ComposerStep_Review;
        } else if (DraftCreateRefusal(state, draft).empty()) {
            state.createModalOpen = true;
            state.failedControl = ComposerControl_None;
        } else {
            state.failedControl = ComposerControl_Launch;  // a click that does nothing says why
        }
    }
    EndScreenWindow();

    if (state.createModalOpen) DrawCreateMissionModal(state, draft, result.created);
    const DiscardAnswer answer = DrawDiscardDraftPrompt(state);
    // SaveComposerDraft is handed over as the save the question can run. A go-ahead is then split
    // by what the question was asked for: a load starts here, while a leave or close is passed to
    // the caller as discardAnswered.
    const bool goAhead = AnswerDiscardPrompt(state, draft, answer, SaveComposerDraft);
    DrawComposerClosePrompt(state);
    if (goAhead && state.loadAfterDiscard) {
        // Cleared before the load starts, so that a later question asked for a leave is not taken
        // for a load.
        state.loadAfterDiscard = false;
        LoadScenarioIntoDraft(state, draft);
    } else {
        result.discardAnswered = goAhead;
    }
    return result;
}

}  // namespace tavrin::screens::composer
