// Flying NASA check case 09 with the engine: the sampler in NASA's columns and the whole run.
#pragma once
#include <string>

#include "engine/core/quat.h"
#include "engine/scene/simulation_scene.h"
#include "validation/check_case_09.h"

namespace tavrin::validation {

// The controlled craft relative to the central body, in NASA's columns and units. `startOrientation`
// is the central body's orientation when the run began (the inertial frame of the columns).
CheckCaseSample SampleCheckCaseState(const engine::scene::SimulationScene& scene, const engine::core::Quat& startOrientation);

// Flies the check case and judges it. `referenceFolder` holds "Atmos_09_sim_01.csv" to "_06.csv".
CheckCaseResult RunCheckCase09(const std::string& referenceFolder, double step);

}  // namespace tavrin::validation
