// The body a craft flies about, asked once for every trail point and every predicted sample: the
// Earth-orbit scene with N moons of the Moon's mass on circular rails about the Earth and the Sun
// (not on rails) beside them, up to the mission limit of 250 celestial bodies and well past it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/predict/trajectory_prediction.h"
#include "engine/scene/flight_parent.h"
#include "tests/engine/scene_fixture.h"

namespace {

using namespace tavrin::engine;
namespace fixture = tavrin::engine::test_scenes;

scene::SimulationScene ManyMoonsScene(int64_t moons) {
    scene::SimulationScene s = fixture::CircularOrbitScene(400000.0);
    const double unit = s.world.settings.metresPerUnit;
    const uint64_t earth = s.bodies[0].id;
    for (int64_t i = 0; i < moons; ++i) {
        scene::SceneBody moon = scene::MakeSceneBody(s.nextBodyId++);
        std::strncpy(moon.name, "Moon", sizeof moon.name - 1);
        moon.gravitating = true;
        moon.mass = 7.342e22;
        moon.radius = 1737400.0 / unit;
        const double angle = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(moons);
        moon.position = core::Vec3{std::cos(angle), 0.0, std::sin(angle)} * ((3.0e8 + 1.0e5 * static_cast<double>(i % 1000)) / unit);
        moon.onRails = moon.railsEnabled = moon.onCircularOrbit = true;
        moon.railsParentId = earth;
        s.bodies.push_back(moon);
    }
    scene::SceneBody sun = scene::MakeSceneBody(s.nextBodyId++);
    std::strncpy(sun.name, "Sun", sizeof sun.name - 1);
    sun.gravitating = true;
    sun.mass = 1.98847e30;
    sun.position = core::Vec3{-149597870700.0 / unit, 0.0, 0.0};
    s.bodies.push_back(sun);
    return s;
}

void BM_FlightParentOfTheCraft(benchmark::State& state) {
    const scene::SimulationScene s = ManyMoonsScene(state.range(0));
    const scene::SceneBody& craft = *scene::FindSceneBody(s, s.targetBodyId);
    for (auto _ : state) benchmark::DoNotOptimize(scene::FindFlightParent(s, craft));
}
BENCHMARK(BM_FlightParentOfTheCraft)->Arg(0)->Arg(250)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
