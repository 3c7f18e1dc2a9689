#include "mission/catalog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mission/world_setup.h"

namespace tavrin::mission {
namespace {

CatalogEntry MakeEarthEntry() {
    CatalogEntry e{};
    e.id = "earth";
    e.displayName = "Earth";
    e.kind = CatalogKind_Celestial;
    e.realWorld = true;
    BodyDescription& b = e.body;
    b.hasVisual = true;
    b.visualRadiusMeters = 6371000.0f;
    b.color[0] = 0.12f; b.color[1] = 0.38f; b.color[2] = 0.88f;
    b.specularStrength = 0.5f;
    b.specularPower = 16.0f;
    b.nightLightStrength = 0.25f;
    b.albedoTexture = "assets/textures/earth/earthmap5k.png";
    b.normalTexture = "assets/textures/earth/earth-normal-8k.png";
    b.specularTexture = "assets/textures/earth/earthspec1k.jpg";
    b.nightTexture = "assets/textures/earth/earthlights4k.png";
    b.displacementTexture = "assets/textures/earth/earthbump1k.jpg";
    b.displacementStrength = static_cast<float>(8848.0 / 6371000.0);  // Everest over the mean radius
    b.displacementBias = 0.0f;
    b.gravitating = true;
    b.massKg = 5.972e24;
    b.radiusMeters = 6371000.0;
    b.softeningMeters = 637100.0;
    b.j2Enabled = true;
    b.j2 = 1.08262668e-3;
    b.j3 = -2.5327e-6;
    b.j4 = -1.6196e-6;
    b.harmonicRadiusMeters = 6378137.0;
    b.atmosphereEnabled = true;
    b.atmosphereHeightMeters = 1000000.0;
    e.siderealPeriodSeconds = 86164.0905;
    e.parentId = "sun";
    e.orbitDistanceMeters = 149597870700.0;
    return e;
}

CatalogEntry MakeMoonEntry() {
    CatalogEntry e{};
    e.id = "moon";
    e.displayName = "Moon";
    e.kind = CatalogKind_Celestial;
    e.realWorld = true;
    BodyDescription& b = e.body;
    b.hasVisual = true;
    b.visualRadiusMeters = 1737000.0f;
    b.color[0] = 0.80f; b.color[1] = 0.82f; b.color[2] = 0.86f;
    b.albedoTexture = "assets/textures/moon/moon.jpg";
    b.normalTexture = "assets/textures/moon/moon-normal-2k.png";
    b.displacementTexture = "assets/textures/moon/moon-height-1k.jpg";
    b.displacementStrength = 0.02f;
    b.displacementBias = 0.5f;
    b.gravitating = true;
    b.massKg = 7.342e22;
    b.radiusMeters = 1737000.0;
    b.softeningMeters = 173700.0;
    e.siderealPeriodSeconds = 2360591.5104;
    e.parentId = "earth";
    e.orbitDistanceMeters = 384400000.0;
    return e;
}

CatalogEntry MakeSunEntry() {
    CatalogEntry e{};
    e.id = "sun";
    e.displayName = "Sun";
    e.kind = CatalogKind_Celestial;
    e.realWorld = true;
    BodyDescription& b = e.body;
    b.hasVisual = true;
    b.visualRadiusMeters = 6.9634e8f;
    b.color[0] = 1.0f; b.color[1] = 0.95f; b.color[2] = 0.82f;
    b.emissive = 24.0f;
    b.albedoTexture = "assets/textures/sun.jpg";
    b.gravitating = true;
    b.massKg = 1.9885e30;
    b.radiusMeters = 696340000.0;
    b.softeningMeters = 69634000.0;
    b.lightSource = true;
    b.lightColor[0] = 1.0; b.lightColor[1] = 0.98; b.lightColor[2] = 0.92;
    b.lightIntensity = 1.25f;
    b.ambientIntensity = 0.0f;
    b.castShadows = true;
    b.inverseSquareLight = true;
    return e;
}

CatalogEntry MakeSmallSatelliteEntry() {
    CatalogEntry e{};
    MakeGenericCraftEntry(e);
    e.id = "small-satellite";
    e.displayName = "Small Satellite";
    BodyDescription& b = e.body;
    b.visualShape = Vec3{1.0, 1.0, 1.0};
    b.color[0] = 0.78f; b.color[1] = 0.80f; b.color[2] = 0.86f;
    b.rigidMassKg = 160.0;
    b.shape = Vec3{1.0, 1.0, 1.0};
    b.dragCoefficientTerms[0] = 2.2;
    b.dragCoefficientTerms[1] = 0.0;
    b.dragAreaM2 = 1.0;
    b.maxThrustNewtons = 1.0;
    b.specificImpulseSeconds = 220.0;
    b.dryMassKg = 150.0;
    b.propellantMassKg = 10.0;
    return e;
}

CatalogEntry MakeLaunchVehicleEntry() {
    const double thin = 5.1 / 70.0;  // a 5.1 m wide, 70 m long stack
    CatalogEntry e{};
    e.id = "vq1-launch-vehicle";
    e.displayName = "VQ-1 Launch Vehicle";
    e.kind = CatalogKind_Craft;
    BodyDescription& b = e.body;
    b.hasVisual = true;
    b.visualRadiusMeters = 35.0f;
    b.visualShape = Vec3{1.0, thin, thin};
    b.modelPath = "assets/models/vq1_launch_vehicle.vqmodel";
    b.color[0] = 0.82f; b.color[1] = 0.82f; b.color[2] = 0.78f;
    b.rigidBody = true;
    b.rigidMassKg = 502000.0;
    b.sizeMeters = 35.0;
    b.shape = Vec3{1.0, thin, thin};
    b.dragCoefficientTerms[0] = 0.45;
    b.dragCoefficientTerms[1] = 0.05;
    b.dragAreaM2 = 20.428206229967625;  // a circle of 5.1 m diameter
    b.hasEngine = true;
    b.maxThrustNewtons = 7600000.0;
    b.specificImpulseSeconds = 311.0;
    b.dryMassKg = 22000.0;
    b.propellantMassKg = 480000.0;
    b.maxTurnRateDegPerSec = 2.0;
    e.modelLengthMeters = 70.0;
    e.modelExtent = 812.8001403808594;
    e.modelAxis = Vec3{1.0, 0.0, 0.0};
    e.parentId = "earth";
    e.orbitDistanceMeters = 200000.0;
    return e;
}

CatalogEntry MakeCrewCapsuleEntry() {
    CatalogEntry e{};
    e.id = "vq-crew-capsule";
    e.displayName = "VQ Crew Capsule";
    e.kind = CatalogKind_Craft;
    BodyDescription& b = e.body;
    b.hasVisual = true;
    b.visualRadiusMeters = 4.05f;
    b.modelPath = "assets/models/vq-crew-capsule/vq_crew_capsule.glb";
    b.color[0] = 0.82f; b.color[1] = 0.82f; b.color[2] = 0.86f;
    b.rigidBody = true;
    b.rigidMassKg = 420000.0;
    b.sizeMeters = 4.05;
    b.dragCoefficientTerms[0] = 2.0;
    b.dragCoefficientTerms[1] = 0.2;
    b.dragAreaM2 = 40.0;
    b.hasEngine = true;
    b.maxThrustNewtons = 1500000.0;
    b.specificImpulseSeconds = 310.0;
    b.dryMassKg = 400000.0;
    b.propellantMassKg = 20000.0;
    e.modelLengthMeters = 8.1;
    e.modelExtent = 3.319558695722826;
    e.modelAxis = Vec3{0.0, 1.0, 0.0};
    e.parentId = "earth";
    e.orbitDistanceMeters = 200000.0;
    return e;
}

CatalogEntry MakeAstronautEntry() {
    CatalogEntry e{};
    e.id = "astronaut";
    e.displayName = "Astronaut";
    e.kind = CatalogKind_Proxy;
    BodyDescription& b = e.body;
    b.hasVisual = true;
    b.visualRadiusMeters = 1.0f;
    b.modelPath = "assets/models/astronaut/astronaut.glb";
    b.color[0] = 0.92f; b.color[1] = 0.92f; b.color[2] = 0.88f;
    e.modelLengthMeters = 1.8;
    e.modelExtent = 74.71685814857483;
    e.parentId = "earth";
    e.orbitDistanceMeters = 200000.0;
    return e;
}

std::vector<CatalogEntry> MakeCatalogRows() {
    std::vector<CatalogEntry> rows;
    rows.reserve(8);
    rows.push_back(MakeEarthEntry());
    rows.push_back(MakeMoonEntry());
    rows.push_back(MakeSunEntry());
    CatalogEntry generic{};
    rows.push_back(MakeGenericCraftEntry(generic));
    rows.push_back(MakeSmallSatelliteEntry());
    rows.push_back(MakeLaunchVehicleEntry());
    rows.push_back(MakeCrewCapsuleEntry());
    rows.push_back(MakeAstronautEntry());
    return rows;
}

bool NearlyEqual(double a, double b) {
    const double scale = std::max({std::fabs(a), std::fabs(b), 1.0});
    return std::fabs(a - b) <= 1e-6 * scale;
}

}  // namespace

CatalogEntry& MakeGenericCraftEntry(CatalogEntry& entry) {
    entry = CatalogEntry{};
    entry.id = "generic-craft";
    entry.displayName = "Generic Craft";
    entry.kind = CatalogKind_Craft;
    BodyDescription& b = entry.body;
    b.hasVisual = true;
    b.visualRadiusMeters = 100.0f;
    b.visualShape = Vec3{2.4, 0.65, 1.0};
    b.color[0] = 0.88f; b.color[1] = 0.55f; b.color[2] = 0.20f;
    b.rigidBody = true;
    b.rigidMassKg = 420000.0;
    b.restitution = 0.0;
    b.sizeMeters = 100.0;
    b.shape = Vec3{2.4, 0.65, 1.0};
    b.dragCoefficientTerms[0] = 2.0;
    b.dragCoefficientTerms[1] = 0.2;
    b.dragAreaM2 = 40.0;
    b.hasEngine = true;
    b.maxThrustNewtons = 1500000.0;
    b.specificImpulseSeconds = 310.0;
    b.dryMassKg = 400000.0;
    b.propellantMassKg = 20000.0;
    b.maxTurnRateDegPerSec = 0.0;
    entry.parentId = "earth";
    entry.orbitDistanceMeters = 200000.0;
    return entry;
}

const std::vector<CatalogEntry>& BodyCatalog() {
    // Built once; a function-local static is initialised exactly once even when two threads race.
    static const std::vector<CatalogEntry> rows = MakeCatalogRows();
    return rows;
}

const CatalogEntry* FindCatalogEntry(const char* id) {
    if (id == nullptr) return nullptr;
    // Ids written by older scenario files.
    if (std::strcmp(id, "falcon9-stack") == 0) id = "vq1-launch-vehicle";
    else if (std::strcmp(id, "crew-dragon") == 0) id = "vq-crew-capsule";
    for (const CatalogEntry& entry : BodyCatalog()) {
        if (std::strcmp(entry.id, id) == 0) return &entry;
    }
    return nullptr;
}

bool MatchesCatalogPhysics(const CatalogEntry& entry, const BodySpec& spec) {
    if (!entry.realWorld) return true;
    const BodyDescription& row = entry.body;
    const BodyDescription& own = spec.body;
    if (!NearlyEqual(own.massKg, row.massKg)) return false;
    if (!NearlyEqual(own.radiusMeters, row.radiusMeters)) return false;
    if (own.j2Enabled != row.j2Enabled) return false;
    if (row.j2Enabled) {
        if (!NearlyEqual(own.j2, row.j2) || !NearlyEqual(own.j3, row.j3) || !NearlyEqual(own.j4, row.j4))
            return false;
    }
    return own.atmosphereEnabled == row.atmosphereEnabled;
}

}  // namespace tavrin::mission
