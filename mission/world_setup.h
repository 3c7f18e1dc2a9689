// The scene builder's input: everything needed to make a flying scene from nothing.
// A WorldSetup is a plain value in SI units (metres, kilograms, seconds, radians). Its lists are owned;
// every text in it is borrowed from the caller (string literals, catalog rows, or the fields of the
// scenario description it was made from) and must stay alive until BuildWorldFromScenario returns.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/physics_world.h"
#include "engine/core/quat.h"
#include "engine/ephemeris/calendar_time.h"
#include "mission/body_description.h"

namespace tavrin::mission {

struct CatalogEntry;

using engine::ephemeris::CalendarTime;
using engine::core::IntegratorType;
using engine::core::PropagatorSettings;
using engine::core::Quat;

// One body to build. Name lookups compare whole texts, byte for byte, case-sensitive.
struct BodySpec {
    const char* name = nullptr;           // unique; at most 63 bytes reach the scene body
    const char* ephemerisName = nullptr;  // "sun" ... "neptune" for a body the ephemeris places
    Vec3 position{};                      // m, in the setup's frame
    Quat orientation{1.0, 0.0, 0.0, 0.0}; // normalised by the builder
    Vec3 velocity{};                      // m/s of a body without a rigid body; read only by the views
    BodyDescription body;                 // the catalog's body description block

    bool spins = false;
    Vec3 spinAxis{0.0, 1.0, 0.0};
    double siderealPeriodSeconds = 0.0;   // when positive the spin rate is 2 pi / period
    double spinRateRadPerSec = 0.0;       // used when the period is not positive
    double spinPhaseRad = 0.0;            // spin angle at time 0

    bool onCircularOrbit = false;         // moves on rails about orbitParentName
    const char* orbitParentName = nullptr;
    Vec3 orbitNormal{0.0, 1.0, 0.0};
    Vec3 orbitReferenceDirection{1.0, 0.0, 0.0};  // phase 0 when the body starts on its parent
    double orbitRadiusMeters = 0.0;       // 0 = the start distance from the parent
    double orbitPeriodSeconds = 0.0;      // when positive the rate is 2 pi / period
    double orbitRateRadPerSec = 0.0;
    double orbitPhaseRad = 0.0;
};

// One camera view to offer.
struct ViewRequest {
    const char* bodyName = nullptr;
    const char* label = nullptr;   // none or empty: the body's name
    float distance = 0.0f;         // world units; not positive or not finite: the default distance
    bool makeCurrent = false;
    Vec3 direction{1.0, 0.0, 0.0}; // the side from which the camera looks
    Vec3 up{0.0, 1.0, 0.0};
};

// One body fixed to another's surface; the shell attaches it when the mission starts.
struct AttachmentRequest {
    const char* childName = nullptr;
    const char* parentName = nullptr;
    bool placeOnSurface = false;
    bool syncToPhysics = false;
    bool releaseWhenEngineFires = false;
};

// One mission-sequence step as a setup carries it: the step's fields with a borrowed label.
struct SequenceItem {
    double start = 0.0;
    bool hasDuration = false;
    double duration = 0.0;
    bool setAttitude = true;
    int32_t attitude = 0;
    Vec3 direction{1.0, 0.0, 0.0};
    bool setEngine = true;
    bool engineOn = false;
    bool setThrottle = true;
    double throttle = 0.0;
    const char* label = nullptr;   // cut to 47 bytes when built
};

struct WorldSetup {
    double unitScale = 1.0;                 // metres per world unit; not positive reads as 1
    double gravitationalConstant = 6.674e-11;
    Vec3 uniformGravity{};                  // m/s^2
    bool atmosphericDrag = false;
    double groundHeight = -1e9;             // copied unchanged; -1e9 = no ground plane
    bool collisions = false;
    double surfaceRestitution = 0.0;
    double contactSlopMeters = 0.01;
    IntegratorType integrator = IntegratorType::DormandPrince54;
    PropagatorSettings propagator{60.0, 1e-10, 0.001, 2700.0, 50, false};
    uint32_t pointMassMask = 0;             // EphemerisBody bits pulling as point masses (dated setups)
    bool solarRadiationPressure = false;
    double srpReflectivity = 1.8;
    bool relativisticCorrection = false;
    int32_t gravityFieldDegree = 0;         // below 2: no field
    int32_t gravityFieldOrder = 0;
    std::vector<BodySpec> bodies;           // in the order they get their ids
    bool dated = false;
    CalendarTime epoch{2000, 1, 1, 0, 0, 0, 0.0};
    const char* earthBodyName = nullptr;    // turns with sidereal time; carries surface attachments
    const char* controlledCraftName = nullptr;
    const char* targetBodyName = nullptr;   // none: the controlled craft
    const char* centralBodyName = nullptr;  // the ephemeris bodies are placed about it
    const char* referenceBodyName = nullptr;
    float defaultViewDistance = 10.0f;      // world units
    std::vector<ViewRequest> views;
    std::vector<AttachmentRequest> attachments;
    std::vector<SequenceItem> sequence;
};

// Every default of the setup (empty lists, no texts); returns `setup`.
WorldSetup& InitWorldSetup(WorldSetup& setup);

// Every default of a body spec; returns `spec`.
BodySpec& InitBodySpec(BodySpec& spec);

// A spec from a catalog row: its description block copied whole, its ephemeris name when the row is a
// solar-system body, its spin, and the model scale from the row's length over its extent.
BodySpec& MakeBodySpec(BodySpec& spec, const CatalogEntry& entry, const char* name);

// True when `a` and `b` are both present and equal byte for byte.
bool SameName(const char* a, const char* b);

}  // namespace tavrin::mission
