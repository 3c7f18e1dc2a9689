// Reading the assistant's markdown: line kinds, inline runs and table rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assist/transcript_markdown.h"

namespace tavrin::assist {
namespace {

TEST(MarkdownLines, Kinds) {
    struct Case {
        const char* line;
        int32_t kind;
        const char* rest;
    };
    const Case kCases[] = {
        {"## Orbit", MarkdownLine_Heading2, "Orbit"},
        {"# Title  \r", MarkdownLine_Heading1, "Title"},
        {"### Small", MarkdownLine_Heading2, "Small"},
        {"#### Four", MarkdownLine_Plain, "#### Four"},
        {"#NoSpace", MarkdownLine_Plain, "#NoSpace"},
        {"---", MarkdownLine_Rule, ""},
        {"-----   ", MarkdownLine_Rule, ""},
        {"--", MarkdownLine_Plain, "--"},
        {"- item", MarkdownLine_Bullet, "item"},
        {"* star item", MarkdownLine_Bullet, "star item"},
        {"-x", MarkdownLine_Plain, "-x"},
        {"plain text", MarkdownLine_Plain, "plain text"},
    };
    for (const Case& c : kCases) {
        const MarkdownLine line = ClassifyMarkdownLine(c.line);
        EXPECT_EQ(line.kind, c.kind) << c.line;
        EXPECT_EQ(std::string(line.rest), c.rest) << c.line;
    }
}

std::string Runs(const char* text) {
    std::vector<MarkdownRun> runs;
    SplitMarkdownInline(text, runs);
    std::string out;
    for (const MarkdownRun& run : runs)
        out += (run.kind == MarkdownRun_Bold ? "B[" : run.kind == MarkdownRun_Code ? "C[" : "P[") +
               std::string(run.text) + "]";
    return out;
}

TEST(MarkdownInline, Runs) {
    EXPECT_EQ(Runs("**Apoapsis** is `412 km` now"), "B[Apoapsis]P[ is ]C[412 km]P[ now]");
    EXPECT_EQ(Runs("a ** b"), "P[a ** b]");
    EXPECT_EQ(Runs("tick ` alone"), "P[tick ` alone]");
    EXPECT_EQ(Runs("****x``y"), "P[x]P[y]");
    EXPECT_EQ(Runs(""), "");
    EXPECT_EQ(Runs("**bold `not code` inside**"), "B[bold `not code` inside]");
}

TEST(MarkdownTable, Rows) {
    std::vector<std::string_view> cells;
    SplitMarkdownTableRow("  | A | B |  ", cells);
    EXPECT_EQ(cells, (std::vector<std::string_view>{"A", "B"}));
    SplitMarkdownTableRow("| 1 |  | 3\r", cells);
    EXPECT_EQ(cells, (std::vector<std::string_view>{"1", "", "3"}));
    SplitMarkdownTableRow("|", cells);
    EXPECT_TRUE(cells.empty());
    EXPECT_TRUE(IsMarkdownSeparatorRow("|---|:---:|\r"));
    EXPECT_FALSE(IsMarkdownSeparatorRow("| - | x |"));
    EXPECT_TRUE(IsMarkdownTableLine("   | a"));
    EXPECT_FALSE(IsMarkdownTableLine("a | b"));
}

}  // namespace
}  // namespace tavrin::assist
