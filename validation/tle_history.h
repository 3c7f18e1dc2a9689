// A satellite's history of element sets as the truth for the engine's forward prediction: loading,
// vetting for manoeuvres, and scoring.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/physics_world.h"
#include "engine/tle/tle.h"

namespace tavrin::validation {

struct VettingPair {
    uint64_t fromIndex;          // into the daily samples
    uint64_t toIndex;            // always fromIndex + 1
    double elapsedDays;
    double meanMotionChange;     // rev/day, later minus earlier
    double rate;                 // rev/day^2
    bool flagged;                // |rate| above the threshold: a manoeuvre
};

struct VettingResult {
    bool ok = false;
    std::string error;
    std::vector<engine::tle::TleRecord> dailySamples;
    std::vector<VettingPair> pairs;
    uint64_t windowFirst = 0;    // inclusive indices into the daily samples
    uint64_t windowLast = 0;
    std::vector<engine::tle::TleRecord> window;
};

// The fourteen values of one scored element set, distances in metres:
// 0 time since the seed's epoch (s), 1 truth altitude, 2-6 engine altitude, radial, in-track,
// cross-track and total errors, 7-11 the same for SGP4, 12 engine and 13 SGP4 unwrapped phase error.
struct ForwardPredictionRow {
    double values[14];
};

struct ForwardPredictionResult {
    std::string objectName;
    bool ok = false;             // at least one later element set was scored
    std::string error;           // why scoring stopped early, when it did
    double bstar = 0.0;
    engine::core::IntegratorType integrator = engine::core::IntegratorType::Rk4;
    double step = 0.0;
    std::vector<ForwardPredictionRow> rows;
};

// Element-set histories larger than this are not read (the whole ISS history is under 10 MB).
constexpr uint64_t kMaxTleHistoryFileBytes = uint64_t{64} << 20;

// Reads every parsable line-1/line-2 pair of the satellite of the file's first set (its catalogue
// number), sorted by epoch, one per distinct epoch: a history is of one satellite. `note` is empty or
// the sentence naming the first set of the file that was not read, by its line (engine/tle/tle.h);
// `leftOut` is empty or the sentence saying how many sets of which other satellites were left out. A
// file of several satellites with a single epoch of the first is refused: it holds no history.
bool LoadTleHistory(const std::string& path, std::vector<engine::tle::TleRecord>& records, std::string& error,
                    std::string& note, std::string& leftOut);

// Thins the history to one element set per UTC day and finds the longest run without a mean-motion
// jump faster than `threshold` (rev/day^2).
VettingResult VetManeuvers(const std::vector<engine::tle::TleRecord>& records, double threshold);

// Flies the engine from the first record and scores it, and SGP4's extrapolation of the first
// record, against every later record.
ForwardPredictionResult RunForwardPrediction(const std::string& objectName,
                                             const std::vector<engine::tle::TleRecord>& records, double step,
                                             engine::core::IntegratorType integrator);

}  // namespace tavrin::validation
