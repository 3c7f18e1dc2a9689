#include "workspace/windows/telemetry_chart.h"

#include <algorithm>
#include <cstdio>

#include <implot_internal.h>

#include "files/chart_labels.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/kit_text.h"
#include "ui/plot_axis.h"
#include "workspace/core/layout_settings.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/data_window_style.h"
#include "workspace/windows/plots_decimation.h"
#include "workspace/windows/plots_logic.h"

namespace tavrin::workspace {

namespace {

constexpr ImVec4 kPopoutGrey = {0.55f, 0.57f, 0.6f, 1.0f};
constexpr ImVec4 kChartGold = {0.784f, 0.573f, 0.165f, 1.0f};
constexpr ImVec4 kChartBlue = {0.55f, 0.75f, 0.92f, 1.0f};
constexpr float kEarlierRunAlpha = 0.4f;

const RecordingRing* RingOf(const WorkspaceSnapshot& snapshot, uint64_t bodyId) {
    return snapshot.recording ? FindRecordingRing(*snapshot.recording, bodyId) : nullptr;
}

// The times the chart spans: from the earliest first sample to the latest last sample of the runs it
// draws (each run starts again at its own first time), as the ring keeps them.
files::RecordedTimeSpan FindChartTimeSpan(const RecordingRing& ring, int32_t first) {
    return files::FindRecordedTimeSpan(ring, first, files::RecordingSampleCount(ring));
}

ImPlotPoint ThinnedPointAt(int index, void* points) {
    const ChartPoint& point = static_cast<const ChartPoint*>(points)[index];
    return ImPlotPoint(point.time, point.value);
}

// One stretch of the newest run (samples from logical index `first` to before `last`, all with a value):
// thinned to each pixel column's low and high when long, else sample for sample.
void DrawStretch(const RecordingRing& ring, int32_t channel, int32_t first, int32_t last, const ChartColumns& columns,
                 const ImPlotSpec& spec, ChartPoint (&points)[kMaxChartPoints]) {
    const TelemetryChannel& info = kTelemetryChannels[channel];
    if (ChartStretchIsThinned(ring, columns, first, last)) {
        const int32_t drawn = ThinChartStretch(ring, channel, columns, first, last, points);
        ImPlot::PlotLineG(info.name, ThinnedPointAt, points, drawn, spec);
    } else {
        ChartSource source{&ring, (RecordingOldestSlot(ring) + first) % kRecordingRingSamples, channel};
        ImPlot::PlotLineG(info.name, ChartPointAt, &source, last - first, spec);
    }
}

// A line at each change of the body the figures are measured from, its new body's name beside it at
// the top of the chart; the body of the part before the first change named at the chart's left. The
// names stand apart and within the plot (files/chart_labels.h), in rows down from its top; one with
// no room is left out.
void DrawBodyMarks(const ChartBodyMark* marks, int32_t count, const char* firstBodyName) {
    if (count <= 0) return;
    double times[kMaxChartBodyMarks];
    for (int32_t i = 0; i < count; ++i) times[i] = marks[i].time;
    ImPlotSpec spec;
    spec.LineColor = ChartBodyMarkColor();
    spec.LineWeight = 1.0f;
    ImPlot::PlotInfLines("##body_changes", times, count, spec);
    const ImPlotRect limits = ImPlot::GetPlotLimits();
    ImDrawList* drawList = ImPlot::GetPlotDrawList();
    ImPlot::PushPlotClipRect();
    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    const ImU32 colour = ui::ToU32Color(ChartBodyMarkColor());
    const ImVec2 corner = ImPlot::PlotToPixels(limits.X.Min, limits.Y.Max);
    const ImVec2 size = ImPlot::GetPlotSize();
    const char* names[files::kMaxChartLabels];
    files::ChartLabel labels[files::kMaxChartLabels];
    int32_t named = 0;
    const auto add = [&](float x, const char* name) {
        if (name == nullptr || name[0] == '\0' || named == files::kMaxChartLabels) return;
        labels[named] = {x, ImGui::CalcTextSize(name).x};
        names[named++] = name;
    };
    add(corner.x, firstBodyName);
    for (int32_t i = 0; i < count; ++i) add(ImPlot::PlotToPixels(marks[i].time, limits.Y.Max).x, marks[i].bodyName);
    const float line = ImGui::GetTextLineHeight();
    const int32_t rows = std::clamp(static_cast<int32_t>((size.y - 4.0f) / line), 0, 3);
    files::PlacedChartLabel placed[files::kMaxChartLabels];
    files::PlaceChartLabels(labels, named, corner.x, corner.x + size.x, 4.0, rows, placed);
    for (int32_t i = 0; i < named; ++i)
        if (placed[i].shown)
            drawList->AddText({static_cast<float>(placed[i].left), corner.y + 2.0f + line * placed[i].row}, colour,
                              names[i]);
    ui::PopUiFont(mono);
    ImPlot::PopPlotClipRect();
}

// A line from the end of one run to T+0 of the next would be a flight that never happened: the runs
// behind the newest are drawn faint as segments (EarlierRunSegments: sample for sample while few,
// else each column's low and high over all of them), in one line however many runs the ring holds.
// The newest run is drawn over them. Within it, a stretch without values (no orbit) is a gap, as in
// the CSV, never a line at 0, and a stretch of more than about two samples a pixel column is handed
// over thinned to its low and high in each column. Where the body the figures are measured from
// changes, the line breaks and a mark stands, named after the new body (the first part's body named at
// the left); across a gap in the recording (files::NextRecordingGap) it breaks unmarked, as it does
// in the earlier runs. So what a frame draws follows the chart's width, not the recording's length nor
// its number of runs.
void DrawChartRuns(const RecordingRing& ring, int32_t channel, int32_t first, const ChartColumns& columns,
                   bool emphasized) {
    const TelemetryChannel& info = kTelemetryChannels[channel];
    const int32_t count = files::RecordingSampleCount(ring);
    first = std::max(first, 0);
    const int32_t newestRun = std::max(first, files::RecordingNewestRunStart(ring));
    ChartPoint points[kMaxChartPoints];
    ImPlotSpec spec;
    spec.LineColor = emphasized ? kChartGold : kChartBlue;
    spec.LineWeight = emphasized ? 2.2f : 1.6f;
    if (first < newestRun) {
        ImPlotSpec earlier = spec;
        earlier.LineColor.w = kEarlierRunAlpha;
        earlier.Flags = ImPlotLineFlags_Segments;
        const int32_t drawn = EarlierRunSegments(ring, channel, columns, first, newestRun, points);
        if (drawn > 0) ImPlot::PlotLineG(info.name, ThinnedPointAt, points, drawn, earlier);
    }
    ChartBodyMark marks[kMaxChartBodyMarks];
    const int32_t markCount = FindChartBodyMarks(ring, channel, newestRun, marks);
    int32_t nextMark = 0;
    for (ValueStretch stretch = NextValueStretch(ring, channel, newestRun, count); stretch.first < count;
         stretch = NextValueStretch(ring, channel, stretch.last, count)) {
        for (int32_t from = stretch.first; from < stretch.last;) {
            while (nextMark < markCount && marks[nextMark].sample <= from) nextMark += 1;
            const int32_t to = files::NextRecordingGap(
                ring, from + 1, nextMark < markCount ? std::min(marks[nextMark].sample, stretch.last) : stretch.last);
            DrawStretch(ring, channel, from, to, columns, spec, points);
            from = to;
        }
    }
    // A change is never a run's first sample, so the sample before the first change is of this run.
    const char* firstBodyName =
        markCount > 0 ? files::RecordingAltitudeBodyName(ring, RecordingSampleAt(ring, marks[0].sample - 1).altitudeBody)
                      : "";
    DrawBodyMarks(marks, markCount, firstBodyName);
}

// The content of one pop-out window: header, chart over the whole recording, footer.
void DrawPopoutContent(int32_t slot, int32_t channel, const RecordingRing* ring, bool applies) {
    const TelemetryChannel& info = kTelemetryChannels[channel];
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    ImGui::GetWindowDrawList()->AddRectFilled({min.x - 12.0f, min.y - 4.0f},
                                              {min.x + avail.x + 12.0f, min.y + avail.y + 12.0f},
                                              ui::ToU32Color(kChartBackground));
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    const bool mono = ui::PushUiFont(fonts.mono);
    const int32_t count = ring ? files::RecordingSampleCount(*ring) : 0;
    if (!applies || count == 0) {
        ImGui::TextColored(kPopoutGrey, "%s",
                           !applies ? "Does not apply to this object." : "Nothing recorded yet. Choose Record in Plots.");
        ui::PopUiFont(mono);
        return;
    }
    const ChannelStats stats = ComputeChannelStats(*ring, channel, 0);
    char text[96];
    const bool header = avail.x >= 260.0f && avail.y >= 200.0f;
    char newest[32], low[32], high[32];
    FormatChannelFigure(stats.hasNewest, stats.newest, newest);
    FormatChannelFigure(stats.hasRange, stats.low, low);
    FormatChannelFigure(stats.hasRange, stats.high, high);
    if (header) {
        std::snprintf(text, sizeof text, "%s %s", newest, info.unit);
        const bool display = ui::PushUiFont(fonts.boldDisplay);
        ImGui::TextColored({0.95f, 0.95f, 0.95f, 1.0f}, "%s", text);
        ui::PopUiFont(display);
        ImGui::SameLine(0.0f, 12.0f);
        ImGui::TextColored(kPopoutGrey, "LOW %s   HIGH %s", low, high);
    }
    char identifier[48];
    std::snprintf(identifier, sizeof identifier, "##popout_chart_%d", slot);
    const float chartHeight = std::max(ImGui::GetContentRegionAvail().y - 24.0f, 60.0f);
    DrawTelemetryChart(identifier, *ring, channel, 0.0, {-1.0f, chartHeight}, true);
    if (header) {
        std::snprintf(text, sizeof text, "LIVE RECORDING  ·  %d SAMPLES", count);
    } else {
        std::snprintf(text, sizeof text, "%s %s", newest, info.unit);
    }
    ImGui::TextColored(kPopoutGrey, "%s", text);
    std::snprintf(text, sizeof text, "T+ %.0f s", stats.newestTime);
    const float width = ImGui::CalcTextSize(text).x;
    ImGui::SameLine(std::max(ImGui::GetContentRegionMax().x - width, 0.0f));
    ImGui::TextColored(kPopoutGrey, "%s", text);
    ui::PopUiFont(mono);
}

}  // namespace

ImVec4 ChartBodyMarkColor() { return {0.72f, 0.62f, 0.92f, 1.0f}; }

ImPlotPoint ChartPointAt(int index, void* source) {
    const ChartSource& chart = *static_cast<const ChartSource*>(source);
    const TelemetrySample& sample = chart.ring->samples[(chart.firstSlot + index) % kRecordingRingSamples];
    return ImPlotPoint(sample.time, ChannelValue(sample, chart.channel));
}

void DrawTelemetryChart(const char* identifier, const RecordingRing& ring, int32_t channel, double rangeSeconds,
                        ImVec2 size, bool emphasized) {
    channel = ClampChannel(channel);
    const int32_t first = FirstSampleInRange(ring, rangeSeconds);

    ImPlot::PushStyleColor(ImPlotCol_FrameBg, kChartBackground);
    ImPlot::PushStyleColor(ImPlotCol_PlotBg, kChartBackground);
    ImPlot::PushStyleColor(ImPlotCol_PlotBorder, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    ImPlot::PushStyleColor(ImPlotCol_AxisText, ImVec4(0.62f, 0.64f, 0.66f, 1.0f));
    ImPlot::PushStyleColor(ImPlotCol_AxisGrid, ImVec4(1.0f, 1.0f, 1.0f, 0.12f));
    ImPlot::PushStyleColor(ImPlotCol_AxisTick, ImVec4(1.0f, 1.0f, 1.0f, 0.2f));
    ImPlot::PushStyleVar(ImPlotStyleVar_PlotPadding, ImVec2(10.0f, 10.0f));
    if (ImPlot::BeginPlot(identifier, size, ImPlotFlags_NoTitle | ImPlotFlags_NoLegend | ImPlotFlags_NoMenus)) {
        const TelemetryChannel& info = kTelemetryChannels[channel];
        ImPlot::SetupAxes("T+ s", info.unit, ImPlotAxisFlags_AutoFit, ImPlotAxisFlags_AutoFit);
        ui::KeepTicksDistinct(ImAxis_Y1, ChartMagnitude(ring, channel, first));
        ui::KeepAxisAbove(ImAxis_Y1, ChartValueFloor(ring, channel, first));
        // The time axis spans each run as recorded, from its first sample to its last: a stretch
        // without values at either end stays on it, empty, as one in the middle does.
        ImPlot::SetupLock();   // whether the axes fit this frame is settled when the set-up ends
        const files::RecordedTimeSpan span = FindChartTimeSpan(ring, first);
        if (ImPlot::FitThisFrame() && span.hasSamples) {
            ImPlot::FitPointX(span.earliest);
            ImPlot::FitPointX(span.latest);
        }
        const ChartColumns columns = MakeChartColumns(span.earliest, span.latest, ImPlot::GetPlotSize().x);
        DrawChartRuns(ring, channel, first, columns, emphasized);
        ImPlot::EndPlot();
    }
    ImPlot::PopStyleVar();
    ImPlot::PopStyleColor(6);
}

void DrawChartCaption(const char* text) { DrawMonoLabel(text, LabelGreyColor()); }

void DrawTelemetryPopouts(const WorkspaceSnapshot& snapshot, WorkspaceUiState& ui) {
    TakeUpKeptPopouts(ui, PopoutMissionOf(snapshot));
    for (int32_t slot = 0; slot < kPopoutSlotCount; ++slot) {
        PopoutSlot& popout = ui.popouts[slot];
        // A chart kept for another mission waits, unseen, for its own.
        if (!PopoutSlotOfMission(popout, PopoutMissionOf(snapshot))) continue;
        const WorkspaceObjectRow* row = FindObjectRow(snapshot, popout.bodyId);
        if (!row && snapshot.objectCount > 0) {
            popout = {-1, 0, {}, {}, {}};   // the body left the workspace
            AskForPopoutsSave();
            continue;
        }
        if (!KeepPopoutForMission(ui, popout, row, snapshot)) continue;
        const int32_t channel = ClampChannel(popout.channel);
        const TelemetryChannel& info = kTelemetryChannels[channel];
        const char* name = row && row->name[0] ? row->name : "Selection";
        char identifier[64];
        std::snprintf(identifier, sizeof identifier, "##telemetry_popout_%d_%llu", popout.channel,
                      static_cast<unsigned long long>(popout.bodyId));
        char title[160];
        std::snprintf(title, sizeof title, "%s  ·  %s  ·  %s", info.name, info.unit[0] ? info.unit : "-", name);
        bool open = true;
        if (BeginPopoutWindow(identifier, title, TAVRIN_ICON_CHART_BAR, ImVec2(520.0f, 340.0f), &open)) {
            DrawPopoutContent(slot, channel, RingOf(snapshot, popout.bodyId), RowChannelApplies(row, channel));
            EndChromeWindow();
        }
        if (!open) {
            popout = {-1, 0, {}, {}, {}};
            AskForPopoutsSave();
        }
    }
}

}  // namespace tavrin::workspace
