// Gathering the report snapshot: what the shell knows (version, start date, time of writing, the
// closest-approach horizon, the TLE sources of a composed mission) in a ReportRequest, combined with
// the workspace's view of the open mission. The workspace fills a ReportWorkspaceView from its frame
// snapshot; this layer sits below the workspace and sees only these fields.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ephemeris/calendar_time.h"
#include "engine/scene/simulation_scene.h"
#include "files/recording_buffer.h"
#include "files/report_snapshot.h"
#include "mission/scenario_description.h"

namespace tavrin::files {

constexpr const char* kProgramVersion = "0.1.1";
constexpr int32_t kObjectKindVehicle = 3;

// One row of the workspace's object table.
struct ReportObjectRow {
    int32_t kind = 0;               // 3: a vehicle
    bool isSceneBody = false;
    bool isCurrent = false;         // the selected object, else the controlled craft
    std::string name;
    std::string parent;
    double altitude = 0;            // m above the parent's reference radius
    double speed = 0;               // m/s relative to the parent
    double mass = 0;                // kg
    bool elementsValid = false;
    double periapsisAltitude = 0, apoapsisAltitude = 0;  // m
    double period = 0;              // s
    double eccentricity = 0;
    double inclination = 0, raan = 0, argumentOfPeriapsis = 0;  // degrees
};

// One row of the workspace's sequence table, texts as the workspace wrote them.
struct ReportSequenceRow {
    std::string startText;          // mission-clock text of the start
    std::string label;              // the step's label or "Step %d"
    std::string detail;
    std::string status;             // "Planned", "Active", "Complete" or "Skipped"
};

// The fields of the workspace snapshot a report reads.
struct ReportWorkspaceView {
    std::string missionName;        // "Tavrin Mission" when the scene has no title
    double elapsed = 0;             // s
    std::string validation = "Unvalidated";
    bool realWorldDefaults = true;
    std::string realismNote;
    bool composerMade = false;      // the scenario identifier is "custom-scenario"
    bool j2Active = false;
    bool dragOn = false;
    bool sunAndMoonPlaced = false;
    std::string integrator;
    std::string gravityField;
    std::string furtherForces;
    std::string conjunctionStatus = "Not generated";
    bool hasConjunction = false;
    std::string otherVehicle;
    double missDistance = 0;        // m
    double timeOfClosestApproach = 0;   // s from the start
    double relativeSpeed = 0;       // m/s
    double propellantRemaining = 0, propellantCapacity = 0, dryMass = 0;  // kg
    double specificImpulse = 0;     // s
    uint64_t viewBodyId = 0;
    const RecordingBuffer* recording = nullptr;
    std::vector<ReportObjectRow> objects;
    std::vector<ReportSequenceRow> sequence;
};

struct ReportRequest {
    std::string version = kProgramVersion;
    bool hasStartDate = false;
    engine::ephemeris::CalendarTime startDate{};
    engine::ephemeris::CalendarTime writtenAt{};
    double searchHorizon = 0;       // s
    std::vector<ReportTextRow> tleSources;
    // The craft the mission flies without drag while it flies with drag, each with why
    // (mission::CraftsWithoutDrag); empty when there are none or the mission is not known.
    std::string craftWithoutDrag;
};

// "%04d-%02d-%02d %02d:%02d:%02d" of the date to the nearest second.
std::string FormatUtcDate(const engine::ephemeris::CalendarTime& date);

ReportSnapshot BuildReportModel(const engine::scene::SimulationScene& scene, const ReportWorkspaceView& view,
                                double searchHorizonSeconds, const mission::ScenarioDescription* description);
ReportSnapshot BuildReportSnapshot(const ReportWorkspaceView& view, const ReportRequest& request);

// The text the workspace asks for: the closest-approach CSV for kind 3, the HTML report otherwise.
std::string BuildReportText(const engine::scene::SimulationScene& scene, const ReportWorkspaceView* view,
                            double searchHorizonSeconds, const mission::ScenarioDescription* description,
                            uint32_t kind);

}  // namespace tavrin::files
