// The Mission Launcher: the start screen. RunLauncher runs its own frame loop
// on the shell's window until the engineer chooses something that leaves it,
// and returns that choice. The pages only fill the frame's LauncherResult; the
// loop acts on it after the frame (recording the recent mission first).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "files/saved_mission_read.h"
#include "files/scenario_read_worker.h"
#include "mission/real_world_missions.h"
#include "mission/scenario_description.h"
#include "platform/child_process.h"
#include "platform/file_chooser.h"
#include "platform/read_beside_frame.h"
#include "screens/recent/recent_missions.h"
#include "ui/help_about.h"

struct GLFWwindow;

namespace tavrin::screens {

inline constexpr const char* kLauncherVersionText = "0.1.1-alpha";

// At most one choice is set in a result the launcher returns; the screen flow
// tests them in the order resume, start template, Validation Center, Composer.
struct LauncherResult {
    bool startTemplate;
    uint64_t templateIndex;                 // position in the template list
    bool openComposer;
    mission::ScenarioDescription draft;     // the Composer's starting draft
    bool openValidationCenter;
    bool resume;
    std::string sessionPath;
    std::unique_ptr<files::SavedMissionRead> saved;  // with resume: the session, read beside the frame
    // What a TLE import left out of the draft (the sets it could not place, a set without its line 2),
    // for the Composer to say while the engineer looks at the draft; empty when nothing was left out.
    std::string importNotice;
};

void InitLauncherResult(LauncherResult& result);
void MoveLauncherResult(LauncherResult& destination, LauncherResult&& source);
void CopyLauncherResult(LauncherResult& destination, const LauncherResult& source);

// The launcher's screen record: the screen flow keeps it and passes it to every visit (a visit resets
// what starts afresh), and every function that reads or writes it takes it.
enum LauncherPage : int32_t { LauncherPage_Welcome = 0, LauncherPage_Recent, LauncherPage_Templates,
                              LauncherPage_Docs, LauncherPage_Count };
// Which of the launcher's notices its status line says: the newest failure, until the next action.
enum LauncherStatusNotice : int32_t {
    LauncherStatusNotice_None = 0,
    LauncherStatusNotice_NotOpened,      // `notice`: a file, a recent entry or a report did not open
    LauncherStatusNotice_NotImported,    // `tleImportNotice`: the last TLE import made no mission
    LauncherStatusNotice_LinkNotOpened,  // `menuLinkNotice`: a page of the Help menu did not open
};

// A web page that did not open, said where its link was clicked: why, and the link for the engineer
// to copy into a browser by hand. Empty when there is nothing to say.
struct LauncherLinkNotice {
    std::string sentence;
    std::string link;
    bool copied;                    // the link was put on the clipboard since it was said
};

// A report handed to the desktop beside the frame: whether its opener started, else why not.
struct ReportHandOff {
    bool started = false;
    char reason[256] = "";
    platform::DetachedChildWatchPtr opener;
};

struct LauncherScreenState {
    int32_t currentPage;            // 0 to 3; kept across visits
    int32_t lastShownPage;          // -1 on entry, so a visit starts scrolled to the top
    float pageContentHeights[LauncherPage_Count];
    std::string notice;             // shown on the Recent Missions page
    std::string nextVisitNotice;    // handed over by ShowLauncherNotice for the next visit alone
    std::string tleImportNotice;    // shown on the Welcome page's satellite card
    ui::AboutBoxState about;        // closed on entry; its link is the Help menu's
    ui::WebLinkTicket docsLink;     // the Documentation page's last link, until its opener ends
    LauncherLinkNotice menuLinkNotice;  // a Help menu page that did not open: said on the status line
    LauncherLinkNotice docsLinkNotice;  // a Documentation page link that did not open: said on that page
    int32_t statusNotice;           // LauncherStatusNotice: what the status line says
    int32_t templateFilter;         // TemplateCategory of the templates page (-1 all); kept across visits
    files::ScenarioReadWorkerPtr opening;  // a scenario file on its way to the Composer; null when none
    // The hand-off of a report to the desktop, on its way beside the frame (it looks at the file first);
    // then the desktop's opener, watched until it ends (it may fail after it started); null when none
    // is on its way or watched. reportOpened is the report it was given.
    platform::ReadBesideFramePtr<ReportHandOff> reportOpening;
    platform::DetachedChildWatchPtr reportOpener;
    std::string reportOpened;
    bool tleImportFailed;           // tleImportNotice says why the last import made no mission
    // The file of TLEs chosen to import, read beside the frame; null when none is on its way.
    platform::ReadBesideFramePtr<mission::TleFileRead> tleImporting;
    // CONTINUE MISSION clicked while the look at the entry's saved state was on its way: taken once it
    // lands (a copy of the entry: the click is held by identity, whatever the list does meanwhile).
    std::unique_ptr<RecentMission> continueHeld;
    // The saved session being read beside the frame to take it up, and the title of its mission; null
    // when none is on its way.
    files::SavedMissionReadPtr resuming;
    std::string resumingTitle;
    // The file chooser of OPEN… or IMPORT A TLE…, up beside the frame (its purpose a LauncherChooser).
    platform::FileChooser chooser;
};
// What the launcher's chooser was asked for.
enum LauncherChooser : int32_t {
    LauncherChooser_OpenScenario = 1,  // OPEN…: a scenario file for the Composer
    LauncherChooser_ImportTle = 2,     // IMPORT A TLE…: a file of TLEs to become a new mission
};
// The Welcome page, no notices, the pages' heights guessed until measured.
void InitLauncherScreenState(LauncherScreenState& screen);

// Runs frames until a choice is made (returned) or the window is asked to close
// (every choice clear).
LauncherResult RunLauncher(GLFWwindow* window, LauncherState& state, LauncherScreenState& screen);
// Hands the launcher a message for its next visit, which opens on Recent Missions.
void ShowLauncherNotice(LauncherScreenState& screen, const char* text);
// The start of a visit: scrolled to the top, the About box closed, and no notice but one handed over
// for this visit (a file that failed to open, a TLE that was not imported or a page that did not open on
// an earlier visit is no news on this one).
void BeginLauncherVisit(LauncherScreenState& screen);
// An action of the engineer's (an open, an import, a link): what the launcher said of the one before
// is no longer news, on its page or on the status line. Links still on their way keep their watch.
void BeginLauncherAction(LauncherScreenState& screen);

// The developer start of a launcher visit, as a plain decision for the loop.
struct LauncherDevStart {
    int32_t page;                   // -1: leave the page as it is
    bool openComposer;
    bool openValidationCenter;
};
LauncherDevStart DecideLauncherDevStart(bool captureEnabled, const std::string& devScreen);

// What the loop does with a frame's result before returning it (recent list,
// current entry, settings dirty). `addCountBefore` is the store's add count
// taken before the frame was drawn. True when the result leaves the launcher.
bool FinishLauncherFrame(LauncherResult& result, LauncherState& state, int32_t addCountBefore, int64_t now);

// [SECTION] Texts the pages share
// Upper-cased ASCII, " - " shown as "  ·  ".
std::string FormatKicker(const char* text);
// The kicker broken into lines no wider than `width` at the separators
// (measured in the monospaced font at 12 px; needs a frame).
std::string WrapKicker(const char* text, float width, int32_t& lineCount);
// The same with a caller's measure, for tests.
std::string WrapKickerWith(const char* text, float width, int32_t& lineCount, float (*measure)(const std::string&));
std::string FormatGroupedInt(int32_t value);
std::string SavedMissionsNote();
// The recent list is not known yet: the settings file that holds it is still being read, or could
// not be read (its sentence stands). Nothing may be offered as though the list were empty.
bool RecentListNotYetRead();
// The label of the button that opens `entry` from its card: "CONTINUE MISSION" while it has a saved
// state no look has found gone (a click waits for the look), else "OPEN MISSION" for a scenario file
// and "RUN AGAIN" for a template.
const char* RecentOpenLabel(const RecentMission& entry);
// What a card says of `entry` in place of its details while that is the news, else empty: the saved
// mission being opened or checked, its file being checked, its saved state (or its scenario file) that
// could not be looked at and why (the button then offered as before), or its saved state found gone
// and what the card's button does instead (`warning` set for the last two).
std::string RecentEntryStateLine(const LauncherScreenState& screen, const RecentMission& entry, bool checking,
                                 bool& warning);
// "BUILD 0.1.1" from "0.1.1-alpha": upper-cased, ended at the first '+' or '-'.
std::string LauncherBuildLine(const char* version);

// What the launcher's menu callbacks are given (the menu set's user data).
struct LauncherMenuData {
    GLFWwindow* window;
    LauncherState* state;
    LauncherScreenState* screen;
    LauncherResult* result;
};
// The launcher's View menu of pages (a menu callback; the argument is a LauncherMenuData).
void DrawLauncherPageMenu(void* userData);

// [SECTION] Opening (each writes into the frame's result)
// Resumes the entry's session, else opens its scenario in the Composer, else starts its template; a
// scenario that cannot be read leaves a notice. An entry with a saved state is taken up only once a
// look has seen that state there: while the look is on its way the click is held (continueHeld) and
// taken when it lands, never as a fresh start on a guess; the state seen, the session is read beside
// the frame (resuming) and the result's resume lands with it. A look that could not tell (the disk's
// error, a permission refused) is tried again by that read, which says what it meets: nothing is
// started in its place. A saved state the look found gone was said on the card, whose button then
// offered the fresh start this opens. A file or a saved mission still on its way is let go: the
// newest click is the one wanted.
void OpenRecentMission(LauncherScreenState& screen, const RecentMission& entry, LauncherResult& result);
// The frame's part, after its pages are drawn: a held click whose look has landed is taken (the saved
// state there, or a look that could not tell: its read starts; gone: that is said and nothing opens), and a session read that landed
// becomes the result's resume with what was read, or the notice saying why not. True when either
// landed. A frame that made another choice drops both. Never waits.
bool TakeRecentMissionOpen(LauncherScreenState& screen, const LauncherState& state, LauncherResult& result);
// Waits for the look and the read on their way and lands them (for tests).
void FinishRecentMissionOpen(LauncherScreenState& screen, const LauncherState& state, LauncherResult& result);
// Where the launcher is with continuing `entry`: its click held for the look, its session being read.
enum ContinueStage : int32_t { ContinueStage_None = 0, ContinueStage_Checking, ContinueStage_Opening };
int32_t ContinueStageOf(const LauncherScreenState& screen, const RecentMission& entry);
// Let go of a continue on its way (held or read): a read the disk still holds is left to its thread.
void LeaveRecentMissionOpen(LauncherScreenState& screen);
// OPEN LAST REPORT: the report goes to the program the desktop opens it with; when that cannot be
// done, the notice names the report and says why.
void OpenRecentReport(LauncherScreenState& screen, const char* reportPath);
// The frame's part: once the hand-off OpenRecentReport started has landed, one that did not start its
// opener is said; once that opener has ended, an ending other than status 0 becomes the notice. True
// when either was taken this frame. Never waits for them.
bool TakeReportOpenerEnd(LauncherScreenState& screen);
// The frame's part for the web links the launcher opened: a page of the Help menu that did not open is
// said on the status line, a link of the Documentation page on that page alone, each with its link to
// copy; true when one was settled this frame. Never waits.
bool TakeLauncherLinkEnd(LauncherScreenState& screen);
// The open chooser for a scenario file, beside the frame; false when it was not asked (a file is being
// read, or a chooser is up). The file chosen is read once TakeLauncherChooser takes it.
bool OpenScenarioDialog(GLFWwindow* window, LauncherScreenState& screen);
// The frame's part, before its pages are drawn: the chooser's answer, once it has come, starts the read
// of the file chosen (StartScenarioOpen or StartTleImport); true when one came this frame.
bool TakeLauncherChooser(LauncherScreenState& screen);
// A scenario file for the Composer is read beside the frame, as a large one takes longer than a frame;
// a request while one is being read is ignored, so only one ever lands. A saved mission on its way to
// be taken up is let go.
void StartScenarioOpen(LauncherScreenState& screen, const std::string& path);
// The frame's part, after its pages are drawn: a finished read lands in `result` (the Composer with
// the draft) or in the notice; true when one landed. A frame that made another choice drops the read.
bool TakeScenarioOpen(LauncherScreenState& screen, LauncherResult& result);
// Waits for the read being made and lands it (for tests, and where waiting is no stall).
void FinishScenarioOpen(LauncherScreenState& screen, LauncherResult& result);
// What a finished read of `path` gives: the draft and the recent entry, or the notice saying why not.
void LandScenarioRead(LauncherScreenState& screen, const std::string& path, files::ScenarioFileRead& read,
                      LauncherResult& result);
// A file of TLEs becomes a new mission for the Composer: the open chooser beside the frame, then
// StartTleImport once it answered (TakeLauncherChooser). The file lands in a later frame (TakeTleImport).
void ImportTleMission(GLFWwindow* window, LauncherScreenState& screen);
// Starts reading the chosen file beside the frame (the dialog's second half): the file may sit on a
// disk that does not answer, and the window draws on meanwhile. A file still on its way from an earlier
// import is let go: the newest choice is the one wanted.
void StartTleImport(LauncherScreenState& screen, const std::string& path);
// The frame's part, after its pages are drawn: a finished read becomes the mission for the Composer in
// `result`; a failure leaves its notice (and tleImportFailed) for the satellite card and the status
// line. What a successful import left out stays on the satellite card and goes with the result to the
// Composer. True when one landed; a frame that made another choice drops the read. Never waits.
bool TakeTleImport(LauncherScreenState& screen, LauncherResult& result);
// Waits for the read being made and lands it (for tests, and where waiting is no stall).
void FinishTleImport(LauncherScreenState& screen, LauncherResult& result);
// The import's work on a file's text, for tests: one craft per satellite (catalogue number), in the
// order each first appears, placed from its newest set. True with the draft filled and `message` empty
// or saying what was not imported, which stays as the satellite card's notice and goes to the Composer:
// the reader's sentence on a set it could not read (a line 1 without its line 2), then each later
// satellite that could not be placed, with its placement's sentence (the first 32 by name, any more
// counted), then the satellites the spacecraft limit left out, counted and named.
bool BuildTleMission(const std::string& text, mission::ScenarioDescription& draft, std::string& message);

}  // namespace tavrin::screens
