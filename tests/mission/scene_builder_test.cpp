#include "mission/scene_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/ephemeris/ephemeris.h"
#include "mission/catalog.h"
#include "mission/epoch_anchor.h"

using namespace tavrin::mission;
using tavrin::engine::core::Length;
using tavrin::engine::scene::FindSceneBody;
using tavrin::engine::scene::SceneBody;

namespace {

BodySpec RigidBody(const char* name, double sizeMeters, Vec3 shape, Vec3 position) {
    BodySpec spec{};
    spec.name = name;
    spec.body.rigidBody = true;
    spec.body.rigidMassKg = 1000.0;
    spec.body.sizeMeters = sizeMeters;
    spec.body.shape = shape;
    spec.body.initialPositionMeters = position;
    return spec;
}

BodySpec Gravitating(const char* name, const char* ephemerisName) {
    BodySpec spec{};
    spec.name = name;
    spec.ephemerisName = ephemerisName;
    spec.body.gravitating = true;
    spec.body.massKg = 5.972e24;
    spec.body.radiusMeters = 6371000.0;
    return spec;
}

}  // namespace

TEST(SceneBuilder, UnitConversion) {
    WorldSetup setup{};
    InitWorldSetup(setup);
    setup.unitScale = 1e6;
    setup.groundHeight = -5.0;
    setup.contactSlopMeters = 0.01;
    setup.surfaceRestitution = 0.4;
    BodySpec body{};
    body.name = "Marker";
    body.position = Vec3{7e6, 0.0, 0.0};
    setup.bodies.push_back(body);
    BuiltWorld built = BuildWorldFromScenario(setup);
    ASSERT_EQ(built.core.bodies.size(), 1u);
    EXPECT_EQ(built.core.bodies[0].position, (Vec3{7.0, 0.0, 0.0}));
    EXPECT_EQ(built.core.bodies[0].id, 1u);
    EXPECT_STREQ(built.core.bodies[0].name, "Marker");
    EXPECT_DOUBLE_EQ(built.core.world.settings.gravitationalConstant, 6.674e-11 / 1e18);
    EXPECT_EQ(built.core.world.settings.metresPerUnit, 1e6);
    EXPECT_EQ(built.core.world.settings.groundHeight, -5.0);      // copied unchanged
    EXPECT_EQ(built.core.world.settings.surfaceRestitution, 0.4);  // copied unchanged
    EXPECT_DOUBLE_EQ(built.core.world.settings.contactSlop, 0.01 / 1e6);

    // A default setup, and a scale of 0 read as 1.
    WorldSetup plain{};
    InitWorldSetup(plain);
    plain.unitScale = 0.0;
    BuiltWorld unit = BuildWorldFromScenario(plain);
    EXPECT_EQ(unit.core.world.settings.metresPerUnit, 1.0);
    EXPECT_EQ(unit.core.world.settings.gravitationalConstant, 6.674e-11);
    EXPECT_EQ(unit.core.world.settings.integrator, tavrin::engine::core::IntegratorType::DormandPrince54);
    EXPECT_EQ(unit.core.world.propagator.accuracy, 1e-10);
    EXPECT_EQ(unit.core.world.settings.groundHeight, -1e9);
    EXPECT_EQ(unit.core.world.settings.contactSlop, 0.01);
    EXPECT_EQ(unit.core.world.bodyCount, 0);
    EXPECT_TRUE(unit.core.bodies.empty());
}

TEST(SceneBuilder, CollisionShapesAndEngines) {
    WorldSetup setup{};
    InitWorldSetup(setup);
    setup.bodies.push_back(RigidBody("Ellipsoid", 100.0, Vec3{2.4, 0.65, 1.0}, Vec3{}));
    setup.bodies.push_back(RigidBody("Sphere", 4.05, Vec3{1, 1, 1}, Vec3{10, 0, 0}));
    setup.bodies.push_back(RigidBody("Bad proportions", 2.0, Vec3{std::nan(""), -1.0, 1.0}, Vec3{20, 0, 0}));
    BodySpec capsule = RigidBody("Capsule", 4.05, Vec3{1, 1, 1}, Vec3{30, 0, 0});
    capsule.body.rigidMassKg = 420000.0;
    capsule.body.hasEngine = true;
    capsule.body.maxThrustNewtons = 1500000.0;
    capsule.body.specificImpulseSeconds = 310.0;
    capsule.body.propellantMassKg = 20000.0;
    capsule.body.dryMassKg = 0.0;  // derived: wet less propellant
    capsule.body.maxTurnRateDegPerSec = 2.0;
    capsule.body.dragCoefficientTerms[0] = 2.0;
    capsule.body.dragCoefficientTerms[1] = -0.5;  // a negative part counts as 0
    capsule.body.dragAreaM2 = 40.0;
    setup.bodies.push_back(capsule);
    const BuiltWorld built = BuildWorldFromScenario(setup);
    const auto& world = built.core.world;
    ASSERT_EQ(world.bodyCount, 4);

    EXPECT_EQ(world.shapes[0].kind, tavrin::engine::core::ShapeKind_Ellipsoid);
    EXPECT_EQ(world.shapes[0].semiAxes, (Vec3{240.0, 65.0, 100.0}));
    EXPECT_EQ(world.shapes[0].boundingRadius, 240.0);
    EXPECT_EQ(world.shapes[1].kind, tavrin::engine::core::ShapeKind_Sphere);
    EXPECT_EQ(world.shapes[1].radius, 4.05);
    EXPECT_EQ(world.shapes[2].kind, tavrin::engine::core::ShapeKind_Sphere);  // sanitised to (1, 1, 1)
    EXPECT_EQ(world.shapes[2].radius, 2.0);

    EXPECT_TRUE(world.hasEngine[3]);
    EXPECT_EQ(world.engineSpecs[3].dryMassKg, 400000.0);
    EXPECT_EQ(world.properties[3].mass, 420000.0);
    EXPECT_EQ(world.properties[3].inverseMass, 1.0 / 420000.0);
    EXPECT_EQ(world.engines[3].propellantKg, 20000.0);
    EXPECT_FALSE(world.engines[3].engineOn);
    EXPECT_NEAR(world.engineSpecs[3].maxTurnRate, 2.0 * 3.141592653589793 / 180.0, 1e-15);
    EXPECT_EQ(world.properties[3].pressureDragCoefficient, 2.0);
    EXPECT_EQ(world.properties[3].skinFrictionCoefficient, 0.0);
    EXPECT_EQ(world.properties[3].dragCoefficient, 2.0);
    EXPECT_EQ(world.properties[3].crossSectionArea, 40.0);
    const SceneBody& body = built.core.bodies[3];
    EXPECT_TRUE(body.physicsLinked && body.engineLinked);
    EXPECT_EQ(body.physicsIndex, 3);
    EXPECT_EQ(body.mass, 420000.0);
    EXPECT_EQ(world.current[3].position, (Vec3{30, 0, 0}));
}

TEST(SceneBuilder, NinthRigidBodyAndControlledCraft) {
    WorldSetup setup{};
    InitWorldSetup(setup);
    static const char* kNames[] = {"A", "B", "C", "D", "E", "F", "G", "H", "Ninth"};
    for (const char* name : kNames) setup.bodies.push_back(RigidBody(name, 1.0, Vec3{1, 1, 1}, Vec3{1, 2, 3}));
    setup.bodies.back().body.initialVelocity = Vec3{4, 5, 6};
    setup.controlledCraftName = "Ninth";
    const BuiltWorld built = BuildWorldFromScenario(setup);
    EXPECT_EQ(built.core.world.bodyCount, 8);
    ASSERT_EQ(built.core.bodies.size(), 9u);
    EXPECT_FALSE(built.core.bodies[8].physicsLinked);
    EXPECT_EQ(built.controlledCraftId, 9u);
    EXPECT_EQ(built.targetId, 9u);  // no target named: the controlled craft
    EXPECT_EQ(built.craftStartPosition, (Vec3{1, 2, 3}));
    EXPECT_EQ(built.craftStartVelocity, (Vec3{4, 5, 6}));
}

TEST(SceneBuilder, GravityFieldGoesToTheFirstEarth) {
    struct Case { const char* name; int32_t degree, order; int32_t expectDegree, expectOrder; };
    const Case kCases[] = {{"clamped to 70", 80, 90, 70, 70}, {"order below degree", 8, 4, 8, 4}, {"degree 1: no file", 1, 1, 0, 0}};
    for (const Case& c : kCases) {
        WorldSetup setup{};
        InitWorldSetup(setup);
        setup.gravityFieldDegree = c.degree;
        setup.gravityFieldOrder = c.order;
        BodySpec impostor{};
        impostor.name = "Earth";  // named Earth but not gravitating: passed over
        setup.bodies.push_back(impostor);
        setup.bodies.push_back(Gravitating("Home", "earth"));
        setup.bodies.push_back(Gravitating("Earth", nullptr));
        const BuiltWorld built = BuildWorldFromScenario(setup);
        EXPECT_EQ(built.core.bodies[0].gravityField, nullptr) << c.name;
        EXPECT_EQ(built.core.bodies[1].fieldDegree, c.expectDegree) << c.name;
        EXPECT_EQ(built.core.bodies[1].fieldOrder, c.expectOrder) << c.name;
        EXPECT_EQ(built.core.bodies[1].gravityField != nullptr, c.expectDegree > 0) << c.name;
        EXPECT_EQ(built.core.bodies[2].gravityField, nullptr) << c.name;  // only one body gets it
    }
}

TEST(SceneBuilder, SequenceAttachmentsAndRoles) {
    WorldSetup setup{};
    InitWorldSetup(setup);
    setup.bodies.push_back(Gravitating("Earth", nullptr));
    setup.bodies.push_back(RigidBody("Craft", 1.0, Vec3{1, 1, 1}, Vec3{7e6, 0, 0}));
    setup.centralBodyName = "Earth";
    setup.referenceBodyName = "Earth";
    setup.controlledCraftName = "Craft";
    setup.targetBodyName = "Nobody";
    setup.attachments = {AttachmentRequest{"Craft", "Earth", true, true, true},
                         AttachmentRequest{"Craft", "Mars", true, false, false}};
    const std::string longLabel(60, 'x');
    // 46 ASCII bytes then a two-byte character: the label stops before it rather than split it.
    const std::string wideLabel = std::string(46, 'a') + "\xC3\xA9" + "b";
    SequenceItem late{};
    late.start = 300.0;
    late.label = longLabel.c_str();
    SequenceItem early{};
    early.start = 10.0;
    early.label = wideLabel.c_str();
    SequenceItem unlabelled{};
    unlabelled.start = 100.0;
    setup.sequence = {late, early, unlabelled};
    const BuiltWorld built = BuildWorldFromScenario(setup);
    ASSERT_EQ(built.steps.size(), 3u);
    EXPECT_EQ(built.steps[0].start, 10.0);
    EXPECT_EQ(built.steps[1].start, 100.0);
    EXPECT_EQ(built.steps[2].start, 300.0);
    // A title too long for its field is cut on a whole character and ends in an ellipsis.
    EXPECT_EQ(std::string(built.steps[2].label), std::string(44, 'x') + "\xE2\x80\xA6");
    EXPECT_EQ(std::string(built.steps[0].label), std::string(44, 'a') + "\xE2\x80\xA6");
    EXPECT_STREQ(built.steps[1].label, "");
    ASSERT_EQ(built.attachments.size(), 1u);
    EXPECT_EQ(built.attachments[0].childId, 2u);
    EXPECT_EQ(built.attachments[0].parentId, 1u);
    EXPECT_EQ(built.targetId, 0u);  // a named target that matches nothing
    EXPECT_EQ(built.centralId, 1u);
    EXPECT_EQ(built.core.world.settings.referenceBodyId, 1u);
}

TEST(SceneBuilder, Views) {
    // No requests: the controlled craft first (current, default distance), then every drawn body.
    WorldSetup setup{};
    InitWorldSetup(setup);
    setup.unitScale = 1e6;
    setup.defaultViewDistance = 15.0f;
    setup.controlledCraftName = "Craft";
    BodySpec earth{};
    MakeBodySpec(earth, *FindCatalogEntry("earth"), "Earth");
    setup.bodies.push_back(earth);
    BodySpec craft{};
    MakeBodySpec(craft, *FindCatalogEntry("vq-crew-capsule"), "Craft");
    craft.body.initialPositionMeters = Vec3{7e6, 0, 0};
    setup.bodies.push_back(craft);
    BodySpec probe{};
    MakeBodySpec(probe, *FindCatalogEntry("vq-crew-capsule"), "Probe");
    setup.bodies.push_back(probe);
    BuiltWorld built = BuildWorldFromScenario(setup);
    ASSERT_EQ(built.views.size(), 3u);
    EXPECT_STREQ(built.views[0].label, "Craft");
    EXPECT_EQ(built.views[0].distance, 15.0f);
    EXPECT_EQ(built.currentView, 0);
    EXPECT_EQ(built.views[0].position, (Vec3{7, 0, 0}));
    EXPECT_STREQ(built.views[1].label, "Earth");
    EXPECT_EQ(built.views[1].extent, 0.0f);  // gravitating
    EXPECT_EQ(built.views[1].distance, static_cast<float>(4.0 * 6.371));  // sized to the drawn Earth
    // A 4.05 m capsule at 1e6 m per unit with default 15: max(0.3, 1e-4, 1.62e-5) = 0.3.
    EXPECT_EQ(built.views[2].distance, 0.3f);
    EXPECT_NEAR(built.views[2].extent, 4.05e-6, 1e-12);

    // Requests: one naming nobody adds nothing; of two current ones the later wins.
    ViewRequest ghost{};
    ghost.bodyName = "Ghost";
    ghost.makeCurrent = true;
    ViewRequest first{};
    first.bodyName = "Earth";
    first.makeCurrent = true;
    first.distance = std::nanf("");
    ViewRequest second{};
    second.bodyName = "Probe";
    second.label = "Other probe";
    second.makeCurrent = true;
    second.distance = 2.0f;
    setup.views = {ghost, first, second};
    built = BuildWorldFromScenario(setup);
    ASSERT_EQ(built.views.size(), 3u);
    EXPECT_STREQ(built.views[0].label, "Earth");
    EXPECT_EQ(built.views[0].distance, 15.0f);
    EXPECT_STREQ(built.views[1].label, "Other probe");
    EXPECT_EQ(built.currentView, 1);
    EXPECT_STREQ(built.views[2].label, "Craft");  // added by the builder, after the requests

    // Without a controlled craft the first drawn body's view is current.
    setup.views.clear();
    setup.controlledCraftName = nullptr;
    built = BuildWorldFromScenario(setup);
    EXPECT_STREQ(built.views[0].label, "Earth");
    EXPECT_EQ(built.currentView, 0);
}

// Bodies on circular rails are set first and moved once at the end; a body whose orbit radius comes
// from its offset still measures it from its parent where the parent's own rails put it, whichever
// of the two the setup lists first. The planet's rails put it at phase 90 degrees, (0, 0, -1e11) m
// (the orbit's second axis is normal x reference = (0, 0, -1)), far from where the setup puts it.
TEST(SceneBuilder, AnOrbitRadiusIsMeasuredFromWhereThePlanetsRailsPutIt) {
    const Vec3 planetOnRails{0.0, 0.0, -1e11};
    const Vec3 moonSpec{1e11 + 4e8, 0.0, 0.0};
    struct Case { const char* name; bool moonFirst; double expectedRadius; };
    const Case kCases[] = {
        // Listed first, the moon is set while the planet still stands where the setup put it.
        {"moon listed first", true, 4e8},
        {"planet listed first", false, Length(moonSpec - planetOnRails)},
    };
    for (const Case& c : kCases) {
        WorldSetup setup{};
        InitWorldSetup(setup);
        BodySpec sun{};
        sun.name = "Sun";
        BodySpec planet{};
        planet.name = "Planet";
        planet.position = Vec3{1e11, 0.0, 0.0};
        planet.onCircularOrbit = true;
        planet.orbitParentName = "Sun";
        planet.orbitNormal = Vec3{0.0, 1.0, 0.0};
        planet.orbitReferenceDirection = Vec3{1.0, 0.0, 0.0};
        planet.orbitRadiusMeters = 1e11;
        planet.orbitPhaseRad = 1.5707963267948966;
        BodySpec moon{};
        moon.name = "Moon";
        moon.position = moonSpec;
        moon.onCircularOrbit = true;
        moon.orbitParentName = "Planet";
        moon.orbitNormal = Vec3{0.0, 1.0, 0.0};
        setup.bodies = c.moonFirst ? std::vector<BodySpec>{sun, moon, planet} : std::vector<BodySpec>{sun, planet, moon};
        const BuiltWorld built = BuildWorldFromScenario(setup);
        const SceneBody* p = nullptr;
        const SceneBody* m = nullptr;
        for (const SceneBody& body : built.core.bodies) {
            if (std::strcmp(body.name, "Planet") == 0) p = &body;
            if (std::strcmp(body.name, "Moon") == 0) m = &body;
        }
        ASSERT_TRUE(p != nullptr && m != nullptr) << c.name;
        EXPECT_NEAR(p->position.x, planetOnRails.x, 1.0) << c.name;
        EXPECT_NEAR(p->position.z, planetOnRails.z, 1.0) << c.name;
        EXPECT_NEAR(m->orbitRadius, c.expectedRadius, 1e-3 * c.expectedRadius) << c.name;
        // Moved once at the end, the moon stands on its orbit about the planet's rails position.
        EXPECT_NEAR(Length(m->position - p->position), c.expectedRadius, 1e-6 * c.expectedRadius) << c.name;
    }
}
