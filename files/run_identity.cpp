#include "files/run_identity.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/core/fnv_hash.h"

namespace tavrin::files {

std::string MakeRunIdentity() {
    unsigned char bytes[16] = {};
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) got += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR) break;
    }
    if (got < sizeof bytes) {
        // No random source: the clock to the nanosecond and the process still tell this window's runs
        // apart from another's.
        const uint64_t parts[2] = {
            static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                (uint64_t{static_cast<uint32_t>(::getpid())} << 32)};
        std::memcpy(bytes, parts, sizeof bytes);
    }
    char hex[33];
    for (size_t i = 0; i < sizeof bytes; ++i) std::snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
    return std::string(hex, 32);
}

std::string RunIdentityOfOldRecord(const std::string& objectText, int32_t sameBefore) {
    uint64_t hash = engine::core::kFnv1aStart;
    engine::core::AddFnv1a(hash, objectText.data(), objectText.size());
    char text[48];
    std::snprintf(text, sizeof text, "old%016llx", static_cast<unsigned long long>(hash));
    return sameBefore == 0 ? std::string(text) : std::string(text) + "-" + std::to_string(sameBefore + 1);
}

namespace {

// An "id" no window gives: longer than any, or with a byte a fixed field would cut it at.
bool IdentityGivenByNoWindow(const std::string& identity) {
    if (identity.size() > kMostReadRunIdentityBytes) return true;
    for (const char c : identity)
        if (static_cast<unsigned char>(c) < 32) return true;
    return false;
}

}  // namespace

void IdentifyRunRead(RunIdentitiesRead& read, RunRecord& run) {
    if (run.identity.empty()) {
        const std::string text = RunJsonLine(run);
        run.identity = RunIdentityOfOldRecord(text, read.sameText[text]++);
    } else if (IdentityGivenByNoWindow(run.identity)) {
        // Made from it, so every window reading the file gives the run the same; one made twice is
        // a copy below, like any identity repeated.
        uint64_t hash = engine::core::kFnv1aStart;
        engine::core::AddFnv1a(hash, run.identity.data(), run.identity.size());
        char text[32];
        std::snprintf(text, sizeof text, "read%016llx", static_cast<unsigned long long>(hash));
        run.identity = text;
    }
    if (read.given.count(run.identity) != 0) {
        // The identities given only grow, so the first free copy number of a base never goes down:
        // each base's search goes on from where its last one ended.
        const std::string base = run.identity.substr(0, run.identity.find('-'));
        int32_t& copy = read.nextCopy.try_emplace(base, 2).first->second;
        while (read.given.count(base + "-" + std::to_string(copy)) != 0) ++copy;
        run.identity = base + "-" + std::to_string(copy);
    }
    read.given.insert(run.identity);
}

std::vector<std::string> RunIdentities(const std::vector<RunRecord>& runs) {
    std::vector<std::string> identities;
    identities.reserve(runs.size());
    for (const RunRecord& run : runs) identities.push_back(run.identity);
    return identities;
}

int32_t FindRunNamed(const RunStore& store, const char* identity, int32_t near) {
    if (identity == nullptr || identity[0] == '\0') return -1;
    const std::string_view named(identity);
    const int64_t count = static_cast<int64_t>(store.runs.size());
    const int64_t from = std::clamp<int64_t>(near, 0, count > 0 ? count - 1 : 0);
    for (int64_t step = 0; step < count; ++step) {
        const int64_t before = from - step, after = from + step;
        if (before < 0 && after >= count) break;
        if (before >= 0 && store.runs[static_cast<size_t>(before)].identity == named) return static_cast<int32_t>(before);
        if (step > 0 && after < count && store.runs[static_cast<size_t>(after)].identity == named)
            return static_cast<int32_t>(after);
    }
    return -1;
}

}  // namespace tavrin::files
