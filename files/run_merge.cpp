#include "files/run_merge.h"

#include "engine/core/text_field.h"
#include "files/run_numbering.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tavrin::files {
namespace {

// [SECTION] Versions by their steps

void MixHash(size_t& hash, size_t value) { hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2); }

// -0 and 0 are the same start; a not-a-number is never the same as anything, so any hash does.
size_t NumberHash(double value) { return std::hash<double>{}(value == 0.0 ? 0.0 : value); }

// Equal for steps SameSequenceSteps holds equal: a value a flag switches off is left out, as there.
size_t StepsHash(const std::vector<SequenceStep>& steps) {
    size_t hash = steps.size();
    for (const SequenceStep& step : steps) {
        MixHash(hash, NumberHash(step.start));
        MixHash(hash, step.hasDuration ? NumberHash(step.duration) + 1 : 0);
        MixHash(hash, step.setAttitude ? static_cast<size_t>(step.attitude) + 1 : 0);
        MixHash(hash, NumberHash(step.direction.x));
        MixHash(hash, NumberHash(step.direction.y));
        MixHash(hash, NumberHash(step.direction.z));
        MixHash(hash, step.setEngine ? (step.engineOn ? 2 : 1) : 0);
        MixHash(hash, step.setThrottle ? NumberHash(step.throttle) + 1 : 0);
        MixHash(hash, std::hash<std::string_view>{}(
                          std::string_view(step.label, engine::core::TextFieldLength(step.label, sizeof step.label))));
    }
    return hash;
}

// The versions on disk found by number and by steps, each the first in file order, as a search of
// the list would find it: a merge then costs the same for any number of versions.
struct DiskVersions {
    const std::vector<SequenceVersion>& versions;
    std::unordered_map<int32_t, size_t> byNumber;
    std::unordered_map<size_t, std::vector<size_t>> byStepsHash;

    explicit DiskVersions(const std::vector<SequenceVersion>& list) : versions(list) {
        byNumber.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            byNumber.try_emplace(list[i].number, i);
            byStepsHash[StepsHash(list[i].steps)].push_back(i);
        }
    }
    const SequenceVersion* WithNumber(int32_t number) const {
        const auto found = byNumber.find(number);
        return found == byNumber.end() ? nullptr : &versions[found->second];
    }
    const SequenceVersion* WithSteps(const std::vector<SequenceStep>& steps) const {
        const auto found = byStepsHash.find(StepsHash(steps));
        if (found == byStepsHash.end()) return nullptr;
        for (const size_t i : found->second)
            if (SameSequenceSteps(versions[i].steps, steps)) return &versions[i];
        return nullptr;
    }
};

// The merged versions (disk's first, then the store's new ones) and the store's old number -> new number.
std::map<int32_t, int32_t> MergeVersions(RunStore& store, const RunStore& disk) {
    const DiskVersions onDisk(disk.versions);
    std::vector<SequenceVersion> merged = disk.versions;
    int32_t highest = 0;
    std::unordered_set<int32_t> taken;
    for (const SequenceVersion& version : merged) {
        highest = std::max(highest, version.number);
        taken.insert(version.number);
    }
    // The numbers of the file's versions left out, and those its runs name, stay theirs: a version of
    // this window's given one would pass for the sequence those runs flew.
    const auto reserve = [&](int32_t number) {
        if (number < 1 || number > kMostRunNumber) return;
        highest = std::max(highest, number);
        taken.insert(number);
    };
    for (const VersionLeftOut& left : disk.versionsLeftOut) reserve(left.number);
    for (const RunRecord& run : disk.runs) reserve(run.version);
    std::unordered_set<int32_t> leftOutKept;
    for (const VersionLeftOut& left : store.versionsLeftOut) leftOutKept.insert(left.number);
    for (const VersionLeftOut& left : disk.versionsLeftOut)
        if (leftOutKept.insert(left.number).second) store.versionsLeftOut.push_back(left);
    std::map<int32_t, int32_t> renumbered;
    for (SequenceVersion& version : store.versions) {
        if (renumbered.count(version.number) != 0) continue;  // a duplicate number: the first one counts
        const SequenceVersion* same = onDisk.WithNumber(version.number);
        if (same == nullptr || !SameSequenceSteps(same->steps, version.steps)) same = onDisk.WithSteps(version.steps);
        if (same != nullptr) {
            renumbered[version.number] = same->number;
            continue;
        }
        int32_t number = version.number;
        if (taken.count(number) != 0) number = NumberAfter(highest, taken);
        renumbered[version.number] = number;
        taken.insert(number);
        highest = std::max(highest, number);
        merged.push_back({number, std::move(version.steps)});
    }
    store.versions = std::move(merged);
    return renumbered;
}

}  // namespace

void MergeRunsOnDisk(RunStore& store, const RunStore& disk) {
    std::map<int32_t, int32_t> versionNumbers = MergeVersions(store, disk);
    store.currentVersion = VersionNumberNow(versionNumbers, store.currentVersion);
    store.currentRun.version = VersionNumberNow(versionNumbers, store.currentRun.version);

    // Runs are matched by identity, never by their figures: two windows may finish runs of the same
    // figures in the same minute, and both are kept. One table marks each identity (it looks into the
    // texts where they are kept, the store's own only until its runs move below).
    enum : uint8_t { Mark_Seen = 1, Mark_Kept = 2, Mark_OnDisk = 4 };
    std::unordered_map<std::string_view, uint8_t> marks;
    marks.reserve(store.runsOnDisk.size() + store.runs.size() + disk.runs.size());
    for (const std::string& identity : store.runsOnDisk) marks[identity] |= Mark_Seen;
    for (const RunRecord& run : store.runs) marks[run.identity] |= Mark_Kept;
    std::vector<RunRecord> merged;
    // Room for the runs the frame archives before the next merge: appending them never moves the history.
    merged.reserve(disk.runs.size() + store.runs.size() + kRunsRoomAhead);
    std::unordered_set<int32_t> taken;
    taken.reserve(disk.runs.size() + store.runs.size());
    int32_t highest = 0;
    for (const RunRecord& run : disk.runs) {
        uint8_t& mark = marks[run.identity];
        const bool removedHere = (mark & Mark_Seen) != 0 && (mark & Mark_Kept) == 0;  // this window removed it
        mark |= Mark_OnDisk;
        if (removedHere) continue;
        merged.push_back(run);
        taken.insert(run.number);
        highest = std::max(highest, run.number);
    }
    // Decided before any run moves, so the table never looks into a text that moved.
    std::vector<uint8_t> added(store.runs.size(), 0);
    for (size_t i = 0; i < store.runs.size(); ++i) {
        const uint8_t mark = marks[store.runs[i].identity];
        // Already there, or another window removed it.
        added[i] = (mark & (Mark_OnDisk | Mark_Seen)) == 0 ? 1 : 0;
    }
    for (size_t i = 0; i < store.runs.size(); ++i) {
        if (added[i] == 0) continue;
        RunRecord& run = store.runs[i];
        run.version = VersionNumberNow(versionNumbers, run.version);
        if (taken.count(run.number) != 0) run.number = NumberAfter(highest, taken);
        taken.insert(run.number);
        highest = std::max(highest, run.number);
        merged.push_back(std::move(run));
    }
    store.runs = std::move(merged);
    CountRunVersions(store);
    if (store.currentRun.number <= highest) store.currentRun.number = NumberAfter(highest, taken);
    store.versionsRenumbered = std::move(versionNumbers);
}

}  // namespace tavrin::files
