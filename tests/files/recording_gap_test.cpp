// Gaps in a recording: two samples of one run more than ten sample intervals apart (the recording was
// stopped meanwhile). The ring keeps where they are as the samples arrive and again after a recount,
// and the report's chart breaks its line across each, with no mark; a re-run or a jump of ten seconds
// or less is no gap.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "files/altitude_chart.h"
#include "files/recording_buffer.h"
#include "tests/files/svg_texts.h"
#include "tests/platform/kept_for_a_look.h"

using namespace tavrin::files;
using tavrin::files::testing::PolylineEnds;

namespace {

void Push(RecordingRing& ring, double time, double altitude) {
    TelemetrySample sample{};
    sample.time = time;
    sample.altitude = altitude;
    AppendRecordingSample(ring, sample);
}

// Every gap's end from the front, as the charts find them.
std::vector<int32_t> Gaps(const RecordingRing& ring) {
    std::vector<int32_t> found;
    const int32_t count = RecordingSampleCount(ring);
    for (int32_t k = NextRecordingGap(ring, 0, count); k < count; k = NextRecordingGap(ring, k + 1, count))
        found.push_back(k);
    return found;
}

}  // namespace

TEST(RecordingGaps, FoundWhereTheTimeJumpsMoreThanTenSamplesWithinARun) {
    auto ring = std::make_unique<RecordingRing>();
    for (int32_t k = 0; k <= 20; ++k) Push(*ring, k, 1.0);          // 0 to 20
    Push(*ring, 30.0, 1.0);                                          // 10 s later: no gap (21)
    Push(*ring, 40.5, 1.0);                                          // 10.5 s later: a gap (22)
    Push(*ring, 41.5, 1.0);
    Push(*ring, 0.0, 1.0);                                           // a re-run from T+0: no gap (24)
    Push(*ring, 1.0, 1.0);
    Push(*ring, 500.0, 1.0);                                         // a gap in the re-run (26)
    EXPECT_EQ(Gaps(*ring), (std::vector<int32_t>{22, 26}));
    EXPECT_TRUE(RecordingLineBreaksAt(*ring, 22));
    EXPECT_TRUE(RecordingLineBreaksAt(*ring, 24)) << "a run start breaks the line too";
    EXPECT_FALSE(RecordingLineBreaksAt(*ring, 21));
    EXPECT_EQ(NextRecordingGap(*ring, 23, 26), 26) << "none before the end asked for";

    // A full ring, wrapped: each gap followed through the wrap, and found again by a recount.
    auto full = std::make_unique<RecordingRing>();
    double t = 0.0;
    for (int32_t k = 0; k < kRecordingRingSamples + 777; ++k) {
        t += k % 40000 == 39999 ? 3600.0 : 1.0;
        Push(*full, t, 1.0);
    }
    const std::vector<int32_t> appended = Gaps(*full);
    ASSERT_EQ(appended.size(), 2u);   // after the 40,000th and the 80,000th sample
    for (const int32_t k : appended) {
        const double jump =
            full->samples[RecordingSampleIndex(*full, k)].time - full->samples[RecordingSampleIndex(*full, k - 1)].time;
        EXPECT_GT(jump, 3000.0) << k;
    }
    RecountRecordingRing(*full);
    EXPECT_EQ(Gaps(*full), appended);
    EmptyRecordingRing(*full);
    EXPECT_TRUE(Gaps(*full).empty());
}

// The Earth-Moon mission's recording stopped at T+3 h and started again at T+2 d 10 h, at 400 km then
// climbing to the Moon: the report's chart draws two lines, one ending at T+3 h, one starting at
// T+2 d 10 h, none across the days between, and no dashed mark (no body changed). Its altitude axis
// starts at 0 km, never below the ground.
TEST(RecordingGaps, TheReportsChartBreaksItsLineAcrossAGap) {
    auto ring = std::make_unique<RecordingRing>();
    for (int32_t k = 0; k <= 10800; ++k) Push(*ring, k, 400.0e3 + 50.0 * std::sin(k / 900.0));
    for (int32_t k = 0; k <= 7200; ++k) Push(*ring, 208800.0 + k, 300000.0e3 + 1.0e4 * k);
    const std::string svg = BuildAltitudeChartSvg(*ring);
    tavrin::platform::testing::KeepForALook("", "report-chart-across-a-gap.svg", svg);

    const std::vector<std::pair<double, double>> lines = PolylineEnds(svg);
    ASSERT_EQ(lines.size(), 2u) << svg;
    // T+0 to T+2 d 12 h across the plot from its left edge to 826.
    const size_t grid = svg.find("<line x1=\"");
    ASSERT_NE(grid, std::string::npos);
    const double left = std::strtod(svg.c_str() + grid + 10, nullptr);
    const auto x = [&](double time) { return left + time / 216000.0 * (826.0 - left); };
    EXPECT_NEAR(lines[0].first, x(0.0), 0.06);
    EXPECT_NEAR(lines[0].second, x(10800.0), 0.06);
    EXPECT_NEAR(lines[1].first, x(208800.0), 0.06);
    EXPECT_NEAR(lines[1].second, 826.0, 0.06);
    EXPECT_EQ(svg.find("stroke-dasharray"), std::string::npos) << "a gap is no change of body";
    EXPECT_NE(svg.find(">0.0 km</text>"), std::string::npos) << svg;
    EXPECT_EQ(svg.find(">-"), std::string::npos) << "no label below the ground";
}

// A restart that flies on before recording again: the clock never goes back, but the run number
// changes, and the ring starts a run there, as the appends and a recount both find. The time between
// two runs is no gap (a gap is within one run); a reset before the run flew keeps its number, and
// the clock going back starts the run then.
TEST(RecordingGaps, ARunStartsWhereTheRunNumberChanges) {
    struct Part { double from, to; uint16_t run; };
    struct Case { const char* name; std::vector<Part> parts; std::vector<int32_t> starts, gaps; };
    const Case kCases[] = {
        {"run 2 at T+1200 after run 1 to T+600", {{0, 600, 1}, {1200, 1800, 2}}, {0, 601}, {}},
        {"run 2 five seconds after run 1", {{0, 100, 1}, {105, 200, 2}}, {0, 101}, {}},
        {"a gap in run 2, then run 3 from T+0", {{0, 100, 1}, {300, 400, 2}, {500, 600, 2}, {0, 50, 3}},
         {0, 101, 303}, {202}},
        {"a reset keeps the number: the clock going back", {{0, 100, 4}, {0, 100, 4}}, {0, 101}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto ring = std::make_unique<RecordingRing>();
        for (const Part& part : c.parts)
            for (double t = part.from; t <= part.to; t += 1.0) {
                TelemetrySample sample{};
                sample.time = t;
                sample.run = part.run;
                AppendRecordingSample(*ring, sample);
            }
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<int32_t> starts;
            for (int32_t k = 0; k < RecordingSampleCount(*ring); ++k)
                if (RecordingRunStartsAt(*ring, k)) starts.push_back(k);
            EXPECT_EQ(starts, c.starts) << (pass == 0 ? "as appended" : "recounted");
            EXPECT_EQ(Gaps(*ring), c.gaps) << (pass == 0 ? "as appended" : "recounted");
            EXPECT_EQ(RecordingNewestRunStart(*ring), c.starts.back());
            RecountRecordingRing(*ring);
        }
    }
}
