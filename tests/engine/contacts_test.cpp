#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/contacts.h"
#include "engine/core/world_step.h"

using namespace tavrin::engine::core;
using tavrin::engine::gravity::GravitySource;
using tavrin::engine::gravity::MakeGravitySource;

namespace {

CollisionShape Sphere(double r) {
    CollisionShape s{};
    s.kind = ShapeKind_Sphere;
    s.radius = r;
    s.localOrientation = IdentityQuat();
    return s;
}

CollisionShape Box(Vec3 half) {
    CollisionShape s{};
    s.kind = ShapeKind_Box;
    s.halfExtents = half;
    s.localOrientation = IdentityQuat();
    return s;
}

RigidBodyProperties Body(double mass, double restitution, double friction) {
    RigidBodyProperties p{};
    p.mass = mass;
    p.inverseMass = 1.0 / mass;
    p.restitution = restitution;
    p.friction = friction;
    return p;
}

GravitySource Planet(double radius) {
    WorldSettings settings{};
    settings.gravitationalConstant = 1.0;
    return MakeGravitySource(5, {0, 0, 0}, 0.0, radius, 0.0, settings);
}

}  // namespace

TEST(Contacts, Ground) {
    struct Case { const char* name; double y; double vy; bool contact; double yAfter; double vyAfter; };
    const Case kCases[] = {
        {"touching is not a contact", 1.0, -10.0, false, 1.0, -10.0},
        {"below by 0.25: lifted exactly", 0.75, 0.0, true, 1.0, 0.0},
        {"falling at 10 with restitution 0.3 leaves at 3", 0.9, -10.0, true, 1.0, 3.0},
        {"rising: velocity kept", 0.9, 2.0, true, 1.0, 2.0},
    };
    for (const Case& c : kCases) {
        RigidBodyState state{};
        state.orientation = IdentityQuat();
        state.position = {0, c.y, 0};
        state.velocity = {4, c.vy, 0};
        Contact contact{};
        EXPECT_EQ(ResolveGroundContact(state, Body(2.0, 0.3, 0.5), Sphere(1.0), 0.0, 0, contact), c.contact) << c.name;
        EXPECT_DOUBLE_EQ(state.position.y, c.yAfter) << c.name;
        EXPECT_NEAR(state.velocity.y, c.vyAfter, 1e-12) << c.name;
        EXPECT_EQ(state.velocity.x, 4.0) << c.name;  // no friction on the ground plane
        if (c.contact) {
            EXPECT_EQ(contact.other, kContactOtherGround) << c.name;
            EXPECT_EQ(contact.kind, ContactKind_Ground) << c.name;
            EXPECT_EQ(contact.pointCount, 1) << c.name;
        }
    }
}

TEST(Contacts, SourceSurface) {
    const double radius = 1000.0;
    GravitySource planet = Planet(radius);
    planet.angularVelocity = {0, 0, 0};
    struct Case {
        const char* name;
        double height;  // of the sphere's centre above the surface (sphere radius 1)
        Vec3 velocity;
        double expectedHeight;
        Vec3 expectedVelocity;
    };
    const double e = (0.3 + 0.5) / 2;
    const Case kCases[] = {
        {"sinking less than the slop: not moved, approach removed", 0.995, {0, -1, 0}, 0.995, {0, e * 1, 0}},
        {"deeper: pushed out to the slop", 0.5, {0, 0, 0}, 0.99, {0, 0, 0}},
        {"sliding, little normal speed: keeps part", 0.995, {10, -0.1, 0}, 0.995, {10 - 0.1 * (1 + e) * 0.5, e * 0.1, 0}},
        {"large normal speed with friction 0.5 stops the slide", 0.995, {1, -10, 0}, 0.995, {0, e * 10, 0}},
        {"separating: recorded, velocity kept", 0.995, {0, 1, 0}, 0.995, {0, 1, 0}},
    };
    for (const Case& c : kCases) {
        RigidBodyState state{};
        state.orientation = IdentityQuat();
        state.position = {0, radius + c.height, 0};
        state.velocity = c.velocity;
        Contact contact{};
        ASSERT_TRUE(ResolveSurfaceContact(state, Body(1.0, 0.5, 0.5), Sphere(1.0), planet, 0.3, 0.01, nullptr, 0, contact))
            << c.name;
        EXPECT_NEAR(state.position.y - radius, c.expectedHeight, 1e-9) << c.name;
        EXPECT_LT(Length(state.velocity - c.expectedVelocity), 1e-9) << c.name;
        EXPECT_EQ(contact.other, 5u) << c.name;
        EXPECT_EQ(contact.kind, ContactKind_Surface) << c.name;
    }
    RigidBodyState clear{};
    clear.position = {0, radius + 1.0, 0};
    Contact contact{};
    EXPECT_FALSE(ResolveSurfaceContact(clear, Body(1.0, 0.5, 0.5), Sphere(1.0), planet, 0.3, 0.01, nullptr, 0, contact));
}

TEST(Contacts, TerrainSlots) {
    const double radius = 1000.0;
    GravitySource planet = Planet(radius);
    planet.hasTerrain = true;
    DisplacementMap raised;
    raised.heights = std::make_shared<const std::vector<float>>(4 * 3, 1.0f);  // every sample 0.5 above the bias
    raised.bodyId = 5;
    raised.width = 4;
    raised.height = 3;
    raised.strength = 0.01f;  // 0.5 x 0.01 x 1000 = 5 units higher
    raised.loaded = true;
    EXPECT_NEAR(TerrainHeight(planet, {0, 2000, 0}, raised), 5.0, 1e-6);  // strength is single precision

    // Rows run from the north pole (row 0) to the south pole, sampled bilinearly.
    DisplacementMap rows = raised;
    rows.heights = std::make_shared<const std::vector<float>>(
        std::vector<float>{0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 1, 1, 1, 1});
    rows.strength = 0.25f;
    EXPECT_NEAR(TerrainHeight(planet, {0, 2000, 0}, rows), -0.5 * 0.25 * radius, 1e-9);   // north pole
    EXPECT_NEAR(TerrainHeight(planet, {0, -2000, 0}, rows), 0.5 * 0.25 * radius, 1e-9);   // south pole
    EXPECT_NEAR(TerrainHeight(planet, {2000, 0, 0}, rows), 0.0, 1e-9);                    // equator
    EXPECT_NEAR(TerrainHeight(planet, {std::sqrt(3.0), 1.0, 0}, rows), -0.5 * 0.25 * radius / 3, 1e-5);  // 30N, single-precision mix
    EXPECT_TRUE(std::isfinite(TerrainHeight(planet, {std::nan(""), 0, 0}, rows)));  // no integer from a NaN
    struct Case { const char* name; bool loaded; uint64_t bodyId; int32_t width; bool raisedSurface; };
    const Case kCases[] = {
        {"loaded slot of this body", true, 5, 4, true},
        {"not loaded: plain sphere", false, 5, 4, false},
        {"other body's slot: plain sphere", true, 6, 4, false},
        {"grid smaller than width x height: not loaded", true, 5, 40, false},
    };
    for (const Case& c : kCases) {
        PhysicsWorld world = MakeDefaultWorld();
        world.bodyCount = 1;
        world.settings.groundHeight = -1e9;
        world.shapes[0] = Sphere(1.0);
        world.current[0].position = {0, radius + 3.0, 0};  // above the sphere, below the raised terrain
        world.current[0].velocity = {0, 0, 0};
        world.terrain[0] = raised;
        world.terrain[0].loaded = c.loaded;
        world.terrain[0].bodyId = c.bodyId;
        world.terrain[0].width = c.width;
        world.terrainCount = 1;
        ResolveContacts(world, &planet, 1);
        EXPECT_EQ(world.contactCount, c.raisedSurface ? 1 : 0) << c.name;
        if (c.raisedSurface) {
            EXPECT_NEAR(world.current[0].position.y, radius + 5.0 + 1.0 - 0.01, 1e-6) << c.name;
        }
    }
}

TEST(Contacts, BodyPairsAndLimits) {
    // Two equal spheres meeting head-on with restitution 0.3 separate at 0.3 of the approach speed.
    PhysicsWorld world = MakeDefaultWorld();
    world.settings.groundHeight = -1e9;
    world.shapes[0] = world.shapes[1] = Sphere(1.0);
    world.current[0].position = {0, 0, 0};
    world.current[1].position = {1.5, 0, 0};
    world.current[0].velocity = {1, 0, 0};
    world.current[1].velocity = {-1, 0, 0};
    ResolveContacts(world, nullptr, 0);
    ASSERT_EQ(world.contactCount, 1);
    EXPECT_NEAR(world.current[1].position.x - world.current[0].position.x, 2.0, 1e-12);
    EXPECT_NEAR(world.current[1].velocity.x - world.current[0].velocity.x, 0.6, 1e-12);
    EXPECT_NEAR(world.contacts[0].points[0].impulse, 250.0 * 1.3, 1e-9);
    EXPECT_EQ(world.contacts[0].kind, ContactKind_Pair);
    EXPECT_EQ(world.contacts[0].other, 1u);

    // A box's corner reaches past its largest half extent: the bounds must be its half-diagonal.
    CollisionShape box = Box({1, 1, 1});
    EXPECT_DOUBLE_EQ(ShapeBoundingRadius(box), std::sqrt(3.0));
    PhysicsWorld corner = MakeDefaultWorld();
    corner.settings.groundHeight = -1e9;
    corner.shapes[0] = box;
    corner.shapes[1] = Sphere(0.5);
    corner.current[0].position = {0, 0, 0};
    const double reach = std::sqrt(3.0) + 0.5 - 0.05;  // overlapping at the corner only
    corner.current[1].position = Vec3{1, 1, 1} * (reach / std::sqrt(3.0));
    ResolveContacts(corner, nullptr, 0);
    EXPECT_EQ(corner.contactCount, 1);

    // With 32 contacts recorded, the rest of the pass (the pairs included) is skipped.
    PhysicsWorld crowded = MakeDefaultWorld();
    crowded.bodyCount = kMaxBodies;
    std::vector<GravitySource> planets(4, Planet(100.0));
    for (int i = 0; i < kMaxBodies; ++i) {
        crowded.shapes[i] = Sphere(1.0);
        crowded.properties[i] = Body(1.0, 0.3, 0.5);
        crowded.current[i] = RigidBodyState{};
        crowded.current[i].orientation = IdentityQuat();
        crowded.current[i].position = {0.1 * i, 100.5, 0};  // inside every planet's surface
    }
    crowded.settings.groundHeight = -1e9;
    ResolveContacts(crowded, planets.data(), 4);
    EXPECT_EQ(crowded.contactCount, kMaxContacts);
    for (int k = 0; k < kMaxContacts; ++k) EXPECT_EQ(crowded.contacts[k].other, 5u) << k;  // no pair got in

    // A damaged count never runs the pass past capacity.
    crowded.bodyCount = 1000;
    crowded.terrainCount = 1000;
    ResolveContacts(crowded, planets.data(), 4);
    EXPECT_EQ(crowded.contactCount, kMaxContacts);
}

TEST(Contacts, ShapeQueries) {
    RigidBodyState state{};
    state.orientation = QuatFromAxisAngle({0, 0, 1}, std::numbers::pi / 2);  // body +X is world +Y
    CollisionShape ellipsoid{};
    ellipsoid.kind = ShapeKind_Ellipsoid;
    ellipsoid.semiAxes = {3, 2, 1};
    ellipsoid.localOrientation = IdentityQuat();
    struct Case { const char* name; CollisionShape shape; Vec3 direction; double extent; Vec3 support; };
    const Case kCases[] = {
        {"sphere", Sphere(2.0), {0, 0, 5}, 2.0, {0, 0, 2}},
        {"box along world Y is body X", Box({3, 2, 1}), {0, 1, 0}, 3.0, {-2, 3, 1}},
        {"ellipsoid along world Y is its a axis", ellipsoid, {0, 1, 0}, 3.0, {0, 3, 0}},
        {"ellipsoid along world X is its -b axis", ellipsoid, {1, 0, 0}, 2.0, {2, 0, 0}},
        {"zero direction: bounding radius and centre", Sphere(2.0), {0, 0, 0}, 2.0, {0, 0, 0}},
    };
    for (const Case& c : kCases) {
        EXPECT_NEAR(ShapeExtentAlong(state, c.shape, c.direction), c.extent, 1e-12) << c.name;
        EXPECT_LT(Length(ShapeSupportPoint(state, c.shape, c.direction) - c.support), 1e-12) << c.name;
    }
    CollisionShape flat = ellipsoid;
    flat.semiAxes = {0, -1, 4};
    EXPECT_TRUE(ShapeSemiAxes(flat) == (Vec3{1, 1, 4}));
    EXPECT_EQ(ShapeBoundingRadius(flat), 4.0);
}
