/*
 * Turns a file of element sets into a measure of how well the engine predicts an orbit. Loading
 * leaves one satellite's records in epoch order without repeats; vetting thins them to one per UTC
 * day and picks the longest window without a jump in mean motion; scoring flies the engine and
 * SGP4 from the first record given and compares both with each later one. Vetting and scoring do
 * not sort: both rely on the order that loading sets up. Failures come back as sentences in the
 * result or in `error`.
 */
#include "validation/tle_history.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <utility>

#include "engine/core/regular_file.h"
#include "engine/core/text_field.h"
#include "engine/core/world_step.h"
#include "engine/tle/sgp4.h"
#include "engine/tle/tle.h"
#include "validation/sgp4_benchmark.h"

namespace tavrin::validation {
namespace core = engine::core;
using engine::tle::TleRecord;

namespace {

bool SameUtcDay(const TleRecord& a, const TleRecord& b) {
    return a.epoch.year == b.epoch.year && a.epoch.month == b.epoch.month && a.epoch.day == b.epoch.day;
}

// Unwraps a list of angles so that no step between neighbours exceeds pi.
void UnwrapAngles(std::vector<double>& angles) {
    // Each angle is compared with its already corrected neighbour, so whole turns carry forward
    // through the list. For 3.0 then -3.1 the step is -6.1, below -pi, so 2 pi is added and the
    // second becomes about 3.18.
    for (size_t j = 1; j < angles.size(); ++j) {
        // Adding or subtracting turns never brings an infinite value nearer, so the loops below
        // would not end on one.
        if (!std::isfinite(angles[j])) continue;
        while (angles[j] - angles[j - 1] > std::numbers::pi) angles[j] -= 2.0 * std::numbers::pi;
        while (angles[j] - angles[j - 1] < -std::numbers::pi) angles[j] += 2.0 * std::numbers::pi;
    }
}

// Position error of `position` against the truth, in the truth's local frame.
void AppendErrors(core::Vec3 position, core::Vec3 truth, core::Vec3 radial, core::Vec3 inTrack, core::Vec3 cross,
                  double* out) {
    // The altitude error is the difference of the two radii, not the radial component, and the two
    // part as the in-track error grows. At a radius of 7,000,000 m, a purely in-track offset of
    // 10,000 m has a radial error of 0 but an altitude error of about 7 m.
    const core::Vec3 d = position - truth;
    out[0] = core::Length(position) - core::Length(truth);
    out[1] = core::Dot(d, radial);
    out[2] = core::Dot(d, inTrack);
    out[3] = core::Dot(d, cross);
    out[4] = core::Length(d);
}

// The sets of other satellites than `kept`, said: "Left out 2 element sets of another satellite,
// 99902: a history is of one satellite, the file's first, 99901." A file of a whole catalogue names
// the first few numbers and counts the rest.
std::string LeftOutSentence(const std::vector<engine::tle::NamedTle>& sets, int32_t kept) {
    std::vector<std::pair<int32_t, size_t>> others;  // number, sets; in the file's order
    size_t total = 0;
    for (const engine::tle::NamedTle& set : sets) {
        if (set.tle.catalogNumber == kept) continue;
        total += 1;
        auto found = std::find_if(others.begin(), others.end(),
                                  [&](const auto& other) { return other.first == set.tle.catalogNumber; });
        if (found == others.end()) others.emplace_back(set.tle.catalogNumber, 1);
        else found->second += 1;
    }
    if (others.empty()) return "";
    constexpr size_t kNamed = 5;
    std::string numbers;
    // With seven other satellites this names five and ends with "and 2 more". The count in
    // brackets appears only when there are several, because with one satellite the total at the
    // start of the sentence already says it.
    for (size_t i = 0; i < others.size() && i < kNamed; ++i) {
        if (i > 0) numbers += ", ";
        numbers += std::to_string(others[i].first);
        if (others.size() > 1) numbers += " (" + std::to_string(others[i].second) + ")";
    }
    if (others.size() > kNamed) numbers += " and " + std::to_string(others.size() - kNamed) + " more";
    const std::string count = std::to_string(total) + (total == 1 ? " element set" : " element sets");
    const std::string whose = others.size() == 1 ? " of another satellite, "
                                                 : " of " + std::to_string(others.size()) + " other satellites, ";
    return "Left out " + count + whose + numbers + ": a history is of one satellite, the file's first, " +
           std::to_string(kept) + ".";
}

}  // namespace

bool LoadTleHistory(const std::string& path, std::vector<TleRecord>& records, std::string& error, std::string& note,
                    std::string& leftOut) {
    records.clear();
    error.clear();
    note.clear();
    leftOut.clear();
    std::string content;
    if (!engine::core::ReadRegularFileText(path.c_str(), kMaxTleHistoryFileBytes, content)) {
        error = "failed to open TLE file: " + engine::core::QuotedForSentence(path);
        return false;
    }
    // The one reader of TLE text every import uses: the sets it cannot read (a line 1 without its
    // line 2, a broken line) are named by their line in the note, and the others are kept.
    std::vector<engine::tle::NamedTle> sets;
    std::string unread;
    // The reader's return value decides only whether its sentence is passed on. Whether the load
    // succeeds depends on the records collected below.
    if (engine::tle::ImportTleText(content, sets, unread)) note = unread;
    // Sets of two satellites scored against each other would be a manoeuvre or an error of thousands
    // of kilometres that neither flew.
    const int32_t satellite = sets.empty() ? 0 : sets.front().tle.catalogNumber;
    for (const engine::tle::NamedTle& set : sets)
        if (set.tle.catalogNumber == satellite) records.push_back(set.tle);
    // Taken before repeated epochs are dropped; afterwards a file of one satellite with a repeated
    // epoch would also have fewer records than sets and would pass for a mixed one.
    const bool mixed = records.size() < sets.size();
    // The stable sort keeps sets of equal epoch in file order, so the pass below keeps the one
    // that came first in the file.
    std::stable_sort(records.begin(), records.end(),
                     [](const TleRecord& a, const TleRecord& b) { return a.epochJd < b.epochJd; });
    std::vector<TleRecord> distinct;
    // Epochs are in days, so 1e-9 is about 0.00009 s: sets closer than that to the last one kept
    // count as the same epoch.
    for (const TleRecord& record : records)
        if (distinct.empty() || std::fabs(record.epochJd - distinct.back().epochJd) > 1e-9) distinct.push_back(record);
    records.swap(distinct);
    if (records.empty()) {
        error = "no valid TLE line-1/line-2 pairs found: " + engine::core::QuotedForSentence(path);
        return false;
    }
    // A single epoch is accepted when the file holds one satellite only, since that is a valid
    // single-set import. On refusal the records are emptied, so a failed load never hands any
    // back.
    if (mixed && records.size() < 2) {
        error = "the file holds element sets of several satellites and a single epoch of its first, " +
                std::to_string(satellite) + ": a history is the sets of one satellite: " +
                engine::core::QuotedForSentence(path);
        records.clear();
        return false;
    }
    leftOut = LeftOutSentence(sets, satellite);
    return true;
}

// Keeps the first record of each UTC day, then rates the change of mean motion between
// neighbouring days. Only the last sample kept is looked at, so records out of epoch order could
// put the same day in twice. When no window is found, the samples and pairs stay in the result for
// the report.
VettingResult VetManeuvers(const std::vector<TleRecord>& records, double threshold) {
    VettingResult result;
    for (const TleRecord& record : records)
        if (result.dailySamples.empty() || !SameUtcDay(record, result.dailySamples.back()))
            result.dailySamples.push_back(record);
    if (result.dailySamples.size() < 2) {
        result.error = "fewer than 2 distinct UTC days after daily resampling";
        return result;
    }
    for (size_t i = 1; i < result.dailySamples.size(); ++i) {
        const TleRecord& earlier = result.dailySamples[i - 1];
        const TleRecord& later = result.dailySamples[i];
        VettingPair pair{};
        pair.fromIndex = i - 1;
        pair.toIndex = i;
        pair.elapsedDays = later.epochJd - earlier.epochJd;
        pair.meanMotionChange = later.meanMotion - earlier.meanMotion;
        // Dividing by the elapsed days keeps a gap in the history from looking like a jump: a
        // change of 0.004 rev/day is a rate of 0.004 over one day but 0.002 over two, and only the
        // first exceeds a threshold of 0.003. Samples with practically no time between them get a
        // rate of 0.
        pair.rate = pair.elapsedDays > 1e-9 ? pair.meanMotionChange / pair.elapsedDays : 0.0;
        pair.flagged = std::fabs(pair.rate) > threshold;
        result.pairs.push_back(pair);
    }
    // Lengths count samples, not pairs, so a run starts at 1. A flagged pair ends the run at its
    // earlier sample and starts the next at its later one. With seven samples and a jump from 2 to
    // 3, the runs are 0 to 2 (length 3) and 3 to 6 (length 4), and the second wins. Of equal runs
    // the earlier is kept.
    uint64_t runStart = 0, runLength = 1, bestStart = 0, bestLength = 1;
    for (const VettingPair& pair : result.pairs) {
        if (pair.flagged) {
            if (runLength > bestLength) {
                bestStart = runStart;
                bestLength = runLength;
            }
            runStart = pair.toIndex;
            runLength = 1;
        } else {
            ++runLength;
        }
    }
    // The last run has no flagged pair after it to close it, so it is compared here; without this
    // a history free of jumps would find no window.
    if (runLength > bestLength) {
        bestStart = runStart;
        bestLength = runLength;
    }
    // One sample alone is no window: the prediction needs a seed and at least one later record to
    // score.
    if (bestLength < 2) {
        result.error = "no maneuver-free window found -- every consecutive pair exceeds the mean-motion-rate threshold";
        return result;
    }
    result.windowFirst = bestStart;
    result.windowLast = bestStart + bestLength - 1;
    result.window.assign(result.dailySamples.begin() + static_cast<std::ptrdiff_t>(result.windowFirst),
                         result.dailySamples.begin() + static_cast<std::ptrdiff_t>(result.windowLast + 1));
    result.ok = true;
    return result;
}

ForwardPredictionResult RunForwardPrediction(const std::string& objectName, const std::vector<TleRecord>& records,
                                             double step, core::IntegratorType integrator) {
    ForwardPredictionResult result;
    result.objectName = objectName;
    if (records.size() < 2) {
        result.error = "history needs at least 2 distinct epochs";
        return result;
    }
    // The first record is both the starting state and the zero of time for all that follows, so it
    // must be the earliest.
    const TleRecord& seedRecord = records.front();
    result.bstar = seedRecord.bstar;
    char message[256];
    engine::tle::Sgp4Satellite seed{};
    if (!engine::tle::InitSgp4FromTle(seedRecord, seed, message, sizeof message)) {
        result.error = std::string("SGP4 seed init failed: ") + message;
        return result;
    }
    engine::tle::TleState seedState{};
    if (!engine::tle::TleToState(seedRecord, 0.0, seedState, message, sizeof message)) {
        result.error = std::string("SGP4 seed propagation failed: ") + message;
        return result;
    }
    // The engine starts from the state SGP4 gives at the seed's epoch, so both predictions leave
    // from the same point and differ only in how they carry it forward.
    core::PhysicsWorld world = MakeValidationWorld(step, seedState.ballisticCoefficient, seedState.position,
                                                   seedState.velocity, integrator);
    result.integrator = integrator;
    result.step = step;
    engine::gravity::GravitySource sources[kValidationSourceCount];
    MakeValidationGravitySet(sources);

    std::vector<double> enginePhase, sgp4Phase;
    double t = 0.0;
    char text[400];
    for (size_t k = 1; k < records.size(); ++k) {
        const double e = (records[k].epochJd - seedRecord.epochJd) * 86400.0;
        // An epoch the flight has already reached, within a microsecond, is passed over and gets
        // no row.
        if (t + 1e-6 >= e) continue;
        while (t < e - 1e-6) {
            PlaceValidationSunAndMoon(sources, seedRecord.epochJd + t / 86400.0);
            // The last step is shortened to land on the epoch: at a step of 60 s, an epoch at 150
            // s is reached by 60, 60 and 30. In low orbit a satellite covers over 7 km each
            // second, so comparing at the wrong time would swamp the errors measured.
            const double h = std::min(e - t, step);
            core::StepWorld(world, h, sources, kValidationSourceCount);
            t += h;
        }
        engine::tle::Sgp4Satellite truthSatellite{};
        engine::ephemeris::StateVector truth{}, forward{};
        if (!engine::tle::InitSgp4FromTle(records[k], truthSatellite, message, sizeof message)) {
            std::snprintf(text, sizeof text, "SGP4 truth init failed at checkpoint %zu: %s", k, message);
            result.error = text;
            break;
        }
        // The truth is each later set evaluated at its own epoch, hence the 0. The seed is carried
        // to the same moment below, its time given in minutes.
        if (!engine::tle::PropagateSgp4(truthSatellite, 0.0, truth, message, sizeof message)) {
            std::snprintf(text, sizeof text, "SGP4 truth propagation failed at checkpoint %zu: %s", k, message);
            result.error = text;
            break;
        }
        if (!engine::tle::PropagateSgp4(seed, e / 60.0, forward, message, sizeof message)) {
            std::snprintf(text, sizeof text, "SGP4 forward propagation failed at checkpoint %zu: %s", k, message);
            result.error = text;
            break;
        }
        const core::Vec3 enginePosition = core::WorldToEquatorial(world.current[0].position);
        const core::Vec3 radial = core::NormalizeOrZero(truth.position);
        const core::Vec3 cross = core::NormalizeOrZero(core::Cross(truth.position, truth.velocity));
        // Completes a right-handed frame of unit vectors. In-track is at right angles to the
        // radius, so on an eccentric orbit it is not exactly the direction of the velocity.
        const core::Vec3 inTrack = core::Cross(cross, radial);
        ForwardPredictionRow row{};
        row.values[0] = e;
        row.values[1] = core::Length(truth.position) - kWgs72RadiusMetres;
        AppendErrors(enginePosition, truth.position, radial, inTrack, cross, &row.values[2]);
        AppendErrors(forward.position, truth.position, radial, inTrack, cross, &row.values[7]);
        result.rows.push_back(row);
        // The angle by which a prediction leads the truth in the truth's orbital plane, negative
        // when it lags. atan2 folds it into one turn, so it waits here for unwrapping, one entry
        // for each row.
        enginePhase.push_back(std::atan2(core::Dot(inTrack, enginePosition), core::Dot(radial, enginePosition)));
        sgp4Phase.push_back(std::atan2(core::Dot(inTrack, forward.position), core::Dot(radial, forward.position)));
    }
    UnwrapAngles(enginePhase);
    UnwrapAngles(sgp4Phase);
    for (size_t j = 0; j < result.rows.size(); ++j) {
        // Adding the radius back to the stored altitude recovers the truth's distance from the
        // centre, which turns the angle into an arc length: 0.001 rad at 6,778,000 m is 6,778 m.
        const double truthRadius = result.rows[j].values[1] + kWgs72RadiusMetres;
        result.rows[j].values[12] = truthRadius * enginePhase[j];
        result.rows[j].values[13] = truthRadius * sgp4Phase[j];
    }
    // A failure at a checkpoint leaves the loop but keeps the rows already scored, so `ok` can be
    // true while `error` is set. Callers have to look at both.
    result.ok = !result.rows.empty();
    return result;
}

}  // namespace tavrin::validation
