/*
 * Holds the drawing blocks that the result pages share, and the layout that stacks them: four
 * cards, a chart, then a table with a note card beside it and a footer line. Positions are
 * absolute screen pixels, worked out from the page edges on each call, and the chart takes the
 * height the other parts leave over. The column helpers form a chain: texts are measured, edges
 * are derived from the measurements, and the room between edges decides which texts are cut.
 * Clicks on the guide link travel back to the caller as a return value.
 */
#include "validation/screen/result_widgets.h"

#include <algorithm>

#include <implot.h>

#include "ui/help_about.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/plot_axis.h"
#include "ui/screen_frame.h"
#include "ui/web_links.h"
#include "validation/screen/validation_palette.h"

namespace tavrin::validation {

// Weights are used as plain fractions of the width inside the 16 px margins, so they should add up
// to 1 to fill it. With left 0, width 532 and weights 0.4 and 0.6, column 1 starts at 16 + 500 *
// 0.4 = 216. A column without a weight counts as 0.2.
float TableColumnX(float left, float width, const std::vector<float>& weights, size_t column) {
    float before = 0.0f;
    for (size_t i = 0; i < column; ++i) before += i < weights.size() ? weights[i] : 0.2f;
    return left + 16.0f + (width - 32.0f) * before;
}

// Returns one edge more than there are columns; the last is the right end of the text area. The
// edges follow the weights alone as long as every text fits.
std::vector<float> TableColumnEdges(float left, float width, const std::vector<float>& weights,
                                    const std::vector<float>& widest) {
    const size_t n = widest.size();
    std::vector<float> edges(n + 1);
    for (size_t i = 0; i < n; ++i) edges[i] = TableColumnX(left, width, weights, i);
    edges[n] = left + width - 16.0f;
    float needed = 0.0f, weightSum = 0.0f;
    bool fits = true;
    for (size_t i = 0; i < n; ++i) {
        // The last column has no neighbour to keep clear of, so no gap is set aside after it.
        const float gap = i + 1 < n ? kTableColumnGap : 0.0f;
        fits = fits && edges[i + 1] - gap - edges[i] >= widest[i];
        needed += widest[i] + gap;
        weightSum += i < weights.size() ? weights[i] : 0.2f;
    }
    const float inner = width - 32.0f;
    // When the texts together need more than the inner width, the weighted edges stay and the
    // caller cuts what does not fit. The test on the sum of weights also prevents a division by
    // zero below.
    if (fits || needed > inner || weightSum <= 0.0f) return edges;
    // Some text is wider than its share: every column gets its text first, the rest goes by weight.
    const float spare = inner - needed;
    // Suppose a width of 332, a gap of 10, equal weights of 0.5 and texts 200 and 60 wide. The
    // weighted edges 16, 166 and 316 leave the first column only 140, so it does not fit. 270 of
    // the inner 300 are needed and 30 are spare, which gives edges of 16, 16 + 200 + 10 + 15 = 241
    // and 241 + 60 + 15 = 316.
    for (size_t i = 0; i < n; ++i) {
        const float gap = i + 1 < n ? kTableColumnGap : 0.0f;
        const float weight = i < weights.size() ? weights[i] : 0.2f;
        edges[i + 1] = edges[i] + widest[i] + gap + spare * weight / weightSum;
    }
    // Sets the last edge exactly, as the running sum may have drifted by rounding.
    edges[n] = left + width - 16.0f;
    return edges;
}

// The width a text may fill before it has to be cut. With edges 16, 241 and 316 and a gap of 10,
// column 0 has 215 and column 1, being last, has 75. A column past the edges gets 0, and so does
// one narrower than the gap.
float TableCellRoom(const std::vector<float>& edges, size_t column) {
    if (column + 1 >= edges.size()) return 0.0f;
    const float limit = column + 2 < edges.size() ? edges[column + 1] - kTableColumnGap : edges[column + 1];
    return std::max(limit - edges[column], 0.0f);
}

// The shorter of the two lists decides, so that plotting never reads past the end of either.
size_t ChartPointCount(const ChartSeries& series, const std::vector<double>& x) {
    return std::min(series.values.size(), x.size());
}

std::string ValidationGuideLink() { return std::string(ui::kWebSiteHost) + "/docs/tavrin-ovl/validation-center/"; }

void OpenValidationGuide(ui::WebLinkTicket& link) { ui::OpenWebLink(ValidationGuideLink().c_str(), link); }

// Stacks label, value and caption from the top, each step using the scaled line height so that
// larger fonts do not overlap. Only the caption is shortened to the card's width; a label or value
// that is too long runs over the edge.
void DrawMetricCard(ImVec2 position, ImVec2 size, const char* label, const char* value, const char* caption,
                    bool highlighted) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 end = ui::AddVec2(position, size);
    ImVec4 labelColor, valueColor, captionColor;
    if (highlighted) {
        ui::FillRect(drawList, position, end, GetValidationColor(ValidationColor_HighlightFill), 3.0f);
        labelColor = ValidationColorFor(ValidationColor_Accent, true);
        valueColor = kHighlightText;
        captionColor = GetValidationColor(ValidationColor_HighlightCaption);
    } else {
        ui::FillRect(drawList, position, end, GetValidationColor(ValidationColor_CardFill), 3.0f);
        ui::StrokeRect(drawList, position, end, GetValidationColor(ValidationColor_CardBorder), 3.0f);
        labelColor = GetValidationColor(ValidationColor_Accent);
        valueColor = GetValidationColor(ValidationColor_StrongText);
        captionColor = GetValidationColor(ValidationColor_MutedText);
    }
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    const float x = position.x + 20.0f;
    float y = position.y + 20.0f;
    ui::DrawTextAt({x, y}, label, labelColor, fonts.mono, 12.0f);
    y += ui::ScaledLineHeight(12.0f) + 4.0f;
    ui::DrawTextAt({x, y}, value, valueColor, fonts.mono, 24.0f);
    y += ui::ScaledLineHeight(24.0f) + 4.0f;
    std::string shortened;
    // The 40 px are the 20 px margins on both sides. A null caption is drawn as an empty text.
    ui::EllipsizeText(shortened, caption ? caption : "", size.x - 40.0f, fonts.dense, 12.0f);
    ui::DrawTextAt({x, y}, shortened.c_str(), captionColor, fonts.dense, 12.0f);
}

// Works from the right edge towards the left, beginning with the last series, so that the names
// read in series order. With right at 500 and a name 80 wide, the name starts at 420, its line
// runs from 400 to 414, and the next name ends at 384.
static void DrawChartLegend(ImDrawList* drawList, float right, float middle, const std::vector<ChartSeries>& series) {
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    const ImVec4 muted = GetValidationColor(ValidationColor_MutedText);
    float end = right;
    // Testing before decrementing keeps the unsigned index from wrapping, also when there are no
    // series.
    for (size_t i = series.size(); i-- > 0;) {
        ImVec2 size;
        ui::MeasureText(size, series[i].name.c_str(), fonts.dense, 12.0f);
        const float nameX = end - size.x;
        ui::DrawTextAt({nameX, middle - size.y * 0.5f}, series[i].name.c_str(), muted, fonts.dense, 12.0f);
        const float lineEnd = nameX - 6.0f;
        const float lineStart = nameX - 20.0f;
        drawList->AddLine({lineStart, middle}, {lineEnd, middle}, ui::ToU32Color(series[i].colour), 2.5f);
        end = lineStart - 16.0f;
    }
}

void DrawLineChart(const char* identifier, ImVec2 position, ImVec2 size, const char* title, const char* xAxisLabel,
                   const std::vector<double>& x, const std::vector<ChartSeries>& series) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 end = ui::AddVec2(position, size);
    ui::FillRect(drawList, position, end, GetValidationColor(ValidationColor_CardFill), 3.0f);
    ui::StrokeRect(drawList, position, end, GetValidationColor(ValidationColor_CardBorder), 3.0f);
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    ui::DrawTextAt({position.x + 20.0f, position.y + 20.0f}, title, GetValidationColor(ValidationColor_StrongText),
                   fonts.bold, 16.0f);
    const float titleLine = ui::ScaledLineHeight(16.0f);
    DrawChartLegend(drawList, end.x - 20.0f, position.y + 20.0f + titleLine * 0.5f, series);

    const ImVec2 plotPosition = {position.x + 8.0f, position.y + 20.0f + titleLine + 8.0f};
    const ImVec2 plotSize = {size.x - 16.0f, end.y - 8.0f - plotPosition.y};
    // Leaves before any style is pushed, so nothing has to be popped for a plot too small to draw.
    if (plotSize.x <= 1.0f || plotSize.y <= 1.0f) return;
    ImPlot::PushStyleColor(ImPlotCol_FrameBg, ImVec4(0, 0, 0, 0));
    ImPlot::PushStyleColor(ImPlotCol_PlotBorder, ImVec4(0, 0, 0, 0));
    ImPlot::PushStyleColor(ImPlotCol_PlotBg, GetValidationColor(ValidationColor_Panel));
    ImPlot::PushStyleVar(ImPlotStyleVar_PlotPadding, ImVec2(6.0f, 6.0f));
    // ImPlot places the plot at the cursor, unlike the card and title above, which are drawn at
    // given positions.
    ImGui::SetCursorScreenPos(plotPosition);
    const ImPlotFlags flags = ImPlotFlags_NoTitle | ImPlotFlags_NoLegend | ImPlotFlags_NoMenus;
    if (ImPlot::BeginPlot(identifier, plotSize, flags)) {
        ImPlot::SetupAxes(xAxisLabel, nullptr, ImPlotAxisFlags_AutoFit, ImPlotAxisFlags_AutoFit);
        // The largest value is gathered in a pass of its own, because ImPlot locks the axis setup
        // once the first line is plotted.
        double largest = 0.0;
        for (const ChartSeries& line : series)
            for (size_t k = 0; k < ChartPointCount(line, x); ++k)
                largest = ui::LargerMagnitude(largest, line.values[k]);
        ui::KeepTicksDistinct(ImAxis_Y1, largest);
        // Last to first, so the first series lies on top.
        for (size_t i = series.size(); i-- > 0;) {
            const size_t count = ChartPointCount(series[i], x);
            if (count == 0) continue;
            ImPlotSpec spec;
            spec.LineColor = series[i].colour;
            spec.LineWeight = 2.0f;
            // ImPlot tells lines apart by their label, so the series of one chart need different
            // names. The count is capped because PlotLine takes an int.
            ImPlot::PlotLine(series[i].name.c_str(), x.data(), series[i].values.data(),
                             static_cast<int>(std::min<size_t>(count, 0x7fffffff)), spec);
        }
        ImPlot::EndPlot();
    }
    // Runs whether or not the plot began, as the styles were pushed before that was known; one
    // variable and three colours match the pushes above.
    ImPlot::PopStyleVar();
    ImPlot::PopStyleColor(3);
}

// Gives one width per header, the header's own text included. Cells beyond the headers are ignored
// and short rows are accepted. The widths are valid only for the font and size passed in, which
// must be those the table is drawn with.
std::vector<float> WidestTableTexts(const ResultTable& table, ImFont* font, float size) {
    std::vector<float> widest(table.headers.size(), 0.0f);
    ImVec2 measured;
    for (size_t c = 0; c < widest.size(); ++c) {
        ui::MeasureText(measured, table.headers[c].c_str(), font, size);
        widest[c] = measured.x;
    }
    for (const std::vector<std::string>& cells : table.rows) {
        for (size_t c = 0; c < cells.size() && c < widest.size(); ++c) {
            ui::MeasureText(measured, cells[c].c_str(), font, size);
            widest[c] = std::max(widest[c], measured.x);
        }
    }
    return widest;
}

// The header is drawn outside the scroll area, so it stays in place while the rows move. Header
// and rows use the same edges, which keeps them aligned.
void DrawDataTable(const char* identifier, ImVec2 position, ImVec2 size, const ResultTable& table) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 end = ui::AddVec2(position, size);
    ui::FillRect(drawList, position, end, GetValidationColor(ValidationColor_Panel), 3.0f);
    ui::FillRect(drawList, position, {end.x, position.y + kTableHeaderHeight},
                 GetValidationColor(ValidationColor_HeaderBand), 3.0f);
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    const ImVec4 muted = GetValidationColor(ValidationColor_MutedText);
    const ImVec4 strong = GetValidationColor(ValidationColor_StrongText);
    ImVec2 lineSize;
    ui::MeasureText(lineSize, "0", fonts.mono, 12.0f);
    const std::vector<float> widest = WidestTableTexts(table, fonts.mono, 12.0f);
    const std::vector<float> edges = TableColumnEdges(position.x, size.x, table.weights, widest);
    // Only a column whose widest text does not fit measures its texts again, to cut them.
    std::string shown;
    // Returns either the text itself or the shared buffer, which the next cut overwrites, so the
    // result has to be drawn before the next call. The column must have a measured width, which is
    // why the loops below stop at the number of headers.
    auto fitted = [&](const std::string& text, size_t column) {
        const float room = TableCellRoom(edges, column);
        if (widest[column] <= room) return text.c_str();
        ui::EllipsizeText(shown, text.c_str(), room, fonts.mono, 12.0f);
        return shown.c_str();
    };
    for (size_t i = 0; i < table.headers.size(); ++i) {
        ui::DrawTextAt({edges[i], position.y + (kTableHeaderHeight - lineSize.y) * 0.5f}, fitted(table.headers[i], i),
                       muted, fonts.mono, 12.0f);
    }
    const ImVec2 bodyPosition = {position.x, position.y + kTableHeaderHeight};
    const ImVec2 bodySize = {size.x, std::max(size.y - kTableHeaderHeight, 1.0f)};
    const float contentHeight = kTableRowHeight * static_cast<float>(table.rows.size());
    if (ui::BeginScrollArea(identifier, bodyPosition, bodySize, contentHeight)) {
        // Fetched again because the current window can be a different one inside the scroll area.
        ImDrawList* bodyList = ImGui::GetWindowDrawList();
        // Rows are placed from the cursor, which carries the scroll offset.
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        const ImVec4 rule = GetValidationColor(ValidationColor_RowRule);
        for (size_t r = 0; r < table.rows.size(); ++r) {
            const float top = origin.y + kTableRowHeight * static_cast<float>(r);
            bodyList->AddLine({position.x, top}, {end.x, top}, ui::ToU32Color(rule), 1.0f);
            const std::vector<std::string>& cells = table.rows[r];
            for (size_t c = 0; c < cells.size() && c < table.headers.size(); ++c) {
                ui::DrawTextAt({edges[c], top + (kTableRowHeight - lineSize.y) * 0.5f}, fitted(cells[c], c), strong,
                               fonts.mono, 12.0f);
            }
        }
        // The content's full height, so the scroll range covers the last row.
        ImGui::SetCursorScreenPos({origin.x, origin.y + contentHeight});
        // In Dear ImGui moving the cursor does not by itself extend the content; this item of no
        // height at the end does.
        ImGui::Dummy({1.0f, 0.0f});
    }
    ui::EndScrollArea();
    // Comes after the two fills on the same draw list, which would otherwise paint over the
    // border.
    ui::StrokeRect(drawList, position, end, GetValidationColor(ValidationColor_CardBorder), 3.0f);
}

bool DrawNoteCard(ImVec2 position, ImVec2 size, const char* title, const char* body) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    ui::FillRect(drawList, position, ui::AddVec2(position, size), GetValidationColor(ValidationColor_HeaderBand), 3.0f);
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    const float x = position.x + 20.0f;
    float y = position.y + 20.0f;
    ui::DrawTextAt({x, y}, title, GetValidationColor(ValidationColor_Accent), fonts.mono, 12.0f);
    y += ui::ScaledLineHeight(12.0f) + 4.0f;
    // The wrapped text reports its height, so the link sits below the last line however many there
    // are. Nothing is cut at the card's bottom, so a long body needs a tall enough card.
    y += ui::DrawWrappedText({x, y}, size.x - 40.0f, body, GetValidationColor(ValidationColor_MutedText), fonts.dense,
                             12.0f, 1.35f);
    y += 8.0f;
    return ui::DrawTextLink("##vc_note_guide", {x, y}, "How to read this  \xE2\x86\x92", 14.0f);
}

void DrawFooterLine(ImVec2 position, const std::string& exportMessage, const std::string& ownSentence) {
    const std::string& text = exportMessage.empty() ? ownSentence : exportMessage;
    ui::DrawTextAt(position, text.c_str(), GetValidationColor(ValidationColor_MutedText), ui::GetUiFonts().dense, 12.0f);
}

// A page 1000 wide gives a card of 340; at 1400 the share would be 476, so the limit of 452
// applies.
float NoteCardWidth(float pageWidth) { return std::min(0.34f * pageWidth, 452.0f); }

float ResultTableWidth(float pageWidth) { return pageWidth - NoteCardWidth(pageWidth) - 24.0f; }

// Subtracts everything below the chart, with the same 24 and 12 px gaps the layout uses, so that
// the footer line ends at the bottom edge. When less than 160 is left, the chart keeps 160 and the
// page runs past that edge.
float ResultChartHeight(float chartTop, float bottom, float tableHeight) {
    const float footer = ui::ScaledLineHeight(12.0f) + 12.0f;
    return std::max(160.0f, bottom - chartTop - 24.0f - tableHeight - footer);
}

// Only the card flags and the warning may be null; the x values, series, table, export message and
// footer are dereferenced without a test.
bool DrawResultPage(const ResultPageParts& parts, float left, float right, float top, float bottom) {
    const float width = right - left;
    // Three gaps of 24 px make the 72. A width of 1072 gives cards of 250, starting at 0, 274, 548
    // and 822 from the left.
    const float cardWidth = (width - 72.0f) / 4.0f;
    for (int i = 0; i < 4; ++i) {
        // A missing card leaves its place empty; the others do not move up.
        if (parts.cardPresent && !parts.cardPresent[i]) continue;
        const MetricCardText& card = parts.cards[i];
        DrawMetricCard({left + i * (cardWidth + 24.0f), top}, {cardWidth, 108.0f}, card.label.c_str(), card.value.c_str(),
                       card.caption.c_str(), i == 0);
    }
    float chartTop = top + 132.0f;
    if (parts.warning != nullptr && !parts.warning->empty()) {
        // In the gap under the cards, pushing the chart down as far as the sentence needs.
        const float height = ui::DrawWrappedText({left, top + 116.0f}, width, parts.warning->c_str(),
                                                 ui::WarningColor(1.0f), ui::GetUiFonts().dense, 14.0f, 1.35f);
        // A sentence 19 px high moves the chart from top + 132 to top + 143. The chart's height is
        // computed after this, so the chart shrinks and the table stays where it was, until the
        // chart reaches its least height.
        chartTop = std::max(chartTop, top + 116.0f + height + 8.0f);
    }
    const float chartHeight = ResultChartHeight(chartTop, bottom, parts.tableHeight);
    DrawLineChart(parts.chartIdentifier, {left, chartTop}, {width, chartHeight}, parts.chartTitle, parts.xAxisLabel,
                  *parts.x, *parts.series);
    const float tableTop = chartTop + chartHeight + 24.0f;
    const float note = NoteCardWidth(width);
    DrawDataTable(parts.tableIdentifier, {left, tableTop}, {ResultTableWidth(width), parts.tableHeight}, *parts.table);
    const bool guideAsked = DrawNoteCard({right - note, tableTop}, {note, parts.tableHeight}, parts.noteTitle, parts.noteBody);
    DrawFooterLine({left, tableTop + parts.tableHeight + 12.0f}, *parts.exportMessage, *parts.footer);
    // Returned only after the footer is drawn, so the page is complete in the frame of the click
    // as well.
    return guideAsked;
}

// Returns the height the text took, so the caller can place more below it.
float DrawPageError(ImVec2 position, float width, const char* text) {
    return ui::DrawWrappedText(position, width, text, ui::DangerColor(1.0f), ui::GetUiFonts().dense, 14.0f, 1.35f);
}

}  // namespace tavrin::validation
