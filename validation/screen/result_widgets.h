// The building blocks of the Validation Center's result pages: a metric card, a line chart, a
// result table, a note card and the footer line. Each draws into the current window's draw list at
// absolute screen positions the page computes; only the chart uses the plotting library and only
// the table scrolls. Main thread, inside a user-interface frame.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include <imgui.h>

#include "ui/web_links.h"

namespace tavrin::validation {

// One line of a chart; plotted for as many points as the shorter of its values and the x values.
struct ChartSeries {
    std::string name;
    ImVec4 colour;
    std::vector<double> values;
};

// A table's texts: headers, a weight per column (its share of the width; 0.2 when missing) and rows.
struct ResultTable {
    std::vector<std::string> headers;
    std::vector<float> weights;
    std::vector<std::vector<std::string>> rows;
};

// A card's three texts, as the pages build them before drawing.
struct MetricCardText {
    std::string label;
    std::string value;
    std::string caption;
};

// [SECTION] Layout values the pages and tests share
inline constexpr float kTableHeaderHeight = 34.0f;
inline constexpr float kTableRowHeight = 44.0f;
inline constexpr float kTableColumnGap = 10.0f;   // kept clear before the next column's text

// Column i's left edge: left + 16 + (width - 32) x the weights of the columns before it.
float TableColumnX(float left, float width, const std::vector<float>& weights, size_t column);
// Where a table's columns start, with the end of the last one's room (n + 1 values), given each
// column's widest text (header or cell): the weights' edges (TableColumnX) while every text fits
// there with kTableColumnGap to spare; otherwise each column gets its widest text and the gap first
// and the width left over is shared by the weights. When even the texts alone are too wide, the
// weights' edges stay and DrawDataTable cuts what does not fit.
std::vector<float> TableColumnEdges(float left, float width, const std::vector<float>& weights,
                                    const std::vector<float>& widest);
// The width column `column`'s text may take between those edges; a longer text is cut with an
// ellipsis, never drawn into its neighbour.
float TableCellRoom(const std::vector<float>& edges, size_t column);
// Each column's widest text, header and cells, in the font at the size given.
std::vector<float> WidestTableTexts(const ResultTable& table, ImFont* font, float size);
// How many points a series plots against the x values.
size_t ChartPointCount(const ChartSeries& series, const std::vector<double>& x);

// The Validation Center's guide on the documentation site, opened by every "how to read this" and
// watched under the screen's link ticket.
std::string ValidationGuideLink();
void OpenValidationGuide(ui::WebLinkTicket& link);

// [SECTION] Widgets
void DrawMetricCard(ImVec2 position, ImVec2 size, const char* label, const char* value, const char* caption,
                    bool highlighted);
void DrawLineChart(const char* identifier, ImVec2 position, ImVec2 size, const char* title, const char* xAxisLabel,
                   const std::vector<double>& x, const std::vector<ChartSeries>& series);
void DrawDataTable(const char* identifier, ImVec2 position, ImVec2 size, const ResultTable& table);
// True when its "How to read this" link was clicked.
bool DrawNoteCard(ImVec2 position, ImVec2 size, const char* title, const char* body);
// The session's export message when there is one, else the page's own sentence.
void DrawFooterLine(ImVec2 position, const std::string& exportMessage, const std::string& ownSentence);
// What a result page shows, laid out the same way on every page: four cards along the top, the chart
// 132 px below them over the whole width, the table and the note card side by side 24 px under the
// chart, and the footer line 12 px under the table.
struct ResultPageParts {
    const MetricCardText* cards;      // four
    const bool* cardPresent;          // four flags; null: every card
    const char* chartIdentifier;
    const char* chartTitle;
    const char* xAxisLabel;
    const std::vector<double>* x;
    const std::vector<ChartSeries>* series;
    const char* tableIdentifier;
    const ResultTable* table;
    float tableHeight;
    const char* noteTitle;
    const char* noteBody;
    const std::string* exportMessage;
    const std::string* footer;        // the page's own sentence
    const std::string* warning;       // a run cut short says so under the cards; null or empty: none
};

// The table and note card share the width: the note card takes min(0.34 x width, 452).
float NoteCardWidth(float pageWidth);
// The table's width beside the note card, 24 px between them.
float ResultTableWidth(float pageWidth);
// Height of a page's chart when the table below it is `tableHeight` high (at least 160).
float ResultChartHeight(float chartTop, float bottom, float tableHeight);

// True when the note card's "how to read this" was clicked.
bool DrawResultPage(const ResultPageParts& parts, float left, float right, float top, float bottom);

// A failure sentence wrapped to `width`, dense 14 px in the danger colour; returns its height.
float DrawPageError(ImVec2 position, float width, const char* text);

}  // namespace tavrin::validation
