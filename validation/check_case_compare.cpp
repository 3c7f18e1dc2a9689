// Reading NASA's reference files and judging the engine's samples against them.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <limits>

#include "engine/core/regular_file.h"
#include "validation/check_case_09.h"
#include "validation/csv_text.h"

namespace tavrin::validation {
namespace {

struct ComparedQuantity {
    const char* column;
    const char* label;
    const char* unit;
    double factor;  // file unit to SI
};

const ComparedQuantity kComparedQuantities[kComparedQuantityCount] = {
    {"altitudeMsl_ft", "Altitude", "m", 0.3048},
    {"gePosition_ft_X", "Position, Earth-fixed X", "m", 0.3048},
    {"gePosition_ft_Y", "Position, Earth-fixed Y (east)", "m", 0.3048},
    {"feVelocity_ft_s_Y", "Speed east over the ground", "m/s", 0.3048},
    {"feVelocity_ft_s_Z", "Speed down", "m/s", 0.3048},
    {"longitude_deg", "Longitude", "deg", 1.0},
    {"airDensity_slug_ft3", "Air density", "kg/m3", 515.3789065721119},
};

int SampleColumnIndex(const char* column) {
    for (int i = 0; i < kCheckCaseColumnCount; ++i)
        if (std::string_view(kCheckCaseColumns[i]) == column) return i;
    return -1;
}

int TableColumnIndex(const ReferenceTable& table, const char* column) {
    for (size_t i = 0; i < table.columnNames.size(); ++i)
        if (table.columnNames[i] == column) return static_cast<int>(i);
    return -1;
}

// Linear interpolation of one column at time t; false when the table cannot give a value there.
bool InterpolateTable(const ReferenceTable& table, int column, double t, double& value) {
    if (column < 0 || table.rows.size() < 2) return false;
    const size_t columnIndex = static_cast<size_t>(column);
    for (size_t j = 1; j < table.rows.size(); ++j) {
        const std::vector<double>& row = table.rows[j];
        if (row.empty() || row[0] < t - 1e-9) continue;
        const std::vector<double>& previous = table.rows[j - 1];
        if (previous.empty() || columnIndex >= row.size() || columnIndex >= previous.size()) return false;
        double f = row[0] > previous[0] ? (t - previous[0]) / (row[0] - previous[0]) : 0.0;
        f = std::clamp(f, 0.0, 1.0);
        value = previous[columnIndex] + (row[columnIndex] - previous[columnIndex]) * f;
        return true;
    }
    return false;
}

}  // namespace

const char* const kCheckCaseColumns[kCheckCaseColumnCount] = {
    "gePosition_ft_X",   "gePosition_ft_Y",   "gePosition_ft_Z",   "eiPosition_ft_X",   "eiPosition_ft_Y",
    "eiPosition_ft_Z",   "eiVelocity_ft_s_X", "eiVelocity_ft_s_Y", "eiVelocity_ft_s_Z", "feVelocity_ft_s_X",
    "feVelocity_ft_s_Y", "feVelocity_ft_s_Z", "altitudeMsl_ft",    "longitude_deg",     "latitude_deg",
    "airDensity_slug_ft3", "dynamicPressure_lbf_ft2",
};

bool ReadReferenceCsv(const std::string& path, ReferenceTable& table) {
    table = ReferenceTable{};
    std::string text;
    if (!engine::core::ReadRegularFileText(path.c_str(), kMaxReferenceCsvBytes, text)) return false;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line)) return false;
    // Files saved on Windows or by spreadsheet tools may carry a byte-order mark and CR LF endings.
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (std::string_view cell : SplitCsvLine(line)) table.columnNames.emplace_back(cell);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<double> row;
        for (std::string_view cell : SplitCsvLine(line)) row.push_back(ParseCsvNumber(cell));
        if (!row.empty()) table.rows.push_back(std::move(row));
    }
    const size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    if (dot != std::string::npos && dot > 0) file.erase(dot);
    table.name = file;
    return true;
}

std::string ReferenceShortName(const ReferenceTable& table) {
    if (table.name.size() < 2) return table.name;
    return "sim " + table.name.substr(table.name.size() - 2);
}

bool CompareCheckCase(const std::vector<CheckCaseSample>& samples, const std::vector<ReferenceTable>& tables,
                      CheckCaseResult& result) {
    result.agrees = true;
    for (const ComparedQuantity& quantity : kComparedQuantities) {
        const int sampleColumn = SampleColumnIndex(quantity.column);
        std::vector<int> tableColumns;
        for (const ReferenceTable& table : tables) tableColumns.push_back(TableColumnIndex(table, quantity.column));

        // NASA against itself: the widest disagreement between simulators at any sample.
        double spread = 0.0, lowestAtEnd = 0.0, highestAtEnd = 0.0;
        std::vector<double> spreadPerSample(samples.size(), 0.0);
        for (size_t s = 0; s < samples.size(); ++s) {
            double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
            int given = 0;
            for (size_t t = 0; t < tables.size(); ++t) {
                double value;
                if (!InterpolateTable(tables[t], tableColumns[t], samples[s].time, value)) continue;
                lowest = std::min(lowest, value);
                highest = std::max(highest, value);
                ++given;
            }
            spreadPerSample[s] = given >= 2 ? highest - lowest : 0.0;
            spread = std::max(spread, spreadPerSample[s]);
            if (s + 1 == samples.size() && given > 0) {
                lowestAtEnd = lowest;
                highestAtEnd = highest;
            }
        }

        // The nearest simulator: the smallest largest gap; the first on ties.
        int nearest = -1;
        double nearestGap = 0.0;
        for (size_t t = 0; t < tables.size(); ++t) {
            bool hasGap = false;
            double gap = 0.0;
            for (const CheckCaseSample& sample : samples) {
                double value;
                if (!InterpolateTable(tables[t], tableColumns[t], sample.time, value)) continue;
                gap = std::max(gap, std::fabs(sample.values[sampleColumn] - value));
                hasGap = true;
            }
            if (hasGap && (nearest < 0 || gap < nearestGap)) {
                nearest = static_cast<int>(t);
                nearestGap = gap;
            }
        }
        if (nearest < 0) {
            result.error = std::string("NASA's files have no ") + quantity.column + " column.";
            result.agrees = false;
            return false;
        }

        CheckCaseQuantity verdict{};
        verdict.label = quantity.label;
        verdict.unit = quantity.unit;
        verdict.engineValue = samples.empty() ? 0.0 : samples.back().values[sampleColumn] * quantity.factor;
        verdict.nasaLowest = lowestAtEnd * quantity.factor;
        verdict.nasaHighest = highestAtEnd * quantity.factor;
        verdict.nearestSimulator = ReferenceShortName(tables[static_cast<size_t>(nearest)]);
        verdict.largestGap = nearestGap * quantity.factor;
        verdict.nasaSpread = spread * quantity.factor;
        verdict.agrees = verdict.largestGap <= verdict.nasaSpread;
        result.agrees = result.agrees && verdict.agrees;

        if (std::string_view(quantity.column) == "altitudeMsl_ft") {
            const ReferenceTable& table = tables[static_cast<size_t>(nearest)];
            const int column = tableColumns[static_cast<size_t>(nearest)];
            for (size_t s = 0; s < samples.size(); ++s) {
                double value = 0.0;
                // After the nearest file's last row there is nothing to compare: the gap shows as 0.
                const bool has = InterpolateTable(table, column, samples[s].time, value);
                result.chartTimes.push_back(samples[s].time);
                result.chartAltitudeGap.push_back(has ? (samples[s].values[sampleColumn] - value) * quantity.factor : 0.0);
                result.chartNasaSpread.push_back(spreadPerSample[s] * quantity.factor);
            }
        }
        result.quantities.push_back(std::move(verdict));
    }
    return true;
}

}  // namespace tavrin::validation
