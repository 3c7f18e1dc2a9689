// What the shell lends the workspace: the operations only it can carry out because the
// state lives in its frame loop. Each takes the mission's host context; the workspace
// reaches them through its table of host callbacks, the shortcuts and the developer
// routes call some of them directly.
//
// Index
// - [SECTION] The host context
// - [SECTION] Flight: pause, time warp, reset, re-run, replay, selection
// - [SECTION] Files: save with state, report text, PDF, pictures, written files, runs
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/mission_runtime.h"
#include "files/report_model.h"
#include "platform/file_chooser.h"

struct GLFWwindow;

namespace tavrin::app {

struct MissionView;

// [SECTION] The host context

// A picture of the window asked for by an action, taken when the countdown runs out so
// that the menu or dialog that asked for it is no longer on it.
inline constexpr int32_t kPictureDelayFrames = 2;
struct PendingPicture {
    std::string path;       // UTF-8, whole however long; empty when none is pending
    int32_t countdown;      // frames left
};

struct MissionHost {
    MissionRuntime* mission;
    MissionView* view;                          // camera and view target; null without a window
    GLFWwindow* window;                         // owner of the dialogs; may be null
    const files::ReportWorkspaceView* report;   // the frame's snapshot as the report reads it; may be null
    double closestApproachHorizon;              // s
    PendingPicture picture;
    std::string lastReportPath;                 // the report exported last in this visit; empty when none
    // The save chooser of an export or of the scenario saved on leaving, up beside the frame; its purpose
    // is the file's kind (workspace::ExportFileKind).
    platform::FileChooser chooser;
};

// [SECTION] Flight

// Nothing when already so; resuming empties the pause notice and the accumulator and lets the
// trails take a point.
void HostSetPaused(MissionHost& host, bool paused);
// The warp clamped to [0.125, 32768].
void HostSetTimeWarp(MissionHost& host, double warp);
// Archives the run and puts the flight back to T+0, paused.
void HostResetRun(MissionHost& host);
// The same, then the flight starts at once. Always true.
bool HostRerun(MissionHost& host);
// Flies the mission again with the sequence version the archived run `runIndex` was flown
// with: that sequence becomes the mission's, the schedule is rebuilt, the run reset. False
// with "There is no such run.", "The sequence that run was flown with was not kept." or, for a
// version the runs file held with a step outside its range, "The sequence that run was flown with
// cannot be flown again. " and the step's sentence; the mission is then left as it was. The runs file
// keeps the version by a write beside the frame; one that fails is said in the run history window
// ("That run's sequence is back, but it could not be kept. " and why).
// With `runIdentity` (who the run at `runIndex` was when the engineer asked), the run of that
// identity wherever the runs are now: "That run is no longer in the run history." when it is gone.
bool ReplayRun(MissionHost& host, int32_t runIndex, std::string& message, const char* runIdentity = nullptr);
// Makes the body the selection; the camera turns to it when a view target names the body the
// view then follows. Nothing for id 0.
void HostSelectBody(MissionHost& host, uint64_t bodyId);
// The body the camera follows for a selection: a positive id itself, else the controlled
// craft, the view target's body or the reference body, first present wins.
uint64_t ResolveSelectionViewBody(const MissionHost& host, uint64_t bodyId);

// [SECTION] Files

// Saves the running mission with its state in the "Sessions" folder. Without a key the
// session is named from the mission's own id; with one (a scenario just saved for a composed
// mission) the scenario is also written beside the session and the record names it. On
// success the newest recent mission remembers the session. False with a sentence. In this thread,
// waiting for the disk: the frame loop saves beside the frame instead (app/mission_save.h).
bool SaveMissionWithState(MissionHost& host, const char* missionKey, std::string& message);
// The closest-approach CSV for kind 3, else the HTML report (kinds 2 and 4).
std::string HostReportText(MissionHost& host, uint32_t kind);
// Asks for a picture of the window, taken kPictureDelayFrames frames later.
void HostTakePicture(MissionHost& host, const char* path);
// Counts the pending picture down by one frame; true with `path` taken from it when due.
bool PendingPictureDue(PendingPicture& picture, std::string& path);
// After an export: a report becomes the newest recent mission's report and is opened with its
// program; any other file is shown in the file manager. False, with a sentence in `message`, when the
// desktop could not be asked to.
bool HostOpenWrittenFile(MissionHost& host, uint32_t kind, const char* path, std::string& message);
// Its two parts: the window's (a report becomes the newest recent mission's report), and the desktop's,
// which looks at the file and starts the desktop's helper and so runs beside the frame with an export's
// write, holding nothing of the host's.
void HostNoteWrittenFile(MissionHost& host, uint32_t kind, const char* path);
bool ShowWrittenFile(uint32_t kind, const char* path, std::string& message);
// Removes archived run `runIndex` and rewrites the runs file; with `runIdentity`, the run of that
// identity wherever it is now, as ReplayRun finds it.
bool HostRemoveRun(MissionHost& host, int32_t runIndex, std::string& message, const char* runIdentity = nullptr);

}  // namespace tavrin::app
