// The craft's surface clearance is measured from the body it flies about: in the Earth-Moon mission
// a craft 100 km above the Moon is 100 km clear (not 394,000 km above the Earth), one 5 km under the
// Moon's displaced surface is below it, and the timeline's clearance entry says so. The expected
// figures are worked out here from the placement alone: the distance from the body's centre, less
// its radius, less the height of a terrain grid of one known value, less a sphere's radius.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/contacts.h"
#include "tests/workspace/mission_fixture.h"
#include "workspace/core/snapshot.h"

namespace tavrin::workspace {
namespace {

using engine::core::Vec3;
using engine::scene::SceneBody;

constexpr double kCraftRadiusMetres = 5.0;
// Every sample of the Moon's grid reads 0.75 over a bias of 0.5 at strength 0.02: the displaced
// surface lies 0.25 x 0.02 = 0.5 % of the Moon's radius above its sphere, everywhere.
constexpr float kGridValue = 0.75f, kGridBias = 0.5f, kGridStrength = 0.02f;

struct ClearanceFixture : fixtures::MissionFixture {
    ClearanceFixture() : MissionFixture("earth-moon") {}

    SceneBody& Named(const char* name) {
        for (SceneBody& body : scene.bodies)
            if (std::strcmp(body.name, name) == 0) return body;
        ADD_FAILURE() << "no body named " << name;
        return scene.bodies.front();
    }

    double Scale() const { return engine::core::LengthScale(scene.world.settings); }

    // The Moon's surface raised by the grid; the craft made a sphere of 5 m.
    void ShapeTheSurfaces() {
        engine::core::DisplacementMap& map = scene.world.terrain[0];
        map.heights = std::make_shared<const std::vector<float>>(std::vector<float>(16 * 8, kGridValue));
        map.width = 16, map.height = 8, map.strength = kGridStrength, map.bias = kGridBias, map.loaded = true;
        map.bodyId = Named("Moon").id;
        scene.world.terrainCount = 1;
        SceneBody& craft = Craft();
        engine::core::CollisionShape& shape = scene.world.shapes[craft.physicsIndex];
        shape = engine::core::CollisionShape{};
        shape.kind = engine::core::ShapeKind_Sphere;
        shape.radius = kCraftRadiusMetres / Scale();
        shape.localOrientation = {1.0, 0.0, 0.0, 0.0};
    }

    SceneBody& Craft() { return *engine::scene::FindSceneBody(scene, sources.craftId); }

    // The craft `distanceMetres` from the body's centre, on the side away from the Earth (or along +Y
    // from the Earth itself), moving with the body.
    void PlaceCraft(const SceneBody& body, double distanceMetres) {
        const SceneBody& earth = Named("Earth");
        Vec3 direction = body.position - earth.position;
        if (!(engine::core::Length(direction) > 0.0)) direction = {0.0, 1.0, 0.0};
        direction = direction / engine::core::Length(direction);
        SceneBody& craft = Craft();
        craft.position = body.position + direction * (distanceMetres / Scale());
        craft.velocity = body.velocity;
        scene.world.current[craft.physicsIndex].position = craft.position;
        scene.world.current[craft.physicsIndex].velocity = craft.velocity;
    }

    const TimelineEntry* ClearanceEntry(const WorkspaceSnapshot& snapshot) const {
        for (int32_t i = 0; i < snapshot.eventCount; ++i)
            if (snapshot.events[i].kind == TimelineKind_Clearance) return &snapshot.events[i];
        return nullptr;
    }
};

// Cases by the body the craft is placed at and how far from its centre, each distance a sum of the
// parts the clearance takes off (radius, terrain, the craft's 5 m) and the clearance itself.
TEST(SurfaceClearance, FromTheBodyTheCraftFliesAbout) {
    struct Case {
        const char* name;
        const char* body;              // where the craft is placed
        double clearanceMetres;        // beyond radius, terrain and the craft's radius
        bool massless;                 // every gravity source of mass 0: the rule names no body
        const char* detail;            // the timeline's clearance entry
        bool warning;
    };
    const Case kCases[] = {
        {"100 km above the Moon", "Moon", 100000.0, false, "Surface clearance is 100.00 km.", false},
        {"5 km below the Moon's displaced surface", "Moon", -5000.0, false,
         "Craft is below the displaced surface by 5.00 km.", true},
        {"250 m below it", "Moon", -250.0, false, "Craft is below the displaced surface by 250.0 m.", true},
        {"400 km above the Earth", "Earth", 400000.0, false, "Surface clearance is 400.00 km.", false},
        {"no body named by the rule: the primary body (the Earth)", "Earth", 700000.0, true,
         "Surface clearance is 700.00 km.", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ClearanceFixture f;
        f.ShapeTheSurfaces();
        ASSERT_EQ(f.sources.primaryBodyId, f.Named("Earth").id) << "the mission's primary body";
        if (c.massless)
            for (SceneBody& body : f.scene.bodies)
                if (body.gravitating) body.mass = 0.0;
        const SceneBody& body = f.Named(c.body);
        const double radius = body.radius * f.Scale();
        const double terrain = std::strcmp(c.body, "Moon") == 0 ? (kGridValue - kGridBias) * kGridStrength * radius : 0.0;
        const double distance = radius + terrain + kCraftRadiusMetres + c.clearanceMetres;
        f.PlaceCraft(body, distance);

        const std::unique_ptr<WorkspaceSnapshot> snapshot = f.Build();
        EXPECT_NEAR(snapshot->surfaceClearance, distance - radius - terrain - kCraftRadiusMetres, 0.01);
        EXPECT_NEAR(snapshot->surfaceClearance, c.clearanceMetres, 0.01);
        const TimelineEntry* entry = f.ClearanceEntry(*snapshot);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->detail, c.detail);
        EXPECT_EQ(entry->state, c.warning ? TimelineState_Warning : TimelineState_Active);
        EXPECT_STREQ(entry->title, c.warning ? "Contact" : "Clearance");
        EXPECT_STREQ(entry->stateText, c.warning ? "Warning" : "Nominal");
        EXPECT_EQ(entry->objectId, f.sources.craftId);
    }
}

// The clearance reads the surface the contact pass meets: a grid bound to the Moon raises the
// Moon's surface only, and a grid the contact pass would not use (not loaded) raises nothing.
TEST(SurfaceClearance, TakesTheTerrainOfThatBodyAlone) {
    ClearanceFixture f;
    f.ShapeTheSurfaces();
    const SceneBody& moon = f.Named("Moon");
    const double radius = moon.radius * f.Scale();
    const double terrain = (kGridValue - kGridBias) * kGridStrength * radius;
    f.PlaceCraft(moon, radius + 100000.0);
    EXPECT_NEAR(f.Build()->surfaceClearance, 100000.0 - terrain - kCraftRadiusMetres, 0.01);
    f.scene.world.terrain[0].bodyId = f.Named("Earth").id;
    EXPECT_NEAR(f.Build()->surfaceClearance, 100000.0 - kCraftRadiusMetres, 0.01) << "the Earth's grid";
    f.scene.world.terrain[0].bodyId = moon.id;
    f.scene.world.terrain[0].loaded = false;
    EXPECT_NEAR(f.Build()->surfaceClearance, 100000.0 - kCraftRadiusMetres, 0.01) << "a grid not loaded";
}

}  // namespace
}  // namespace tavrin::workspace
