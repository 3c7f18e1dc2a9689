// Per-frame cost of the map records: the ground track over a full trail and a full prediction, and
// the orbit overlays of a scene with nested rail moons and a full predicted path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "tests/workspace/overlays_fixture.h"
#include "workspace/overlays/ground_track.h"
#include "workspace/overlays/orbit_overlays.h"

namespace {

using namespace tavrin::workspace;
using namespace tavrin::workspace::testing;

// Times the two builders of map records on hand-made scenes: the ground track from a trail and a
// prediction, then the orbit overlays from rail bodies and a predicted path. Scene, inputs and
// result object are all made before the loop, and each iteration fills the same result again, so
// their allocation stays out of the timing.
void BM_ComputeGroundTrackFullTrail(benchmark::State& state) {
    SimulationScene scene = MakeEmptyScene(1000.0);
    SceneBody& earth = AddPlanet(scene, 1, "Earth", {0, 0, 0}, 5.97e24, 6378.137);
    earth.orientation = SpinAboutY(0.3);
    AddCraft(scene, 2, "Craft", {-6778.0, 0, 0});
    auto render = MakeRenderScene(2);
    // Ten pushes more than the trail's capacity, so the benchmark runs on a trail that has been
    // filled and pushed past its end.
    for (int32_t i = 0; i < tavrin::render::kTrailCapacity + 10; ++i) {
        const double a = i * 0.001;
        // Slot 1 is the craft's, the second body added. At i = 0 the sample is (-6778, 0, 0), the
        // craft's own position; a quarter turn later it is about (0, 900, 6778), so the path is
        // tilted and its latitude changes.
        PushTrail(render->trails[1], MakePathSample(1, {-6778.0 * std::cos(a), 900.0 * std::sin(a), 6778.0 * std::sin(a)}));
    }
    auto prediction = std::make_unique<tavrin::engine::predict::TrajectoryPrediction>();
    std::memset(static_cast<void*>(prediction.get()), 0, sizeof *prediction);
    prediction->hasPath = true;
    prediction->count = tavrin::engine::predict::kMaxPredictionSamples;
    for (int32_t i = 0; i < prediction->count; ++i) {
        const double a = i * 0.003;
        prediction->samples[i] = MakePathSample(1, {-6778.0 * std::cos(a), 0, 6778.0 * std::sin(a)});
    }
    auto track = std::make_unique<GroundTrack>();
    for (auto _ : state) {
        ComputeGroundTrack(scene, 2, *render, prediction.get(), *track);
        benchmark::DoNotOptimize(track->flownCount);
    }
}
BENCHMARK(BM_ComputeGroundTrackFullTrail);

void BM_BuildOrbitOverlays(benchmark::State& state) {
    SimulationScene scene = MakeEmptyScene(1000.0);
    AddPlanet(scene, 1, "Sun", {0, 0, 0}, 2e30, 7e5).emitsLight = true;
    // Each rail body names the one before it as its parent: 2 on 1, 3 on 2, 4 on 3. Body 4
    // therefore hangs three levels below the root.
    AddRailMoon(scene, 2, 1, 1.496e8, 1.99e-7, 0.0, {0, 1, 0}, {1, 0, 0});
    AddRailMoon(scene, 3, 2, 384400.0, 2.66e-6, 0.5, {0, 1, 0.09}, {1, 0, 0});
    AddRailMoon(scene, 4, 3, 9000.0, 2.0e-4, 0.1, {0, 1, 0}, {0, 0, 1});
    AddCraft(scene, 5, "Craft", {7000.0, 0, 0});
    auto prediction = std::make_unique<tavrin::render::PredictionView>();
    std::memset(static_cast<void*>(prediction.get()), 0, sizeof *prediction);
    prediction->hasPath = true;
    // Only the count is set, so the points stay zero: the path has full length but no shape.
    prediction->count = tavrin::render::kMaxPredictionPoints;
    auto set = std::make_unique<OrbitOverlaySet>();
    const int32_t samples = kRailOrbitSampleCount;
    for (auto _ : state) {
        BuildOrbitOverlays(scene, 5, *prediction, samples, *set);
        benchmark::DoNotOptimize(set->count);
    }
}
BENCHMARK(BM_BuildOrbitOverlays);

}  // namespace
