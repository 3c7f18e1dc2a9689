// Test helper: the cells of a CSV text that a spreadsheet would run as formulas. A cell is read as
// RFC 4180 has it (quotes removed, doubled quotes made one, a quote that is not the cell's first
// character taken as it is), split at `separator` (a spreadsheet set up for many locales splits at
// ";" or at tabs) and at line ends (LF or CR); comment lines ("# ...") are read as any other line, as
// a spreadsheet knows nothing of comments; a cell that is a whole number as strtod reads it
// ("-2000000.000000", "1e-09") is a number, not a formula.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

namespace tavrin::platform::testing {

inline bool IsWholeNumber(const std::string& cell) {
    if (cell.empty()) return false;
    char* end = nullptr;
    std::strtod(cell.c_str(), &end);
    return end == cell.c_str() + cell.size();
}

inline std::vector<std::string> CsvFormulaCells(const std::string& csv, char separator = ',') {
    std::vector<std::string> found;
    std::string cell;
    bool quoted = false;
    const auto finish = [&] {
        const char first = cell.empty() ? '\0' : cell[0];
        const bool formula = first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
        if (formula && !IsWholeNumber(cell)) found.push_back(cell);
        cell.clear();
    };
    for (size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"' && cell.empty()) {
            quoted = true;
        } else if (c == separator || c == '\n' || c == '\r') {
            finish();
        } else {
            cell += c;
        }
    }
    if (!cell.empty()) finish();
    return found;
}

// The formula cells of every reading, comma, ";" and tab, each with its separator's name before it.
inline std::vector<std::string> CsvFormulaCellsInEveryReading(const std::string& csv) {
    std::vector<std::string> found;
    const struct { char separator; const char* name; } kReadings[] = {{',', "comma: "}, {';', "semicolon: "},
                                                                      {'\t', "tab: "}};
    for (const auto& reading : kReadings) {
        for (const std::string& cell : CsvFormulaCells(csv, reading.separator)) found.push_back(reading.name + cell);
    }
    return found;
}

}  // namespace tavrin::platform::testing
