// Who each run is (RunRecord::identity), by which windows sharing a runs file tell their runs apart.
// A new run gets random digits (MakeRunIdentity); a record read without one gets one made from its
// text (RunIdentityOfOldRecord); a record whose identity a record before it already has (a file
// edited by hand) is another run and gets one of its own, so every window reading the file gives
// every record the same identity.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "files/run_store.h"

namespace tavrin::files {

// The identities given while reading one file, in file order.
struct RunIdentitiesRead {
    std::map<std::string, int32_t> sameText;                // old records (no "id") by their text
    std::unordered_set<std::string> given;
    std::unordered_map<std::string, int32_t> nextCopy;      // the copy number to try next, by base identity
};

// Gives `run` (just read) its identity: made from its text when it has none; when a record before it
// has the same, "<base>-2", "-3", ... (the first free, the base being the part before any "-"), found
// in one pass over the file however many copies it holds.
void IdentifyRunRead(RunIdentitiesRead& read, RunRecord& run);

// The identities of `runs`, in order (what RunStore::runsOnDisk keeps).
std::vector<std::string> RunIdentities(const std::vector<RunRecord>& runs);

}  // namespace tavrin::files
