#include "mission/world_setup.h"

#include <cstring>

#include "engine/ephemeris/ephemeris.h"
#include "mission/catalog.h"

namespace tavrin::mission {

WorldSetup& InitWorldSetup(WorldSetup& setup) {
    setup = WorldSetup{};
    return setup;
}

BodySpec& InitBodySpec(BodySpec& spec) {
    spec = BodySpec{};
    return spec;
}

BodySpec& MakeBodySpec(BodySpec& spec, const CatalogEntry& entry, const char* name) {
    InitBodySpec(spec);
    spec.name = name;
    int32_t ephemerisId = 0;
    if (engine::ephemeris::FindEphemerisBody(entry.id, ephemerisId)) spec.ephemerisName = entry.id;
    spec.body = entry.body;
    if (entry.siderealPeriodSeconds > 0.0) {
        spec.spins = true;
        spec.spinAxis = Vec3{0.0, 1.0, 0.0};
        spec.siderealPeriodSeconds = entry.siderealPeriodSeconds;
    }
    if (entry.body.modelPath != nullptr && entry.modelExtent > 0.0)
        spec.body.modelScale = static_cast<float>(entry.modelLengthMeters / entry.modelExtent);
    return spec;
}

bool SameName(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

}  // namespace tavrin::mission
