// libFuzzer entry: TLE text import on arbitrary bytes, then every set it accepted through SGP4 at a
// few times around its epoch (element values no real catalogue holds reach the model this way).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tle/tle.h"
#include "tests/fuzz/fuzz_input.h"

using namespace tavrin::engine::tle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Most mutations would only break a check digit; make them right so the values reach the model.
    std::string text(reinterpret_cast<const char*>(data), size);
    tavrin::fuzz::FixTleChecksums(text);
    std::vector<NamedTle> sets;
    std::string message;
    ImportTleText(text, sets, message);
    for (const NamedTle& set : sets) {
        for (double seconds : {0.0, -86400.0, 3.0 * 86400.0}) {
            TleState state{};
            char reason[256];
            TleToState(set.tle, seconds, state, reason, sizeof reason);
        }
    }
    return 0;
}
