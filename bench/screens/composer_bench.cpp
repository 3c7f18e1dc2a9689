// The Scenario Composer's costs: turning a full draft into the scene builder's input (and flying
// scene), and the CPU side of one interface frame of each step in a headless interface context.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <cstring>
#include <filesystem>

#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/templates.h"
#include "screens/composer/composer_frame.h"
#include "screens/composer/composer_placement.h"
#include "screens/composer/composer_result.h"
#include "tests/ui/headless_context.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/theme.h"

namespace {

using namespace tavrin;
using screens::composer::ComposerScreenState;

// Earth, Moon and Sun and eight craft on circular orbits: the largest draft the Composer allows.
mission::ScenarioDescription FullDraft() {
    mission::ScenarioDescription draft;
    mission::InitScenarioDescription(draft);
    ComposerScreenState state;
    char message[256];
    const char* const rows[] = {"earth", "moon", "sun"};
    for (const char* id : rows) {
        const int32_t index = mission::AddCraft(draft, *mission::FindCatalogEntry(id), message, sizeof message);
        screens::composer::PlaceBody(state, draft, index);
    }
    for (int i = 0; i < mission::kMaxSpacecraft; ++i) {
        const int32_t index =
            mission::AddCraft(draft, *mission::FindCatalogEntry("generic-craft"), message, sizeof message);
        if (index < 0) {
            const int32_t copy = mission::CopyCraft(draft, 3, message, sizeof message);
            screens::composer::PlaceBody(state, draft, copy);
        } else {
            screens::composer::PlaceBody(state, draft, index);
        }
    }
    return draft;
}

void BuildSetupFromFullDraft(benchmark::State& state) {
    const mission::ScenarioDescription draft = FullDraft();
    for (auto _ : state) {
        screens::composer::ComposerResult result = screens::composer::BuildScenarioFromDraft(draft);
        benchmark::DoNotOptimize(result.setup.bodies.data());
    }
}
BENCHMARK(BuildSetupFromFullDraft)->Unit(benchmark::kMicrosecond);

void BuildSceneFromFullDraft(benchmark::State& state) {
    const mission::ScenarioDescription draft = FullDraft();
    for (auto _ : state) {
        const screens::composer::ComposerResult result = screens::composer::BuildScenarioFromDraft(draft);
        engine::scene::SimulationScene scene =
            mission::BuildMissionFromSetup(result.setup, mission::kCustomScenarioId, draft.scenarioName, true, "");
        benchmark::DoNotOptimize(scene.bodies.data());
    }
}
BENCHMARK(BuildSceneFromFullDraft)->Unit(benchmark::kMicrosecond);

// One frame of a step, from NewFrame to Render, at 1920 x 1080 without a GPU.
void ComposerFrame(benchmark::State& state) {
    std::filesystem::current_path(TAVRIN_SOURCE_DIR);  // the fonts under assets/
    ui::testing::CreateHeadlessContext({1920.0f, 1080.0f});
    ui::LoadFonts();
    ui::ApplyTheme();
    ComposerScreenState screen;
    screen.step = static_cast<int32_t>(state.range(0));
    mission::ScenarioDescription draft = FullDraft();
    draft.selectedBody = screen.step == screens::composer::ComposerStep_Vehicles ? 3 : 0;
    auto frame = [&] {
        ImGui::NewFrame();
        screens::composer::DrawScenarioComposer(screen, nullptr, draft);
        ImGui::Render();
        for (ImTextureData* texture : ImGui::GetPlatformIO().Textures) {
            if (texture->Status == ImTextureStatus_WantCreate || texture->Status == ImTextureStatus_WantUpdates) {
                texture->SetTexID(static_cast<ImTextureID>(1));
                texture->SetStatus(ImTextureStatus_OK);
            }
        }
    };
    for (int i = 0; i < 3; ++i) frame();  // glyphs rasterised, heights measured
    for (auto _ : state) frame();
    ImGui::DestroyContext();
}
BENCHMARK(ComposerFrame)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
