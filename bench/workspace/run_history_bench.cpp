// One frame of the run history window (Iteration Workflow) maximised in a 1600 × 900 interface frame
// (no GL: the draw lists are built and thrown away), over a history of 100 and of 100,000 kept runs:
// the list draws the cards in view only, so the frame costs the same either way. The vertices of the
// list's own draw list are counted as ImGui made them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include <imgui.h>
#include <imgui_internal.h>

#include "files/run_store.h"
#include "tests/workspace/headless_ui.h"
#include "workspace/core/workspace_actions.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/run_history_window.h"

namespace {

using namespace tavrin;
using namespace tavrin::workspace;

// `count` kept runs flown with version 1, the sequence edited since (version 2): every card is stale.
void KeepRuns(files::RunStore& store, int64_t count) {
    engine::core::SequenceStep step{};
    step.start = 60.0;
    files::ResetRunStoreInMemory(store, {step});
    store.runs.resize(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        files::RunRecord& run = store.runs[static_cast<size_t>(i)];
        run.number = static_cast<int32_t>(i + 1);
        run.version = 1;
        run.status = files::RunStatus_Complete;
        run.duration = 900.0;
        run.maxSpeed = 7790.0;
    }
    step.start = 120.0;
    files::EnsureSequenceVersion(store, {step});
    files::BeginRun(store);
}

int ListVertices() {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (window->Active && std::strstr(window->Name, "##runs_history") != nullptr) return window->DrawList->VtxBuffer.Size;
    return -1;
}

void BM_RunHistoryWindowFrame(benchmark::State& state) {
    files::RunStore store;
    KeepRuns(store, state.range(0));
    const auto snapshot = std::make_unique<WorkspaceSnapshot>();
    snapshot->runStore = &store;
    auto ui = std::make_unique<WorkspaceUiState>(MakeDefaultWorkspaceUiState());
    SetToolWindowOpen(*ui, ToolWindow_IterationWorkflow, true);
    ui->maximisedWindow = ToolWindow_IterationWorkflow;
    ui->mainAreaX = 0.0f;
    ui->mainAreaY = 90.0f;
    ui->mainAreaWidth = 1600.0f;
    ui->mainAreaHeight = 780.0f;
    ui->selectedRun = static_cast<int32_t>(state.range(0) / 2);
    ActionQueue queue{};
    bench::HeadlessUi headless;
    ToolWindowContext context{snapshot.get(), ui.get(), &queue, 0.0f, 90.0f, 1600.0f, 780.0f, 1600.0f, 900.0f,
                              nullptr, nullptr};
    int vertices = 0;
    for (auto _ : state) {
        ImGui::NewFrame();
        queue = ActionQueue{};
        DrawRunHistoryWindow(context);
        vertices = ListVertices();
        ImGui::EndFrame();
    }
    state.counters["runs"] = static_cast<double>(store.runs.size());
    state.counters["list_vertices"] = vertices;
}
BENCHMARK(BM_RunHistoryWindowFrame)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace
