// The scene builder: turns a WorldSetup into a ready-to-fly world. It converts the setup into world
// units, makes one scene body per BodySpec (appearance, gravity, atmosphere, rigid body, engine, light),
// places the solar-system bodies where the ephemeris has them on the start date, puts bodies on rails,
// resolves the role names into ids, loads the Earth gravity field when asked, and carries over the
// camera views, surface attachments and mission sequence. It prints nothing and reports no failure:
// a lookup that fails leaves a default.
#pragma once
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/simulation_scene.h"
#include "mission/world_setup.h"

namespace tavrin::mission {

using engine::core::AttachmentLink;
using engine::core::SequenceStep;
using engine::core::ViewTarget;
using engine::scene::BackgroundStar;
using engine::scene::SceneEnginePart;

constexpr const char* kGravityFieldPath = "data/gravity/EGM96_70.txt";
constexpr double kGravityFieldReferenceRadiusMeters = 6378136.3;

// What the builder returns. Ids are 0 when there is no such body.
struct BuiltWorld {
    SceneEnginePart core;                // settings head, world, bodies, sources, ephemeris sources
    bool dated = false;
    CalendarTime epoch{2000, 1, 1, 0, 0, 0, 0.0};
    uint64_t targetId = 0;
    uint64_t centralId = 0;
    uint64_t referenceId = 0;
    uint64_t controlledCraftId = 0;
    Vec3 craftStartPosition{};           // world units
    Vec3 craftStartVelocity{};           // world units per second
    float defaultViewDistance = 10.0f;
    std::vector<ViewTarget> views;
    int32_t currentView = 0;
    std::vector<AttachmentLink> attachments;
    std::vector<SequenceStep> steps;     // sorted by start time
};

// A built world with its star field: what a mission function returns.
struct MissionWorld {
    SceneEnginePart core;
    std::vector<BackgroundStar> stars;
    bool dated = false;
    CalendarTime epoch{2000, 1, 1, 0, 0, 0, 0.0};
    uint64_t controlledCraftId = 0;
    uint64_t targetId = 0;
    uint64_t centralId = 0;
    uint64_t referenceId = 0;
    Vec3 craftStartPosition{};
    Vec3 craftStartVelocity{};
    float defaultViewDistance = 10.0f;
    std::vector<ViewTarget> views;
    int32_t currentView = 0;
    std::vector<AttachmentLink> attachments;
    std::vector<SequenceStep> steps;
};

// Builds the world of `setup` (read only; the builder works on its own copy).
BuiltWorld BuildWorldFromScenario(const WorldSetup& setup);

// The mission world of a built world: its parts moved over and `count` stars about `starCentre`
// (world units) at the world's unit scale.
MissionWorld MakeMissionWorld(BuiltWorld&& built, Vec3 starCentre, double unitScale, int32_t count);

// The drawing fields of one scene body: does nothing when no body has `bodyId`. Radius and model scale
// are in world units. A texture or model path that does not fit its slot leaves the slot empty: a cut
// path would name another file.
struct BodyVisual {
    float drawnRadius = 0.0f;
    float color[3] = {1.0f, 1.0f, 1.0f};
    float emissive = 0.0f;
    float specularStrength = 1.0f;
    float specularPower = 64.0f;
    float nightLightStrength = 1.0f;
    const char* textures[engine::scene::kSceneTextureSlotCount] = {};  // albedo .. displacement
    float displacementStrength = 0.0f;
    Vec3 drawnShape{1.0, 1.0, 1.0};
    const char* modelPath = nullptr;
    float modelScale = 1.0f;
    int32_t sphereStacks = 0;
    int32_t sphereSlices = 0;
};
void SetBodyVisual(SceneEnginePart& world, uint64_t bodyId, const BodyVisual& visual);

}  // namespace tavrin::mission
