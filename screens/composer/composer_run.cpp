#include "screens/composer/composer_run.h"

#include <cstdio>
#include <limits>
#include <utility>

// No GL header from GLFW: where several files compile as one unit, epoxy's must be the first.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#undef GLFW_INCLUDE_NONE

#include "mission/calendar_text.h"
#include "mission/composition.h"
#include "platform/window_thread_mark.h"
#include "screens/composer/composer_discard.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/composer_files.h"
#include "screens/composer/composer_frame.h"
#include "screens/composer/composer_model_chooser.h"
#include "screens/composer/composer_save.h"
#include "screens/composer/composer_tle.h"
#include "screens/recent/recent_missions.h"
#include "ui/close_request.h"
#include "ui/dev_switches.h"
#include "ui/help_about.h"
#include "ui/kit_text.h"
#include "ui/settings_file.h"
#include "ui/ui_frame.h"

namespace tavrin::screens::composer {

void ResetComposerVisit(ComposerScreenState& state) {
    state.step = ComposerStep_Mission;
    state.lastShownStep = -1;
    state.createModalOpen = false;
    // A new visit may bring another draft, whose bodies the old indices and sentences would be
    // wrong about.
    ForgetDraftMessages(state);
    state.scrollToEnd = false;
    state.scrollEditorToEnd = false;
    state.discardPromptOpen = false;
    state.closeAfterDiscard = false;
    state.loadAfterDiscard = false;
    state.about = {};
    state.linkMessage.clear();
    platform::LeaveRead(state.loading);  // a file asked for on an earlier visit is no longer wanted
    state.afterSave = ComposerAfterSave_None;
}

void ForgetDraftMessages(ComposerScreenState& state) {
    ClearMessage(state.composerMessage);
    ClearMessage(state.placementMessage);
    ClearMessage(state.modelMessage);
    ClearMessage(state.tleMessage);
    ClearMessage(state.openMessage);
    ClearMessage(state.saveMessage);
    state.chooserClosed.clear();
    state.failedControl = ComposerControl_None;
    state.tleMessageIsError = false;
    state.tleChoices.clear();
    state.tleChoiceBody = -1;
    state.stepAttemptsRefused = false;
    state.importNotice.clear();
    LeaveTleFileImport(state);
    LeaveModelFileCheck(state);
}

ComposerDevStart DecideComposerDevStart(bool captureEnabled, const std::string& devScreen) {
    ComposerDevStart start{};
    start.step = -1;
    if (!captureEnabled || devScreen.size() <= 8 || devScreen.compare(0, 9, "composer:") != 0) return start;
    start.active = true;
    // The decimal digits after "composer:"; none reads as 0 (no step).
    int32_t number = 0;
    for (size_t i = 9; i < devScreen.size() && devScreen[i] >= '0' && devScreen[i] <= '9' && number < 100; ++i)
        number = number * 10 + (devScreen[i] - '0');
    if (number >= 1 && number <= kComposerStepCount) start.step = number - 1;
    start.model = devScreen.find(":model") != std::string::npos;
    if (devScreen.find(":circular") != std::string::npos) start.orbitEntry = mission::OrbitEntry_Circular;
    if (devScreen.find(":elements") != std::string::npos) start.orbitEntry = mission::OrbitEntry_Elements;
    start.scrollToEnd = devScreen.find(":end") != std::string::npos;
    start.scrollEditorToEnd = devScreen.find(":fields") != std::string::npos;
    start.discard = devScreen.find(":discard") != std::string::npos;
    start.celestial = devScreen.find(":celestial") != std::string::npos;
    start.badValues = devScreen.find(":badvalues") != std::string::npos;
    return start;
}

void ApplyComposerDevStart(ComposerScreenState& state, mission::ScenarioDescription& draft, const ComposerDevStart& start) {
    if (!start.active) return;
    if (start.step >= 0) state.step = start.step;
    if (draft.bodies.empty()) mission::BuildRealWorldScenario("iss-from-tle", mission::CurrentUtcDate(), draft);
    state.scrollToEnd = start.scrollToEnd;
    state.scrollEditorToEnd = start.scrollEditorToEnd;
    state.discardPromptOpen = start.discard;
    for (size_t i = 0; i < draft.bodies.size(); ++i) {
        if (!IsCelestialBody(draft.bodies[i])) continue;
        if (start.celestial) {
            draft.selectedBody = static_cast<int32_t>(i);
            state.editorTab = EditorTab_Body;
        }
        if (start.badValues) {
            draft.bodies[i].massKg = std::numeric_limits<double>::quiet_NaN();
            draft.bodies[i].radiusMeters = -5.0;
        }
        break;
    }
    const int32_t craft = FirstCraftIndex(draft);
    if (craft >= 0 && start.orbitEntry >= 0) {
        mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(craft)];
        if (start.orbitEntry == mission::OrbitEntry_Elements) {
            body.perigeeAltitudeMeters = 400000.0;
            body.apogeeAltitudeMeters = 420000.0;
        }
        body.orbitEntry = static_cast<mission::OrbitEntry>(start.orbitEntry);
        draft.selectedBody = craft;
        state.editorTab = EditorTab_Placement;
    }
    if (!start.model || craft < 0) return;
    char message[256];
    mission::CheckCustomModel(draft.bodies[static_cast<size_t>(craft)], kCrewCapsuleModel, message, sizeof message);
    draft.selectedBody = craft;
    state.editorTab = EditorTab_Model;
}

// Whether the draft is the scenario file the launcher just opened: the launcher then made that
// file's recent entry the current one (a new scenario or a TLE import makes none current).
static bool DraftIsTheOpenedFile(const ScenarioDescription& draft) {
    const RecentStore& recent = GetRecentStore();
    return !draft.bodies.empty() && recent.registered != nullptr && recent.entryIsCurrent &&
           recent.registered->entryCount > 0 && recent.registered->entries[0].scenarioPath[0] != '\0';
}

void BeginComposerVisit(ComposerScreenState& state, mission::ScenarioDescription& draft,
                        const std::string& importNotice) {
    ResetComposerVisit(state);
    state.cleanDraftKnown = false;
    state.cleanDraftText.clear();
    if (DraftIsTheOpenedFile(draft)) MarkDraftClean(state, draft);
    ApplyComposerDevStart(state, draft, DecideComposerDevStart(ui::DevCaptureEnabled(), ui::DevScreen()));
    if (draft.bodies.empty()) {
        draft.epochEnabled = true;
        mission::FormatCalendarTime(mission::CurrentUtcDate(), draft.epochUtc, sizeof draft.epochUtc);
    }
    if (importNotice.empty()) return;
    HandImportNotice(state, draft, importNotice);
    // The notice is drawn with the TLE form, on the selected craft's PLACEMENT tab: a tab left on
    // another one by an earlier visit would hide it.
    state.editorTab = EditorTab_Placement;
}

// What a close request finds in the Composer (ui/close_request.h): a save on its way is waited for,
// within the end's bound, its box drawn; the discard question by what it was asked before.
static int32_t ComposerCloseBox(const ComposerScreenState& state) {
    if (state.saving) return ui::CloseBox_EndWaits;
    if (!state.discardPromptOpen) return ui::CloseBox_None;
    return state.closeAfterDiscard ? ui::CloseBox_QuitQuestion : ui::CloseBox_LeaveQuestion;
}

// A close request, answered: true when the window is to close now. With unsaved changes the discard
// question asks first, and a question asked before going back or before another scenario replaces
// the draft becomes the one before Tavrin closes; a close again on that one keeps it, which then says
// that DISCARD is how the window closes unsaved.
static bool AnswerComposerClose(GLFWwindow* window, ComposerScreenState& state, const mission::ScenarioDescription& draft) {
    if (!glfwWindowShouldClose(window)) return false;  // the draft is compared only when a close came
    // A chooser up is ended, and the close answered as without it.
    platform::EndFileChooser(state.chooser);
    state.chooserBody = -1;
    state.afterChosenSave = ComposerAfterSave_None;
    switch (ui::AnswerCloseRequest(window, ComposerCloseBox(state), DraftHasUnsavedChanges(state, draft))) {
    case ui::CloseMeaning_Close: return true;
    case ui::CloseMeaning_Wait: state.discardClosedAgain = true; return false;
    case ui::CloseMeaning_Ask: RequestLeaveOrClose(state, draft, true); return false;
    case ui::CloseMeaning_End: WaitForComposerSave(state, ComposerAfterSave_Close); return false;
    default: return false;
    }
}

// The visit's frames, until the engineer leaves, launches or closes the window.
static ComposerResult RunComposerFrames(GLFWwindow* window, ComposerScreenState& state,
                                        mission::ScenarioDescription& draft) {
    for (;;) {
        if (AnswerComposerClose(window, state, draft)) break;
        ui::BeginUiFrame(&state.chooser);
        const ComposerFrameResult frame = DrawScenarioComposer(state, window, draft);
        ui::EndUiFrame(window, "composer");
        if (frame.created && !WaitForComposerSave(state, ComposerAfterSave_Create)) return CommitComposerDraft(draft);
        if (frame.leave && !WaitForComposerSave(state, ComposerAfterSave_Leave) && RequestLeaveOrClose(state, draft, false))
            break;
        if (frame.discardAnswered) {
            if (state.closeAfterDiscard) glfwSetWindowShouldClose(window, GLFW_TRUE);
            break;
        }
        const int32_t after = frame.saveLanded ? std::exchange(state.afterSave, ComposerAfterSave_None) : ComposerAfterSave_None;
        if (after == ComposerAfterSave_Create) return CommitComposerDraft(draft);
        if (after == ComposerAfterSave_Load && RequestDraftReplacement(state, draft)) LoadScenarioIntoDraft(state, draft);
        if (after == ComposerAfterSave_Leave && RequestLeaveOrClose(state, draft, false)) break;
        if (after == ComposerAfterSave_Close) {
            if (RequestLeaveOrClose(state, draft, true)) {
                glfwSetWindowShouldClose(window, GLFW_TRUE);
                break;
            }
            ui::CallOffWindowEnd();  // the engineer is asked about what the save did not keep
        }
        if (ComposerCloseOverdue(state)) {
            glfwSetWindowShouldClose(window, GLFW_TRUE);
            break;
        }
    }
    return MakeEmptyComposerResult();
}

ComposerResult RunScenarioComposer(GLFWwindow* window, ComposerScreenState& state, mission::ScenarioDescription& draft,
                                   const std::string& importNotice) {
    const platform::OwnCodeOnWindowThread mark;
    BeginComposerVisit(state, draft, importNotice);
    char title[96];
    std::snprintf(title, sizeof title, "Tavrin OVL v%s — New Scenario",
                  ui::NonEmptyOr(ui::kAppVersionText, "0.0.0"));
    glfwSetWindowTitle(window, title);
    ui::ApplyDevWindowSize(window);
    ComposerResult result = RunComposerFrames(window, state, draft);
    // The visit is over, or the window is closing: a chooser still up is ended, a scenario, TLE or model
    // file still on its way is no longer wanted, and the disk is never waited for.
    platform::EndFileChooser(state.chooser);
    platform::LeaveRead(state.loading);
    LeaveTleFileImport(state);
    LeaveModelFileCheck(state);
    return result;
}

}  // namespace tavrin::screens::composer
