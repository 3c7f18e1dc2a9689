#include "files/run_numbering.h"

#include <cmath>

namespace tavrin::files {

int32_t NextFreeNumber(const std::set<int32_t>& taken) { return NumberAfter(taken.empty() ? 0 : *taken.rbegin(), taken); }

bool IsProgramNumber(const JsonValue* number) {
    if (number == nullptr || number->type != JsonType_Number || !std::isfinite(number->number)) return false;
    return number->number >= 1 && number->number <= kMostRunNumber && std::trunc(number->number) == number->number;
}

bool KeepNumberRead(NumberingRead& numbering, size_t index, const JsonValue* member, int32_t number) {
    const bool keeps = IsProgramNumber(member) && numbering.taken.insert(number).second;
    if (!keeps) numbering.renumber.push_back(index);
    return keeps;
}

std::map<int32_t, int32_t> RenumberVersionsRead(std::vector<SequenceVersion>& versions, const std::set<int32_t>& runsName) {
    std::map<int32_t, int32_t> renumbered;
    std::set<int32_t> taken;
    std::vector<size_t> later;
    for (size_t i = 0; i < versions.size(); ++i) {
        const int32_t number = versions[i].number;
        if (number <= kMostRunNumber && taken.insert(number).second) renumbered.emplace(number, number);
        else later.push_back(i);
    }
    std::set<int32_t> avoid = taken;
    for (const int32_t number : runsName)
        if (number >= 1 && number <= kMostRunNumber) avoid.insert(number);
    for (const size_t i : later) {
        const int32_t number = NextFreeNumber(avoid);
        avoid.insert(number);
        renumbered.emplace(versions[i].number, number);  // the first version of a number keeps its runs
        versions[i].number = number;
    }
    return renumbered;
}

int32_t VersionNumberNow(const std::map<int32_t, int32_t>& renumbered, int32_t number) {
    const auto found = renumbered.find(number);
    return found == renumbered.end() ? number : found->second;
}

}  // namespace tavrin::files
