// TleToState: an element set's SGP4 state in the engine's world axes and SI units.
#include "engine/tle/sgp4.h"
#include "engine/tle/tle.h"

namespace tavrin::engine::tle {

double BallisticCoefficientFromBstar(double bstar) {
    // B* = (Cd A / m) ρ0 / 2 with the model's reference density ρ0 = 0.15696615 kg/m² per Earth radius.
    return 2.0 * bstar / 0.15696615;
}

bool TleToState(const TleRecord& record, double seconds, TleState& state, char* message, int32_t messageSize) {
    // A fresh satellite every call: the resonance integrator's state must not leak between calls.
    Sgp4Satellite satellite{};
    if (!InitSgp4FromTle(record, satellite, message, messageSize)) return false;
    ephemeris::StateVector teme{};
    if (!PropagateSgp4(satellite, seconds / 60.0, teme, message, messageSize)) return false;

    state.position = core::EquatorialToWorld(teme.position);
    state.velocity = core::EquatorialToWorld(teme.velocity);
    state.date = ephemeris::AddSecondsToCalendar(record.epoch, seconds);
    state.ballisticCoefficient = BallisticCoefficientFromBstar(record.bstar);
    return true;
}

}  // namespace tavrin::engine::tle
