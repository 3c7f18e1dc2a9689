// The recent list's settings section: writing a full list of twelve entries
// and reading it back line by line, as the settings library does at every save
// and at start-up.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "screens/recent/recent_missions.h"

namespace {

using namespace tavrin::screens;

LauncherState FullList() {
    LauncherState state;
    InitLauncherState(state);
    for (int i = 0; i < kMaxRecentMissions; ++i) {
        const std::string path = "/home/engineer/Documents/Tavrin OVL/Scenarios/mission_" + std::to_string(i) + ".json";
        AddRecentByPath(state, path.c_str(), "A mission with a name", std::string(150, 'a').c_str(), 3, 1765000000 + i);
        RecentMission& entry = state.entries[0];
        std::strcpy(entry.reportPath, "/home/engineer/Documents/Tavrin OVL/Reports/report.html");
        std::strcpy(entry.sessionPath, "/home/engineer/Documents/Tavrin OVL/Sessions/mission-0123abcd.session.json");
        entry.asLeftValid = 1;
        entry.asLeft.dated = 1;
        entry.asLeft.startJulianDate = 2461000.5;
        entry.asLeft.elapsedSeconds = 12345.678;
        std::strcpy(entry.asLeft.craftNames, "Probe, Relay, Tug");
        std::strcpy(entry.asLeft.origin, "Scenario Composer");
    }
    return state;
}

void BM_WriteRecentSection(benchmark::State& bench) {
    const LauncherState state = FullList();
    for (auto _ : bench) {
        std::string text;
        AppendRecentSection(state, "TavrinLauncher", text);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_WriteRecentSection);

void BM_ReadRecentSection(benchmark::State& bench) {
    std::string text;
    AppendRecentSection(FullList(), "TavrinLauncher", text);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '[') lines.push_back(line);
    LauncherState state;
    InitLauncherState(state);
    for (auto _ : bench) {
        bool continuation = false;
        OpenRecentSection(state, continuation, "Recent");
        for (const std::string& line : lines) ReadRecentLine(state, continuation, line.c_str());
        benchmark::DoNotOptimize(state.entryCount);
    }
}
BENCHMARK(BM_ReadRecentSection);

// A hand-made settings file of thousands of recent entries (the list keeps twelve), through what a save
// does with it on the window's thread: the file's list read and merged into the window's, then noted
// as the file's. It should grow with the number of lines, not with its square.
void BM_MergeManyRecentLines(benchmark::State& bench) {
    std::string text = "[TavrinLauncher][Recent]\n";
    for (int64_t i = 0; i < bench.range(0); ++i)
        text += "Mission=" + std::to_string(1765000000 + i) + "|1|-\nFile=/home/engineer/Scenarios/mission_" +
                std::to_string(i) + ".json\nName=A mission\n";
    text += "\n";
    const auto state = std::make_unique<LauncherState>(FullList());
    const auto disk = std::make_unique<LauncherState>();
    for (auto _ : bench) {
        int32_t leftOut = 0;
        ReadRecentFromSettingsText(text, *disk, leftOut);
        MergeRecentLists(*state, *disk, false);
        NoteRecentOnDisk(*state, text);
        benchmark::DoNotOptimize(state->entryCount);
    }
}
BENCHMARK(BM_MergeManyRecentLines)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
