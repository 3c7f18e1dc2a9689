#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/mission_records.h"
#include "engine/core/physics_world.h"

using namespace tavrin::engine::core;

TEST(PhysicsWorld, DefaultWorld) {
    const PhysicsWorld world = MakeDefaultWorld();
    EXPECT_EQ(world.bodyCount, 2);
    EXPECT_EQ(world.settings.metresPerUnit, 1.0);
    EXPECT_EQ(world.settings.gravitationalConstant, 6.6743e-11);
    EXPECT_EQ(world.settings.uniformGravity.y, -9.81);
    EXPECT_EQ(world.settings.integrator, IntegratorType::SemiImplicitEuler);
    EXPECT_EQ(world.propagator.accuracy, 1e-11);
    EXPECT_EQ(world.propagator.maxStepAttempts, 50);
    EXPECT_FALSE(world.stepLimited);
    EXPECT_TRUE(world.current[0].position == (Vec3{0, 7, 0}));
    EXPECT_TRUE(world.current[1].position == (Vec3{0, 7, 5}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(world.current[i].velocity == (Vec3{3, 0, 0}));
        EXPECT_EQ(world.properties[i].mass, 250.0);
        EXPECT_EQ(world.properties[i].inverseMass, 0.004);
        EXPECT_EQ(world.properties[i].restitution, 0.3);
        EXPECT_EQ(world.shapes[i].radius, 10.0);
        EXPECT_TRUE(world.engines[i].thrustDirection == (Vec3{1, 0, 0}));
    }
    // Unused slots stay entirely zero.
    const RigidBodyState zero{};
    EXPECT_EQ(std::memcmp(&world.current[2], &zero, sizeof zero), 0);
    EXPECT_EQ(world.properties[5].mass, 0.0);
    EXPECT_EQ(world.terrain[0].bias, 0.5f);
    EXPECT_FALSE(world.terrain[0].loaded);
}

TEST(PhysicsWorld, ResetCases) {
    struct Case {
        const char* name;
        bool hasEngine;
        double dryMass, initialPropellant, massBefore;
        double expectedMass, expectedPropellant;
    };
    const Case kCases[] = {
        {"dry mass plus restored propellant", true, 1000, 500, 1100, 1500, 500},
        {"no dry mass: mass less propellant", true, 0, 200, 700, 700, 200},  // 500 dry + 200
        {"negative propellant counts as 0", true, 800, -5, 900, 800, -5},
        {"no engine, zero mass becomes 1 kg", false, 0, 0, 0, 1, 0},
    };
    for (const Case& c : kCases) {
        PhysicsWorld world = MakeDefaultWorld();
        world.hasEngine[0] = c.hasEngine;
        world.engineSpecs[0].dryMassKg = c.dryMass;
        world.initialEngines[0].propellantKg = c.initialPropellant;
        world.engines[0].propellantKg = 3;  // burned since the start
        world.properties[0].mass = c.massBefore;
        world.properties[0].restitution = 0.9;
        world.current[0].position = {100, 100, 100};
        ResetWorld(world);
        EXPECT_EQ(world.properties[0].mass, c.expectedMass) << c.name;
        EXPECT_EQ(world.properties[0].inverseMass, 1.0 / c.expectedMass) << c.name;
        EXPECT_EQ(world.properties[0].restitution, 0.3) << c.name;
        EXPECT_TRUE(world.current[0].position == (Vec3{0, 7, 0})) << c.name;
        if (c.hasEngine) {
            EXPECT_EQ(world.engines[0].propellantKg, c.expectedPropellant) << c.name;
        }
    }
}

TEST(PhysicsWorld, ResetNeverRunsPastCapacity) {
    PhysicsWorld world = MakeDefaultWorld();
    world.bodyCount = 1000;  // a damaged count must not walk off the arrays
    ResetWorld(world);
    EXPECT_EQ(ActiveBodyCount(world), kMaxBodies);
    world.bodyCount = -3;
    ResetWorld(world);
    EXPECT_EQ(ActiveBodyCount(world), 0);
}

TEST(PhysicsWorld, CopiesShareTerrainGridsOnly) {
    PhysicsWorld world = MakeDefaultWorld();
    world.terrain[0].heights = std::make_shared<const std::vector<float>>(4, 0.5f);
    PhysicsWorld copy = world;
    copy.current[0].position.x = 99;
    EXPECT_EQ(world.current[0].position.x, 0.0);
    EXPECT_EQ(copy.terrain[0].heights.get(), world.terrain[0].heights.get());
}

TEST(MissionRecords, SequenceStepDefaultsAndBytes) {
    SequenceStep step;
    std::memset(&step, 0xAB, sizeof step);  // whatever the memory held before
    step = InitSequenceStep();
    EXPECT_EQ(step.start, 0.0);
    EXPECT_FALSE(step.hasDuration);
    EXPECT_TRUE(step.setAttitude);
    EXPECT_EQ(step.attitude, AttitudeMode_Prograde);
    EXPECT_TRUE(step.direction == (Vec3{1, 0, 0}));
    EXPECT_TRUE(step.setEngine);
    EXPECT_FALSE(step.engineOn);
    EXPECT_TRUE(step.setThrottle);
    EXPECT_EQ(step.throttle, 0.0);
    EXPECT_EQ(step.label[0], 0);
    // Every padding byte is zero, so two default steps are byte-identical.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&step);
    for (size_t i : {9, 10, 15, 25, 27, 59, 63}) EXPECT_EQ(bytes[i], 0) << i;
    for (size_t i = 72; i < 120; ++i) EXPECT_EQ(bytes[i], 0) << i;

    // Raw round trip through bytes.
    step.start = 42.5; step.hasDuration = true; step.duration = 60; step.attitude = AttitudeMode_Custom;
    step.direction = {0, 1, 0}; step.engineOn = true; step.throttle = 0.75;
    std::memcpy(step.label, "Burn", 5);
    unsigned char file[kSequenceStepBytes];
    std::memcpy(file, &step, sizeof file);
    SequenceStep back;
    std::memcpy(&back, file, sizeof back);
    EXPECT_EQ(std::memcmp(&back, &step, sizeof step), 0);
    EXPECT_EQ(back.duration, 60.0);
    EXPECT_STREQ(back.label, "Burn");
}
