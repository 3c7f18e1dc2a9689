// The 3D MODEL tab's model file: chosen in the open chooser, measured beside the frame, and made its
// craft's own model in a later frame.
#pragma once
#include <cstdint>
#include <string>

#include "mission/scenario_description.h"
#include "screens/composer/composer_state.h"

namespace tavrin::screens::composer {

using mission::ScenarioDescription;

// Asks for a model file for the body at `index` in the open chooser beside the frame; its check starts
// once the chooser answers (TakeComposerChooser). A cancelled chooser changes nothing.
void ChooseModelFile(ComposerScreenState& state, int32_t index);
// Starts measuring a chosen model file beside the frame (the dialog's second half): the file may sit
// on a disk that does not answer, and the window draws on meanwhile. A file still on its way from an
// earlier choice is let go: the newest choice is the one wanted.
void StartModelFileCheck(ComposerScreenState& state, int32_t index, const std::string& path);
// The frame's part: a finished check makes the file its body's own model, or leaves the sentence of
// why not in modelMessage; true when one landed. When its body was removed meanwhile, nothing changes.
// Never waits.
bool TakeModelFileCheck(ComposerScreenState& state, ScenarioDescription& draft);
// Lets go of a model file on its way, never waiting for the disk: the draft it was for is gone.
void LeaveModelFileCheck(ComposerScreenState& state);

}  // namespace tavrin::screens::composer
