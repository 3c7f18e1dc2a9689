// The question asked before a modified draft would be thrown away. Leaving the Composer (the back
// button, Escape, File > Back to Launcher) or closing the window with a draft that differs from what
// was last saved or opened asks "Discard the unsaved draft?" with Save, Discard and Cancel, as the
// workspace's exit prompt does for a mission. A close request while the question is open before going
// back or before another scenario replaces the draft makes it the question before Tavrin closes; a close
// request again there closes at once, as there (ui/close_request.h).
#pragma once
#include <string>

#include "mission/scenario_description.h"
#include "screens/composer/composer_save.h"
#include "screens/composer/composer_state.h"

namespace tavrin::screens::composer {

using mission::ScenarioDescription;

// The draft's scenario text without the positions and velocities the placement works out from the
// inputs, so looking at a body (which re-places it) does not count as a change.
std::string DraftInputsText(const ScenarioDescription& draft);

// The draft as it stands is kept (it was just saved, or opened from a file).
void MarkDraftClean(ComposerScreenState& state, const ScenarioDescription& draft);
// Whether leaving would lose work: the draft has bodies (an empty one cannot be saved) and differs
// from what was last saved or opened; a draft never saved (a new one, a TLE import) always does.
bool DraftHasUnsavedChanges(const ComposerScreenState& state, const ScenarioDescription& draft);

// A request to leave (`closing` false) or to close the window (true). True when it may go ahead now;
// false when the question was opened instead.
bool RequestLeaveOrClose(ComposerScreenState& state, const ScenarioDescription& draft, bool closing);
// The same before another scenario file replaces the draft (OPEN…, File > Load Template...).
bool RequestDraftReplacement(ComposerScreenState& state, const ScenarioDescription& draft);

enum DiscardAnswer : int32_t {
    DiscardAnswer_None = 0,
    DiscardAnswer_Save,     // save first (the save dialog); goes ahead only once the draft is saved
    DiscardAnswer_Discard,  // goes ahead without saving
    DiscardAnswer_Cancel,   // stays in the Composer
};

// Closes the question and tells whether the leave or close goes ahead. Save calls `save` (the
// Composer's save with its chooser), whose file is written beside the frame once chosen: what the
// question came from then waits for it (state.afterSave: a close as a close request waits, within the
// end's bound) and is asked again once it lands, going ahead when the draft then has no unsaved changes.
template <typename SaveFunction>
bool AnswerDiscardPrompt(ComposerScreenState& state, ScenarioDescription& draft, DiscardAnswer answer,
                         SaveFunction&& save) {
    if (answer == DiscardAnswer_None) return false;
    state.discardPromptOpen = false;
    if (answer == DiscardAnswer_Discard) return true;
    if (answer == DiscardAnswer_Cancel) return false;
    save(state, draft);
    const int32_t after = state.closeAfterDiscard  ? ComposerAfterSave_Close
                          : state.loadAfterDiscard ? ComposerAfterSave_Load
                                                   : ComposerAfterSave_Leave;
    // The file is being chosen beside the frame: its save, once asked, is what the leave waits for.
    if (platform::FileChooserUp(state.chooser)) {
        state.afterChosenSave = after;
        return false;
    }
    return !WaitForComposerSave(state, after) && !DraftHasUnsavedChanges(state, draft);
}

// Draws the question while it is open and returns the engineer's answer in this frame.
DiscardAnswer DrawDiscardDraftPrompt(const ComposerScreenState& state);
// Under its words once the window was closed again on the question before Tavrin closes.
inline constexpr const char* kDiscardClosedAgain = "Closing again keeps this question: DISCARD closes unsaved.";

}  // namespace tavrin::screens::composer
