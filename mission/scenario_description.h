// The scenario description: the editable, file-shaped form of a mission (identity, start date, world
// and propagator settings, bodies with their placement, mission sequence). The Composer edits one, the
// scenario file stores it, and the world setup the scene builder flies is made from it.
// Text fields are fixed-size, zero-terminated UTF-8, cut on whole characters.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/mission_records.h"
#include "engine/core/text_field.h"
#include "engine/core/vec3.h"

namespace tavrin::mission {

struct CatalogEntry;
using engine::core::SequenceStep;

enum OrbitEntry : int32_t {
    OrbitEntry_Circular = 0,  // stored as "circular"
    OrbitEntry_Elements = 1,  // "elements"
    OrbitEntry_Tle = 2,       // "tle"
};

// One body of a scenario, plain data copied byte for byte. A zeroed body has no row, no name and zero
// in every field; MakeScenarioBody gives the real defaults. Positions and velocities are relative to
// the parent (absolute without one), in metres and m/s, world axes (Y up).
struct ScenarioBody {
    const CatalogEntry* catalog = nullptr;  // the row it was made from; rows live for the whole run
    char name[64] = {};
    int32_t parentIndex = 0;                // -1 none; MakeScenarioBody chooses it
    double positionXMeters = 0.0, positionYMeters = 0.0, positionZMeters = 0.0;
    double velocityXMetersPerSec = 0.0, velocityYMetersPerSec = 0.0, velocityZMetersPerSec = 0.0;
    bool useOrbitPlacement = false;         // true: on orbitEntry's orbit; false: on the parent's surface
    double altitudeMeters = 0.0;            // craft: height above the surface; celestial: centre distance
    double inclinationDegrees = 0.0;
    double phaseDegrees = 0.0;
    double latitudeDegrees = 0.0;
    double longitudeDegrees = 0.0;          // east positive
    OrbitEntry orbitEntry = OrbitEntry_Circular;
    double perigeeAltitudeMeters = 0.0;
    double apogeeAltitudeMeters = 0.0;
    double raanDegrees = 0.0;
    double argPerigeeDegrees = 0.0;
    double trueAnomalyDegrees = 0.0;
    char tleName[32] = {};
    char tleLine1[72] = {};
    char tleLine2[72] = {};
    double tleDragAreaOverMassM2PerKg = 0.0;  // from the TLE's drag term, 0 = no drag
    char customModelPath[260] = {};           // absolute; empty = the catalog model
    double customModelLengthMeters = 0.0;
    int32_t customModelAxis = 0;              // 0 X, 1 Y, 2 Z
    float customModelExtent[3] = {};          // measured when chosen; not stored
    bool surfaceAttached = false;
    double massKg = 0.0;
    double radiusMeters = 0.0;
    bool j2Enabled = false;
    double j2Coefficient = 0.0;
    bool atmosphereEnabled = false;
    double dryMassKg = 0.0;
    double propellantMassKg = 0.0;
    double maxThrustNewtons = 0.0;
    double specificImpulseSeconds = 0.0;
    double maxTurnRateDegPerSec = 0.0;
};

struct ScenarioDescription {
    std::vector<ScenarioBody> bodies;       // a body's position here is its index everywhere
    int32_t selectedBody = -1;              // Composer selection; not stored
    std::vector<SequenceStep> missionSequence;
    char scenarioName[64] = "Custom Scenario";
    char scenarioIdentifier[64] = {};
    char scenarioDescription[256] = {};
    int32_t primaryBodyIndex = -1;
    int32_t referenceBodyIndex = -1;
    bool epochEnabled = false;              // the mission is dated
    char epochUtc[24] = "2026-01-01 00:00:00";
    bool worldEnableAtmosphericDrag = true;
    bool worldEnableCollisions = true;
    bool worldSunMoonGravity = true;
    bool worldUniformGravityEnabled = false;
    double worldUniformGravityX = 0.0, worldUniformGravityY = 0.0, worldUniformGravityZ = 0.0;
    int32_t propagatorIntegrator = 2;       // Dormand-Prince 5(4)
    double propagatorInitialStepSeconds = 60.0;
    double propagatorAccuracy = 1e-10;
    double propagatorMinStepSeconds = 0.001;
    double propagatorMaxStepSeconds = 2700.0;
    int32_t propagatorMaxStepAttempts = 50;
    bool propagatorStopIfAccuracyViolated = false;
    uint32_t pointMassMask = 0;
    bool solarRadiationPressure = false;
    double srpReflectivity = 1.8;
    bool relativisticCorrection = false;
    int32_t gravityFieldDegree = 0;
    int32_t gravityFieldOrder = 0;
    bool lastSaveSucceeded = false;         // not stored
    char saveStatus[engine::core::kSentenceBytes] = {};  // "Saved to %s" or "Save failed: %s"; not stored
    // Not stored: what reading the file did to it, for the Composer to say (a body whose stored
    // position disagreed with its placement fields was placed from the fields); empty for none.
    std::string readNote;
};

// Every default (empty lists, empty texts except the name and the start date).
void InitScenarioDescription(ScenarioDescription& description);
// Whole copies, Composer state included; the move leaves the source with empty lists.
void CopyScenarioDescription(ScenarioDescription& destination, const ScenarioDescription& source);
void AssignScenarioDescription(ScenarioDescription& destination, const ScenarioDescription& source);
void MoveScenarioDescription(ScenarioDescription& destination, ScenarioDescription&& source);

// A body made from a catalog row for `description` (not added): defaults, the row's name and physical
// values, and its parent (the body made from the row's parent id, else the first free-standing
// celestial body, else none).
ScenarioBody MakeScenarioBody(const CatalogEntry& entry, const ScenarioDescription& description);

// Sets the body's position and velocity relative to its parent.
void SetBodyRelativeState(ScenarioBody& body, engine::core::Vec3 position, engine::core::Vec3 velocity);

// Renames every body whose name is empty or repeats an earlier body's name.
void MakeBodyNamesUnique(ScenarioDescription& description);

// A name no body other than the one at `ignore` has, built from `base` ("Body" when empty) with a
// space and a counter from 2 ("Earth 2", "Probe 7" taken gives "Probe 2"). Written into `out`
// (zero-terminated, at most outSize - 1 bytes, cut on a whole character).
void UniqueBodyName(const ScenarioDescription& description, const char* base, int32_t ignore, char* out,
                    size_t outSize);

}  // namespace tavrin::mission
