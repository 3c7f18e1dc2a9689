// The runs of the open mission: opened when the mission starts (in memory only
// under developer capture; the file read beside the frame), the current run's figures handed over every frame,
// the runs file rewritten when the sequence becomes a new version, and the run
// archived when the flight restarts or the mission is left. Every write of a persistent mission's
// runs file is made beside the frame (files/run_write_beside_frame.h): a long history takes longer
// than a frame to merge and write. Leaving the mission waits for the writes to land, frame by frame.
#pragma once
#include <cstdint>
#include <string>

#include "files/run_store.h"

namespace tavrin::app {

struct MissionRuntime;

// A mission made in the Composer (its id is "custom-scenario", or it has none).
bool IsComposedMission(const MissionRuntime& mission);
// The scenario file its pop-outs know the mission by: a composed mission's, "" for a built-in one or
// one not yet saved.
const char* MissionFileOfPopouts(const MissionRuntime& mission);

// The key a mission's runs are kept under: a built-in mission's id; a composed mission's scenario
// file, which two missions never share (many may share a name). Empty for a composed mission with no
// file yet.
std::string MissionRunsKey(const MissionRuntime& mission);

// runsFolder empty: the mission's own folder under the documents folder (from MissionRunsKey). A
// composed mission's file is the recent missions' current one, when it has one; runs once kept under
// its name are taken up the first time (AdoptNamedRuns), and runs kept under the key's earlier names
// (EarlierRunsPaths) are read while its own folder has none. A composed mission with no file starts with
// no runs and keeps them in memory until it is saved.
void OpenMissionRuns(MissionRuntime& mission, bool inMemoryOnly, const char* runsFolder);

// The mission was saved to its scenario file: a composed mission's runs are kept with that file from
// now on, those it flew before its first save included (written beside the frame, merged with any the
// file's folder holds). While its opening read is still on its way the keep waits for it, never the
// frame: TakeInMissionRunsRead carries it out once the read has landed, with the history it read, and
// no write is sent meanwhile (a run archived then goes with the keep). A later save before then
// changes the file kept with; one back under the runs' own file calls it off. Nothing for a built-in
// mission or under developer capture.
void KeepMissionRunsWithFile(MissionRuntime& mission, const std::string& scenarioFile);

// Takes in the mission's runs.json once its read has landed (at once with `wait`: tests and tools;
// the frame never waits): the writer merges it with what this window flew meanwhile, and the store
// shows the history when that lands (with `wait`, at once). Until then the store holds only what
// this window flew. A keep with a file that waited for the read is carried out then.
void TakeInMissionRunsRead(MissionRuntime& mission, bool wait);

// What the run history says once a write has put in the runs file what an earlier one could not.
inline constexpr const char* kRunsWrittenNow = "The mission's runs are all written now.";

// Takes in the runs writes that landed (with `wait`, waits for every one due, and for the opening read
// when a keep with a file waits for it: tests and tools), saying
// a failed one in the run history window; the run it could not write stays for the next write. The
// workspace's state then tells what the file lacks (WorkspaceUiState::runsUnwritten, for the status
// line), and a failed write's sentence still shown gives way to kRunsWrittenNow once a later write
// landed whole.
void LandMissionRunsWrites(MissionRuntime& mission, bool wait);
// True while a write of the mission's runs is on its way or due.
bool MissionRunsWriteOnItsWay(const MissionRuntime& mission);

// Writes the mission's runs after a change of the store (beside the frame when it is persistent);
// a failure is said in the run history window, after `failurePrefix` when one is given.
void WriteMissionRuns(MissionRuntime& mission, const std::string& failurePrefix = std::string());

// Removes an archived run (by its place in the store's runs) and writes the file beside the frame;
// false with "There is no such run." for a place out of range.
bool RemoveMissionRun(MissionRuntime& mission, int32_t index, std::string& message);

// The live figures of the controlled craft, relative to the reference body, in SI units. It has an
// apoapsis and a periapsis only in orbit as the workspace's descriptions say (InOrbitAbove).
files::RunFigures MissionRunFigures(const MissionRuntime& mission);

// Once per frame: new sequence versions are written, the current run's summary updated.
void UpdateMissionRuns(MissionRuntime& mission);

// Just before a tick flies: the first tick of a run records the run's starting figures and the
// sequence version it flies with (a new version is written as in UpdateMissionRuns), and folds
// those figures into its summary as its first sample.
void NoteMissionRunTick(MissionRuntime& mission);

// True when the current run flew time since its first tick: the run ArchiveMissionRun archives.
bool MissionRunFlown(const MissionRuntime& mission);
// Archives the current run when its clock moved since its first tick: "complete" when every step is
// done or missed, else "stopped". A run that flew no time is dropped and the next one keeps its number.
// The run is in the store at once and written beside the frame (the frame never waits for it).
void ArchiveMissionRun(MissionRuntime& mission);
// Waits for a save of the mission as it is left (app/mission_save.h) and takes it in, then
// ArchiveMissionRun, then waits until every write of its runs has landed (tests and tools). The frame
// loop leaves over frames instead (app/mission_leave.h), and calls this once nothing is on its way.
void FinishMissionRun(MissionRuntime& mission);

// The number the run history gives a flight of the recording now, which the exports name it by: that
// of the run it was flown as once archived (0 once that run is removed from the history), the current
// run's for the flight being flown; for a flight of no run (none was kept of it) the number the
// recording noted while it flew.
int32_t FlightRunNumber(MissionRuntime& mission, uint16_t flight);

// Shows a sentence about the runs file (it could not be read or written) in the run history window;
// nothing for an empty one. The store has already logged it.
void ShowRunsProblem(MissionRuntime& mission, const std::string& message);

}  // namespace tavrin::app
