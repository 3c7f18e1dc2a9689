// Start-date placement and rails: where the bodies of a setup start and how the bodies that do not fly
// freely move. A dated setup puts the Sun, Moon and planets where the ephemeris has them on the start
// date, relative to the central body, and moves the rigid bodies given relative to them along; bodies
// attached to the Earth's surface turn with the Earth's rotation angle at the start date; spinning and
// orbiting bodies and the ephemeris bodies go on rails, which the scene moves while the mission flies.
#pragma once
#include <cstdint>

#include "engine/scene/simulation_scene.h"
#include "mission/world_setup.h"

namespace tavrin::mission {

using engine::scene::SceneBody;
using engine::scene::SceneEnginePart;

struct EpochPlacement {
    int32_t centralIndex = -1;       // index of the central BodySpec, -1 none
    bool placed = false;             // the ephemeris placement happened
    int32_t centralEphemerisId = 3;  // EphemerisBody of the central body (earth when not found)
    double julianDate = 0.0;         // of the start date; 0 when not placed
};

// Moves the ephemeris bodies of a dated setup to their places about the central body (in place).
EpochPlacement PlaceAtEpoch(WorldSetup& setup);

// Turns the bodies attached to the Earth's surface by the Earth's rotation angle at the start date
// (in place), so a pad keeps its place on the turning Earth whatever the date.
void CarryAttachedWithEarth(WorldSetup& setup);

// Sets the rails of the body with `bodyId` and moves it to its rails position at the world's time.
// False when no body has the id. Radius in world units, rates in rad/s, phases in rad.
struct BodyRails {
    bool spins = false;
    Vec3 spinAxis{0.0, 1.0, 0.0};
    double spinRate = 0.0;
    double spinPhase = 0.0;
    bool onCircularOrbit = false;
    uint64_t parentId = 0;
    Vec3 orbitNormal{0.0, 1.0, 0.0};
    Vec3 referenceDirection{1.0, 0.0, 0.0};
    double orbitRadius = 0.0;
    double orbitRate = 0.0;
    double orbitPhase = 0.0;
};
bool SetBodyRails(SceneEnginePart& world, uint64_t bodyId, const BodyRails& rails);
// The same for a body already found, leaving every body where it stands: the offset from the parent
// is read as the parent stands now. The builder sets thousands of bodies and moves them all once.
void AssignBodyRails(SceneEnginePart& world, SceneBody& body, const BodyRails& rails);

// A unit vector in the orbit plane of unit normal n: the offset o from the parent when it has a
// length, else the reference direction d, projected into the plane.
Vec3 PhaseZeroDirection(Vec3 d, Vec3 n, Vec3 o);

// Puts `body` on ephemeris rails about the central body and moves it there at the world's time.
void PutOnEphemerisRails(SceneEnginePart& world, SceneBody& body, uint64_t centralBodyId, int32_t ephemerisBody,
                         int32_t centralEphemerisBody, double julianDate);
// The same without moving anything.
void AssignEphemerisRails(SceneBody& body, uint64_t centralBodyId, int32_t ephemerisBody, int32_t centralEphemerisBody,
                          double julianDate);

}  // namespace tavrin::mission
