// Text cells of the CSV files the program writes (telemetry, closest approach, validation tables).
// The names in them come from scenario files and element sets other people made, and a spreadsheet
// runs a cell that begins with "=", "+", "-" or "@" (or a tab or a carriage return before one) as a
// formula, which can fetch from the network or start programs. Such a text is written with a
// leading "'", which spreadsheets show as text and drop; numbers are never written through here.
#pragma once
#include <string>
#include <string_view>

namespace tavrin::platform {

// True when a spreadsheet would read a cell beginning with this text as a formula.
bool CsvTextStartsFormula(std::string_view text);

// Appends `text` as one CSV cell: a leading "'" when it would start a formula, then enclosed in
// double quotes, with every double quote doubled (RFC 4180), when it holds a comma, a double quote,
// CR or LF; otherwise as it is (the empty text included).
void AppendCsvTextCell(std::string& out, std::string_view text);

// Appends a comment line ("# mission: <name>") and its LF so that it stays one cell of text in a
// spreadsheet, whatever the name in it holds: CR and LF become blanks (a name never starts a line of its
// own), and a line holding a comma or a double quote is enclosed in double quotes with every double
// quote doubled, as AppendCsvTextCell writes a cell. Such a line then begins with "\"#" rather than "#";
// a line without them is written as it is. `line` begins with "#", so it never starts a formula.
void AppendCsvCommentLine(std::string& out, std::string_view line);

}  // namespace tavrin::platform
