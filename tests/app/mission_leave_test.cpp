// Leaving a mission while its runs are not all in its runs file, on the frame loop itself in a real GL
// window under the test's X server. The window is closed as the engineer closes it (the close button,
// then again on the exit prompt: quit without saving the mission); leaving then lasts frames, the
// window drawing on: a run whose write failed (a read of runs.json under its lock fails, EIO, as a
// network home folder fails one now and then) is written at leaving once the disk is well again; one
// whose write still fails there is put to the engineer before the window goes, its reason whole on the
// prompt (read back from what the prompt drew), with "Try again" (which writes it) and "Leave without
// them" (which leaves it unwritten, by the engineer's word; a close request there is that word too, said
// so, and the window quits); a removal whose write failed is written at
// leaving the same way; and a write that waits for another window's lock says so while the frames go
// on; so does the runs file's opening read, when the mission is left before it landed. The frames are
// driven from inside the loop through a hook the interface library calls at the start of each frame;
// the buttons are pressed with the mouse, as the engineer presses them. Pictures of the prompt are
// written under the build folder for a look.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/mission_loop.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "files/named_runs.h"
#include "files/run_store.h"
#include "files/run_write_beside_frame.h"
#include "files/saved_mission_state.h"
#include "files/whole_file.h"
#include "mission/calendar_text.h"
#include "mission/scenario_description.h"
#include "mission/templates.h"
#include "platform/file_lock.h"
#include "platform/folders.h"
#include "platform/png_writer.h"
#include "tests/app/loop_window.h"
#include "tests/app/runs_window_fixture.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/gl_test_window.h"
#include "tests/ui/drawn_glyphs.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/settings_file.h"
#include "workspace/core/runs_leave_prompt.h"
#include "workspace/core/ui_state.h"
#include "platform/window_thread_mark.h"

using namespace tavrin;

namespace {

constexpr const char* kPromptWindow = "Leaving the Mission###workspace_runs_leave";

// No row here is about the end's bound: a quitting leave is given one no machine outlasts, so that the
// frames a row counts while the disk is slow or locked are never cut short by the wall clock.
struct EndBoundNoMachineOutlasts {
    EndBoundNoMachineOutlasts() { ui::SetExitSaveSeconds(platform::testing::kHangSeconds); }
    ~EndBoundNoMachineOutlasts() { ui::SetExitSaveSeconds(0); }
};

// Every read of a runs file fails while set, as the disk fails it; other files read as they are.
std::atomic<bool> gRunsReadsFail{false};
int FailRunsRead(const char* path) {
    const size_t length = std::strlen(path);
    const bool runs = length >= 9 && std::strcmp(path + length - 9, "runs.json") == 0;
    return runs && gRunsReadsFail.load() ? EIO : 0;
}
struct FailingRunsReads {
    FailingRunsReads() { files::SetWholeFileReadObserver(FailRunsRead); }
    ~FailingRunsReads() {
        files::SetWholeFileReadObserver(nullptr);
        gRunsReadsFail = false;
    }
};

enum LeaveRoad {
    LeaveRoad_RetriedAtLeaving = 0,  // the disk is well again before leaving
    LeaveRoad_TryAgain,              // still failing at leaving; well again before "Try again"
    LeaveRoad_LeaveWithout,          // still failing; "Leave without them"
    LeaveRoad_LockHeld,              // another holder keeps the lock while leaving, then lets it go
    LeaveRoad_RemovalRetried,        // a removal's write failed; the disk is well again before leaving
    LeaveRoad_CloseInFailedBox,      // still failing; a close request while the box says so
};

enum LeavePhase {
    LeavePhase_Fly = 0,        // the flight runs until its clock moved
    LeavePhase_FailedWrite,    // the run was reset with reads failing: its write is on its way
    LeavePhase_CloseOnce,      // the write failed (or, holding the lock, the run flew): the close button
    LeavePhase_CloseAgain,     // the prompt is open: its Discard & Quit
    LeavePhase_Leaving,        // the loop is leaving: the road's own steps
    LeavePhase_Press,          // a button of the prompt is being pressed
    LeavePhase_Closed,         // a close request was made in the failed write's box: the loop ends by itself
};


// What the frames of one loop do and see.
struct LeaveScript {
    GLFWwindow* window = nullptr;
    app::MissionRuntime* mission = nullptr;
    int32_t road = LeaveRoad_RetriedAtLeaving;
    std::string lockPath;              // the runs file's lock, held by the script on the lock road
    int32_t frame = 0;
    int32_t phase = LeavePhase_Fly;
    int32_t phaseFrame = 0;            // the frame the phase began
    std::string failedRun;             // the identity of the run whose write failed (or that flew, holding the lock)
    int32_t lockDescriptor = -1;
    int32_t framesWaiting = 0;         // frames drawn with the prompt up while the write waited for the lock
    int32_t framesPrompted = 0;        // frames drawn with the prompt up, any form
    int32_t framesFailedForm = 0;      // times the failed write's form came up (each answered)
    bool pictured = false;
    const char* pictureDue = nullptr;  // taken once this frame is drawn
    std::string reasonWanted;          // the failed write's sentence, when the failed form was last drawn
    std::string reasonDrawn;           // what the prompt then spelled in the reason's colour
    int32_t pressedAt = 0;
    bool pressed = false;
    bool closedInBox = false;
    bool gaveUp = false;

    static constexpr int32_t kLastFrame = 600;
    static constexpr int32_t kWaitingFrames = 8;

    void Enter(int32_t next) {
        phase = next;
        phaseFrame = frame;
    }
    files::RunsWriter* Writer() const { return mission->runsWriter.get(); }

    // The prompt drawn in the frame just shown.
    ImGuiWindow* PromptShown() const {
        ImGuiWindow* prompt = ImGui::FindWindowByName(kPromptWindow);
        return prompt != nullptr && prompt->WasActive ? prompt : nullptr;
    }
    // The centre of the prompt's button `index` (0 Try again, 1 Leave without them), from its layout.
    static ImVec2 ButtonCentre(const ImGuiWindow& prompt, int32_t index) {
        const ImGuiStyle& style = ImGui::GetStyle();
        const float left = prompt.Pos.x + style.WindowPadding.x;
        const float y = prompt.Pos.y + prompt.Size.y - style.WindowPadding.y - 14.0f;
        return index == 0 ? ImVec2(left + 70.0f, y) : ImVec2(left + 140.0f + style.ItemSpacing.x + 80.0f, y);
    }

    void HoldLock() {
        lockDescriptor = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lockDescriptor, 0) << std::strerror(errno);
        ASSERT_EQ(::flock(lockDescriptor, LOCK_EX), 0) << std::strerror(errno);
    }
    void LetLockGo() {
        if (lockDescriptor >= 0) ::close(lockDescriptor);
        lockDescriptor = -1;
    }

    void Fly() {
        const files::RunStore& runs = mission->runs;
        if (road == LeaveRoad_RemovalRetried) {
            // Nothing is flown: leaving archives no run, and only what failed is written then.
            if (runs.runs.size() != 1) return;  // the history's opening read is still on its way
            failedRun = runs.runs[0].identity;
            gRunsReadsFail = true;
            std::string message;
            ASSERT_TRUE(app::RemoveMissionRun(*mission, 0, message)) << message;
            Enter(LeavePhase_FailedWrite);
            return;
        }
        if (frame == 2) app::SetMissionPaused(*mission, false);
        if (!runs.currentRunFlown || !(runs.currentRun.duration > runs.currentRunStartTime)) return;
        failedRun = runs.currentRun.identity;
        if (road == LeaveRoad_LockHeld) {
            // The script lets the lock go after frames it counts: the write waits for it longer than
            // any machine takes to draw them, rather than the usual ten seconds.
            Writer()->lockWaitSeconds = platform::testing::kHangSeconds;
            HoldLock();
            app::SetMissionPaused(*mission, true);  // the run is archived at leaving, with the lock held
            Enter(LeavePhase_CloseOnce);
            return;
        }
        gRunsReadsFail = true;
        app::ResetMissionRun(*mission);  // F: the run is archived and written beside the frame
        Enter(LeavePhase_FailedWrite);
    }

    void Leaving() {
        ImGuiWindow* prompt = PromptShown();
        if (prompt != nullptr) framesPrompted += 1;
        files::RunsWriter* writer = Writer();
        if (road == LeaveRoad_LockHeld) {
            if (prompt != nullptr && lockDescriptor >= 0 && files::RunsWriteWaitsForLock(*writer)) framesWaiting += 1;
            if (framesWaiting == 2 && !pictured) {
                pictureDue = "waiting_for_lock.png";
                pictured = true;
            }
            if (framesWaiting >= kWaitingFrames) LetLockGo();
        }
        // The failed form: the write landed unwritten, nothing on its way. On a road where it has no
        // place it is counted and answered by leaving, so the expectations say what went wrong.
        // The button let go is taken in the frame after: until then the frame shown is the one before.
        if (pressed && frame <= phaseFrame + 1) return;
        if (prompt == nullptr || files::RunsWriteOnItsWay(*writer) || !writer->unwritten) return;
        framesFailedForm += 1;
        if (!pictured && (road == LeaveRoad_TryAgain || road == LeaveRoad_LeaveWithout)) {
            pictureDue = road == LeaveRoad_TryAgain ? "write_failed_try_again.png" : "write_failed_leave.png";
            pictured = true;
        }
        if (road == LeaveRoad_CloseInFailedBox) {
            glfwSetWindowShouldClose(window, GLFW_TRUE);  // the window's close button, the box up
            closedInBox = true;
            Enter(LeavePhase_Closed);
            return;
        }
        if (PressingTryAgain()) gRunsReadsFail = false;  // the disk is well again
        Enter(LeavePhase_Press);
    }
    // "Try again" once on its road; any other time "Leave without them".
    bool PressingTryAgain() const { return road == LeaveRoad_TryAgain && !pressed; }

    // The mouse goes over the button until the frame draws it hovered (the pointer's own motion may
    // come in between); then it is pressed, and let go the frame after.
    void Press() {
        ImGuiWindow* prompt = PromptShown();
        const char* label = PressingTryAgain() ? workspace::kRunsLeaveTryAgain : workspace::kRunsLeaveWithout;
        if (pressedAt > 0) {
            ImGui::GetIO().AddMouseButtonEvent(0, false);
            pressed = true;
            pressedAt = 0;
            Enter(LeavePhase_Leaving);
            return;
        }
        ASSERT_NE(prompt, nullptr) << "the prompt went before its button was pressed";
        if (ImGui::GetCurrentContext()->HoveredIdPreviousFrame == ImHashStr(label, 0, prompt->ID)) {
            ImGui::GetIO().AddMouseButtonEvent(0, true);
            pressedAt = frame;
            return;
        }
        ASSERT_LT(frame, phaseFrame + 30) << "the mouse never came over \"" << label << "\"";
        const ImVec2 at = ButtonCentre(*prompt, PressingTryAgain() ? 0 : 1);
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
    }

    void OnFrame() {
        frame += 1;
        switch (phase) {
        case LeavePhase_Fly: Fly(); break;
        case LeavePhase_FailedWrite:
            if (!files::RunsWriteOnItsWay(*Writer()) && Writer()->unwritten) {
                // Well again before leaving.
                if (road == LeaveRoad_RetriedAtLeaving || road == LeaveRoad_RemovalRetried) gRunsReadsFail = false;
                Enter(LeavePhase_CloseOnce);
            }
            break;
        case LeavePhase_CloseOnce:
            glfwSetWindowShouldClose(window, GLFW_TRUE);
            Enter(LeavePhase_CloseAgain);
            break;
        case LeavePhase_CloseAgain:  // the prompt the close opened: Discard & Quit
            if (frame >= phaseFrame + 3 && app::testing::QuitUnsavedOnItsQuestion()) Enter(LeavePhase_Leaving);
            break;
        case LeavePhase_Leaving: Leaving(); break;
        case LeavePhase_Press: Press(); break;
        default: break;
        }
        if (frame >= kLastFrame && !gaveUp) {
            gaveUp = true;
            LetLockGo();
            gRunsReadsFail = false;
        }
        // A prompt nobody answers would keep the loop, and the test, running for ever.
        if (frame >= kLastFrame * 2) {
            ADD_FAILURE() << "the mission was never left (phase " << phase << ")";
            std::abort();
        }
    }
};

// What the prompt drawn in the frame just rendered spells in `colour` (its own font at its size, in
// drawing order; a space draws no glyph).
std::string SpelledInPrompt(ImU32 colour) {
    const ImGuiWindow* prompt = ImGui::FindWindowByName(kPromptWindow);
    if (prompt == nullptr || !prompt->WasActive) return std::string();
    // The letters already baked: reading bakes none (tests/ui/drawn_glyphs.h).
    const std::map<std::pair<float, float>, char> byPicture =
        tavrin::testing::LettersByPicture(ImGui::GetIO().FontDefault, prompt->FontRefSize);
    std::string spelled;
    for (const tavrin::testing::DrawnGlyph& glyph : tavrin::testing::DrawnGlyphs(prompt->DrawList))
        if (const auto found = byPicture.find({glyph.uv0.x, glyph.uv0.y});
            glyph.colour == colour && !glyph.stale && found != byPicture.end())
            spelled += found->second;
    return spelled;
}

void CallScript(ImGuiContext*, ImGuiContextHook* hook) {
    const tavrin::platform::TestCodeOnWindowThread test;  // the test's own script, inside the frame
    static_cast<LeaveScript*>(hook->UserData)->OnFrame();
}
void CallPicture(ImGuiContext*, ImGuiContextHook* hook) {
    const tavrin::platform::TestCodeOnWindowThread test;  // the test's own script, inside the frame
    LeaveScript& script = *static_cast<LeaveScript*>(hook->UserData);
    // The failed write's form as drawn: the reason is read back from the prompt's glyphs.
    const files::RunsWriter* writer = script.mission->runsWriter.get();
    if (script.PromptShown() != nullptr && writer != nullptr && writer->unwritten && !files::RunsWriteOnItsWay(*writer)) {
        script.reasonWanted = writer->unwrittenWhy;
        script.reasonDrawn = SpelledInPrompt(ui::ToU32Color(ui::WarningColor(1.0f)));
    }
    if (script.pictureDue == nullptr) return;
    app::testing::PictureInterface(script.window, "mission_leave_pictures", script.pictureDue);
    script.pictureDue = nullptr;
}

TEST(MissionLeave, RunsNotYetWrittenAreWrittenBeforeTheMissionIsLeftOrLeftByTheEngineersWord) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_mission_leave", {"XDG_DOCUMENTS_DIR"});
    app::testing::LoopWindow& shell = loop.shell;
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell));
    const FailingRunsReads failing;
    const EndBoundNoMachineOutlasts endBound;
    // The mouse is the script's alone: other programs on the X server move its pointer and focus.
    const app::testing::ScriptedPointer pointer(shell.window);
    ASSERT_TRUE(pointer.enter != nullptr);
    pointer.enter(shell.window, GLFW_TRUE);

    struct Case {
        const char* name;
        int32_t road;
        bool runInFile;   // the run whose write failed (or waited, or was removed) is in runs.json once the window is gone
        size_t runs;      // runs in runs.json then
    };
    const Case kCases[] = {
        {"the disk is well again at leaving: the leave writes the run", LeaveRoad_RetriedAtLeaving, true, 2},
        {"still failing at leaving: the prompt, then Try again writes it", LeaveRoad_TryAgain, true, 2},
        {"still failing at leaving: Leave without them", LeaveRoad_LeaveWithout, false, 1},
        {"another holder keeps the lock: the window waits, drawing", LeaveRoad_LockHeld, true, 2},
        {"a removal whose write failed is written at leaving", LeaveRoad_RemovalRetried, false, 0},
        {"still failing at leaving: a close request in the box leaves without them", LeaveRoad_CloseInFailedBox, false, 1}};
    for (const Case& c : kCases) {
        app::testing::NextMission next;
        const std::string folder = files::RunsPath(app::MissionRunsKey(*next.flown).c_str());
        std::filesystem::remove_all(folder);
        // A history is there: each write reads it again under the lock first (the read that fails).
        ASSERT_NO_FATAL_FAILURE(app::testing::WriteHistory(folder, 1));
        files::SavedMissionHolder saved;
        LeaveScript script;
        script.window = shell.window;
        script.mission = next.flown.get();
        script.road = c.road;
        script.lockPath = platform::LockPathFor(folder + "/runs.json");
        ImGuiContextHook hook{};
        hook.Type = ImGuiContextHookType_NewFramePost;
        hook.Callback = CallScript;
        hook.UserData = &script;
        const ImGuiID hookId = ImGui::AddContextHook(shell.context, &hook);
        ImGuiContextHook pictureHook{};
        pictureHook.Type = ImGuiContextHookType_RenderPost;
        pictureHook.Callback = CallPicture;
        pictureHook.UserData = &script;
        const ImGuiID pictureHookId = ImGui::AddContextHook(shell.context, &pictureHook);
        ::testing::internal::CaptureStderr();
        const app::MissionLoopResult left = app::testing::RunMissionLoopOnExactFrames(shell, *next.flown, saved, 1.0 / 60.0);
        const std::string log = ::testing::internal::GetCapturedStderr();
        ImGui::RemoveContextHook(shell.context, hookId);
        ImGui::RemoveContextHook(shell.context, pictureHookId);
        glfwSetWindowShouldClose(shell.window, GLFW_FALSE);
        script.LetLockGo();
        gRunsReadsFail = false;

        EXPECT_FALSE(script.gaveUp) << c.name << ": the loop ran on past any sane end (phase " << script.phase << ")";
        EXPECT_TRUE(left.quit) << c.name;
        ASSERT_FALSE(script.failedRun.empty()) << c.name;
        EXPECT_EQ(app::testing::RunsInFile(folder).count(script.failedRun), c.runInFile ? 1u : 0u) << c.name << "\n" << log;
        EXPECT_EQ(app::testing::RunsInFile(folder).size(), c.runs) << c.name;
        switch (c.road) {
        case LeaveRoad_RetriedAtLeaving:
        case LeaveRoad_RemovalRetried:
            EXPECT_EQ(script.framesFailedForm, 0) << c.name;
            break;
        case LeaveRoad_TryAgain:
            EXPECT_EQ(script.framesFailedForm, 1) << c.name << ": the failed write was put to the engineer, once";
            EXPECT_TRUE(script.pressed) << c.name;
            ASSERT_NE(script.reasonWanted.find("could not be read"), std::string::npos) << c.name << script.reasonWanted;
            EXPECT_EQ(script.reasonDrawn, tavrin::testing::WithoutSpaces(script.reasonWanted))
                << c.name << ": the prompt shows the failed write's reason whole";
            break;
        case LeaveRoad_LeaveWithout:
            EXPECT_GE(script.framesFailedForm, 1) << c.name;
            EXPECT_TRUE(script.pressed) << c.name;
            ASSERT_FALSE(script.reasonWanted.empty()) << c.name;
            EXPECT_EQ(script.reasonDrawn, tavrin::testing::WithoutSpaces(script.reasonWanted))
                << c.name << ": the prompt shows the failed write's reason whole";
            EXPECT_NE(log.find("was left without the runs its runs file lacks."), std::string::npos) << c.name << log;
            break;
        case LeaveRoad_CloseInFailedBox:
            // Answered as the engineer's word to go without them, said so, and the window quits.
            EXPECT_GE(script.framesFailedForm, 1) << c.name;
            EXPECT_TRUE(script.closedInBox) << c.name;
            EXPECT_FALSE(script.pressed) << c.name;
            EXPECT_NE(log.find("was left without the runs its runs file lacks."), std::string::npos) << c.name << log;
            break;
        case LeaveRoad_LockHeld:
            // The frames went on while the write waited, the prompt up all along, until the script let
            // the lock go.
            EXPECT_GE(script.framesWaiting, LeaveScript::kWaitingFrames) << c.name;
            EXPECT_EQ(script.framesFailedForm, 0) << c.name;
            EXPECT_EQ(log.find("Could not write the mission's runs"), std::string::npos) << c.name << log;
            break;
        default: break;
        }
        // A modal left open would keep blocking the windows of the screen that comes next.
        EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0) << c.name << ": a popup is still open";
    }
}

// The frames of a mission left at once, its opening read of the runs waiting for the lock the test
// holds: the window is closed as the engineer closes it, and the lock let go once the leave has drawn
// enough frames with the prompt up while the read waited.
struct OpeningReadScript {
    GLFWwindow* window = nullptr;
    app::MissionRuntime* mission = nullptr;
    int32_t lockDescriptor = -1;
    int32_t frame = 0;
    int32_t framesWaiting = 0;  // frames drawn with the prompt up while the read waited for the lock
    const char* pictureDue = nullptr;

    bool quitAsked = false;
    // The read is given far longer than these frames take, however slow the machine (see the test).
    static constexpr int32_t kWaitingFrames = 8;

    void LetLockGo() {
        if (lockDescriptor >= 0) ::close(lockDescriptor);
        lockDescriptor = -1;
    }
    void OnFrame() {
        frame += 1;
        if (frame == 1) glfwSetWindowShouldClose(window, GLFW_TRUE);
        // Then Discard & Quit on the exit prompt, once it is drawn.
        if (frame >= 4 && !quitAsked) quitAsked = app::testing::QuitUnsavedOnItsQuestion();
        ImGuiWindow* prompt = ImGui::FindWindowByName(kPromptWindow);
        if (prompt != nullptr && prompt->WasActive && lockDescriptor >= 0 && mission->runsRead &&
            mission->runsReadWaitsForLock->load()) {
            framesWaiting += 1;
            if (framesWaiting == 2) pictureDue = "opening_read_waiting_for_lock.png";
        }
        if (framesWaiting >= kWaitingFrames) LetLockGo();
        if (frame >= 2000) {
            ADD_FAILURE() << "the mission was never left";
            std::abort();
        }
    }
};

// A composed mission whose runs an earlier version kept under its name: its opening read moves them to
// its own runs file under that file's lock, which another window (the test) holds. Left at once, the
// window keeps drawing and says it waits for the other window; once the lock is let go the read moves
// the runs, is taken in, and only then is the mission left.
TEST(MissionLeave, AnOpeningReadWaitingForAnotherWindowsLockIsWaitedForWhileTheWindowDraws) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_mission_leave_opening_read", {"XDG_DOCUMENTS_DIR"});
    app::testing::LoopWindow& shell = loop.shell;
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell));

    app::testing::NextMission next;
    app::MissionRuntime& mission = *next.flown;
    mission.missionId = mission::kCustomScenarioId;
    std::snprintf(next.description.scenarioName, sizeof next.description.scenarioName, "%s", "Relay Leave");
    mission.scenarioFile = (platform::DocumentsFolder(platform::kScenariosFolder) / "Relay Leave.json").string();
    const std::string named = files::NamedRunsFolder(next.description.scenarioName);
    ASSERT_FALSE(named.empty());
    ASSERT_NO_FATAL_FAILURE(app::testing::WriteHistory(named, 3));
    const std::map<std::string, int32_t> kept = app::testing::RunsInFile(named);
    ASSERT_EQ(kept.size(), 3u);
    const std::string own = files::RunsPath(app::MissionRunsKey(mission).c_str());
    std::filesystem::create_directories(own);

    // The lock is let go after a few frames; the read waits for it well past the mission's first frames
    // (its textures loaded) and the leave's, on any machine, rather than the usual ten seconds; and so
    // does the quitting leave, rather than the end's thirty.
    mission.runsReadLockWaitSeconds = platform::testing::kHangSeconds;
    const EndBoundNoMachineOutlasts endBound;
    OpeningReadScript script;
    script.window = shell.window;
    script.mission = &mission;
    script.lockDescriptor = ::open(platform::LockPathFor(own + "/runs.json").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(script.lockDescriptor, 0) << std::strerror(errno);
    ASSERT_EQ(::flock(script.lockDescriptor, LOCK_EX), 0) << std::strerror(errno);
    ImGuiContextHook hook{};
    hook.Type = ImGuiContextHookType_NewFramePost;
    hook.Callback = [](ImGuiContext*, ImGuiContextHook* h) {
        const tavrin::platform::TestCodeOnWindowThread test;  // the test's own script, inside the frame
        static_cast<OpeningReadScript*>(h->UserData)->OnFrame();
    };
    hook.UserData = &script;
    const ImGuiID hookId = ImGui::AddContextHook(shell.context, &hook);
    ImGuiContextHook pictureHook{};
    pictureHook.Type = ImGuiContextHookType_RenderPost;
    pictureHook.Callback = [](ImGuiContext*, ImGuiContextHook* h) {
        const tavrin::platform::TestCodeOnWindowThread test;  // the test's own script, inside the frame
        OpeningReadScript& s = *static_cast<OpeningReadScript*>(h->UserData);
        if (s.pictureDue == nullptr) return;
        app::testing::PictureInterface(s.window, "mission_leave_pictures", s.pictureDue);
        s.pictureDue = nullptr;
    };
    pictureHook.UserData = &script;
    const ImGuiID pictureHookId = ImGui::AddContextHook(shell.context, &pictureHook);
    files::SavedMissionHolder saved;
    ::testing::internal::CaptureStderr();
    const app::MissionLoopResult left = app::testing::RunMissionLoopOnExactFrames(shell, mission, saved, 1.0 / 60.0);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ImGui::RemoveContextHook(shell.context, hookId);
    ImGui::RemoveContextHook(shell.context, pictureHookId);
    glfwSetWindowShouldClose(shell.window, GLFW_FALSE);
    const bool lockStillHeld = script.lockDescriptor >= 0;
    script.LetLockGo();

    EXPECT_TRUE(left.quit);
    ASSERT_EQ(log.find("until the lock can be taken"), std::string::npos)
        << "the read stopped waiting for the lock before the leave's frames were drawn (frames this slow do not "
           "show the wait)\n" << log;
    EXPECT_FALSE(lockStillHeld) << "the mission was left while its opening read still waited for the lock";
    EXPECT_GE(script.framesWaiting, OpeningReadScript::kWaitingFrames);
    EXPECT_TRUE(mission.runsRead == nullptr) << "the opening read was still on its way when the mission was left";
    // The runs kept under the name moved to the mission's own runs file, and the store took them in.
    EXPECT_EQ(app::testing::RunsInFile(own), kept);
    EXPECT_TRUE(app::testing::RunsInFile(named).empty());
    EXPECT_EQ(mission.runs.runs.size(), kept.size());
    EXPECT_EQ(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0) << "a popup is still open";
}

}  // namespace
