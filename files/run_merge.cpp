#include "files/run_merge.h"

#include "files/run_numbering.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tavrin::files {
namespace {

// The merged versions (disk's first, then the store's new ones) and the store's old number -> new number.
std::map<int32_t, int32_t> MergeVersions(RunStore& store, const RunStore& disk) {
    std::vector<SequenceVersion> merged = disk.versions;
    int32_t highest = 0;
    std::set<int32_t> taken;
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
    for (const VersionLeftOut& left : disk.versionsLeftOut)
        if (FindVersionLeftOut(store, left.number) == nullptr) store.versionsLeftOut.push_back(left);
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
    const std::map<int32_t, int32_t> versionNumbers = MergeVersions(store, disk);
    store.currentVersion = VersionNumberNow(versionNumbers, store.currentVersion);
    store.currentRun.version = VersionNumberNow(versionNumbers, store.currentRun.version);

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
        run.version = VersionNumberNow(versionNumbers, run.version);
        if (taken.count(run.number) != 0) run.number = NumberAfter(highest, taken);
        taken.insert(run.number);
        highest = std::max(highest, run.number);
        merged.push_back(std::move(run));
    }
    store.runs = std::move(merged);
    if (store.currentRun.number <= highest) store.currentRun.number = NumberAfter(highest, taken);
}

}  // namespace tavrin::files
