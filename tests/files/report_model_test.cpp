/*
 * Checks how a workspace view and a request become a report snapshot, and how that snapshot turns
 * into text. Each test fills a view by hand, builds the snapshot with no simulation running, and
 * compares its dates, craft rows, delta-v or chart with values worked out beforehand. The later
 * steps go on to the rendered HTML and to the outer calls that take a scene and a scenario
 * description. The view points at the recording without owning it, so the buffer has to outlive
 * each build that reads it.
 */
#include "files/report_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/text_field.h"
#include "files/report_html.h"
#include "mission/catalog.h"
#include "mission/calendar_text.h"

using namespace tavrin::files;
using tavrin::engine::ephemeris::CalendarTime;
using tavrin::engine::ephemeris::MakeCalendarTime;

namespace {

// A craft in a closed low orbit with valid elements, so a test changes only the fields it is
// about. The period of 5556 s is chosen to give exactly 92.6 minutes.
ReportObjectRow Craft(const char* name, bool current) {
    ReportObjectRow row;
    row.kind = kObjectKindVehicle;
    row.isSceneBody = true;
    row.isCurrent = current;
    row.name = name;
    row.parent = "Earth";
    row.altitude = 408000;
    row.periapsisAltitude = 400000;
    row.apoapsisAltitude = 420000;
    row.period = 5556;
    row.elementsValid = true;
    return row;
}

// The write time is set whether or not the mission is dated, since the report states it in both
// cases. Its 7.4 s should come out as 07.
ReportRequest Request(bool dated) {
    ReportRequest request;
    request.hasStartDate = dated;
    request.startDate = MakeCalendarTime(2026, 1, 1, 0, 0, 0.0);
    request.writtenAt = MakeCalendarTime(2026, 3, 4, 5, 6, 7.4);
    request.searchHorizon = 5400;
    return request;
}

}  // namespace

// Dates come out to the nearest second: 90.6 s after the start is 00:01:31. The closest approach
// counts from the mission's start, not from the present moment: 3723 s is 01:02:03. The Moon's row
// must not be counted among the craft.
TEST(ReportModel, DatesAndTheControlledCraft) {
    ReportWorkspaceView view;
    view.missionName = "Demo";
    view.elapsed = 90.6;
    view.hasConjunction = true;
    view.timeOfClosestApproach = 3723;
    view.missDistance = 1234.5;
    ReportObjectRow moon;
    moon.kind = 1;
    moon.isSceneBody = true;
    moon.name = "Moon";
    view.objects = {moon, Craft("Alpha", false), Craft("Beta", true), Craft("Gamma", false)};

    const ReportSnapshot dated = BuildReportSnapshot(view, Request(true));
    EXPECT_EQ(dated.writtenUtc, "2026-03-04 05:06:07");
    EXPECT_EQ(dated.startUtc, "2026-01-01 00:00:00");
    EXPECT_EQ(dated.nowUtc, "2026-01-01 00:01:31");
    EXPECT_EQ(dated.closestApproachUtc, "2026-01-01 01:02:03");
    EXPECT_EQ(dated.controlled, "Beta");
    ASSERT_EQ(dated.craft.size(), 3u);
    EXPECT_DOUBLE_EQ(dated.craft[0].periodMinutes, 92.6);
    EXPECT_DOUBLE_EQ(dated.missDistanceKm, 1.2345);

    const ReportSnapshot undated = BuildReportSnapshot(view, Request(false));
    EXPECT_EQ(undated.startUtc, "");
    EXPECT_EQ(undated.nowUtc, "");
    EXPECT_EQ(undated.closestApproachUtc, "");
    EXPECT_EQ(undated.writtenUtc, "2026-03-04 05:06:07");

    // Index 2 is Beta, because the Moon holds index 0. With no craft marked current the first
    // craft is named, and with no objects at all the name is empty.
    view.objects[2].isCurrent = false;
    EXPECT_EQ(BuildReportSnapshot(view, Request(false)).controlled, "Alpha");
    view.objects.clear();
    EXPECT_EQ(BuildReportSnapshot(view, Request(false)).controlled, "");
}

// A perigee and an apogee are written only for a craft in orbit: a closed path whose lowest point is
// above the parent's surface. The elements stay the report's whenever they are valid.
TEST(ReportModel, PerigeeAndApogeeOnlyInOrbit) {
    struct Case {
        const char* name;
        bool elementsValid;
        double periapsis, apoapsis;          // m
        const char* perigeeText;             // as the built-in layout writes it
        const char* apogeeText;
    };
    // The limit is strict: a lowest point of exactly 0 m counts as touching the surface, so it
    // gets dashes even with its highest point at 300 km.
    const Case kCases[] = {
        {"station orbit", true, 400000, 420000, "400.000", "420.000"},
        {"ball at rest on a turning Earth", true, -6367079, 120, "—", "—"},
        {"lowest point on the surface", true, 0, 300000, "—", "—"},
        {"path out of the parent's pull", false, 0, 0, "—", "—"},
    };
    for (const Case& c : kCases) {
        ReportWorkspaceView view;
        view.objects = {Craft("Alpha", true)};
        view.objects[0].elementsValid = c.elementsValid;
        view.objects[0].periapsisAltitude = c.periapsis;
        view.objects[0].apoapsisAltitude = c.apoapsis;
        const ReportSnapshot s = BuildReportSnapshot(view, Request(false));
        ASSERT_EQ(s.craft.size(), 1u) << c.name;
        // A path that meets the ground is still closed. The ball at rest has valid elements, so it
        // is closed and without apsides at once.
        EXPECT_EQ(s.craft[0].closed, c.elementsValid) << c.name;
        const bool inOrbit = std::string(c.perigeeText) != "—";
        EXPECT_EQ(s.craft[0].noApsides, !inOrbit) << c.name;
        // Without an orbit the numbers are zeroed, so the ball's -6367.079 km never reaches the
        // snapshot.
        EXPECT_EQ(s.craft[0].perigeeKm, inOrbit ? c.periapsis / 1000.0 : 0.0) << c.name;
        EXPECT_EQ(s.craft[0].apogeeKm, inOrbit ? c.apoapsis / 1000.0 : 0.0) << c.name;
        // No layout exists at this path, so the built-in one is rendered and its dashes can be
        // checked.
        const std::string html = RenderMissionReportFrom(s, "/nonexistent/layout.html", nullptr);
        const std::string cells = std::string("<td>Alpha</td><td>408.000</td><td>") + c.perigeeText + "</td><td>" +
                                  c.apogeeText + "</td>";
        EXPECT_NE(html.find(cells), std::string::npos) << c.name << ": " << html;
    }
}

// Exhaust speed times the log of full mass over present mass: (1000 + 1000) / (1000 + 400) for the
// first row. The other rows must give exactly 0: nothing burnt, no tank, no specific impulse, and
// a remaining amount of -2000 that would make the present mass negative and the logarithm
// undefined.
TEST(ReportModel, DeltaVByTheRocketEquation) {
    struct Case { double capacity, remaining, dry, isp, expected; };
    const Case kCases[] = {
        {1000, 400, 1000, 300, 300 * 9.80665 * std::log(2000.0 / 1400.0)},  // about 1049.3 m/s
        {1000, 1000, 1000, 300, 0},
        {0, 0, 1000, 300, 0},
        {1000, 400, 1000, 0, 0},
        {1000, -2000, 1000, 300, 0},
    };
    for (const Case& c : kCases) {
        ReportWorkspaceView view;
        view.propellantCapacity = c.capacity;
        view.propellantRemaining = c.remaining;
        view.dryMass = c.dry;
        view.specificImpulse = c.isp;
        const ReportSnapshot s = BuildReportSnapshot(view, Request(false));
        EXPECT_DOUBLE_EQ(s.deltaVUsed, c.expected) << c.capacity << " " << c.remaining;
        // Propulsion depends on capacity alone, so the craft with zero specific impulse still has
        // it.
        EXPECT_EQ(s.hasPropulsion, c.capacity > 0);
    }
    // Checks the figure quoted in the table above, not the report's code.
    EXPECT_NEAR(300 * 9.80665 * std::log(2000.0 / 1400.0), 1049.3, 0.05);
}

TEST(ReportModel, ChartTleSourcesAndReportText) {
    auto recording = std::make_unique<RecordingBuffer>();
    recording->ringCount = 2;
    for (int r = 0; r < 2; ++r) {
        RecordingRing& ring = recording->rings[r];
        ring.inUse = true;
        ring.bodyId = 10 + r;
        std::snprintf(ring.bodyName, sizeof ring.bodyName, "%s", r == 0 ? "Alpha" : "Beta");
        ring.count = r == 0 ? 1 : 3;  // the first holds a single sample: no chart of it
        for (int k = 0; k < ring.count; ++k) {
            ring.samples[k].time = k;
            ring.samples[k].altitude = 1000.0 * k;
        }
        // The samples were written straight into the ring, not appended, so its run starts and
        // gaps must be worked out here before a chart reads them.
        RecountRecordingRing(ring);
    }
    ReportWorkspaceView view;
    view.recording = recording.get();
    // Body 10 is Alpha, whose single sample makes no line, so the chart has to pass to Beta with
    // its three.
    view.viewBodyId = 10;
    ReportSnapshot s = BuildReportSnapshot(view, Request(false));
    EXPECT_EQ(s.chartBody, "Beta");
    EXPECT_EQ(s.altitudeChart.substr(0, 4), "<svg");
    view.recording = nullptr;
    EXPECT_EQ(BuildReportSnapshot(view, Request(false)).altitudeChart, "");

    tavrin::mission::ScenarioDescription description;
    tavrin::mission::InitScenarioDescription(description);
    tavrin::mission::ScenarioBody craft = tavrin::mission::MakeScenarioBody(
        *tavrin::mission::FindCatalogEntry("generic-craft"), description);
    craft.orbitEntry = tavrin::mission::OrbitEntry_Tle;
    tavrin::engine::core::CopyTextField(craft.tleName, sizeof craft.tleName, "ISS (ZARYA)");
    tavrin::engine::core::CopyTextField(craft.tleLine1, sizeof craft.tleLine1, "1 25544U");
    tavrin::engine::core::CopyTextField(craft.tleLine2, sizeof craft.tleLine2, "2 25544");
    description.bodies = {craft};
    tavrin::engine::scene::SimulationScene scene;
    scene.dated = true;
    scene.startDate = MakeCalendarTime(2026, 1, 1, 0, 0, 0.0);
    // TLE sources are listed only while the view says the composer made the mission. Clearing the
    // flag below empties the list though the same description is still passed.
    view.composerMade = true;
    const ReportSnapshot composed = BuildReportModel(scene, view, 5400, &description);
    ASSERT_EQ(composed.tleSources.size(), 1u);
    EXPECT_EQ(composed.tleSources[0].second, "ISS (ZARYA)");
    EXPECT_EQ(composed.version, "0.1.1");
    EXPECT_EQ(composed.startUtc, "2026-01-01 00:00:00");
    view.composerMade = false;
    EXPECT_TRUE(BuildReportModel(scene, view, 5400, &description).tleSources.empty());

    // Without a view the text is empty. With one, the last argument picks the format: 3 opens with
    // a heading line, 4 with an HTML document.
    EXPECT_EQ(BuildReportText(scene, nullptr, 5400, nullptr, 2), "");
    EXPECT_EQ(BuildReportText(scene, &view, 5400, nullptr, 3).substr(0, 13), "# Tavrin OVL ");
    EXPECT_EQ(BuildReportText(scene, &view, 5400, nullptr, 4).substr(0, 15), "<!doctype html>");
}
