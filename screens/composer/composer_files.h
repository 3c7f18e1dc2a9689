// The Composer's two file operations: saving the draft as a scenario file (and remembering it as the
// newest recent mission), and replacing the draft with a scenario file the engineer chooses.
#pragma once

#include "mission/scenario_description.h"
#include "screens/composer/composer_state.h"

namespace tavrin::screens::composer {

// Asks where to save (proposing the Scenarios folder and a name from the draft's), writes the file,
// and leaves "Saved to %s" or "Save failed: %s" and the saved flag on the draft. A cancelled dialog
// changes nothing.
void SaveComposerDraft(ComposerScreenState& state, mission::ScenarioDescription& draft);
// Writes the draft to a chosen path (the dialog's second half). Models the save did not copy beside
// the file are named, with why, in `state.saveMessage`; it is emptied otherwise.
void SaveComposerDraftTo(ComposerScreenState& state, mission::ScenarioDescription& draft, const char* path);

// Asks for a scenario file and, when it reads, makes it the draft and goes back to the first step.
// A cancelled dialog or an unreadable file changes nothing.
void LoadScenarioIntoDraft(ComposerScreenState& state, mission::ScenarioDescription& draft);
// Reads the file into the draft (the dialog's second half); false, with the draft unchanged, when it
// does not read. Read, it starts the draft afresh: first step, no messages or TLE choices, no recent
// entry current any more, and the draft counts as unmodified.
bool LoadScenarioFileIntoDraft(ComposerScreenState& state, mission::ScenarioDescription& draft, const char* path);

}  // namespace tavrin::screens::composer
