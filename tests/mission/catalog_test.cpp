#include "mission/catalog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "mission/world_setup.h"

using namespace tavrin::mission;

TEST(Catalog, RowsInOrderWithKinds) {
    struct Row { const char* id; const char* name; CatalogKind kind; bool realWorld; };
    const Row kRows[] = {
        {"earth", "Earth", CatalogKind_Celestial, true},
        {"moon", "Moon", CatalogKind_Celestial, true},
        {"sun", "Sun", CatalogKind_Celestial, true},
        {"generic-craft", "Generic Craft", CatalogKind_Craft, false},
        {"small-satellite", "Small Satellite", CatalogKind_Craft, false},
        {"vq1-launch-vehicle", "VQ-1 Launch Vehicle", CatalogKind_Craft, false},
        {"vq-crew-capsule", "VQ Crew Capsule", CatalogKind_Craft, false},
        {"astronaut", "Astronaut", CatalogKind_Proxy, false},
    };
    const auto& catalog = BodyCatalog();
    ASSERT_EQ(catalog.size(), 8u);
    for (size_t i = 0; i < catalog.size(); ++i) {
        const CatalogEntry& entry = catalog[i];
        EXPECT_STREQ(entry.id, kRows[i].id);
        EXPECT_STREQ(entry.displayName, kRows[i].name);
        EXPECT_EQ(entry.kind, kRows[i].kind) << entry.id;
        EXPECT_EQ(entry.realWorld, kRows[i].realWorld) << entry.id;
        // Invariants every other part relies on.
        const bool rigid = entry.body.rigidBody, engine = entry.body.hasEngine;
        EXPECT_EQ(rigid, entry.kind == CatalogKind_Craft) << entry.id;
        EXPECT_EQ(engine, entry.kind == CatalogKind_Craft) << entry.id;
    }
    EXPECT_EQ(&BodyCatalog(), &catalog);  // built once
}

TEST(Catalog, Lookups) {
    struct Case { const char* name; const char* id; const char* expected; };
    const Case kCases[] = {
        {"exact id", "moon", "moon"},
        {"legacy launch vehicle", "falcon9-stack", "vq1-launch-vehicle"},
        {"legacy capsule", "crew-dragon", "vq-crew-capsule"},
        {"case matters", "Earth", nullptr},
        {"unknown", "mars", nullptr},
        {"empty", "", nullptr},
        {"null", nullptr, nullptr},
    };
    for (const Case& c : kCases) {
        const CatalogEntry* entry = FindCatalogEntry(c.id);
        EXPECT_STREQ(entry != nullptr ? entry->id : nullptr, c.expected) << c.name;
    }
}

TEST(Catalog, PhysicalValues) {
    const CatalogEntry& earth = *FindCatalogEntry("earth");
    EXPECT_EQ(earth.body.massKg, 5.972e24);
    EXPECT_EQ(earth.body.j2, 1.08262668e-3);
    EXPECT_EQ(earth.body.displacementStrength, static_cast<float>(8848.0 / 6371000.0));
    EXPECT_EQ(earth.siderealPeriodSeconds, 86164.0905);
    const CatalogEntry& small = *FindCatalogEntry("small-satellite");
    EXPECT_EQ(small.body.visualRadiusMeters, 100.0f);  // kept from the generic craft
    EXPECT_EQ(small.body.sizeMeters, 100.0);
    EXPECT_EQ(small.body.rigidMassKg, 160.0);
    EXPECT_EQ(small.body.dryMassKg + small.body.propellantMassKg, 160.0);
    const CatalogEntry& sun = *FindCatalogEntry("sun");
    EXPECT_TRUE(sun.body.lightSource);
    EXPECT_EQ(sun.body.lightIntensity, 1.25f);
    EXPECT_EQ(sun.body.visualRadiusMeters, 6.9634e8f);
    // A launch vehicle's drag area is a 5.1 m circle.
    const CatalogEntry& rocket = *FindCatalogEntry("vq1-launch-vehicle");
    EXPECT_NEAR(rocket.body.dragAreaM2, 3.141592653589793 * 2.55 * 2.55, 1e-12);
    EXPECT_EQ(rocket.body.propellantMassKg + rocket.body.dryMassKg, rocket.body.rigidMassKg);
}

TEST(Catalog, MatchesCatalogPhysics) {
    const CatalogEntry& earth = *FindCatalogEntry("earth");
    BodySpec base{};
    MakeBodySpec(base, earth, "Earth");
    struct Case { const char* name; void (*change)(BodySpec&); bool j2On; bool matches; };
    const Case kCases[] = {
        {"unchanged", [](BodySpec&) {}, true, true},
        {"mass within 1e-6 relative", [](BodySpec& s) { s.body.massKg += 1e18; }, true, true},
        {"mass off by 1e-5 relative", [](BodySpec& s) { s.body.massKg *= 1.00001; }, true, false},
        {"radius changed", [](BodySpec& s) { s.body.radiusMeters = 6400000.0; }, true, false},
        {"J3 changed with J2 on", [](BodySpec& s) { s.body.j3 += 2e-6; }, true, false},
        {"J2 switched off", [](BodySpec& s) { s.body.j2Enabled = false; }, true, false},
        {"atmosphere off", [](BodySpec& s) { s.body.atmosphereEnabled = false; }, true, false},
    };
    for (const Case& c : kCases) {
        BodySpec spec = base;
        c.change(spec);
        EXPECT_EQ(MatchesCatalogPhysics(earth, spec), c.matches) << c.name;
    }
    // J3 is compared only while the zonal terms are on: a Moon row has them off.
    const CatalogEntry& moon = *FindCatalogEntry("moon");
    BodySpec moonSpec{};
    MakeBodySpec(moonSpec, moon, "Moon");
    moonSpec.body.j3 = 2e-6;
    EXPECT_TRUE(MatchesCatalogPhysics(moon, moonSpec));
    // A craft row always matches.
    BodySpec anything{};
    EXPECT_TRUE(MatchesCatalogPhysics(*FindCatalogEntry("generic-craft"), anything));
}

TEST(Catalog, MakeBodySpec) {
    BodySpec earth{};
    MakeBodySpec(earth, *FindCatalogEntry("earth"), "Earth");
    EXPECT_STREQ(earth.ephemerisName, "earth");
    EXPECT_TRUE(earth.spins);
    EXPECT_EQ(earth.siderealPeriodSeconds, 86164.0905);
    EXPECT_EQ(earth.spinAxis.y, 1.0);
    EXPECT_STREQ(earth.body.albedoTexture, "assets/textures/earth/earthmap5k.png");
    EXPECT_EQ(earth.body.j4, -1.6196e-6);

    BodySpec craft{};
    MakeBodySpec(craft, *FindCatalogEntry("generic-craft"), "Probe");
    EXPECT_EQ(craft.ephemerisName, nullptr);
    EXPECT_FALSE(craft.spins);
    EXPECT_EQ(craft.body.modelScale, 1.0f);
    EXPECT_STREQ(craft.name, "Probe");

    BodySpec rocket{};
    MakeBodySpec(rocket, *FindCatalogEntry("vq1-launch-vehicle"), "Craft");
    EXPECT_EQ(rocket.body.modelScale, static_cast<float>(70.0 / 812.8001403808594));

    BodySpec astronaut{};
    MakeBodySpec(astronaut, *FindCatalogEntry("astronaut"), "Astronaut");
    EXPECT_FALSE(astronaut.body.rigidBody);  // never a spacecraft
}
