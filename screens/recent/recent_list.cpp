// The recent list's own operations: clearing, pushing to the front with
// de-duplication, removing, and adding for a template or a scenario file.
#include "screens/recent/recent_missions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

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

void FoldSameRecentMissions(LauncherState& state) {
    state.entryCount = std::clamp(state.entryCount, 0, kMaxRecentMissions);
    for (int32_t i = 0; i < state.entryCount; ++i) {
        for (int32_t j = state.entryCount - 1; j > i; --j) {
            if (!IsSameRecentMission(state.entries[i], state.entries[j])) continue;
            // The newer copy stands in the earlier one's place; on a tie the one listed first stays.
            if (state.entries[j].time > state.entries[i].time) state.entries[i] = state.entries[j];
            RemoveRecentMission(state, j);
        }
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
