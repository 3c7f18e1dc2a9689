// The published SGP4 verification: every element set of SGP4-VER.TLE at every time of its run,
// against tcppver.out (made in the "improved" mode) to 1 mm and 1 µm/s, and against an independent
// implementation's operation-mode-"a" values (tests/engine/data/sgp4_mode_a.txt, written by
// tools/sgp4_mode_a_fixture.py) where the two modes differ. Where the reference run stops, the
// propagation must fail with the reference's error code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tle/sgp4.h"
#include "tests/engine/tle/tle_test_lines.h"

namespace tavrin::engine::tle {
namespace {

constexpr double kPositionToleranceKm = 1e-6;
constexpr double kVelocityToleranceKms = 1e-9;

struct Row {
    double minutes;
    double state[6];  // km, km/s
};

struct VerificationSet {
    std::string line1;
    std::string line2;
    double start, stop, step;
    std::vector<Row> reference;      // tcppver.out
    // From the mode-"a" fixture.
    int32_t initCode = 0;
    bool stops = false;
    double stopMinutes = 0.0;
    int32_t stopCode = 0;
    bool modesDiffer = false;
    std::vector<Row> modeA;
};

// The set's lines carry wrong check digits in the three synthetic error cases; the model never
// reads column 69, so the digit is made right for the reader's sake.
using testing::WithCheckDigit;

bool ParseRow(const std::string& line, Row& row) {
    return std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf %lf", &row.minutes, &row.state[0], &row.state[1],
                       &row.state[2], &row.state[3], &row.state[4], &row.state[5]) == 7;
}

std::vector<VerificationSet> LoadSets() {
    std::vector<VerificationSet> sets;
    std::ifstream tleFile(TAVRIN_DATA_DIR "/sgp4/SGP4-VER.TLE");
    std::string line;
    std::string pending;
    while (std::getline(tleFile, line)) {
        if (line.rfind("1 ", 0) == 0) pending = line;
        if (line.rfind("2 ", 0) == 0 && !pending.empty()) {
            VerificationSet set;
            set.line1 = WithCheckDigit(pending);
            set.line2 = WithCheckDigit(line);
            std::istringstream span(line.substr(69));
            span >> set.start >> set.stop >> set.step;
            sets.push_back(set);
            pending.clear();
        }
    }

    std::ifstream outFile(TAVRIN_DATA_DIR "/sgp4/tcppver.out");
    size_t index = 0;
    bool started = false;
    while (std::getline(outFile, line)) {
        if (line.find("xx") != std::string::npos) {
            if (started) ++index;
            started = true;
            continue;
        }
        Row row{};
        if (started && index < sets.size() && ParseRow(line, row)) sets[index].reference.push_back(row);
    }

    std::ifstream fixture(TAVRIN_SOURCE_DIR "/tests/engine/data/sgp4_mode_a.txt");
    VerificationSet* current = nullptr;
    while (std::getline(fixture, line)) {
        if (line.rfind("set ", 0) == 0) {
            size_t setIndex = 0;
            long catalog = 0;
            int init = 0, stopCode = 0, differs = 0;
            char stopText[64] = {};
            if (std::sscanf(line.c_str(), "set %zu %ld init %d stop %63s %d differs %d", &setIndex, &catalog, &init,
                            stopText, &stopCode, &differs) != 6 || setIndex >= sets.size()) {
                ADD_FAILURE() << "bad fixture line: " << line;
                continue;
            }
            current = &sets[setIndex];
            current->initCode = init;
            current->stops = std::strcmp(stopText, "none") != 0;
            if (current->stops) current->stopMinutes = std::strtod(stopText, nullptr);
            current->stopCode = stopCode;
            current->modesDiffer = differs != 0;
        } else if (line.rfind("state ", 0) == 0 && current != nullptr) {
            Row row{};
            if (ParseRow(line.substr(6), row)) current->modeA.push_back(row);
        }
    }
    return sets;
}

// The verification driver's times: the epoch, then start to stop by step, ending exactly on stop.
std::vector<double> RunTimes(const VerificationSet& set) {
    std::vector<double> times{0.0};
    double t = set.start;
    if (std::fabs(t) > 1.0e-8) t -= set.step;
    while (t < set.stop) {
        t += set.step;
        if (t > set.stop) t = set.stop;
        times.push_back(t);
    }
    return times;
}

void ExpectState(const Row& expected, const ephemeris::StateVector& state, const std::string& where) {
    const double got[6] = {state.position.x / 1000.0, state.position.y / 1000.0, state.position.z / 1000.0,
                           state.velocity.x / 1000.0, state.velocity.y / 1000.0, state.velocity.z / 1000.0};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected.state[i], kPositionToleranceKm) << where << " r" << i;
    for (int i = 3; i < 6; ++i) EXPECT_NEAR(got[i], expected.state[i], kVelocityToleranceKms) << where << " v" << i - 3;
}

TEST(Sgp4Verification, EverySetAtEveryTimeOfTheReferenceRun) {
    const std::vector<VerificationSet> sets = LoadSets();
    ASSERT_EQ(sets.size(), 33u);
    size_t comparedRows = 0;
    for (size_t k = 0; k < sets.size(); ++k) {
        const VerificationSet& set = sets[k];
        const std::string name = "set " + std::to_string(k) + " (" + set.line1.substr(2, 5) + ")";
        TleRecord record{};
        char message[256];
        ASSERT_TRUE(ParseTle(set.line1.c_str(), set.line2.c_str(), record, message, sizeof message))
            << name << ": " << message;
        Sgp4Satellite satellite{};
        const bool initialised = InitSgp4FromTle(record, satellite, message, sizeof message);
        EXPECT_EQ(initialised, set.initCode == 0) << name << ": " << message;
        if (!initialised) {
            // The reference printed a stale state here: its epoch propagation had failed.
            const std::string expected = std::string(Sgp4ErrorText(set.initCode)) + " (SGP4 error " +
                                         std::to_string(set.initCode) + ")";
            EXPECT_EQ(std::string(message), expected) << name;
            EXPECT_EQ(satellite.record.error, set.initCode) << name;
            continue;
        }

        const std::vector<Row>& expectedRows = set.modesDiffer ? set.modeA : set.reference;
        size_t row = 0;
        for (double t : RunTimes(set)) {
            const std::string where = name + " at " + std::to_string(t) + " min";
            ephemeris::StateVector state{};
            const bool ok = PropagateSgp4(satellite, t, state, message, sizeof message);
            if (set.stops && t == set.stopMinutes) {
                EXPECT_FALSE(ok) << where;
                EXPECT_EQ(satellite.record.error, set.stopCode) << where;
                EXPECT_NE(std::string(message).find("(SGP4 error " + std::to_string(set.stopCode) + ")"),
                          std::string::npos) << where << ": " << message;
                break;
            }
            ASSERT_TRUE(ok) << where << ": " << message;
            ASSERT_LT(row, expectedRows.size()) << where << ": the reference has no row here";
            ASSERT_NEAR(expectedRows[row].minutes, t, 1e-6) << where;
            ExpectState(expectedRows[row], state, where);
            ++row;
            ++comparedRows;
        }
        EXPECT_EQ(row, expectedRows.size()) << name << ": reference rows left over";
    }
    // tcppver.out holds 667 states; the stale epoch line of the sub-orbital set is not one.
    EXPECT_EQ(comparedRows, 666u);
}

// The modes differ only in the low-inclination periodics; everywhere else our mode-"a" run must
// also match the independent implementation's, which the fixture holds for the differing sets.
TEST(Sgp4Verification, ModeDifferencesAreConfinedToLowInclinationDeepSpaceSets) {
    const std::vector<VerificationSet> sets = LoadSets();
    size_t differing = 0;
    for (const VerificationSet& set : sets) {
        if (!set.modesDiffer) continue;
        ++differing;
        TleRecord record{};
        char message[256];
        ASSERT_TRUE(ParseTle(set.line1.c_str(), set.line2.c_str(), record, message, sizeof message));
        EXPECT_LT(record.inclinationDeg, 11.46) << set.line1;  // below 0.2 rad
        EXPECT_GE(1440.0 / record.meanMotion, 225.0) << set.line1;
        // The improved-mode reference is measurably off for these sets: the fixture is not a copy.
        double largest = 0.0;
        for (size_t i = 0; i < set.modeA.size() && i < set.reference.size(); ++i)
            for (int c = 0; c < 3; ++c)
                largest = std::fmax(largest, std::fabs(set.modeA[i].state[c] - set.reference[i].state[c]));
        EXPECT_GT(largest, 1e-3) << set.line1;
    }
    EXPECT_GE(differing, 1u);
}

}  // namespace
}  // namespace tavrin::engine::tle
