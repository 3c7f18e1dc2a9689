// libFuzzer entry: TLE text import on arbitrary bytes, then every set it accepted through SGP4 at a
// few times around its epoch (element values no real catalogue holds reach the model this way).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tle/tle.h"

using namespace tavrin::engine::tle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Most mutations would only break a check digit; make them right so the values reach the model.
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end - start >= 69 && (text[start] == '1' || text[start] == '2') && text[start + 1] == ' ') {
            const std::string line = text.substr(start, 68);
            if (line.find('\0') == std::string::npos)
                text[start + 68] = static_cast<char>('0' + TleLineChecksum(line.c_str()));
        }
        start = end + 1;
    }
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
