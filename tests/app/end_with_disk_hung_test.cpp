// The window's end with a disk that never finishes a flush (a network home folder whose server went
// away): every flush of the program's saves is held until the test lets it go. On each road the
// engineer takes out of a mission (Save & Quit; Save & Exit; Discard & Quit with runs still to write;
// Discard & Exit with runs still to write) the mission's own frame loop runs on a real GL window under
// the test's X server, the exit prompt answered with the mouse: the window draws on while the disk
// hangs; a quitting window ends once the end's bound (shortened here through its seam) has passed and
// says what may not be kept; a window leaving for the launcher is not left while it is still being
// written, says the disk has not finished and what quitting may not keep, and quits on the engineer's
// word or on a close request; and the files there before are whole afterwards, the held flushes still
// held when the window ended. So too when it is the runs file's opening read that never comes back
// (its open hangs, and so does every write's read of the same file): the read is left to its thread,
// the mission goes without waiting for it, and the end says what that means for the runs.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "app/mission_leave.h"
#include "app/mission_loop.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "engine/core/text_field.h"
#include "files/run_store.h"
#include "files/session_path.h"
#include "files/whole_file.h"
#include "platform/atomic_target.h"
#include "tests/app/loop_window.h"
#include "tests/app/runs_window_fixture.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/ui/drawn_glyphs.h"
#include "ui/settings_file.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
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

// Every flush of a save waits here while `g_hold` is set (the disk hangs), and every read of a runs
// file while `g_holdRunsReads` is, for a minute at most, so a frame (or a teardown) that waited for one
// would end the wait and be seen; `g_heldNow` counts the saves and reads waiting.
std::mutex g_lock;
std::condition_variable g_changed;
bool g_hold = false;
bool g_holdRunsReads = false;
std::atomic<int> g_heldNow{0};
std::atomic<bool> g_flushGaveUp{false};
void WaitWhileHeld(std::unique_lock<std::mutex>& hold, const bool& held) {
    g_heldNow += 1;
    if (!g_changed.wait_for(hold, std::chrono::seconds(60), [&held] { return !held; })) g_flushGaveUp = true;
    g_heldNow -= 1;
}
int HoldEveryFlush(const std::string&, int error) {
    std::unique_lock<std::mutex> hold(g_lock);
    if (g_hold) WaitWhileHeld(hold, g_hold);
    return error;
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
        platform::SetFileSyncObserver(HoldEveryFlush);
        files::SetWholeFileReadObserver(HoldRunsReads);
    }
    ~HungDisk() {
        HoldFlushes(false);
        // The writes and reads left on their way finish now; none of them may outlive the observers.
        WaitUntil([] { return g_heldNow.load() == 0; }, kHangSeconds);
        platform::SetFileSyncObserver(nullptr);
        files::SetWholeFileReadObserver(nullptr);
    }
};

enum Road { Road_SaveAndQuit = 0, Road_SaveAndExit, Road_DiscardAndQuitWithRuns, Road_DiscardAndExitWithRuns };

enum Phase { Phase_Fly = 0, Phase_Ask, Phase_Click, Phase_Leaving, Phase_Press };

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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
    bool runsReadHung = false;          // the runs file's opening read never comes back (nor flushes hang)
    int32_t frame = 0, phase = Phase_Fly, phaseFrame = 0;
    bool holding = false;               // the disk holds every flush
    int32_t restarts = 0;               // runs archived by F while flying (their writes hang)
    int32_t framesLeaving = 0;          // frames drawn after the click, the disk hung
    int32_t pressedAt = 0;
    bool overdueSeen = false;           // the box offered to quit without waiting
    bool closeAsked = false;
    std::string warningDrawn;           // what the box said in the warning colour, once overdue
    bool gaveUp = false;
    static constexpr int32_t kLastFrame = 3000;
    static constexpr int32_t kHoldFrom = 10;

    bool Saving() const { return road == Road_SaveAndQuit || road == Road_SaveAndExit; }
    bool Quitting() const { return road == Road_SaveAndQuit || road == Road_DiscardAndQuitWithRuns; }
    void Enter(int32_t next) {
        phase = next;
        phaseFrame = frame;
    }
    static ImGuiWindow* Shown(const char* name) {
        ImGuiWindow* window = ImGui::FindWindowByName(name);
        return window != nullptr && window->WasActive ? window : nullptr;
    }
    // The centre of a button of the last row of `window`: `left` pixels in, `width` wide.
    static ImVec2 RowButton(const ImGuiWindow& window, float left, float width) {
        const ImGuiStyle& style = ImGui::GetStyle();
        return ImVec2(window.Pos.x + style.WindowPadding.x + left + width * 0.5f,
                      window.Pos.y + window.Size.y - style.WindowPadding.y - 14.0f);
    }
    // The mouse goes over the button until the frame draws it hovered; then it is pressed, and let go
    // the frame after. True once let go.
    bool Press(const ImGuiWindow& window, const char* label, ImVec2 at) {
        ImGuiIO& io = ImGui::GetIO();
        if (pressedAt > 0) {
            io.AddMouseButtonEvent(0, false);
            pressedAt = 0;
            return true;
        }
        if (ImGui::GetCurrentContext()->HoveredIdPreviousFrame == ImHashStr(label, 0, window.ID)) {
            io.AddMouseButtonEvent(0, true);
            pressedAt = frame;
            return false;
        }
        io.AddMousePosEvent(at.x, at.y);
        return false;
    }

    void Fly() {
        const files::RunStore& runs = mission->runs;
        if (!holding) {
            // The runs' opening read is taken in first, so the runs are numbered after the history's.
            if (frame < kHoldFrom || (mission->runsRead && !runsReadHung)) return;
            if (!runsReadHung) HoldFlushes(true);  // from here on the disk never finishes a flush
            holding = true;
            app::SetMissionPaused(*mission, false);
            return;
        }
        if (!runs.currentRunFlown || !(runs.currentRun.duration > runs.currentRunStartTime)) return;
        // With runs to write: F archives the run flown, whose write hangs; the next run flies on.
        if (!Saving() && restarts == 0) {
            app::ResetMissionRun(*mission);
            app::SetMissionPaused(*mission, false);
            restarts += 1;
            return;
        }
        app::SetMissionPaused(*mission, true);
        Enter(Phase_Ask);
    }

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
        if (prompt == nullptr) return;
        const bool save = Saving();
        const char* label = save ? workspace::ExitPromptSaveLabel(Quitting()) : workspace::ExitPromptDiscardLabel(Quitting());
        const ImVec2 at = save ? RowButton(*prompt, 0.0f, 140.0f)
                               : RowButton(*prompt, 140.0f + ImGui::GetStyle().ItemSpacing.x, 140.0f);
        if (Press(*prompt, label, at)) Enter(Phase_Leaving);
    }

    void Leaving() {
        framesLeaving += 1;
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

    void OnFrameStart() {
        frame += 1;
        switch (phase) {
        case Phase_Fly: Fly(); break;
        case Phase_Ask: Ask(); break;
        case Phase_Click: Click(); break;
        case Phase_Leaving: Leaving(); break;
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
        if (!overdueSeen || !warningDrawn.empty()) return;
        warningDrawn = tavrin::testing::SpelledInWindows("Leaving the Mission", ui::ToU32Color(ui::WarningColor(1.0f)));
    }
};

TEST(EndWithDiskHung, EveryRoadOutOfTheMissionEndsOrOffersToQuitAndKeepsTheFilesThereBefore) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_end_disk_hung", {"XDG_DOCUMENTS_DIR"});
    app::testing::LoopWindow& shell = loop.shell;
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell));
    const app::testing::ScriptedPointer pointer(shell.window);
    ASSERT_TRUE(pointer.enter != nullptr);
    pointer.enter(shell.window, GLFW_TRUE);
    // The end's bound, shortened for this test alone (also when an assertion ends it early).
    struct ShortBound {
        ShortBound() { ui::SetExitSaveSeconds(kBoundSeconds); }
        ~ShortBound() { ui::SetExitSaveSeconds(0); }
    } shortBound;

    struct Case {
        const char* name;
        int32_t road;
        bool runsReadHung;    // else every flush hangs
        const char* notKept;  // what the end says may not be kept
    };
    constexpr const char* kReadNotBack =
        "The runs of this visit to the mission \"earth-orbit\" were not written: the runs file's opening read had "
        "not come back after";
    const Case kCases[] = {
        {"Save & Quit", Road_SaveAndQuit, false, "The mission saved with its state as"},
        {"Save & Exit", Road_SaveAndExit, false, "The mission saved with its state as"},
        {"Discard & Quit with runs to write", Road_DiscardAndQuitWithRuns, false, "Runs 2 and 3 of the mission \"earth-orbit\""},
        {"Discard & Exit with runs to write", Road_DiscardAndExitWithRuns, false, "Runs 2 and 3 of the mission \"earth-orbit\""},
        {"Save & Quit, the runs file's opening read hung", Road_SaveAndQuit, true, kReadNotBack},
        {"Discard & Quit, the runs file's opening read hung", Road_DiscardAndQuitWithRuns, true, kReadNotBack},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A home of the case's own: the writes a case leaves on their way land there, later.
        const std::filesystem::path home = loop.home.Path() / std::to_string(&c - kCases);
        std::filesystem::create_directories(home);
        platform::testing::ScopedEnvironment environment;
        environment.Set("HOME", home.string());
        // The history is there before the mission opens: its opening read finds it.
        const std::string folder = files::RunsPath("earth-orbit");
        ASSERT_NO_FATAL_FAILURE(app::testing::WriteHistory(folder, 1));
        const std::string runsBefore = ReadAll(std::filesystem::path(folder) / "runs.json");
        std::optional<HungDisk> disk;
        disk.emplace();
        if (c.runsReadHung) HoldRunsReadsFromNow();
        app::testing::NextMission next;
        ASSERT_EQ(app::MissionRunsKey(*next.flown), "earth-orbit");
        const std::string session = files::SessionPath("earth-orbit");
        std::filesystem::create_directories(std::filesystem::path(session).parent_path());
        std::ofstream(session, std::ios::binary) << "{\"the session saved before\": true}\n";
        const std::string sessionBefore = ReadAll(session);

        EndScript script;
        script.window = shell.window;
        script.mission = next.flown.get();
        script.road = c.road;
        script.runsReadHung = c.runsReadHung;
        app::MissionLoopResult left{};
        std::string log;
        {
            ::testing::internal::CaptureStderr();
            left = app::testing::RunScriptedMissionLoop(shell, *next.flown, script, 1.0 / 60.0);
            log = ::testing::internal::GetCapturedStderr();
            // The mission goes as the program lets it go after its loop: nothing of it waits for the disk.
            next.flown.reset();
            // The window ended while the disk still held the flushes: it never waited for them.
            EXPECT_GT(g_heldNow.load(), 0) << "no flush (or read) was held when the window ended";
            EXPECT_FALSE(script.gaveUp) << "the window did not end until the disk came back";
            EXPECT_FALSE(g_flushGaveUp.load()) << "a flush was held a minute: something waited for it";
            // The files there before are whole, what was on its way not landed. (A save whose flushes
            // do not hang may land meanwhile, whole.)
            if (!c.runsReadHung) {
                EXPECT_EQ(ReadAll(session), sessionBefore);
            }
            EXPECT_EQ(ReadAll(std::filesystem::path(folder) / "runs.json"), runsBefore);
        }
        disk.reset();
        // The writes left on their way land in the case's own home once the disk lets them go.
        EXPECT_TRUE(WaitUntil([&] { return !WriteUnfinishedUnder(home); }, kHangSeconds));
        EXPECT_TRUE(left.quit);
        EXPECT_GE(script.framesLeaving, 3) << "the window drew on while the disk hung";
        if (script.Quitting()) {
            // Ended by the bound, said where no window remains.
            EXPECT_NE(log.find("Tavrin closed before the disk finished."), std::string::npos) << log;
            EXPECT_NE(log.find(c.notKept), std::string::npos) << log;
            EXPECT_NE(log.find("stands."), std::string::npos) << log;
            if (script.Saving() && !c.runsReadHung) {
                EXPECT_NE(log.find(engine::core::QuotedForSentence(session)), std::string::npos) << log;
            }
        } else {
            EXPECT_TRUE(script.overdueSeen) << "the box offered to quit without waiting";
            EXPECT_NE(script.warningDrawn.find(tavrin::testing::WithoutSpaces(c.notKept)), std::string::npos)
                << "the box said what may not be kept: " << script.warningDrawn;
            EXPECT_EQ(script.closeAsked, c.road == Road_DiscardAndExitWithRuns);
        }
        // A modal left open would keep blocking the windows of the screen that comes next.
        EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0) << "a popup is still open";
        // The button pressed last may have ended the loop before it was let go.
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        ImGui::GetIO().AddMousePosEvent(-FLT_MAX, -FLT_MAX);
    }
}

}  // namespace
