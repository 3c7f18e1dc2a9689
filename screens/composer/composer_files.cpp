#include "screens/composer/composer_files.h"

#include <string>
#include <utility>

#include "engine/core/text_field.h"
#include "files/scenario_file.h"
#include "files/scenario_read_worker.h"
#include "platform/file_chooser.h"
#include "platform/folders.h"
#include "screens/composer/composer_checks.h"
#include "screens/composer/composer_discard.h"
#include "screens/composer/composer_model_chooser.h"
#include "screens/composer/composer_save.h"
#include "screens/composer/composer_tle.h"
#include "screens/recent/recent_missions.h"

namespace tavrin::screens::composer {

void SaveComposerDraftTo(ComposerScreenState& state, mission::ScenarioDescription& draft, const char* path) {
    if (ComposerSaveOnItsWay(state)) return;  // one at a time: the SAVE tab says it is saving
    // A field holding an entry the draft could not take leaves the draft with the number before it:
    // a file of that number is not the scenario the Composer shows.
    if (const char* refusedEntry = RefusedEntryProblem(state)) {
        draft.lastSaveSucceeded = false;
        engine::core::CopyTextField(draft.saveStatus, sizeof draft.saveStatus, std::string("Save failed: ") + refusedEntry);
        // This save is the news now: a failed one is said beside SAVE and on the status line, in place of
        // whatever an earlier open said.
        ClearMessage(state.openMessage);
        ClearMessage(state.saveMessage);
        state.failedControl = ComposerControl_Save;
        return;
    }
    StartComposerSave(state, draft, path);
}

void SaveComposerDraft(ComposerScreenState& state, mission::ScenarioDescription& draft) {
    if (ComposerSaveOnItsWay(state)) return;
    platform::FileDialogRequest request =
        platform::SaveFileRequest(state.window, "Save Scenario", "Scenario Files (*.json)", "*.json", "json", nullptr,
                                  files::DefaultScenarioFileName(draft.scenarioName).c_str());
    request.documentsFolder = platform::kScenariosFolder;
    platform::AskFileChooser(state.chooser, request, ComposerChooser_Save);
}

void LoadScenarioIntoDraft(ComposerScreenState& state, const mission::ScenarioDescription& draft) {
    if (state.loading) return;  // one file at a time
    platform::FileDialogRequest request =
        platform::OpenFileRequest(state.window, "Load Template", "Scenario Files (*.json)", "*.json", nullptr);
    request.documentsFolder = platform::kScenariosFolder;
    // The engineer's word is for the draft as it stands now (covered while the file is chosen).
    if (platform::AskFileChooser(state.chooser, request, ComposerChooser_Open)) state.loadingOver = DraftInputsText(draft);
}

void StartScenarioLoad(ComposerScreenState& state, const mission::ScenarioDescription& draft, const std::string& path) {
    state.loading = files::StartScenarioRead(path);
    state.loadingOver = DraftInputsText(draft);
}

// What the file chosen could not be opened as (a device, a folder), said where the control it was chosen
// for says a file it could not read.
static void SayChosenFileNotOpened(ComposerScreenState& state, int32_t purpose, const std::string& path,
                                   const std::string& reason) {
    const std::string sentence = FileNotOpenedSentence(path.c_str(), reason.c_str());
    switch (purpose) {
    case ComposerChooser_Open:
        engine::core::CopyTextField(state.openMessage, sizeof state.openMessage, sentence);
        state.failedControl = ComposerControl_Open;
        break;
    case ComposerChooser_Tle:
        engine::core::CopyTextField(state.tleMessage, sizeof state.tleMessage, sentence);
        state.tleMessageIsError = true;
        break;
    case ComposerChooser_Model:
        engine::core::CopyTextField(state.modelMessage, sizeof state.modelMessage, sentence);
        break;
    default: break;
    }
}

std::string ComposerChooserControl(int32_t purpose) {
    switch (purpose) {
    case ComposerChooser_Save: return "SAVE";
    case ComposerChooser_Open: return "OPEN\xE2\x80\xA6";
    case ComposerChooser_Tle: return "IMPORT TLE FILE...";
    case ComposerChooser_Model: return "CHOOSE\xE2\x80\xA6";
    default: return "a file";
    }
}

bool TakeComposerChooser(ComposerScreenState& state, mission::ScenarioDescription& draft) {
    platform::FileChooserAnswer answer;
    int32_t purpose = 0;
    if (!platform::TakeFileChooserAnswer(state.chooser, answer, purpose)) return false;
    const int32_t body = std::exchange(state.chooserBody, -1);
    const int32_t after = std::exchange(state.afterChosenSave, ComposerAfterSave_None);
    // A chooser that failed is said as what it is, never as a cancel.
    state.chooserFailed = !answer.failed.empty();
    state.chooserClosed = state.chooserFailed ? answer.failed : answer.dropped;
    if (!answer.notOpened.empty()) SayChosenFileNotOpened(state, purpose, answer.path, answer.notOpened);
    if (!answer.chosen) return true;  // cancelled (or closed, or no file): nothing changes
    switch (purpose) {
    case ComposerChooser_Save:
        SaveComposerDraftTo(state, draft, answer.path.c_str());
        // The discard question's SAVE…: what it came from goes ahead once this save lands.
        if (after != ComposerAfterSave_None) WaitForComposerSave(state, after);
        break;
    case ComposerChooser_Open:
        if (state.loading) break;
        ClearMessage(state.openMessage);
        state.failedControl = ComposerControl_None;
        state.loading = files::StartScenarioRead(answer.path);  // over the draft as OPEN… found it
        break;
    case ComposerChooser_Tle: StartTleFileImport(state, body, answer.path); break;
    case ComposerChooser_Model: StartModelFileCheck(state, body, answer.path); break;
    default: break;
    }
    return true;
}

bool TakeLoadedScenario(ComposerScreenState& state, mission::ScenarioDescription& draft) {
    if (!state.loading) return false;
    files::ScenarioFileRead read;
    if (!platform::TakeFinishedRead(*state.loading, read)) return false;
    const std::string path = state.loading->path;
    state.loading.reset();
    if (read.read && DraftInputsText(draft) != state.loadingOver) {
        // Replaced now, what was edited while the file was read would be lost without a word.
        engine::core::CopyTextField(state.openMessage, sizeof state.openMessage,
                                    engine::core::QuotedForSentence(PathFileName(path.c_str())) +
                                        " was not opened: the draft changed while the file was read, and is kept. "
                                        "Open the file again to replace it.");
        state.failedControl = ComposerControl_Open;
        return true;
    }
    LandScenarioInDraft(state, draft, path, read);
    return true;
}

void FinishLoadingScenario(ComposerScreenState& state, mission::ScenarioDescription& draft) {
    if (!state.loading) return;
    platform::JoinRead(*state.loading);
    TakeLoadedScenario(state, draft);
}

bool LoadScenarioFileIntoDraft(ComposerScreenState& state, mission::ScenarioDescription& draft, const char* path) {
    files::ScenarioFileRead read = files::ReadScenarioFileWhole(path);
    return LandScenarioInDraft(state, draft, path, read);
}

bool LandScenarioInDraft(ComposerScreenState& state, mission::ScenarioDescription& draft, const std::string& path,
                         files::ScenarioFileRead& read) {
    if (!read.read) {
        // The draft stays; the engineer is told why the file chosen did not replace it.
        engine::core::CopyTextField(state.openMessage, sizeof state.openMessage,
                                    FileNotOpenedSentence(path.c_str(), read.message.c_str()));
        state.failedControl = ComposerControl_Open;
        return false;
    }
    // A chooser up was asked for the draft replaced now: its answer would save this one under that
    // draft's name, or give its craft's file to whatever craft now stands at that place.
    if (platform::FileChooserUp(state.chooser)) {
        platform::CancelFileChooser(state.chooser, "The chooser for " + ComposerChooserControl(state.chooser.purpose) +
                                                       " was closed: the draft was replaced by " +
                                                       engine::core::QuotedForSentence(PathFileName(path.c_str())) + ".");
    }
    mission::MoveScenarioDescription(draft, std::move(read.description));
    state.step = ComposerStep_Mission;
    // The draft is no longer the recent entry the launcher opened: the mission's report, saved
    // session and as-left record must not go into that entry.
    GetRecentStore().entryIsCurrent = false;
    ForgetDraftMessages(state);  // they were about the bodies of the draft just replaced
    MarkDraftClean(state, draft);
    return true;
}

}  // namespace tavrin::screens::composer
