// The Composer's two file operations: saving the draft as a scenario file (and remembering it as the
// newest recent mission), and replacing the draft with a scenario file the engineer chooses.
#pragma once
#include <string>

#include "files/scenario_read_worker.h"
#include "mission/scenario_description.h"
#include "screens/composer/composer_state.h"

namespace tavrin::screens::composer {

// Asks where to save, in the chooser beside the frame (starting in the Scenarios folder, made when
// missing, with a name from the draft's); once it answers (TakeComposerChooser) the file is written
// beside the frame (screens/composer/composer_save.h), whose landing leaves "Saved to %s" or
// "Save failed: %s" and the saved flag on the draft. A cancelled chooser changes nothing; while a save
// is on its way no other is asked for.
void SaveComposerDraft(ComposerScreenState& state, mission::ScenarioDescription& draft);
// Starts writing the draft to a chosen path (the dialog's second half). Models the save did not copy
// beside the file are named, with why, in `state.saveMessage` once it lands; it is emptied otherwise.
// While a field holds an entry the draft could not take (RefusedEntryProblem), nothing is written and
// the status says "Save failed: " with the field's sentence at once.
void SaveComposerDraftTo(ComposerScreenState& state, mission::ScenarioDescription& draft, const char* path);

// Asks for a scenario file in the chooser beside the frame (starting in the Scenarios folder) and, once
// it answers, starts the file's read beside the frame (a large one takes longer than a frame);
// TakeLoadedScenario lands it. A cancelled chooser changes nothing, and while a file is being read no
// other is asked for. `draft` is the draft the file is to replace, as it stands now.
void LoadScenarioIntoDraft(ComposerScreenState& state, const mission::ScenarioDescription& draft);
// The chooser's second half: the read of `path` started over `draft` as it stands now.
void StartScenarioLoad(ComposerScreenState& state, const mission::ScenarioDescription& draft, const std::string& path);
// The frame's part, before the draft is drawn: the chooser's answer, once it has come, goes where it was
// asked for (the save, the scenario's read, the TLE file's read, the model's check); true when one came.
bool TakeComposerChooser(ComposerScreenState& state, mission::ScenarioDescription& draft);

// The control whose chooser it was, as the sentence of a chooser closed names it ("SAVE").
std::string ComposerChooserControl(int32_t purpose);
// The frame's part: a finished read makes the draft as LoadScenarioFileIntoDraft does (or leaves the
// sentence why not); true when one landed. A draft edited while the file was read is kept, and the
// sentence says the file was not opened over it.
bool TakeLoadedScenario(ComposerScreenState& state, mission::ScenarioDescription& draft);
// Waits for the read being made and lands it (for tests, and where waiting is no stall).
void FinishLoadingScenario(ComposerScreenState& state, mission::ScenarioDescription& draft);
// Reads the file into the draft (the dialog's second half); false, with the draft unchanged, when it
// does not read. Read, it starts the draft afresh: first step, no messages or TLE choices, no recent
// entry current any more, and the draft counts as unmodified.
bool LoadScenarioFileIntoDraft(ComposerScreenState& state, mission::ScenarioDescription& draft, const char* path);
// The same with the file already read (the read beside the frame lands here).
bool LandScenarioInDraft(ComposerScreenState& state, mission::ScenarioDescription& draft, const std::string& path,
                         files::ScenarioFileRead& read);

}  // namespace tavrin::screens::composer
