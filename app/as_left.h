// Where a mission was left: filled from the report's snapshot of the mission on every frame that
// ends with leaving or a close request, and stored in the newest recent mission, which the
// launcher shows on the next start.
#pragma once
#include "app/mission_runtime.h"
#include "files/report_model.h"
#include "files/report_snapshot.h"
#include "screens/recent/recent_missions.h"

namespace tavrin::app {

// The record of the mission as it stands: start date, elapsed time, craft, closest approach,
// where it came from, and the point under the controlled craft when it flies over a dated Earth.
screens::AsLeftRecord MakeAsLeftRecord(const MissionRuntime& mission, const files::ReportSnapshot& snapshot);

// The report's view of the mission from what the shell itself knows (name, clock, vehicles,
// closest approach), for when no workspace snapshot is at hand.
files::ReportWorkspaceView ReportViewOfMission(const MissionRuntime& mission);

// Builds the report snapshot, fills the record and stores it in the newest recent mission.
void NoteMissionAsLeft(const MissionRuntime& mission, const files::ReportWorkspaceView* view, double horizonSeconds);

}  // namespace tavrin::app
