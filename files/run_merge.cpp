#include "files/run_merge.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tavrin::files {
namespace {

int32_t NextNumber(int32_t highest) { return highest == INT32_MAX ? INT32_MAX : highest + 1; }

// The number after the highest run, or the first free one when that is the last the program gives.
int32_t NextNumber(int32_t highest, const std::set<int32_t>& taken) {
    if (highest < kMostRunNumber) return highest + 1;
    int32_t number = 1;
    while (taken.count(number) != 0) ++number;
    return number;
}

bool HasVersionNumber(const std::vector<SequenceVersion>& versions, int32_t number) {
    return std::any_of(versions.begin(), versions.end(), [number](const SequenceVersion& v) { return v.number == number; });
}

// The merged versions (disk's first, then the store's new ones) and the store's old number -> new number.
std::map<int32_t, int32_t> MergeVersions(RunStore& store, const RunStore& disk) {
    std::vector<SequenceVersion> merged = disk.versions;
    int32_t highest = 0;
    for (const SequenceVersion& version : merged) highest = std::max(highest, version.number);
    std::map<int32_t, int32_t> renumbered;
    for (SequenceVersion& version : store.versions) {
        if (renumbered.count(version.number) != 0) continue;  // a duplicate number: the first one counts
        const SequenceVersion* same = FindSequenceVersion(disk, version.number);
        if (same == nullptr || !SameSequenceSteps(same->steps, version.steps)) {
            same = nullptr;
            for (const SequenceVersion& onDisk : disk.versions) {
                if (SameSequenceSteps(onDisk.steps, version.steps)) {
                    same = &onDisk;
                    break;
                }
            }
        }
        if (same != nullptr) {
            renumbered[version.number] = same->number;
            continue;
        }
        int32_t number = version.number;
        if (HasVersionNumber(merged, number)) number = NextNumber(highest);
        renumbered[version.number] = number;
        highest = std::max(highest, number);
        merged.push_back({number, std::move(version.steps)});
    }
    store.versions = std::move(merged);
    return renumbered;
}

int32_t Renumbered(const std::map<int32_t, int32_t>& renumbered, int32_t number) {
    const auto found = renumbered.find(number);
    return found == renumbered.end() ? number : found->second;
}

}  // namespace

void MergeRunsOnDisk(RunStore& store, const RunStore& disk) {
    const std::map<int32_t, int32_t> versionNumbers = MergeVersions(store, disk);
    store.currentVersion = Renumbered(versionNumbers, store.currentVersion);
    store.currentRun.version = Renumbered(versionNumbers, store.currentRun.version);

    // Runs are matched by identity, never by their figures: two windows may finish runs of the same
    // figures in the same minute, and both are kept.
    const std::set<std::string> seen(store.runsOnDisk.begin(), store.runsOnDisk.end());
    std::set<std::string> kept;
    for (const RunRecord& run : store.runs) kept.insert(run.identity);
    std::set<std::string> onDisk;
    std::vector<RunRecord> merged;
    int32_t highest = 0;
    for (const RunRecord& run : disk.runs) {
        onDisk.insert(run.identity);
        if (seen.count(run.identity) != 0 && kept.count(run.identity) == 0) continue;  // this window removed it
        merged.push_back(run);
        highest = std::max(highest, run.number);
    }
    std::set<int32_t> taken;
    for (const RunRecord& run : merged) taken.insert(run.number);
    for (RunRecord& run : store.runs) {
        if (onDisk.count(run.identity) != 0) continue;                  // already there
        if (seen.count(run.identity) != 0) continue;                    // another window removed it
        run.version = Renumbered(versionNumbers, run.version);
        if (taken.count(run.number) != 0) run.number = NextNumber(highest, taken);
        taken.insert(run.number);
        highest = std::max(highest, run.number);
        merged.push_back(std::move(run));
    }
    store.runs = std::move(merged);
    if (store.currentRun.number <= highest) store.currentRun.number = NextNumber(highest, taken);
}

}  // namespace tavrin::files
