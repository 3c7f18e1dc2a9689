// The one gate through which a scenario description becomes a mission: the Composer's CREATE MISSION,
// a scenario file opened from the launcher or loaded into the Composer, CONTINUE MISSION and every
// session taken up pass here, so every road meets the same checks and the same build. The scenario
// readers and the writer hold files to the same checks: no file is read that the gate would refuse,
// and the program never writes one.
//
// A description flies when it keeps to the scenario limits (mission/scenario_limits.h), its minimum
// step is no longer than its maximum step, every sequence step keeps to the ranges the Mission
// Sequence window and the assistant keep (a duration above 0 among them), a start date that is
// switched on is a date the ephemeris covers, a dated mission puts one body at most on each body's
// ephemeris, and every body can be placed from its fields (mission/body_placement.h: a craft's
// elements or TLE give a state) and no craft then sits at its parent's centre.
#pragma once
#include <string>

#include "mission/scenario_description.h"
#include "mission/world_setup.h"

namespace tavrin::mission {

// What the gate hands back: the scene builder's input when the description was accepted.
struct MissionSetup {
    bool created = false;            // the description passed the gate; setup is valid
    WorldSetup setup;                // refers to the description's texts: it must outlive the build
    bool realWorldDefaults = true;   // every body still has its catalog's real-world physics
    char note[160] = {};             // "%s parameters differ from real-world defaults." or empty
    std::string refusal;             // why the description was refused (created false); else empty
};

inline constexpr const char* kNeedsRootSentence = "Add at least one Celestial body with no parent first.";

// A result that says nothing was created: default setup, real-world defaults, no note.
MissionSetup MakeEmptyMissionSetup();

// Moves `source` into `target`: the lists move (source's become empty), the values and the text
// references are copied.
void MoveWorldSetup(WorldSetup& target, WorldSetup& source);

// True when the description can be flown as it stands (every check above but the root body, which
// a draft still being written may lack). Otherwise false with one sentence naming the first value,
// date, body or step that cannot be flown. What the readers and the writer hold files to.
bool ScenarioCanFly(const ScenarioDescription& description, std::string& sentence);

// The gate of a built-in mission taken up from its session: the mission is the program's own, and what
// the file brings to it is its start date, held to a scenario's rule (ScenarioCanFly's sentence names
// the date). The session writer holds a saved start date to it too.
bool SavedStartCanFly(const CalendarTime& start, std::string& sentence);

// Why the description cannot become a mission, one sentence, or empty: no root body, a body value
// outside its field's range, or what ScenarioCanFly refuses.
std::string ScenarioRefusal(const ScenarioDescription& description);

// The gate. Refused: created false, `refusal` says why and the description is unchanged. Accepted:
// the description is finished as creating a mission finishes it (unique body names, every body placed
// from its fields, so what the Composer shows is what flies, whatever position a body stored) and built.
MissionSetup CommitScenario(ScenarioDescription& description);

// The build alone, for a description that passed the gate: the scene builder's input with created set.
MissionSetup BuildMissionSetup(const ScenarioDescription& description);

}  // namespace tavrin::mission
