// NASA check case 09, the eastward cannonball: the engine's flight of the built-in mission
// "nasa-checkcase-09" sampled every 0.1 s in NASA's own columns and units and judged against NASA's
// six published simulators.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tavrin::platform {
struct AtomicWriteNote;
}

namespace tavrin::validation {

constexpr int kCheckCaseColumnCount = 17;
constexpr int kComparedQuantityCount = 7;
constexpr double kFeetPerMetre = 1.0 / 0.3048;

// NASA's column names, in the order of a sample's values.
extern const char* const kCheckCaseColumns[kCheckCaseColumnCount];

// One NASA reference file: the file's stem, its header cells and its numeric rows (time first).
struct ReferenceTable {
    std::string name;
    std::vector<std::string> columnNames;
    std::vector<std::vector<double>> rows;
};

// The engine's state at one moment, in NASA's columns and units (feet, degrees, slugs).
struct CheckCaseSample {
    double time;
    double values[kCheckCaseColumnCount];
};

// The verdict on one compared quantity, in SI units.
struct CheckCaseQuantity {
    std::string label;
    std::string unit;
    double engineValue;
    double nasaLowest;
    double nasaHighest;
    std::string nearestSimulator;
    double largestGap;
    double nasaSpread;
    bool agrees;
};

struct CheckCaseResult {
    bool ok = false;
    std::string error;
    std::string caseId;
    std::string title;
    double step = 0.0;
    double comparedSpan = 0.0;
    uint32_t referenceCount = 0;
    std::vector<CheckCaseQuantity> quantities;
    bool agrees = false;
    std::vector<double> chartTimes;
    std::vector<double> chartAltitudeGap;
    std::vector<double> chartNasaSpread;
    bool predictedToComeDown = false;
    double predictedFlightTime = 0.0;
    bool cameDown = false;
    double finalTime = 0.0;
    double downrange = 0.0;
    double finalSpeed = 0.0;
    std::vector<std::string> columnNames;
    std::vector<std::vector<double>> rows;
};

// Reference tables larger than this are not read (the check case's largest is about 2 MB).
constexpr uint64_t kMaxReferenceCsvBytes = uint64_t{64} << 20;

// Reads one reference file. False when it is not a regular file of at most kMaxReferenceCsvBytes or
// has no header line. Lines may end in CR LF and the file may start with a UTF-8 byte-order mark.
bool ReadReferenceCsv(const std::string& path, ReferenceTable& table);

// "sim 06" for "Atmos_09_sim_06"; a name shorter than 2 characters is returned as it is.
std::string ReferenceShortName(const ReferenceTable& table);

// Judges the samples against the tables and fills quantities, verdict and altitude chart. False
// (with the result's error set) when no table can be compared on a quantity; the verdicts before it
// stay in the result.
bool CompareCheckCase(const std::vector<CheckCaseSample>& samples, const std::vector<ReferenceTable>& tables,
                      CheckCaseResult& result);

// Writes the run's samples in the reference files' columns and units; creates the folder. `note`, when
// given, is told what stood at `path` and how far the write went (platform/atomic_target.h).
bool WriteCheckCaseResults(const std::string& path, const CheckCaseResult& result, std::string& error,
                           platform::AtomicWriteNote* note = nullptr);

}  // namespace tavrin::validation
