// Text cells of the CSV files the program writes (telemetry, closest approach, validation tables).
// The names in them come from scenario files and element sets other people made, and a spreadsheet
// runs a cell that begins with "=", "+", "-" or "@" (or a tab or a carriage return before one) as a
// formula, which can fetch from the network or start programs. Such a text is written with a
// "'" before it, which spreadsheets show as text; numbers are never written through here.
//
// The files are comma-separated, but a spreadsheet set up for many locales splits a CSV at ";" or
// at tabs, where the double quotes of a cell that is not first on its line mean nothing: a name
// "a;=1+1" quoted as "\"a;=1+1\"" still gives a cell "=1+1\"" there. So a text holding a comma, ";",
// a tab, a double quote, CR, LF or "#" is quoted, and inside a cell that follows other cells every ";",
// tab, CR or LF that one of those readings would end a cell at gets a "'" after it when a formula
// character or a double quote comes next. A cell that begins its line needs no such mark: its
// opening quote begins a cell in every reading, and the whole text stays inside it.
#pragma once
#include <string>
#include <string_view>

namespace tavrin::platform {

// Where a cell stands on its line.
enum CsvCellPlace {
    CsvCellPlace_LineStart = 0,  // the first cell of its line (a comment line is one)
    CsvCellPlace_AfterCells = 1, // after a comma and at least one cell before it
};

// True when a spreadsheet would read a cell beginning with this text as a formula.
bool CsvTextStartsFormula(std::string_view text);

// Appends `text` as one CSV cell at `place`: a "'" first when it would start a formula; enclosed in
// double quotes, with every double quote doubled (RFC 4180), when it holds a comma, ";", a tab, a
// double quote, CR, LF or "#" (a reader taking "#" for a comment, pandas with comment="#", ends a
// line there unless it is quoted), otherwise as it is (the empty text included); after other cells, the marks
// described above. The one writer of every text cell of the program's CSV files.
void AppendCsvTextCell(std::string& out, std::string_view text, CsvCellPlace place);

// Appends a comment line ("# mission: <name>") and its LF. The line is written as it is, so it starts
// with its "#" and every reader that skips comment lines (pandas with comment="#") skips it, whatever
// the name in it holds; every control byte (CR, LF, tab, ...) becomes a blank, so it stays one line;
// where a spreadsheet splits it at a "," or ";", a cell that would start a formula or a quoted cell
// gets a "'" before it, so no part of it runs as a formula or swallows the lines below. `line` begins
// with "#".
void AppendCsvCommentLine(std::string& out, std::string_view line);

}  // namespace tavrin::platform
