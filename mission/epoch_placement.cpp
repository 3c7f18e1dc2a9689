#include "mission/epoch_placement.h"

#include <cmath>

#include "engine/ephemeris/ephemeris.h"
#include "mission/angles.h"
#include "mission/placement.h"

namespace tavrin::mission {
namespace {

using engine::core::Cross;
using engine::core::Dot;
using engine::core::Length;
using engine::core::MultiplyQuat;

bool EphemerisId(const char* name, int32_t& id) {
    return name != nullptr && engine::ephemeris::FindEphemerisBody(name, id);
}

int32_t FindSpec(const WorldSetup& setup, const char* name) {
    for (size_t i = 0; i < setup.bodies.size(); ++i) {
        if (SameName(setup.bodies[i].name, name)) return static_cast<int32_t>(i);
    }
    return -1;
}

Vec3 UnitOr(Vec3 v, Vec3 fallback) {
    const double length = Length(v);
    return length > 1e-12 ? v / length : fallback;
}

}  // namespace

EpochPlacement PlaceAtEpoch(WorldSetup& setup) {
    EpochPlacement result{};
    result.centralIndex = FindSpec(setup, setup.centralBodyName);
    if (result.centralIndex < 0) return result;

    int32_t centralId = 3;
    if (setup.dated && EphemerisId(setup.bodies[static_cast<size_t>(result.centralIndex)].ephemerisName, centralId)) {
        result.centralEphemerisId = centralId;
        result.placed = true;
        result.julianDate = engine::ephemeris::CalendarToJulianDate(setup.epoch);
        BodySpec& central = setup.bodies[static_cast<size_t>(result.centralIndex)];
        central.onCircularOrbit = false;
        const Vec3 centre = central.position;
        for (size_t j = 0; j < setup.bodies.size(); ++j) {
            if (static_cast<int32_t>(j) == result.centralIndex) continue;
            BodySpec& spec = setup.bodies[j];
            int32_t id = 0;
            if (!EphemerisId(spec.ephemerisName, id) || id == centralId) continue;
            Vec3 relative{};
            if (!engine::ephemeris::RelativePosition(id, centralId, result.julianDate, relative)) continue;
            spec.onCircularOrbit = false;
            const Vec3 placedAt = centre + relative;
            const Vec3 delta = placedAt - spec.position;
            spec.position = placedAt;
            if (spec.body.lightSource) spec.body.lightOffsetMeters = placedAt;
            for (BodySpec& rider : setup.bodies) {
                if (rider.body.rigidBody && SameName(rider.body.velocityRelativeTo, spec.name))
                    rider.body.initialPositionMeters += delta;
            }
        }
        return result;
    }

    // Undated, or a central body the ephemeris does not know: climb its chain of circular orbits.
    for (size_t step = 0; step < setup.bodies.size(); ++step) {
        const BodySpec& central = setup.bodies[static_cast<size_t>(result.centralIndex)];
        if (!central.onCircularOrbit || central.orbitParentName == nullptr) break;
        const int32_t parent = FindSpec(setup, central.orbitParentName);
        if (parent < 0) break;
        result.centralIndex = parent;
    }
    return result;
}

void CarryAttachedWithEarth(WorldSetup& setup) {
    if (!setup.dated || setup.earthBodyName == nullptr) return;
    const int32_t earthIndex = FindSpec(setup, setup.earthBodyName);
    if (earthIndex < 0) return;
    const BodySpec& earth = setup.bodies[static_cast<size_t>(earthIndex)];
    const double axisLength = Length(earth.spinAxis);
    if (!earth.spins || !(axisLength > 0.0)) return;

    const Vec3 axis = earth.spinAxis / axisLength;
    // The Earth's own rails start at GMST + pi; the attached bodies turn by that less the phase the
    // Earth spec already has.
    const double angle = engine::ephemeris::GmstFromCalendar(setup.epoch) + kPi - earth.spinPhaseRad;
    const Vec3 centre = earth.position;
    const char* earthName = earth.name;
    const Quat turn{std::cos(angle / 2.0), axis.x * std::sin(angle / 2.0), axis.y * std::sin(angle / 2.0),
                    axis.z * std::sin(angle / 2.0)};
    for (const AttachmentRequest& request : setup.attachments) {
        if (!SameName(request.parentName, earthName)) continue;
        const int32_t child = FindSpec(setup, request.childName);
        if (child < 0) continue;
        BodySpec& spec = setup.bodies[static_cast<size_t>(child)];
        spec.position = RotateAboutAxis(centre, axis, angle, spec.position);
        if (spec.body.rigidBody)
            spec.body.initialPositionMeters = RotateAboutAxis(centre, axis, angle, spec.body.initialPositionMeters);
        spec.orientation = engine::core::QuatProduct(turn, spec.orientation);
    }
}

Vec3 PhaseZeroDirection(Vec3 d, Vec3 n, Vec3 o) {
    Vec3 u = Length(o) > 1e-12 ? o / Length(o) : (Length(d) > 1e-12 ? d / Length(d) : Vec3{1.0, 0.0, 0.0});
    u = u - n * Dot(u, n);
    if (Length(u) <= 1e-12) {
        const Vec3 w = std::fabs(n.y) < 0.9 ? Vec3{0.0, 1.0, 0.0} : Vec3{1.0, 0.0, 0.0};
        u = Cross(n, w);
    }
    return UnitOr(u, Vec3{1.0, 0.0, 0.0});
}

bool SetBodyRails(SceneEnginePart& world, uint64_t bodyId, const BodyRails& rails) {
    SceneBody* body = engine::scene::FindSceneBody(world, bodyId);
    if (body == nullptr) return false;
    AssignBodyRails(world, *body, rails);
    engine::scene::UpdateBodiesOnRails(world, world.world.settings.time);
    engine::scene::UpdateAttachedBodies(world);
    return true;
}

void AssignBodyRails(SceneEnginePart& world, SceneBody& body, const BodyRails& rails) {
    body.onRails = rails.spins || rails.onCircularOrbit;
    body.railsEnabled = body.onRails;
    body.spins = rails.spins;
    body.spinAxis = UnitOr(rails.spinAxis, Vec3{0.0, 1.0, 0.0});
    body.spinRate = std::isfinite(rails.spinRate) ? rails.spinRate : 0.0;
    body.spinPhase = std::isfinite(rails.spinPhase) ? rails.spinPhase : 0.0;
    body.spinBaseOrientation = body.orientation;
    body.onCircularOrbit = rails.onCircularOrbit;
    body.railsParentId = rails.parentId;
    body.orbitNormal = UnitOr(rails.orbitNormal, Vec3{0.0, 1.0, 0.0});
    const SceneBody* parent = engine::scene::FindSceneBody(world, rails.parentId);
    const Vec3 offset = body.position - (parent != nullptr ? parent->position : Vec3{0.0, 0.0, 0.0});
    body.orbitRadius = (std::isfinite(rails.orbitRadius) && rails.orbitRadius > 0.0) ? rails.orbitRadius
                                                                                        : Length(offset);
    body.orbitReferenceDirection = PhaseZeroDirection(rails.referenceDirection, body.orbitNormal, offset);
    body.orbitRate = std::isfinite(rails.orbitRate) ? rails.orbitRate : 0.0;
    body.orbitPhase = std::isfinite(rails.orbitPhase) ? rails.orbitPhase : 0.0;
}

void PutOnEphemerisRails(SceneEnginePart& world, SceneBody& body, uint64_t centralBodyId, int32_t ephemerisBody,
                         int32_t centralEphemerisBody, double julianDate) {
    AssignEphemerisRails(body, centralBodyId, ephemerisBody, centralEphemerisBody, julianDate);
    engine::scene::UpdateBodiesOnRails(world, world.world.settings.time);
    engine::scene::UpdateAttachedBodies(world);
}

void AssignEphemerisRails(SceneBody& body, uint64_t centralBodyId, int32_t ephemerisBody, int32_t centralEphemerisBody,
                          double julianDate) {
    if (!body.onRails) {
        body.spins = false;
        body.spinBaseOrientation = body.orientation;
    }
    body.onRails = true;
    body.railsEnabled = true;
    body.onCircularOrbit = false;
    body.ephemerisRails = true;
    body.railsParentId = centralBodyId;
    body.ephemerisBody = ephemerisBody;
    body.ephemerisCentre = centralEphemerisBody;
    body.railsEpochJulianDate = julianDate;
}

}  // namespace tavrin::mission
