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

void TimelineLabelRooms(const TimelineRowLabel* labels, int32_t count, float right, int32_t crossedRow, float* rooms) {
    if (!labels || !rooms) return;
    for (int32_t i = 0; i < count; ++i) {
        float next = right;
        const bool crossed = labels[i].row == crossedRow;
        for (int32_t j = 0; j < count; ++j) {
            if (j == i || (labels[j].row != labels[i].row && !crossed)) continue;
            const bool sameRow = labels[j].row == labels[i].row;
            const bool after = labels[j].x > labels[i].x || (labels[j].x == labels[i].x && j > i && sameRow);
            if (after) next = std::min(next, labels[j].x);
        }
        rooms[i] = next - labels[i].x - 10.0f;
    }
}

void PlaceTimelineLabels(const TimelineRowLabel* labels, const float* widths, const bool* flags, int32_t count,
                         float left, float right, int32_t crossedRow, TimelineLabelPlace* out) {
    if (!labels || !widths || !flags || !out || count <= 0) return;
    constexpr float kShortestCut = 48.0f;
    std::vector<float> rooms(static_cast<size_t>(count));
    TimelineLabelRooms(labels, count, right, crossedRow, rooms.data());
    float rowEnd[2] = {left, left};
    for (int32_t i = 0; i < count; ++i) {
        const int32_t row = std::clamp(labels[i].row, 0, 1);
        const float x = labels[i].x, width = widths[i];
        // Before its line: after what its row already holds and, on the crossed row, after the line before it.
        float before = rowEnd[row];
        if (labels[i].row == crossedRow)
            for (int32_t j = 0; j < count; ++j)
                if (labels[j].x < x) before = std::max(before, labels[j].x);
        const float rightRoom = rooms[static_cast<size_t>(i)], leftRoom = x - 6.0f - before - 10.0f;
        TimelineLabelPlace& place = out[i];
        place = {};
        if (width <= rightRoom || rightRoom >= std::min(leftRoom, width)) {
            place.shown = flags[i] || width <= rightRoom || rightRoom >= kShortestCut;
            place.room = rightRoom;
            if (place.shown) rowEnd[row] = x + 6.0f + std::min(width, std::max(rightRoom, 0.0f));
        } else {
            place.shown = flags[i] || width <= leftRoom || leftRoom >= kShortestCut;
            place.leftOfLine = true;
            place.room = leftRoom;
            if (place.shown) rowEnd[row] = std::max(rowEnd[row], x);
        }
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
