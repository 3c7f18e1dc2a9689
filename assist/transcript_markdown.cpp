// Markdown of the assistant's lines: reading and drawing.
#include "assist/transcript_markdown.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <imgui.h>

#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/table_limits.h"

namespace tavrin::assist {

namespace {

// Drops spaces and the "\r" left when a line ending in "\r\n" is cut at "\n". The result still
// points into the caller's text, as all the views here do.
std::string_view TrimTrailing(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

std::string_view TrimLeadingSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return text;
}

ImVec4 MarkdownTextColor() { return ui::GetKitColor(ui::KitColor_StrongText); }

// A light blue on the dark theme and a deeper one on the light theme, so code stands apart from
// the text on both.
ImVec4 MarkdownCodeColor() {
    return ui::IsDarkTheme() ? ImVec4{0.55f, 0.85f, 0.95f, 1.0f} : ImVec4{0.184f, 0.435f, 0.561f, 1.0f};
}

// One line of text in a font and colour, wrapped at the region's right edge.
void DrawWrapped(std::string_view text, ImFont* font, const ImVec4& color) {
    const bool pushed = ui::PushUiFont(font);
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    ImGui::PushTextWrapPos(0.0f);
    // Begin and end are both given because a view has no terminator, and the unformatted call
    // leaves a "%" in the text as it is.
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ui::PopUiFont(pushed);
}

ImFont* RunFont(int32_t kind) {
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    return kind == MarkdownRun_Bold ? fonts.bold : (kind == MarkdownRun_Code ? fonts.mono : fonts.regular);
}

// Several runs on one line flow word by word: each word goes on the current line while it fits and
// starts a new line at the flow's left edge otherwise, so a long run after a bold word wraps like the
// rest of the paragraph.
void DrawFlowingRuns(const std::vector<MarkdownRun>& runs) {
    // Both edges are taken once, before the first word moves the cursor. After a bullet the left
    // edge lies past the dot, so wrapped lines hang under the text.
    const float left = ImGui::GetCursorScreenPos().x;
    const float right = left + ImGui::GetContentRegionAvail().x;
    bool lineStart = true;
    for (const MarkdownRun& run : runs) {
        const bool pushed = ui::PushUiFont(RunFont(run.kind));
        ImGui::PushStyleColor(ImGuiCol_Text, run.kind == MarkdownRun_Code ? MarkdownCodeColor() : MarkdownTextColor());
        std::string_view rest = run.text;
        while (!rest.empty()) {
            const size_t space = rest.find(' ');
            // A word keeps its trailing space, so "go now" is drawn as "go " and "now" and the
            // words can be joined with no spacing of their own.
            const size_t length = space == std::string_view::npos ? rest.size() : space + 1;
            const std::string_view word = rest.substr(0, length);
            rest.remove_prefix(length);
            // Measured while the run's font is pushed, since bold, code and regular text differ in
            // width.
            const float width = ImGui::CalcTextSize(word.data(), word.data() + word.size()).x;
            // SameLine first returns the cursor to the end of the previous word, so the test sees
            // where this word would start. The very first word has nothing before it and is drawn
            // where the cursor stands. A word wider than the whole region gets a new line but is
            // not broken.
            if (!lineStart) {
                ImGui::SameLine(0.0f, 0.0f);
                if (ImGui::GetCursorScreenPos().x + width > right) {
                    ImGui::NewLine();
                    // NewLine returns to the window's own left edge, so the flow's edge has to be
                    // set again.
                    ImGui::SetCursorScreenPos({left, ImGui::GetCursorScreenPos().y});
                }
            }
            ImGui::TextUnformatted(word.data(), word.data() + word.size());
            lineStart = false;
        }
        ImGui::PopStyleColor();
        ui::PopUiFont(pushed);
    }
}

}  // namespace

// Decides the kind from the first characters alone; a line that fits no form stays plain with its
// text whole apart from the trimmed end. Leading spaces are not skipped, so an indented "- item"
// is plain.
MarkdownLine ClassifyMarkdownLine(std::string_view line) {
    line = TrimTrailing(line);
    MarkdownLine result{MarkdownLine_Plain, line};
    // Three dashes or more and nothing else; "--" stays plain.
    if (line.size() >= 3 && line.find_first_not_of('-') == std::string_view::npos) {
        result.kind = MarkdownLine_Rule;
        result.rest = {};
        return result;
    }
    if (line.size() >= 2 && line[0] == '#') {
        size_t hashes = 0;
        while (hashes < line.size() && line[hashes] == '#') ++hashes;
        // "## Burn" counts 2 hashes, finds the space at index 2 and leaves "Burn" from index 3.
        // Three hashes draw like two. "#tag" and "#### x" fall through and keep their hashes.
        if (hashes <= 3 && hashes < line.size() && line[hashes] == ' ') {
            result.kind = hashes == 1 ? MarkdownLine_Heading1 : MarkdownLine_Heading2;
            result.rest = line.substr(hashes + 1);
            return result;
        }
    }
    if (line.size() >= 2 && (line[0] == '*' || line[0] == '-') && line[1] == ' ') {
        result.kind = MarkdownLine_Bullet;
        result.rest = line.substr(2);
    }
    return result;
}

// Cuts a line into bold, code and plain runs. "a **b** c" gives plain "a ", then bold "b" (the
// closing pair is found at 5, the text taken from 4), then plain " c" from 7. What lies inside a
// pair is not searched for further markers. The runs point into `text`, which must outlive them.
void SplitMarkdownInline(std::string_view text, std::vector<MarkdownRun>& runs) {
    runs.clear();
    size_t at = 0;
    while (at < text.size()) {
        if (text.compare(at, 2, "**") == 0) {
            const size_t close = text.find("**", at + 2);
            if (close != std::string_view::npos) {
                // An empty pair such as "****" is passed over without a run.
                if (close > at + 2) runs.push_back({MarkdownRun_Bold, text.substr(at + 2, close - at - 2)});
                at = close + 2;
                continue;
            }
        } else if (text[at] == '`') {
            const size_t close = text.find('`', at + 1);
            if (close != std::string_view::npos) {
                if (close > at + 1) runs.push_back({MarkdownRun_Code, text.substr(at + 1, close - at - 1)});
                at = close + 1;
                continue;
            }
        }
        // A plain run up to the next marker after this position; an unpaired marker stays plain text.
        size_t next = text.size();
        // Searching from at + 1 steps over an unpaired marker standing at `at` and moves on by at
        // least one byte, so the loop ends.
        const size_t bold = text.find("**", at + 1);
        const size_t code = text.find('`', at + 1);
        if (bold != std::string_view::npos) next = std::min(next, bold);
        if (code != std::string_view::npos) next = std::min(next, code);
        // An unpaired marker would split plain text in two. When the last plain run ends exactly
        // here it is lengthened instead: "a `b" becomes one run, not "a " and "`b". Runs with a
        // removed marker between them do not touch and stay apart.
        if (!runs.empty() && runs.back().kind == MarkdownRun_Plain &&
            runs.back().text.data() + runs.back().text.size() == text.data() + at)
            runs.back().text = std::string_view(runs.back().text.data(), runs.back().text.size() + (next - at));
        else
            runs.push_back({MarkdownRun_Plain, text.substr(at, next - at)});
        at = next;
    }
}

bool IsMarkdownTableLine(std::string_view line) {
    line = TrimLeadingSpaces(line);
    return !line.empty() && line.front() == '|';
}

// An empty line passes too, so ask only about lines IsMarkdownTableLine has accepted.
bool IsMarkdownSeparatorRow(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line.find_first_not_of("|-: ") == std::string_view::npos;
}

// "| a | b |" gives "a" and "b". An empty cell between two bars is kept, so in "| a | | c |" the
// "c" stays in the third column.
void SplitMarkdownTableRow(std::string_view line, std::vector<std::string_view>& cells) {
    cells.clear();
    line = TrimLeadingSpaces(line);
    if (!line.empty() && line.front() == '|') line.remove_prefix(1);
    for (;;) {
        const size_t bar = line.find('|');
        std::string_view cell = line.substr(0, bar);
        cell = TrimTrailing(TrimLeadingSpaces(cell));
        const bool last = bar == std::string_view::npos;
        // The empty piece after a closing "|" is no cell.
        if (!(last && cell.empty())) cells.push_back(cell);
        if (last) break;
        line.remove_prefix(bar + 1);
    }
}

void RenderMarkdownInline(const char* text, size_t length) {
    if (!text) return;
    std::vector<MarkdownRun> runs;
    SplitMarkdownInline(std::string_view(text, length), runs);
    // No runs means an empty text or nothing but empty pairs; the line still takes its height.
    if (runs.empty()) {
        ImGui::NewLine();
        return;
    }
    // A single run has one font, so ImGui can wrap it by itself; only mixed runs need the
    // word-by-word flow.
    if (runs.size() == 1) {
        DrawWrapped(runs[0].text, RunFont(runs[0].kind),
                    runs[0].kind == MarkdownRun_Code ? MarkdownCodeColor() : MarkdownTextColor());
        return;
    }
    DrawFlowingRuns(runs);
}

void RenderMarkdownLine(const char* line, size_t length) {
    if (!line) return;
    const MarkdownLine parsed = ClassifyMarkdownLine(std::string_view(line, length));
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    switch (parsed.kind) {
    case MarkdownLine_Rule: ImGui::Separator(); return;
    case MarkdownLine_Heading1:
    case MarkdownLine_Heading2:
        ImGui::Spacing();
        DrawWrapped(parsed.rest, parsed.kind == MarkdownLine_Heading1 ? fonts.boldDisplay : fonts.bold,
                    MarkdownTextColor());
        return;
    case MarkdownLine_Bullet: {
        // The indent applies to this line only, as the cursor is moved and no indent is pushed.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 12.0f);
        const bool pushed = ui::PushUiFont(fonts.regular);
        ImGui::TextColored(MarkdownTextColor(), "\xE2\x80\xA2");  // •
        ui::PopUiFont(pushed);
        ImGui::SameLine(0.0f, 8.0f);
        RenderMarkdownInline(parsed.rest.data(), parsed.rest.size());
        return;
    }
    default: RenderMarkdownInline(parsed.rest.data(), parsed.rest.size()); return;
    }
}

// Draws the table starting at `text` and returns where the next line after it begins, or the
// terminator. The caller must already know the first line is a table line: otherwise nothing is
// consumed, and RenderMarkdown's loop would not advance.
const char* RenderMarkdownTable(const char* text) {
    // Gather the table's lines first: the column count comes from its first row that is not a separator.
    std::vector<std::string_view> lines;
    const char* cursor = text;
    while (*cursor != '\0') {
        const char* end = std::strchr(cursor, '\n');
        const std::string_view line(cursor, end ? static_cast<size_t>(end - cursor) : std::strlen(cursor));
        if (!IsMarkdownTableLine(line)) break;
        lines.push_back(line);
        cursor = end ? end + 1 : cursor + line.size();
    }
    std::vector<std::string_view> cells;
    int32_t columns = 0;
    for (std::string_view line : lines) {
        if (IsMarkdownSeparatorRow(line)) continue;
        SplitMarkdownTableRow(line, cells);
        // The first row fixes the width for the whole table, held to the kit's limit; cells beyond
        // it are not drawn.
        columns = static_cast<int32_t>(std::min<size_t>(cells.size(), ui::kMostTableColumns));
        break;
    }
    // Without a column there is nothing to draw, but the lines count as read, so the caller goes
    // on after them.
    if (columns == 0) return cursor;

    ImGui::Spacing();
    const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersOuterH | ImGuiTableFlags_BordersV |
                                  ImGuiTableFlags_SizingStretchSame;
    // BeginTable returns false when the table is out of view; EndTable may then not be called, yet
    // the cursor is still returned.
    if (ImGui::BeginTable("##md_table", columns, flags)) {
        bool headerSeen = false;
        bool namesSet = false;
        for (std::string_view line : lines) {
            if (IsMarkdownSeparatorRow(line)) {
                ImGui::TableHeadersRow();
                headerSeen = true;
                continue;
            }
            SplitMarkdownTableRow(line, cells);
            // Rows above the separator only name columns: the first does, later ones are skipped.
            // The separator then draws the header, which needs the names set up before it, and the
            // rows after it are the body.
            if (!headerSeen) {
                if (namesSet) continue;
                namesSet = true;
                for (int32_t column = 0; column < columns; ++column) {
                    // ImGui wants a terminated name and a cell has no terminator, so it is copied,
                    // at most 127 bytes. A column the row does not reach keeps an empty name.
                    char name[128] = "";
                    if (column < static_cast<int32_t>(cells.size())) {
                        const size_t length = std::min<size_t>(cells[column].size(), sizeof name - 1);
                        std::memcpy(name, cells[column].data(), length);
                        name[length] = '\0';
                    }
                    ImGui::TableSetupColumn(name);
                }
                continue;
            }
            ImGui::TableNextRow();
            for (int32_t column = 0; column < columns; ++column) {
                ImGui::TableSetColumnIndex(column);
                // A row shorter than the first leaves its last columns blank.
                if (column < static_cast<int32_t>(cells.size()))
                    RenderMarkdownInline(cells[column].data(), cells[column].size());
            }
        }
        ImGui::EndTable();
    }
    ImGui::Spacing();
    return cursor;
}

void RenderMarkdown(const char* text) {
    if (!text || text[0] == '\0') return;
    const char* cursor = text;
    bool previousBlank = false;
    while (*cursor != '\0') {
        const char* end = std::strchr(cursor, '\n');
        const size_t length = end ? static_cast<size_t>(end - cursor) : std::strlen(cursor);
        const std::string_view line(cursor, length);
        if (IsMarkdownTableLine(line)) {
            // Each table uses the same "##md_table" name. ImGui hashes the characters from here to
            // the end of the text, which differ for each table's start.
            ImGui::PushID(cursor);  // several tables in one text keep their own state
            cursor = RenderMarkdownTable(cursor);
            ImGui::PopID();
            previousBlank = false;
            continue;
        }
        // The lone "\r" is an empty line of a text with "\r\n" endings.
        const bool blank = line.empty() || line == "\r";
        if (blank) {
            // Several blank lines in a row make one gap, not one each.
            if (!previousBlank) ImGui::Spacing();
        } else {
            RenderMarkdownLine(cursor, length);
        }
        previousBlank = blank;
        // A last line without "\n" moves the cursor onto the terminator, which ends the loop.
        cursor = end ? end + 1 : cursor + length;
    }
}

}  // namespace tavrin::assist
