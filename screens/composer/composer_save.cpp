#include "screens/composer/composer_save.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/core/text_field.h"
#include "files/scenario_file.h"
#include "platform/folders.h"
#include "platform/write_left_words.h"
#include "screens/composer/composer_controls.h"
#include "screens/composer/composer_discard.h"
#include "screens/recent/recent_missions.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/ui_frame.h"
#include "ui/window_end_wait.h"

namespace tavrin::screens::composer {

using engine::core::QuotedForSentence;

void StartComposerSave(ComposerScreenState& state, mission::ScenarioDescription& draft, const char* path) {
    auto save = std::make_unique<ComposerSave>();
    save->path = path;
    save->scenario = std::make_shared<const mission::ScenarioDescription>(draft);
    save->savedText = DraftInputsText(draft);
    // The thread writes its own copy: the engineer may go on editing the draft meanwhile.
    save->job = platform::StartReadBesideFrame<ComposerSaveLanded>(
        save->path, [scenario = save->scenario, note = save->note](const std::string& file) {
            platform::MakeFolderOf(file);
            platform::NoteFileBeforeWrite(note.get(), file);
            ComposerSaveLanded landed;
            char message[engine::core::kSentenceBytes] = {};
            landed.saved =
                files::SaveScenario(*scenario, file.c_str(), message, sizeof message, landed.leftBehind, note.get());
            landed.message = message;
            return landed;
        });
    draft.lastSaveSucceeded = false;
    engine::core::CopyTextField(draft.saveStatus, sizeof draft.saveStatus, "Saving to " + QuotedForSentence(path));
    // Nothing has failed: what the last save or open said gives way to this one.
    ClearMessage(state.openMessage);
    ClearMessage(state.saveMessage);
    state.chooserClosed.clear();
    state.failedControl = ComposerControl_None;
    state.saving = std::move(save);
}

bool ComposerSaveOnItsWay(const ComposerScreenState& state) { return state.saving != nullptr; }

bool TakeComposerSave(ComposerScreenState& state, mission::ScenarioDescription& draft, bool wait) {
    if (!state.saving) return false;
    ComposerSave& save = *state.saving;
    if (wait) platform::JoinRead(*save.job);
    ComposerSaveLanded landed;
    if (!platform::TakeFinishedRead(*save.job, landed)) return false;
    const std::unique_ptr<ComposerSave> done = std::move(state.saving);
    draft.lastSaveSucceeded = landed.saved;
    if (landed.saved) {
        NoteRecentMission(done->path.c_str(), *done->scenario);
        draft.readNote.clear();  // the file saved holds the positions flown
        // Clean as saved: what was edited while the disk wrote is still unsaved.
        state.cleanDraftText = done->savedText;
        state.cleanDraftKnown = true;
    }
    const std::string status = landed.saved ? "Saved to " + QuotedForSentence(done->path) : "Save failed: " + landed.message;
    engine::core::CopyTextField(draft.saveStatus, sizeof draft.saveStatus, status);
    state.failedControl = landed.saved ? ComposerControl_None : ComposerControl_Save;
    // Said on the screen, not only in a tooltip: the saved file still points at those files, and a
    // scenario shared from it will not carry them.
    engine::core::CopyTextFieldMarkingCut(state.saveMessage, sizeof state.saveMessage,
                                          landed.saved ? landed.leftBehind : std::string());
    return true;
}

bool WaitForComposerSave(ComposerScreenState& state, int32_t after) {
    if (!state.saving) return false;
    if (after == ComposerAfterSave_Close) CloseOnceComposerSaved(state);
    else if (state.afterSave != ComposerAfterSave_Close) state.afterSave = after;
    return true;
}

void CloseOnceComposerSaved(ComposerScreenState& state) {
    if (state.afterSave == ComposerAfterSave_Close) return;  // the first request's bound stands
    state.afterSave = ComposerAfterSave_Close;
    // The request was heard at the end of the frame before: the bound runs from the click, in that frame.
    const ui::UiFrameTimes frames = ui::LatestUiFrameTimes();
    state.closeAsked = ui::ClickedAt(frames.latestStarted);
    state.lastFrame = std::chrono::steady_clock::now();
    state.longestFrameSeconds = frames.longestSeconds;
    state.discardPromptOpen = false;
    state.createModalOpen = false;
    // The settings' saves at the end take what the wait leaves of the one bound, less room for what follows.
    ui::BeginWindowEnd(state.closeAsked, ui::WindowEndRoomSeconds(state.longestFrameSeconds));
}

bool ComposerCloseOverdue(ComposerScreenState& state) {
    if (state.afterSave != ComposerAfterSave_Close || !state.saving) return false;
    const auto now = std::chrono::steady_clock::now();
    state.longestFrameSeconds = std::max(state.longestFrameSeconds, std::chrono::duration<double>(now - state.lastFrame).count());
    state.lastFrame = now;
    ui::BeginWindowEnd(state.closeAsked, ui::WindowEndRoomSeconds(state.longestFrameSeconds));
    const double passed = std::chrono::duration<double>(now - state.closeAsked).count();
    if (passed < ui::WindowEndWaitSeconds(state.longestFrameSeconds)) return false;
    // Said as its thread saw the file, with the time that passed since the click.
    std::fprintf(stderr, "[RealWorld] Tavrin closed before the disk finished. %s\n",
                 platform::WriteLeftSentence("The scenario file " + QuotedForSentence(state.saving->path),
                                             *state.saving->note, engine::core::SecondsInWords(passed))
                     .c_str());
    // Its thread holds what it writes; the program ends without its teardown, which the thread could reach.
    platform::LeaveRead(state.saving->job);
    state.saving.reset();
    return true;
}

void DrawComposerClosePrompt(const ComposerScreenState& state) {
    if (state.afterSave != ComposerAfterSave_Close || !state.saving) return;
    const float width = 520.0f, height = 150.0f;
    ImVec2 at{};
    ImGui::SetNextWindowFocus();
    if (BeginComposerDialog("##composer_close_saving", {width, height}, at)) {
        const ui::UiFontSet& fonts = ui::GetKitFonts();
        const float x = at.x + 24.0f, w = width - 48.0f;
        float y = at.y + 24.0f;
        ui::DrawTextAt({x, y}, "SCENARIO COMPOSER", ui::GetKitColor(ui::KitColor_DisabledText), fonts.mono, 12.0f);
        y += ui::ScaledLineHeight(12.0f) + 8.0f;
        ui::AddSizedText(ImGui::GetWindowDrawList(), {x, y}, "Saving the scenario",
                         ui::GetKitColor(ui::KitColor_StrongText), 20.0f);
        y += ui::ScaledLineHeight(20.0f) + 8.0f;
        const std::string note = ui::ClosesOnceSentence(QuotedForSentence(state.saving->path) + " is saved");
        ui::DrawWrappedText({x, y}, w, note.c_str(), ui::GetKitColor(ui::KitColor_MutedText), fonts.dense, 14.0f, 1.35f);
    }
    EndComposerDialog();
}

}  // namespace tavrin::screens::composer
