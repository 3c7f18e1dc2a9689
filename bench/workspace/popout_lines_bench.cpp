// A settings file of thousands of pop-out lines, through each call the window's thread makes for them:
// the start read (every line handed to the layout's reader, then the file noted), the merge of the file
// before a save, the section's text, and the note of the file at the save's landing. The window was
// started from the file, so every line is its own: sixteen in its slots, the rest kept without one.
// Each should grow with the number of lines, not with its square. A frame's look for kept charts of
// the mission on screen (here one with none) is timed too: it runs every frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "workspace/core/layout_settings.h"
#include "workspace/core/ui_state.h"

namespace {

using namespace tavrin::workspace;

// A settings text of `count` pop-out lines, of bodies 1.. of a mission kept in a file.
std::string PopoutFile(int64_t count) {
    std::string text = std::string("[") + kLayoutSettingsTypeName + "][Layout]\nExplorer=1\n";
    char line[160];
    for (int64_t n = 0; n < count; ++n) {
        std::snprintf(line, sizeof line, "Popout=%s:%lld:Craft %lld:Long Mission:/home/engineer/missions/long.json\n",
                      ChannelKey(static_cast<int32_t>(n % kTelemetryChannelCount)),
                      static_cast<long long>(n / kTelemetryChannelCount + 1), static_cast<long long>(n));
        text += line;
    }
    return text + "\n";
}

// A window's interface context with its layout registered, started from `text`.
struct Window {
    ImGuiContext* context = ImGui::CreateContext();
    std::unique_ptr<WorkspaceUiState> ui = std::make_unique<WorkspaceUiState>(MakeDefaultWorkspaceUiState());
    explicit Window(const std::string& text) {
        ImGui::SetCurrentContext(context);
        ImGui::GetIO().IniFilename = nullptr;
        RegisterLayoutSettings(*ui);
        ImGui::LoadIniSettingsFromMemory(text.c_str(), text.size());
        NoteLayoutSettingsOnDisk(text);
    }
    ~Window() { ImGui::DestroyContext(context); }
};

enum Call { Call_StartRead = 0, Call_Merge = 1, Call_Text = 2, Call_Note = 3, Call_Frame = 4 };

void BM_PopoutLines(benchmark::State& bench) {
    const Call call = static_cast<Call>(bench.range(0));
    const std::string text = PopoutFile(bench.range(1));
    std::unique_ptr<Window> window = call == Call_StartRead ? nullptr : std::make_unique<Window>(text);
    std::string problem;
    for (auto _ : bench) {
        switch (call) {
        case Call_StartRead: {
            bench.PauseTiming();
            window.reset();
            bench.ResumeTiming();
            window = std::make_unique<Window>(text);
            break;
        }
        case Call_Merge: TakeInLayoutFromSettings(text, problem); break;
        case Call_Text: {
            size_t size = 0;
            benchmark::DoNotOptimize(ImGui::SaveIniSettingsToMemory(&size));
            break;
        }
        case Call_Note: NoteLayoutSettingsOnDisk(text); break;
        case Call_Frame: TakeUpKeptPopouts(*window->ui, PopoutMission("Short Mission", "/home/engineer/short.json")); break;
        }
    }
    static const char* const kNames[] = {"start read", "merge", "text", "note", "frame"};
    bench.SetLabel(kNames[call]);
}
BENCHMARK(BM_PopoutLines)
    ->ArgsProduct({{Call_StartRead, Call_Merge, Call_Text, Call_Note}, {1000, 8000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PopoutLines)->ArgsProduct({{Call_Frame}, {1000, 8000}})->Unit(benchmark::kMicrosecond);

}  // namespace
