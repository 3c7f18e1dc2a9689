// Missions of many celestial bodies: the Earth, one craft and N moons on circular orbits about the
// Earth, composed as the Composer does. What it costs to build such a mission along the road a
// scenario file takes (commit of the draft, then the scene), and what one workspace frame's
// simulation work costs once it flies, at warp 1 and at the largest warp (the whole budget of 64
// sub-steps), with the look-aheads on their worker as the workspace flies them. The limit of
// celestial bodies is where both stay well inside a second and a frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/mission_runtime.h"
#include "mission/body_placement.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/scenario_limits.h"
#include "mission/templates.h"
#include "screens/composer/composer_placement.h"
#include "screens/composer/composer_result.h"

namespace {

using namespace tavrin;

// The Earth, a craft on a low orbit and `moons` moons spread over phases and distances.
mission::ScenarioDescription ManyMoons(int32_t moons) {
    mission::ScenarioDescription draft;
    mission::InitScenarioDescription(draft);
    screens::composer::ComposerScreenState state;
    char message[256];
    const int32_t earth = mission::AddCraft(draft, *mission::FindCatalogEntry("earth"), message, sizeof message);
    screens::composer::PlaceBody(state, draft, earth);
    const int32_t craft =
        mission::AddCraft(draft, *mission::FindCatalogEntry("generic-craft"), message, sizeof message);
    screens::composer::PlaceBody(state, draft, craft);
    // One moon from the catalog, the others copies of it under names of their own (adding through
    // the catalog searches the names for a free one each time, which is the Composer's pace, not
    // the build's).
    const int32_t first = mission::AddCraft(draft, *mission::FindCatalogEntry("moon"), message, sizeof message);
    const mission::ScenarioBody moon = draft.bodies[static_cast<size_t>(first)];
    draft.bodies.pop_back();
    for (int32_t i = 0; i < moons; ++i) {
        mission::ScenarioBody body = moon;
        std::snprintf(body.name, sizeof body.name, "Moon %d", i + 1);
        body.phaseDegrees = 360.0 * i / moons;
        body.altitudeMeters = 3.0e8 + 1.0e5 * (i % 1000);
        draft.bodies.push_back(body);
        screens::composer::PlaceBody(state, draft, static_cast<int32_t>(draft.bodies.size() - 1));
    }
    return draft;
}

// The draft finished and built as committing it does once its checks pass (names made unique, every
// body placed from its fields, the setup, the scene). Past the checks, so that counts above the limit, which
// the commit refuses, show how the build itself grows.
engine::scene::SimulationScene BuildRoad(mission::ScenarioDescription& draft) {
    mission::MakeBodyNamesUnique(draft);
    char message[256];
    for (size_t i = 0; i < draft.bodies.size(); ++i)
        mission::PlaceScenarioBody(draft, static_cast<int32_t>(i), message, sizeof message);
    screens::composer::ComposerResult result = screens::composer::BuildScenarioFromDraft(draft);
    return mission::BuildMissionFromSetup(result.setup, mission::kCustomScenarioId, draft.scenarioName,
                                          result.realWorldDefaults, result.note);
}

void BM_BuildManyMoons(benchmark::State& state) {
    const mission::ScenarioDescription composed = ManyMoons(static_cast<int32_t>(state.range(0)));
    size_t bodies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mission::ScenarioDescription draft = composed;
        state.ResumeTiming();
        engine::scene::SimulationScene scene = BuildRoad(draft);
        bodies = scene.bodies.size();
        benchmark::DoNotOptimize(scene.bodies.data());
    }
    state.counters["sceneBodies"] = static_cast<double>(bodies);
}
BENCHMARK(BM_BuildManyMoons)->Arg(mission::kMaxCelestialBodies)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void FlyManyMoons(benchmark::State& state, double warp) {
    std::filesystem::current_path(TAVRIN_SOURCE_DIR);  // the terrain maps under assets/
    mission::ScenarioDescription draft = ManyMoons(static_cast<int32_t>(state.range(0)));
    engine::scene::SimulationScene built = BuildRoad(draft);
    std::unique_ptr<app::MissionRuntime> mission = app::StartMission(built, &draft);
    app::StartMissionLookAheads(*mission);  // as the workspace flies them: beside the frame
    app::SetMissionPaused(*mission, false);
    const bool keys[app::PilotControl_Count] = {};
    int64_t subSteps = 0, frames = 0;
    for (auto _ : state) {
        mission->ticks.timeWarp = warp;  // the budget lowers it; every frame pays in full
        const app::FrameTickReport report = app::AdvanceMissionFrame(*mission, keys, 1.0 / 60.0 + 1e-9);
        subSteps += report.subStepsTaken;
        frames += 1;
        benchmark::DoNotOptimize(mission->scene.world.settings.time);
    }
    app::StopMissionLookAheads(*mission);
    state.counters["subStepsPerFrame"] = frames ? double(subSteps) / double(frames) : 0.0;
}

void BM_ManyMoonsFrameWarp1(benchmark::State& state) { FlyManyMoons(state, 1.0); }
void BM_ManyMoonsFrameAtBudget(benchmark::State& state) { FlyManyMoons(state, 32768.0); }

BENCHMARK(BM_ManyMoonsFrameWarp1)->Arg(mission::kMaxCelestialBodies)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyMoonsFrameAtBudget)->Arg(mission::kMaxCelestialBodies)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
