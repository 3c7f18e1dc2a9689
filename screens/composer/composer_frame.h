// One frame of the Scenario Composer: menu bar, top bar, the rail of five steps, the current step's
// page, the footer with CONTINUE, the create-mission dialog while it is open, and the prompt of a close
// that waits for the save on its way.
#pragma once

#include "mission/scenario_description.h"
#include "screens/composer/composer_state.h"

struct GLFWwindow;

namespace tavrin::screens::composer {

struct ComposerFrameResult {
    bool created;  // the engineer confirmed the create-mission dialog
    bool leave;    // back to the launcher (asked for; the draft may still need the discard question)
    bool discardAnswered;  // the discard question was answered so that the leave or close goes ahead
    bool saveLanded;       // the save on its way landed this frame: what waited for it goes ahead now
};

ComposerFrameResult DrawScenarioComposer(ComposerScreenState& state, GLFWwindow* window,
                                         mission::ScenarioDescription& draft);

// The y of the five rail rows' tops for a body band starting at `top` (the rail's layout).
float ComposerRailFirstRowY(float top);

}  // namespace tavrin::screens::composer
