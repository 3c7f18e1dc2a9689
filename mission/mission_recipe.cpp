#include "mission/mission_recipe.h"

#include "mission/catalog.h"

namespace tavrin::mission {

WorldSetup MakeExampleSetup(double unitScale, bool atmosphericDrag, const char* craftName, float defaultViewDistance) {
    WorldSetup setup{};
    InitWorldSetup(setup);
    setup.unitScale = unitScale;
    setup.atmosphericDrag = atmosphericDrag;
    setup.collisions = true;
    setup.controlledCraftName = craftName;
    setup.targetBodyName = craftName;
    setup.centralBodyName = "Earth";
    setup.referenceBodyName = "Earth";
    setup.defaultViewDistance = defaultViewDistance;
    return setup;
}

ViewRequest MakeViewRequest(const char* bodyName, float distance, bool makeCurrent, Vec3 direction) {
    ViewRequest view{};
    view.bodyName = bodyName;
    view.label = bodyName;
    view.distance = distance;
    view.makeCurrent = makeCurrent;
    view.direction = direction;
    return view;
}

BodySpec MakeCatalogBody(const char* catalogId, const char* name) {
    BodySpec spec{};
    spec.name = name;
    spec.body = FindCatalogEntry(catalogId)->body;
    return spec;
}

BodySpec MakeRecipeEarth() {
    BodySpec earth = MakeCatalogBody("earth", "Earth");
    earth.spins = true;
    earth.spinAxis = Vec3{0.0, 1.0, 0.0};
    earth.siderealPeriodSeconds = 86164.0905;
    return earth;
}

BodySpec MakeRecipeSun(float lightIntensity, bool gravitating) {
    const Vec3 place{-kSunDistanceMeters, 0.0, 0.0};
    BodySpec sun = MakeCatalogBody("sun", "Sun");
    sun.position = place;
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
