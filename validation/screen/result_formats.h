// The texts the Validation Center's result pages fill their cards and tables with: distances in
// metres or kilometres, the check case's quantities, and the sentence that names the integrator.
#pragma once
#include <cstdint>
#include <string>

namespace tavrin::validation {

// Kilometres allowed: from 100,000 m the whole kilometres grouped by threes ("1,234 km"), from
// 1,000 m "%.2f km"; otherwise (and always without kilometres) the whole metres grouped ("12,345 m").
// The switch looks at the unrounded magnitude; the sign is kept. A value that is not finite is "n/a".
std::string FormatMetresOrKm(double metres, bool allowKilometres);

// A check-case value by its unit ("m", "m/s", "deg", any other): the compact form for cards and
// gaps, the full form for the value at the end of the span. At most 47 bytes.
std::string FormatCheckCaseValue(double value, const char* unit, bool compact);

// "Flown with RK4 at a 60 s step." and the like, by the engine's integrator number.
std::string IntegratorSentence(int32_t integrator, double stepSeconds);

}  // namespace tavrin::validation
