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
    sun.body = FindCatalogEntry("sun")->body;
    sun.body.gravitating = gravitating;  // a Sun that does not pull gets the catalog's pull when anchored
    sun.body.lightOffsetMeters = place;
    sun.body.lightIntensity = lightIntensity;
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
