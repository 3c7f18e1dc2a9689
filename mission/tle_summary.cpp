#include <cmath>
#include <string_view>

#include "engine/core/text_field.h"
#include "mission/composition.h"
#include "mission/craft_drag.h"

namespace tavrin::mission {

TleSummary SummarizeTle(const engine::tle::NamedTle& tle, const CalendarTime& reference) {
    TleSummary summary{};
    engine::core::CopyTextField(summary.name, sizeof summary.name,
                                std::string_view(tle.name, engine::core::TextFieldLength(tle.name, sizeof tle.name)));
    summary.catalogNumber = tle.tle.catalogNumber;
    summary.epoch = tle.tle.epoch;
    summary.epochAgeDays = engine::ephemeris::CalendarToJulianDate(reference) - tle.tle.epochJd;
    summary.inclinationDegrees = tle.tle.inclinationDeg;
    summary.hasDragTerm = TleDragTermFlies(tle.tle.bstar);
    const double revolutionsPerDay = tle.tle.meanMotion;
    if (revolutionsPerDay > 0.0) {
        summary.periodMinutes = 1440.0 / revolutionsPerDay;
        const double radiansPerSecond = revolutionsPerDay * 2.0 * 3.141592653589793 / 86400.0;
        const double semiMajorAxis = std::cbrt(kTleSummaryEarthMu / (radiansPerSecond * radiansPerSecond));
        const double e = tle.tle.eccentricity;
        summary.perigeeAltitudeKm = ((1.0 - e) * semiMajorAxis - kTleSummaryEarthRadiusMeters) / 1000.0;
        summary.apogeeAltitudeKm = ((1.0 + e) * semiMajorAxis - kTleSummaryEarthRadiusMeters) / 1000.0;
    }
    summary.deepSpace = summary.periodMinutes >= 225.0;
    return summary;
}

}  // namespace tavrin::mission
