// Reading the settings file at start-up and writing it at close, for hand-made files of many small
// sections at 2 MB and at the 16 MB the reader takes: the library would find each section's earlier
// entry by walking all it holds, so these are the files whose reading grew with the square of their
// size. Each iteration reads into a fresh context, as a start does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "files/whole_file.h"
#include "tests/ui/settings_handler_of_test.h"
#include "ui/settings_file.h"

namespace {

namespace fs = std::filesystem;
using tavrin::ui::LoadSettingsFile;
using tavrin::ui::WriteSettingsFile;

enum Kind { Kind_Windows = 0, Kind_WideTables = 1, Kind_Tables = 2, Kind_DockNodes = 3, Kind_OwnLines = 4 };

// A section of the program's own kind, read line by line: its lines all go on to it.
int g_ownLines = 0;
void* OpenOwn(ImGuiContext*, ImGuiSettingsHandler*, const char*) { return &g_ownLines; }
void ReadOwn(ImGuiContext*, ImGuiSettingsHandler*, void*, const char*) { ++g_ownLines; }
void WriteOwn(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    out->appendf("[%s][Data]\nLines=%d\n\n", handler->TypeName, g_ownLines);
}

std::string Section(Kind kind, int n) {
    char text[128];
    switch (kind) {
    case Kind_Windows: std::snprintf(text, sizeof text, "[Window][Panel %d]\nPos=%d,40\nSize=320,240\n\n", n, n % 900); break;
    case Kind_WideTables: std::snprintf(text, sizeof text, "[Table][0x%08X,512]\nColumn 0 Visible=1\n\n", n + 1); break;
    case Kind_Tables: std::snprintf(text, sizeof text, "[Table][0x%08X,4]\nColumn 0  Width=80\n\n", n + 1); break;
    case Kind_DockNodes:
        std::snprintf(text, sizeof text, "%sDockNode ID=0x%08X Pos=10,10 Size=200,200\n", n == 0 ? "[Docking][Data]\n" : "",
                      static_cast<unsigned>(n + 1) * 2654435761u);
        break;
    case Kind_OwnLines: std::snprintf(text, sizeof text, "%sLine=%d\n", n == 0 ? "[BenchOwn][Data]\n" : "", n); break;
    }
    return text;
}

// A file of `bytes` (a little under) of sections of one kind.
fs::path MakeFile(Kind kind, uint64_t bytes) {
    const fs::path path = fs::temp_directory_path() / ("tavrin-settings-bench-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(kind) + "-" + std::to_string(bytes) + ".ini");
    std::string text;
    for (int n = 0;; ++n) {
        const std::string section = Section(kind, n);
        if (text.size() + section.size() > bytes) break;
        text += section;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

ImGuiContext* NewContext() {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    if (std::getenv("TAVRIN_BENCH_DOCKING") != nullptr) io.ConfigFlags |= ImGuiConfigFlags_DockingEnable;
    tavrin::ui::testing::AddSettingsHandlerOfTest("BenchOwn", OpenOwn, ReadOwn, WriteOwn);
    return context;
}

uint64_t BytesOf(int64_t megabytes) {
    return megabytes == 16 ? tavrin::files::kMaxSettingsFileBytes : static_cast<uint64_t>(megabytes) << 20;
}

void BM_ReadSettingsFile(benchmark::State& bench) {
    const Kind kind = static_cast<Kind>(bench.range(0));
    const fs::path path = MakeFile(kind, BytesOf(bench.range(1)));
    for (auto _ : bench) {
        bench.PauseTiming();
        ImGuiContext* context = NewContext();
        std::string problem;
        bench.ResumeTiming();
        const bool read = LoadSettingsFile(path.string(), problem);
        bench.PauseTiming();
        if (!read) bench.SkipWithError(problem.c_str());
        ImGui::DestroyContext(context);
        bench.ResumeTiming();
    }
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) * static_cast<int64_t>(fs::file_size(path)));
    fs::remove(path);
}

// The write at close, after the largest file of each kind was read: the merge reads the file again.
void BM_WriteAfterReadingSettingsFile(benchmark::State& bench) {
    const Kind kind = static_cast<Kind>(bench.range(0));
    const fs::path path = MakeFile(kind, BytesOf(bench.range(1)));
    const std::string original = path.string() + ".original";
    fs::copy_file(path, original, fs::copy_options::overwrite_existing);
    size_t writtenBytes = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        fs::copy_file(original, path, fs::copy_options::overwrite_existing);
        ImGuiContext* context = NewContext();
        std::string reason;
        if (!LoadSettingsFile(path.string(), reason)) bench.SkipWithError(reason.c_str());
        bench.ResumeTiming();
        const bool written = WriteSettingsFile(path.string(), reason);
        bench.PauseTiming();
        if (!written) bench.SkipWithError(reason.c_str());
        writtenBytes = fs::file_size(path);
        ImGui::DestroyContext(context);
        bench.ResumeTiming();
    }
    bench.counters["written_bytes"] = static_cast<double>(writtenBytes);
    fs::remove(path);
    fs::remove(original);
    fs::remove(path.string() + ".lock");
}

void Sizes(benchmark::internal::Benchmark* bench) {
    for (int kind = Kind_Windows; kind <= Kind_OwnLines; ++kind)
        for (int megabytes : {2, 16}) bench->Args({kind, megabytes});
    bench->ArgNames({"kind", "MB"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReadSettingsFile)->Apply(Sizes);
BENCHMARK(BM_WriteAfterReadingSettingsFile)->Apply(Sizes);

}  // namespace
