// NewestSetPerSatellite: an imported text's sets gathered by satellite.
#include <unordered_map>

#include "engine/tle/tle.h"

namespace tavrin::engine::tle {

std::vector<SatelliteSets> NewestSetPerSatellite(const std::vector<NamedTle>& sets) {
    std::vector<SatelliteSets> satellites;
    // A catalogue of every active satellite holds thousands: each set finds its own by a look-up.
    std::unordered_map<int32_t, size_t> byNumber;
    for (size_t i = 0; i < sets.size(); ++i) {
        const auto [found, added] = byNumber.try_emplace(sets[i].tle.catalogNumber, satellites.size());
        if (added) {
            satellites.push_back({i, 1});
            continue;
        }
        SatelliteSets& satellite = satellites[found->second];
        satellite.setCount += 1;
        // Strictly later only: of two sets of one epoch the first in the text stays.
        if (sets[i].tle.epochJd > sets[satellite.newest].tle.epochJd) satellite.newest = i;
    }
    return satellites;
}

}  // namespace tavrin::engine::tle
