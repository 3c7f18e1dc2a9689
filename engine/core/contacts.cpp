#include "engine/core/contacts.h"

#include <algorithm>
#include <cmath>

namespace tavrin::engine::core {

static void RecordPoint(Contact& contact, int32_t kind, int64_t bodyA, uint64_t other, Vec3 pointOnBody,
                        Vec3 pointOnOther, Vec3 normal, double depth) {
    contact = Contact{};
    contact.kind = kind;
    contact.bodyA = bodyA;
    contact.other = other;
    contact.points[0].pointOnBody = pointOnBody;
    contact.points[0].pointOnOther = pointOnOther;
    contact.points[0].normal = normal;
    contact.points[0].depth = depth;
    contact.pointCount = 1;
}

bool ResolveGroundContact(RigidBodyState& state, const RigidBodyProperties& properties, const CollisionShape& shape,
                          double groundHeight, int32_t bodyIndex, Contact& contact) {
    const Vec3 down{0.0, -1.0, 0.0};
    const double above = state.position.y - groundHeight;
    const double extent = ShapeExtentAlong(state, shape, down);
    if (!(extent > above)) return false;
    const double depth = extent - above;
    RecordPoint(contact, ContactKind_Ground, bodyIndex, kContactOtherGround, ShapeSupportPoint(state, shape, down),
                {state.position.x, groundHeight, state.position.z}, {0.0, 1.0, 0.0}, depth);
    state.position.y += depth;
    if (state.velocity.y < 0.0) {
        // The ground plane has no friction; only the fall is reversed.
        const double impulse = -(1.0 + properties.restitution) * state.velocity.y;
        state.velocity.y += impulse;
        contact.points[0].impulse = impulse * properties.mass;
    }
    return true;
}

bool ResolveSurfaceContact(RigidBodyState& state, const RigidBodyProperties& properties,
                           const CollisionShape& shape, const gravity::GravitySource& source,
                           double surfaceRestitution, double slop, const DisplacementMap* terrain,
                           int32_t bodyIndex, Contact& contact) {
    const Vec3 d = source.position - state.position;
    const double d2 = LengthSquared(d);
    const double distance = std::sqrt(std::max(d2, 1e-12));
    const Vec3 n = d * (-1.0 / distance);  // outward, from the source centre towards the body
    double surfaceRadius = source.radius;
    if (terrain != nullptr) surfaceRadius += TerrainHeight(source, state.position, *terrain);
    const double extent = ShapeExtentAlong(state, shape, -n);
    const double reach = extent + surfaceRadius;
    if (!(d2 < reach * reach)) return false;

    const double depth = reach - distance;
    RecordPoint(contact, ContactKind_Surface, bodyIndex, source.id, ShapeSupportPoint(state, shape, -n),
                source.position + n * surfaceRadius, n, depth);
    // A slop's worth of penetration stays, so a resting body does not jitter.
    state.position += n * std::max(depth - std::max(slop, 0.0), 0.0);

    const Vec3 surfaceVelocity = source.velocity + Cross(source.angularVelocity, n * surfaceRadius);
    const Vec3 u = state.velocity - surfaceVelocity;
    const double un = Dot(u, n);
    if (un > 0.0) return true;  // separating
    const double e = (surfaceRestitution + properties.restitution) / 2.0;
    const double j = -(1.0 + e) * un;
    const Vec3 bounced = u + n * j;
    Vec3 tangent = bounced - n * Dot(bounced, n);
    const double slide = Length(tangent);
    if (slide > 1e-6) {
        // Coulomb friction, limited to stopping the slide.
        tangent *= std::max(1.0 - std::fabs(un) * (1.0 + e) * properties.friction / slide, 0.0);
    }
    state.velocity = surfaceVelocity + n * Dot(bounced, n) + tangent;
    contact.points[0].impulse = j * properties.mass;
    return true;
}

bool ResolveBodyContact(PhysicsWorld& world, int32_t indexA, int32_t indexB, Contact& contact) {
    RigidBodyState& a = world.current[indexA];
    RigidBodyState& b = world.current[indexB];
    const Vec3 d = b.position - a.position;
    const double d2 = LengthSquared(d);
    const double distance = std::sqrt(std::max(d2, 1e-12));
    const Vec3 n = d / distance;
    const double reachA = ShapeExtentAlong(a, world.shapes[indexA], n);
    const double reachB = ShapeExtentAlong(b, world.shapes[indexB], -n);
    const double reach = reachA + reachB;
    if (!(d2 < reach * reach)) return false;
    RecordPoint(contact, ContactKind_Pair, indexA, static_cast<uint64_t>(indexB),
                ShapeSupportPoint(a, world.shapes[indexA], n), ShapeSupportPoint(b, world.shapes[indexB], -n), n,
                reach - distance);

    const double inverseA = world.properties[indexA].inverseMass;
    const double inverseB = world.properties[indexB].inverseMass;
    const double w = inverseA + inverseB;
    if (!(w > 0.0)) return true;
    const double depth = reach - distance;
    a.position -= n * (inverseA / w * depth);
    b.position += n * (inverseB / w * depth);
    const double approach = Dot(b.velocity - a.velocity, n);
    if (approach < 0.0) {
        const double e = (world.properties[indexA].restitution + world.properties[indexB].restitution) / 2.0;
        const double j = -(1.0 + e) * approach / w;
        a.velocity -= n * (inverseA * j);
        b.velocity += n * (inverseB * j);
        contact.points[0].impulse = j;
    }
    return true;
}

static void ComputeAllBounds(PhysicsWorld& world, int32_t count) {
    for (int32_t i = 0; i < count; ++i) world.bounds[i] = ComputeBodyBounds(world.current[i], world.shapes[i]);
}

static bool BoundsOverlap(const BodyBounds& a, const BodyBounds& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

void ResolveContacts(PhysicsWorld& world, const gravity::GravitySource* sources, int32_t sourceCount) {
    world.contactCount = 0;
    const int32_t count = ActiveBodyCount(world);
    if (count == 0) return;
    ComputeAllBounds(world, count);
    auto full = [&world] { return world.contactCount >= kMaxContacts; };

    if (world.settings.groundHeight > -1e8) {
        for (int32_t i = 0; i < count; ++i) {
            if (full()) return;
            if (ResolveGroundContact(world.current[i], world.properties[i], world.shapes[i], world.settings.groundHeight,
                                     i, world.contacts[world.contactCount])) {
                world.contactCount += 1;
            }
        }
    }
    if (sources != nullptr && sourceCount > 0) {
        for (int32_t i = 0; i < count; ++i) {
            for (int32_t s = 0; s < sourceCount; ++s) {
                if (full()) return;
                if (ResolveSurfaceContact(world.current[i], world.properties[i], world.shapes[i], sources[s],
                                          world.settings.surfaceRestitution, world.settings.contactSlop,
                                          FindSourceTerrain(world, sources[s]), i, world.contacts[world.contactCount])) {
                    world.contactCount += 1;
                }
            }
        }
    }
    ComputeAllBounds(world, count);
    for (int32_t k = 0; k < count; ++k) {
        for (int32_t l = k + 1; l < count; ++l) {
            if (!BoundsOverlap(world.bounds[k], world.bounds[l])) continue;
            if (full()) return;
            if (ResolveBodyContact(world, k, l, world.contacts[world.contactCount])) world.contactCount += 1;
        }
    }
}

}  // namespace tavrin::engine::core
