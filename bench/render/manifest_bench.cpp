// Model manifests of many parts: parts read per second at 10,000 and at 40,000 parts. Loading grows
// with the total size of the parts, so the two rates should come out about equal.
//   build/bin/bench_render --benchmark_filter=ManifestParts
#include <benchmark/benchmark.h>

#include <string>

#include "render/model/mesh_asset.h"
#include "tests/render/model_fixtures.h"

using namespace tavrin::render;
using namespace tavrin::render::testing;

static void ManifestParts(benchmark::State& state) {
    const int64_t parts = state.range(0);
    TempFolder folder("manifest_bench");
    folder.Write("part.stl", MakeStl({{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {{0, 0, 1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}}));
    std::string text;
    for (int64_t i = 0; i < parts; ++i) text += "part part.stl\n";
    const std::string manifest = folder.WriteText("many.vqmodel", text);
    for (auto _ : state) {
        MeshData mesh;
        if (!LoadMeshAsset(manifest, mesh)) {
            state.SkipWithError("the manifest did not load");
            return;
        }
        benchmark::DoNotOptimize(mesh.submeshes.data());
    }
    state.counters["parts/s"] = benchmark::Counter(static_cast<double>(parts * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ManifestParts)->Arg(10'000)->Arg(40'000)->Unit(benchmark::kMillisecond)->UseRealTime();
