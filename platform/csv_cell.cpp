#include "platform/csv_cell.h"

namespace tavrin::platform {
namespace {

// Where a reading at ";" or at tabs ends a cell inside a quoted cell that is not first on its line.
bool EndsCellInSomeReading(char c) { return c == ';' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool CsvTextStartsFormula(std::string_view text) {
    if (text.empty()) return false;
    const char first = text.front();
    return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
}

void AppendCsvTextCell(std::string& out, std::string_view text, CsvCellPlace place) {
    const bool quoted = text.find_first_of(",;\t\"\r\n#") != std::string_view::npos;
    if (quoted) out += '"';
    if (CsvTextStartsFormula(text)) out += '\'';
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') out += '"';
        out += c;
        if (place == CsvCellPlace_AfterCells && EndsCellInSomeReading(c) && i + 1 < text.size() &&
            (CsvTextStartsFormula(text.substr(i + 1)) || text[i + 1] == '"')) {
            out += '\'';
        }
    }
    if (quoted) out += '"';
}

void AppendCsvCommentLine(std::string& out, std::string_view line) {
    const size_t start = out.size();
    for (const char c : line) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const char plain = byte < 0x20 || byte == 0x7F ? ' ' : c;
        // After a separator a spreadsheet begins a cell: one that would begin a formula or a quoted
        // cell running on over the lines below gets the mark first.
        const bool cellStarts = out.size() > start && (out.back() == ',' || out.back() == ';');
        if (cellStarts && (plain == '=' || plain == '+' || plain == '-' || plain == '@' || plain == '"')) out += '\'';
        out += plain;
    }
    out += '\n';
}

}  // namespace tavrin::platform
