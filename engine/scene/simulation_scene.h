// The simulation scene: the running mission around the physics world.
//
// Every body of the mission is a SceneBody: planets and moons that only gravitate and are drawn,
// bodies on rails (analytic ephemeris, circular orbit, spin), bodies carried on another's surface,
// and the world's rigid bodies, each linked to its slot. The scene keeps the gravity sources the
// world is stepped under, rebuilt before every step.
//
// The scene splits in two: SceneEnginePart (settings head to nextBodyId) is what every operation
// here works on and what prediction and closest approach copy and fly ahead; SimulationScene adds the
// mission part (stars, identity, roles, views, attachments, sequence) for the shell and workspace.
//
// Lengths are world units (metres / metresPerUnit), seconds, radians; world axes are Y-up. A body is
// found by id: the first body in list order with that id; id 0 is never a body.
//
// Index
// - [SECTION] Constants
// - [SECTION] Scene body
// - [SECTION] Scene
// - [SECTION] Functions
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/equirect_uv.h"
#include "engine/core/mission_records.h"
#include "engine/core/physics_world.h"
#include "engine/core/quat.h"
#include "engine/core/vec3.h"
#include "engine/ephemeris/calendar_time.h"
#include "engine/gravity/gravity_source.h"

namespace tavrin::engine::scene {

// [SECTION] Constants
constexpr size_t kSceneBodyNameBytes = 64;     // at most 63 bytes of UTF-8
constexpr size_t kScenePathBytes = 260;        // texture and model paths, at most 259 bytes
constexpr size_t kSceneNoteBytes = 160;

// Ephemeris point sources carry this plus their EphemerisBody id (top four bits set), so they never
// meet scene body ids, which count up from 1.
constexpr uint64_t kEphemerisSourceIdBase = 0xF000000000000000ull;

// Gravitational parameter (m^3/s^2) and mean radius (m) of each EphemerisBody, sun to neptune.
struct EphemerisBodyConstants {
    double gm;
    double meanRadiusMetres;
};
extern const EphemerisBodyConstants kEphemerisBodyConstants[10];

// [SECTION] Scene body
// A texture or model slot: a present flag and a UTF-8 path. Fill it with SetScenePath, which refuses
// a path that does not fit rather than cutting it.
struct ScenePath {
    bool present;
    char path[kScenePathBytes];
};

enum SceneTextureSlot : int32_t {
    SceneTextureSlot_Albedo = 0,
    SceneTextureSlot_Normal = 1,
    SceneTextureSlot_Specular = 2,
    SceneTextureSlot_Night = 3,
    SceneTextureSlot_Cloud = 4,
    SceneTextureSlot_Displacement = 5,
};
constexpr int32_t kSceneTextureSlotCount = 6;

// One body of the scene. A plain record: MakeSceneBody gives the defaults named below; every field
// without a named default is zero, false or empty.
struct SceneBody {
    uint64_t id;
    char name[kSceneBodyNameBytes];
    core::Vec3 position;
    core::Quat orientation;            // body to world, identity
    double reservedOne;                // 1; read by nothing
    core::Vec3 velocity;               // world units/s
    core::Vec3 angularVelocity;        // rad/s, world axes
    double mass;                       // kg

    // Appearance, copied into the renderer's body views.
    bool hasVisual;
    float drawnRadius;                 // world units
    core::Vec3 drawnShape;             // per-axis stretch, (1, 1, 1)
    float color[3];                    // red, green, blue
    float emissive;
    float specularStrength;            // 1
    float specularPower;               // 64
    float nightLightStrength;          // 1
    ScenePath textures[kSceneTextureSlotCount];  // by SceneTextureSlot
    float displacementStrength;        // height-map amplitude in radii, 0
    float displacementBias;            // 0.5
    ScenePath model;
    float modelScale;                  // 1
    int32_t sphereStacks;
    int32_t sphereSlices;

    // Gravity, copied into the body's GravitySource by RebuildGravitySources.
    bool gravitating;
    double radius;
    double softeningLength;
    bool zonalEnabled;
    double j2, j3, j4;
    double referenceRadius;
    core::Vec3 poleAxis;               // (0, 1, 0)
    bool hasAtmosphere;
    double atmosphereTop;
    double seaLevelDensity;            // kg/m^3, 1.225
    double densityScale;               // 1
    int32_t atmosphereModel;           // 1, US Standard Atmosphere 1976
    const gravity::GravityField* gravityField;  // shared through the field cache, not owned
    int32_t fieldDegree;
    int32_t fieldOrder;

    // Links into the physics world.
    bool physicsLinked;
    int32_t physicsIndex;              // rigid body index
    bool engineLinked;
    int32_t engineIndex;               // slot of hasEngine / engineSpecs / engines

    // Light.
    bool emitsLight;                   // also marks the Sun for radiation pressure
    double lightColor[3];
    float lightIntensity;
    float ambientIntensity;
    bool castShadows;
    bool inverseSquareLight;

    // Rails; they apply only when both onRails and railsEnabled are set.
    bool onRails;
    bool railsEnabled;
    bool spins;
    core::Vec3 spinAxis;               // (0, 1, 0)
    double spinRate;                   // rad/s
    double spinPhase;                  // rad at time 0
    core::Quat spinBaseOrientation;    // identity
    bool onCircularOrbit;
    uint64_t railsParentId;            // the body orbited, or the ephemeris centre (0 none)
    core::Vec3 orbitNormal;            // (0, 1, 0)
    core::Vec3 orbitReferenceDirection;  // (1, 0, 0): direction from the parent at phase 0
    double orbitRadius;
    double orbitRate;                  // rad/s
    double orbitPhase;                 // rad at time 0
    bool ephemerisRails;
    int32_t ephemerisBody;             // EphemerisBody of this body
    int32_t ephemerisCentre;           // EphemerisBody of its centre
    double railsEpochJulianDate;       // Julian date of world time 0 for these rails

    // Attachment; it applies only when both attached and attachmentEnabled are set, until released.
    bool attached;
    bool attachmentEnabled;
    uint64_t attachParentId;
    core::Vec3 attachOffset;           // position relative to the parent, parent's body frame
    core::Quat attachOrientation;      // orientation relative to the parent's, identity
    bool syncToPhysics;                // also write the carried state into the world slot
    bool releaseWhenEngineFires;
    bool released;                     // one-way: the attachment no longer applies
};

// [SECTION] Scene
// A background star of the mission's sky (made by the mission model).
struct BackgroundStar {
    int64_t id;                        // 1 for the first
    core::Vec3 position;               // world units
    double color[3];
    double luminosity;                 // not divided by the unit scale
    double size;                       // world units
};

// Ephemeris answers of recent rails placements, keyed by body, centre and Julian date. A scene step
// places the rails bodies at the end of the step and then again at the world's new time, which is
// the same moment: the second placement takes the first one's answers instead of evaluating the
// series again. The answers are pure functions of the key, so a hit gives the same bits. Copied with
// the engine part; used only by UpdateBodiesOnRails on the thread that owns the scene.
struct RailsEphemerisMemo {
    struct Entry {
        int32_t body;
        int32_t centre;
        double julianDate;
        core::Vec3 position;           // metres, world axes
        core::Vec3 velocity;           // m/s
    };
    static constexpr int32_t kCapacity = 10;
    Entry entries[kCapacity];
    int32_t count;
    int32_t next;                      // the entry a new answer replaces once all are in use
};

// The scene's engine part: what the operations of the scene, the schedule, prediction and closest
// approach use. Copies are independent (the world's terrain grids are shared read-only).
struct SceneEnginePart {
    core::WorldSettings settingsHead;  // only the fields before `time` are meaningful
    core::PhysicsWorld world;
    std::vector<SceneBody> bodies;     // creation order
    std::vector<gravity::GravitySource> gravitySources;  // rebuilt by RebuildGravitySources
    uint32_t ephemerisMask = 0;        // bit i adds a point source for EphemerisBody i
    uint64_t ephemerisCentralBodyId = 0;  // scene body at which the ephemeris sources are placed
    int32_t ephemerisCentralBody = 3;  // its EphemerisBody id (earth)
    double epochJulianDate = 0.0;      // Julian date of world time 0
    uint64_t nextBodyId = 1;           // id the builder gives the next body
    RailsEphemerisMemo railsMemo{};
};

struct SimulationScene : SceneEnginePart {
    std::vector<BackgroundStar> stars;
    const char* scenarioId = nullptr;      // refers to a text that outlives the scene, or none
    const char* scenarioTitle = nullptr;   // none: the shell shows "Tavrin Mission"
    bool dated = false;
    ephemeris::CalendarTime startDate{};   // of world time 0, when dated
    uint64_t targetBodyId = 0;             // controlled craft
    uint64_t centralBodyId = 0;            // reference body of the sequence's attitude modes
    uint64_t referenceBodyId = 0;
    core::Vec3 craftStartPosition{};
    core::Vec3 craftStartVelocity{};
    float defaultViewDistance = 10.0f;
    std::vector<core::ViewTarget> views;
    int32_t currentView = 0;
    std::vector<core::AttachmentLink> attachments;
    std::vector<core::SequenceStep> sequence;  // the event schedule, sorted by start
    bool realWorld = true;
    char note[kSceneNoteBytes] = {};       // which parameters differ from the real world
};

// [SECTION] Functions
// A body with the defaults above and the given id.
SceneBody MakeSceneBody(uint64_t id);

// A scene whose world is MakeDefaultWorld with the settings' head put in, no bodies (ResetWorld),
// and an empty mission part.
SimulationScene MakeSimulationScene(const core::WorldSettings& settings);

// Move: `destination` takes everything; the source's lists are left empty.
void MoveSimulationScene(SimulationScene& destination, SimulationScene& source);

// Copies the settings fields that precede the clock (metresPerUnit .. defaultStep) from `from`
// into `to`, leaving the clock and the integrator of `to` as they are.
void CopySettingsHead(const core::WorldSettings& from, core::WorldSettings& to);

// The body with this id, or null (ids are unique in a scene).
SceneBody* FindSceneBody(SceneEnginePart& scene, uint64_t id);
const SceneBody* FindSceneBody(const SceneEnginePart& scene, uint64_t id);

// Whether `index` names one of the world's bodies (0 to bodyCount - 1, never past capacity).
bool IsWorldBodyIndex(const core::PhysicsWorld& world, int32_t index);

// The live engine record of a body: engine-linked, a valid index and an engine in that slot; else null.
core::EngineState* FindSceneEngine(SceneEnginePart& scene, uint64_t bodyId);

// Fills a texture or model slot. A path that does not fit (more than 259 bytes) is refused with a
// sentence in `message` and the slot is left as it was; null or empty clears the slot.
bool SetScenePath(ScenePath& slot, const char* path, char* message, size_t messageSize);

// Places every body on rails for world time t (parents before children; a cycle is cut where it
// closes), writing linked bodies into the world's current states.
void UpdateBodiesOnRails(SceneEnginePart& scene, double t);

// Places the body at `index` for world time t about its rails parent as the parent stands now (the
// parent is not placed first). Nothing for an index out of range or a body not on rails.
void PlaceBodyOnRails(SceneEnginePart& scene, double t, size_t index);

// Carries every attached, unreleased body with its parent (parents first); an attached body whose
// own engine fires is released and left where it is.
void UpdateAttachedBodies(SceneEnginePart& scene);
// Whether the body rides on its parent now: attached, the attachment enabled and not yet released.
bool IsCarried(const SceneBody& body);

// Fixes `childId` to `parentId` as they stand now. False when either id names no body or they are equal.
bool AttachBody(SceneEnginePart& scene, uint64_t childId, uint64_t parentId, bool syncToPhysics,
                bool releaseWhenEngineFires);

// Rebuilds gravitySources from the gravitating bodies with positive mass, then the ephemeris sources.
void RebuildGravitySources(SceneEnginePart& scene);

// Appends the Sun, Moon and planet point sources of ephemerisMask, placed about the central body.
void AddEphemerisGravitySources(SceneEnginePart& scene);

// Copies position, orientation, velocity, angular velocity and mass of every linked body back from the world.
void SyncSceneBodiesFromWorld(SceneEnginePart& scene);

// One scene step of dt seconds: rails, attachments and sources at the end of the step, StepWorld,
// synchronisation, then rails and attachments at the world's new time.
void AdvanceScene(SceneEnginePart& scene, double dt);

// Equirectangular texture coordinates of the direction from `centre` to `point` (v 0 at the +Y pole);
// the one implementation lives in the core beside the terrain lookup that also uses it.
using core::DirectionToEquirectUv;

}  // namespace tavrin::engine::scene
