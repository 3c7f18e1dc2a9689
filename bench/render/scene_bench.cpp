// Frames of the Earth-and-Moon scene at 1280 x 720 on the GL driver at hand (Mesa llvmpipe under
// Xvfb in CI), and the CPU time of the renderer's own per-frame work without the GPU: the shadow
// fit, the terrain plan and the camera.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_render
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "render/gl/shadow_pass.h"
#include "render/image/texture_loader.h"
#include "render/scene/renderer.h"
#include "render/scene/uv_sphere.h"
#include "tests/render/earth_moon_scene.h"
#include "tests/render/gl_test_context.h"

using namespace tavrin::render;
using namespace tavrin::render::testing;

static void EarthMoonFrame1280x720(benchmark::State& state) {
    constexpr int kWidth = 1280, kHeight = 720;
    GlTestContext context(kWidth, kHeight);
    if (!context.ok()) {
        state.SkipWithError("no GL 3.3 context (run under Xvfb)");
        return;
    }
    Renderer* renderer = CreateRenderer();
    auto scene = MakeEarthMoonScene();
    const CameraView camera = EarthMoonCamera(static_cast<float>(kWidth) / kHeight);
    DrawScene(renderer, *scene, camera, kWidth, kHeight, nullptr);  // the first frame asks for the textures
    WaitForRendererTextures(renderer);
    DrawScene(renderer, *scene, camera, kWidth, kHeight, nullptr);  // and this one uploads them
    glFinish();
    for (auto _ : state) {
        DrawScene(renderer, *scene, camera, kWidth, kHeight, nullptr);
        glFinish();  // count the GPU's work, not just the submission
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    DestroyRenderer(renderer);
}
BENCHMARK(EarthMoonFrame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

// The CPU side of a frame that needs no GL: light fit, terrain patch plan of a close-up body, camera.
static void RendererCpuWorkPerFrame(benchmark::State& state) {
    auto scene = MakeEarthMoonScene();
    scene->bodies[0].terrainStacks = 4096;
    scene->bodies[0].terrainSlices = 8192;
    CameraController controller;
    InitCameraController(controller, 0, 0, 0, 6.6f);
    std::vector<TerrainStrip> patches;
    float lightViewProjection[16];
    for (auto _ : state) {
        const CameraView camera = ComputeCameraView(controller, 16.0f / 9.0f, 60.0f, 1e6);
        ComputeLightViewProjection(*scene, lightViewProjection);
        const TerrainTileStats stats = PlanTerrainTiles(scene->bodies[0], camera, 4096, 8192, patches);
        benchmark::DoNotOptimize(stats);
        benchmark::DoNotOptimize(lightViewProjection);
    }
}
BENCHMARK(RendererCpuWorkPerFrame)->Unit(benchmark::kMicrosecond);

// A mission's first textured frame of the Earth-and-Moon scene: a new renderer reads every texture
// beside the frame (decode, fit), uploads them with mipmaps, then draws. The frames before it draw
// untextured; this is the wait between choosing a mission and seeing it whole.
static void EarthMoonFirstFrame1280x720(benchmark::State& state) {
    constexpr int kWidth = 1280, kHeight = 720;
    GlTestContext context(kWidth, kHeight);
    if (!context.ok()) {
        state.SkipWithError("no GL 3.3 context (run under Xvfb)");
        return;
    }
    auto scene = MakeEarthMoonScene();
    const CameraView camera = EarthMoonCamera(static_cast<float>(kWidth) / kHeight);
    for (auto _ : state) {
        Renderer* renderer = CreateRenderer();
        DrawScene(renderer, *scene, camera, kWidth, kHeight, nullptr);
        WaitForRendererTextures(renderer);
        DrawScene(renderer, *scene, camera, kWidth, kHeight, nullptr);
        glFinish();
        DestroyRenderer(renderer);
    }
}
BENCHMARK(EarthMoonFirstFrame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One texture of the Earth-and-Moon scene from file to GL, as the scene asks for it.
static void SceneTextureLoad(benchmark::State& state, const char* path, bool mipmaps, int32_t limit) {
    GlTestContext context(64, 64);
    if (!context.ok()) {
        state.SkipWithError("no GL 3.3 context (run under Xvfb)");
        return;
    }
    for (auto _ : state) {
        uint32_t texture = LoadTextureFile(path, mipmaps, limit);
        glFinish();
        if (texture == 0) state.SkipWithError("texture missing: run tools/setup.sh");
        glDeleteTextures(1, &texture);
    }
}
BENCHMARK_CAPTURE(SceneTextureLoad, earth_albedo, "assets/textures/earth/earthmap5k.png", true, 0)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(SceneTextureLoad, earth_albedo_launcher_2048, "assets/textures/earth/earthmap5k.png", true, 2048)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(SceneTextureLoad, earth_normal, "assets/textures/earth/earth-normal-8k.png", true, 0)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(SceneTextureLoad, earth_night, "assets/textures/earth/earthlights4k.png", false, 4096)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(SceneTextureLoad, earth_night_launcher_2048, "assets/textures/earth/earthlights4k.png", true, 2048)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(SceneTextureLoad, moon_albedo, "assets/textures/moon/moon.jpg", true, 0)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(SceneTextureLoad, moon_normal, "assets/textures/moon/moon-normal-2k.png", true, 0)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
