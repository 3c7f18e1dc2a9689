#include "files/report_model.h"

#include <cmath>
#include <cstdio>

#include "engine/core/text_field.h"
#include "engine/ephemeris/orbital_elements.h"
#include "files/altitude_chart.h"
#include "files/closest_approach_csv.h"
#include "files/report_html.h"
#include "mission/calendar_text.h"
#include "mission/craft_drag.h"

namespace tavrin::files {
namespace {

using engine::ephemeris::AddSecondsToCalendar;
using engine::ephemeris::CalendarTime;

constexpr double kStandardGravity = 9.80665;  // m/s²
constexpr uint32_t kReportKindClosestApproachCsv = 3;

std::string FieldText(const char* field, size_t size) {
    return std::string(field, engine::core::TextFieldLength(field, size));
}

void FillCraft(ReportSnapshot& s, const ReportWorkspaceView& view) {
    bool haveCurrent = false;
    for (const ReportObjectRow& row : view.objects) {
        if (row.kind != kObjectKindVehicle || !row.isSceneBody) continue;
        ReportCraftRow craft;
        craft.name = row.name;
        craft.parent = row.parent;
        craft.altitudeKm = row.altitude / 1000.0;
        craft.speed = row.speed;
        craft.mass = row.mass;
        craft.closed = row.elementsValid;
        // A path that meets the parent's surface has elements but no perigee or apogee to report.
        craft.noApsides = !engine::ephemeris::InOrbitAbove(row.elementsValid, row.periapsisAltitude);
        if (!craft.noApsides) {
            craft.perigeeKm = row.periapsisAltitude / 1000.0;
            craft.apogeeKm = row.apoapsisAltitude / 1000.0;
        }
        craft.periodMinutes = row.period / 60.0;
        craft.eccentricity = row.eccentricity;
        craft.inclinationDegrees = row.inclination;
        craft.raanDegrees = row.raan;
        craft.argumentOfPerigeeDegrees = row.argumentOfPeriapsis;
        s.craft.push_back(craft);
        if (row.isCurrent) {
            s.controlled = row.name;
            haveCurrent = true;
        } else if (!haveCurrent && s.craft.size() == 1) {
            s.controlled = row.name;
        }
    }
}

// The ring of the view body, else the first ring in use; either one whose newest run (the one the
// chart draws) holds more than one sample.
const RecordingRing* ChartRing(const ReportWorkspaceView& view) {
    const RecordingBuffer* recording = view.recording;
    if (!recording) return nullptr;
    const int32_t count = recording->ringCount < 0 ? 0
                          : recording->ringCount > kMaxRecordingRings ? kMaxRecordingRings
                                                                      : recording->ringCount;
    for (int32_t r = 0; r < count; ++r) {
        const RecordingRing& ring = recording->rings[r];
        if (ring.inUse && ring.bodyId == view.viewBodyId && RecordingNewestRunCount(ring) >= 2) return &ring;
    }
    for (int32_t r = 0; r < count; ++r) {
        const RecordingRing& ring = recording->rings[r];
        if (ring.inUse && RecordingNewestRunCount(ring) > 1) return &ring;
    }
    return nullptr;
}

}  // namespace

std::string FormatUtcDate(const CalendarTime& date) {
    const CalendarTime rounded = AddSecondsToCalendar(date, 0.5);
    const int second = std::isfinite(rounded.second) && rounded.second >= 0 && rounded.second < 61
                           ? static_cast<int>(rounded.second)
                           : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", rounded.year, rounded.month, rounded.day,
                  rounded.hour, rounded.minute, second);
    return text;
}

ReportSnapshot BuildReportSnapshot(const ReportWorkspaceView& view, const ReportRequest& request) {
    ReportSnapshot s;
    s.mission = view.missionName;
    s.version = request.version;
    s.hasStartDate = request.hasStartDate;
    s.elapsed = view.elapsed;
    s.writtenUtc = FormatUtcDate(request.writtenAt);
    if (request.hasStartDate) {
        s.startUtc = FormatUtcDate(request.startDate);
        s.nowUtc = FormatUtcDate(AddSecondsToCalendar(request.startDate, view.elapsed));
    }
    s.zonalOn = view.j2Active;
    s.integrator = view.integrator;
    s.gravityField = view.gravityField;
    s.furtherForces = view.furtherForces;
    s.dragOn = view.dragOn;
    if (view.dragOn) s.craftWithoutDrag = request.craftWithoutDrag;
    s.sunAndMoonPlaced = view.sunAndMoonPlaced;
    s.validation = view.validation;
    s.realWorldDefaults = view.realWorldDefaults;
    s.realismNote = view.realismNote;
    FillCraft(s, view);
    for (const ReportSequenceRow& row : view.sequence) s.sequence.push_back({row.startText, row.label, row.detail, row.status});
    s.propellantRemaining = view.propellantRemaining;
    s.propellantCapacity = view.propellantCapacity;
    s.dryMass = view.dryMass;
    s.specificImpulse = view.specificImpulse;
    s.hasPropulsion = s.propellantCapacity > 0;
    const double full = s.dryMass + s.propellantCapacity, now = s.dryMass + s.propellantRemaining;
    if (s.propellantCapacity > 0 && now > 0 && full > now && s.specificImpulse > 0) {
        s.deltaVUsed = s.specificImpulse * kStandardGravity * std::log(full / now);
    }
    s.hasConjunction = view.hasConjunction;
    s.conjunctionStatus = view.conjunctionStatus;
    s.otherVehicle = view.otherVehicle;
    s.missDistanceKm = view.missDistance / 1000.0;
    s.timeOfClosestApproach = view.timeOfClosestApproach;
    s.relativeSpeed = view.relativeSpeed;
    s.searchHorizon = request.searchHorizon;
    s.sequenceInSearch = !s.sequence.empty();
    if (s.hasConjunction && s.hasStartDate) {
        s.closestApproachUtc = FormatUtcDate(AddSecondsToCalendar(request.startDate, s.timeOfClosestApproach));
    }
    s.tleSources = request.tleSources;
    if (const RecordingRing* ring = ChartRing(view)) {
        s.altitudeChart = BuildAltitudeChartSvg(*ring);
        s.chartBody = FieldText(ring->bodyName, sizeof ring->bodyName);
    }
    return s;
}

ReportSnapshot BuildReportModel(const engine::scene::SimulationScene& scene, const ReportWorkspaceView& view,
                                double searchHorizonSeconds, const mission::ScenarioDescription* description) {
    ReportRequest request;
    request.hasStartDate = scene.dated;
    request.startDate = scene.startDate;
    request.writtenAt = mission::CurrentUtcDate();
    request.searchHorizon = searchHorizonSeconds;
    if (description && view.composerMade) {
        request.craftWithoutDrag = mission::CraftsWithoutDrag(*description);
        for (const mission::ScenarioBody& body : description->bodies) {
            if (!body.useOrbitPlacement || body.orbitEntry != mission::OrbitEntry_Tle || body.tleLine1[0] == '\0') continue;
            request.tleSources.push_back({FieldText(body.name, sizeof body.name), FieldText(body.tleName, sizeof body.tleName),
                                          FieldText(body.tleLine1, sizeof body.tleLine1),
                                          FieldText(body.tleLine2, sizeof body.tleLine2)});
        }
    }
    return BuildReportSnapshot(view, request);
}

std::string BuildReportText(const engine::scene::SimulationScene& scene, const ReportWorkspaceView* view,
                            double searchHorizonSeconds, const mission::ScenarioDescription* description,
                            uint32_t kind) {
    if (!view) return {};
    const ReportSnapshot snapshot = BuildReportModel(scene, *view, searchHorizonSeconds, description);
    return kind == kReportKindClosestApproachCsv ? BuildClosestApproachCsv(snapshot) : RenderMissionReport(snapshot);
}

}  // namespace tavrin::files
