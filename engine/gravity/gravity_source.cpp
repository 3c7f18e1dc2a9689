#include "engine/gravity/gravity_source.h"

namespace tavrin::engine::gravity {

GravitySource MakeGravitySource(uint64_t id, core::Vec3 position, double massKg, double radius,
                                double softeningLength, const core::WorldSettings& settings) {
    GravitySource source{};
    source.id = id;
    source.position = position;
    source.orientation = core::IdentityQuat();
    source.gm = massKg * settings.gravitationalConstant;
    source.radius = radius;
    source.softeningLength = softeningLength;
    source.referenceRadius = radius;
    source.poleAxis = {0.0, 1.0, 0.0};
    source.seaLevelDensity = 1.225;
    source.densityScale = 1.0;
    source.atmosphereModel = AtmosphereModel_UsStandard1976;
    return source;
}

}  // namespace tavrin::engine::gravity
