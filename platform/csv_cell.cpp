#include "platform/csv_cell.h"

namespace tavrin::platform {

bool CsvTextStartsFormula(std::string_view text) {
    if (text.empty()) return false;
    const char first = text.front();
    return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
}

void AppendCsvTextCell(std::string& out, std::string_view text) {
    const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted) out += '"';
    if (CsvTextStartsFormula(text)) out += '\'';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    if (quoted) out += '"';
}

void AppendCsvCommentLine(std::string& out, std::string_view line) {
    std::string flat(line);
    for (char& c : flat) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    AppendCsvTextCell(out, flat);
    out += '\n';
}

}  // namespace tavrin::platform
