// The workspace's user-interface state and its table of fourteen tool windows.
//
// WorkspaceUiState holds everything of the workspace's interface that outlives one frame. The shell
// makes it once at start-up (MakeDefaultWorkspaceUiState), before the settings file is read, keeps it
// for the program's life (across missions) and resets the per-mission fields before each mission
// (ResetWorkspaceUiForMission). Part of it is kept in the settings file (layout_settings.h).
//
// Index
// - [SECTION] Tool-window ids and table
// - [SECTION] Records
// - [SECTION] Functions
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/core/mission_records.h"
#include "engine/core/text_field.h"
#include "ui/help_about.h"
#include "workspace/core/workspace_actions.h"       // kRunIdentityTextBytes
#include "workspace/telemetry/telemetry_records.h"  // kTelemetryChannelCount

namespace tavrin::workspace {

struct ToolWindowContext;  // workspace_frame.h

// [SECTION] Tool-window ids and table
enum ToolWindowId : int32_t {
    ToolWindow_Explorer = 0,          // "Object Browser", docked in the browser column
    ToolWindow_Inspector = 1,         // docked in the inspector column
    ToolWindow_Timeline = 2,          // docked in the timeline band
    ToolWindow_PlaneMap = 3,          // "Map"
    ToolWindow_MissionSequence = 4,
    ToolWindow_ValidationCenter = 5,  // the workspace's model-status window, not the Validation Center screen
    ToolWindow_EventLog = 6,
    ToolWindow_Plots = 7,
    ToolWindow_MissionAssist = 8,
    ToolWindow_Graphics3D = 9,        // "3D Graphics", docked, see-through
    ToolWindow_TrajectoryMap = 10,    // "2D Graphics", docked in the 2D column
    ToolWindow_ExportCenter = 11,
    ToolWindow_Recording = 12,        // "Execution & Recording"
    ToolWindow_IterationWorkflow = 13,
};
constexpr int32_t kToolWindowCount = 14;

enum ToolWindowPlacement : int32_t { ToolWindowPlacement_Docked = 0, ToolWindowPlacement_Floating = 1 };

using ToolWindowDrawFunction = void (*)(ToolWindowContext& context);

// One row of the static table.
struct ToolWindowInfo {
    int32_t id;
    const char* title;
    const char* icon;               // one icon-font glyph, UTF-8
    int32_t floating;               // ToolWindowPlacement
    float defaultWidth;             // pixels; a floating window's size at first use
    float defaultHeight;
    int32_t seeThrough;             // 1 only for the 3D view: the scene behind shows through
    const char* settingsKey;        // its key in the [Layout] section
    ToolWindowDrawFunction draw;    // draws the window through BeginWorkspaceWindow / EndWorkspaceWindow
};

// [SECTION] Records
constexpr size_t kWorkspaceMessageBytes = engine::core::kSentenceBytes;
constexpr size_t kStopReasonBytes = 160;
constexpr int32_t kPopoutSlotCount = 16;
constexpr int32_t kExportProductCount = 6;
constexpr int32_t kExportFileKindCount = 7;  // the executor's kinds of file (ExportFileKind), the scenario's first

// One tool window's open, minimised and floating-placement state.
struct ToolWindowState {
    bool open;
    bool focused;                   // set when opened, then the window's own focus each frame
    bool minimised;
    bool placementPending;          // the stored position and size are applied once on the next frame
    float positionX, positionY;     // pixels; the floating placement to restore
    float width, height;
};

constexpr size_t kPopoutFileBytes = 4096;  // every path the system opens, its terminating zero included

// A pop-out chart of the Plots window: a channel of one body. A body id names a body of one mission
// only, so the slot also keeps the mission's name (taken when it is opened) and the body's (taken when
// it is first drawn), kept in the settings with it: it opens only in a mission of that name holding
// that body. Missions of one name (every Composer mission without one of its own is "Tavrin Mission
// Workspace") are told apart by their scenario file: a slot that knows its mission's file opens only in
// the mission of that file. A slot of another mission than the one open stays, unseen, until its own
// opens again.
struct PopoutSlot {
    int32_t channel;                // -1 free
    uint64_t bodyId;
    char bodyName[64];              // empty until first drawn in a mission
    char missionName[96];
    char missionFile[kPopoutFileBytes];  // absolute and normal; empty for a mission with none (a template)
};

// The mission on screen as a pop-out knows it: its name (the snapshot's, or a scene's title) and its
// scenario file ("" or null when it has none).
struct PopoutMission {
    const char* name;
    const char* file;
    PopoutMission(const char* missionName, const char* missionFile = "") : name(missionName), file(missionFile) {}
};

enum WorkspaceMode : int32_t { WorkspaceMode_Engineering = 0, WorkspaceMode_Presentation = 1 };
enum StatusKind : int32_t { StatusKind_None = 0, StatusKind_Success = 1, StatusKind_Failure = 2 };
enum LeaveReason : int32_t { LeaveReason_Launcher = 0, LeaveReason_NewMission = 1, LeaveReason_OpenScenario = 2 };

// Where one file an export asked for stands: waiting for the files asked before it, its chooser up, being
// written, or come to its end (written, not written and why, or no file chosen).
enum ExportFateStage : int32_t {
    ExportFate_None = 0,
    ExportFate_Waiting = 1,
    ExportFate_Choosing = 2,
    ExportFate_Writing = 3,
    ExportFate_Written = 4,
    ExportFate_Failed = 5,
    ExportFate_Cancelled = 6,
};
inline bool ExportFateSettled(int32_t stage) { return stage >= ExportFate_Written; }

struct ExportFate {
    int32_t stage;                  // ExportFateStage
    char text[kWorkspaceMessageBytes];
};

// Splitter being dragged in the dock layout (dock_layout.h); 0 none.
enum LayoutSplitterKind : int32_t {
    LayoutSplitter_None = 0,
    LayoutSplitter_BrowserWidth = 1,
    LayoutSplitter_Graphics2DWidth = 2,
    LayoutSplitter_InspectorWidth = 3,
    LayoutSplitter_TimelineHeight = 4,
};

// The status line last seen and when it last changed; kept in the workspace's state, across
// missions, so a mission that is left and reopened does not show an old outcome as new.
struct StatusLineMemory {
    char text[kWorkspaceMessageBytes];
    double changedAt;   // user-interface time, s
};

struct WorkspaceUiState {
    int32_t mode;                   // WorkspaceMode
    // Inspector's velocity reference: 0 universal, 1 parent-relative, 2 ground-relative. The paths
    // flown are drawn in the same frame.
    int32_t velocityFrame;
    uint64_t selectedObjectId;      // 0 none; per mission
    uint64_t selectedEntryId;       // selected timeline entry, 0 none; per mission
    bool shortcutsOpen;             // the "Keyboard Shortcuts" window
    bool showPathsFlown;            // true
    // Mission Sequence editor: open only together with a valid index; the working copy of the step.
    bool sequenceEditorOpen;        // per mission
    int32_t editedStepIndex;        // -1 none; per mission
    engine::core::SequenceStep editedStep;
    bool exitPromptOpen;
    int32_t leaveReason;            // LeaveReason; the launcher's pending request after leaving
    int32_t openToolCategory;       // -1 when the tool category panel is closed
    int32_t maximisedWindow;        // ToolWindowId, -1 none
    float mainAreaX, mainAreaY, mainAreaWidth, mainAreaHeight;  // written every frame from the layout
    bool quitAfterLeaving;          // the exit prompt stands for closing the application
    bool exitPromptClosedAgain;     // the window was closed again on the open quit form: the prompt says it waits
    bool saved;                     // per mission: a save of this visit went through
    char saveMessage[kWorkspaceMessageBytes];  // per mission: what the last save of this visit did
    int32_t statusKind;             // StatusKind of the status line
    char statusText[kWorkspaceMessageBytes];
    bool statusStanding;            // the line stays shown while what it says holds; its writer takes it back
    StatusLineMemory statusLine;    // what the status bar last showed of statusText
    // What the last export did (written where, or why not), for the Export Center: the status line says
    // it too, but also what the rest of the workspace says (a lowered warp), which is no export's outcome.
    int32_t exportOutcomeKind;      // StatusKind; per mission
    char exportOutcome[kWorkspaceMessageBytes];
    // What became of each file the exports asked for since nothing was last being asked or written, by
    // its kind (ExportFileKind): the Export Center says each. Per mission.
    ExportFate exportFates[kExportFileKindCount];
    ui::AboutBoxState about;        // the Help menu's About box; closed per mission
    char stopReason[kStopReasonBytes];  // why the simulation paused itself (written by the shell)
    bool channelShown[kTelemetryChannelCount];  // channels 0 and 1 shown
    uint64_t viewBodyId;            // the Plots window's body; 0 follows the selection; per mission
    int32_t focusedChannel;
    double timeRange;               // seconds, 0
    // This window's charts (what the file held at start-up, and what it opened since): all free; each
    // mission's kept across missions. Other windows' lines are kept beside them (layout_settings.h).
    PopoutSlot popouts[kPopoutSlotCount];
    ToolWindowState toolWindows[kToolWindowCount];
    int32_t selectedRun;            // -1 none
    // Who the chosen run is, and where the run history last saw it: the window follows it when a
    // landing moves the runs, and lets the choice go when it is gone. An index set elsewhere since
    // (or with no identity) is a choice by its place: the run there, taken at the window's next frame.
    char selectedRunIdentity[kRunIdentityTextBytes];
    int32_t selectedRunSeenAt;      // -1
    bool selectedRunScroll;         // the run history list brings the chosen run into view at its next frame
    int32_t presentationView;
    bool presentationHide;
    char runHistoryMessage[kWorkspaceMessageBytes];
    bool runHistoryFailed;
    // Runs of this window that the mission's runs file lacks: its last write could not put them there
    // (the lock could not be had, the disk refused it). The status line says so while it stands, with
    // `runsUnwrittenWhy` (that write's sentence) on hover; the shell sets it as each write lands.
    bool runsUnwritten;             // per mission
    int32_t unwrittenRunCount;      // this window's runs the file lacks
    int32_t unwrittenRemovalCount;  // runs removed here that the file still holds
    char runsUnwrittenWhy[kWorkspaceMessageBytes];
    int32_t exportChoice;
    bool exportProducts[kExportProductCount];  // true, false, false, true, false, false
    // Dock sizes in pixels; 0 or less means the default.
    float browserWidth, graphics2DWidth, inspectorWidth, timelineHeight;
    bool mapLabelsShown;            // true
    int32_t mapPlane;
    double mapZoom;                 // 1.0
    double mapPanX, mapPanY;
    uint64_t mapCentredObject;
    uint64_t assistRiskPolicy;      // packed settings of the assistant, 0
    uint64_t assistActionOverrides;
    // Interaction that spans frames: the splitter being dragged and whether the 3D scene owns the
    // mouse since a press inside it (until the button is released).
    int32_t draggedSplitter;        // LayoutSplitterKind
    bool sceneOwnsMouse;
};

static_assert(std::is_trivially_copyable_v<WorkspaceUiState>);

// [SECTION] Functions
// The start-of-program defaults.
WorkspaceUiState MakeDefaultWorkspaceUiState();
// Resets what belongs to one mission: selection, timeline entry, view body, sequence editor, pop-outs
// that name no mission, what the exit prompt says of a save, and the notices (status line, pause
// notice, run history's, runs not yet saved, the last export's outcome). A pop-out that names its
// mission stays: it opens again when that mission does (read from the settings at start-up, or left
// open in a mission closed since).
void ResetWorkspaceUiForMission(WorkspaceUiState& state);
// Whether the slot is in use for `mission`: one that names no mission yet; one that knows its file,
// when that is the mission's file; else one that names that mission (compared as a slot keeps the name,
// cut to its field), file or none (a slot saved by an earlier version knows no file).
bool PopoutSlotOfMission(const PopoutSlot& slot, const PopoutMission& mission);

// Sets open, clears minimised, and marks the window focused when opening. Opening a window while
// another is maximised restores that one first: a maximised window hides every other, so the window
// just asked for would stay out of sight. Unknown ids do nothing.
void SetToolWindowOpen(WorkspaceUiState& state, int32_t windowId, bool open);
// Where a floating window opens the first time, as an offset from the centred spot: one step of
// 28 pixels right and down for each other floating window shown, so new windows cascade rather than
// stack on one another (eight steps, then round again).
float FloatingCascadeOffset(const WorkspaceUiState& state, int32_t windowId);
// Open and not minimised.
bool IsToolWindowShown(const WorkspaceUiState& state, int32_t windowId);
// The window's state; null for an unknown id.
ToolWindowState* GetToolWindowState(WorkspaceUiState& state, int32_t windowId);
const ToolWindowState* GetToolWindowState(const WorkspaceUiState& state, int32_t windowId);

// The table (kToolWindowCount rows in id order) and its count.
const ToolWindowInfo* GetToolWindowTable(int32_t* count);
const ToolWindowInfo* FindToolWindow(int32_t windowId);  // null when no row has the id
const char* ToolWindowTitle(int32_t windowId);           // "Workspace Window" for an unknown id
const char* ToolWindowIcon(int32_t windowId);            // U+F2D0 for an unknown id
const char* ToolWindowKey(int32_t windowId);             // "Unknown" for an unknown id

// Writes a sentence into one of the fixed message texts; one longer than any real sentence is cut on a
// whole character and ends in "…".
void SetWorkspaceMessage(char (&field)[kWorkspaceMessageBytes], const char* text);
void SetStatusLine(WorkspaceUiState& state, int32_t kind, const char* text);
// What the mission's runs file lacks of this window's runs since its last write landed (nothing, with
// `unwritten` false); `why` is that write's sentence.
void SetRunsUnwritten(WorkspaceUiState& state, bool unwritten, int32_t runs, int32_t removals, const char* why);
// An export's outcome: said on the status line (SetStatusLine) and kept as the Export Center's.
void SetExportOutcome(WorkspaceUiState& state, int32_t kind, const char* text);
// Where the file of `fileKind` (ExportFileKind) stands, in a sentence; nothing for a kind out of range.
void SetExportFate(WorkspaceUiState& state, int32_t fileKind, int32_t stage, const char* text);
// Every file's fate forgotten: a new round of exports begins.
void ClearExportFates(WorkspaceUiState& state);
// A line about a state that lasts rather than an outcome: the status bar keeps it past its usual
// time, until the next line replaces it or its writer takes it back (SetStatusLine with an empty text).
void SetStandingStatusLine(WorkspaceUiState& state, int32_t kind, const char* text);

}  // namespace tavrin::workspace
