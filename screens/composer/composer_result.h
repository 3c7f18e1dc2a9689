// What the Scenario Composer hands back. Creating a mission goes through the one gate every road in
// takes (mission/scenario_gate.h); the Composer only draws and edits the draft.
#pragma once
#include "mission/scenario_description.h"
#include "mission/scenario_gate.h"
#include "mission/world_setup.h"

namespace tavrin::screens::composer {

using ComposerResult = mission::MissionSetup;
using mission::MoveWorldSetup;

// A result that says nothing was created: default setup, real-world defaults, no note.
inline ComposerResult MakeEmptyComposerResult() { return mission::MakeEmptyMissionSetup(); }

// The scene builder's input for the draft as it stands, with created set (no checks).
inline ComposerResult BuildScenarioFromDraft(const mission::ScenarioDescription& draft) {
    return mission::BuildMissionSetup(draft);
}

// CREATE MISSION: the draft through the gate (mission::CommitScenario).
inline ComposerResult CommitComposerDraft(mission::ScenarioDescription& draft) { return mission::CommitScenario(draft); }

}  // namespace tavrin::screens::composer
