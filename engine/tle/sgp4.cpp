#include "engine/tle/sgp4.h"

#include <cmath>
#include <cstring>

namespace tavrin::engine::tle {
namespace {

constexpr int32_t kGravityModel = Sgp4GravityModel_Wgs72;
constexpr const char* kNoFiniteState = "SGP4 gave no finite state for these elements";

// The model has no test that catches every absurd element set (a B* read as 1e90 gives NaN with no
// error code); such a state must not reach the physics world as a success.
bool IsFiniteState(const double positionKm[3], const double velocityKms[3]) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(positionKm[i]) || !std::isfinite(velocityKms[i])) return false;
    return true;
}

void ClearMessage(char* message, int32_t messageSize) {
    if (message != nullptr && messageSize > 0) message[0] = '\0';
}

void WriteModelError(int32_t code, char* message, int32_t messageSize) {
    if (code < 0)
        FormatTleMessage(message, messageSize, "%s", Sgp4ErrorText(code));
    else
        FormatTleMessage(message, messageSize, "%s (SGP4 error %d)", Sgp4ErrorText(code), static_cast<int>(code));
}

}  // namespace

const char* Sgp4ErrorText(int32_t code) {
    switch (code) {
        case 0: return "no error";
        case 1: return "mean eccentricity out of range [0, 1)";
        case 2: return "mean motion is non-positive";
        case 3: return "perturbed eccentricity out of range [0, 1]";
        case 4: return "semi-latus rectum is non-positive";
        case 5: return "epoch elements are sub-orbital";
        case 6: return "satellite has decayed";
        default: return "unknown SGP4 error";
    }
}

bool InitSgp4FromTle(const TleRecord& record, Sgp4Satellite& satellite, char* message, int32_t messageSize) {
    ClearMessage(message, messageSize);
    satellite = {};

    // The reader fills blanks in its working copies, never in the caller's record.
    char line1[130] = {};
    char line2[130] = {};
    std::memcpy(line1, record.line1, sizeof record.line1);
    std::memcpy(line2, record.line2, sizeof record.line2);
    line1[sizeof record.line1 - 1] = '\0';
    line2[sizeof record.line2 - 1] = '\0';

    Sgp4ReadTwoLines(line1, line2, kSgp4ModeAfspc, kGravityModel, satellite.record);
    if (satellite.record.error != 0) {
        WriteModelError(satellite.record.error, message, messageSize);
        return false;
    }
    // The epoch state, once more, to refuse elements the model turns into NaN without an error code.
    double positionKm[3];
    double velocityKms[3];
    Sgp4PropagateRecord(satellite.record, 0.0, positionKm, velocityKms);
    if (!IsFiniteState(positionKm, velocityKms)) {
        FormatTleMessage(message, messageSize, "%s", kNoFiniteState);
        return false;
    }
    satellite.initialized = true;
    return true;
}

bool PropagateSgp4(Sgp4Satellite& satellite, double minutes, ephemeris::StateVector& state, char* message,
                   int32_t messageSize) {
    ClearMessage(message, messageSize);
    state = {};
    if (!satellite.initialized) {
        FormatTleMessage(message, messageSize, "SGP4 satellite is not initialized");
        return false;
    }
    // The resonance integrator steps 720 minutes at a time towards the requested time: an infinite
    // time would never arrive, and NaN would come back as a state.
    if (!std::isfinite(minutes)) {
        FormatTleMessage(message, messageSize, "SGP4 time is not a finite number of minutes");
        return false;
    }
    if (std::fabs(minutes) > kSgp4MaxMinutesFromEpoch) {
        FormatTleMessage(message, messageSize, "SGP4 time is more than 100,000,000 minutes (about 190 years) from the epoch");
        return false;
    }
    double positionKm[3];
    double velocityKms[3];
    const bool ok = Sgp4PropagateRecord(satellite.record, minutes, positionKm, velocityKms);
    if (!ok || satellite.record.error != 0) {
        WriteModelError(satellite.record.error, message, messageSize);
        return false;
    }
    if (!IsFiniteState(positionKm, velocityKms)) {
        FormatTleMessage(message, messageSize, "%s", kNoFiniteState);
        return false;
    }
    state.position = {positionKm[0] * 1000.0, positionKm[1] * 1000.0, positionKm[2] * 1000.0};
    state.velocity = {velocityKms[0] * 1000.0, velocityKms[1] * 1000.0, velocityKms[2] * 1000.0};
    return true;
}

}  // namespace tavrin::engine::tle
