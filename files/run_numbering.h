// How runs and sequence versions are numbered: each number once, 1 to kMostRunNumber, the next after
// the highest. Numbers a file holds that the program never gives, or gives twice, are renumbered after
// the last when read, in file order, and what referred to a renumbered version follows it.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "files/json.h"
#include "files/run_store.h"

namespace tavrin::files {

// The number after `highest`; once that would pass kMostRunNumber, the first one not `taken` (any set
// of numbers with count(): the merge keeps a hash set).
template <typename Numbers>
int32_t NumberAfter(int32_t highest, const Numbers& taken) {
    if (highest < kMostRunNumber) return highest < 0 ? 1 : highest + 1;
    // Every number up to the last one given: the first free one (there are far more than a file holds).
    int32_t number = 1;
    while (taken.count(number) != 0) ++number;
    return number;
}
// The next number for a set of numbers in use: NumberAfter its highest.
int32_t NextFreeNumber(const std::set<int32_t>& taken);

// True for a whole number 1 to kMostRunNumber, as the program numbers.
bool IsProgramNumber(const JsonValue* number);

// Numbers given while reading: each record keeps its number when the program could have given it and
// no record before it has it; the others are renumbered after the last once all are read.
struct NumberingRead {
    std::set<int32_t> taken;
    std::vector<size_t> renumber;   // indexes of the records still to number, in file order
};
// Notes record `index` read with `number` (its member in the file); true when it keeps it.
bool KeepNumberRead(NumberingRead& numbering, size_t index, const JsonValue* member, int32_t number);
// The numbers of the records not kept, in file order: `assign(index, number)` for each.
template <typename Assign>
void RenumberRead(NumberingRead& numbering, Assign assign) {
    for (const size_t index : numbering.renumber) {
        const int32_t number = NextFreeNumber(numbering.taken);
        numbering.taken.insert(number);
        assign(index, number);
    }
}

// Sequence versions as read (the caller leaves out those numbered below 1): a number above
// kMostRunNumber, or one a version before it holds, is renumbered after the last, never to a number a
// run names (`runsName`: a run may name a version that was not kept). Returns old number -> new number
// of the first version that had each number: the runs that name it follow it.
std::map<int32_t, int32_t> RenumberVersionsRead(std::vector<SequenceVersion>& versions, const std::set<int32_t>& runsName);

// A run's version after RenumberVersionsRead: the number its version has now.
int32_t VersionNumberNow(const std::map<int32_t, int32_t>& renumbered, int32_t number);

}  // namespace tavrin::files
