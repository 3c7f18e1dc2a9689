// SGP4/SDP4 for the rest of the engine: initialise a satellite from a parsed element set and
// propagate it in metres and m/s, with the model's failures as English messages.
// Choices around the published model: WGS-72 constants, operation mode "a", IAU-1982 sidereal time,
// output in the model's TEME frame, which the engine uses as its equatorial frame without rotation.
#pragma once
#include <cstdint>

#include "engine/ephemeris/orbital_elements.h"
#include "engine/tle/sgp4_record.h"
#include "engine/tle/tle.h"

namespace tavrin::engine::tle {

// One satellite. Every propagation changes it (error code, resonance integrator), so one thread
// uses it at a time; make a fresh one per element set. All zero is a valid, uninitialised value.
struct Sgp4Satellite {
    Sgp4Record record;
    bool initialized;                 // true only after a successful InitSgp4FromTle
};

// Resets `satellite` and initialises it from the record's two line texts; on failure it stays
// uninitialised and the message is "<error text> (SGP4 error <code>)".
bool InitSgp4FromTle(const TleRecord& record, Sgp4Satellite& satellite, char* message, int32_t messageSize);

// Times further than this from the epoch (about 190 years) are refused: the deep-space resonance
// integrator steps 720 minutes at a time, so its work grows with the time asked for, and no element
// set means anything that far out.
constexpr double kSgp4MaxMinutesFromEpoch = 1e8;

// State at `minutes` after the epoch in TEME (Z-up), metres and m/s. On false the state is zero.
// A failed propagation leaves the satellite usable: the model clears its error at every call.
bool PropagateSgp4(Sgp4Satellite& satellite, double minutes, ephemeris::StateVector& state, char* message,
                   int32_t messageSize);

// Constant English text of a model error code; "unknown SGP4 error" for any other code.
const char* Sgp4ErrorText(int32_t code);

}  // namespace tavrin::engine::tle
