// Which mission a saved state belongs to: a digest of what makes two missions' bodies the same one.
// A session keeps it, and a state is put back only into a mission of the same digest: the layout of
// the engine records alone lets a state saved about the Earth be put back about a Moon named "Earth".
#pragma once
#include <string>

#include "engine/scene/simulation_scene.h"
#include "mission/scenario_description.h"

namespace tavrin::mission {

// SHA-256, as 64 lowercase hexadecimal digits, of the description's bodies (catalog id, kind, name,
// parent) and then the scene's (name, whether it is a physics body, the bodies it is attached to and
// rides its rails about), each in list order. A built-in mission's description has no bodies: its
// scene speaks for it. Positions, masses and states are left out: they are what a session restores.
std::string MissionBodiesDigest(const ScenarioDescription& description, const engine::scene::SimulationScene& scene);

}  // namespace tavrin::mission
