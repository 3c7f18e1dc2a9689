// Taking up a mission saved with its state: from the session file the launcher read beside the
// frame (files/saved_mission_read.h) the screen flow rebuilds the mission it came from (a built-in one
// from its template at the saved start date, a composed one from the scenario file read beside the
// session); once the mission's scene stands, the saved state is put back when it fits.
#pragma once
#include <string>

#include "engine/scene/simulation_scene.h"
#include "files/saved_mission_read.h"
#include "files/saved_mission_state.h"
#include "mission/scenario_description.h"

namespace tavrin::app {

struct MissionRuntime;

// Builds the mission of a saved session already read into `scene`, with no file call; the saved record
// then waits in `holder` and `description` is the mission's. False with the launcher's notice (the
// read's own when it did not read, "The saved mission is one this version of Tavrin no longer has.",
// "The saved mission could not be built: ..."); nothing else changes then. The read is used up.
bool OpenSavedMission(files::SavedMissionRead&& read, mission::ScenarioDescription& description,
                      files::SavedMissionHolder& holder, engine::scene::SimulationScene& scene, std::string& notice);

// Puts the held state back into the started mission when it fits: clock, bodies, engines,
// switches, sequence and step states, the pilot's controls; the recorder's next sample is due
// at the restored time. A state that does not fit is logged, said in the workspace's simulation
// notice (MisfitNotice) and the mission starts afresh; the session file is left as it is. A state
// saved from a mission of other bodies (its digest differs) does not fit, whatever its layout; one
// saved without a digest is judged by its layout alone.
// The holder is empty afterwards. True when restored.
bool RestoreSavedState(MissionRuntime& mission, files::SavedMissionHolder& holder);

// The digest of the running mission's bodies (mission::MissionBodiesDigest) that its session keeps,
// and that a state is put back only into a mission of.
std::string RunningMissionDigest(const MissionRuntime& mission);

// "The saved state does not fit this mission (<misfit>); the mission started afresh."
std::string MisfitNotice(const std::string& misfit);

}  // namespace tavrin::app
