#include "mission/real_world_missions.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/regular_file.h"
#include "engine/core/text_field.h"
#include "mission/angles.h"
#include "mission/calendar_text.h"
#include "mission/craft_drag.h"
#include "mission/epoch_anchor.h"
#include "mission/mission_recipe.h"
#include "mission/placement.h"
#include "mission/star_field.h"
#include "render/model/file_bytes.h"

namespace tavrin::mission {
namespace {

using engine::tle::NamedTle;
using engine::tle::TleRecord;
using engine::tle::TleState;

bool ReadIssTleFile(TleRecord& record) {
    // Only a regular file of a sane size: the data folder is outside input like any other file.
    std::string text;
    std::string message;
    if (!ReadTleFileText(kIssTlePath, text, message)) return false;
    std::vector<NamedTle> sets;
    if (!engine::tle::ImportTleText(text, sets, message) || sets.empty()) return false;
    record = sets.front().tle;
    return true;
}

}  // namespace

bool ReadTleFileText(const std::string& path, std::string& text, std::string& message) {
    text.clear();
    uint64_t size = 0;
    if (render::RegularFileSize(std::filesystem::path(path), size) && size > kMaxTleFileBytes) {
        message = "That file is too large to be a TLE file.";
        return false;
    }
    if (!engine::core::ReadRegularFileText(path.c_str(), kMaxTleFileBytes, text)) {
        message = "That file could not be opened.";
        return false;
    }
    return true;
}

TleFileRead ReadTleFile(const std::string& path) {
    TleFileRead file;
    file.read = ReadTleFileText(path, file.text, file.message);
    return file;
}

EarthOrbitCraft& MakeCrewCapsuleCraft(EarthOrbitCraft& craft) {
    craft = EarthOrbitCraft{};
    return craft;
}

MissionWorld BuildEarthOrbitScene(const EarthOrbitCraft& craft) {
    WorldSetup setup{};
    InitWorldSetup(setup);
    setup.unitScale = 1000000.0;
    setup.atmosphericDrag = true;
    setup.collisions = true;
    setup.earthBodyName = "Earth";
    setup.controlledCraftName = craft.name;
    setup.targetBodyName = craft.name;
    setup.centralBodyName = "Earth";
    setup.referenceBodyName = "Earth";
    setup.defaultViewDistance = 15.0f;

    ViewRequest view{};
    view.bodyName = craft.name;
    view.label = craft.name;
    view.distance = static_cast<float>(craft.modelLengthMeters * 5.0 / 1000000.0);
    view.makeCurrent = true;
    setup.views.push_back(view);
    setup.dated = true;
    setup.epoch = craft.epoch;

    setup.bodies.push_back(MakeRecipeEarth());

    BodySpec vehicle{};
    vehicle.name = craft.name;
    BodyDescription& b = vehicle.body;
    b.hasVisual = true;
    b.visualRadiusMeters = static_cast<float>(craft.modelLengthMeters * 0.5);
    b.modelPath = craft.modelPath;
    b.modelScale = craft.modelExtent > 0.0 ? static_cast<float>(craft.modelLengthMeters / craft.modelExtent) : 1.0f;
    b.color[0] = 0.82f; b.color[1] = 0.82f; b.color[2] = 0.86f;
    b.rigidBody = true;
    b.rigidMassKg = craft.dryMassKg + craft.propellantMassKg;
    b.restitution = 0.0;
    b.sizeMeters = 4.05;
    b.shape = Vec3{1.0, 1.0, 1.0};
    b.dragCoefficientTerms[0] = craft.dragCoefficientTerms[0];
    b.dragCoefficientTerms[1] = craft.dragCoefficientTerms[1];
    b.dragAreaM2 = craft.dragAreaM2;
    b.initialPositionMeters = craft.position;
    b.initialVelocity = craft.velocity;
    b.hasEngine = true;
    b.maxThrustNewtons = craft.maxThrustNewtons;
    b.specificImpulseSeconds = craft.specificImpulseSeconds;
    b.dryMassKg = craft.dryMassKg;
    b.propellantMassKg = craft.propellantMassKg;
    setup.bodies.push_back(vehicle);
    setup.bodies.push_back(MakeRecipeSun(1.25f, false));
    setup.sequence = craft.plan;

    AnchorSetupAtEpoch(setup, craft.epoch, true);
    return MakeMissionWorld(BuildWorldFromScenario(setup), Vec3{0.0, 0.0, 0.0}, setup.unitScale, kMissionStarCount);
}

MissionWorld BuildEarthOrbitEpochMission(const CalendarTime& date) {
    EarthOrbitCraft craft{};
    MakeCrewCapsuleCraft(craft);
    const StateVector state = CircularOrbitState(5.972e24, 6.674e-11, 6371000.0, 600000.0, 51.6 * kPi / 180.0, kPi / 2.0);
    craft.position = state.position;
    craft.velocity = state.velocity;
    craft.epoch = date;
    craft.plan = {
        PlanItem(30.0, 1, false, 0.0, "Turn to face against the orbit"),
        PlanItem(60.0, 1, true, 1.0, "Burn 1: lower the far side to 400 km"),
        PlanItem(75.0, 1, false, 0.0, "Coast half an orbit to the far side"),
        PlanItem(2880.0, 1, true, 1.0, "Burn 2: lower the near side to match"),
        PlanItem(2895.0, 1, false, 0.0, "Engine off: circular at about 400 km"),
    };
    return BuildEarthOrbitScene(craft);
}

MissionWorld BuildIssMission(const CalendarTime&) {
    TleRecord tle = LoadIssTle();
    EarthOrbitCraft craft{};
    MakeCrewCapsuleCraft(craft);
    craft.name = kIssName;
    craft.modelPath = "assets/models/international-space-station/international_space_station_-_iss.glb";
    craft.modelLengthMeters = 109.0;
    craft.modelExtent = 112.0;
    craft.dryMassKg = 420000.0;
    craft.propellantMassKg = 4000.0;
    craft.maxThrustNewtons = 6000.0;
    craft.specificImpulseSeconds = 300.0;

    // The mission starts at the first whole second at or after the epoch.
    double dt = std::ceil(tle.epoch.second) - tle.epoch.second;
    TleState state{};
    char message[256];
    bool placed = engine::tle::TleToState(tle, dt, state, message, static_cast<int32_t>(sizeof message));
    if (!placed) {
        // A station at the Earth's centre is no mission: fly the built-in set instead.
        std::fprintf(stderr, "[RealWorld] SGP4 could not place the station from %s (%s); using the built-in element set.\n",
                     kIssTlePath, message);
        tle = BuiltInIssTle();
        dt = std::ceil(tle.epoch.second) - tle.epoch.second;
        placed = engine::tle::TleToState(tle, dt, state, message, static_cast<int32_t>(sizeof message));
    }
    if (placed) {
        craft.position = state.position;
        craft.velocity = state.velocity;
        craft.epoch = RaiseToWholeSecond(tle.epoch);
        if (TleDragTermFlies(state.ballisticCoefficient)) {
            craft.dragCoefficientTerms[0] = 1.0;
            craft.dragCoefficientTerms[1] = 0.0;
            craft.dragAreaM2 = state.ballisticCoefficient * 424000.0;  // B times the wet mass
        } else {
            craft.dragCoefficientTerms[0] = 0.0;
            craft.dragCoefficientTerms[1] = 0.0;
            craft.dragAreaM2 = 0.0;
        }
    }
    craft.plan = {
        PlanItem(60.0, 0, false, 0.0, "Turn to face along the orbit"),
        PlanItem(120.0, 0, true, 1.0, "Reboost burn 1: raise the far side"),
        PlanItem(420.0, 0, false, 0.0, "Coast half an orbit"),
        PlanItem(2950.0, 0, true, 1.0, "Reboost burn 2: raise the near side"),
        PlanItem(3250.0, 0, false, 0.0, "Engine off: about 5 km higher"),
    };
    return BuildEarthOrbitScene(craft);
}

TleRecord BuiltInIssTle() {
    TleRecord record{};
    char message[256];
    engine::tle::ParseTle(kIssTleLine1, kIssTleLine2, record, message, static_cast<int32_t>(sizeof message));
    return record;
}

TleRecord LoadIssTle() {
    TleRecord record{};
    if (ReadIssTleFile(record)) return record;
    return BuiltInIssTle();
}

NamedTle MakeIssTleSource() {
    NamedTle named{};
    engine::core::CopyTextField(named.name, sizeof named.name, kIssName);
    named.tle = LoadIssTle();
    return named;
}

}  // namespace tavrin::mission
