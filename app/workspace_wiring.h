// What the shell hands the workspace for one mission: the host callbacks (each a thin door to
// a host operation), the live targets the executor changes, the sources the snapshot is built
// from, and the report's view of the frame's snapshot.
#pragma once
#include "app/host_operations.h"
#include "files/report_model.h"
#include "workspace/core/action_executor.h"
#include "workspace/core/snapshot.h"

namespace tavrin::app {

struct MissionView;

// Slot by slot onto the host operations; `host` is the user data and must outlive the table.
workspace::ActionHostCallbacks MakeHostCallbacks(MissionHost& host);

// The frame's part for the save chooser the file slot asked for (host.chooser): its answer, once it has
// come, goes to the request that asked for the file (workspace::ActOnChosenFile). True when one came.
bool TakeChosenFile(MissionHost& host, workspace::ActionTargets& targets,
                    const workspace::ActionHostCallbacks& callbacks);

// The pointers into the mission the executor works on; the centre body's name and position
// are refreshed every frame by RefreshActionTargets.
workspace::ActionTargets MakeActionTargets(MissionRuntime& mission, MissionView* view, bool* leave, bool* quit);
void RefreshActionTargets(workspace::ActionTargets& targets, const MissionRuntime& mission);

// Everything the snapshot reads. `frameRate` and `furthestTime` are the shell's own variables.
workspace::WorkspaceSources MakeWorkspaceSources(const MissionRuntime& mission, MissionView* view,
                                                 const double* frameRate);

// The fields of the snapshot a report reads.
files::ReportWorkspaceView ReportViewOfSnapshot(const workspace::WorkspaceSnapshot& snapshot,
                                                const MissionRuntime& mission);

}  // namespace tavrin::app
