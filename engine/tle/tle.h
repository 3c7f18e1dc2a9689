// Two-line element sets: the text format as the system reads it, and the state of a set at a time.
//
// [SECTION] Records
// [SECTION] Reading element sets
// [SECTION] States
// [SECTION] Field readers
//
// Columns are numbered from 1 as the format's documents do. A "blank" is any white-space character.
// Messages go into caller buffers: emptied first, cut on a whole UTF-8 character, always
// zero-terminated; a null buffer or a size of 0 or less gets nothing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vec3.h"
#include "engine/ephemeris/calendar_time.h"

namespace tavrin::engine::tle {

// [SECTION] Records

// One parsed element set, copied by value. SGP4 is initialised from the two line texts.
struct TleRecord {
    char line1[70];                   // first 69 characters of line 1, zero-terminated
    char line2[70];                   // first 69 characters of line 2, zero-terminated
    int32_t catalogNumber;            // equal on both lines
    char classification;              // column 8 of line 1, any character
    char intlDesignator[9];           // trailing blanks removed
    int32_t epochYear;                // four digits: 57..99 are 19xx, 00..56 are 20xx
    double epochDay;                  // day of the year with fraction, 1.0 is 1 January 00:00
    ephemeris::CalendarTime epoch;
    double epochJd;                   // Julian date of the epoch
    double meanMotionDot;             // rev/day², as written (half the derivative)
    double meanMotionDdot;            // rev/day³, as written (one sixth of the derivative)
    double bstar;                     // per Earth radius
    int32_t ephemerisType;            // column 63 of line 1 when a digit, else 0
    int32_t elementSetNumber;
    double inclinationDeg;
    double raanDeg;
    double eccentricity;
    double argPerigeeDeg;
    double meanAnomalyDeg;
    double meanMotion;                // rev/day, > 0 in every record ParseTle accepted
    int32_t revolutionNumber;
};

// Every number zero, texts empty, classification 'U', epoch 2000-01-01 00:00:00.
TleRecord MakeDefaultTleRecord();

// One element set of an imported text.
struct NamedTle {
    char name[32];                    // UTF-8, at most 31 bytes; empty when the set had no name line
    TleRecord tle;
};

// One satellite of an imported text: which of its sets is the newest, and how many it has.
struct SatelliteSets {
    size_t newest;                    // index into the sets: the latest epoch; of equal epochs the earlier
    int32_t setCount;                 // sets of this catalogue number in the text
};

// A set's state at a time, ready to fly.
struct TleState {
    core::Vec3 position;              // metres, world axes (Y-up), Earth-centred
    core::Vec3 velocity;              // m/s, same axes
    ephemeris::CalendarTime date;     // epoch plus the requested seconds
    double ballisticCoefficient;      // drag area over mass, m²/kg, from B*
};

// [SECTION] Reading element sets

// Checks one pair of lines and fills `record`; false with the first fault's message. The record is
// reset to the default first; on false it holds what was read before the fault.
bool ParseTle(const char* line1, const char* line2, TleRecord& record, char* message, int32_t messageSize);

// Reads every element set of a text (a TLE file's contents or pasted text): optional name lines
// (a leading "0 " dropped), comment lines starting with '#', blank lines, any number of sets.
// True when at least one set was read. `message` is empty or one sentence: the first set that
// failed or lacks its line 2, named by the line it starts on, or that no set was found.
bool ImportTleText(std::string_view text, std::vector<NamedTle>& sets, std::string& message);

// The satellites (catalogue numbers) of `sets`, in the order each first appears, each with its newest
// set: a history file is one satellite, flown from where it was last seen.
std::vector<SatelliteSets> NewestSetPerSatellite(const std::vector<NamedTle>& sets);

// [SECTION] States

// The set's SGP4 state `seconds` after its epoch (negative: before it), in world axes, metres and
// m/s. On false `state` is untouched and the message is the propagator's.
bool TleToState(const TleRecord& record, double seconds, TleState& state, char* message, int32_t messageSize);

// Drag area over mass in m²/kg from B* (per Earth radius): 2 B* / 0.15696615.
double BallisticCoefficientFromBstar(double bstar);

// [SECTION] Field readers (each over a zero-terminated text)

// Sum over columns 1..68 modulo 10 (digits count their value, '-' counts 1); -1 for a null line or
// one shorter than 68 characters.
int32_t TleLineChecksum(const char* line);

// Plain decimal notation with optional exponent, blanks around; blanks only or anything else fails.
bool ParseTleDecimal(const char* field, double& value);

// The format's assumed-decimal field with a power-of-ten exponent: " 12345-3" is 0.12345e-3.
// Blanks only read as 0.
bool ParseTleExponentField(const char* field, double& value);

// Signed decimal integer with blanks around; blanks only read as 0; out of 32-bit range fails.
bool ParseTleInteger(const char* field, int32_t& value);

// printf into a message buffer, cut on a whole UTF-8 character; nothing for a null or empty buffer.
void FormatTleMessage(char* buffer, int32_t bufferSize, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace tavrin::engine::tle
