// One simulated day of a 400 km orbit under Dormand-Prince 5(4) at tolerance 1e-10, with the
// zonal terms and with the 70 x 70 field, stepped in 60 s calls and in the shell's 5 s sub-steps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/world_step.h"
#include "engine/gravity/gravity_field.h"

using namespace tavrin::engine;

namespace {

constexpr double kDaySeconds = 86400.0;
constexpr double kMu = 3.986004415e14;

void FlyDay(benchmark::State& state, bool withField) {
    const double subStep = static_cast<double>(state.range(0));
    core::PhysicsWorld world = core::MakeDefaultWorld();
    world.bodyCount = 1;
    world.settings.collisions = false;
    world.settings.uniformGravity = {0, 0, 0};
    world.settings.integrator = core::IntegratorType::DormandPrince54;
    world.propagator.accuracy = 1e-10;
    gravity::GravitySource earth = gravity::MakeGravitySource(1, {0, 0, 0}, kMu / world.settings.gravitationalConstant,
                                                              6378137.0, 0.0, world.settings);
    earth.gm = kMu;
    earth.zonalEnabled = true;
    earth.j2 = 1.08262668e-3;
    earth.j3 = -2.53265649e-6;
    earth.j4 = -1.61962159e-6;
    if (withField) {
        earth.gravityField = gravity::LoadGravityField(std::string(TAVRIN_DATA_DIR) + "/gravity/EGM96_70.txt",
                                                       gravity::kEgm96ReferenceRadiusMetres);
        if (earth.gravityField == nullptr) {
            state.SkipWithError("EGM96_70.txt not found");
            return;
        }
        earth.fieldDegree = earth.fieldOrder = 70;
    }
    const double r = 6378137.0 + 400e3;
    const double speed = std::sqrt(kMu / r);
    for (auto _ : state) {
        core::PhysicsWorld day = world;
        day.current[0].position = {r, 0, 0};
        day.current[0].velocity = {0, speed * 0.5, -speed * std::sqrt(0.75)};  // 30 degree inclination
        for (double t = 0.0; t < kDaySeconds; t += subStep) core::StepWorld(day, subStep, &earth, 1);
        benchmark::DoNotOptimize(day.current[0].position);
    }
}

void DayZonal(benchmark::State& state) { FlyDay(state, false); }
void DayField70(benchmark::State& state) { FlyDay(state, true); }
BENCHMARK(DayZonal)->Arg(60)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(DayField70)->Arg(60)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
