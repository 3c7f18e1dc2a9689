// The rows of every range a value is held to, and the check and the sentence they share.
#include "mission/value_table.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/physics_world.h"
#include "engine/gravity/gravity_field.h"

namespace tavrin::mission {
namespace {

// [SECTION] Scenario settings

// The whole numbers' rows name their field apart. The integrators are the four the Composer offers;
// the gravity field's degree and order are those of the EGM96 coefficients the program carries.
using D = ScenarioDescription;
const SettingRange kSettingRanges[] = {
    {"worldUniformGravityX", &ScenarioDescription::worldUniformGravityX, -1e6, 1e6},
    {"worldUniformGravityY", &ScenarioDescription::worldUniformGravityY, -1e6, 1e6},
    {"worldUniformGravityZ", &ScenarioDescription::worldUniformGravityZ, -1e6, 1e6},
    {"propagatorInitialStepSeconds", &ScenarioDescription::propagatorInitialStepSeconds, kShortestStepSeconds,
     kLongestStepSeconds},
    {"propagatorAccuracy", &ScenarioDescription::propagatorAccuracy, kFinestPropagatorAccuracy,
     kLeastPropagatorAccuracy},
    {"propagatorMinStepSeconds", &ScenarioDescription::propagatorMinStepSeconds, kShortestStepSeconds,
     kLongestStepSeconds},
    {"propagatorMaxStepSeconds", &ScenarioDescription::propagatorMaxStepSeconds, kShortestStepSeconds,
     kLongestStepSeconds},
    {"propagatorIntegrator", nullptr, 0.0, kLastIntegrator, &D::propagatorIntegrator},
    {"propagatorMaxStepAttempts", nullptr, 1.0, kMaxStepAttempts, &D::propagatorMaxStepAttempts},
    {"srpReflectivity", &ScenarioDescription::srpReflectivity, 1.0, 2.0},
    {"gravityFieldDegree", nullptr, 0.0, engine::gravity::kMaxFieldDegree, &D::gravityFieldDegree},
    {"gravityFieldOrder", nullptr, 0.0, engine::gravity::kMaxFieldDegree, &D::gravityFieldOrder},
};

// The Composer's propagator fields. The sentences give the rows' ranges above.
const SettingFieldRule kSettingFieldRules[] = {
    {"##prop_initial", "propagatorInitialStepSeconds",
     "Initial step must be a number of seconds from 1e-6 to 1e13."},
    {"##prop_accuracy", "propagatorAccuracy", "Accuracy must be a number from 1e-15 to 0.001."},
    {"##prop_min", "propagatorMinStepSeconds", "Minimum step must be a number of seconds from 1e-6 to 1e13."},
    {"##prop_max", "propagatorMaxStepSeconds", "Maximum step must be a number of seconds from 1e-6 to 1e13."},
    {"##prop_attempts", "propagatorMaxStepAttempts", "Step attempts must be a whole number from 1 to 1000."},
    {"##srp_cr", "srpReflectivity", "Reflectivity must be a number from 1 to 2."},
};

// [SECTION] Scenario whole numbers

constexpr double kLeastInt32 = -2147483648.0;
constexpr double kMostInt32 = 2147483647.0;
constexpr double kMostUint32 = 4294967295.0;

// The body indices' highest is the scenario's last body, set when the row is asked for.
const NumberRange kScenarioWholeRanges[ScenarioWhole_Count] = {
    {"primaryBodyIndex", -1.0, -1.0, true},
    {"referenceBodyIndex", -1.0, -1.0, true},
    {"pointMassMask", 0.0, kMostUint32, true},
    {"customModelAxis", 0.0, kLastModelAxis, true},
};

// [SECTION] Body values, used or not

constexpr double L = kMostLengthMeters, A = kMostAngleDegrees, M = kMostMassKg, C = kSpeedOfLightMetersPerSec;
using B = ScenarioBody;

const BodyValueRange kBodyValueRanges[] = {
    {"positionXMeters", &B::positionXMeters, -L, L},
    {"positionYMeters", &B::positionYMeters, -L, L},
    {"positionZMeters", &B::positionZMeters, -L, L},
    {"velocityXMetersPerSec", &B::velocityXMetersPerSec, -C, C},
    {"velocityYMetersPerSec", &B::velocityYMetersPerSec, -C, C},
    {"velocityZMetersPerSec", &B::velocityZMetersPerSec, -C, C},
    {"altitudeMeters", &B::altitudeMeters, -L, L},
    {"inclinationDegrees", &B::inclinationDegrees, -A, A},
    {"phaseDegrees", &B::phaseDegrees, -A, A},
    {"latitudeDegrees", &B::latitudeDegrees, -A, A},
    {"longitudeDegrees", &B::longitudeDegrees, -A, A},
    {"perigeeAltitudeMeters", &B::perigeeAltitudeMeters, -L, L},
    {"apogeeAltitudeMeters", &B::apogeeAltitudeMeters, -L, L},
    {"raanDegrees", &B::raanDegrees, -A, A},
    {"argPerigeeDegrees", &B::argPerigeeDegrees, -A, A},
    {"trueAnomalyDegrees", &B::trueAnomalyDegrees, -A, A},
    {"tleDragAreaOverMassM2PerKg", &B::tleDragAreaOverMassM2PerKg, -kMostTleDragAreaOverMass,
     kMostTleDragAreaOverMass},
    // A craft's mass is written as 0: it flies with its dry and propellant masses.
    {"massKg", &B::massKg, 0.0, M},
    {"radiusMeters", &B::radiusMeters, 0.0, L},
    {"j2Coefficient", &B::j2Coefficient, -1.0, 1.0},
    {"dryMassKg", &B::dryMassKg, 0.0, M},
    {"propellantMassKg", &B::propellantMassKg, 0.0, M},
    {"maxThrustNewtons", &B::maxThrustNewtons, 0.0, 1e12},
    {"specificImpulseSeconds", &B::specificImpulseSeconds, 0.0, 1e7},
    {"maxTurnRateDegPerSec", &B::maxTurnRateDegPerSec, 0.0, A},
    {"customModelLengthMeters", &B::customModelLengthMeters, 0.0, L},
};

// [SECTION] Body values a body uses: the Composer's fields

// Wide enough for every real body and craft (the Sun, a launch vehicle fully fuelled), narrow enough
// that the placement arithmetic stays finite.
const BodyValueRule kBodyValueRules[] = {
    {"##body_mass", "massKg", "Mass must be a number above 0 and at most 1e32 kg.", 0.0, false, 1e32, 1.0},
    {"##body_radius", "radiusMeters", "Radius must be a number above 0 and at most 1e10 m.", 0.0, false, 1e10, 1.0},
    {"##body_distance", "altitudeMeters", "Distance from the parent must be a number from 0 to 1e11 km.", 0.0, true,
     1e11, 1e3},
    {"##body_phase", "phaseDegrees", "Phase must be a number from -360 to 360 degrees.", -360.0, true, 360.0, 1.0},
    {"##body_dry_mass", "dryMassKg", "Dry mass must be a number above 0 and at most 1e9 kg.", 0.0, false, 1e9, 1.0},
    {"##body_propellant", "propellantMassKg", "Propellant must be a number from 0 to 1e9 kg.", 0.0, true, 1e9, 1.0},
    {"##body_thrust", "maxThrustNewtons", "Thrust must be a number from 0 to 1e9 N.", 0.0, true, 1e9, 1.0},
    {"##body_isp", "specificImpulseSeconds", "Specific impulse must be a number above 0 and at most 100000 s.", 0.0,
     false, 1e5, 1.0},
    {"##body_turn_rate", "maxTurnRateDegPerSec", "Turn rate must be a number from 0 to 3600 degrees a second.", 0.0,
     true, 3600.0, 1.0},
    {"##body_altitude", "altitudeMeters", "Altitude must be a number from 0 to 1e9 km.", 0.0, true, 1e9, 1e3},
    {"##body_inclination", "inclinationDegrees", "Inclination must be a number from 0 to 180 degrees.", 0.0, true,
     180.0, 1.0},
    {"##body_phase_orbit", "phaseDegrees", "Phase must be a number from -360 to 360 degrees.", -360.0, true, 360.0,
     1.0},
    {"##orbit_perigee", "perigeeAltitudeMeters", "Perigee altitude must be a number from -1e6 to 1e9 km.", -1e6, true,
     1e9, 1e3},
    {"##orbit_apogee", "apogeeAltitudeMeters", "Apogee altitude must be a number from -1e6 to 1e9 km.", -1e6, true, 1e9,
     1e3},
    {"##orbit_inclination", "inclinationDegrees", "Inclination must be a number from 0 to 180 degrees.", 0.0, true,
     180.0, 1.0},
    {"##orbit_raan", "raanDegrees", "RAAN must be a number from -360 to 360 degrees.", -360.0, true, 360.0, 1.0},
    {"##orbit_argp", "argPerigeeDegrees", "Argument of perigee must be a number from -360 to 360 degrees.", -360.0,
     true, 360.0, 1.0},
    {"##orbit_nu", "trueAnomalyDegrees", "True anomaly must be a number from -360 to 360 degrees.", -360.0, true, 360.0,
     1.0},
    {"##body_lat", "latitudeDegrees", "Latitude must be a number from -90 to 90 degrees.", -90.0, true, 90.0, 1.0},
    {"##body_lon", "longitudeDegrees", "Longitude must be a number from -360 to 360 degrees.", -360.0, true, 360.0,
     1.0},
    {"##model_length", "customModelLengthMeters", "True length must be a number from 0.01 to 100000 m.", 0.01, true,
     1e5, 1.0},
};

// [SECTION] Mission-sequence steps

// A step of no duration has no time to run in: the sequence shows it missed and it never fires, so a
// duration lies above 0, and one put back into range becomes a second, the window's smallest step.
// The start and the duration keep to the same span of time as the clock of a session; the custom
// direction is normalised before it is flown, so only its size is bounded.
const SequenceStepRange kStepRanges[StepField_Count] = {
    {"startTimeSeconds", 0.0, kMostSeconds, "The step's start time must be a number of seconds from 0 to 1e13.",
     false, 0.0},
    {"durationSeconds", 0.0, kMostSeconds,
     "The step's duration must be a number of seconds above 0 and at most 1e13.", true, 1.0},
    {"attitudeMode", engine::core::AttitudeMode_Prograde, engine::core::AttitudeMode_SurfacePrograde,
     "The step's direction must be one of those the Mission Sequence window offers.", false,
     engine::core::AttitudeMode_Prograde},
    {"customDirX", -kMostLengthMeters, kMostLengthMeters,
     "The step's custom direction must be three numbers from -1e15 to 1e15.", false, -kMostLengthMeters},
    {"throttle", 0.0, 1.0, "The step's throttle must be from 0 to 100%.", false, 0.0},
};

// [SECTION] Session values

// Raw records decode only to finite numbers; these ranges also keep out the finite but absurd ones a
// flipped bit or another program makes. Positions and speeds are in world units, whose scale is at
// least a metre. A clock of another rate than the engine's ran it three seconds for every second the
// craft flew.
const SessionValueRange kSessionValueRanges[] = {
    {"clock", false, -kMostSeconds, kMostSeconds},
    {"time scale", false, kEngineTimeScale, kEngineTimeScale},
    {"controls throttle", false, 0.0, 1.0},
    {"position x", true, -L, L},
    {"position y", true, -L, L},
    {"position z", true, -L, L},
    {"orientation w", true, -1.5, 1.5},
    {"orientation x", true, -1.5, 1.5},
    {"orientation y", true, -1.5, 1.5},
    {"orientation z", true, -1.5, 1.5},
    {"velocity x", true, -C, C},
    {"velocity y", true, -C, C},
    {"velocity z", true, -C, C},
    {"angular velocity x", true, -1e6, 1e6},
    {"angular velocity y", true, -1e6, 1e6},
    {"angular velocity z", true, -1e6, 1e6},
    {"mass", true, 0.0, M},
    {"inverseMass", true, 0.0, 1e12},
    {"engine throttle", true, 0.0, 1.0},
    // The tank of the mission the state is put back into bounds it further (RestoreEngineState).
    {"engine propellant", true, 0.0, M},
    // The figures of the run so far, as the frame summed them from states of the ranges above: a
    // speed of three components each up to C, a distance between two positions each within L.
    {"run start", false, -kMostSeconds, kMostSeconds},
    {"run first propellant", false, 0.0, M},
    {"run highest speed", false, 0.0, 2.0 * C},
    {"run closest approach", false, 0.0, 4.0 * L},
};

// [SECTION] Session layout

const NumberRange kSessionWholeRanges[] = {
    {"format", 0.0, kMostInt32, true},
    {"bodyStateBytes", 0.0, kMostInt32, true},
    {"engineStateBytes", 0.0, kMostInt32, true},
    {"clockBytes", 0.0, kMostInt32, true},
    {"controlsBytes", 0.0, kMostInt32, true},
    {"sequenceStepBytes", 0.0, kMostInt32, true},
};

// [SECTION] Runs file numbers

const RunsNumberRange kRunsNumberRanges[RunsNumber_Count] = {
    {"number", kLeastInt32, kMostInt32, true},
    {"number", kLeastInt32, kMostInt32, false},
    {"version", kLeastInt32, kMostInt32, true},
    {"attitude", kLeastInt32, kMostInt32, true},
    {"duration", -kMostSeconds, kMostSeconds, false},
};

// [SECTION] Recent-mission values

// A mission's time runs from its start over the session clock's span, and an entry's time (seconds
// since 1970) over the same. The start date reaches as far as the calendar gives a date
// (engine/ephemeris/calendar_time.h); a mission without one holds 0. The three flags are set by any
// number but 0, as they always were; a count holds what its int32 field holds, never below none.
constexpr double kLastCalendarJulianDate = 1e9;
const RecentValueRange kRecentValueRanges[RecentValue_Count] = {
    {"time", 0.0, kMostSeconds, true},
    {"craft count", 0.0, kMostInt32, true},
    {"dated", kLeastInt32, kMostInt32, true},
    {"start date", 0.0, kLastCalendarJulianDate, false},
    {"elapsed time", 0.0, kMostSeconds, false},
    {"craft count", 0.0, kMostInt32, true},
    {"conjunction found", kLeastInt32, kMostInt32, true},
    {"miss distance", 0.0, kMostLengthMeters / 1e3, false},
    {"ground position valid", kLeastInt32, kMostInt32, true},
    {"latitude", -90.0, 90.0, false},
    {"longitude", -180.0, 180.0, false},
    {"saved time", 0.0, kMostSeconds, false},
};

template <typename T, size_t N>
const T* Rows(const T (&rows)[N], size_t& count) {
    count = N;
    return rows;
}

}  // namespace

// [SECTION] Checking a value

bool ValueWithin(const ValueRange& range) {
    return std::isfinite(range.value) && range.value >= range.lowest && range.value <= range.highest;
}

std::string ValueText(double value) {
    if (std::isnan(value)) return "not a number";
    if (std::isinf(value)) return value > 0 ? "infinite" : "minus infinite";
    // "%g" where it reads back as the same value (-100000, 1e+14), else the shortest digits that do.
    char text[40];
    const int length = std::snprintf(text, sizeof text, "%g", value);
    double back = 0.0;
    if (length > 0 && std::from_chars(text, text + length, back).ptr == text + length && back == value)
        return std::string(text, static_cast<size_t>(length));
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

bool ValuesInRange(const ValueRange* ranges, size_t count, const std::string& where, std::string& sentence) {
    for (size_t i = 0; i < count; ++i) {
        const ValueRange& range = ranges[i];
        if (ValueWithin(range)) continue;
        if (range.lowest == range.highest) {
            sentence = where + "'s \"" + range.name + "\" is " + ValueText(range.value) + "; it can only be " +
                       ValueText(range.lowest) + ".";
            return false;
        }
        sentence = where + "'s \"" + range.name + "\" is " + ValueText(range.value) +
                   ", outside " + ValueText(range.lowest) + " to " +
                   ValueText(range.highest) + ".";
        return false;
    }
    return true;
}

bool WholeValue(double value, const char* name, const std::string& where, std::string& sentence) {
    if (!std::isfinite(value) || value == std::trunc(value)) return true;
    sentence = where + "'s \"" + name + "\" is " + ValueText(value) + ", which is not a whole number.";
    return false;
}

const SettingRange* SettingRanges(size_t& count) { return Rows(kSettingRanges, count); }
const SettingFieldRule* SettingFieldRules(size_t& count) { return Rows(kSettingFieldRules, count); }
const BodyValueRange* BodyValueRanges(size_t& count) { return Rows(kBodyValueRanges, count); }
const BodyValueRule* BodyValueRules(size_t& count) { return Rows(kBodyValueRules, count); }

const SequenceStepRange& GetSequenceStepRange(int32_t field) {
    return kStepRanges[field >= 0 && field < StepField_Count ? field : StepField_Start];
}

const RecentValueRange& GetRecentValueRange(int32_t value) {
    return kRecentValueRanges[value >= 0 && value < RecentValue_Count ? value : RecentValue_Time];
}

const SessionValueRange* FindSessionValueRange(const char* name) {
    for (const SessionValueRange& row : kSessionValueRanges)
        if (name != nullptr && std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

NumberRange ScenarioWholeRange(int32_t number, size_t bodyCount) {
    NumberRange row = kScenarioWholeRanges[number >= 0 && number < ScenarioWhole_Count ? number
                                                                                       : ScenarioWhole_PrimaryBodyIndex];
    if (number == ScenarioWhole_PrimaryBodyIndex || number == ScenarioWhole_ReferenceBodyIndex)
        row.highest = static_cast<double>(bodyCount) - 1.0;
    return row;
}

const NumberRange* FindSessionWholeRange(const char* name) {
    for (const NumberRange& row : kSessionWholeRanges)
        if (name != nullptr && std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

const RunsNumberRange& GetRunsNumberRange(int32_t number) {
    return kRunsNumberRanges[number >= 0 && number < RunsNumber_Count ? number : RunsNumber_VersionNumber];
}

bool NumberRowHolds(const NumberRange& row, double value, const std::string& where, std::string& sentence) {
    const ValueRange range{row.name, value, row.lowest, row.highest};
    if (!ValuesInRange(&range, 1, where, sentence)) return false;
    return !row.whole || WholeValue(value, row.name, where, sentence);
}

bool RunsNumberInRange(int32_t number, double value, const std::string& where, std::string& sentence) {
    return NumberRowHolds(GetRunsNumberRange(number), value, where, sentence);
}

bool RecentValueInRange(int32_t value, double number, const std::string& where, std::string& sentence) {
    return NumberRowHolds(GetRecentValueRange(value), number, where, sentence);
}

}  // namespace tavrin::mission
