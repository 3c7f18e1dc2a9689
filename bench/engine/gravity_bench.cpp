// Cost of one gravity-field evaluation and of one full force evaluation for a LEO craft.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/gravity/forces.h"
#include "engine/gravity/gravity_field.h"

using namespace tavrin::engine;

namespace {

const gravity::GravityField* Egm96() {
    return gravity::LoadGravityField(std::string(TAVRIN_DATA_DIR) + "/gravity/EGM96_70.txt",
                                     gravity::kEgm96ReferenceRadiusMetres);
}

void HarmonicGravity(benchmark::State& state) {
    const gravity::GravityField* field = Egm96();
    if (field == nullptr) {
        state.SkipWithError("EGM96_70.txt not found");
        return;
    }
    const int32_t degree = static_cast<int32_t>(state.range(0));
    core::Vec3 position{4.1e6, 3.3e6, 4.2e6};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            gravity::HarmonicGravity(*field, degree, degree, position, 3.986004415e14, 6378136.3));
        position.x += 1e-3;  // keep the call from being hoisted
    }
}
BENCHMARK(HarmonicGravity)->Arg(8)->Arg(70);

void ComputeForcesLeo(benchmark::State& state) {
    core::WorldSettings settings = core::MakeDefaultWorld().settings;
    settings.atmosphericDrag = true;
    settings.uniformGravity = {0, 0, 0};
    gravity::GravitySource sources[3];
    sources[0] = gravity::MakeGravitySource(1, {0, 0, 0}, 5.972e24, 6378137.0, 0.0, settings);
    sources[0].zonalEnabled = true;
    sources[0].j2 = 1.08262668e-3;
    sources[0].j3 = -2.53265649e-6;
    sources[0].j4 = -1.61962159e-6;
    sources[0].hasAtmosphere = true;
    sources[0].angularVelocity = {0, 7.2921159e-5, 0};
    sources[1] = gravity::MakeGravitySource(2, {1.2e11, 2.0e10, -8.0e10}, 1.989e30, 6.957e8, 0.0, settings);
    sources[2] = gravity::MakeGravitySource(3, {3.0e8, 1.0e8, 2.0e8}, 7.342e22, 1.7374e6, 0.0, settings);
    core::RigidBodyProperties craft{};
    craft.mass = 420000.0;
    craft.inverseMass = 1.0 / craft.mass;
    craft.pressureDragCoefficient = 2.2;
    craft.crossSectionArea = 1600.0;
    core::RigidBodyState body{};
    body.position = {6778137.0, 0, 0};
    body.velocity = {0, 0, -7668.6};
    for (auto _ : state) {
        body.force = {0, 0, 0};
        gravity::ComputeForces(body, craft, settings, sources, 3, 0.0);
        benchmark::DoNotOptimize(body.force);
    }
}
BENCHMARK(ComputeForcesLeo);

}  // namespace
