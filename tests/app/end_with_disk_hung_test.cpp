// The window's end with a disk that never finishes a flush (a network home folder whose server went
// away): every flush of the program's saves is held until the test lets it go. On each road the
// engineer takes out of a mission (Save & Quit; Save & Exit; Discard & Quit with runs still to write;
// Discard & Exit with runs still to write) the mission's own frame loop runs on a real GL window under
// the test's X server, the exit prompt answered with the mouse: the window draws on while the disk
// hangs; a quitting window ends once the end's bound has passed and says what may not be kept (the
// bound, set through its seam, is one no machine outlasts until the leave has drawn its box and the
// save's thread has looked at its files, and short from then on); a window leaving for the launcher
// is not left while it is still being written, says the disk has not finished and what quitting may
// not keep, and quits on the engineer's word or on a close request; and the files there before are whole afterwards, the held flushes still
// held when the window ended, and the mission freed meanwhile. What the end says is what happened: a
// file that was not there before is not said to stand, and runs whose write waited for the mission's
// save are said never written. "Quit without waiting" with only the mission's folder hung leaves the
// settings their own time, and they are saved. A Save & Exit the disk refuses leaves the mission as it
// was, paused, and says why. So too when it is the runs file's opening read that never comes back (its
// open hangs, and so does every write's read of the same file): the read is left to its thread, the
// mission goes without waiting for it, and the end says what that means for the runs; leaving for the
// launcher, the box says the read has not come back and offers to quit without waiting.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/host_operations.h"
#include "app/mission_leave.h"
#include "app/mission_loop.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/mission_save.h"
#include "app/own_folders_sweep.h"
#include "app/window_end.h"
#include "app/workspace_wiring.h"
#include "engine/core/text_field.h"
#include "files/run_store.h"
#include "files/session_path.h"
#include "files/whole_file.h"
#include "mission/catalog.h"
#include "mission/scenario_description.h"
#include "platform/atomic_target.h"
#include "platform/export_beside_frame.h"
#include "platform/file_dialogs.h"
#include "platform/window_thread_mark.h"
#include "screens/composer/composer_run.h"
#include "screens/composer/composer_save.h"
#include "screens/composer/composer_state.h"
#include "screens/launcher/launcher.h"
#include "screens/launcher/launcher_window.h"
#include "screens/recent/recent_missions.h"
#include "tests/app/composed_missions.h"
#include "tests/app/file_bytes.h"
#include "tests/screens/saved_session_file.h"
#include "tests/app/loop_window.h"
#include "tests/app/runs_window_fixture.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/ui/drawn_glyphs.h"
#include "ui/settings_file.h"
#include "ui/ui_frame.h"
#include "validation/screen/validation_center.h"
#include "validation/screen/validation_exports.h"
#include "validation/validation_session.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/fonts.h"
#include "ui/ui_frame.h"
#include "platform/folders.h"
#include "workspace/core/action_exports.h"
#include "workspace/core/exit_prompt.h"
#include "workspace/core/runs_leave_prompt.h"
#include "workspace/core/ui_state.h"

using namespace tavrin;
using platform::testing::kHangSeconds;
using platform::testing::WaitUntil;

namespace {

constexpr const char* kExitPrompt = "###workspace_exit_prompt";
constexpr const char* kLeavePrompt = "Leaving the Mission###workspace_runs_leave";
constexpr double kBoundSeconds = 1.0;

// The end's bound for a test's scope: one no machine outlasts; the end called off as it goes.
struct LongEndBound {
    LongEndBound() { ui::SetExitSaveSeconds(kHangSeconds); }
    ~LongEndBound() {
        ui::SetExitSaveSeconds(0);
        ui::CallOffWindowEnd();
    }
};

// Every flush of a save waits here while `g_hold` is set (the disk hangs), and every read of a runs
// file while `g_holdRunsReads` is, for the suite's hang bound at most; `g_heldNow` counts the saves and
// reads waiting. A call the window's thread (`g_windowThread`, the test's) makes is not held: it is
// marked (a frame, or the mission's teardown, waited on the disk) and let through, so that the row
// goes on to say so. The flushes of the file `g_spared` (the settings file, in its own folder) are
// never held.
std::mutex g_lock;
std::condition_variable g_changed;
bool g_hold = false;
bool g_holdRunsReads = false;
std::string g_spared;
std::atomic<int> g_heldNow{0};
std::atomic<bool> g_flushGaveUp{false};
std::thread::id g_windowThread;
std::atomic<bool> g_heldOnWindowThread{false};
void WaitWhileHeld(std::unique_lock<std::mutex>& hold, const bool& held) {
    if (std::this_thread::get_id() == g_windowThread) {
        g_heldOnWindowThread = true;
        return;
    }
    g_heldNow += 1;
    if (!g_changed.wait_for(hold, std::chrono::duration<double>(kHangSeconds), [&held] { return !held; }))
        g_flushGaveUp = true;
    g_heldNow -= 1;
}
// With `g_holdAtRename` the flushes pass and the disk holds a session's rename instead, once asked: the
// save is then cut off at the bound with its rename not back.
bool g_holdAtRename = false;
int HoldEveryFlush(const std::string& target, int error) {
    std::unique_lock<std::mutex> hold(g_lock);
    if (g_hold && !g_holdAtRename && (g_spared.empty() || target != g_spared)) WaitWhileHeld(hold, g_hold);
    return error;
}
int HoldSessionRenames(const std::string& target) {
    constexpr std::string_view kSession = ".session.json";
    if (target.size() < kSession.size() || target.compare(target.size() - kSession.size(), kSession.size(), kSession) != 0)
        return 0;
    std::unique_lock<std::mutex> hold(g_lock);
    if (g_hold && g_holdAtRename) WaitWhileHeld(hold, g_hold);
    return 0;
}
int HoldRunsReads(const char* path) {
    const std::string_view read(path);
    if (read.size() < 9 || read.substr(read.size() - 9) != "runs.json") return 0;
    std::unique_lock<std::mutex> hold(g_lock);
    if (g_holdRunsReads) WaitWhileHeld(hold, g_holdRunsReads);
    return 0;
}
void HoldFlushes(bool hold) {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_hold = hold;
        if (!hold) g_holdRunsReads = false;  // the disk comes back whole
    }
    g_changed.notify_all();
}
void HoldRunsReadsFromNow() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_holdRunsReads = true;
}
// The hold itself begins at a frame of the script's: the first frames write the map's texture cache.
struct HungDisk {
    HungDisk() {
        {
            std::lock_guard<std::mutex> guard(g_lock);
            g_windowThread = std::this_thread::get_id();
        }
        g_heldOnWindowThread = false;
        platform::SetFileSyncObserver(HoldEveryFlush);
        platform::SetRenameObserver(HoldSessionRenames);
        files::SetWholeFileReadObserver(HoldRunsReads);
    }
    ~HungDisk() {
        HoldFlushes(false);
        // The writes and reads left on their way finish now; none of them may outlive the observers.
        WaitUntil([] { return g_heldNow.load() == 0; }, kHangSeconds);
        platform::SetFileSyncObserver(nullptr);
        platform::SetRenameObserver(nullptr);
        files::SetWholeFileReadObserver(nullptr);
        std::lock_guard<std::mutex> guard(g_lock);
        g_holdAtRename = false;
    }
};

enum LeaveRoad {
    Road_SaveAndQuit = 0,
    Road_SaveAndExit,
    Road_DiscardAndQuitWithRuns,
    Road_DiscardAndExitWithRuns,
    Road_SaveAndExitRefused,  // the disk answers, but the session cannot be written: the mission stays
    Road_DiscardAndQuitUnflown,  // nothing flown, nothing to write
};

enum Phase { Phase_Fly = 0, Phase_Ask, Phase_Click, Phase_Leaving, Phase_Press };

using tavrin::app::testing::ReadAll;

// True while a save's temporary file is under `folder`: a write let go by the disk has not finished.
bool WriteUnfinishedUnder(const std::filesystem::path& folder) {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->path().filename().string().find(".tavrin-save-") != std::string::npos) return true;
    return false;
}

struct EndScript {
    GLFWwindow* window = nullptr;
    app::MissionRuntime* mission = nullptr;
    int32_t road = Road_SaveAndQuit;
    int32_t restartsWanted = 0;         // runs to archive by F while flying
    bool runsReadHung = false;          // the runs file's opening read never comes back (nor flushes hang)
    int32_t frame = 0, phase = Phase_Fly, phaseFrame = 0;
    bool holding = false;               // the disk holds every flush (on the refused road: flying began)
    int32_t restarts = 0;               // runs archived by F while flying (their writes hang)
    int32_t framesLeaving = 0;          // frames drawn after the click, the disk hung
    app::testing::ScriptedPress press;  // the mouse on the prompt's and the box's buttons
    std::chrono::steady_clock::time_point clickedAt{};  // the exit prompt's button let go: the engineer's click
    bool overdueSeen = false;           // the box offered to quit without waiting
    bool closeAsked = false;
    std::string warningDrawn;           // what the box said in the warning colour, once overdue
    std::string headingDrawn;           // what it said muted then: its heading
    std::string noteDrawn;              // what it said muted while a quitting window waited for the disk
    int32_t refusedAt = 0;              // the refused road: the frame the exit prompt stood again with why
    bool pausedAfterRefusal = true;     // and the flight stayed paused in every frame after it
    bool discarded = false;             // then Discard & Exit was pressed
    bool boundShortened = false;        // the end's bound was brought down to kBoundSeconds
    bool exportWhileFlying = false;     // an HTML report is exported once the disk holds (its write hangs)
    bool gaveUp = false;
    // Once the bound let the writes go: what the box said in its warning colour under the heading that
    // the window closes now, in how many frames, the last of them, and the frame before them.
    std::string toldDrawn;
    int32_t toldFrames = 0, lastToldFrame = 0, lastFrameRendered = 0;
    std::string waitedNoteBeforeTold;   // what the box said muted in the frame before the first that told
    std::string lastNoteDrawn;
    const char* toldPicture = nullptr;  // the second frame that told, kept as a picture under this name
    static constexpr int32_t kLastFrame = 3000;
    static constexpr int32_t kHoldFrom = 10;

    bool Saving() const { return road == Road_SaveAndQuit || road == Road_SaveAndExit || road == Road_SaveAndExitRefused; }
    bool Quitting() const {
        return road == Road_SaveAndQuit || road == Road_DiscardAndQuitWithRuns || road == Road_DiscardAndQuitUnflown;
    }
    void Enter(int32_t next) {
        phase = next;
        phaseFrame = frame;
    }
    static ImGuiWindow* Shown(const char* name) {
        ImGuiWindow* window = ImGui::FindWindowByName(name);
        return window != nullptr && window->WasActive ? window : nullptr;
    }
    static ImVec2 RowButton(const ImGuiWindow& window, float left, float width) {
        return app::testing::ScriptedPress::LastRowButton(window, left, width);
    }
    bool Press(const ImGuiWindow& window, const char* label, ImVec2 at) { return press.Step(window, label, at); }

    void Fly() {
        const files::RunStore& runs = mission->runs;
        if (!holding) {
            // The runs' opening read is taken in first, so the runs are numbered after the history's.
            if (frame < kHoldFrom || (mission->runsRead && !runsReadHung)) return;
            // From here on the disk never finishes a flush (the refused road's disk refuses instead).
            if (road != Road_SaveAndExitRefused && !runsReadHung) HoldFlushes(true);
            holding = true;
            // Nothing flown: the engineer quits straight away.
            if (road == Road_DiscardAndQuitUnflown) return Enter(Phase_Ask);
            if (exportWhileFlying) StartHeldExport();
            app::SetMissionPaused(*mission, false);
            return;
        }
        if (!runs.currentRunFlown || !(runs.currentRun.duration > runs.currentRunStartTime)) return;
        // With runs to write: F archives the run flown, whose write hangs; the next run flies on.
        if (restarts < restartsWanted) {
            app::ResetMissionRun(*mission);
            app::SetMissionPaused(*mission, false);
            restarts += 1;
            return;
        }
        app::SetMissionPaused(*mission, true);
        Enter(Phase_Ask);
    }

    // The Export Center's HTML report, its save dialog answered with a file of the home's.
    void StartHeldExport();

    void Ask() {
        if (Quitting()) {
            glfwSetWindowShouldClose(window, GLFW_TRUE);  // the loop turns it into the prompt
        } else {
            mission->ui->exitPromptOpen = true;  // File > Return to Launcher
            mission->ui->quitAfterLeaving = false;
        }
        Enter(Phase_Click);
    }

    void Click() {
        ImGuiWindow* prompt = Shown(kExitPrompt);
        // The prompt fits its size to its words in its first frames, and stays centred: the mouse aims at
        // it once it stands still.
        if (prompt == nullptr || frame - phaseFrame < 4) return;
        // The refused road saves first, then, the mission still there, leaves it unsaved.
        const bool save = Saving() && refusedAt == 0;
        const char* label = save ? workspace::ExitPromptSaveLabel(Quitting()) : workspace::ExitPromptDiscardLabel(Quitting());
        ImVec2 at = save ? RowButton(*prompt, 0.0f, 140.0f)
                         : RowButton(*prompt, 140.0f + ImGui::GetStyle().ItemSpacing.x, 140.0f);
        // The refused save's sentence stands under the buttons: the mouse goes down the column until the
        // button is under it.
        if (refusedAt > 0) at.y = prompt->Pos.y + 4.0f * static_cast<float>((frame - phaseFrame) % 100);
        if (!Press(*prompt, label, at)) return;
        if (clickedAt == std::chrono::steady_clock::time_point{}) clickedAt = std::chrono::steady_clock::now();
        discarded = refusedAt > 0;
        Enter(Phase_Leaving);
    }

    void Leaving() {
        framesLeaving += 1;
        if (road == Road_SaveAndExitRefused) return Refused();
        ImGuiWindow* box = Shown(kLeavePrompt);
        if (Quitting() || box == nullptr) return;
        // Leaving for the launcher: the box offers to quit without waiting once the bound has passed.
        const ImVec2 at = RowButton(*box, 0.0f, 180.0f);
        if (ImGui::GetCurrentContext()->HoveredIdPreviousFrame ==
            ImHashStr(workspace::kRunsLeaveQuitWithoutWaiting, 0, box->ID))
            overdueSeen = true;
        if (!overdueSeen) {
            ImGui::GetIO().AddMousePosEvent(at.x, at.y);
            return;
        }
        if (road == Road_DiscardAndExitWithRuns) {
            // A close request while leaving is answered: past the bound, the window ends now.
            glfwSetWindowShouldClose(window, GLFW_TRUE);
            closeAsked = true;
            return;
        }
        Enter(Phase_Press);
    }

    // The save refused: the exit prompt stands again, saying why; the flight stays as it was left for a
    // few frames, then the engineer discards it.
    void Refused() {
        if (refusedAt == 0) {
            if (Shown(kExitPrompt) != nullptr && mission->ui->saveMessage[0] != '\0') refusedAt = frame;
            return;
        }
        if (discarded) return;
        if (!mission->ticks.paused) pausedAfterRefusal = false;
        if (frame >= refusedAt + 5) Enter(Phase_Click);
    }

    // The end's bound stays one no machine outlasts until the leave has drawn its box a few frames (a
    // quitting window's note among them), the save's thread has looked at the files it writes, and the
    // disk holds a write or read of the mission's (a thread has reached it); only then is it brought
    // down to the row's. What the end does and says at the bound then never hangs on how far the
    // frames or a thread got by a moment of the wall clock.
    void ShortenTheBoundOnceSeen() {
        if (boundShortened || road == Road_SaveAndExitRefused || framesLeaving < 3 || Shown(kLeavePrompt) == nullptr)
            return;
        if (g_heldNow.load() == 0) return;
        if (Quitting() && noteDrawn.empty()) return;
        if (const app::MissionSave* save = mission->save.get()) {
            if (platform::ReadWriteNote(save->seen->session).before == platform::AtomicBefore_Unknown) return;
            if (!save->order.chosenScenario.empty() &&
                platform::ReadWriteNote(save->seen->chosenScenario).before == platform::AtomicBefore_Unknown)
                return;
        }
        ui::SetExitSaveSeconds(kBoundSeconds, kHangSeconds);
        boundShortened = true;
    }

    void OnFrameStart() {
        frame += 1;
        switch (phase) {
        case Phase_Fly: Fly(); break;
        case Phase_Ask: Ask(); break;
        case Phase_Click: Click(); break;
        case Phase_Leaving:
            Leaving();
            ShortenTheBoundOnceSeen();
            break;
        case Phase_Press:
            framesLeaving += 1;
            if (ImGuiWindow* box = Shown(kLeavePrompt))
                Press(*box, workspace::kRunsLeaveQuitWithoutWaiting, RowButton(*box, 0.0f, 180.0f));
            break;
        default: break;
        }
        // A window that never ends would keep the test running for ever: the disk comes back.
        if (frame >= kLastFrame && !gaveUp) {
            gaveUp = true;
            HoldFlushes(false);
        }
    }
    void OnRendered() {
        const ImU32 muted = ui::ToU32Color(ui::MutedTextColor());
        lastFrameRendered = frame;
        if (Quitting() && phase == Phase_Leaving && noteDrawn.empty())
            noteDrawn = tavrin::testing::SpelledInWindows("Leaving the Mission", muted);
        if (Quitting() && phase == Phase_Leaving) {
            const std::string heading = tavrin::testing::SpelledInWindows("Leaving the Mission", muted);
            if (heading.rfind(tavrin::testing::WithoutSpaces(workspace::kRunsLeaveLeftToDisk), 0) == 0) {
                if (toldFrames == 0) waitedNoteBeforeTold = lastNoteDrawn;
                // The second: the box has taken the size of its new words.
                if (toldFrames == 1 && toldPicture != nullptr)
                    app::testing::PictureInterface(window, "test-end-told", toldPicture);
                toldDrawn = tavrin::testing::SpelledInWindows("Leaving the Mission", ui::ToU32Color(ui::WarningColor(1.0f)));
                toldFrames += 1;
                lastToldFrame = frame;
            } else {
                lastNoteDrawn = heading;
            }
        }
        if (!overdueSeen || !warningDrawn.empty()) return;
        warningDrawn = tavrin::testing::SpelledInWindows("Leaving the Mission", ui::ToU32Color(ui::WarningColor(1.0f)));
        headingDrawn = tavrin::testing::SpelledInWindows("Leaving the Mission", muted);
    }
};

// The export's save dialog answers this path; the report is this text.
std::string g_exportPath;
constexpr const char* kReportText = "<!doctype html><html><body>the new report</body></html>\n";
bool ChooseExportPath(void*, int32_t, std::string& path) {
    path = g_exportPath;
    return true;
}
std::string BuildTheReport(void*, int32_t) { return kReportText; }

void EndScript::StartHeldExport() {
    workspace::ActionTargets targets{};
    targets.exporter = &mission->exporter;
    targets.fileAsks = &mission->fileAsks;
    workspace::ActionHostCallbacks callbacks{};
    callbacks.chooseFile = ChooseExportPath;
    callbacks.buildReport = BuildTheReport;
    g_exportPath = (std::filesystem::path(std::getenv("HOME")) / "report.html").string();
    workspace::ExportReport(targets, callbacks, workspace::ExportFile_HtmlReport);
}

// A home of the row's own, `home`, for `environment`'s scope: the writes a row leaves on their way land
// there, later. The mission's runs history is there before it opens (its opening read finds it), in
// `runsFolder`.
void EnterRowsHome(const std::filesystem::path& home, platform::testing::ScopedEnvironment& environment,
                   std::string& runsFolder) {
    std::filesystem::create_directories(home);
    environment.Set("HOME", home.string());
    runsFolder = files::RunsPath("earth-orbit");
    ASSERT_NO_FATAL_FAILURE(app::testing::WriteHistory(runsFolder, 1));
}

TEST(EndWithDiskHung, EveryRoadOutOfTheMissionEndsOrOffersToQuitAndKeepsTheFilesThereBefore) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_end_disk_hung", {"XDG_DOCUMENTS_DIR"});
    app::testing::LoopWindow& shell = loop.shell;
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell));
    const app::testing::ScriptedPointer pointer(shell.window);
    ASSERT_TRUE(pointer.enter != nullptr);
    pointer.enter(shell.window, GLFW_TRUE);
    // The end's bound, set for this test alone (also when an assertion ends it early): each row begins
    // with one no machine outlasts, which its script shortens to kBoundSeconds. The settings' own bound
    // after "Quit without waiting" is one no machine outlasts: their folder answers.
    struct EndBounds {
        ~EndBounds() { ui::SetExitSaveSeconds(0); }
    } endBounds;

    const std::string runsHeld = "of the mission \"earth-orbit\" may not be kept: ";
    const std::string runWaited = "Run 2 " + runsHeld + "it was not written, since the mission's save had not finished";
    // The figure said is the time that passed, whatever it was.
    const std::string runsOnTheirWay = runsHeld + "the disk had not finished writing the runs file after ";
    const std::string heldBehindIt = runsHeld + "it was not written, since the write before it had not finished.";
    struct Case {
        const char* name;
        int32_t road;
        bool runsReadHung;      // else every flush hangs
        int32_t restarts;       // runs archived by F while flying, their writes hung
        bool sessionBefore;     // the mission was saved before: its session file stands
        bool settings;          // the settings file is in use, its folder answering: only the mission's hangs
        const char* heading;    // leaving for the launcher: the box's heading once overdue
        std::vector<std::string> said;  // what the end says (in the log when quitting, else in the box)
        const char* unsaid;     // what it must not say
    };
    const std::string kReadNotBack =
        "The runs of this visit to the mission \"earth-orbit\" were not written: the runs file's opening read had "
        "not come back after";
    const Case kCases[] = {
        {"Save & Quit", Road_SaveAndQuit, false, 0, true, false, nullptr,
         {"The mission saved with its state as", "may not be kept: the disk had not finished writing it after ",
          "The file as it was before stands.", runWaited},
         "the disk had not finished writing the runs file"},
        {"Save & Quit of a mission never saved", Road_SaveAndQuit, false, 0, false, false, nullptr,
         {"may not be kept: the disk had not finished writing it after ", "There was no file there before.", runWaited},
         "stands"},
        {"Save & Quit with a run on its way", Road_SaveAndQuit, false, 1, true, false, nullptr,
         {"Run 2 " + runsOnTheirWay, "Run 3 " + runsHeld + "it was not written, since the mission's save had not finished"},
         "Runs 2 and 3"},
        {"Save & Exit", Road_SaveAndExit, false, 0, true, false, workspace::kRunsLeaveOverdue,
         {"The mission saved with its state as"}, nullptr},
        {"Save & Exit, then Quit without waiting, only the mission's folder hung", Road_SaveAndExit, false, 0, true, true,
         workspace::kRunsLeaveOverdue, {"The mission saved with its state as"}, nullptr},
        {"Discard & Quit with runs to write", Road_DiscardAndQuitWithRuns, false, 1, true, false, nullptr,
         {"Run 2 " + runsOnTheirWay, "The runs file as it was before stands.", "Run 3 " + heldBehindIt}, "Runs 2 and 3"},
        {"Discard & Quit with three runs to write", Road_DiscardAndQuitWithRuns, false, 2, true, false, nullptr,
         {"Run 2 " + runsOnTheirWay,
          "Runs 3 and 4 " + runsHeld + "they were not written, since the write before them had not finished."},
         nullptr},
        {"Discard & Exit with runs to write", Road_DiscardAndExitWithRuns, false, 1, true, false, workspace::kRunsLeaveOverdueRuns,
         {"Run 2 " + runsOnTheirWay, "Run 3 " + heldBehindIt}, nullptr},
        {"Save & Exit refused: the session cannot be written", Road_SaveAndExitRefused, false, 0, false, false, nullptr, {}, nullptr},
        {"Save & Quit, the runs file's opening read hung", Road_SaveAndQuit, true, 0, true, false, nullptr,
         {kReadNotBack}, nullptr},
        {"Discard & Quit, the runs file's opening read hung", Road_DiscardAndQuitWithRuns, true, 1, true, false, nullptr,
         {kReadNotBack}, nullptr},
        // Nothing flown, so nothing waits to be written: the read alone is waited for, and said.
        {"Discard & Quit, nothing flown, the runs file's opening read hung", Road_DiscardAndQuitUnflown, true, 0, true,
         false, nullptr,
         {"The runs file of the mission \"earth-orbit\" was not read: its opening read had not come back after ",
          "No run of this visit waited to be written to it."},
         "were not written"},
        // Leaving for the launcher, the read still out at the bound: the box says what the disk has not
        // finished and what quitting leaves unwritten, and offers to quit without waiting.
        {"Save & Exit, then Quit without waiting, the runs file's opening read hung", Road_SaveAndExit, true, 0, true,
         false, workspace::kRunsLeaveOverdueRunsRead, {kReadNotBack}, nullptr},
    };
    for (size_t row = 0; row < std::size(kCases); ++row) {
        const Case& c = kCases[row];
        SCOPED_TRACE(c.name);
        ui::SetExitSaveSeconds(kHangSeconds, kHangSeconds);
        const std::filesystem::path home = loop.home.Path() / std::to_string(row);
        platform::testing::ScopedEnvironment environment;
        std::string folder;
        ASSERT_NO_FATAL_FAILURE(EnterRowsHome(home, environment, folder));
        const std::string runsBefore = ReadAll(std::filesystem::path(folder) / "runs.json");
        std::optional<HungDisk> disk;
        disk.emplace();
        if (c.runsReadHung) HoldRunsReadsFromNow();
        app::testing::NextMission next;
        ASSERT_EQ(app::MissionRunsKey(*next.flown), "earth-orbit");
        const std::string session = files::SessionPath("earth-orbit");
        std::filesystem::create_directories(std::filesystem::path(session).parent_path());
        if (c.sessionBefore) std::ofstream(session, std::ios::binary) << "{\"the session saved before\": true}\n";
        // Refused: a file stands where the sessions' folder goes.
        if (c.road == Road_SaveAndExitRefused) {
            std::filesystem::remove_all(std::filesystem::path(session).parent_path());
            std::ofstream(std::filesystem::path(session).parent_path(), std::ios::binary) << "not a folder\n";
        }
        const std::string sessionBefore = ReadAll(session);
        const std::filesystem::path settings = home / "settings" / "tavrin_workspace.ini";
        if (c.settings) {
            std::filesystem::create_directories(settings.parent_path());
            {
                std::lock_guard<std::mutex> guard(g_lock);
                g_spared = settings.string();
            }
            ui::UseSettingsFile(settings.string());
        }

        EndScript script;
        script.window = shell.window;
        script.mission = next.flown.get();
        script.road = c.road;
        script.restartsWanted = c.restarts;
        script.runsReadHung = c.runsReadHung;
        app::MissionLoopResult left{};
        std::string log;
        {
            ::testing::internal::CaptureStderr();
            left = app::testing::RunScriptedMissionLoop(shell, *next.flown, script, 1.0 / 60.0);
            // The program's end: the settings are saved last (app/run_application.cpp).
            if (c.settings) ui::SaveSettingsFileNow();
            // The mission goes, the disk still hung: nothing of it waits for the writes left on their way.
            next.flown.reset();
            log = ::testing::internal::GetCapturedStderr();
            EXPECT_FALSE(script.gaveUp) << "the window did not end until the disk came back";
            EXPECT_FALSE(g_heldOnWindowThread.load()) << "the window's thread waited on the disk";
            EXPECT_FALSE(g_flushGaveUp.load()) << "a flush was held for the hang bound: something waited for it";
            if (c.road != Road_SaveAndExitRefused) {
                // The window ended while the disk still held the flushes: it never waited for them.
                EXPECT_GT(g_heldNow.load(), 0) << "no flush (or read) was held when the window ended";
                // The files there before are whole, what was on its way not landed.
                // (A save whose flushes do not hang may land meanwhile, whole.)
                if (!c.runsReadHung) {
                    EXPECT_EQ(ReadAll(session), sessionBefore);
                }
                EXPECT_EQ(ReadAll(std::filesystem::path(folder) / "runs.json"), runsBefore);
            }
        }
        if (c.settings) {
            ui::UseSettingsFile("");
            std::lock_guard<std::mutex> guard(g_lock);
            g_spared.clear();
        }
        disk.reset();
        // The writes left on their way land in the case's own home once the disk lets them go.
        EXPECT_TRUE(WaitUntil([&] { return !WriteUnfinishedUnder(home); }, kHangSeconds));
        if (c.road == Road_SaveAndExitRefused) {
            // The mission stayed, paused as it was left, and the prompt said why; then it was discarded.
            EXPECT_GT(script.refusedAt, 0) << "the exit prompt did not stand again after the refused save\n" << log;
            EXPECT_TRUE(script.pausedAfterRefusal) << "the flight went on after the refused save";
            EXPECT_TRUE(script.discarded) << "the mission was left before the engineer answered the prompt again";
            EXPECT_FALSE(left.quit);
            EXPECT_FALSE(std::filesystem::is_directory(std::filesystem::path(session).parent_path()));
        } else {
            EXPECT_TRUE(left.quit);
            EXPECT_GE(script.framesLeaving, 3) << "the window drew on while the disk hung";
            EXPECT_TRUE(script.boundShortened) << "the leave's box was never drawn, or the save's thread never looked";
        }
        if (script.Quitting()) {
            // Ended by the bound, said where no window remains; while it waited, the box said for what.
            EXPECT_NE(log.find("Tavrin closed before the disk finished."), std::string::npos) << log;
            for (const std::string& said : c.said) EXPECT_NE(log.find(said), std::string::npos) << said << "\n" << log;
            if (c.unsaid != nullptr) {
                EXPECT_EQ(log.find(c.unsaid), std::string::npos) << c.unsaid << "\n" << log;
            }
            if (script.Saving() && !c.runsReadHung) {
                EXPECT_NE(log.find(engine::core::QuotedForSentence(session)), std::string::npos) << log;
            }
            // With only the read hung, the save may land before the first frame of leaving is drawn. The
            // note was drawn while the bound was still the long one.
            char bound[64];
            std::snprintf(bound, sizeof bound, ", or after %g seconds at most.", kHangSeconds);
            const std::string savedNote = tavrin::testing::WithoutSpaces(std::string("Tavrin closes once the mission is saved") + bound);
            const std::string writtenNote = tavrin::testing::WithoutSpaces(std::string("Tavrin closes once its runs are written") + bound);
            // The read is said as a read (the runs' writes, when any wait, after it).
            const std::string readNote = tavrin::testing::WithoutSpaces("Tavrin closes once its runs file is read");
            const bool saveNoted = script.noteDrawn.find(savedNote) != std::string::npos;
            const bool runsNoted = script.noteDrawn.find(writtenNote) != std::string::npos;
            const bool readNoted = script.noteDrawn.find(readNote) != std::string::npos;
            EXPECT_TRUE(c.runsReadHung ? saveNoted || readNoted : script.Saving() ? saveNoted : runsNoted)
                << script.noteDrawn;
            // Nothing but the read waited for: the box says a read, never a save of runs.
            if (c.road == Road_DiscardAndQuitUnflown) {
                EXPECT_EQ(script.noteDrawn.rfind(tavrin::testing::WithoutSpaces("Reading the mission's runs"), 0), 0u)
                    << script.noteDrawn;
                EXPECT_NE(script.noteDrawn.find(tavrin::testing::WithoutSpaces(std::string("Tavrin closes once its runs file is read") + bound)),
                          std::string::npos)
                    << script.noteDrawn;
            }
        } else if (c.road != Road_SaveAndExitRefused) {
            EXPECT_TRUE(script.overdueSeen) << "the box offered to quit without waiting";
            EXPECT_NE(script.headingDrawn.find(tavrin::testing::WithoutSpaces(c.heading)), std::string::npos)
                << "the box's heading names what the disk has not finished: " << script.headingDrawn;
            for (const std::string& said : c.said)
                EXPECT_NE(script.warningDrawn.find(tavrin::testing::WithoutSpaces(said)), std::string::npos)
                    << "the box said what may not be kept: " << said << "\n" << script.warningDrawn;
            EXPECT_EQ(script.closeAsked, c.road == Road_DiscardAndExitWithRuns);
        }
        if (c.settings) {
            // Their save had time of its own, though the mission's writes had spent the end's bound.
            EXPECT_EQ(log.find("may not be saved"), std::string::npos) << log;
            EXPECT_NE(ReadAll(settings), "") << log;
        }
        // A modal left open would keep blocking the windows of the screen that comes next.
        EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0) << "a popup is still open";
        // The button pressed last may have ended the loop before it was let go.
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        ImGui::GetIO().AddMousePosEvent(-FLT_MAX, -FLT_MAX);
    }
}

// [What the end could not keep, said] Save & Quit, and Discard & Quit with a run to write, on a home that
// stopped (every flush held), on the mission's own frame loop: the window's last frames say, under
// "Tavrin closes now", what was not kept (the session's save, the file as it was before standing; the
// run), where before it only said that it waited; and the next start (its sweep beside the frames, then
// the launcher) says on the mission's card that its last save did not land and which saved state
// CONTINUE opens, where a save was asked. The disk still holds the writes at the next start, as they
// never landed for the program that ended.
TEST(EndWithDiskHung, ASaveHeldPastTheBoundIsSaidInTheLastFramesAndOnTheCardAtTheNextStart) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_end_told", {"XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME"});
    app::testing::LoopWindow& shell = loop.shell;
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell));
    // The script's clicks on the exit prompt go in whole, whatever another program's window does.
    const app::testing::ScriptedPointer pointer(shell.window);
    pointer.enter(shell.window, GLFW_TRUE);
    struct EndBounds {
        ~EndBounds() {
            ui::SetExitSaveSeconds(0);
            ui::CallOffWindowEnd();
        }
    } endBounds;
    struct Row {
        const char* name;
        int32_t road;
        int32_t restarts;
        bool renameHeld;                // the disk holds the session's rename, not its flush
        std::vector<std::string> told;  // what the last frames say, in order ("<session>" stands for its path)
        const char* card;               // the card's line at the next start; "" for none
        const char* picture;            // the names of the pictures kept of the last frame and the card
        const char* cardPicture;
    };
    const std::string runsHeld = "Run 2 of the mission \"earth-orbit\" may not be kept: ";
    const Row kRows[] = {
        {"Save & Quit", Road_SaveAndQuit, 0, false,
         {"The mission saved with its state as <session> may not be kept: the disk had not finished writing it after ",
          "The file as it was before stands.",
          runsHeld + "it was not written, since the mission's save had not finished"},
         "Its last save did not land: CONTINUE opens the state saved at T+ 00:15:51.", "save_held_last_frame.png",
         "save_held_next_start_card.png"},
        {"Discard & Quit with a run to write", Road_DiscardAndQuitWithRuns, 1, false,
         {runsHeld + "the disk had not finished writing the runs file after ", "The runs file as it was before stands."},
         "", "runs_held_last_frame.png", nullptr},
        // Cut off at the bound with its rename asked and not back: the session may hold either state.
        {"Save & Quit, the session's rename held", Road_SaveAndQuit, 0, true,
         {"The mission saved with its state as <session> may not be kept: the disk had not finished writing it after ",
          "Whether the file holds the new one or the one before cannot be told: its rename had not come back."},
         "Whether its last save landed could not be told: CONTINUE opens what its saved state holds.",
         "rename_held_last_frame.png", nullptr},
    };
    for (size_t row = 0; row < std::size(kRows); ++row) {
        const Row& r = kRows[row];
        SCOPED_TRACE(r.name);
        ui::SetExitSaveSeconds(kHangSeconds, kHangSeconds);
        const std::filesystem::path home = loop.home.Path() / std::to_string(row);
        platform::testing::ScopedEnvironment environment;
        std::string folder;
        ASSERT_NO_FATAL_FAILURE(EnterRowsHome(home, environment, folder));
        const std::string session = files::SessionPath("earth-orbit");
        std::filesystem::create_directories(std::filesystem::path(session).parent_path());
        // The session saved before, at T+ 00:15:51: what CONTINUE takes up, its card names it by that time.
        ASSERT_NO_FATAL_FAILURE(screens::test::WriteSessionSavedAt(session, 951.0));
        const std::string kSavedBefore = ReadAll(session);
        std::optional<HungDisk> disk;
        disk.emplace();
        {
            std::lock_guard<std::mutex> guard(g_lock);
            g_holdAtRename = r.renameHeld;
        }
        app::testing::NextMission next;
        EndScript script;
        script.window = shell.window;
        script.mission = next.flown.get();
        script.road = r.road;
        script.restartsWanted = r.restarts;
        script.toldPicture = r.picture;
        ::testing::internal::CaptureStderr();
        const app::MissionLoopResult left = app::testing::RunScriptedMissionLoop(shell, *next.flown, script, 1.0 / 60.0);
        next.flown.reset();
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(left.quit) << log;
        ASSERT_FALSE(script.gaveUp) << "the window did not end until the disk came back";
        ASSERT_GT(g_heldNow.load(), 0) << "nothing was held when the window ended";

        // The window's last frames: what was not kept, the frame that closes the box right after them.
        std::printf("[Shown] %s, before the bound: %s\n[Shown] last frames (%d): %s\n", r.name,
                    script.waitedNoteBeforeTold.c_str(), script.toldFrames, script.toldDrawn.c_str());
        EXPECT_GE(script.toldFrames, 2) << "the window went without saying what it did not keep\n" << log;
        EXPECT_EQ(script.lastFrameRendered, script.lastToldFrame + 1) << "frames went on after the box that told";
        EXPECT_NE(script.waitedNoteBeforeTold.find(tavrin::testing::WithoutSpaces("Tavrin closes once")), std::string::npos)
            << script.waitedNoteBeforeTold;
        size_t at = 0;
        for (std::string told : r.told) {
            const size_t named = told.find("<session>");
            if (named != std::string::npos) told.replace(named, 9, engine::core::QuotedForSentence(session));
            const size_t found = script.toldDrawn.find(tavrin::testing::WithoutSpaces(told), at);
            EXPECT_NE(found, std::string::npos) << told << "\n" << script.toldDrawn;
            if (found != std::string::npos) at = found;
            // The log says the same.
            EXPECT_NE(log.find(told), std::string::npos) << told << "\n" << log;
        }
        EXPECT_NE(log.find("[RealWorld] Tavrin closed before the disk finished. "), std::string::npos) << log;
        EXPECT_EQ(ReadAll(session), kSavedBefore);

        // The next start: the launcher's card of the mission, saved at T+ 00:15:51, drawn before the sweep
        // took in what the end noted and after.
        const std::filesystem::path note = platform::AppDataFolder() / "saves_not_landed.txt";
        if (r.card[0] != '\0') {
            // The end's note lands beside the settings (nothing of it waits for a flush the disk holds): once
            // the changes asked of it are made, it is there, or the end asked none.
            app::WaitForSavesNotLandedNote();
            ASSERT_TRUE(std::filesystem::exists(note)) << "the end left no note";
        }
        screens::LauncherState state{};
        screens::UnregisterLauncherSettings();
        screens::InitLauncherState(state);
        screens::RegisterLauncherSettings(state);
        screens::AddRecentByKey(state, "earth-orbit", 100);
        screens::RecentMission& entry = state.entries[0];
        engine::core::CopyTextField(entry.sessionPath, sizeof entry.sessionPath, session.c_str());
        entry.stateTimeKnown = 1;
        entry.stateElapsedSeconds = 951.0;
        screens::WaitForRecentFilesLook(state);
        screens::LauncherScreenState screen;
        screens::InitLauncherScreenState(screen);
        screen.currentPage = screens::LauncherPage_Recent;
        screens::LauncherResult result;
        screens::InitLauncherResult(result);
        const ui::UiFontSet& fonts = ui::GetUiFonts();
        const auto frame = [&] {
            ui::BeginUiFrame();
            {
                const platform::OwnCodeOnWindowThread mark;
                screens::DrawLauncher(nullptr, state, screen, result);
            }
            ImGui::Render();
        };
        const auto cardWarning = [&] {
            frame();
            tavrin::testing::BakeLetters(fonts.dense, ui::FontScale(fonts.dense, 14.0f));
            frame();
            for (int i = 0; i < 10 && !tavrin::testing::DrawnGlyphsAreCurrent(); ++i) frame();
            return tavrin::testing::SpelledGlyphs(ui::ToU32Color(ui::DangerColor(1.0f)), fonts.dense,
                                                  ui::FontScale(fonts.dense, 14.0f));
        };
        const std::string before = cardWarning();
        if (r.cardPicture != nullptr)
            app::testing::PictureInterface(shell.window, "test-end-told", (std::string("unswept_") + r.cardPicture).c_str());
        EXPECT_EQ(before.find(tavrin::testing::WithoutSpaces("did not land")), std::string::npos) << before;
        // Swept after the note is taken in and the Sessions folder is swept: once it is gone, both were.
        const std::filesystem::path last = std::filesystem::path(folder) / ".runs.json.tavrin-save-Sw12Ep";
        std::ofstream(last, std::ios::binary) << "what a killed save left\n";
        const std::filesystem::file_time_type hourAgo = std::filesystem::last_write_time(last) - std::chrono::hours(1);
        std::filesystem::last_write_time(last, hourAgo);
        app::EndOwnFoldersSweep();
        app::StartOwnFoldersSweep();
        EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(last); }, kHangSeconds))
            << "the start's sweep did not end";
        // Kept until the session is saved or its mission removed: a start closed early loses none of it.
        if (r.card[0] != '\0') {
            EXPECT_TRUE(std::filesystem::exists(note)) << "the start removed the note";
        }
        const std::string after = cardWarning();
        if (r.cardPicture != nullptr) app::testing::PictureInterface(shell.window, "test-end-told", r.cardPicture);
        std::printf("[Shown] the card at the next start: %s\n", after.c_str());
        if (r.card[0] != '\0') {
            // As far as the card's column holds it (a longer line is cut there); whole below.
            const std::string card = tavrin::testing::WithoutSpaces(r.card);
            EXPECT_NE(after.find(card.substr(0, std::min<size_t>(card.size(), 64))), std::string::npos) << after;
        } else {
            EXPECT_EQ(after.find(tavrin::testing::WithoutSpaces("did not land")), std::string::npos) << after;
        }
        EXPECT_EQ(screens::SaveNotLandedLine(entry), r.card);
        // Said once: a later save of the session that lands forgets it, in the note too.
        screens::ForgetRecentSaveNotLanded(entry.sessionPath);
        app::WaitForSavesNotLandedNote();
        if (r.card[0] != '\0') {
            EXPECT_EQ(ReadAll(note), "") << "the note still names the session";
        }
        app::EndOwnFoldersSweep();
        screens::UnregisterLauncherSettings();
        disk.reset();
        EXPECT_TRUE(WaitUntil([&] { return !WriteUnfinishedUnder(home); }, kHangSeconds));
    }
}

// The end comes at the bound the box promises, counted from the engineer's word: a quitting leave whose
// save has not landed is left to the disk once the bound has passed, not before, nor only later. The
// leave's own step, on a bound no machine outlasts, with the engineer's word set back by part of it.
TEST(EndWithDiskHung, AQuittingLeaveEndsAtTheBoundItPromises) {
    platform::testing::ScratchFolder home("tavrin_end_bound");
    platform::testing::ScopedEnvironment environment;
    environment.Set("HOME", home.Path().string());
    environment.Unset("XDG_CONFIG_HOME");
    environment.Unset("XDG_DOCUMENTS_DIR");
    const LongEndBound longBound;
    const struct { const char* name; double boundsSpent; bool ended; } kRows[] = {
        {"half the bound spent", 0.5, false},
        {"a bound and a half spent", 1.5, true},
        // Room is kept for the frames that follow the wait: the window leaves by the bound, not after it.
        {"the bound less a tenth of a second spent", 1.0 - 0.1 / kHangSeconds, true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        app::testing::NextMission next;
        app::MissionRuntime& mission = *next.flown;
        app::MissionHost host{};
        host.mission = &mission;
        app::MissionLeaving leaving;
        std::string log;
        {
            HungDisk disk;
            HoldFlushes(true);
            std::string message;
            ASSERT_TRUE(app::StartMissionSave(host, nullptr, message)) << message;
            // Kept for good once the leave lets it go, as every write the window's end leaves behind.
            platform::ReadBesideFrame<app::MissionSaveLanded>& save = *mission.save->job;
            app::BeginLeavingMission(mission, leaving, true);
            ASSERT_EQ(leaving.stage, app::MissionLeave_Saving);
            leaving.since -= std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(row.boundsSpent * kHangSeconds));
            ::testing::internal::CaptureStderr();
            app::StepLeavingMission(mission, leaving);
            log = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(leaving.stage == app::MissionLeave_Done, row.ended) << log;
            EXPECT_EQ(leaving.stage == app::MissionLeave_Saving, !row.ended);
            EXPECT_EQ(log.find("Tavrin closed before the disk finished.") != std::string::npos, row.ended) << log;
            HoldFlushes(false);
            // The save lands before the row's home goes, left or not: its thread names the Sessions folder
            // under the home the process has when it gets there, which a later test's would otherwise be.
            EXPECT_TRUE(WaitUntil([&] { return platform::WaitForReadUntil(save, std::chrono::steady_clock::now()); },
                                  kHangSeconds));
            // A save not left is taken in: the mission goes with nothing on its way.
            if (!row.ended) app::TakeInMissionSave(mission, true);
        }
    }
}

}  // namespace

// [Each file said as its writer saw it] The end's words against the files on disk, on the leave's own
// step (no window): the flushes of the files a row names are held until the test lets them go, the row
// waits until the writes have reached the hold (a watchdog no machine outlasts, not a moment of the
// wall), then the engineer's word is set back past the bound and the leave steps once. What it said is
// checked against what the disk holds then, and again once the writes left on their way have landed.
namespace {

// Held: every flush of a file whose path holds one of `g_heldFiles`, every flush of a folder named in
// `g_heldFolders` (after a rename into it), and with `runsReads` every read of a runs file (a write
// reads the file again before it begins); the rest of the disk answers.
std::vector<std::string> g_heldFiles, g_heldFolders;
int HoldFlushesOfNamedFiles(const std::string& target, int error) {
    std::unique_lock<std::mutex> hold(g_lock);
    for (const std::string& held : g_heldFiles)
        if (target.find(held) != std::string::npos && g_hold) WaitWhileHeld(hold, g_hold);
    return error;
}
int HoldFlushesOfNamedFolders(const std::string& folder, int error) {
    std::unique_lock<std::mutex> hold(g_lock);
    for (const std::string& held : g_heldFolders)
        if (folder == held && g_hold) WaitWhileHeld(hold, g_hold);
    return error;
}
struct NamedFilesHung {
    explicit NamedFilesHung(std::vector<std::string> held, std::vector<std::string> heldFolders = {},
                            bool runsReads = false)
        : runsReads(runsReads) {
        {
            std::lock_guard<std::mutex> guard(g_lock);
            g_heldFiles = std::move(held);
            g_heldFolders = std::move(heldFolders);
            g_hold = true;
            g_holdRunsReads = runsReads;
        }
        platform::SetFileSyncObserver(HoldFlushesOfNamedFiles);
        platform::SetFolderSyncObserver(HoldFlushesOfNamedFolders);
        if (runsReads) files::SetWholeFileReadObserver(HoldRunsReads);
    }
    ~NamedFilesHung() {
        HoldFlushes(false);
        WaitUntil([] { return g_heldNow.load() == 0; }, kHangSeconds);
        platform::SetFileSyncObserver(nullptr);
        platform::SetFolderSyncObserver(nullptr);
        if (runsReads) files::SetWholeFileReadObserver(nullptr);
        std::lock_guard<std::mutex> guard(g_lock);
        g_heldFiles.clear();
        g_heldFolders.clear();
    }
    bool runsReads;
};

// The mission's clock moved since the run's first tick: leaving archives it.
void FlyTheRun(app::MissionRuntime& mission) {
    app::NoteMissionRunTick(mission);
    mission.scene.world.settings.time += 60.0;
    app::UpdateMissionRuns(mission);
}

void SetWordBack(app::MissionLeaving& leaving, double seconds) {
    leaving.since -= std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

TEST(EndWithDiskHung, EachFileIsSaidAsItsWriterSawIt) {
    const LongEndBound longBound;
    constexpr const char* kOld = "{\"the file as it was\": true}\n";
    enum Save { Save_None = 0, Save_Session, Save_Chosen };
    enum Held {
        Held_Runs = 1, Held_Chosen = 2, Held_Copy = 4, Held_Session = 8,
        Held_RunsFolder = 16,  // the flush of the runs file's folder, after its rename
        Held_RunsRead = 32,    // the runs file's read, which a write makes before it begins
    };
    struct Row {
        const char* name;
        int32_t save;            // Save
        int32_t held;            // Held bits: whose flushes hang
        bool chosenBefore, sessionBefore, runsBefore;
        int32_t heldWrites;      // writes that reach the hold before the word
        std::vector<std::string> said;
        const char* unsaid;
        bool chosenReplaced, copyThere;  // on disk once the leave stepped
        bool runsReplaced = false;       // the runs file holds the run archived at the leave
        bool runWrittenFirst = false;    // a run was archived and written (landed whole) before
        bool runNotTakenIn = false;      // a run was archived and written whole, its write not yet taken in
    };
    const std::string run1 = "Run 1 of the mission \"earth-orbit\" may not be kept: ";
    const std::string run2 = "Run 2 of the mission \"earth-orbit\" may not be kept: ";
    const Row kRows[] = {
        {"the runs file absent before, its write held", Save_None, Held_Runs, false, false, false, 1,
         {run1 + "the disk had not finished writing the runs file after", "There was no runs file there before."},
         "stands", false, false},
        {"the runs file there before, its write held", Save_None, Held_Runs, false, false, true, 1,
         {run1 + "the disk had not finished writing the runs file after", "The runs file as it was before stands."},
         "There was no", false, false},
        {"the chosen scenario replaced, the rest held", Save_Chosen, Held_Copy | Held_Session, true, true, true, 1,
         {"The scenario file was replaced with the new one.",
          "There was no copy of the scenario beside the session there before.",
          "The session file as it was before stands."},
         "The files as they were before stand.", true, false},
        {"the chosen scenario and its copy replaced, the session held", Save_Chosen, Held_Session, true, true, true, 1,
         {"The scenario file was replaced with the new one.",
          "The new copy of the scenario beside the session is in place, where there was none before.",
          "The session file as it was before stands."},
         "The files as they were before stand.", true, true},
        {"a scenario file and a session there before, all held", Save_Chosen, Held_Chosen | Held_Copy | Held_Session,
         true, true, true, 1, {"and its scenario file", "The scenario file as it was before stands."}, "The file as",
         false, false},
        {"nothing there before, all held", Save_Chosen, Held_Chosen | Held_Copy | Held_Session, false, false, true, 1,
         {"None of the files was there before."}, "stand", false, false},
        {"the session held while the runs file answers", Save_Session, Held_Session, false, true, true, 1,
         {"The file as it was before stands.",
          run1 + "it was not written, since the mission's save had not finished, and runs are written after it."},
         "runs file", false, false},
        {"the runs file replaced, its folder's flush held", Save_None, Held_RunsFolder, false, false, true, 1,
         {run1 + "the disk had not finished writing the runs file after",
          "The runs file was replaced with the new one, but the disk had not confirmed it keeps it."},
         "was written: the runs file was replaced", false, false, true},
        {"a run written whole, then the next write held before it begins", Save_None, Held_RunsRead, false, false,
         false, 1, {run2 + "the disk had not finished writing the runs file after", "The runs file was not written over."},
         "replaced", false, false, false, true},
        // The mission's first runs file, written whole and flushed before the save was asked: kept, whatever
        // the save's thread does.
        {"a first run written whole, not yet taken in, the session held", Save_Session, Held_Session, false, true,
         false, 1,
         {"The file as it was before stands.",
          "Run 1 of the mission \"earth-orbit\" was written. The new runs file is in place, where there was none before."},
         "the disk had not finished writing the runs file", false, false, false, false, true},
    };
    for (size_t row = 0; row < std::size(kRows); ++row) {
        const Row& r = kRows[row];
        SCOPED_TRACE(r.name);
        platform::testing::ScratchFolder home("tavrin_end_each_file");
        platform::testing::ScopedEnvironment environment;
        environment.Set("HOME", home.Path().string());
        environment.Unset("XDG_CONFIG_HOME");
        environment.Unset("XDG_DOCUMENTS_DIR");
        const std::string folder = files::RunsPath("earth-orbit");
        const std::filesystem::path runsFile = std::filesystem::path(folder) / "runs.json";
        if (r.runsBefore) {
            ASSERT_NO_FATAL_FAILURE(app::testing::WriteHistory(folder, 0));
        }
        std::string runsBefore = ReadAll(runsFile);
        const std::filesystem::path chosen = home.Path() / "chosen.json";
        if (r.chosenBefore) std::ofstream(chosen, std::ios::binary) << kOld;
        const std::string session = files::SessionPath(r.save == Save_Chosen ? chosen.string().c_str() : "earth-orbit");
        std::filesystem::create_directories(std::filesystem::path(session).parent_path());
        if (r.sessionBefore) std::ofstream(session, std::ios::binary) << kOld;
        const std::string copy = files::ScenarioPathForSession(session);
        app::testing::NextMission next;
        app::MissionRuntime& mission = *next.flown;
        app::OpenMissionRuns(mission, false, nullptr);  // as the loop opens them
        app::TakeInMissionRunsRead(mission, true);
        if (r.runWrittenFirst || r.runNotTakenIn) {
            FlyTheRun(mission);
            app::ResetMissionRun(mission);  // F: the run is archived and written
            app::UpdateMissionRuns(mission);
            // Its thread done, or taken in as a frame takes it.
            if (r.runNotTakenIn) platform::JoinRead(*mission.runsWriter->job);
            else app::LandMissionRunsWrites(mission, true);
            runsBefore = ReadAll(runsFile);
            ASSERT_FALSE(runsBefore.empty()) << "the first run was not written";
        }
        // A frame would take in the write that landed: the row flies no more.
        if (r.runNotTakenIn) {
            ASSERT_TRUE(app::MissionRunsWriteOnItsWay(mission)) << "the run's write was taken in";
        } else {
            FlyTheRun(mission);
            ASSERT_TRUE(app::MissionRunFlown(mission));
        }
        // A scenario file holds a body at least.
        if (r.save == Save_Chosen)
            mission.description->bodies.push_back(
                mission::MakeScenarioBody(*mission::FindCatalogEntry("earth"), *mission.description));
        std::vector<std::string> held;
        if (r.held & Held_Runs) held.push_back("runs.json");
        if (r.held & Held_Chosen) held.push_back(chosen.string());
        if (r.held & Held_Copy) held.push_back(copy);
        if (r.held & Held_Session) held.push_back(session);
        std::vector<std::string> heldFolders;
        if (r.held & Held_RunsFolder) heldFolders.push_back(folder);
        app::MissionHost host{};
        host.mission = &mission;
        app::MissionLeaving leaving;
        std::string log;
        {
            NamedFilesHung disk(held, heldFolders, (r.held & Held_RunsRead) != 0);
            std::string message;
            if (r.save != Save_None) {
                ASSERT_TRUE(app::StartMissionSave(host, r.save == Save_Chosen ? chosen.string().c_str() : nullptr, message))
                    << message;
            }
            app::BeginLeavingMission(mission, leaving, true);
            // Reached, or the save landed instead (a save that failed: the row then fails below).
            const auto reached = [&] {
                const bool landed = mission.save && platform::WaitForReadUntil(*mission.save->job, std::chrono::steady_clock::now());
                return g_heldNow.load() >= r.heldWrites || landed;
            };
            ASSERT_TRUE(WaitUntil(reached, kHangSeconds));
            SetWordBack(leaving, 1.5 * kHangSeconds);
            ::testing::internal::CaptureStderr();
            app::StepLeavingMission(mission, leaving);
            log = ::testing::internal::GetCapturedStderr();
            std::printf("[Said] %s: %s", r.name, log.c_str());
            ASSERT_EQ(leaving.stage, app::MissionLeave_Done) << log;
            for (const std::string& said : r.said) EXPECT_NE(log.find(said), std::string::npos) << said << "\n" << log;
            EXPECT_EQ(log.find(r.unsaid), std::string::npos) << r.unsaid << "\n" << log;
            // What the disk holds as the window ends: what was said.
            EXPECT_EQ(ReadAll(session), r.sessionBefore ? kOld : "");
            EXPECT_EQ(std::filesystem::exists(session), r.sessionBefore);
            const std::string chosenNow = ReadAll(chosen);
            if (r.save == Save_Chosen) {
                EXPECT_EQ(chosenNow != kOld && chosenNow.rfind("{", 0) == 0, r.chosenReplaced) << chosenNow;
                EXPECT_EQ(std::filesystem::exists(chosen), r.chosenBefore || r.chosenReplaced);
                EXPECT_EQ(std::filesystem::exists(copy), r.copyThere);
            }
            EXPECT_EQ(ReadAll(runsFile) != runsBefore, r.runsReplaced);
            EXPECT_EQ(std::filesystem::exists(runsFile),
                      r.runsBefore || r.runWrittenFirst || r.runNotTakenIn || r.runsReplaced);
            next.flown.reset();
        }
        // Once the disk answers, the writes left on their way land; a run said not written never does.
        EXPECT_TRUE(WaitUntil([&] { return !WriteUnfinishedUnder(home.Path()); }, kHangSeconds));
        if (r.save != Save_None) {
            EXPECT_EQ(ReadAll(runsFile), runsBefore) << "a run said not written was written";
        }
    }
}

// [The settings' time at the end] What the engineer's word leaves the settings' saves at the end: a close
// request at the runs' failure prompt is the word to go, and the disk answered, so their save has the
// bound from it (not from the leave's start, long past); "Quit without waiting" with the settings' folder
// hung too gives them their own short bound, said as theirs, not the whole one.
namespace {
int FailRunsReads(const char* path) {
    const std::string_view read(path);
    return read.size() >= 9 && read.substr(read.size() - 9) == "runs.json" ? EIO : 0;
}
}  // namespace

TEST(EndWithDiskHung, TheSettingsSavesAtTheEndHaveTheTimeTheWordLeavesThem) {
    constexpr double kAloneSeconds = 1.0;
    struct Bounds {
        Bounds() { ui::SetExitSaveSeconds(kHangSeconds, kAloneSeconds); }
        ~Bounds() {
            ui::SetExitSaveSeconds(0);
            ui::CallOffWindowEnd();
        }
    } bounds;
    const struct { const char* name; bool runsFail; const char* said; } kRows[] = {
        {"the runs could not be written, and the window is closed at their prompt", true, nullptr},
        {"Save & Exit, then Quit without waiting, the settings' folder hung too", false,
         " seconds after the mission's writes were left on their way, and the window closes without it."},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        platform::testing::ScratchFolder home("tavrin_end_settings_time");
        platform::testing::ScopedEnvironment environment;
        environment.Set("HOME", home.Path().string());
        environment.Unset("XDG_CONFIG_HOME");
        environment.Unset("XDG_DOCUMENTS_DIR");
        ImGuiContext* const before = ImGui::GetCurrentContext();
        ImGuiContext* const context = ImGui::CreateContext();
        ASSERT_NO_FATAL_FAILURE(app::testing::WriteHistory(files::RunsPath("earth-orbit"), 1));
        const std::filesystem::path settings = home.Path() / "tavrin_workspace.ini";
        std::ofstream(settings, std::ios::binary) << "\n";
        ui::UseSettingsFile(settings.string());
        app::testing::NextMission next;
        app::MissionRuntime& mission = *next.flown;
        app::OpenMissionRuns(mission, false, nullptr);  // as the loop opens them
        app::TakeInMissionRunsRead(mission, true);
        FlyTheRun(mission);
        app::MissionHost host{};
        host.mission = &mission;
        app::MissionLeaving leaving;
        std::string log;
        double endSeconds = 0;
        {
            NamedFilesHung disk(row.runsFail ? std::vector<std::string>{}
                                             : std::vector<std::string>{files::SessionPath("earth-orbit"), settings.string()});
            if (row.runsFail) {
                files::SetWholeFileReadObserver(FailRunsReads);
                app::BeginLeavingMission(mission, leaving, true);
                while (leaving.stage == app::MissionLeave_Writing) {
                    if (mission.runsWriter->job) platform::JoinRead(*mission.runsWriter->job);
                    app::StepLeavingMission(mission, leaving);
                }
                files::SetWholeFileReadObserver(nullptr);
                ASSERT_EQ(leaving.stage, app::MissionLeave_Failed);
            } else {
                std::string message;
                ASSERT_TRUE(app::StartMissionSave(host, nullptr, message)) << message;
                app::BeginLeavingMission(mission, leaving, false);
                ASSERT_TRUE(WaitUntil([] { return g_heldNow.load() >= 1; }, kHangSeconds));
            }
            // The prompt stood a bound and more before the word.
            SetWordBack(leaving, 1.5 * kHangSeconds);
            app::StepLeavingMission(mission, leaving);
            ::testing::internal::CaptureStderr();
            const auto word = std::chrono::steady_clock::now();
            app::QuitWhileLeaving(mission, leaving);
            ASSERT_EQ(leaving.stage, app::MissionLeave_Done);
            const auto start = std::chrono::steady_clock::now();
            ui::SaveSettingsFileNow();
            endSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            log = ::testing::internal::GetCapturedStderr();
            if (row.said == nullptr) {
                EXPECT_EQ(log.find("may not be saved"), std::string::npos) << log;
                EXPECT_NE(ReadAll(settings), "\n") << "the settings were not saved\n" << log;
            } else {
                EXPECT_NE(log.find(row.said), std::string::npos) << log;
                // The figure is the time that passed since the word: their own bound, and what the wait took
                // over it (rounded to a tenth of a second).
                const std::string lead = "may not be saved: the disk had not finished the save ";
                const size_t at = log.find(lead);
                ASSERT_NE(at, std::string::npos) << log;
                const double figure = std::strtod(log.c_str() + at + lead.size(), nullptr);
                EXPECT_GE(figure, kAloneSeconds - 0.051) << log;
                EXPECT_LE(figure, std::chrono::duration<double>(std::chrono::steady_clock::now() - word).count() + 0.051)
                    << log;
                EXPECT_EQ(ReadAll(settings), "\n");
            }
            // Their own short bound, not the whole one (a flush held a minute would have been waited for).
            EXPECT_LT(endSeconds, kHangSeconds / 10) << log;
            EXPECT_FALSE(g_flushGaveUp.load()) << "a flush was held a minute: the end waited for it";
            next.flown.reset();
        }
        ui::UseSettingsFile("");
        ImGui::DestroyContext(context);
        ImGui::SetCurrentContext(before);
        EXPECT_TRUE(WaitUntil([&] { return !WriteUnfinishedUnder(home.Path()); }, kHangSeconds));
    }
}

// [The end's length from the click] A quitting window ends by the bound its box names, counted from the
// engineer's click (the mouse let go on the exit prompt's button) to the program's end (its settings'
// save at exit returned: what follows it is the process's end), on the program's own clock, with every
// flush hung, the settings' folder's too. The bound here is long enough that the room it keeps for the
// last frames (a quarter of it at most) outlasts a loaded machine's frames; what was said is checked
// against the files afterwards.
namespace {
// The end's script, its bound set as the engineer clicks: long enough that the room it keeps for its
// last frames (a quarter of it at most, ten of the longest frames drawn before the click) holds the
// frames that follow the wait with room to spare, so a loaded machine's frames fit in it as a fast
// machine's do; short of the hang bound a held flush waits.
// Every flush held, as HungDisk holds them, but given up only after kHangSeconds: the bound here may be
// long on a loaded machine, and no flush may land within it.
// `g_heldWrites` counts those of the files in `g_writesFolder` (under g_lock): the write a row makes, told
// apart from another save the disk holds meanwhile (the settings' own, once their save is due).
std::string g_writesFolder;
std::atomic<int> g_heldWrites{0};
int HoldEveryFlushLong(const std::string& path, int error) {
    std::unique_lock<std::mutex> hold(g_lock);
    if (!g_hold) return error;
    const bool write = !g_writesFolder.empty() && path.rfind(g_writesFolder, 0) == 0;
    g_heldNow += 1;
    if (write) g_heldWrites += 1;
    if (!g_changed.wait_for(hold, std::chrono::duration<double>(kHangSeconds), [] { return !g_hold; })) g_flushGaveUp = true;
    if (write) g_heldWrites -= 1;
    g_heldNow -= 1;
    return error;
}

struct MeasuredEndScript : EndScript {
    // The bound is this script's own, set at the click: the road rows' shortening stays out of it.
    MeasuredEndScript() { boundShortened = true; }
    static constexpr double kMostBoundSeconds = kHangSeconds / 3;
    std::chrono::steady_clock::time_point lastFrame{};
    double longestFrameSeconds = 0;
    double boundSeconds = 4.0;
    void OnFrameStart() {
        const auto now = std::chrono::steady_clock::now();
        // The first frames load the mission's pictures: not a frame of the flight.
        if (frame > kHoldFrom && clickedAt == std::chrono::steady_clock::time_point{})
            longestFrameSeconds = std::max(longestFrameSeconds, std::chrono::duration<double>(now - lastFrame).count());
        lastFrame = now;
        const bool clicked = clickedAt != std::chrono::steady_clock::time_point{};
        EndScript::OnFrameStart();
        if (clicked || clickedAt == std::chrono::steady_clock::time_point{}) return;
        // The click is let go in this frame; the loop hears of it at the next.
        boundSeconds = std::min(kMostBoundSeconds, std::max(boundSeconds, 40 * longestFrameSeconds));
        ui::SetExitSaveSeconds(boundSeconds, kHangSeconds);
    }
};
}  // namespace

TEST(EndWithDiskHung, AQuittingWindowEndsByItsBoundFromTheClick) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_end_length", {"XDG_DOCUMENTS_DIR"});
    app::testing::LoopWindow& shell = loop.shell;
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell));
    const app::testing::ScriptedPointer pointer(shell.window);
    ASSERT_TRUE(pointer.enter != nullptr);
    pointer.enter(shell.window, GLFW_TRUE);
    struct Bound {
        ~Bound() {
            ui::SetExitSaveSeconds(0);
            ui::CallOffWindowEnd();
        }
    } bound;
    const struct { const char* name; int32_t road; int32_t restarts; bool exporting; const char* said; } kRows[] = {
        {"Save & Quit", Road_SaveAndQuit, 0, false, "The file as it was before stands."},
        {"Discard & Quit with runs to write", Road_DiscardAndQuitWithRuns, 1, false, "The runs file as it was before stands."},
        {"Discard & Quit with a mission's export on its way", Road_DiscardAndQuitWithRuns, 0, true,
         "The export to \"report.html\" may not be kept: the disk had not finished writing it after "},
    };
    for (size_t row = 0; row < std::size(kRows); ++row) {
        const auto& r = kRows[row];
        SCOPED_TRACE(r.name);
        const std::filesystem::path home = loop.home.Path() / ("length-" + std::to_string(row));
        std::filesystem::create_directories(home);
        platform::testing::ScopedEnvironment environment;
        environment.Set("HOME", home.string());
        const std::string folder = files::RunsPath("earth-orbit");
        ASSERT_NO_FATAL_FAILURE(app::testing::WriteHistory(folder, 1));
        const std::string runsBefore = ReadAll(std::filesystem::path(folder) / "runs.json");
        std::optional<HungDisk> disk;
        disk.emplace();
        platform::SetFileSyncObserver(HoldEveryFlushLong);
        app::testing::NextMission next;
        const std::string session = files::SessionPath("earth-orbit");
        std::filesystem::create_directories(std::filesystem::path(session).parent_path());
        std::ofstream(session, std::ios::binary) << "{\"the session saved before\": true}\n";
        const std::string sessionBefore = ReadAll(session);
        const std::filesystem::path settings = home / "settings" / "tavrin_workspace.ini";
        std::filesystem::create_directories(settings.parent_path());
        std::ofstream(settings, std::ios::binary) << "\n";
        ui::UseSettingsFile(settings.string());
        MeasuredEndScript script;
        script.window = shell.window;
        script.mission = next.flown.get();
        script.road = r.road;
        script.restartsWanted = r.restarts;
        script.exportWhileFlying = r.exporting;
        ::testing::internal::CaptureStderr();
        const app::MissionLoopResult left = app::testing::RunScriptedMissionLoop(shell, *next.flown, script, 1.0 / 60.0);
        const auto loopEnded = std::chrono::steady_clock::now();
        // The program's end (app/run_application.cpp): the mission goes, the settings are saved last.
        next.flown.reset();
        const auto missionGone = std::chrono::steady_clock::now();
        const std::string settingsBefore = ReadAll(settings);
        ui::SaveSettingsFileNow();
        const auto ended = std::chrono::steady_clock::now();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(left.quit);
        ASSERT_NE(script.clickedAt, std::chrono::steady_clock::time_point{}) << "the exit prompt was never clicked";
        const double seconds = std::chrono::duration<double>(ended - script.clickedAt).count();
        const auto since = [&script](std::chrono::steady_clock::time_point at) {
            return std::chrono::duration<double>(at - script.clickedAt).count();
        };
        std::printf("[EndLength] %s: %.3f s from the click to the end (bound %g s; flight's longest frame %.3f s; the "
                    "loop ended at %.3f s, the mission gone at %.3f s)\n",
                    r.name, seconds, script.boundSeconds, script.longestFrameSeconds, since(loopEnded), since(missionGone));
        EXPECT_LE(seconds, script.boundSeconds) << "the end outlasted its bound from the click\n" << log;
        EXPECT_GE(seconds, script.boundSeconds / 2) << "the end did not wait for the disk\n" << log;
        // What was said is what the disk holds.
        EXPECT_NE(log.find(r.said), std::string::npos) << log;
        EXPECT_NE(log.find("may not be saved"), std::string::npos) << log;
        EXPECT_EQ(ReadAll(settings), settingsBefore);
        EXPECT_EQ(ReadAll(session), sessionBefore);
        EXPECT_EQ(ReadAll(std::filesystem::path(folder) / "runs.json"), runsBefore);
        ui::UseSettingsFile("");
        disk.reset();
        EXPECT_TRUE(WaitUntil([&] { return !WriteUnfinishedUnder(home); }, kHangSeconds));
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        ImGui::GetIO().AddMousePosEvent(-FLT_MAX, -FLT_MAX);
    }
}

// [The Composer's save and an export, said as their writer saw them] A close while the Composer's save is
// on its way, and a quitting leave while an export (an HTML report, or a PDF its browser printed) is, each
// on the end's own step (no window): the disk holds the file's flush (the rename not made), its rename
// (asked, not back), or only its folder's flush (the rename made, the folder not flushed), or the write
// ends whole before the frame took it in; the row waits until the write has reached the hold, and the
// engineer's word is set back past the bound. What the end says is checked against what the disk holds
// then: the new file in place, or the file as it was (or none).
namespace {

// Held (`g_heldWhere`): every flush of one of `g_heldFiles`' files, its rename (asked, not back), or every
// flush of a folder that holds one (after the rename); or nothing, the write ending whole. The rest of the
// disk answers.
enum HoldWhere { Hold_FileFlush = 0, Hold_FolderFlush, Hold_Rename, Hold_Nowhere };
int32_t g_heldWhere = Hold_FileFlush;
int HoldNamedFolderFlushes(const std::string& folder, int error) {
    std::unique_lock<std::mutex> hold(g_lock);
    for (const std::string& held : g_heldFiles)
        if (g_heldWhere == Hold_FolderFlush && g_hold && std::filesystem::path(held).parent_path() == folder)
            WaitWhileHeld(hold, g_hold);
    return error;
}
int HoldNamedFileFlushes(const std::string& target, int error) {
    std::unique_lock<std::mutex> hold(g_lock);
    for (const std::string& held : g_heldFiles)
        if (g_heldWhere == Hold_FileFlush && g_hold && target == held) WaitWhileHeld(hold, g_hold);
    return error;
}
int HoldNamedRenames(const std::string& target) {
    std::unique_lock<std::mutex> hold(g_lock);
    for (const std::string& held : g_heldFiles)
        if (g_heldWhere == Hold_Rename && g_hold && target == held) WaitWhileHeld(hold, g_hold);
    return 0;
}
struct FileOrFolderHung {
    FileOrFolderHung(const std::string& file, int32_t where) {
        {
            std::lock_guard<std::mutex> guard(g_lock);
            g_heldFiles = {file};
            g_heldWhere = where;
            g_hold = true;
        }
        platform::SetFileSyncObserver(HoldNamedFileFlushes);
        platform::SetFolderSyncObserver(HoldNamedFolderFlushes);
        platform::SetRenameObserver(HoldNamedRenames);
    }
    ~FileOrFolderHung() {
        HoldFlushes(false);
        WaitUntil([] { return g_heldNow.load() == 0; }, kHangSeconds);
        platform::SetFileSyncObserver(nullptr);
        platform::SetFolderSyncObserver(nullptr);
        platform::SetRenameObserver(nullptr);
        std::lock_guard<std::mutex> guard(g_lock);
        g_heldFiles.clear();
        g_heldWhere = Hold_FileFlush;
    }
};

// The write has reached the hold, as its writer noted it: its file's flush (the rename not asked), the
// rename (asked), or its folder's flush (the rename made); held nowhere, its file is in place and flushed.
bool HeldAt(const platform::AtomicWriteNote& note, int32_t where) {
    const int32_t step = platform::ReadWriteNote(note).step;
    if (where == Hold_Nowhere) return step == platform::AtomicStep_Kept;
    const int32_t expected = where == Hold_FolderFlush ? platform::AtomicStep_Replaced
                             : where == Hold_Rename    ? platform::AtomicStep_Renaming
                                                       : platform::AtomicStep_Begun;
    return g_heldNow.load() >= 1 && step == expected;
}

// A PDF's browser, first on PATH: prints the page it is given as a small PDF where it is asked to, at once.
void PutPrintingBrowserOnPath(const std::filesystem::path& folder, platform::testing::ScopedEnvironment& environment) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "microsoft-edge")
        << "#!/bin/sh\n"
           "for a in \"$@\"; do case \"$a\" in --print-to-pdf=*) out=\"${a#--print-to-pdf=}\";; esac; done\n"
           "printf '%%PDF-1.4 the new report\\n' > \"$out\"\n";
    std::filesystem::permissions(folder / "microsoft-edge", std::filesystem::perms::owner_all);
    environment.Set("PATH", folder.string() + ":/usr/bin:/bin");
}

}  // namespace

TEST(EndWithDiskHung, TheComposersSaveAndAnExportAreSaidAsTheirWriterSawThem) {
    const LongEndBound longBound;
    constexpr const char* kOld = "{\"the file as it was\": true}\n";
    enum Writer { Writer_Composer = 0, Writer_HtmlExport, Writer_PdfExport };
    struct Row {
        const char* name;
        int32_t writer;      // Writer: the Composer's save, or a report exported from the mission
        int32_t held;        // HoldWhere
        bool before;         // a file stood there before
        const char* said;    // after the lead "... may not be kept: the disk had not finished writing it after ",
                             // or after "... was written." when held nowhere
        bool newOnDisk;      // the new file is in place once the end has said it
    };
    const Row kRows[] = {
        {"the Composer's save, renamed, its folder not flushed", Writer_Composer, Hold_FolderFlush, true,
         "The file was replaced with the new one, but the disk had not confirmed it keeps it.", true},
        {"the Composer's save, renamed where none was, its folder not flushed", Writer_Composer, Hold_FolderFlush, false,
         "The new file is in place, where there was none before, but the disk had not confirmed it keeps it.", true},
        {"the Composer's save, its flush held", Writer_Composer, Hold_FileFlush, true, "The file as it was before stands.",
         false},
        {"the Composer's save where none was, its flush held", Writer_Composer, Hold_FileFlush, false,
         "There was no file there before.", false},
        {"an export, renamed, its folder not flushed", Writer_HtmlExport, Hold_FolderFlush, true,
         "The file was replaced with the new one, but the disk had not confirmed it keeps it.", true},
        {"an export, renamed where none was, its folder not flushed", Writer_HtmlExport, Hold_FolderFlush, false,
         "The new file is in place, where there was none before, but the disk had not confirmed it keeps it.", true},
        {"an export, its flush held", Writer_HtmlExport, Hold_FileFlush, true, "The file as it was before stands.", false},
        {"an export where none was, its flush held", Writer_HtmlExport, Hold_FileFlush, false,
         "There was no file there before.", false},
        {"an export, its rename asked and not back", Writer_HtmlExport, Hold_Rename, true,
         "Whether the file holds the new one or the one before cannot be told: its rename had not come back.", false},
        // Its file written whole and flushed, the export not yet taken in by a frame: nothing is left to the disk.
        {"an export written whole where none was, not yet taken in", Writer_HtmlExport, Hold_Nowhere, false,
         "The new file is in place, where there was none before.", true},
        {"a PDF export, renamed, its folder not flushed", Writer_PdfExport, Hold_FolderFlush, true,
         "The file was replaced with the new one, but the disk had not confirmed it keeps it.", true},
    };
    for (size_t row = 0; row < std::size(kRows); ++row) {
        const Row& r = kRows[row];
        SCOPED_TRACE(r.name);
        // A home of the row's own: a write an earlier row left on its way lands in its own folder.
        platform::testing::ScratchFolder home("tavrin_end_composer_export_" + std::to_string(row));
        platform::testing::ScopedEnvironment environment;
        environment.Set("HOME", home.Path().string());
        environment.Unset("XDG_CONFIG_HOME");
        environment.Unset("XDG_DOCUMENTS_DIR");
        const bool composer = r.writer == Writer_Composer, pdf = r.writer == Writer_PdfExport;
        const bool kept = r.held == Hold_Nowhere;
        const std::filesystem::path file =
            home.Path() / "out" / (composer ? "s.json" : pdf ? "report.pdf" : "report.html");
        std::filesystem::create_directories(file.parent_path());
        if (r.before) std::ofstream(file, std::ios::binary) << kOld;
        if (pdf) {
            PutPrintingBrowserOnPath(home.Path() / "helpers", environment);
            std::filesystem::create_directories(home.Path() / "tmp");
            environment.Set("TMPDIR", (home.Path() / "tmp").string());
        }
        std::string log;
        {
            FileOrFolderHung disk(file.string(), r.held);
            if (composer) {
                screens::composer::ComposerScreenState state;
                mission::ScenarioDescription draft;
                app::testing::ComposeRelay(draft);
                screens::composer::StartComposerSave(state, draft, file.string().c_str());
                ASSERT_TRUE(WaitUntil([&] { return HeldAt(*state.saving->note, r.held); }, kHangSeconds))
                    << draft.saveStatus;
                // The close request, then the engineer's click set back past the bound.
                ASSERT_TRUE(screens::composer::WaitForComposerSave(state, screens::composer::ComposerAfterSave_Close));
                state.closeAsked -= std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(1.5 * kHangSeconds));
                ::testing::internal::CaptureStderr();
                const bool closed = screens::composer::ComposerCloseOverdue(state);
                log = ::testing::internal::GetCapturedStderr();
                ASSERT_TRUE(closed) << log;
                EXPECT_NE(log.find("The scenario file " + engine::core::QuotedForSentence(file.string()) +
                                   " may not be kept: the disk had not finished writing it after "),
                          std::string::npos)
                    << log;
            } else {
                app::testing::NextMission next;
                app::MissionRuntime& mission = *next.flown;
                app::OpenMissionRuns(mission, false, nullptr);  // as the loop opens them
                app::TakeInMissionRunsRead(mission, true);
                workspace::ActionTargets targets{};
                targets.exporter = &mission.exporter;
                targets.fileAsks = &mission.fileAsks;
                // The PDF is printed by the program's own printer.
                app::MissionHost host{};
                host.mission = &mission;
                workspace::ActionHostCallbacks callbacks = pdf ? app::MakeHostCallbacks(host) : workspace::ActionHostCallbacks{};
                callbacks.chooseFile = ChooseExportPath;
                callbacks.buildReport = BuildTheReport;
                callbacks.showWritten = nullptr;
                callbacks.exportDone = nullptr;
                g_exportPath = file.string();
                workspace::ExportReport(targets, callbacks, pdf ? workspace::ExportFile_PdfReport : workspace::ExportFile_HtmlReport);
                ASSERT_TRUE(platform::ExportOnItsWay(mission.exporter));
                // The PDF's note is what is said of it: the hold it reached is the disk's word alone.
                ASSERT_TRUE(WaitUntil(
                    [&] { return pdf ? g_heldNow.load() >= 1 : HeldAt(mission.exporter.seen->file, r.held); }, kHangSeconds));
                app::MissionLeaving leaving;
                app::BeginLeavingMission(mission, leaving, true);
                ASSERT_TRUE(leaving.waitingForExport);
                SetWordBack(leaving, 1.5 * kHangSeconds);
                ::testing::internal::CaptureStderr();
                app::StepLeavingMission(mission, leaving);
                log = ::testing::internal::GetCapturedStderr();
                ASSERT_EQ(leaving.stage, app::MissionLeave_Done) << log;
                const std::string exported = "The export to " + engine::core::QuotedForSentence(file.filename().string());
                if (kept) {
                    EXPECT_NE(log.find(exported + " was written. " + r.said), std::string::npos) << log;
                } else {
                    EXPECT_NE(log.find(exported + " may not be kept: the disk had not finished writing it after "),
                              std::string::npos)
                        << log;
                }
                // One export, one sentence: the end's, never a line of its own beside it.
                EXPECT_EQ(log.find("The export to"), log.rfind("The export to")) << log;
                EXPECT_EQ(log.find("had not finished when Tavrin closed"), std::string::npos) << log;
                next.flown.reset();
            }
            std::printf("[Said] %s: %s", r.name, log.c_str());
            EXPECT_NE(log.find("Tavrin closed before the disk finished."), std::string::npos) << log;
            // The figure is the time that passed since the click, not the bound.
            const std::string lead = "the disk had not finished writing it after ";
            const size_t at = log.find(lead);
            ASSERT_EQ(at == std::string::npos, kept) << log;
            if (!kept) {
                char* rest = nullptr;
                EXPECT_GE(std::strtod(log.c_str() + at + lead.size(), &rest), 1.5 * kHangSeconds - 1) << log;
                EXPECT_EQ(std::string(rest).rfind(std::string(" seconds. ") + r.said, 0), 0u) << log;
            }
            // What the disk holds as the window ends: what was said.
            const std::string now = ReadAll(file);
            if (r.newOnDisk) {
                EXPECT_TRUE(now != kOld && !now.empty()) << now;
            } else {
                EXPECT_EQ(now, r.before ? kOld : "");
                EXPECT_EQ(std::filesystem::exists(file), r.before);
            }
        }
        EXPECT_TRUE(WaitUntil([&] { return !WriteUnfinishedUnder(home.Path()); }, kHangSeconds));
    }
}

// [A screen's end, from the click] The window closed on a screen while a write is on its way: the
// Composer's save (its own close waits for it), or a Validation Center export (the end waits for it after
// the page is gone, its box drawn). With every flush hung, the settings' too, the program's end (the wait
// for the write, then the settings' save at exit, as app/run_application.cpp ends) comes by the bound from
// the click, on the steady clock the program keeps its bound on (the frames' own clock plays no part);
// what the end says is what the disk holds. The bound is set as the engineer clicks, long enough that the
// room it keeps for the last frames holds a loaded machine's. The frame of the click may stall (a loaded
// machine) past a short bound: the bound has then passed when the end begins, and the window ends at
// once, the export let go and said, no frame of its box waiting for it.
namespace {

constexpr double kStalledBoundSeconds = 0.5;

struct ScreenEndScript {
    GLFWwindow* window = nullptr;
    std::function<void()> startWrite;   // at the second frame
    int32_t frame = 0;
    bool closeAsked = false;
    std::chrono::steady_clock::time_point clickedAt{}, lastFrame{};
    double longestFrameSeconds = 0;
    double boundSeconds = 4.0;
    double stallSeconds = 0;            // the frame of the click stalls this long from its start (the bound short)
    std::string boxSaid;                // the end's box, its muted text, once drawn
    int32_t framesWaiting = 0;          // frames whose box said the end waits for the write
    std::string toldSaid;               // what it said in its warning colour once it closed at the bound
    int32_t toldFrames = 0;
    bool gaveUp = false;
    void OnFrameStart() {
        frame += 1;
        const auto now = std::chrono::steady_clock::now();
        if (frame > 3 && !closeAsked)
            longestFrameSeconds = std::max(longestFrameSeconds, std::chrono::duration<double>(now - lastFrame).count());
        lastFrame = now;
        if (frame == 2) startWrite();
        // The write has reached the disk, which holds it: the engineer closes the window, the bound set as
        // the click comes (this frame's; the loop hears of it as the frame ends). The write's own flush: a
        // settings save due meanwhile (a slow chooser on a loaded machine) is held too, and is not it.
        if (frame > 3 && !closeAsked && g_heldWrites.load() >= 1) {
            boundSeconds = stallSeconds > 0 ? kStalledBoundSeconds
                                            : std::min(kHangSeconds / 3, std::max(boundSeconds, 40 * longestFrameSeconds));
            ui::SetExitSaveSeconds(boundSeconds, kHangSeconds);
            glfwSetWindowShouldClose(window, GLFW_TRUE);
            clickedAt = now;
            closeAsked = true;
            // On the frame's own clock: the stall is counted from its start.
            const auto started = ui::LatestUiFrameTimes().latestStarted;
            while (std::chrono::steady_clock::now() - started < std::chrono::duration<double>(stallSeconds))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (frame >= EndScript::kLastFrame && !gaveUp) {
            gaveUp = true;
            HoldFlushes(false);
        }
    }
    void OnRendered() {
        if (!closeAsked) return;
        const std::string muted =
            tavrin::testing::SpelledInWindows("Closing Tavrin###workspace_runs_leave", ui::ToU32Color(ui::MutedTextColor()));
        if (muted.find(tavrin::testing::WithoutSpaces("Tavrin closes once")) != std::string::npos) framesWaiting += 1;
        if (muted.rfind(tavrin::testing::WithoutSpaces(workspace::kRunsLeaveLeftToDisk), 0) == 0) {
            toldSaid = tavrin::testing::SpelledInWindows("Closing Tavrin###workspace_runs_leave",
                                                         ui::ToU32Color(ui::WarningColor(1.0f)));
            toldFrames += 1;
        }
        if (boxSaid.empty()) boxSaid = muted;
    }
};

}  // namespace

TEST(EndWithDiskHung, AScreensEndEndsByItsBoundFromTheClick) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_screen_end_length", {"XDG_DOCUMENTS_DIR"});
    app::testing::LoopWindow& shell = loop.shell;
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell));
    struct Bound {
        ~Bound() {
            ui::SetExitSaveSeconds(0);
            ui::CallOffWindowEnd();
        }
    } bound;
    const struct { const char* name; bool composer; const char* said; double stallSeconds; } kRows[] = {
        {"the Composer saving", true, "The scenario file ", 0},
        {"a Validation Center export on its way", false, "The export to \"e.csv\" may not be kept: ", 0},
        // A second from the frame's start, twice the bound.
        {"a Validation Center export, the click's frame stalled past the bound", false,
         "The export to \"e.csv\" may not be kept: ", 1.0},
    };
    for (size_t row = 0; row < std::size(kRows); ++row) {
        const auto& r = kRows[row];
        SCOPED_TRACE(r.name);
        const std::filesystem::path home = loop.home.Path() / ("screen-" + std::to_string(row));
        std::filesystem::create_directories(home / "exports");
        platform::testing::ScopedEnvironment environment;
        environment.Set("HOME", home.string());
        const std::filesystem::path file = home / "exports" / (r.composer ? "s.json" : "e.csv");
        const std::filesystem::path settings = home / "settings" / "tavrin_workspace.ini";
        std::filesystem::create_directories(settings.parent_path());
        std::ofstream(settings, std::ios::binary) << "\n";
        ui::UseSettingsFile(settings.string());
        std::optional<HungDisk> disk;
        disk.emplace();
        platform::SetFileSyncObserver(HoldEveryFlushLong);
        {
            std::lock_guard<std::mutex> guard(g_lock);
            g_hold = true;
            g_writesFolder = (home / "exports").string() + "/";
        }
        screens::composer::ComposerScreenState composer;
        mission::ScenarioDescription draft;
        app::testing::ComposeRelay(draft);
        validation::ValidationSession session;
        validation::InitValidationSession(session);
        platform::testing::StandInChooser chooser;
        chooser.Choose(file);
        ScreenEndScript script;
        script.window = shell.window;
        script.stallSeconds = r.stallSeconds;
        script.startWrite = [&] {
            const platform::OwnCodeOnWindowThread mark;
            if (r.composer) screens::composer::StartComposerSave(composer, draft, file.string().c_str());
            else validation::ExportBenchmarkCsv(shell.window, session);
        };
        ::testing::internal::CaptureStderr();
        {
            const app::testing::ScriptedFrames<ScreenEndScript> scripted(shell, script);
            if (r.composer) screens::composer::RunScenarioComposer(shell.window, composer, draft, std::string());
            else validation::RunValidationCenter(shell.window, session);
            // The program's end (app/run_application.cpp): the writes on their way, then the settings.
            app::WaitForWritesAtWindowEnd(shell.window, session.exporter);
        }
        ui::SaveSettingsFileNow();
        platform::LetExportGo(session.exporter, true);
        const auto ended = std::chrono::steady_clock::now();
        const std::string log = ::testing::internal::GetCapturedStderr();
        glfwSetWindowShouldClose(shell.window, GLFW_FALSE);
        ASSERT_TRUE(script.closeAsked) << "the write never reached the disk\n" << log;
        const double seconds = std::chrono::duration<double>(ended - script.clickedAt).count();
        std::printf("[EndLength] %s: %.3f s from the click to the end (bound %g s; longest frame %.3f s)\n", r.name,
                    seconds, script.boundSeconds, script.longestFrameSeconds);
        EXPECT_FALSE(script.gaveUp) << "the window did not end until the disk came back";
        if (r.stallSeconds > 0) {
            EXPECT_EQ(script.framesWaiting, 0) << "the end's box waited past the bound: " << script.boxSaid << "\n" << log;
        } else {
            EXPECT_LE(seconds, script.boundSeconds) << "the end outlasted its bound from the click\n" << log;
            EXPECT_GE(seconds, script.boundSeconds / 2) << "the end did not wait for the disk\n" << log;
        }
        EXPECT_NE(log.find(std::string("[RealWorld] Tavrin closed before the disk finished. ") + r.said), std::string::npos)
            << log;
        EXPECT_NE(log.find("There was no file there before."), std::string::npos) << log;
        EXPECT_NE(log.find("may not be saved"), std::string::npos) << log;
        EXPECT_FALSE(std::filesystem::exists(file));
        if (!r.composer) {
            // Let go as Tavrin closes, not as a screen left for another, whose export writes on alone.
            EXPECT_EQ(log.find("its screen was left"), std::string::npos) << log;
        }
        if (!r.composer && r.stallSeconds == 0) {
            // While it waited, the box said for what.
            EXPECT_NE(script.boxSaid.find(tavrin::testing::WithoutSpaces("Writing the export")), std::string::npos)
                << script.boxSaid;
            char note[96];
            std::snprintf(note, sizeof note, "Tavrin closes once the export to \"e.csv\" is written, or after %g seconds",
                          script.boundSeconds);
            EXPECT_NE(script.boxSaid.find(tavrin::testing::WithoutSpaces(note)), std::string::npos) << script.boxSaid;
            // Its last frames said what it let go, whole.
            EXPECT_GE(script.toldFrames, 2);
            EXPECT_EQ(script.toldSaid.rfind(tavrin::testing::WithoutSpaces(r.said), 0), 0u) << script.toldSaid;
            EXPECT_NE(script.toldSaid.find(tavrin::testing::WithoutSpaces("There was no file there before.")), std::string::npos)
                << script.toldSaid;
        }
        EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0) << "a popup is still open";
        ui::UseSettingsFile("");
        ui::CallOffWindowEnd();
        ui::SetExitSaveSeconds(0);
        disk.reset();
        EXPECT_TRUE(WaitUntil([&] { return !WriteUnfinishedUnder(home); }, kHangSeconds));
        const std::lock_guard<std::mutex> guard(g_lock);
        g_writesFolder.clear();
    }
}

// [A Validation Center export on a slow disk] Every call of the export's write takes the disk 0.7 s, and the
// window is closed while it is on its way: the end waits for it, its box drawn, and the file is written
// whole before the program ends; nothing is said to be left. The close comes once the chooser has
// answered and the write is on its way, and its first flush waits until the end's box stands, so that the
// close comes before the write's end on any machine.
namespace {
std::atomic<bool> g_endBoxDrawn{false};
std::atomic<int> g_slowCalls{0};
int SlowDisk(const std::string& path, int error) {
    if (path.find("e.csv") == std::string::npos && path.find("exports") == std::string::npos) return error;
    if (g_slowCalls.fetch_add(1) == 0) WaitUntil([] { return g_endBoxDrawn.load(); }, kHangSeconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    return error;
}
struct SlowExportScript {
    GLFWwindow* window = nullptr;
    validation::ValidationSession* session = nullptr;
    int32_t frame = 0;
    bool closeAsked = false;
    std::string boxSaid;
    void OnFrameStart() {
        frame += 1;
        if (frame == 2) {
            const platform::OwnCodeOnWindowThread mark;
            validation::ExportBenchmarkCsv(window, *session);
        }
        // Closed once the chooser has answered and the write is on its way (the hang bound at most: the
        // test then fails on what was never written).
        if (frame > 2 && !closeAsked && (platform::ExportOnItsWay(session->exporter) || HangBoundPassed())) {
            glfwSetWindowShouldClose(window, GLFW_TRUE);
            closeAsked = true;
        }
    }
    bool HangBoundPassed() {
        if (frame == 3) askedAt = std::chrono::steady_clock::now();
        return std::chrono::steady_clock::now() - askedAt > std::chrono::duration<double>(kHangSeconds);
    }
    std::chrono::steady_clock::time_point askedAt{};
    void OnRendered() {
        if (!closeAsked || !boxSaid.empty()) return;
        boxSaid = tavrin::testing::SpelledInWindows("Closing Tavrin###workspace_runs_leave", ui::ToU32Color(ui::MutedTextColor()));
        g_endBoxDrawn = !boxSaid.empty();
    }
};
}  // namespace

TEST(EndWithDiskHung, AValidationCenterExportOnASlowDiskIsWrittenBeforeTheEnd) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_validation_export_slow", {"XDG_DOCUMENTS_DIR"});
    app::testing::LoopWindow& shell = loop.shell;
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell));
    const std::filesystem::path file = loop.home.Path() / "exports" / "e.csv";
    std::filesystem::create_directories(file.parent_path());
    validation::ValidationSession session;
    validation::InitValidationSession(session);
    platform::testing::StandInChooser chooser;
    chooser.Choose(file);
    g_endBoxDrawn = false;
    g_slowCalls = 0;
    platform::SetFileSyncObserver(SlowDisk);
    platform::SetFolderSyncObserver(SlowDisk);
    SlowExportScript script;
    script.window = shell.window;
    script.session = &session;
    ::testing::internal::CaptureStderr();
    {
        const app::testing::ScriptedFrames<SlowExportScript> scripted(shell, script);
        validation::RunValidationCenter(shell.window, session);
        app::WaitForWritesAtWindowEnd(shell.window, session.exporter);
    }
    const bool onItsWay = platform::ExportOnItsWay(session.exporter);
    platform::LetExportGo(session.exporter, true);
    const std::string log = ::testing::internal::GetCapturedStderr();
    platform::SetFileSyncObserver(nullptr);
    platform::SetFolderSyncObserver(nullptr);
    glfwSetWindowShouldClose(shell.window, GLFW_FALSE);
    ui::CallOffWindowEnd();
    EXPECT_FALSE(onItsWay) << "the end let the export go\n" << log;
    EXPECT_GE(g_slowCalls.load(), 2) << "the slow disk was never asked";
    EXPECT_TRUE(g_endBoxDrawn.load()) << "the end's box was never drawn";
    EXPECT_NE(script.boxSaid.find(tavrin::testing::WithoutSpaces("Tavrin closes once the export to \"e.csv\" is written")),
              std::string::npos)
        << script.boxSaid;
    EXPECT_EQ(log.find("Tavrin closed before the disk finished."), std::string::npos) << log;
    EXPECT_EQ(log.find("[Files]"), std::string::npos) << log;
    EXPECT_EQ(ReadAll(file).rfind("object,", 0), 0u) << ReadAll(file);
    EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0) << "a popup is still open";
}
