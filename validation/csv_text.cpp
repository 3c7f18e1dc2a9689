#include "validation/csv_text.h"

#include <charconv>
#include <cmath>

namespace tavrin::validation {

void AppendCsvNumber(std::string& out, double value, int significantDigits) {
    if (std::isnan(value)) { out += "nan"; return; }
    if (std::isinf(value)) { out += value < 0 ? "-inf" : "inf"; return; }
    char buffer[64];
    // to_chars in general format with a precision is defined to match printf's "%.*g".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significantDigits);
    out.append(buffer, result.ptr);
}

std::vector<std::string_view> SplitCsvLine(std::string_view line) {
    std::vector<std::string_view> cells;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            cells.push_back(line.substr(start));
            return cells;
        }
        cells.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

double ParseCsvNumber(std::string_view cell) {
    size_t i = 0;
    while (i < cell.size() && (cell[i] == ' ' || cell[i] == '\t')) ++i;
    if (i < cell.size() && cell[i] == '+') ++i;
    double value = 0.0;
    const auto result = std::from_chars(cell.data() + i, cell.data() + cell.size(), value);
    if (result.ec == std::errc::invalid_argument) return 0.0;
    return value;  // a number beyond the range of a double leaves 0
}

}  // namespace tavrin::validation
