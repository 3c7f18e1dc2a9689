// What the Scenario Composer hands back, and the back end that turns a finished draft into the scene
// builder's input. Also used without the screen when a saved composed mission is resumed.
#pragma once
#include <cstdint>
#include <string>

#include "mission/scenario_description.h"
#include "mission/world_setup.h"

namespace tavrin::screens::composer {

struct ComposerResult {
    bool created = false;            // the engineer created the mission; setup is valid
    mission::WorldSetup setup;       // refers to the draft's texts: the draft must outlive the build
    bool realWorldDefaults = true;   // every body still has its catalog's real-world physics
    char note[160] = {};             // "%s parameters differ from real-world defaults." or empty
    std::string refusal;             // why a draft could not be committed (created false); else empty
};

// A result that says nothing was created: default setup, real-world defaults, no note.
ComposerResult MakeEmptyComposerResult();

// Moves `source` into `target`: the lists move (source's become empty), the values and the text
// references are copied.
void MoveWorldSetup(mission::WorldSetup& target, mission::WorldSetup& source);

// The scene builder's input for the draft as it stands, with created set.
ComposerResult BuildScenarioFromDraft(const mission::ScenarioDescription& draft);

// Finishes the draft as creating a mission does (unique body names, every placement applied in index
// order; a body that cannot be placed keeps its position) and builds it. A draft outside the
// scenario limits (settings, spacecraft count, parents in a circle) or one the Review would refuse
// (no root body, a value outside its field's range) is not built: created stays false and
// `refusal` says why.
ComposerResult CommitComposerDraft(mission::ScenarioDescription& draft);

}  // namespace tavrin::screens::composer
