// Building the built-in missions: the whole road from the template's mission function to the scene,
// star field included, on a fixed date.
#include <benchmark/benchmark.h>

#include "mission/calendar_text.h"
#include "mission/star_field.h"
#include "mission/templates.h"

namespace {

using namespace tavrin::mission;

const CalendarTime kFixedDate{2026, 3, 20, 12, 0, 0, 0.0};

void BuildTemplate(benchmark::State& state) {
    const int32_t index = static_cast<int32_t>(state.range(0));
    state.SetLabel(ScenarioTemplateTable()[static_cast<size_t>(index)].id);
    for (auto _ : state) {
        SimulationScene scene = BuildTemplateMission(index, kFixedDate);
        benchmark::DoNotOptimize(scene.bodies.data());
    }
}
BENCHMARK(BuildTemplate)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

void StarField1400(benchmark::State& state) {
    for (auto _ : state) {
        auto stars = MakeStarField(tavrin::engine::core::Vec3{0.0, 0.0, 0.0}, 1e6, kMissionStarCount);
        benchmark::DoNotOptimize(stars.data());
    }
}
BENCHMARK(StarField1400)->Unit(benchmark::kMicrosecond);

}  // namespace
