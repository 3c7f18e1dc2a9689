// The Earth-Moon mission as the launcher starts it, on a fixed date (the Moon's distance, and so where
// the craft meets it, changes with the date), and the few steps the tests of the craft's body take
// with it: a body found by name, the length scale, and the craft put somewhere by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/mission_runtime.h"
#include "engine/ephemeris/calendar_time.h"
#include "mission/templates.h"

namespace tavrin::app::earth_moon {

inline std::unique_ptr<MissionRuntime> StartEarthMoonMission() {
    engine::scene::SimulationScene built = mission::BuildTemplateMission(
        mission::TemplateIndexById("earth-moon"), engine::ephemeris::MakeCalendarTime(2026, 12, 15, 12, 0, 0.0));
    return StartMission(built, nullptr);
}

inline const engine::scene::SceneBody* BodyNamed(const MissionRuntime& mission, const char* name) {
    for (const engine::scene::SceneBody& body : mission.scene.bodies)
        if (std::strcmp(body.name, name) == 0) return &body;
    return nullptr;
}

inline double Scale(const MissionRuntime& mission) { return engine::core::LengthScale(mission.scene.world.settings); }

// The controlled craft at this place and velocity (world units), in the scene and its physics body.
inline engine::scene::SceneBody& PlaceCraft(MissionRuntime& mission, const engine::core::Vec3& position,
                                            const engine::core::Vec3& velocity) {
    engine::scene::SceneBody& craft = *engine::scene::FindSceneBody(mission.scene, mission.controlledCraftId);
    craft.position = position;
    craft.velocity = velocity;
    mission.scene.world.current[craft.physicsIndex].position = position;
    mission.scene.world.current[craft.physicsIndex].velocity = velocity;
    return craft;
}

}  // namespace tavrin::app::earth_moon
