// The mission's J2 switch (the J key): whether the J2 body's zonal term can be
// turned on and off, and whether it is on now.
#pragma once
#include <cstdint>

#include "engine/scene/simulation_scene.h"

namespace tavrin::app {

struct J2State {
    bool canToggle;    // the J2 body gravitates and has a usable J2 term
    bool on;
    uint64_t bodyId;   // the J2 body (0 none)
};

// The switch at mission start: toggleable when the body exists, gravitates, has a J2
// coefficient other than 0 and a positive reference radius; then on as the body's flag.
J2State MakeJ2State(const engine::scene::SimulationScene& scene, uint64_t bodyId);

// Flips the switch and sets the body's flag to it when the body gravitates. False (and
// nothing changes) when J2 cannot be toggled; the caller then restarts the run on true.
bool ToggleJ2(J2State& state, engine::scene::SimulationScene& scene);

}  // namespace tavrin::app
