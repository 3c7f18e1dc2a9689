#include "mission/mission_recipe.h"

#include "mission/catalog.h"

namespace tavrin::mission {

BodySpec MakeRecipeEarth() {
    BodySpec earth{};
    earth.name = "Earth";
    earth.body = FindCatalogEntry("earth")->body;
    earth.spins = true;
    earth.spinAxis = Vec3{0.0, 1.0, 0.0};
    earth.siderealPeriodSeconds = 86164.0905;
    return earth;
}

BodySpec MakeRecipeSun(float lightIntensity, bool gravitating) {
    const Vec3 place{-kSunDistanceMeters, 0.0, 0.0};
    BodySpec sun{};
    sun.name = "Sun";
    sun.position = place;
    BodyDescription& b = sun.body;
    b.hasVisual = true;
    b.visualRadiusMeters = 6.9634e8f;
    b.color[0] = 1.0f; b.color[1] = 0.95f; b.color[2] = 0.82f;
    b.emissive = 24.0f;
    b.albedoTexture = "assets/textures/sun.jpg";
    if (gravitating) {
        b.gravitating = true;
        b.massKg = 1.9885e30;
        b.radiusMeters = 696340000.0;
        b.softeningMeters = 69634000.0;
    }
    b.lightSource = true;
    b.lightOffsetMeters = place;
    b.lightColor[0] = 1.0; b.lightColor[1] = 0.98; b.lightColor[2] = 0.92;
    b.lightIntensity = lightIntensity;
    b.ambientIntensity = 0.0f;
    b.castShadows = true;
    b.inverseSquareLight = true;
    return sun;
}

SequenceItem PlanItem(double start, int32_t attitude, bool engineOn, double throttle, const char* label) {
    SequenceItem item{};
    item.start = start;
    item.setAttitude = attitude >= 0;
    item.attitude = attitude >= 0 ? attitude : 0;
    item.direction = Vec3{1.0, 0.0, 0.0};
    item.setEngine = true;
    item.engineOn = engineOn;
    item.setThrottle = true;
    item.throttle = throttle;
    item.label = label;
    return item;
}

}  // namespace tavrin::mission
