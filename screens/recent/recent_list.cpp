// The recent list's own operations: clearing, pushing to the front with
// de-duplication, removing, and adding for a template or a scenario file.
#include "screens/recent/recent_missions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/core/text_field.h"
#include "mission/templates.h"

namespace tavrin::screens {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text

using engine::core::CopyTextField;

void InitRecentMission(RecentMission& entry) { entry = RecentMission{}; }

void InitRecentMissions(RecentMission* entries, int32_t count) {
    for (int32_t i = 0; i < count; ++i) InitRecentMission(entries[i]);
}

void InitLauncherState(LauncherState& state) {
    state.pendingRequest = 0;
    InitRecentMissions(state.entries, kMaxRecentMissions);
    state.entryCount = 0;
    InitRecentMissions(state.onDisk, kMaxRecentMissions);
    state.onDiskCount = 0;
    state.sgp4ProofMetres = 0.0;
}

bool NormalRecentPath(const char* path, std::string& normal) {
    normal.clear();
    if (path == nullptr || path[0] == 0) return false;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return false;
    normal = absolute.lexically_normal().string();
    return !normal.empty();
}

bool KeepableRecentPath(const char* path, const char* what, std::string& normal) {
    if (!NormalRecentPath(path, normal)) return false;
    if (normal.size() < kRecentPathBytes) return true;
    std::fprintf(stderr, "[Launcher] The %s %s is not kept in the recent missions: its path of %zu bytes is longer "
                 "than the system can open again.\n", what, QuotedForSentence(normal).c_str(), normal.size());
    return false;
}

// File names on this system are byte strings: "A.json" and "a.json" are two files,
// so only the spelling of the path ("./", "..", doubled slashes) is evened out.
static bool SamePath(const char* a, const char* b) {
    std::string normalA, normalB;
    if (!NormalRecentPath(a, normalA) || !NormalRecentPath(b, normalB)) return std::strcmp(a, b) == 0;
    return normalA == normalB;
}

bool IsSameRecentMission(const RecentMission& stored, const RecentMission& incoming) {
    if (stored.scenarioPath[0] == 0 && incoming.scenarioPath[0] == 0)
        return std::strncmp(stored.key, incoming.key, sizeof stored.key) == 0;
    if (stored.scenarioPath[0] == 0) return false;
    return SamePath(stored.scenarioPath, incoming.scenarioPath);
}

static void CopyLaterFlight(RecentMission& into, const RecentMission& from) {
    into.laterFlightLeft = from.laterFlightLeft;
    into.laterFlightDated = from.laterFlightDated;
    into.laterFlightStartJulianDate = from.laterFlightStartJulianDate;
    into.laterFlightElapsedSeconds = from.laterFlightElapsedSeconds;
}

// What `from`, an older copy of the mission of `into`, holds that `into` lacks: its saved state (with
// the time it holds), its report, where it was left, its name and description.
static void TakeWhatTheCopyLacks(RecentMission& into, const RecentMission& from) {
    if (into.sessionPath[0] == 0 && from.sessionPath[0] != 0) {
        std::memcpy(into.sessionPath, from.sessionPath, sizeof into.sessionPath);
        into.stateTimeKnown = from.stateTimeKnown;
        into.stateElapsedSeconds = from.stateElapsedSeconds;
        // A later flight said beside a saved state goes with that state.
        if (!into.laterFlightLeft) CopyLaterFlight(into, from);
    }
    if (into.reportPath[0] == 0 && from.reportPath[0] != 0)
        std::memcpy(into.reportPath, from.reportPath, sizeof into.reportPath);
    if (!into.asLeftValid && from.asLeftValid) {
        into.asLeftValid = from.asLeftValid;
        into.asLeft = from.asLeft;
        // The saved state's time is written on the as-left line: one the copy kept stays its own.
        if (!into.stateTimeKnown && std::strcmp(into.sessionPath, from.sessionPath) == 0) {
            into.stateTimeKnown = from.stateTimeKnown;
            into.stateElapsedSeconds = from.stateElapsedSeconds;
        }
    }
    if (into.name[0] == 0) std::memcpy(into.name, from.name, sizeof into.name);
    if (into.about[0] == 0) std::memcpy(into.about, from.about, sizeof into.about);
}

void FoldSameRecentMissions(LauncherState& state) {
    state.entryCount = std::clamp(state.entryCount, 0, kMaxRecentMissions);
    for (int32_t i = 0; i < state.entryCount; ++i) {
        // The copies of this mission, newest first (on a tie, the one listed first).
        std::vector<int32_t> copies;
        for (int32_t j = i; j < state.entryCount; ++j)
            if (j == i || IsSameRecentMission(state.entries[i], state.entries[j])) copies.push_back(j);
        if (copies.size() < 2) continue;
        std::stable_sort(copies.begin(), copies.end(),
                         [&](int32_t a, int32_t b) { return state.entries[a].time > state.entries[b].time; });
        // The newest stands in the first copy's place, with what the older ones hold that it lacks,
        // the newer of them first.
        const auto folded = std::make_unique<RecentMission>(state.entries[copies[0]]);
        for (size_t k = 1; k < copies.size(); ++k) TakeWhatTheCopyLacks(*folded, state.entries[copies[k]]);
        state.entries[i] = *folded;
        std::sort(copies.begin(), copies.end());
        for (size_t k = copies.size() - 1; k >= 1; --k) RemoveRecentMission(state, copies[k]);
    }
}

void PushRecentMission(LauncherState& state, const RecentMission& entry) {
    state.entryCount = std::clamp(state.entryCount, 0, kMaxRecentMissions);
    RecentMission incoming = entry;  // the caller's entry may live inside the list
    int32_t match = -1;
    for (int32_t i = 0; i < state.entryCount && match < 0; ++i)
        if (IsSameRecentMission(state.entries[i], incoming)) match = i;
    if (match >= 0) {
        const RecentMission& stored = state.entries[match];
        std::memcpy(incoming.reportPath, stored.reportPath, sizeof incoming.reportPath);
        std::memcpy(incoming.sessionPath, stored.sessionPath, sizeof incoming.sessionPath);
        incoming.asLeftValid = stored.asLeftValid;
        incoming.asLeft = stored.asLeft;
        incoming.stateTimeKnown = stored.stateTimeKnown;
        incoming.stateElapsedSeconds = stored.stateElapsedSeconds;
        CopyLaterFlight(incoming, stored);
        for (int32_t i = match; i > 0; --i) state.entries[i] = state.entries[i - 1];
        state.entries[0] = incoming;
        return;
    }
    const int32_t kept = std::min(state.entryCount, kMaxRecentMissions - 1);
    for (int32_t i = kept; i > 0; --i) state.entries[i] = state.entries[i - 1];
    state.entries[0] = incoming;
    state.entryCount = std::min(state.entryCount + 1, kMaxRecentMissions);
}

void RemoveRecentMission(LauncherState& state, int32_t index) {
    if (index < 0 || index >= state.entryCount) return;
    for (int32_t i = index; i + 1 < state.entryCount; ++i) state.entries[i] = state.entries[i + 1];
    state.entryCount -= 1;
    InitRecentMission(state.entries[state.entryCount]);
}

void AddRecentByKey(LauncherState& state, const char* key, int64_t time) {
    if (key == nullptr || key[0] == 0) return;
    RecentMission entry{};
    CopyTextField(entry.key, sizeof entry.key, key);
    entry.time = time;
    PushRecentMission(state, entry);
}

void AddRecentByPath(LauncherState& state, const char* path, const char* name, const char* about, int32_t craftCount,
                     int64_t time) {
    std::string normal;
    if (!KeepableRecentPath(path, "scenario", normal)) return;
    RecentMission entry{};
    CopyTextField(entry.scenarioPath, sizeof entry.scenarioPath, normal.c_str());
    CopyTextField(entry.name, sizeof entry.name, name ? name : "");
    CopyTextField(entry.about, sizeof entry.about, about ? about : "");
    entry.craftCount = craftCount;
    entry.time = time;
    PushRecentMission(state, entry);
}

size_t FindTemplatePosition(const char* templateId) {
    const auto& templates = mission::ScenarioTemplates();
    if (templateId == nullptr) return templates.size();
    for (size_t i = 0; i < templates.size(); ++i)
        if (templates[i].id != nullptr && std::strcmp(templates[i].id, templateId) == 0) return i;
    return templates.size();
}

}  // namespace tavrin::screens
