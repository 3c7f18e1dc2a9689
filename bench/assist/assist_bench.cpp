// Mission Assist's per-frame work (context from the snapshot, the pump's poll) and what one request
// costs to write and read (system text, tools, a provider reply with tool calls).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/resource.h>

#include "assist/assist_prompt.h"
#include "assist/assist_pump.h"
#include "assist/provider_format.h"
#include "workspace/core/snapshot.h"

namespace tavrin::assist {
namespace {

std::unique_ptr<workspace::WorkspaceSnapshot> FullSnapshot() {
    auto snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
    std::memset(snapshot.get(), 0, sizeof *snapshot);
    std::strcpy(snapshot->missionName, "Benchmark Mission");
    snapshot->objectCount = workspace::kMaxObjectRows;
    for (int i = 0; i < workspace::kMaxObjectRows; ++i) {
        workspace::WorkspaceObjectRow& row = snapshot->objects[i];
        row.id = i < 4 ? (workspace::kWorkspaceObjectIdBit | (i + 1)) : static_cast<uint64_t>(i);
        row.category = 2 + i % 3;
        std::snprintf(row.name, sizeof row.name, "Body %d", i);
        row.propulsion = i == 40;
    }
    snapshot->stepCount = workspace::kMaxTimelineSteps;
    for (int i = 0; i < workspace::kMaxTimelineSteps; ++i)
        std::snprintf(snapshot->steps[i].title, sizeof snapshot->steps[i].title, "Step %d", i);
    snapshot->j2Enabled = snapshot->dragEnabled = snapshot->engineOn = true;
    return snapshot;
}

void BM_BuildAssistContext(benchmark::State& state) {
    auto snapshot = FullSnapshot();
    AssistContext context;
    for (auto _ : state) {
        BuildAssistContext(*snapshot, context);
        benchmark::DoNotOptimize(context.objectCount);
    }
}
BENCHMARK(BM_BuildAssistContext);

void BM_SystemTextAndTools(benchmark::State& state) {
    auto snapshot = FullSnapshot();
    AssistContext context;
    BuildAssistContext(*snapshot, context);
    const AssistPolicy policy{};
    for (auto _ : state) {
        std::string system = AssistSystemPrompt(policy) + "\n" + BuildMissionContext(context);
        std::string tools = BuildToolDefinitions(AssistProvider_Anthropic, policy);
        benchmark::DoNotOptimize(system.size() + tools.size());
    }
}
BENCHMARK(BM_SystemTextAndTools);

void BM_ParseReplyWithToolCalls(benchmark::State& state) {
    std::string body = R"({"content":[{"type":"text","text":"Here is a plan with eight steps."})";
    for (int i = 0; i < 8; ++i)
        body += R"(,{"type":"tool_use","id":"toolu_)" + std::to_string(i) +
                R"(","name":"add_sequence_step","input":{"start_time_seconds":)" + std::to_string(60 * i) +
                R"(,"duration_seconds":30,"attitude":"prograde","engine_on":true,"throttle":1,"label":"Burn"}})";
    body += R"(],"stop_reason":"tool_use"})";
    AssistConfig config;
    config.provider = AssistProvider_Anthropic;
    for (auto _ : state) {
        ProviderReply reply;
        benchmark::DoNotOptimize(ParseAssistReply(config, body, reply));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_ParseReplyWithToolCalls);

// Peak memory of an 8 MiB reply, the most the HTTP client takes: one whose tool input is packed with
// empty arrays (refused by the JSON reader's budget), and one of plain text. Reports the process's
// peak resident set (`peakMiB`); run one case at a time for its own figure. The reader must stay under
// ten times the reply's size plus 50 MB.
void PeakReplyCase(benchmark::State& state, const std::string& open, const char* unit, const std::string& close) {
    std::string body = open;
    while (body.size() + std::strlen(unit) + close.size() <= size_t{8} << 20) body += unit;
    body += close;
    AssistConfig config;
    config.provider = AssistProvider_Anthropic;
    for (auto _ : state) {
        ProviderReply reply;
        benchmark::DoNotOptimize(ParseAssistReply(config, body, reply));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["replyMiB"] = static_cast<double>(body.size()) / (1 << 20);
    state.counters["peakMiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_PeakReplyOfEmptyArrays(benchmark::State& state) {
    PeakReplyCase(state, R"({"content":[{"type":"tool_use","id":"t","name":"add_sequence_step","input":{"a":[[])",
                  ",[]", "]}}]}");
}
BENCHMARK(BM_PeakReplyOfEmptyArrays)->Iterations(1);

void BM_PeakReplyOfText(benchmark::State& state) {
    PeakReplyCase(state, R"({"content":[{"type":"text","text":")", "All systems nominal. ", "\"}]}");
}
BENCHMARK(BM_PeakReplyOfText)->Iterations(1);

}  // namespace
}  // namespace tavrin::assist
