// The runs of the open mission: opened when the mission starts (in memory only
// under developer capture; the file read beside the frame), the current run's figures handed over every frame,
// the runs file rewritten when the sequence becomes a new version, and the run
// archived when the flight restarts or the mission is left.
#pragma once
#include "files/run_store.h"

namespace tavrin::app {

struct MissionRuntime;

// runsFolder empty: the mission's own folder under the documents folder.
// The key is the mission's id, or "custom-" and its name when it has none.
void OpenMissionRuns(MissionRuntime& mission, bool inMemoryOnly, const char* runsFolder);

// Takes in the mission's runs.json once its read has landed (at once with `wait`: tests and tools;
// the frame never waits). Until then the store holds only what this window flew, and merges it with
// the file's when the read lands.
void TakeInMissionRunsRead(MissionRuntime& mission, bool wait);

// The live figures of the controlled craft, relative to the reference body, in SI units.
files::RunFigures MissionRunFigures(const MissionRuntime& mission);

// Once per frame: new sequence versions are written, the current run's summary updated.
void UpdateMissionRuns(MissionRuntime& mission);

// Just before a tick flies: the first tick of a run records the run's starting figures and the
// sequence version it flies with (a new version is written as in UpdateMissionRuns).
void NoteMissionRunTick(MissionRuntime& mission);

// Archives the current run when its clock moved since its first tick: "complete" when every step is
// done or missed, else "stopped". A run that flew no time is dropped and the next one keeps its number.
void FinishMissionRun(MissionRuntime& mission);

// Shows a sentence about the runs file (it could not be read or written) in the run history window;
// nothing for an empty one. The store has already logged it.
void ShowRunsProblem(MissionRuntime& mission, const std::string& message);

}  // namespace tavrin::app
