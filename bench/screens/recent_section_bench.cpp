// The recent list's settings section: writing a full list of twelve entries
// and reading it back line by line, as the settings library does at every save
// and at start-up.
#include <benchmark/benchmark.h>

#include <cstring>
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

}  // namespace
