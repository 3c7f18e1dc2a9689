#include <gtest/gtest.h>

#include "tests/platform/csv_formula_cells.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "files/altitude_chart.h"
#include "files/closest_approach_csv.h"
#include "files/report_format.h"
#include "files/report_html.h"
#include "tests/files/file_test_helpers.h"
#include "tests/files/svg_texts.h"
#include "tests/platform/kept_for_a_look.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::PolylineEnds;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::SvgAttribute;
using tavrin::files::testing::SvgPlotLeft;
using tavrin::files::testing::SvgText;
using tavrin::files::testing::SvgTexts;
using tavrin::files::testing::TempFolder;

namespace {

std::unique_ptr<RecordingRing> MakeRing(int32_t count) {
    auto ring = std::make_unique<RecordingRing>();  // value-initialised: all zero
    ring->inUse = true;
    ring->count = count;
    ring->head = count % kRecordingRingSamples;
    for (int32_t k = 0; k < count; ++k) {
        ring->samples[k].time = 10.0 + k;
        ring->samples[k].altitude = 400000.0 + ((k * 37) % 101) * 25.0;
    }
    RecountRecordingRing(*ring);
    return ring;
}

size_t CountPoints(const std::string& svg) {
    const size_t begin = svg.find("points=\"") + 8;
    const size_t end = svg.find('"', begin);
    return std::count(svg.begin() + begin, svg.begin() + end, ',');
}

ReportSnapshot MakeSnapshot() {
    ReportSnapshot s;
    s.mission = "Demo";
    s.version = "0.1.1";
    s.writtenUtc = "2026-03-04 05:06:07";
    s.controlled = "Alpha, 2";
    ReportCraftRow craft;
    craft.name = "Alpha, 2";
    craft.altitudeKm = 408.12345;
    craft.perigeeKm = 400;
    craft.apogeeKm = 420.5;
    craft.inclinationDegrees = 51.64;
    s.craft.push_back(craft);
    return s;
}

}  // namespace

TEST(ReportFormat, ElapsedAndFixed) {
    struct Case { double seconds; const char* text; };
    const Case kCases[] = {{3723.9, "T+ 01:02:03"}, {90061, "T+ 1d 01:01:01"}, {-5, "T+ 00:00:00"},
                           {0, "T+ 00:00:00"}, {86399.99, "T+ 23:59:59"}, {NAN, "T+ 00:00:00"}};
    for (const Case& c : kCases) EXPECT_EQ(FormatElapsed(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(FormatFixed(1234.5678, 3), "1234.568");
    EXPECT_EQ(FormatFixed(5400, 0), "5400");
    EXPECT_EQ(FormatFixed(-0.05, 1), "-0.1");
    EXPECT_EQ(FormatFixed(2.5, 0), "2");  // round half to even, as printf does
}

TEST(AltitudeChart, MatchesTheIndependentLayout) {
    const auto ring = MakeRing(1000);
    const std::string svg = BuildAltitudeChartSvg(*ring);
    EXPECT_EQ(svg, ReadAll("tests/files/golden/altitude_chart.svg"));
    EXPECT_EQ(CountPoints(svg), 501u);  // every second sample plus the newest
}

TEST(AltitudeChart, EdgeCases) {
    EXPECT_EQ(BuildAltitudeChartSvg(*MakeRing(0)), "");
    EXPECT_EQ(BuildAltitudeChartSvg(*MakeRing(1)), "");
    auto equalTimes = MakeRing(2);
    equalTimes->samples[1].time = equalTimes->samples[0].time;
    RecountRecordingRing(*equalTimes);
    EXPECT_EQ(BuildAltitudeChartSvg(*equalTimes), "");

    auto constant = MakeRing(3);
    for (int k = 0; k < 3; ++k) constant->samples[k].altitude = 300000;
    RecountRecordingRing(*constant);
    const std::string flat = BuildAltitudeChartSvg(*constant);
    // A band of 50 m each side: the middle grid line is the altitude itself, at mid-height; its label
    // is held to 4.25 ems of 11 px.
    EXPECT_NE(flat.find("y1=\"109.0\" x2=\"826.0\" y2=\"109.0\" stroke=\"#e3e7ec\"/><text x=\"58.0\" y=\"113.0\" "
                        "textLength=\"46.8\" text-anchor=\"end\" fill=\"#5a6472\">300.0 km</text>"),
              std::string::npos);

    // A full, wrapped ring starts at the head: its oldest time is left, the one before the head right.
    auto full = MakeRing(kRecordingRingSamples);
    full->wrapped = true;
    full->head = 5;
    for (int32_t k = 0; k < kRecordingRingSamples; ++k)
        full->samples[(5 + k) % kRecordingRingSamples].time = 100.0 + k;
    RecountRecordingRing(*full);
    const std::string wrapped = BuildAltitudeChartSvg(*full);
    EXPECT_EQ(CountPoints(wrapped), static_cast<size_t>((kRecordingRingSamples + 207) / 208 + 1));
    EXPECT_NE(wrapped.find(">T+ 00:01:40</text>"), std::string::npos);
    EXPECT_NE(wrapped.find(">T+ 1d 03:48:19</text></svg>"), std::string::npos);
}

// A re-run: run 1 flew 29,042 s at 400 km, run 2 (the newest) 100 s at 300 km. The chart shows run 2
// alone: its clock from T+0, a band around 300 km, and no point of run 1 (whose line would come back
// from the right edge to T+0).
TEST(AltitudeChart, DrawsTheNewestRunOnly) {
    auto ring = MakeRing(0);
    for (int32_t k = 0; k <= 29042; k += 2) {
        ring->samples[ring->count].time = k;
        ring->samples[ring->count++].altitude = 400000.0;
    }
    for (int32_t k = 0; k <= 100; ++k) {
        ring->samples[ring->count].time = k;
        ring->samples[ring->count++].altitude = 300000.0 + k;
    }
    ring->head = ring->count;
    RecountRecordingRing(*ring);
    const std::string svg = BuildAltitudeChartSvg(*ring);
    EXPECT_NE(svg.find(">T+ 00:00:00</text><text x=\"826.0\" y=\"230.0\" text-anchor=\"end\" fill=\"#5a6472\">T+ 00:01:40<"),
              std::string::npos);
    EXPECT_EQ(CountPoints(svg), 102u);  // every sample of run 2, then the newest again
    // Pad 50 m each side of 300.0..300.1 km: the grid reads 299.9, 300.1 and 300.2 km.
    EXPECT_NE(svg.find(">299.9 km<"), std::string::npos);
    EXPECT_EQ(svg.find(">400.0 km<"), std::string::npos);
    const size_t begin = svg.find("points=\"") + 8;
    std::istringstream points(svg.substr(begin, svg.find('"', begin) - begin));
    double previousX = 0.0, x = 0.0, y = 0.0;
    char comma = 0;
    while (points >> x >> comma >> y) {
        EXPECT_GE(x, previousX);  // never back to the left: no line joins two runs
        EXPECT_GE(y, 12.0);
        EXPECT_LE(y, 206.0);
        previousX = x;
    }
    EXPECT_EQ(previousX, 826.0);
    // The newest run alone holds fewer than 2 samples: there is no chart.
    ring->count -= 100;
    ring->head = ring->count;
    RecountRecordingRing(*ring);
    EXPECT_EQ(BuildAltitudeChartSvg(*ring), "");
}

// A flight that enters the Moon's sphere: 120 s measured from the Earth some 380,000 km up, then 80 s
// from the Moon some 60,000 km up. The chart breaks its line where the body changes, draws a dashed
// mark there named after the Moon, and names the Earth's part at its start; a name is escaped. A
// change back and forth in an earlier run is not marked, nor is a change from a body not known.
TEST(AltitudeChart, BreaksAndNamesWhereTheBodyChanges) {
    auto ring = MakeRing(0);
    const uint8_t earth = RecordingAltitudeBodyPlace(*ring, 3, "Earth");
    const uint8_t moon = RecordingAltitudeBodyPlace(*ring, 4, "Moon <M&M>");
    auto push = [&](double time, double altitude, uint8_t body) {
        TelemetrySample sample{};
        sample.time = time;
        sample.altitude = altitude;
        sample.altitudeBody = body;
        AppendRecordingSample(*ring, sample);
    };
    for (int32_t k = 0; k < 40; ++k) push(k, 1.0e6, k < 20 ? earth : moon);   // an earlier run
    for (int32_t k = 0; k < 5; ++k) push(k, 3.9e8, 0);                          // no body known yet
    for (int32_t k = 5; k < 120; ++k) push(k, 3.8e8 + k * 1000.0, earth);
    for (int32_t k = 120; k < 200; ++k) push(k, 6.0e7 - k * 1000.0, moon);
    ASSERT_EQ(RecordingNewestRunStart(*ring), 40);
    EXPECT_EQ(NextAltitudeBodyChange(*ring, 40, ring->count), 40 + 120);

    const std::string svg = BuildAltitudeChartSvg(*ring);
    // From 59,801 to 390,000 km, padded by 26,415.92 km each side: the top grid label "416415.9 km" is
    // 5.93 ems of 11 px (65.23 px) wide, so the plot starts 4 + 65.23 + 6 px from the left, at 75.23.
    // T+0 to T+199 across the 750.77 pixels from there to 826: the change at T+120 is at x = 527.95.
    const std::string mark = "<line x1=\"528.0\" y1=\"12.0\" x2=\"528.0\" y2=\"206.0\" stroke=\"#8a6fc0\" "
                             "stroke-dasharray=\"4 3\"/>";
    // The name beside it, held to the width of its letters at 11 px: 6.21 ems.
    const std::string name = "<text x=\"532.0\" y=\"23.0\" textLength=\"68.3\" fill=\"#6a4fa3\">"
                             "Moon &lt;M&amp;M&gt;</text>";
    EXPECT_NE(svg.find(mark), std::string::npos) << svg;
    EXPECT_NE(svg.find(name), std::string::npos) << svg;
    EXPECT_EQ(svg.find("stroke-dasharray"), svg.rfind("stroke-dasharray")) << "one mark";
    EXPECT_NE(svg.find("<text x=\"79.2\" y=\"23.0\" textLength=\"26.4\" fill=\"#6a4fa3\">Earth</text>"),
              std::string::npos)
        << svg;
    // Two lines: the Earth's ends at T+119, the Moon's begins at T+120; none joins them.
    const std::vector<std::pair<double, double>> lines = PolylineEnds(svg);   // first and last x of each
    ASSERT_EQ(lines.size(), 2u) << svg;
    EXPECT_EQ(lines[0].first, 75.2);
    EXPECT_NEAR(lines[0].second, 75.23 + 119.0 / 199.0 * 750.77, 0.06);
    EXPECT_EQ(lines[1].first, 528.0);
    EXPECT_EQ(lines[1].second, 826.0);

    // Without a change there is one line and no name: the layout of a single body stays as it was.
    auto single = MakeRing(0);
    const uint8_t only = RecordingAltitudeBodyPlace(*single, 3, "Earth");
    for (int32_t k = 0; k < 50; ++k) {
        TelemetrySample sample{};
        sample.time = k;
        sample.altitude = 4.0e5 + k;
        sample.altitudeBody = only;
        AppendRecordingSample(*single, sample);
    }
    const std::string plain = BuildAltitudeChartSvg(*single);
    EXPECT_EQ(plain.find("Earth"), std::string::npos);
    EXPECT_EQ(plain.find("points=\""), plain.rfind("points=\""));
}

// The names of the body changes as the SVG places them: every <text> in the marks' colour, its x,
// baseline y and the width it is held to (textLength), with what it says.
struct SvgName {
    double x, y, width;
    std::string text;
};
std::vector<SvgName> SvgBodyNames(const std::string& svg) {
    std::vector<SvgName> names;
    for (const SvgText& t : SvgTexts(svg))
        if (t.tag.find("fill=\"#6a4fa3\">") != std::string::npos)
            names.push_back(
                {SvgAttribute(t.tag, "x"), SvgAttribute(t.tag, "y"), SvgAttribute(t.tag, "textLength"), t.text});
    return names;
}

// A change of body two seconds after the start and two before the end: the three names ("Earth" for
// the first part, "Moon", "Earth") stand within the plot (x from its left edge, right of the altitude
// labels, to 826, below its top at 12 at 11 px) and no two overlap, however near the marks are to each
// other and to the edges.
TEST(AltitudeChart, BodyNamesNearBothEdgesStayApartWithinThePlot) {
    auto ring = MakeRing(0);
    const uint8_t earth = RecordingAltitudeBodyPlace(*ring, 3, "Earth");
    const uint8_t moon = RecordingAltitudeBodyPlace(*ring, 4, "Moon");
    for (int32_t k = 0; k < 200; ++k) {
        TelemetrySample sample{};
        sample.time = k;
        sample.altitude = k < 2 || k >= 198 ? 3.8e8 : 6.0e7;
        sample.altitudeBody = k < 2 || k >= 198 ? earth : moon;
        AppendRecordingSample(*ring, sample);
    }
    const std::string svg = BuildAltitudeChartSvg(*ring);
    tavrin::platform::testing::KeepForALook("", "report-chart-names-at-both-edges.svg", svg);
    const std::vector<SvgName> names = SvgBodyNames(svg);
    ASSERT_EQ(names.size(), 3u) << svg;
    const double plotLeft = SvgPlotLeft(svg);
    EXPECT_GE(plotLeft, 64.0);
    EXPECT_EQ(names[0].text, "Earth");
    EXPECT_EQ(names[1].text, "Moon");
    EXPECT_EQ(names[2].text, "Earth");
    for (const SvgName& a : names) {
        // Held to a width its letters fill at 11 px, neither squeezed nor spread far.
        EXPECT_GE(a.width, 0.45 * 11.0 * a.text.size()) << a.text;
        EXPECT_LE(a.width, 0.75 * 11.0 * a.text.size()) << a.text;
        EXPECT_GE(a.x, plotLeft) << a.text;
        EXPECT_LE(a.x + a.width, 826.0) << a.text;
        EXPECT_GE(a.y - 11.0, 12.0) << a.text;
        EXPECT_LE(a.y + 3.0, 206.0) << a.text;   // descenders too
        for (const SvgName& b : names) {
            if (&a == &b || a.y != b.y) continue;   // rows 13 px apart never meet at 11 px
            EXPECT_TRUE(a.x + a.width <= b.x || b.x + b.width <= a.x)
                << a.text << " at " << a.x << " and " << b.text << " at " << b.x << " overlap";
        }
    }
    // The Moon's name beside its mark at the left, the last name left of its mark at the right.
    EXPECT_GT(names[1].y, names[0].y) << "a row below the first part's name it would have met";
    EXPECT_LT(names[2].x + names[2].width, plotLeft + 198.0 / 199.0 * (826.0 - plotLeft))
        << "left of its mark";
}

// Names come from scenario files and element sets others made: none may reach a spreadsheet as a
// formula, in any row the file can have.
TEST(ClosestApproachCsv, NoTextCellStartsAFormula) {
    const char* const kNames[] = {"=1+1", "@SUM(A1)", "+cmd|' /C calc'!A0", "-2+3", "\t=1", "\r=1",
                                  "a;=1+1", "b\t=1+1", "c;\"=1;@SUM(A1)"};
    for (const char* name : kNames) {
        const bool startsFormula = std::string("=@+-\t\r").find(name[0]) != std::string::npos;
        for (const bool conjunction : {true, false}) {
            ReportSnapshot s = MakeSnapshot();
            s.mission = name;
            s.controlled = name;
            s.hasConjunction = conjunction;
            s.otherVehicle = name;
            s.conjunctionStatus = name;
            const std::string csv = BuildClosestApproachCsv(s);
            EXPECT_EQ(tavrin::platform::testing::CsvFormulaCellsInEveryReading(csv), std::vector<std::string>{})
                << name << "\n" << csv;
            if (startsFormula) {
                EXPECT_NE(csv.find(std::string("'") + name), std::string::npos) << name << "\n" << csv;
            }
        }
    }
}

TEST(ClosestApproachCsv, Rows) {
    ReportSnapshot s = MakeSnapshot();
    s.hasStartDate = true;
    s.startUtc = "2026-01-01 00:00:00";
    s.hasConjunction = true;
    s.otherVehicle = "Beta";
    s.missDistanceKm = 1.2345678;
    s.timeOfClosestApproach = 3723;
    s.closestApproachUtc = "2026-01-01 01:02:03";
    s.relativeSpeed = 12.3456;
    s.searchHorizon = 5400;
    s.sequenceInSearch = true;
    s.conjunctionStatus = "Say \"close\"";
    const std::string expected =
        "# Tavrin OVL 0.1.1 closest-approach report\n"
        "# mission: Demo\n"
        "# written_utc: 2026-03-04 05:06:07\n"
        "# mission_start_utc: 2026-01-01 00:00:00\n"
        "# tca_elapsed_s is seconds from mission start; tca_utc is empty without a start date\n"
        "# miss distance only: no probability of collision is computed\n"
        "primary,secondary,miss_distance_m,tca_elapsed_s,tca_utc,relative_speed_mps,search_horizon_s,"
        "planned_burns_included,status\n"
        "\"Alpha, 2\",Beta,1234.568,3723.000,2026-01-01 01:02:03,12.346,5400,yes,\"Say \"\"close\"\"\"\n";
    EXPECT_EQ(BuildClosestApproachCsv(s), expected);

    struct Case { const char* name; const char* status; bool dated; const char* lastLines; };
    const Case kCases[] = {
        {"not generated", "Not generated", false, "# mission_start_utc: none\n"},
        {"empty status", "", false, "# mission_start_utc: none\n"},
    };
    for (const Case& c : kCases) {
        ReportSnapshot none = MakeSnapshot();
        none.conjunctionStatus = c.status;
        const std::string csv = BuildClosestApproachCsv(none);
        EXPECT_NE(csv.find(c.lastLines), std::string::npos) << c.name;
        const std::string row = std::string("\"Alpha, 2\",,,,,,,no,") + (*c.status ? c.status : "no assessment") + "\n";
        EXPECT_EQ(csv.substr(csv.size() - row.size()), row) << c.name;
    }
    ReportSnapshot newline = MakeSnapshot();
    newline.mission = "Two\nlines";
    EXPECT_NE(BuildClosestApproachCsv(newline).find("# mission: Two lines\n"), std::string::npos);
}

TEST(ReportValues, DerivedTexts) {
    struct Case { const char* name; const char* gravity; bool zonal; bool dated; bool placed; double horizon;
                  const char* tcaUtc; const char* zonalText; const char* sunMoon; const char* horizonText; const char* tca; };
    const Case kCases[] = {
        {"field beats J2", "EGM96 to degree 8, order 8", false, false, false, 0, "", "Within the gravity field",
         "Off. It needs a start date.", "", "T+ 01:02:03"},
        {"J2 on", "Off", true, true, false, 5400, "2026-01-01 01:02:03", "On", "Off", "1.5",
         "T+ 01:02:03  (2026-01-01 01:02:03 UTC)"},
        {"J2 off, empty field", "", false, true, true, 0, "", "Off", "On, with both placed by date", "", "T+ 01:02:03"},
    };
    for (const Case& c : kCases) {
        ReportSnapshot s = MakeSnapshot();
        s.gravityField = c.gravity;
        s.zonalOn = c.zonal;
        s.hasStartDate = c.dated;
        s.sunAndMoonPlaced = c.placed;
        s.searchHorizon = c.horizon;
        s.timeOfClosestApproach = 3723;
        s.closestApproachUtc = c.tcaUtc;
        const ReportContext context = FillReportValues(s);
        EXPECT_EQ(context.values.at("zonal"), c.zonalText) << c.name;
        EXPECT_EQ(context.values.at("sun_moon"), c.sunMoon) << c.name;
        EXPECT_EQ(context.values.at("conj_horizon"), c.horizonText) << c.name;
        EXPECT_EQ(context.values.at("conj_tca"), c.tca) << c.name;
        EXPECT_EQ(context.values.at("gravity_field"), *c.gravity ? c.gravity : "Off") << c.name;
    }
    const ReportContext context = FillReportValues(MakeSnapshot());
    EXPECT_EQ(context.lists.at("spacecraft").at(0).at("altitude"), "408.123");
    EXPECT_EQ(context.lists.at("spacecraft").at(0).at("closed"), "");
    EXPECT_TRUE(context.lists.at("sequence").empty());
    EXPECT_TRUE(context.lists.at("tle_sources").empty());
    EXPECT_EQ(context.values.at("conj_status"), "No other vehicle to assess against.");
    EXPECT_EQ(context.values.at("integrator"), "Not recorded");
}

TEST(ReportHtml, FallbackAndLayout) {
    const tavrin::files::testing::TempFolder folder("tavrin_empty_layout");
    const fs::path empty = folder.path / "layout.html";
    std::ofstream(empty).close();
    const std::string expected =
        "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Demo - mission report</title></head>"
        "<body><h1>Demo</h1><p>Tavrin OVL 0.1.1, written 2026-03-04 05:06:07 UTC. The report layout file was not "
        "found, so this is a plain listing.</p><p>Start: . Elapsed: T+ 00:00:00. Integrator: Not recorded. Gravity "
        "field: Off. Zonal harmonics: Off. Drag: Off. Further forces: None. Sun and Moon gravity: Off. It needs a "
        "start date..</p><table border=\"1\"><tr><th>Spacecraft</th><th>Altitude, km</th><th>Perigee, km</th>"
        "<th>Apogee, km</th><th>Inclination, deg</th></tr><tr><td>Alpha, 2</td><td>408.123</td><td>400.000</td>"
        "<td>420.500</td><td>51.6400</td></tr></table></body></html>";
    EXPECT_EQ(RenderMissionReportFrom(MakeSnapshot(), "/nonexistent/layout.html", nullptr), expected);
    EXPECT_EQ(RenderMissionReportFrom(MakeSnapshot(), empty.c_str(), nullptr), expected);
    fs::remove(empty);

    // The shipped layout: every placeholder resolves, names are escaped, the chart goes in raw.
    ReportSnapshot s = MakeSnapshot();
    s.mission = "Demo <b>&";
    s.altitudeChart = BuildAltitudeChartSvg(*MakeRing(10));
    s.chartBody = "Alpha";
    const std::string html = RenderMissionReport(s);
    EXPECT_EQ(html.find("{{"), std::string::npos);
    EXPECT_EQ(html.find("<!--#"), std::string::npos);
    EXPECT_NE(html.find("<h1>Demo &lt;b&gt;&amp;</h1>"), std::string::npos);
    EXPECT_NE(html.find("<svg viewBox"), std::string::npos);
    EXPECT_NE(html.find("size: A4"), std::string::npos);
}
