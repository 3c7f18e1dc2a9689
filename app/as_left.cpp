#include "app/as_left.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/text_field.h"
#include "engine/ephemeris/calendar_time.h"
#include "files/report_model.h"
#include "mission/real_world_missions.h"
#include "mission/templates.h"

namespace tavrin::app {

using engine::core::Vec3;
using engine::scene::SceneBody;

static constexpr double kPi = 3.141592653589793;
static constexpr double kDegrees = 180.0 / kPi;

// The catalog number in columns 3 to 7 of a TLE's first line; -1 when the line is too short or
// the columns hold no number.
static long CatalogNumberOf(const std::string& line1) {
    if (line1.size() < 7) return -1;
    char digits[6] = {};
    std::memcpy(digits, line1.data() + 2, 5);
    char* end = nullptr;
    const long number = std::strtol(digits, &end, 10);
    return end == digits ? -1 : number;
}

static void FillOrigin(screens::AsLeftRecord& record, const MissionRuntime& mission,
                       const files::ReportSnapshot& snapshot) {
    long catalog = snapshot.tleSources.empty() ? -1 : CatalogNumberOf(snapshot.tleSources.front().third);
    if (catalog < 0 && mission.missionId == "iss-from-tle") catalog = mission::MakeIssTleSource().tle.catalogNumber;
    char origin[32];
    if (catalog >= 0)
        std::snprintf(origin, sizeof origin, "TLE %ld", catalog);
    else
        std::snprintf(origin, sizeof origin, "%s",
                      mission.missionId == mission::kCustomScenarioId ? "Scenario Composer" : "Built-in template");
    engine::core::CopyTextField(record.origin, sizeof record.origin, origin);
}

// Latitude and longitude under the craft over the Earth at the mission's date: the Earth turns
// under the inertial frame by the sidereal angle.
static void FillGroundPosition(screens::AsLeftRecord& record, const MissionRuntime& mission) {
    const engine::scene::SimulationScene& scene = mission.scene;
    const SceneBody* craft = engine::scene::FindSceneBody(scene, mission.controlledCraftId);
    const SceneBody* earth = engine::scene::FindSceneBody(scene, mission.referenceBodyId);
    if (!scene.dated || !craft || !earth || std::strcmp(earth->name, "Earth") != 0) return;
    const Vec3 d = craft->position - earth->position;
    const double r = engine::core::Length(d);
    if (!(r > 0.0)) return;
    double longitude = std::atan2(-d.z, d.x) -
                       engine::ephemeris::GmstFromJulianDate(record.startJulianDate + record.elapsedSeconds / 86400.0);
    while (longitude > kPi) longitude -= 2.0 * kPi;
    while (longitude <= -kPi) longitude += 2.0 * kPi;
    record.groundPositionValid = 1;
    record.latitudeDegrees = std::asin(std::clamp(d.y / r, -1.0, 1.0)) * kDegrees;
    record.longitudeDegrees = longitude * kDegrees;
}

screens::AsLeftRecord MakeAsLeftRecord(const MissionRuntime& mission, const files::ReportSnapshot& snapshot) {
    screens::AsLeftRecord record{};
    record.dated = mission.scene.dated ? 1 : 0;
    record.startJulianDate = mission.scene.dated ? engine::ephemeris::CalendarToJulianDate(mission.scene.startDate) : 0.0;
    record.elapsedSeconds = snapshot.elapsed;
    std::string names;
    for (const files::ReportCraftRow& craft : snapshot.craft) names += (names.empty() ? "" : ", ") + craft.name;
    engine::core::CopyTextField(record.craftNames, sizeof record.craftNames, names);
    record.craftCount = static_cast<int32_t>(snapshot.craft.size());
    record.conjunctionFound = snapshot.hasConjunction ? 1 : 0;
    record.missDistanceKm = snapshot.missDistanceKm;
    FillOrigin(record, mission, snapshot);
    FillGroundPosition(record, mission);
    return record;
}

files::ReportWorkspaceView ReportViewOfMission(const MissionRuntime& mission) {
    files::ReportWorkspaceView view;
    view.missionName = mission.missionName;
    view.elapsed = mission.scene.world.settings.time;
    view.composerMade = mission.missionId == mission::kCustomScenarioId;
    view.recording = mission.recording.get();
    const engine::predict::ClosestApproach& approach = mission.closestApproach;
    view.conjunctionStatus = engine::predict::ClosestApproachStatusName(approach.status);
    view.hasConjunction = approach.hasResult;
    view.otherVehicle = approach.otherName;
    view.missDistance = approach.missDistance;
    view.timeOfClosestApproach = approach.closestTime;
    view.relativeSpeed = approach.relativeSpeed;
    for (const SceneBody& body : mission.scene.bodies) {
        if (!body.physicsLinked || body.gravitating) continue;
        files::ReportObjectRow row;
        row.kind = files::kObjectKindVehicle;
        row.isSceneBody = true;
        row.isCurrent = body.id == mission.controlledCraftId;
        row.name = body.name;
        row.mass = body.mass;
        view.objects.push_back(row);
    }
    return view;
}

void NoteMissionAsLeft(const MissionRuntime& mission, const files::ReportWorkspaceView* view, double horizonSeconds) {
    const files::ReportWorkspaceView own = view ? files::ReportWorkspaceView{} : ReportViewOfMission(mission);
    const files::ReportSnapshot snapshot =
        files::BuildReportModel(mission.scene, view ? *view : own, horizonSeconds, mission.description);
    screens::SetRecentAsLeft(MakeAsLeftRecord(mission, snapshot));
}

}  // namespace tavrin::app
