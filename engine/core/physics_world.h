// The physics world: settings, adaptive-step settings and up to 8 rigid bodies with their mass
// properties, states, shapes, engines and attitude commands, plus the last step's contacts and 8
// terrain slots. One plain record of fixed capacity, copied whole by prediction and closest
// approach (copies share the terrain grids, nothing else).
//
// Units: lengths in world units (metres / metresPerUnit), seconds, kilograms, radians; forces in
// kg x world units / s^2. World axes are Y-up.
//
// Several records below are stored raw in session files; their byte layouts are checked by the
// static_asserts at the end of this header and must not change.
//
// Index
// - [SECTION] Capacities and enumerations
// - [SECTION] Settings
// - [SECTION] Bodies
// - [SECTION] Engines and attitude
// - [SECTION] Contacts and terrain
// - [SECTION] The world
// - [SECTION] Functions
// - [SECTION] Raw layouts
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/quat.h"
#include "engine/core/vec3.h"

namespace tavrin::engine::core {

// [SECTION] Capacities and enumerations
constexpr int32_t kMaxBodies = 8;
constexpr int32_t kMaxContacts = 32;
constexpr int32_t kMaxContactPoints = 4;
constexpr int32_t kMaxTerrainSlots = 8;
constexpr double kStandardGravity = 9.80665;  // m/s^2, converts specific impulse to exhaust speed

// Any value outside 0..3 steps as semi-implicit Euler.
enum class IntegratorType : int32_t {
    SemiImplicitEuler = 0,
    Rk4 = 1,
    DormandPrince54 = 2,  // adaptive, fifth order propagated
    Fehlberg78 = 3,       // adaptive, eighth order propagated
};

// Pointing modes of AttitudeCommand::mode and SequenceStep::attitude (int32 fields: files may hold
// any value, and a value outside 0..7 points nowhere).
enum AttitudeMode : int32_t {
    AttitudeMode_Prograde = 0,         // along the velocity relative to the reference body
    AttitudeMode_Retrograde = 1,       // against it
    AttitudeMode_Normal = 2,           // relative position x relative velocity
    AttitudeMode_AntiNormal = 3,
    AttitudeMode_Custom = 4,           // a fixed world direction; needs no reference
    AttitudeMode_RadialOut = 5,
    AttitudeMode_RadialIn = 6,
    AttitudeMode_SurfacePrograde = 7,  // velocity over the turning surface; radial out below 0.1 m/s
};

// CollisionShape::kind; any other value is treated as an ellipsoid by the shape queries.
enum ShapeKind : int32_t {
    ShapeKind_Sphere = 0,
    ShapeKind_Box = 1,
    ShapeKind_Ellipsoid = 2,
};

// [SECTION] Settings
struct WorldSettings {
    double metresPerUnit;           // length scale, 1; read as 1 wherever it is not > 0
    double gravitationalConstant;   // G in world units (m^3/kg/s^2 / metresPerUnit^3), 6.6743e-11
    double speedOfLight;            // m/s, 299792458; the relativistic term uses that when <= 0
    bool relativisticCorrection;    // false
    bool solarRadiationPressure;    // false
    double srpReflectivity;         // Cr, 1.8 (1.8 when <= 0)
    bool atmosphericDrag;           // false
    bool collisions;                // true
    Vec3 frameOffset;               // zero; read by nothing
    uint64_t referenceBodyId;       // gravity source the world is centred on (0 none)
    Vec3 uniformGravity;            // world units/s^2, (0, -9.81, 0); mass x this on every massive body
    double surfaceRestitution;      // 0.3; averaged with a body's restitution on source surfaces
    double contactSlop;             // world units, 0.01; penetration a surface contact leaves
    double groundHeight;            // world units, 0; -1e8 or less: no ground plane
    double defaultStep;             // 1/120 s; read by nothing
    // The clock record (40 bytes, stored raw in session files): time .. stepCount.
    double time;                    // simulated seconds since the start of the run
    double lastStep;                // dt of the last step
    double fixedStep;               // 1/120 s; carried in the clock record only
    double timeScale;               // 1; time advances by dt x timeScale per step
    uint64_t stepCount;             // steps taken
    IntegratorType integrator;      // semi-implicit Euler
};

struct PropagatorSettings {
    double initialStepSeconds;      // 60, first trial step of every adaptive stretch
    double accuracy;                // 1e-11, largest accepted error norm (1e-11 when <= 0)
    double minStepSeconds;          // 0.001
    double maxStepSeconds;          // 2700
    int32_t maxStepAttempts;        // 50 attempts per sub-step, the last accepted whatever its error
    bool stopIfAccuracyViolated;    // false; the shell pauses after a step that set stepLimited
};

// [SECTION] Bodies
// 31 doubles. mass > 0 and inverseMass == 1 / mass after every operation that sets the mass.
struct RigidBodyProperties {
    double mass;                    // kg
    double inverseMass;             // 1/kg
    double inertiaA[9];             // 3x3 row by row, zero; read by nothing
    double inertiaB[9];             // 3x3 row by row, zero; stored raw as a body's "inertia" (72 bytes)
    double restitution;             // current material values, copied from the base values each step
    double materialB;
    double friction;
    double dragCoefficient;         // total Cd, used only when the two parts below sum to <= 0
    double pressureDragCoefficient;
    double skinFrictionCoefficient;
    double crossSectionArea;        // m^2, 1; drag and radiation pressure act only where > 0
    double baseRestitution;
    double baseMaterialB;
    double baseFriction;
    double reservedOne;             // 1; read by nothing
};

// 28 doubles, 224 bytes, stored raw in session files.
struct RigidBodyState {
    Vec3 position;                  // world units
    Quat orientation;               // body to world
    Vec3 velocity;                  // world units/s
    Vec3 angularVelocity;           // rad/s, world axes
    Vec3 acceleration;              // world units/s^2 of the last force evaluation
    Vec3 angularAcceleration;       // cleared whenever the orientation is integrated
    Vec3 force;                     // accumulator, kg x world units/s^2; zero between steps
    Vec3 torque;                    // cleared whenever the orientation is integrated
    Vec3 dragAcceleration;          // m/s^2 (SI) of the last force evaluation
};

struct CollisionShape {
    int32_t kind;                   // ShapeKind
    Vec3 offset;                    // zero; not applied by the contact tests
    Quat localOrientation;          // applied after the body's orientation by the ellipsoid tests only
    double boundingRadius;          // overrides the shape's own bounding radius when > 0
    double radius;                  // sphere
    Vec3 halfExtents;               // box, along the body axes
    Vec3 semiAxes;                  // ellipsoid
};

struct BodyBounds {
    Vec3 min;
    Vec3 max;
};

// [SECTION] Engines and attitude
struct EngineSpec {
    double maxThrustNewtons;
    double specificImpulseSeconds;
    double dryMassKg;               // 0: the dry mass is the body's mass less its propellant
    double propellantCapacityKg;    // the propellant the craft started with, for displays
    double maxTurnRate;             // rad/s; when > 0 it also caps the attitude command's rate
};

// 64 bytes, stored raw in session files. The padding is a named field so that a record cleared
// with {} writes deterministic bytes.
struct EngineState {
    bool engineOn;
    uint8_t padding[7];
    double throttle;                // 0..1, clamped by the step
    Vec3 thrustDirection;           // world axes, unit; (1, 0, 0) in a fresh world
    double propellantKg;            // never below 0 after a step
    double massFlow;                // kg/s averaged over the last step
    double thrustNewtons;           // N averaged over the last step
};

struct AttitudeCommand {
    bool active;                    // the step steers the body only while set
    int32_t mode;                   // AttitudeMode
    uint64_t referenceSourceId;     // gravity source the mode refers to (0 none)
    int32_t referenceBodyIndex;     // body of this world, used when referenceSourceId is 0 (-1 none)
    Vec3 customDirection;           // world axes, for AttitudeMode_Custom
    double maxRate;                 // rad/s
    double gain;                    // 1/s, rate at which the remaining angle is closed
};

// [SECTION] Contacts and terrain
constexpr uint64_t kContactOtherGround = ~uint64_t{0};  // Contact::other of the ground plane (-1)

struct ContactPoint {
    Vec3 pointOnBody;               // the body's deepest point
    Vec3 pointOnOther;              // the matching point of the other surface
    Vec3 normal;                    // unit, from the other surface towards the body (pair: A to B)
    double depth;                   // world units, before correction
    double impulse;                 // kg x world units/s; 0 when separating
};

// What Contact::other names. Body indices and source ids share small numbers, so a reader must
// look at the kind before it compares `other` with a body index.
enum ContactKind : int32_t {
    ContactKind_Ground = 0,         // other is kContactOtherGround
    ContactKind_Surface = 1,        // other is a gravity source's id
    ContactKind_Pair = 2,           // other is the other body's index
};

struct Contact {
    int64_t bodyA;
    uint64_t other;                 // kContactOtherGround, the other body's index, or a source id
    ContactPoint points[kMaxContactPoints];
    int32_t pointCount;
    int32_t kind;                   // ContactKind, set by each contact test
};

// A terrain height grid. The grid is shared read-only between slots and between world copies.
// A sample s is a surface at radius + (s - bias) x strength x radius; row 0 is the north pole,
// columns go once around in longitude.
struct DisplacementMap {
    std::shared_ptr<const std::vector<float>> heights;  // width x height floats, row by row
    uint64_t bodyId = 0;            // gravity source whose surface this is
    int32_t width = 0;
    int32_t height = 0;
    float strength = 0.0f;          // fraction of the body's radius
    float bias = 0.5f;              // sample value of the mean surface
    bool loaded = false;            // used only when set (and the grid holds width x height values)
};

// [SECTION] The world
struct PhysicsWorld {
    WorldSettings settings;
    PropagatorSettings propagator;
    double nextStep[kMaxBodies];    // adaptive next-step proposals (s); read by nothing in the engine
    bool stepLimited;               // the latest StepWorld accepted a step that missed the accuracy
    bool stepCapped;                // the latest StepWorld ran out of trial steps (kMaxTrialStepsPerStep)
    int32_t trialSteps;             // trial steps of the adaptive pair in the latest StepWorld
    RigidBodyProperties properties[kMaxBodies];
    RigidBodyState initial[kMaxBodies];   // restored by ResetWorld
    RigidBodyState current[kMaxBodies];   // advanced by the step
    CollisionShape shapes[kMaxBodies];
    BodyBounds bounds[kMaxBodies];
    int32_t reserved[kMaxBodies];   // zero; read by nothing
    bool hasEngine[kMaxBodies];
    EngineSpec engineSpecs[kMaxBodies];
    EngineState initialEngines[kMaxBodies];
    EngineState engines[kMaxBodies];
    AttitudeCommand attitude[kMaxBodies];
    int32_t bodyCount;              // 0..8
    Contact contacts[kMaxContacts];
    int32_t contactCount;           // 0..32
    DisplacementMap terrain[kMaxTerrainSlots];
    int32_t terrainCount;           // slots 0..terrainCount-1 are searched
};

// [SECTION] Functions
PhysicsWorld MakeDefaultWorld();                  // two 250 kg spheres above the ground plane
void ResetWorld(PhysicsWorld& world);             // bodies and engines back to initial; masses redone

// Bodies actually present: bodyCount clamped to 0..kMaxBodies, so no loop runs past capacity.
int32_t ActiveBodyCount(const PhysicsWorld& world);

// The mass rule of a body with an engine: dry mass (or mass less propellant when no dry mass is
// given) plus max(propellant, 0); 1 kg when that is 0 or less. Sets mass and inverseMass.
void ApplyBodyMassRule(RigidBodyProperties& properties, const EngineSpec& spec, const EngineState& engine);

// Length scale for SI conversions: metresPerUnit, or 1 when it is not > 0 (or not finite).
double LengthScale(const WorldSettings& settings);

// [SECTION] Raw layouts
constexpr size_t kBodyStateBytes = 224;
constexpr size_t kEngineStateBytes = 64;
constexpr size_t kClockRecordBytes = 40;
constexpr size_t kInertiaRecordBytes = 72;

static_assert(std::is_trivially_copyable_v<Vec3> && sizeof(Vec3) == 24);
static_assert(std::is_trivially_copyable_v<Quat> && sizeof(Quat) == 32);
static_assert(std::is_trivially_copyable_v<RigidBodyState> && sizeof(RigidBodyState) == kBodyStateBytes);
static_assert(offsetof(RigidBodyState, position) == 0 && offsetof(RigidBodyState, orientation) == 24 &&
              offsetof(RigidBodyState, velocity) == 56 && offsetof(RigidBodyState, angularVelocity) == 80 &&
              offsetof(RigidBodyState, acceleration) == 104 &&
              offsetof(RigidBodyState, angularAcceleration) == 128 && offsetof(RigidBodyState, force) == 152 &&
              offsetof(RigidBodyState, torque) == 176 && offsetof(RigidBodyState, dragAcceleration) == 200);
static_assert(std::is_trivially_copyable_v<EngineState> && sizeof(EngineState) == kEngineStateBytes);
static_assert(offsetof(EngineState, engineOn) == 0 && offsetof(EngineState, throttle) == 8 &&
              offsetof(EngineState, thrustDirection) == 16 && offsetof(EngineState, propellantKg) == 40 &&
              offsetof(EngineState, massFlow) == 48 && offsetof(EngineState, thrustNewtons) == 56);
static_assert(std::is_trivially_copyable_v<RigidBodyProperties> && sizeof(RigidBodyProperties) == 31 * 8);
static_assert(sizeof(RigidBodyProperties::inertiaB) == kInertiaRecordBytes &&
              offsetof(RigidBodyProperties, inertiaB) == 88);
static_assert(std::is_trivially_copyable_v<WorldSettings>);
static_assert(offsetof(WorldSettings, lastStep) == offsetof(WorldSettings, time) + 8 &&
              offsetof(WorldSettings, fixedStep) == offsetof(WorldSettings, time) + 16 &&
              offsetof(WorldSettings, timeScale) == offsetof(WorldSettings, time) + 24 &&
              offsetof(WorldSettings, stepCount) == offsetof(WorldSettings, time) + 32 &&
              offsetof(WorldSettings, integrator) >= offsetof(WorldSettings, time) + kClockRecordBytes);
static_assert(sizeof(IntegratorType) == 4);

}  // namespace tavrin::engine::core
