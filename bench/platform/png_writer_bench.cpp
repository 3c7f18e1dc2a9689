// How long a window picture takes to encode and write: the developer capture and the workspace
// picture export write one full-HD frame on the main thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/png_writer.h"
#include "platform/text_convert.h"

namespace {

// A frame with smooth gradients and a few hard edges, like a workspace picture.
std::vector<uint8_t> MakeFrame(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            const bool panel = (x / 240 + y / 180) % 3 == 0;
            p[0] = panel ? 32 : static_cast<uint8_t>(x * 255 / width);
            p[1] = panel ? 36 : static_cast<uint8_t>(y * 255 / height);
            p[2] = static_cast<uint8_t>(128 + 100 * std::sin(x * 0.01 + y * 0.02));
            p[3] = 255;
        }
    }
    return rgba;
}

void BM_WritePngFullHd(benchmark::State& state) {
    const int width = 1920, height = 1080;
    const std::vector<uint8_t> frame = MakeFrame(width, height);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tavrin_bench_frame.png";
    char message[160];
    for (auto _ : state) {
        if (!tavrin::platform::WritePng(path, width, height, frame.data(), message, sizeof message))
            state.SkipWithError(message);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
    std::filesystem::remove(path);
}
BENCHMARK(BM_WritePngFullHd)->Unit(benchmark::kMillisecond);

void BM_Utf8ToWideAndBack(benchmark::State& state) {
    std::string text;
    while (text.size() < 4096) text += "/home/eng/Documents/Tavrin OVL/Berichte \xC3\xBC\xE6\x97\xA5\xF0\x9F\x9B\xB0/";
    for (auto _ : state) {
        const std::u16string wide = tavrin::platform::Utf8ToWide(text);
        benchmark::DoNotOptimize(tavrin::platform::WideToUtf8(wide));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToWideAndBack);

}  // namespace
