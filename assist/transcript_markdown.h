// The small markdown renderer of the assistant's lines in the Mission Assist window: headings,
// bullets, bold, inline code, horizontal rules and pipe tables, drawn straight with Dear ImGui and the
// kit's fonts. It builds nothing that outlives the call and never changes the text.
//
// The reading of the text (line kinds, inline runs, table cells) is split from the drawing so that it
// can be checked without a window.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrin::assist {

enum MarkdownLineKind : int32_t {
    MarkdownLine_Plain = 0,
    MarkdownLine_Rule = 1,      // three or more "-"
    MarkdownLine_Heading1 = 2,  // "# " (bold display font)
    MarkdownLine_Heading2 = 3,  // "## " or "### " (bold font)
    MarkdownLine_Bullet = 4,    // "* " or "- "
};

struct MarkdownLine {
    int32_t kind;            // MarkdownLineKind
    std::string_view rest;   // the text to draw inline (after the marker); trailing blanks dropped
};

enum MarkdownRunKind : int32_t {
    MarkdownRun_Plain = 0,
    MarkdownRun_Bold = 1,
    MarkdownRun_Code = 2,
};

struct MarkdownRun {
    int32_t kind;
    std::string_view text;
};

// A line that is not part of a table (no line feed in it).
MarkdownLine ClassifyMarkdownLine(std::string_view line);
// Bold, code and plain runs, in order; empty bold or code pairs give no run.
void SplitMarkdownInline(std::string_view text, std::vector<MarkdownRun>& runs);
// Whether the first character other than spaces is "|".
bool IsMarkdownTableLine(std::string_view line);
// A row made only of "|", "-", ":" and spaces (a final carriage return aside).
bool IsMarkdownSeparatorRow(std::string_view line);
// The cells of a table line.
void SplitMarkdownTableRow(std::string_view line, std::vector<std::string_view>& cells);

// Drawing. Nothing for a null or empty text.
void RenderMarkdown(const char* text);
void RenderMarkdownLine(const char* line, size_t length);
void RenderMarkdownInline(const char* text, size_t length);
// Draws the table starting at `text`; returns the start of the first line after it.
const char* RenderMarkdownTable(const char* text);

}  // namespace tavrin::assist
