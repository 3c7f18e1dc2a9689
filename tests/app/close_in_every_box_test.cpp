// Every box the program shows, and the window's title-bar close while it is up (the window's close
// request, as the window manager sends it): the box asks (the screen's question before closing comes up,
// over every other box, and the window draws on), or the work is written first, or what the close did is
// said; never a silent quit. Each screen's own frame loop runs on a real GL window under the test's X
// server, one row after another in one visit wherever the close leaves the screen standing: the row's
// box is opened as its menu item or button opens it, drawn, then the window is closed; the frame after
// the answer shows what the close came to, and the box is put away (the question's Cancel) for the next
// row. A close that ends the visit is read from what the loop returned and said. The scripts run in the
// hooks the interface library calls as each frame starts and once it is rendered. Pictures of the
// "Return to Launcher" row, before and after the close, are written under the build folder.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "files/run_store.h"
#include "files/session_path.h"
#include "files/run_write_beside_frame.h"
#include "files/whole_file.h"
#include "mission/scenario_description.h"
#include "platform/atomic_target.h"
#include "screens/composer/composer_discard.h"
#include "screens/composer/composer_run.h"
#include "screens/composer/composer_state.h"
#include "screens/launcher/launcher.h"
#include "tests/app/composed_missions.h"
#include "tests/app/loop_window.h"
#include "tests/app/runs_window_fixture.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/ui/drawn_glyphs.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/settings_file.h"
#include "validation/screen/validation_center.h"
#include "validation/validation_session.h"
#include "workspace/chrome/menu_items.h"
#include "workspace/chrome/tool_catalogue.h"
#include "workspace/core/exit_prompt.h"
#include "workspace/core/runs_leave_prompt.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_actions.h"

// A namespace of the file's own: the test programs are compiled several files to a unit.
namespace close_in_every_box {

using namespace tavrin;
namespace composer = screens::composer;

constexpr const char* kPictures = "close_in_every_box_pictures";
constexpr const char* kExitPrompt = "###workspace_exit_prompt";
constexpr const char* kDiscardQuestion = "##composer_discard_prompt";
constexpr const char* kLeavingBox = "Leaving the Mission###workspace_runs_leave";
constexpr const char* kAboutBox = "About Tavrin OVL";

// The window of that name as the frame just rendered drew it (asked once it is rendered); null when it
// drew none.
ImGuiWindow* Drawn(const char* name) {
    ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window != nullptr && window->Active ? window : nullptr;
}

// A question drawn with no box over it: what the engineer can answer.
std::string AskedOnTop(const std::string& asked) {
    const ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
    return modal == nullptr ? "asks " + asked : "asks " + asked + " under \"" + modal->Name + "\"";
}

// One row of a table: the box that is up, and what a close request there comes to.
struct BoxRow {
    const char* box;
    int32_t open;        // the screen's own opener of the box
    const char* answer;  // what the frames after the close show (or, for a close that ends the visit, the loop)
    bool endsVisit;      // the close ends the screen's loop
};

// A screen's rows in one visit. The screen's parts: `open` opens a row's box as the engineer's road
// does, `drawn` tells whether the frame just rendered drew it, `answered` says what it drew after the
// close was answered, and `putAway` answers the question Cancel.
struct RowsScript {
    GLFWwindow* window = nullptr;
    std::vector<BoxRow> rows;
    std::function<void(int32_t)> open;
    std::function<bool(int32_t)> drawn;
    std::function<std::string()> answered;
    std::function<void()> putAway;
    // After the last row, once a frame as it starts: ends a visit whose last close left it standing, as
    // the engineer does (the question's own answer); none for a visit the last close ends.
    std::function<void()> finish;
    const char* pictured = nullptr;  // the row whose box is pictured before and after the close
    std::vector<std::string> seen;   // per row, what the close came to
    size_t row = 0;
    int32_t step = 0, frame = 0, stepFrame = 0;
    int32_t framesDrawn = 0;         // frames the row's box was drawn in, before the close
    bool gaveUp = false;

    enum Step { Step_Open = 0, Step_Drawn, Step_Close, Step_Answered, Step_Read };
    static constexpr int32_t kMostFramesAStep = 60;
    static constexpr int32_t kMostFramesAtTheEnd = 3000;

    void Enter(int32_t next) {
        step = next;
        stepFrame = frame;
    }
    void OnFrameStart() {
        frame += 1;
        // Given up: closed again and again until the screen's loop ends, the answer that quits unsaved
        // given to a question a close keeps.
        if (gaveUp) app::testing::CloseAndQuitUnsaved(window);
        if (row >= rows.size() && !gaveUp && finish) {
            finish();
            if (frame - stepFrame > kMostFramesAtTheEnd) gaveUp = true;
        }
        if (row >= rows.size() || gaveUp) return;
        if (seen.size() < rows.size()) seen.resize(rows.size());
        switch (step) {
        case Step_Open:
            open(rows[row].open);
            Enter(Step_Drawn);
            break;
        case Step_Close:
            glfwSetWindowShouldClose(window, GLFW_TRUE);  // the title bar's close button
            Enter(Step_Answered);
            break;
        case Step_Answered:  // the close was answered as the last frame ended
            if (!rows[row].endsVisit) Enter(Step_Read);
            break;
        default: break;
        }
        // A box that never comes, or a close that is never answered, would keep the loop running; a
        // close that ends the visit may take the frames of the writes at the end.
        const int32_t most = step == Step_Answered ? kMostFramesAtTheEnd : kMostFramesAStep;
        if (frame - stepFrame > most) {
            seen[row] = step == Step_Drawn ? "the box was never drawn" : "no frame after the close";
            gaveUp = true;
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
    }
    void OnRendered() {
        if (row >= rows.size() || gaveUp) return;
        const bool picture = pictured != nullptr && std::strcmp(rows[row].box, pictured) == 0;
        // The box as the engineer sees it: drawn in two frames (a box that changed its form takes its
        // size in the first).
        framesDrawn = step == Step_Drawn && drawn(rows[row].open) ? framesDrawn + 1 : 0;
        if (framesDrawn == 2) {
            if (picture) app::testing::PictureInterface(window, kPictures, "return_to_launcher_before_the_close.png");
            Enter(Step_Close);
        } else if (step == Step_Read) {
            seen[row] = answered();
            if (picture) app::testing::PictureInterface(window, kPictures, "return_to_launcher_after_the_close.png");
            putAway();
            row += 1;
            Enter(Step_Open);
        }
    }
    // The visit ended: at a row whose close ends it, or (a fault) at another.
    void VisitEnded(const std::string& how) {
        if (seen.size() < rows.size()) seen.resize(rows.size());
        if (row < rows.size() && step >= Step_Answered && seen[row].empty()) seen[row] = how;
        row += 1;
    }
};

void ExpectRows(const RowsScript& script, const char* screen) {
    EXPECT_FALSE(script.gaveUp) << screen << ": the script gave up at row " << script.row;
    for (size_t i = 0; i < script.rows.size(); ++i) {
        const std::string seen = i < script.seen.size() && !script.seen[i].empty() ? script.seen[i] : "not reached";
        EXPECT_EQ(seen, script.rows[i].answer) << screen << ", a close in " << script.rows[i].box;
    }
}

// A text as the glyphs read back spell it: printable ASCII, no spaces.
std::string AsSpelled(const std::string& text) {
    std::string spelled;
    for (const char c : text)
        if (c > ' ' && c < 127) spelled += c;
    return spelled;
}

// What the log says of a quit that saved nothing: the line is the one rule's.
bool SaidNotSaved(const std::string& log) { return log.find("was not saved.") != std::string::npos; }

// [SECTION] The workspace

enum WorkspaceBox {
    WorkspaceBox_None = 0,
    WorkspaceBox_About,           // Help > About Tavrin OVL
    WorkspaceBox_BackToLauncher,  // File > Back to Launcher...
    WorkspaceBox_NewMission,      // the New tool: "Return to Launcher" before a new mission
    WorkspaceBox_OpenAnother,     // the Open tool: before another mission
    WorkspaceBox_ExitTavrin,      // the prompt a close request opens
};

const char* const kAsksExit = "asks \"Exit Tavrin\"";
const char* const kKeepsAskingExit = "asks \"Exit Tavrin\", saying it waits for its answer";

TEST(CloseInEveryBox, TheWorkspaceAsksBeforeItQuits) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_close_in_every_box_workspace", {"XDG_DOCUMENTS_DIR"});
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(loop.shell));
    app::testing::NextMission next;
    workspace::WorkspaceUiState& ui = *next.ui;

    RowsScript script;
    script.window = loop.shell.window;
    script.rows = {
        {"the workspace, no box up", WorkspaceBox_None, kAsksExit, false},
        {"the About box", WorkspaceBox_About, kAsksExit, false},
        {"\"Return to Launcher\"", WorkspaceBox_BackToLauncher, kAsksExit, false},
        {"\"Return to Launcher\" before a new mission", WorkspaceBox_NewMission, kAsksExit, false},
        {"\"Return to Launcher\" before opening another", WorkspaceBox_OpenAnother, kAsksExit, false},
        {"\"Exit Tavrin\"", WorkspaceBox_ExitTavrin, kKeepsAskingExit, false},
    };
    script.pictured = "\"Return to Launcher\"";
    script.open = [&ui](int32_t box) {
        workspace::ActionQueue queue{};
        static const workspace::WorkspaceSnapshot kSnapshot{};
        switch (box) {
        case WorkspaceBox_About: ui.about.requested = true; break;
        case WorkspaceBox_BackToLauncher:
            workspace::ApplyMenuCommand({workspace::MenuCommand_RaiseLeavePrompt, 0, false, -1, nullptr}, ui, queue);
            break;
        case WorkspaceBox_NewMission: workspace::RunTool(workspace::Tool_NewScenario, kSnapshot, ui, queue); break;
        case WorkspaceBox_OpenAnother: workspace::RunTool(workspace::Tool_OpenScenario, kSnapshot, ui, queue); break;
        case WorkspaceBox_ExitTavrin:  // as a close request or Esc opens it
            ui.exitPromptOpen = true;
            ui.quitAfterLeaving = true;
            break;
        default: break;
        }
    };
    // The prompt keeps one window whichever form it takes: its form is the one the state gives it.
    script.drawn = [&ui](int32_t box) {
        const bool prompt = Drawn(kExitPrompt) != nullptr && ui.exitPromptOpen;
        switch (box) {
        case WorkspaceBox_About: return Drawn(kAboutBox) != nullptr;
        case WorkspaceBox_BackToLauncher:
        case WorkspaceBox_NewMission:
        case WorkspaceBox_OpenAnother: return prompt && !ui.quitAfterLeaving;
        case WorkspaceBox_ExitTavrin: return prompt && ui.quitAfterLeaving;
        default: return !ui.exitPromptOpen;
        }
    };
    script.answered = [&ui]() -> std::string {
        if (Drawn(kExitPrompt) == nullptr || !ui.exitPromptOpen) return "no question drawn";
        // Its answers quit: no request of the launcher's is left to go to after a Cancel.
        if (ui.leaveReason != workspace::LeaveReason_Launcher) return "asks, keeping a request of the launcher's";
        const std::string asked = AskedOnTop(std::string("\"") + workspace::ExitPromptTitle(ui.quitAfterLeaving) + "\"");
        return ui.exitPromptClosedAgain ? asked + ", saying it waits for its answer" : asked;
    };
    script.putAway = [&ui] { workspace::CancelExitPrompt(ui); };
    // The last close kept the question: Discard & Quit, pressed with the mouse, ends the visit.
    const app::testing::ScriptedPointer pointer(loop.shell.window);
    pointer.enter(loop.shell.window, GLFW_TRUE);
    app::testing::ScriptedPress press;
    bool pressed = false;
    int32_t framesReopened = 0;
    script.finish = [&ui, &press, &framesReopened, &pressed] {
        if (framesReopened++ == 0) {  // as a close request opens it
            ui.exitPromptOpen = true;
            ui.quitAfterLeaving = true;
        }
        // The prompt fits its size to its form in its first frames, and stays centred: the mouse aims
        // at it once it stands still.
        const ImGuiWindow* prompt = ImGui::FindWindowByName(kExitPrompt);
        if (pressed || framesReopened < 4) return;
        if (prompt == nullptr || !prompt->WasActive) return;
        pressed = press.Step(*prompt, workspace::ExitPromptDiscardLabel(true),
                             app::testing::ScriptedPress::LastRowButton(*prompt, 140.0f + ImGui::GetStyle().ItemSpacing.x, 140.0f));
    };

    ::testing::internal::CaptureStderr();
    const app::MissionLoopResult left = app::testing::RunScriptedMissionLoop(loop.shell, *next.flown, script, 1.0 / 60.0);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(left.quit) << "Discard & Quit did not quit\n" << log;
    ExpectRows(script, "the workspace");
    EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0) << "a box is still open";
}

// [SECTION] The Composer

enum ComposerBox {
    ComposerBox_None = 0,
    ComposerBox_About,
    ComposerBox_Create,         // LAUNCH MISSION on the review step: "Create mission workspace?"
    ComposerBox_BeforeGoingBack,  // the back button, Esc or File > Back to Launcher with unsaved changes
    ComposerBox_BeforeReplacing,  // OPEN... or File > Load Template... with unsaved changes
    ComposerBox_BeforeClosing,    // the question a close request opens
};

const char* const kAsksDiscard = "asks \"Discard the unsaved draft?\" before Tavrin closes";

TEST(CloseInEveryBox, TheComposerAsksBeforeAnUnsavedDraftIsLost) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_close_in_every_box_composer", {"XDG_DOCUMENTS_DIR"});
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(loop.shell));

    struct Visit { const char* name; bool draftSaved; std::vector<BoxRow> rows; };
    const Visit kVisits[] = {
        {"a draft in no file",
         false,
         {{"the Composer, no box up", ComposerBox_None, kAsksDiscard, false},
          {"the About box", ComposerBox_About, kAsksDiscard, false},
          {"\"Create mission workspace?\"", ComposerBox_Create, kAsksDiscard, false},
          {"\"Discard the unsaved draft?\" before going back", ComposerBox_BeforeGoingBack, kAsksDiscard, false},
          {"\"Discard the unsaved draft?\" before another scenario", ComposerBox_BeforeReplacing, kAsksDiscard, false},
          {"\"Discard the unsaved draft?\" before Tavrin closes", ComposerBox_BeforeClosing,
           "asks \"Discard the unsaved draft?\" before Tavrin closes, saying it waits for its answer", false}}},
        // Nothing is lost: the window closes from any box.
        {"a draft as it was opened",
         true,
         {{"the Composer, no box up", ComposerBox_None, "closes, nothing said", true}}},
    };
    for (const Visit& visit : kVisits) {
        composer::ComposerScreenState state;
        mission::ScenarioDescription draft;
        app::testing::ComposeRelay(draft);
        RowsScript script;
        script.window = loop.shell.window;
        script.rows = visit.rows;
        const bool saved = visit.draftSaved;
        script.open = [&state, &draft, saved](int32_t box) {
            if (saved) composer::MarkDraftClean(state, draft);  // as opening it from its file does
            switch (box) {
            case ComposerBox_About: state.about.requested = true; break;
            case ComposerBox_Create: state.createModalOpen = true; break;
            case ComposerBox_BeforeGoingBack: composer::RequestLeaveOrClose(state, draft, false); break;
            case ComposerBox_BeforeReplacing: composer::RequestDraftReplacement(state, draft); break;
            case ComposerBox_BeforeClosing: composer::RequestLeaveOrClose(state, draft, true); break;
            default: break;
            }
        };
        script.drawn = [&state](int32_t box) {
            switch (box) {
            case ComposerBox_About: return Drawn(kAboutBox) != nullptr;
            case ComposerBox_Create: return Drawn("##create_mission_modal") != nullptr;
            case ComposerBox_BeforeGoingBack:
            case ComposerBox_BeforeReplacing:
            case ComposerBox_BeforeClosing: return Drawn(kDiscardQuestion) != nullptr;
            default: return !state.discardPromptOpen && !state.createModalOpen;
            }
        };
        script.answered = [&state]() -> std::string {
            if (Drawn(kDiscardQuestion) == nullptr || !state.discardPromptOpen) return "no question drawn";
            const char* before = state.closeAfterDiscard  ? "before Tavrin closes"
                                 : state.loadAfterDiscard ? "before another scenario"
                                                          : "before going back";
            const std::string asked = AskedOnTop(std::string("\"Discard the unsaved draft?\" ") + before);
            return state.discardClosedAgain ? asked + ", saying it waits for its answer" : asked;
        };
        script.putAway = [&state] { state.discardPromptOpen = false; };  // its CANCEL
        // The last close kept the question: the draft saved (as SAVE… does), a close then closes at once.
        bool closedOnceSaved = false;
        script.finish = [&state, &draft, &closedOnceSaved, &script] {
            if (closedOnceSaved) return;
            composer::MarkDraftClean(state, draft);
            glfwSetWindowShouldClose(script.window, GLFW_TRUE);
            closedOnceSaved = true;
        };

        ::testing::internal::CaptureStderr();
        {
            const app::testing::ScriptedFrames<RowsScript> scripted(loop.shell, script);
            composer::RunScenarioComposer(loop.shell.window, state, draft, std::string());
        }
        const std::string log = ::testing::internal::GetCapturedStderr();
        const bool closing = glfwWindowShouldClose(loop.shell.window) == GLFW_TRUE;
        glfwSetWindowShouldClose(loop.shell.window, GLFW_FALSE);
        script.VisitEnded(std::string(closing ? "closes" : "goes back") +
                          (SaidNotSaved(log) ? ", said" : ", nothing said"));
        ExpectRows(script, visit.name);
        EXPECT_TRUE(closing) << visit.name << ": the window did not close at the end";
    }
}

// [SECTION] The mission's end: the boxes that stand while its writes land

// Every flush of a save waits while held (the disk does not finish), for the suite's hang bound at
// most; one the window's own thread makes is let through (a frame must never wait on the disk). Reads of
// a runs file fail while `g_runsReadsFail` is set (EIO), as a network home folder fails one now and then.
std::mutex g_holdLock;
std::condition_variable g_holdChanged;
bool g_holding = false;
std::atomic<int32_t> g_heldNow{0};
std::thread::id g_windowThread;
std::atomic<bool> g_runsReadsFail{false};
int HoldFlush(const std::string&, int error) {
    if (std::this_thread::get_id() == g_windowThread) return error;
    std::unique_lock<std::mutex> hold(g_holdLock);
    g_heldNow += 1;
    const std::chrono::duration<double> most(platform::testing::kHangSeconds);
    g_holdChanged.wait_for(hold, most, [] { return !g_holding; });
    g_heldNow -= 1;
    return error;
}
void HoldFlushes(bool holding) {
    {
        std::lock_guard<std::mutex> guard(g_holdLock);
        g_holding = holding;
    }
    g_holdChanged.notify_all();
}
int FailRunsRead(const char* path) {
    const std::string_view read(path);
    return g_runsReadsFail.load() && read.size() >= 9 && read.substr(read.size() - 9) == "runs.json" ? EIO : 0;
}
struct AnUnsteadyDisk {
    AnUnsteadyDisk() {
        g_windowThread = std::this_thread::get_id();
        platform::SetFileSyncObserver(HoldFlush);
        files::SetWholeFileReadObserver(FailRunsRead);
    }
    ~AnUnsteadyDisk() {
        HoldFlushes(false);
        g_runsReadsFail = false;
        platform::testing::WaitUntil([] { return g_heldNow.load() == 0; }, platform::testing::kHangSeconds);
        platform::SetFileSyncObserver(nullptr);
        files::SetWholeFileReadObserver(nullptr);
        ui::SetExitSaveSeconds(0);
        ui::CallOffWindowEnd();
    }
};

enum EndBox {
    EndBox_SavingMission = 0,  // Save & Exit, the disk holding the session: "Saving the mission…"
    EndBox_SavingRuns,         // Discard & Exit, the disk holding the runs: "Saving the mission's runs…"
    EndBox_RunsFailed,         // Discard & Exit, the runs' write failing: "The mission's runs could not be written…"
    EndBox_Overdue,            // Discard & Exit, the disk not done within the bound: "The disk has not finished…"
};

// What the leaving box drawn in the frame just rendered says in its muted colour (spelled, no spaces).
std::string SaidInTheLeavingBox() {
    return tavrin::testing::SpelledInWindows("Leaving the Mission", ui::ToU32Color(ui::MutedTextColor()));
}

// One leave for the launcher, from the "Return to Launcher" prompt answered with the mouse, then a
// close request once the row's box has been drawn in two frames.
struct EndScript {
    GLFWwindow* window = nullptr;
    app::MissionRuntime* mission = nullptr;
    int32_t box = EndBox_SavingMission;
    enum Phase { Phase_Fly = 0, Phase_Click, Phase_Leaving, Phase_Close, Phase_Answered, Phase_Ending };
    int32_t phase = Phase_Fly, frame = 0, phaseFrame = 0, framesDrawn = 0;
    app::testing::ScriptedPress press;
    std::string flown;           // the identity of the run flown, archived at leaving
    std::string saidAfterClose;  // what the box said, muted, in the frame after the close was answered
    bool gaveUp = false;
    static constexpr int32_t kMostFramesAPhase = 3000;

    void Enter(int32_t next) {
        phase = next;
        phaseFrame = frame;
    }
    // The run flown is archived at leaving, and its write is the one the row's disk holds or fails.
    void Fly() {
        if (frame == 2) app::SetMissionPaused(*mission, false);
        const files::RunStore& runs = mission->runs;
        if (mission->runsRead || !runs.currentRunFlown || !(runs.currentRun.duration > runs.currentRunStartTime)) return;
        app::SetMissionPaused(*mission, true);
        flown = runs.currentRun.identity;
        if (box == EndBox_RunsFailed) g_runsReadsFail = true;
        else HoldFlushes(true);
        // The bound: one no machine outlasts, or, for the overdue box, none at all.
        const double hang = platform::testing::kHangSeconds;
        ui::SetExitSaveSeconds(box == EndBox_Overdue ? 1e-3 : hang, hang);
        workspace::ActionQueue queue{};
        const workspace::MenuCommand backToLauncher{workspace::MenuCommand_RaiseLeavePrompt, 0, false, -1, nullptr};
        workspace::ApplyMenuCommand(backToLauncher, *mission->ui, queue);
        Enter(Phase_Click);
    }
    void Click() {
        ImGuiWindow* prompt = ImGui::FindWindowByName(kExitPrompt);
        if (prompt == nullptr || !prompt->WasActive) return;
        const bool save = box == EndBox_SavingMission;
        const char* label = workspace::ExitPromptDiscardLabel(false);
        ImVec2 at = app::testing::ScriptedPress::LastRowButton(*prompt, 140.0f + ImGui::GetStyle().ItemSpacing.x, 140.0f);
        if (save) {
            label = workspace::ExitPromptSaveLabel(false);
            at = app::testing::ScriptedPress::LastRowButton(*prompt, 0.0f, 140.0f);
        }
        if (press.Step(*prompt, label, at)) Enter(Phase_Leaving);
    }
    // The row's box, by what it says.
    bool BoxDrawn() const {
        const std::string muted = SaidInTheLeavingBox();
        const char* heading = box == EndBox_SavingMission ? workspace::kRunsLeaveSavingMission
                              : box == EndBox_SavingRuns  ? workspace::kRunsLeaveSaving
                              : box == EndBox_RunsFailed  ? workspace::kRunsLeaveFailed
                                                          : workspace::kRunsLeaveOverdueRuns;
        return Drawn(kLeavingBox) != nullptr && muted.find(AsSpelled(heading)) != std::string::npos;
    }

    void OnFrameStart() {
        frame += 1;
        switch (phase) {
        case Phase_Fly: Fly(); break;
        case Phase_Click: Click(); break;
        case Phase_Close:
            glfwSetWindowShouldClose(window, GLFW_TRUE);  // the title bar's close button
            Enter(Phase_Answered);
            break;
        default: break;
        }
        // A prompt or a box that never comes would keep the loop running: past a bound no machine outlasts, the
        // disk answers and the window is closed until the loop ends.
        if ((phase == Phase_Click || phase == Phase_Leaving) && frame - phaseFrame > kMostFramesAPhase && !gaveUp) {
            gaveUp = true;
            HoldFlushes(false);
            g_runsReadsFail = false;
        }
        if (gaveUp) glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
    void OnRendered() {
        if (phase == Phase_Leaving) {
            framesDrawn = BoxDrawn() ? framesDrawn + 1 : 0;
            if (framesDrawn == 2) Enter(Phase_Close);
        } else if (phase == Phase_Answered && frame > phaseFrame + 1) {
            // Read in the second frame after the answer: the box takes its new size in the first.
            saidAfterClose = SaidInTheLeavingBox();
            HoldFlushes(false);  // the disk answers
            Enter(Phase_Ending);
        }
    }
};

// What a row of the end came to: what the box said after the close, how the loop ended, what was
// written and what the log said.
struct EndSeen {
    bool quit = false;
    std::string note, log;
    bool sessionWritten = false, runWritten = false;
};
std::string DescribeEnd(int32_t box, const EndSeen& end) {
    const std::string ended = end.quit ? "quits" : "goes to the launcher";
    const auto noted = [&end](const char* sentence, const char* saying) {
        return std::string(end.note.find(AsSpelled(sentence)) != std::string::npos ? saying : "says nothing of closing");
    };
    const auto said = [&end](const char* line) {
        return end.log.find(line) != std::string::npos ? ", said" : ", nothing said";
    };
    switch (box) {
    case EndBox_SavingMission:
        return noted("Tavrin closes once the mission is saved", "says it closes once saved") + ", and " + ended +
               (end.sessionWritten ? " with the session written" : " with no session");
    case EndBox_SavingRuns:
        return noted("Tavrin closes once its runs are written", "says it closes once written") + ", and " + ended +
               (end.runWritten ? " with the run written" : " without the run");
    case EndBox_RunsFailed: return ended + " without them" + said("was left without the runs its runs file lacks.");
    default: return ended + " without waiting" + said("Tavrin closed before the disk finished.");
    }
}

TEST(CloseInEveryBox, TheMissionsEndTakesACloseAsItsBoxesOwnAnswer) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_close_in_every_box_end", {"XDG_DOCUMENTS_DIR"});
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(loop.shell));
    const app::testing::ScriptedPointer pointer(loop.shell.window);
    ASSERT_TRUE(pointer.enter != nullptr);
    pointer.enter(loop.shell.window, GLFW_TRUE);

    const BoxRow kRows[] = {
        {"\"Saving the mission\"", EndBox_SavingMission,
         "says it closes once saved, and quits with the session written", true},
        {"\"Saving the mission's runs\"", EndBox_SavingRuns,
         "says it closes once written, and quits with the run written", true},
        {"\"The mission's runs could not be written\"", EndBox_RunsFailed, "quits without them, said", true},
        {"\"The disk has not finished writing the mission's runs\"", EndBox_Overdue, "quits without waiting, said", true},
    };
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const BoxRow& row = kRows[i];
        // A home of the row's own: what a row leaves to the disk lands there.
        const std::filesystem::path home = loop.home.Path() / std::to_string(i);
        std::filesystem::create_directories(home);
        platform::testing::ScopedEnvironment environment;
        environment.Set("HOME", home.string());
        const std::string folder = files::RunsPath("earth-orbit");
        // A history is there: each write of the runs reads it again under the lock first.
        ASSERT_NO_FATAL_FAILURE(app::testing::WriteHistory(folder, 1));
        EndSeen end;
        std::string flown;
        {
            const AnUnsteadyDisk disk;
            app::testing::NextMission next;
            EndScript script;
            script.window = loop.shell.window;
            script.mission = next.flown.get();
            script.box = row.open;
            ::testing::internal::CaptureStderr();
            end.quit = app::testing::RunScriptedMissionLoop(loop.shell, *next.flown, script, 1.0 / 60.0).quit;
            end.log = ::testing::internal::GetCapturedStderr();
            EXPECT_FALSE(script.gaveUp) << row.box << ": the script gave up in phase " << script.phase;
            flown = script.flown;
            end.note = script.saidAfterClose;
            end.sessionWritten = std::filesystem::exists(files::SessionPath("earth-orbit"));
            end.runWritten = app::testing::RunsInFile(folder).count(flown) == 1;
        }
        EXPECT_EQ(DescribeEnd(row.open, end), row.answer) << "a close in " << row.box;
        // The write left to the disk at the close lands once the disk answers, in this row's home.
        if (row.open == EndBox_Overdue) {
            EXPECT_TRUE(platform::testing::WaitUntil([&] { return app::testing::RunsInFile(folder).count(flown) == 1; },
                                                     platform::testing::kHangSeconds));
        }
        EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0) << row.box << ": a box is still open";
    }
}

// [SECTION] The launcher and the Validation Center: nothing there is work a close would lose

enum ScreenBox { ScreenBox_None = 0, ScreenBox_About };

TEST(CloseInEveryBox, TheLauncherAndTheValidationCenterCloseFromEveryBox) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_close_in_every_box_screens", {"XDG_DOCUMENTS_DIR"});
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(loop.shell));
    auto launcher = std::make_unique<screens::LauncherState>();
    screens::InitLauncherState(*launcher);
    auto launcherScreen = std::make_unique<screens::LauncherScreenState>();
    screens::InitLauncherScreenState(*launcherScreen);
    launcherScreen->currentPage = screens::LauncherPage_Recent;  // the Welcome page's globe is not needed
    validation::ValidationSession session;
    validation::InitValidationSession(session);

    struct Row { const char* screen; BoxRow row; };
    const Row kRows[] = {
        {"the launcher", {"the launcher, no box up", ScreenBox_None, "closes", true}},
        {"the launcher", {"the About box", ScreenBox_About, "closes", true}},
        {"the Validation Center", {"the Validation Center, no box up", ScreenBox_None, "closes", true}},
        {"the Validation Center", {"the About box", ScreenBox_About, "closes", true}},
    };
    for (const Row& r : kRows) {
        const bool isLauncher = std::strcmp(r.screen, "the launcher") == 0;
        ui::AboutBoxState& about = isLauncher ? launcherScreen->about : session.about;
        RowsScript script;
        script.window = loop.shell.window;
        script.rows = {r.row};
        script.open = [&about](int32_t box) { about.requested = box == ScreenBox_About; };
        script.drawn = [](int32_t box) { return box != ScreenBox_About || Drawn(kAboutBox) != nullptr; };
        script.answered = [] { return std::string("the window drew on"); };
        script.putAway = [] {};
        {
            const app::testing::ScriptedFrames<RowsScript> scripted(loop.shell, script);
            if (isLauncher) screens::RunLauncher(loop.shell.window, *launcher, *launcherScreen);
            else validation::RunValidationCenter(loop.shell.window, session);
        }
        script.VisitEnded(glfwWindowShouldClose(loop.shell.window) == GLFW_TRUE ? "closes" : "left the screen open");
        glfwSetWindowShouldClose(loop.shell.window, GLFW_FALSE);
        ExpectRows(script, r.screen);
    }
}

}  // namespace close_in_every_box
