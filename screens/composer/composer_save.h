// The Composer's save, written beside the frame as the mission's save is (app/mission_save.h): a disk
// slow to flush, or a network home folder whose server went away, takes seconds or never returns, and
// the window draws on meanwhile. The frame captures the draft and says it is saving; the thread writes
// the scenario file; a later frame takes in what landed (the recent missions, the draft clean as it was
// saved, "Saved to" or "Save failed:"). What the engineer asks for meanwhile (back to the launcher,
// another file, the launch, closing the window) waits for it and goes ahead once it lands (what waits is
// ComposerScreenState::afterSave). A close request waits only within the end's bound, counted from the
// click (the frame the request came in; ui/window_end_wait.h), with its prompt drawn: past it the window
// closes all the same, the save is left to its thread, and the log says what the file holds as the
// save's thread saw it (its note), with the time that passed.
#pragma once
#include "screens/composer/composer_state.h"

namespace tavrin::screens::composer {

// Starts writing the draft to `path` beside the frame, saying "Saving to ..." meanwhile. The caller has
// checked that none is on its way.
void StartComposerSave(ComposerScreenState& state, mission::ScenarioDescription& draft, const char* path);
bool ComposerSaveOnItsWay(const ComposerScreenState& state);

// Takes in the save that landed (with `wait`, waits for it: tests and tools); true when one landed now.
// Never waits otherwise.
bool TakeComposerSave(ComposerScreenState& state, mission::ScenarioDescription& draft, bool wait);

// A request that must wait for the save on its way (ComposerAfterSave): true when one is on its way and
// the request now waits for it (a close already waiting stays the one that waits); false when none is,
// and the request goes ahead now.
bool WaitForComposerSave(ComposerScreenState& state, int32_t after);

// A close request while the save is on its way: the window waits for it, within the end's bound from the
// click, room kept for what follows the wait (the settings' save at the end takes what the wait leaves).
void CloseOnceComposerSaved(ComposerScreenState& state);
// Once a frame while a close waits for the save: true when the bound has passed, the save then left to
// its thread (the program ends without its teardown) and said in the log.
bool ComposerCloseOverdue(ComposerScreenState& state);

// The prompt of a close that waits for the save, over the Composer while it waits.
void DrawComposerClosePrompt(const ComposerScreenState& state);

}  // namespace tavrin::screens::composer
