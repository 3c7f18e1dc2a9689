// The one table of every number a scenario, a session, a mission-sequence step and a recent mission
// in the settings file can hold, with its range. Every road in holds values to it: the scenario reader
// and writer, the mission gate, the Composer's fields, the Mission Sequence window, the assistant's
// tool calls, the TLE import, the session reader and writer, and the recent missions' reader, writer
// and updaters. A value outside its range is refused with a sentence that names the
// value as it is ("infinite" for an overflowed 1e999); no value is ever replaced by a default, so
// what is shown is what runs and the program never writes a file it would refuse to open.
//
// The rows live in value_table.cpp; the checks over them sit beside their records (scenario limits,
// body field rules, sequence step ranges, the session file's accessors, the recent missions' section).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "mission/scenario_description.h"

namespace tavrin::mission {

// [SECTION] Bounds

constexpr double kMostMassKg = 1e33;              // some five hundred Suns
constexpr double kMostLengthMeters = 1e15;        // a light-month
constexpr double kSpeedOfLightMetersPerSec = 299792458.0;
constexpr double kMostAngleDegrees = 1e6;         // angles are wrapped; this bounds the wrapping
constexpr double kMostSeconds = 1e13;             // some three hundred thousand years
constexpr double kLeastPropagatorAccuracy = 1e-3;   // coarser is no longer a propagation
constexpr double kFinestPropagatorAccuracy = 1e-15; // finer than a double can tell
constexpr double kShortestStepSeconds = 1e-6;
constexpr double kLongestStepSeconds = kMostSeconds;
constexpr int32_t kMaxStepAttempts = 1000;
constexpr int32_t kLastIntegrator = 3;          // semi-implicit Euler, RK4, Dormand-Prince, Fehlberg
// A custom model's length axis: 0 +X, 1 +Y, 2 +Z.
constexpr int32_t kLastModelAxis = 2;
// A TLE's drag term as area over mass, signed as the drag term is: many published sets carry a
// negative one (the fit's answer to a rising solar flux), which the mission flies without drag.
constexpr double kMostTleDragAreaOverMass = 1e6;
// The time warps the workspace offers (simulated seconds per wall second): the powers of two from
// the first to the second; the frame loop keeps its warp within them.
constexpr double kMinTimeWarp = 0.125;
constexpr double kMaxTimeWarp = 32768.0;
// The engine's own clock rate: every world the program builds runs its clock with its bodies, and
// the time warp lives in the frame loop, so a saved clock runs at exactly this.
constexpr double kEngineTimeScale = 1.0;

// [SECTION] Checking a value

// One value against its range; `name` as the file spells it or the refusal names it.
struct ValueRange {
    const char* name;
    double value;
    double lowest;
    double highest;
};

// Whether the value is finite and within the range.
bool ValueWithin(const ValueRange& range);

// The value as the refusal names it: as "%g" writes it where that reads back as the value, else the
// shortest digits that do; "infinite", "minus infinite" or "not a number".
std::string ValueText(double value);

// True when every value lies within its range. Otherwise false with `sentence` set to
// "<where>'s "<name>" is <value>, outside <lowest> to <highest>." for the first that does not
// ("... is <value>; it can only be <lowest>." where the range is one value).
bool ValuesInRange(const ValueRange* ranges, size_t count, const std::string& where, std::string& sentence);

template <size_t N>
bool ValuesInRange(const ValueRange (&ranges)[N], const std::string& where, std::string& sentence) {
    return ValuesInRange(ranges, N, where, sentence);
}

// True when a finite `value` has no fraction (what lies outside its range, infinities included, is
// the range's to refuse). Otherwise false with "<where>'s "<name>" is <value>, which is not a whole
// number.": a field the program holds as a whole number is never read as another one (2.5 as 2).
bool WholeValue(double value, const char* name, const std::string& where, std::string& sentence);

// A row of numbers a file holds (a scenario's whole numbers, a session's layout, the runs file's and
// the recent missions' numbers).
struct NumberRange {
    const char* name;  // as the file spells it, or as the refusal names it
    double lowest;
    double highest;
    bool whole;        // held as a whole number: a fraction is refused, never cut
};

// True when `value` is finite, within the row and whole where the row says so. Otherwise false with
// ValuesInRange's sentence or WholeValue's.
bool NumberRowHolds(const NumberRange& row, double value, const std::string& where, std::string& sentence);

// [SECTION] Scenario settings

// The range of one world or propagator setting of a description.
struct SettingRange {
    const char* name;                           // as the scenario file spells it
    double ScenarioDescription::*field;         // null for a whole number
    double lowest;
    double highest;
    int32_t ScenarioDescription::*wholeField = nullptr;  // the whole number's field, else null
};

// Every setting's range, in the file's order: the numbers, and the whole numbers (the integrator, the
// step attempts and the gravity field's degree and order) whose rows have a whole field instead.
const SettingRange* SettingRanges(size_t& count);

// A setting the Composer edits in a number field: the field's input identifier, the setting's row by
// its file name, and what the field says under it while the value typed lies outside that row. The
// Composer brings a finite number into the range itself; one that is no number (a typed "nan", "inf")
// stays as typed, with this sentence, until it is mended.
struct SettingFieldRule {
    const char* identifier;  // "##prop_accuracy"
    const char* fileKey;     // "propagatorAccuracy"
    const char* sentence;
};
const SettingFieldRule* SettingFieldRules(size_t& count);

// [SECTION] Scenario whole numbers

// The whole numbers of a scenario besides its settings' (whose rows are above): a file holding one
// with a fraction or outside its row is refused by name, never cut (0.5 read as 0, 1e400 as -1, -1
// written back as 4294967295), and the writer and the gate hold a description to the same rows.
enum ScenarioWholeNumber : int32_t {
    ScenarioWhole_PrimaryBodyIndex = 0,    // -1 for none, else one of the file's bodies
    ScenarioWhole_ReferenceBodyIndex = 1,  // the same
    ScenarioWhole_PointMassMask = 2,       // a bit per ephemeris body, kept in 32 bits
    ScenarioWhole_ModelAxis = 3,           // a custom model's length axis
    ScenarioWhole_Count = 4,
};

// The row of `number` (ScenarioWhole_*) in a scenario of `bodyCount` bodies: a body index's row ends
// at the last body (with none, it can only be -1). Out-of-range numbers give the primary body's row.
NumberRange ScenarioWholeRange(int32_t number, size_t bodyCount);

// [SECTION] Body values

// The range every body keeps each of its numbers to, whether its kind and placement use it or not,
// so that no file holds a number the arithmetic cannot carry.
struct BodyValueRange {
    const char* name;                    // the scenario file's key
    double ScenarioBody::*field;
    double lowest;
    double highest;
};
const BodyValueRange* BodyValueRanges(size_t& count);

// The range of a number a body uses, shown in the Composer's fields: narrower than the row above,
// and held only where the body's kind and placement use the value (mission/body_value_rules.h).
// Each row names the field twice: as the Composer's input identifier and as the scenario file's key.
struct BodyValueRule {
    const char* identifier;  // the Composer field's input identifier, "##body_mass"
    const char* fileKey;     // the scenario file's key, "massKg"
    const char* sentence;    // said when the value is outside the range
    double low;
    bool lowIncluded;        // false: the value must be above `low`
    double high;             // always included
    double fileUnitsPerFieldUnit;  // 1000 where the field shows km and the file holds metres
};
const BodyValueRule* BodyValueRules(size_t& count);

// [SECTION] Mission-sequence steps

enum SequenceStepField : int32_t {
    StepField_Start = 0,      // start, seconds
    StepField_Duration = 1,   // duration, seconds (only with hasDuration)
    StepField_Attitude = 2,   // attitude mode (only with setAttitude)
    StepField_Direction = 3,  // each custom direction component (only with setAttitude and the custom mode)
    StepField_Throttle = 4,   // throttle, 0..1 (only with setThrottle)
    StepField_Count = 5,
};

struct SequenceStepRange {
    const char* fileKey;   // the scenario file's key ("customDirX" for the direction's three)
    double minimum;        // inclusive unless minimumExcluded; the value must also be finite
    double maximum;        // inclusive
    const char* sentence;  // why a step with this field outside its range is refused; names the field
    bool minimumExcluded;  // the value must lie above the minimum
    double clampedLowest;  // where putting the field into range takes a value below it (or not a number)
};

// The row of `field` (StepField_*); out-of-range indices give the start's row.
const SequenceStepRange& GetSequenceStepRange(int32_t field);

// [SECTION] Session values

// The range of one number of a saved session's state (its accessors are the session file's).
struct SessionValueRange {
    const char* name;  // as the refusal names it
    bool perBody;      // held by every body in use
    double lowest;
    double highest;
};
// The row of a session value by its name; null when there is none.
const SessionValueRange* FindSessionValueRange(const char* name);

// The numbers at the head of a session file that say the layout of its records: each a whole number
// of 32 bits. One with a fraction (a "format" of 1.5 once passed as 1), negative or past them is
// damage, named; one within its row that differs from this build's says another version.
// The row by its name ("format", "bodyStateBytes", ...); null when there is none.
const NumberRange* FindSessionWholeRange(const char* name);

// [SECTION] Runs file numbers

// The numbers runs.json names sequence versions, runs and a step's attitude by, and a run's time
// flown. The whole ones are kept in 32 bits: a number past them would be read as the nearest they hold
// (3000000000 and 1e300 both as 2147483647), and one version's steps shown for another's; an infinite
// one would pass for 0. A record holding a number outside its row is left out, never read as another.
enum RunsFileNumber : int32_t {
    RunsNumber_VersionNumber = 0,  // a sequence version's "number"
    RunsNumber_RunNumber = 1,      // a run's "number" (need not be whole: one the program never gives is renumbered)
    RunsNumber_RunVersion = 2,     // the version a run names
    RunsNumber_StepAttitude = 3,   // a step's "attitude" as the file holds it, used or not (one in use also
                                   // keeps to the step table)
    RunsNumber_RunDuration = 4,    // a run's time flown, seconds, within the span of the mission clock
    RunsNumber_Count = 5,
};

using RunsNumberRange = NumberRange;

// The row of `number` (RunsNumber_*); out-of-range indices give the version number's row.
const RunsNumberRange& GetRunsNumberRange(int32_t number);

// True when `value` is finite, within its row and whole where the row says so. Otherwise false with
// ValuesInRange's sentence ("A run's "version" is 3e+09, outside -2147483648 to 2147483647.") or
// WholeValue's.
bool RunsNumberInRange(int32_t number, double value, const std::string& where, std::string& sentence);

// [SECTION] Recent-mission values

// The numbers of an entry of the recent missions in the settings file: its "Mission=" line (and the
// older "Recent=" form's time), then its "AsLeft=" line's in the order the line holds them.
enum RecentValue : int32_t {
    RecentValue_Time = 0,              // when the entry was added, seconds since 1970
    RecentValue_CraftCount = 1,
    RecentValue_Dated = 2,             // the "AsLeft=" line's from here on
    RecentValue_StartDate = 3,         // Julian date
    RecentValue_Elapsed = 4,           // mission time when it was left, seconds
    RecentValue_LeftCraftCount = 5,
    RecentValue_ConjunctionFound = 6,
    RecentValue_MissDistance = 7,      // km
    RecentValue_GroundPositionValid = 8,
    RecentValue_Latitude = 9,          // degrees
    RecentValue_Longitude = 10,        // degrees
    RecentValue_SavedTime = 11,        // mission time of the saved session, seconds
    RecentValue_Count = 12,
};

using RecentValueRange = NumberRange;

// The row of `value` (RecentValue_*); out-of-range indices give the time's row.
const RecentValueRange& GetRecentValueRange(int32_t value);
// NumberRowHolds for the row of `value`.
bool RecentValueInRange(int32_t value, double number, const std::string& where, std::string& sentence);

}  // namespace tavrin::mission
