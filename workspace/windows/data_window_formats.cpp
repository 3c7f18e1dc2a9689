#include "workspace/windows/data_window_formats.h"

#include <algorithm>
#include <vector>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "files/run_store.h"

namespace tavrin::workspace {

namespace {

// Far beyond any mission, and well inside long long.
constexpr double kLongestClockSeconds = 1e15;

constexpr double kTickSteps[] = {10, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200,
                                 86400, 172800, 604800};

bool HasNonZeroDigit(const char* text) {
    for (const char* p = text; *p; ++p) {
        if (*p >= '1' && *p <= '9') return true;
    }
    return false;
}

}  // namespace

ClockParts SplitClock(double seconds) {
    ClockParts parts{};
    if (!std::isfinite(seconds) || seconds <= 0.0) return parts;
    seconds = std::min(seconds, kLongestClockSeconds);
    const long long whole = static_cast<long long>(seconds);
    parts.milliseconds = std::clamp(static_cast<int32_t>((seconds - static_cast<double>(whole)) * 1000.0), 0, 999);
    parts.days = whole / 86400;
    parts.hours = (whole % 86400) / 3600;
    parts.totalHours = whole / 3600;
    parts.minutes = (whole % 3600) / 60;
    parts.seconds = whole % 60;
    return parts;
}

void FormatMissionTimeShort(double seconds, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    const ClockParts c = SplitClock(seconds);
    if (c.days == 0) {
        std::snprintf(buffer, size, "T+ %02lld:%02lld:%02lld", c.hours, c.minutes, c.seconds);
    } else {
        std::snprintf(buffer, size, "T+ %lldd %02lld:%02lld", c.days, c.hours, c.minutes);
    }
}

void FormatRunBarClock(double seconds, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    const ClockParts c = SplitClock(seconds);
    if (c.days == 0) {
        std::snprintf(buffer, size, "T+ %02lld:%02lld:%02lld.%03d", c.hours, c.minutes, c.seconds, c.milliseconds);
    } else {
        std::snprintf(buffer, size, "T+ %lldd %02lld:%02lld:%02lld.%03d", c.days, c.hours, c.minutes, c.seconds,
                      c.milliseconds);
    }
}

void FormatTickLabel(double tickTime, double tickStep, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    const ClockParts c = SplitClock(tickTime + 0.5);
    const long long whole = c.days * 86400 + c.hours * 3600 + c.minutes * 60 + c.seconds;
    if (tickStep >= 86400.0) {
        std::snprintf(buffer, size, "%lldd", c.days);
    } else if (c.days == 0 && tickStep >= 60.0) {
        std::snprintf(buffer, size, "%02lld:%02lld", c.hours, c.minutes);
    } else if (c.days == 0) {
        std::snprintf(buffer, size, "%02lld:%02lld", whole / 60, c.seconds);
    } else {
        std::snprintf(buffer, size, "%lldd %02lld:%02lld", c.days, c.hours, c.minutes);
    }
}

void FormatHoursMinutesSeconds(const char* prefix, double seconds, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    const ClockParts c = SplitClock(seconds);
    std::snprintf(buffer, size, "%s%02lld:%02lld:%02lld", prefix ? prefix : "", c.totalHours, c.minutes, c.seconds);
}

void FormatComparisonValue(double value, int32_t kind, bool isSigned, double largerMagnitude, char* buffer,
                           size_t size) {
    if (!buffer || size == 0) return;
    const char* prefix = isSigned ? (value < 0.0 ? "-" : "+") : "";
    const double shown = isSigned ? std::fabs(value) : value;
    switch (kind) {
        case ComparisonKind_Distance:
            if (isSigned && largerMagnitude >= 10000.0) {
                std::snprintf(buffer, size, "%s%.2f km", prefix, shown / 1000.0);
            } else if (std::fabs(value) >= 10000.0) {
                std::snprintf(buffer, size, "%s%.1f km", prefix, shown / 1000.0);
            } else {
                std::snprintf(buffer, size, "%s%.0f m", prefix, shown);
            }
            break;
        case ComparisonKind_Speed: std::snprintf(buffer, size, "%s%.2f km/s", prefix, shown / 1000.0); break;
        case ComparisonKind_Mass: std::snprintf(buffer, size, "%s%.1f kg", prefix, shown); break;
        default: {
            const ClockParts c = SplitClock(shown);
            std::snprintf(buffer, size, "%s%02lld:%02lld:%02lld", prefix, c.totalHours, c.minutes, c.seconds);
            break;
        }
    }
    // A difference that reads as zero is shown without a sign.
    if (isSigned && !HasNonZeroDigit(buffer)) std::memmove(buffer, buffer + 1, std::strlen(buffer));
}

const char* KeptRunVerdict(const files::RunStore& store, const files::RunRecord& run) {
    if (files::RunVersionDiffers(store, run)) return "STALE";
    return run.status == files::RunStatus_Complete ? "COMPLETE" : "STOPPED";
}

TimelineAxis ComputeTimelineAxis(double present, double furthest, double latestMarkerEnd, bool closestApproachShown,
                                 double closestApproachTime) {
    TimelineAxis axis{};
    axis.span = std::max({600.0, latestMarkerEnd * 1.15, furthest * 1.1, present * 1.1});
    if (closestApproachShown) axis.span = std::max(axis.span, closestApproachTime * 1.1);
    if (!std::isfinite(axis.span)) axis.span = 600.0;
    axis.step = 604800.0;
    for (double step : kTickSteps) {
        if (axis.span / step <= 7.0) {
            axis.step = step;
            break;
        }
    }
    axis.axisEnd = std::max(std::ceil(axis.span / axis.step) * axis.step, axis.step);
    return axis;
}

float TimelineX(const TimelineAxis& axis, double time, float left, float right) {
    double fraction = axis.axisEnd > 0.0 ? time / axis.axisEnd : 0.0;
    if (!std::isfinite(fraction)) fraction = 0.0;
    return left + static_cast<float>(std::clamp(fraction, 0.0, 1.0)) * (right - left);
}

namespace {

constexpr float kLabelOffset = 6.0f;     // a label starts (or ends) this far from its line
constexpr float kLineClearance = 4.0f;   // a label on the crossed row stops this short of another line
constexpr float kTextGap = 10.0f;        // between two texts of one row
constexpr float kShortestCut = 48.0f;    // a label is cut with "…" only to a room at least this wide
constexpr size_t kMostLayouts = 24;      // partial layouts kept while placing

struct LabelRows {
    float left, right;
    int32_t crossedRow;
    const TimelineTextSpan* trackTexts;
    int32_t trackTextCount;
};

// A label's line and the nearest other lines either side of it (every line crosses the row next to
// the track); lines less than half a pixel apart are one place.
struct LabelLine {
    float x;
    float previous, next;
};

// The width a label of `line` may take on `row` right of its line, when the row holds texts up to
// `rowEnd`; negative when it cannot start there.
float RoomRightOfLine(const LabelRows& rows, const LabelLine& line, int32_t row, float rowEnd) {
    const float x = line.x, start = x + kLabelOffset;
    if (start < rowEnd + kTextGap) return -1.0f;
    float limit = rows.right - kLineClearance;
    if (row == rows.crossedRow) {
        limit = std::min(limit, line.next - kLineClearance);
        for (int32_t k = 0; k < rows.trackTextCount; ++k) {
            const TimelineTextSpan& text = rows.trackTexts[k];
            if (text.x1 + kTextGap <= start) continue;
            if (text.x0 - kTextGap < start) return -1.0f;
            limit = std::min(limit, text.x0 - kTextGap);
        }
    }
    return limit - start;
}

// The same left of the line: the label ends at x - 6 and starts after what the row holds.
float RoomLeftOfLine(const LabelRows& rows, const LabelLine& line, int32_t row, float rowEnd) {
    const float end = line.x - kLabelOffset;
    float floor = std::max(rowEnd + kTextGap, rows.left);
    if (row == rows.crossedRow) {
        floor = std::max(floor, line.previous + kLineClearance);
        for (int32_t k = 0; k < rows.trackTextCount; ++k) {
            const TimelineTextSpan& text = rows.trackTexts[k];
            if (text.x0 - kTextGap >= end) continue;
            if (text.x1 + kTextGap > end) return -1.0f;
            floor = std::max(floor, text.x1 + kTextGap);
        }
    }
    return end - floor;
}

// One partial layout: the labels placed so far (in x order), where each row's texts end, and how good
// it is. Choice -1 hides the label; else row * 2 + (1 when left of its line).
struct PartialLayout {
    float rowEnd[2];
    int64_t score;
    int32_t parent;
    int32_t choice;
    float room;
};

// Better layouts show more labels, then more of them whole, then more of their text; among equals,
// labels stay on their own row and right of their line.
int64_t PlacementScore(bool whole, float shownWidth, bool otherRow, bool leftOfLine) {
    return 1000000000000LL + (whole ? 1000000000LL : 0LL) + static_cast<int64_t>(std::lround(shownWidth)) * 100 -
           (otherRow ? 2 : 0) - (leftOfLine ? 1 : 0);
}

}  // namespace

void PlaceTimelineLabels(const TimelineRowLabel* labels, const float* widths, int32_t count, float left, float right,
                         bool twoRows, const TimelineTextSpan* trackTexts, int32_t trackTextCount,
                         TimelineLabelPlace* out) {
    if (!labels || !widths || !out || count <= 0) return;
    const LabelRows rows{left, right, twoRows ? 1 : 0, trackTexts, trackTextCount > 0 ? trackTextCount : 0};
    const int32_t rowCount = twoRows ? 2 : 1;
    std::vector<int32_t> order(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return labels[a].x < labels[b].x; });
    std::vector<LabelLine> lines(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        LabelLine& line = lines[static_cast<size_t>(i)];
        line = {labels[i].x, -1e30f, 1e30f};
        for (int32_t j = 0; j < count; ++j) {
            if (labels[j].x > line.x + 0.5f) line.next = std::min(line.next, labels[j].x);
            if (labels[j].x < line.x - 0.5f) line.previous = std::max(line.previous, labels[j].x);
        }
    }

    // Labels are placed left to right; what a layout leaves for the labels still to come is only where
    // each row's texts end, so of two layouts with the same ends only the better one need go on (and
    // one that ends no further right on either row and scores no worse makes the other useless).
    std::vector<PartialLayout> layouts;
    layouts.reserve(static_cast<size_t>(count) * kMostLayouts + 1);
    layouts.push_back({{left - kTextGap, left - kTextGap}, 0, -1, -1, 0.0f});
    std::vector<int32_t> front{0}, next;
    std::vector<PartialLayout> candidates;
    for (const int32_t index : order) {
        const TimelineRowLabel& label = labels[index];
        const LabelLine& line = lines[static_cast<size_t>(index)];
        const float width = std::max(widths[index], 0.0f);
        const int32_t home = std::clamp(label.row, 0, rowCount - 1);
        candidates.clear();
        for (const int32_t at : front) {
            const PartialLayout& from = layouts[static_cast<size_t>(at)];
            candidates.push_back({{from.rowEnd[0], from.rowEnd[1]}, from.score, at, -1, 0.0f});
            for (int32_t row = 0; row < rowCount; ++row) {
                for (int32_t side = 0; side < 2; ++side) {
                    const bool leftOfLine = side == 1;
                    const float room = leftOfLine ? RoomLeftOfLine(rows, line, row, from.rowEnd[row])
                                                  : RoomRightOfLine(rows, line, row, from.rowEnd[row]);
                    const bool whole = width <= room;
                    if (!whole && room < kShortestCut) continue;
                    const float shown = std::min(width, room);
                    PartialLayout placed{{from.rowEnd[0], from.rowEnd[1]}, 0, at, row * 2 + side, room};
                    placed.rowEnd[row] = leftOfLine ? label.x - kLabelOffset : label.x + kLabelOffset + shown;
                    placed.score = from.score + PlacementScore(whole, shown, row != home, leftOfLine);
                    candidates.push_back(placed);
                }
            }
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const PartialLayout& a, const PartialLayout& b) { return a.score > b.score; });
        next.clear();
        for (const PartialLayout& candidate : candidates) {
            bool useless = false;
            for (const int32_t kept : next) {
                const PartialLayout& k = layouts[static_cast<size_t>(kept)];
                if (k.rowEnd[0] <= candidate.rowEnd[0] && k.rowEnd[1] <= candidate.rowEnd[1]) {
                    useless = true;
                    break;
                }
            }
            if (useless) continue;
            layouts.push_back(candidate);
            next.push_back(static_cast<int32_t>(layouts.size() - 1));
            if (next.size() == kMostLayouts) break;
        }
        front.swap(next);
    }

    // The best layout (the first of the last front), followed back to the first label.
    int32_t at = front.front();
    for (auto position = order.rbegin(); position != order.rend(); ++position) {
        const PartialLayout& layout = layouts[static_cast<size_t>(at)];
        TimelineLabelPlace& place = out[*position];
        place = {};
        place.shown = layout.choice >= 0;
        if (place.shown) {
            place.row = layout.choice / 2;
            place.leftOfLine = layout.choice % 2 == 1;
            place.room = layout.room;
        }
        at = layout.parent;
    }
}

TimelineBandLayout ComputeTimelineBandLayout(float availableHeight) {
    TimelineBandLayout layout{};
    layout.statusStrip = availableHeight >= 136.0f;
    layout.trackHeight = std::max(layout.statusStrip ? availableHeight - 34.0f : availableHeight, 60.0f);
    layout.labels = layout.trackHeight >= 62.0f;
    layout.twoLabelRows = layout.trackHeight >= 104.0f;
    layout.tickLabels = layout.trackHeight >= 84.0f;
    return layout;
}

PlotsPaneLayout ComputePlotsPaneLayout(float width, float height) {
    PlotsPaneLayout layout{};
    layout.paneHeight = std::max(height - 2.0f, 120.0f);
    float gaps = 0.0f;
    if (width >= 640.0f) {
        layout.listWidth = 236.0f;
        gaps += 12.0f;
    }
    if (width >= 920.0f) {
        layout.configWidth = std::min(0.28f * width, 300.0f);
        gaps += 12.0f;
    }
    layout.chartsWidth = width - layout.listWidth - layout.configWidth - gaps;
    return layout;
}

TwoPaneLayout ComputeRecordingPaneLayout(float width, float height) {
    TwoPaneLayout layout{};
    const float pane = std::max(height - 40.0f, 80.0f);
    layout.sideBySide = width >= 620.0f;
    if (layout.sideBySide) {
        layout.paneHeight = pane;
        layout.firstWidth = std::min(0.32f * width, 300.0f);
        layout.secondWidth = width - layout.firstWidth - 16.0f;
    } else {
        layout.paneHeight = pane * 0.5f;
        layout.firstWidth = width;
        layout.secondWidth = width;
    }
    return layout;
}

RunHistoryLayout ComputeRunHistoryLayout(float width, float height) {
    RunHistoryLayout layout{};
    layout.paneHeight = std::max(height - 40.0f, 80.0f);
    layout.historyWidth = std::min(0.24f * width, 240.0f);
    layout.comparisonWidth = width - layout.historyWidth - 16.0f;
    if (width >= 900.0f) {
        layout.nextWidth = std::min(0.27f * width, 300.0f);
        layout.comparisonWidth -= layout.nextWidth + 16.0f;
    }
    return layout;
}

EventCardLayout ComputeEventCardLayout(int32_t eventCount) {
    EventCardLayout layout{};
    layout.shown = std::clamp(eventCount, 0, 6);
    layout.first = std::max(eventCount, 0) - layout.shown;
    layout.height = static_cast<float>(std::max(layout.shown, 1) * 18 + 30);
    return layout;
}

}  // namespace tavrin::workspace
