// CONTINUE MISSION of a composed mission whose scenario file beside the session was replaced: the
// scenario passes the same gate as CREATE MISSION, and the saved state goes back only into the
// mission of the bodies it was saved from. And CONTINUE MISSION on the shell's real window under the
// test's X server, the screen flow and the mission's frame loop run as RunApplication runs them, while
// the disk holds the Sessions folder: the click is taken once the look at the saved state lands, never
// as a fresh start in its place, and the session is read beside the frame.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/as_left.h"
#include "app/host_operations.h"
#include "app/mission_runtime.h"
#include "app/own_folders_sweep.h"
#include "app/saved_mission.h"
#include "app/screen_flow.h"
#include "files/saved_mission_state.h"
#include "files/scenario_file.h"
#include "files/session_file.h"
#include "files/session_path.h"
#include "engine/ephemeris/calendar_time.h"
#include "mission/catalog.h"
#include "mission/templates.h"
#include "platform/folders.h"
#include "platform/window_thread_mark.h"
#include "screens/launcher/launcher.h"
#include "screens/launcher/launcher_window.h"
#include "screens/recent/recent_missions.h"
#include "tests/app/composed_missions.h"
#include "tests/app/file_bytes.h"
#include "tests/app/loop_window.h"
#include "tests/app/no_keys.h"
#include "tests/app/settings_road_fixture.h"
#include "tests/platform/bounded_wait.h"
#include "tests/ui/drawn_glyphs.h"
#include "tests/window_thread/window_thread_watch.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "workspace/core/exit_prompt.h"

using namespace tavrin;
using app::testing::BuildComposedMission;
using app::testing::ComposeRelay;
using app::testing::OwnHome;
using app::testing::SaveFlownRelay;

namespace {

using tavrin::app::testing::kNoKeys;
using tavrin::app::testing::ReadAll;

// The mission clock a session file holds (the time it resumes at, "elapsedSeconds"); NaN when the file
// does not read.
double SessionClock(const std::string& path) {
    files::SavedMissionState state;
    files::InitSavedMissionState(state);
    std::string message;
    if (!files::ReadSession(path.c_str(), state, message)) return std::nan("");
    double time = 0.0;
    std::memcpy(&time, state.engine.clock, sizeof time);
    return time;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// One change to the Relay Test scenario, written over the file beside the session as another window
// or program may leave it.
struct ReplacedScenario {
    const char* name;
    void (*change)(mission::ScenarioDescription&);
    const char* openNotice;    // CONTINUE refuses with it; null: the mission is built
    const char* craftName;     // the craft's name in the built mission
    const char* screenNotice;  // the workspace's notice after the take-up; null: the state is restored
};

const ReplacedScenario kReplaced[] = {
    {"as saved", [](mission::ScenarioDescription&) {}, nullptr, "VQ Crew Capsule", nullptr},
    // The layout of the engine records is the same, the bodies are not: the state of a low Earth
    // orbit about a body of the Moon's mass would fall away at once.
    {"the Earth replaced by a Moon named Earth",
     [](mission::ScenarioDescription& d) {
         mission::ScenarioBody moon = mission::MakeScenarioBody(*mission::FindCatalogEntry("moon"), d);
         moon.parentIndex = -1;
         std::strcpy(moon.name, "Earth");
         d.bodies[0] = moon;
     },
     nullptr, "VQ Crew Capsule",
     "The saved state does not fit this mission (it was saved from a mission of other bodies); the mission "
     "started afresh."},
    {"the craft renamed",
     [](mission::ScenarioDescription& d) { std::strcpy(d.bodies[1].name, "Relay 2"); }, nullptr, "Relay 2",
     "The saved state does not fit this mission (it was saved from a mission of other bodies); the mission "
     "started afresh."},
    // What CREATE MISSION does to a scenario, CONTINUE does too: a second body of one name is renamed
    // (and the state, saved about bodies of other names, is not put back).
    {"the craft named as the Earth", [](mission::ScenarioDescription& d) { std::strcpy(d.bodies[1].name, "Earth"); },
     nullptr, "Earth 2",
     "The saved state does not fit this mission (it was saved from a mission of other bodies); the mission "
     "started afresh."},
    {"no body without a parent",
     [](mission::ScenarioDescription& d) {
         d.bodies[0].parentIndex = 1;
         d.bodies[1].parentIndex = 0;
         d.bodies[1].useOrbitPlacement = false;
     },
     "The saved mission could not be read: The file holds a value no mission can fly. Body 1 (\"Earth\") cannot be "
     "flown: its parents run in a circle.",
     nullptr, nullptr},
    {"the craft as the root",
     [](mission::ScenarioDescription& d) {
         d.bodies[0].parentIndex = 1;
         d.bodies[1].parentIndex = -1;
     },
     "The saved mission could not be built: Add at least one Celestial body with no parent first.", nullptr,
     nullptr},
};

}  // namespace

// Each replaced scenario through CONTINUE MISSION and the take-up in the started mission. The session
// file is never rewritten on the way.
TEST(ContinueRoad, ReplacedScenarioPassesTheGateAndTakesNoStateOfOtherBodies) {
    OwnHome home{"tavrin_continue_road"};
    const std::string session = SaveFlownRelay("continue-road");
    files::SavedMissionState saved;
    files::InitSavedMissionState(saved);
    std::string message;
    ASSERT_TRUE(files::ReadSession(session.c_str(), saved, message)) << message;
    ASSERT_EQ(saved.scenarioDigest.size(), 64u);
    const double savedTime = SessionClock(session);
    ASSERT_GT(savedTime, 0.5);

    for (const ReplacedScenario& c : kReplaced) {
        mission::ScenarioDescription replaced;
        ComposeRelay(replaced);
        c.change(replaced);
        WriteText(saved.composerFile, files::WriteScenarioJson(replaced));
        const std::string before = ReadAll(session);

        mission::ScenarioDescription description;
        mission::InitScenarioDescription(description);
        files::SavedMissionHolder holder;
        engine::scene::SimulationScene scene;
        std::string notice;
        const bool opened = app::OpenSavedMission(files::ReadSavedMission(session), description, holder, scene, notice);
        EXPECT_EQ(opened, c.openNotice == nullptr) << c.name << ": " << notice;
        if (!opened) {
            EXPECT_EQ(notice, c.openNotice) << c.name;
            EXPECT_FALSE(holder) << c.name;
            EXPECT_EQ(ReadAll(session), before) << c.name;
            continue;
        }
        ASSERT_EQ(description.bodies.size(), 2u) << c.name;
        EXPECT_STREQ(description.bodies[1].name, c.craftName) << c.name;
        auto resumed = app::StartMission(scene, &description);
        const bool restored = app::RestoreSavedState(*resumed, holder);
        EXPECT_EQ(restored, c.screenNotice == nullptr) << c.name;
        EXPECT_STREQ(resumed->ui->stopReason, c.screenNotice ? c.screenNotice : "") << c.name;
        EXPECT_EQ(resumed->scene.world.settings.time, restored ? savedTime : 0.0) << c.name;
        EXPECT_FALSE(holder) << c.name;
        EXPECT_EQ(ReadAll(session), before) << c.name << ": the session file is kept as it was";
    }
}

// A session written before the digest was kept is taken up as it always was, by its layout.
TEST(ContinueRoad, SessionWithoutADigestIsTakenUpAsBefore) {
    OwnHome home{"tavrin_continue_undigested"};
    const std::string session = SaveFlownRelay("continue-undigested");
    files::SavedMissionState saved;
    files::InitSavedMissionState(saved);
    std::string message;
    ASSERT_TRUE(files::ReadSession(session.c_str(), saved, message)) << message;
    saved.scenarioDigest.clear();
    std::string text = files::BuildSessionText(saved);
    const size_t line = text.find("  \"scenarioDigest\": ");
    ASSERT_NE(line, std::string::npos);
    text.erase(line, text.find('\n', line) + 1 - line);
    WriteText(session, text);

    mission::ScenarioDescription description;
    mission::InitScenarioDescription(description);
    files::SavedMissionHolder holder;
    engine::scene::SimulationScene scene;
    std::string notice;
    ASSERT_TRUE(app::OpenSavedMission(files::ReadSavedMission(session), description, holder, scene, notice)) << notice;
    auto resumed = app::StartMission(scene, &description);
    EXPECT_TRUE(app::RestoreSavedState(*resumed, holder));
    EXPECT_GT(resumed->scene.world.settings.time, 0.5);
    EXPECT_STREQ(resumed->ui->stopReason, "");
}

namespace {

constexpr const char* kContinuePictures = "continue_road_pictures";

// Earth Orbit flown to T+7.1 s and saved with its state as Save & Quit saves it, the newest entry of
// `launcher` being the mission flown: its session's path, the entry's saved state.
std::string SaveFlownEarthOrbit(screens::LauncherState& launcher) {
    screens::AddRecentByKey(launcher, "earth-orbit", screens::CurrentUnixSeconds());
    screens::GetRecentStore().entryIsCurrent = true;
    app::testing::NextMission next;
    app::SetMissionPaused(*next.flown, false);
    for (int i = 0; i < 426; ++i) app::AdvanceMissionFrame(*next.flown, kNoKeys, 1.0 / 60.0 + 1e-9);
    app::MissionHost host{};
    host.mission = next.flown.get();
    std::string message;
    EXPECT_TRUE(app::SaveMissionWithState(host, nullptr, message)) << message;
    return launcher.entries[0].sessionPath;
}

// The launcher's frames at the next start, the disk holding what the test holds: CONTINUE MISSION on
// the Welcome card is found where its label is drawn and clicked; `heldFrames` frames after the click
// the disk is let go or, with `closeWhileHeld`, the window is asked to close. Past the let-go a bound no
// machine outlasts closes the window, so that a click never taken fails instead of hanging.
struct ContinueFrames {
    GLFWwindow* window = nullptr;
    bool closeWhileHeld = false;
    int32_t heldFrames = 10;
    int32_t frame = 0;
    ImVec2 button{-1.0f, -1.0f};   // the centre of CONTINUE MISSION, once drawn
    int32_t pressAt = 0;
    int32_t clickedAt = 0;         // the frame that let the button go
    int32_t letGoAt = 0;           // the frame that let the disk go
    int32_t closeAt = 0;           // the frame that asked to close
    int32_t heldAtClose = 0;       // openings the disk held at the close request
    int32_t lastFrame = 0;         // the last frame the launcher drew
    int32_t framesSaying = 0;      // frames after the click, the disk held, whose status line said what waits
    std::string caption;           // what they said it waits for (the status line's caption)
    std::chrono::steady_clock::time_point letGoClock{};
    bool gaveUp = false;

    void OnFrameStart() {
        frame += 1;
        ImGuiIO& io = ImGui::GetIO();
        if (button.x < 0.0f) return;
        if (pressAt == 0) {
            io.AddMousePosEvent(button.x, button.y);
            pressAt = frame + 1;
        } else if (frame == pressAt) {
            io.AddMouseButtonEvent(0, true);
        } else if (frame == pressAt + 1) {
            io.AddMouseButtonEvent(0, false);
            clickedAt = frame;
        }
        if (clickedAt > 0 && frame == clickedAt + heldFrames) {
            if (closeWhileHeld) {
                heldAtClose = tavrin::testing::OpeningsHeldNow();
                closeAt = frame;
                glfwSetWindowShouldClose(window, GLFW_TRUE);
            } else {
                tavrin::testing::HoldOpeningsUnder(nullptr);
                letGoAt = frame;
                letGoClock = std::chrono::steady_clock::now();
            }
        }
        if (letGoAt > 0 && std::chrono::steady_clock::now() - letGoClock >
                               std::chrono::duration<double>(platform::testing::kHangSeconds)) {
            gaveUp = true;
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
    }
    void OnRendered() {
        lastFrame = frame;
        if (button.x < 0.0f) {
            FindButton();
            return;
        }
        if (clickedAt == 0 || frame <= clickedAt || frame >= clickedAt + heldFrames) return;
        const app::testing::LauncherStatusLine line = app::testing::ReadLauncherStatusLine();
        if (!line.caption.empty() && (caption.empty() || line.caption == caption)) {
            caption = line.caption;
            framesSaying += 1;
        }
        if (frame == clickedAt + heldFrames - 1)
            app::testing::PictureInterface(window, kContinuePictures,
                                           closeWhileHeld ? "session_opening_held.png" : "sessions_looks_held.png");
    }
    // The button's label as the frame drew it (the kit's primary button text, bold at 12 px). The dark
    // theme draws the secondary buttons' labels in the same ink, so another card's button may share its
    // line: the label is the line's start, and its middle is found from the label's own width. A button
    // never drawn closes the window after a bound no machine outlasts, so the test fails instead of hanging.
    void FindButton() {
        if (frame >= kFindBound) {
            gaveUp = true;
            glfwSetWindowShouldClose(window, GLFW_TRUE);
            return;
        }
        if (frame < 2 || !tavrin::testing::DrawnGlyphsAreCurrent()) return;
        const ui::UiFontSet& fonts = ui::GetUiFonts();
        const float size = ui::FontScale(fonts.bold, 12.0f);
        for (const tavrin::testing::SpelledLine& line :
             tavrin::testing::SpelledGlyphLines(ui::ToU32Color(ui::ButtonColorsFor(0).text), fonts.bold, size))
            if (line.text.rfind("CONTINUEMISSION", 0) == 0) {
                const float width = fonts.bold->CalcTextSizeA(size, FLT_MAX, 0.0f, "CONTINUE MISSION").x;
                button = {line.x0 + width / 2, (line.y0 + line.y1) / 2};
            }
    }
    static constexpr int32_t kFindBound = 3000;
};

// The mission's frames: a close request as frame 3 starts, then Save & Quit pressed in the exit prompt
// (the pointer on the button until the frame draws it hovered, pressed, let go the frame after). A
// close request every frame from `kLastFrame` on quits whatever the prompt is doing.
struct SaveAndQuitFrames {
    GLFWwindow* window = nullptr;
    int32_t frame = 0;
    int32_t pressedAt = 0;
    bool pressed = false;
    static constexpr int32_t kLastFrame = 3000;

    void OnFrameStart() {
        frame += 1;
        if (frame == 3) glfwSetWindowShouldClose(window, GLFW_TRUE);
        if (frame >= kLastFrame) app::testing::CloseAndQuitUnsaved(window);
        const ImGuiWindow* prompt = ImGui::FindWindowByName("###workspace_exit_prompt");
        if (pressed || prompt == nullptr || !prompt->WasActive) return;
        ImGuiIO& io = ImGui::GetIO();
        if (pressedAt > 0) {
            io.AddMouseButtonEvent(0, false);
            pressed = true;
            return;
        }
        const char* label = workspace::ExitPromptSaveLabel(true);
        if (ImGui::GetCurrentContext()->HoveredIdPreviousFrame == ImHashStr(label, 0, prompt->ID)) {
            io.AddMouseButtonEvent(0, true);
            pressedAt = frame;
            return;
        }
        // The first button of the prompt's last row, 140 px wide.
        const ImGuiStyle& style = ImGui::GetStyle();
        io.AddMousePosEvent(prompt->Pos.x + style.WindowPadding.x + 70.0f,
                            prompt->Pos.y + prompt->Size.y - style.WindowPadding.y - 14.0f);
    }
    void OnRendered() {}
};

// A home of the test's own with Earth Orbit saved at T+7.1 s as the newest recent mission; then the
// program's next start on the shell's window: the recent list as the settings file gave it, nothing
// of its files looked at yet.
// The mouse is the script's alone: other programs on the X server move its pointer and focus.
struct SavedEarthOrbitHome {
    app::testing::ScratchHomeLoopWindow loop;
    app::testing::LoopWindow& shell = loop.shell;
    std::unique_ptr<app::testing::ScriptedPointer> pointer;
    std::unique_ptr<screens::LauncherState> launcher = std::make_unique<screens::LauncherState>();
    std::string session;
    double savedClock = 0.0;
    const tavrin::testing::OpeningsLetGoAtEnd letGo;

    explicit SavedEarthOrbitHome(const char* name) : loop(name, {"XDG_DOCUMENTS_DIR", "TAVRIN_SCENARIO"}) {}
    void SetUp() {
        ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell));
        pointer = std::make_unique<app::testing::ScriptedPointer>(shell.window);
        pointer->enter(shell.window, GLFW_TRUE);
        screens::InitLauncherState(*launcher);
        screens::RegisterLauncherSettings(*launcher);
        session = SaveFlownEarthOrbit(*launcher);
        ASSERT_FALSE(session.empty());
        savedClock = SessionClock(session);
        ASSERT_NEAR(savedClock, 7.1, 0.05);
        // The next start: the list as read, its files not looked at.
        screens::UnregisterLauncherSettings();
        screens::RegisterLauncherSettings(*launcher);
    }
    ~SavedEarthOrbitHome() {
        pointer.reset();
        screens::UnregisterLauncherSettings();
    }
};

// RunScreenFlow as RunApplication runs it (the window's mark up), under the launcher's script.
template <typename Script>
bool RunScriptedScreenFlow(app::testing::LoopWindow& shell, app::testing::ScreenFlowRecords& records,
                           Script& script, app::ScreenFlowResult& result) {
    script.window = shell.window;
    bool ready = false;
    {
        const app::testing::ScriptedFrames<Script> scripted(shell, script);
        const platform::OwnCodeOnWindowThread mark;
        ready = app::RunScreenFlow(records.context, result);
    }
    glfwSetWindowShouldClose(shell.window, GLFW_FALSE);
    return ready;
}

}  // namespace

// Earth Orbit saved at T+7.1 s; at the next start every look at the Sessions folder waits on the disk.
// CONTINUE MISSION clicked meanwhile waits for the look (the launcher drawing on, saying it checks),
// and once the disk answers it takes the mission up at its saved time; Save & Quit then writes the
// continued mission, at that time, never a fresh one over it.
TEST(ContinueRoad, ASlowSessionsFolderContinuesTheSavedMissionNeverAFreshOne) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    SavedEarthOrbitHome home("tavrin_continue_slow_sessions");
    ASSERT_NO_FATAL_FAILURE(home.SetUp());
    app::testing::LoopWindow& shell = home.shell;
    const std::string sessions = platform::DocumentsFolder(platform::kSessionsFolder).string();
    tavrin::testing::HoldOpeningsUnder(sessions.c_str());

    app::testing::ScreenFlowRecords records(shell, *home.launcher);
    ContinueFrames script;
    script.window = shell.window;
    app::ScreenFlowResult chosen{};
    const bool ready = RunScriptedScreenFlow(shell, records, script, chosen);
    tavrin::testing::HoldOpeningsUnder(nullptr);
    ASSERT_GT(script.clickedAt, 0) << "CONTINUE MISSION was not found on the Welcome card";
    EXPECT_FALSE(script.gaveUp) << "the click was never taken";
    ASSERT_TRUE(ready);
    EXPECT_GT(script.letGoAt, 0) << "the launcher left at the click, before the look at the saved state landed";
    EXPECT_GT(script.lastFrame, script.letGoAt) << "the launcher did not wait for the look";
    EXPECT_EQ(script.framesSaying, script.heldFrames - 1) << "a frame while the click waited did not say so";
    EXPECT_EQ(script.caption, "CHECKING");

    // The mission opened from the launcher's choice, flown by its own loop, and Save & Quit.
    std::unique_ptr<workspace::WorkspaceUiState> ui =
        std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    std::unique_ptr<app::MissionRuntime> mission;
    {
        const platform::OwnCodeOnWindowThread mark;
        mission = app::StartNextMission(chosen.scene, records.description, *ui);
    }
    SaveAndQuitFrames quit;
    quit.window = shell.window;
    // The press on Save & Quit goes in whole, whatever another program's window does.
    const app::testing::ScriptedPointer pointer(shell.window);
    pointer.enter(shell.window, GLFW_TRUE);
    app::MissionLoopResult left{};
    {
        const app::testing::ScriptedFrames<SaveAndQuitFrames> scripted(shell, quit);
        left = app::testing::RunMissionLoopOnExactFrames(shell, *mission, records.saved, 1.0 / 60.0);
    }
    glfwSetWindowShouldClose(shell.window, GLFW_FALSE);
    EXPECT_TRUE(quit.pressed) << "Save & Quit was not pressed";
    EXPECT_TRUE(left.quit);
    EXPECT_EQ(SessionClock(home.session), home.savedClock) << "the session holds another mission than the one saved";
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
}

// The same saved mission, its saved state looked at, and then its file's opening held by the disk as
// CONTINUE MISSION is clicked: the launcher draws on, saying it is opening the mission, and a close
// request ends it at once, the read left to the disk, the mission not started and the session as it was.
TEST(ContinueRoad, ASessionWhoseOpeningHangsLeavesTheWindowDrawingAndClosing) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    SavedEarthOrbitHome home("tavrin_continue_session_hung");
    ASSERT_NO_FATAL_FAILURE(home.SetUp());
    app::testing::LoopWindow& shell = home.shell;
    screens::WaitForRecentFilesLook(*home.launcher);  // the saved state has been seen
    const std::string before = tavrin::app::testing::ReadAll(home.session);
    tavrin::testing::HoldOpeningsUnder(home.session.c_str());

    app::testing::ScreenFlowRecords records(shell, *home.launcher);
    ContinueFrames script;
    script.window = shell.window;
    script.closeWhileHeld = true;
    app::ScreenFlowResult chosen{};
    const bool ready = RunScriptedScreenFlow(shell, records, script, chosen);
    const int32_t heldAtEnd = tavrin::testing::OpeningsHeldNow();
    tavrin::testing::HoldOpeningsUnder(nullptr);
    ASSERT_GT(script.clickedAt, 0) << "CONTINUE MISSION was not found on the Welcome card";
    EXPECT_FALSE(ready) << "a mission was started";
    EXPECT_EQ(script.framesSaying, script.heldFrames - 1) << "a frame while the session was read did not say so";
    EXPECT_EQ(script.caption, "OPENING");
    EXPECT_EQ(script.lastFrame, script.closeAt) << "the close request was not answered at once";
    EXPECT_GE(script.heldAtClose, 1) << "the session's read never reached the disk";
    EXPECT_GE(heldAtEnd, script.heldAtClose) << "the end of the launcher waited on the disk";
    EXPECT_FALSE(records.saved) << "a saved state was taken up";
    EXPECT_EQ(tavrin::app::testing::ReadAll(home.session), before);
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
}

namespace {

// The launcher's frames at a start, driven as the engineer would: from the moment the look at the
// recent entries' files has landed (`Looked`), the test's `stage` decides what each frame does; a drawn
// line is clicked by its centre (the pointer on it, pressed, let go the frame after). A bound no
// machine outlasts closes the window, so a road never taken fails instead of hanging.
struct LauncherRoad {
    GLFWwindow* window = nullptr;
    int32_t frame = 0;
    int32_t stage = 0;
    ImVec2 target{-1.0f, -1.0f};
    int32_t clickAt = 0;           // the frame the pointer moves onto the target; 0: no click under way
    bool clicked = false;          // the last click was let go
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    double bound = platform::testing::kHangSeconds;
    bool gaveUp = false;

    void Click(ImVec2 at) {
        target = at;
        clickAt = frame + 1;
        clicked = false;
    }
    void OnFrameStart() {
        frame += 1;
        ImGuiIO& io = ImGui::GetIO();
        if (clickAt > 0 && frame == clickAt) io.AddMousePosEvent(target.x, target.y);
        if (clickAt > 0 && frame == clickAt + 1) io.AddMouseButtonEvent(0, true);
        if (clickAt > 0 && frame == clickAt + 2) {
            io.AddMouseButtonEvent(0, false);
            clickAt = 0;
            clicked = true;
        }
        if (std::chrono::steady_clock::now() - started >
            std::chrono::duration<double>(bound)) {
            gaveUp = true;
            app::testing::CloseAndQuitUnsaved(window);
        }
    }
    bool Looked() const { return !screens::GetRecentStore().checking[0] && screens::GetRecentStore().refreshedOnce; }
};

// The drawn lines of the launcher's pages in `colour`, in `font` at `size` px, each spelled without its
// blanks: right of the navigation column, whose rows may share a line with a card's button.
std::vector<tavrin::testing::SpelledLine> Lines(ImU32 colour, ImFont* font, float size) {
    if (!tavrin::testing::DrawnGlyphsAreCurrent()) return {};
    return tavrin::testing::SpelledGlyphLines(colour, font, ui::FontScale(font, size), 280.0f);
}

// The centre of the first drawn line that spells `text`; x < 0 when none does.
ImVec2 LineNamed(const std::vector<tavrin::testing::SpelledLine>& lines, const std::string& text) {
    for (const tavrin::testing::SpelledLine& line : lines)
        if (line.text == text) return {(line.x0 + line.x1) / 2, (line.y0 + line.y1) / 2};
    return {-1.0f, -1.0f};
}

// The lines one after another, each ended by `end` ("" for a wrapped sentence read whole).
std::string Joined(const std::vector<tavrin::testing::SpelledLine>& lines, const char* end = "\n") {
    std::string joined;
    for (const tavrin::testing::SpelledLine& line : lines) joined += line.text + end;
    return joined;
}

// The primary buttons' labels (bold at 12 px in the kit's primary colours).
std::vector<tavrin::testing::SpelledLine> ButtonLabels() {
    return Lines(ui::ToU32Color(ui::ButtonColorsFor(0).text), ui::GetUiFonts().bold, 12.0f);
}

// A fresh start of Earth Orbit from the Welcome page's featured row, then the launcher left.
struct StartEarthOrbitAfresh : LauncherRoad {
    void OnRendered() {
        if (stage != 0 || !Looked()) return;
        const ImVec2 row = LineNamed(Lines(ui::ToU32Color(ui::GetKitColor(ui::KitColor_StrongText)),
                                           ui::GetUiFonts().bold, 12.0f),
                                     "EarthOrbit");
        if (row.x < 0.0f) return;
        Click(row);
        stage = 1;
    }
};

// The Recent Missions page once looked at: the mission's card as drawn, then CONTINUE MISSION clicked.
struct ReadTheCardAndContinue : LauncherRoad {
    const char* picture = "card_saved_and_later_flight.png";
    std::string captions, facts, warning;
    void OnRendered() {
        if (stage != 0 || !Looked()) return;
        const ImVec2 button = LineNamed(ButtonLabels(), "CONTINUEMISSION");
        if (button.x < 0.0f) return;
        const ui::UiFontSet& fonts = ui::GetUiFonts();
        captions = Joined(Lines(ui::ToU32Color(ui::kGold), fonts.mono, 12.0f));
        facts = Joined(Lines(ui::ToU32Color(ui::GetKitColor(ui::KitColor_StrongText)), fonts.mono, 14.0f));
        warning = Joined(Lines(ui::ToU32Color(ui::DangerColor(1.0f)), fonts.dense, 14.0f), "");
        app::testing::PictureInterface(window, kContinuePictures, picture);
        Click(button);
        stage = 1;
    }
};

// The mission started from what the screen flow built, as the shell starts it.
struct StartedMission {
    std::unique_ptr<workspace::WorkspaceUiState> ui =
        std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    std::unique_ptr<app::MissionRuntime> mission;
    // With `saved`, the saved state is put back as the mission's set-up puts it back.
    StartedMission(app::ScreenFlowResult& chosen, mission::ScenarioDescription& description,
                   files::SavedMissionHolder* saved = nullptr) {
        const platform::OwnCodeOnWindowThread mark;
        mission = app::StartNextMission(chosen.scene, description, *ui);
        if (saved != nullptr) {
            EXPECT_TRUE(app::RestoreSavedState(*mission, *saved));
        }
    }
};

// Flown unpaused for `frames` frames of 1/60 s, then left: where it was left is noted as the frame that
// ends with leaving notes it (Save & Quit and Discard & Quit alike).
void FlyAndLeave(app::MissionRuntime& mission, int32_t frames) {
    app::SetMissionPaused(mission, false);
    for (int32_t i = 0; i < frames; ++i) app::AdvanceMissionFrame(mission, kNoKeys, 1.0 / 60.0 + 1e-9);
    app::NoteMissionAsLeft(mission, nullptr, 10800.0);
}

}  // namespace

// Earth Orbit started 2026-12-18 04:23:05 UTC, flown to T+7.1 s, Save & Quit; at the next start it is
// started afresh (today), flown 5 s and left with Discard & Quit. At the start after, the card shows the
// saved flight (its start, its saved time), says the later flight left unsaved beside it as such, and
// CONTINUE MISSION takes up the saved flight, the session never written meanwhile.
TEST(ContinueRoad, TheCardShowsTheSavedFlightAndALaterOneLeftUnsavedBesideIt) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_continue_later_flight", {"XDG_DOCUMENTS_DIR", "TAVRIN_SCENARIO"});
    app::testing::LoopWindow& shell = loop.shell;
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell));
    app::testing::ScriptedPointer pointer(shell.window);
    pointer.enter(shell.window, GLFW_TRUE);
    auto launcher = std::make_unique<screens::LauncherState>();
    screens::InitLauncherState(*launcher);
    screens::RegisterLauncherSettings(*launcher);
    struct Unregister { ~Unregister() { screens::UnregisterLauncherSettings(); } } unregister;

    // The saved flight, started from the launcher as a template is (its entry the current one).
    const engine::ephemeris::CalendarTime savedStart = engine::ephemeris::MakeCalendarTime(2026, 12, 18, 4, 23, 5.0);
    screens::AddRecentByKey(*launcher, "earth-orbit", screens::CurrentUnixSeconds());
    screens::GetRecentStore().entryIsCurrent = true;
    std::string session;
    {
        app::testing::NextMission next;
        engine::scene::SimulationScene scene =
            mission::BuildTemplateMission(mission::TemplateIndexFromText("earth-orbit"), savedStart);
        {
            const platform::OwnCodeOnWindowThread mark;
            next.flown = app::StartNextMission(scene, next.description, *next.ui);
        }
        FlyAndLeave(*next.flown, 426);
        app::MissionHost host{};
        host.mission = next.flown.get();
        std::string message;
        ASSERT_TRUE(app::SaveMissionWithState(host, nullptr, message)) << message;
        session = launcher->entries[0].sessionPath;
    }
    ASSERT_FALSE(session.empty());
    const std::string savedBytes = ReadAll(session);
    ASSERT_NEAR(SessionClock(session), 7.1, 0.05);

    // The next start: Earth Orbit started afresh from the Welcome page, flown 5 s, Discard & Quit.
    screens::UnregisterLauncherSettings();
    screens::RegisterLauncherSettings(*launcher);
    {
        app::testing::ScreenFlowRecords records(shell, *launcher);
        StartEarthOrbitAfresh road;
        app::ScreenFlowResult chosen{};
        ASSERT_TRUE(RunScriptedScreenFlow(shell, records, road, chosen)) << "Earth Orbit was not started";
        EXPECT_FALSE(road.gaveUp);
        EXPECT_FALSE(records.saved) << "a saved state was taken up in place of a fresh start";
        StartedMission fresh(chosen, records.description);
        EXPECT_NE(fresh.mission->scene.startDate.hour * 60 + fresh.mission->scene.startDate.minute, 4 * 60 + 23);
        FlyAndLeave(*fresh.mission, 300);
    }
    EXPECT_EQ(ReadAll(session), savedBytes) << "the saved flight was written over";

    // The start after: the card, then CONTINUE MISSION.
    screens::UnregisterLauncherSettings();
    screens::RegisterLauncherSettings(*launcher);
    app::testing::ScreenFlowRecords records(shell, *launcher);
    records.launcherScreen->currentPage = screens::LauncherPage_Recent;
    ReadTheCardAndContinue road;
    app::ScreenFlowResult chosen{};
    ASSERT_TRUE(RunScriptedScreenFlow(shell, records, road, chosen)) << "CONTINUE MISSION did not open a mission";
    EXPECT_FALSE(road.gaveUp);
    EXPECT_NE(road.facts.find("2026-12-1804:23UTC"), std::string::npos) << "MISSION START is not the saved flight's:\n"
                                                                           << road.facts;
    EXPECT_NE(road.captions.find("SAVEDATT+00:00:07"), std::string::npos) << road.captions;
    EXPECT_NE(road.captions.find("LATERFLIGHTLEFTUNSAVEDATT+00:00:05"), std::string::npos) << road.captions;
    EXPECT_NE(road.captions.find("STARTED2026-"), std::string::npos) << road.captions;
    EXPECT_EQ(road.captions.find("\nLEFTUNSAVEDAT"), std::string::npos) << "the later flight said as the saved one's:\n"
                                                                         << road.captions;
    ASSERT_TRUE(records.saved) << "CONTINUE MISSION did not take up the saved state";
    StartedMission continued(chosen, records.description, &records.saved);
    const engine::ephemeris::CalendarTime& start = continued.mission->scene.startDate;
    EXPECT_EQ(start.hour * 3600 + start.minute * 60 + static_cast<int32_t>(start.second), 4 * 3600 + 23 * 60 + 5)
        << "CONTINUE opened another flight than the saved one";
    EXPECT_NEAR(continued.mission->scene.world.settings.time, 7.1, 0.05);
    EXPECT_EQ(ReadAll(session), savedBytes);
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening());
}

// Earth Orbit saved at T+7.1 s; at the next start every look at and read of its saved state fails with
// the disk's error (EIO). The card says it could not be looked at and still offers CONTINUE MISSION; a
// click meanwhile opens nothing and says why; once the disk answers, CONTINUE MISSION takes the mission
// up at its saved time. The session is never written on the way.
TEST(ContinueRoad, ASessionTheDiskFailsToLookAtIsContinuedOnceItAnswers) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    SavedEarthOrbitHome home("tavrin_continue_disk_fails");
    ASSERT_NO_FATAL_FAILURE(home.SetUp());
    const std::string before = ReadAll(home.session);
    ASSERT_FALSE(before.empty());
    const tavrin::testing::OpeningsAnswerAtEnd answer;
    tavrin::testing::FailOpeningsUnder(home.session.c_str(), EIO);

    struct Road : LauncherRoad {
        std::string cardLine, labelAfter, status, stateLineAfter, lastCaption;  // as drawn
        bool failuresMet = false;
        void OnRendered() {
            const ui::UiFontSet& fonts = ui::GetUiFonts();
            const ImVec2 button = LineNamed(ButtonLabels(), "CONTINUEMISSION");
            if (stage == 0 && Looked() && button.x >= 0.0f) {
                cardLine = Joined(Lines(ui::ToU32Color(ui::DangerColor(1.0f)), fonts.dense, 14.0f), "");
                app::testing::PictureInterface(window, kContinuePictures, "session_look_failed.png");
                Click(button);
                stage = 1;
            } else if (stage == 1 && clicked &&
                       (lastCaption = app::testing::ReadLauncherStatusLine().caption) == "NOTOPENED") {
                // The read tried and failed: nothing was opened. Said in the frame it landed, whose page was
                // drawn before it: the page it shows then is drawn by the next.
                status = app::testing::ReadLauncherStatusLine().text;
                stage = 2;
            } else if (stage == 2 && tavrin::testing::DrawnGlyphsAreCurrent()) {
                // The card offers CONTINUE again (read once the page's new letters are baked); the disk then
                // answers, and it is clicked.
                labelAfter = button.x >= 0.0f ? "CONTINUEMISSION" : Joined(ButtonLabels());
                stateLineAfter = Joined(Lines(ui::ToU32Color(ui::DangerColor(1.0f)), fonts.dense, 14.0f), "");
                failuresMet = tavrin::testing::OpeningsFailedSoFar() >= 2;
                app::testing::PictureInterface(window, kContinuePictures, "session_read_failed.png");
                tavrin::testing::FailOpeningsUnder(nullptr, 0);
                if (button.x >= 0.0f) Click(button);
                stage = 3;
            }
        }
    } road;
    app::testing::ScreenFlowRecords records(home.shell, *home.launcher);
    app::ScreenFlowResult chosen{};
    const bool ready = RunScriptedScreenFlow(home.shell, records, road, chosen);
    tavrin::testing::FailOpeningsUnder(nullptr, 0);
    EXPECT_FALSE(road.gaveUp) << "at stage " << road.stage << ", the status line's caption " << road.lastCaption;
    EXPECT_NE(road.cardLine.find("Itssavedstatecouldnotbelookedat(Input/outputerror)"), std::string::npos)
        << road.cardLine;
    EXPECT_EQ(road.cardLine.find("cannotbeopened"), std::string::npos) << road.cardLine;
    EXPECT_EQ(road.labelAfter, "CONTINUEMISSION") << "CONTINUE was not offered again";
    EXPECT_NE(road.status.find("Thesavedstatecouldnotberead"), std::string::npos) << road.status;
    EXPECT_TRUE(road.failuresMet) << "the disk's error never reached the look or the read";
    EXPECT_NE(road.stateLineAfter.find("Itssavedstatecouldnotbelookedat"), std::string::npos) << road.stateLineAfter;
    EXPECT_EQ(ReadAll(home.session), before) << "the session was written while the disk failed";
    ASSERT_TRUE(ready) << "CONTINUE MISSION did not take the mission up once the disk answered";
    ASSERT_TRUE(records.saved) << "a fresh start in place of the saved state";
    StartedMission continued(chosen, records.description, &records.saved);
    EXPECT_NEAR(continued.mission->scene.world.settings.time, home.savedClock, 1e-9);
    EXPECT_EQ(ReadAll(home.session), before);
    // The session as it was before the road and after it, kept beside the pictures for a look.
    const std::filesystem::path kept = std::filesystem::path(TAVRIN_BINARY_DIR) / kContinuePictures;
    std::ofstream(kept / "session_before_disk_failed.json", std::ios::binary | std::ios::trunc) << before;
    std::ofstream(kept / "session_after_disk_answered.json", std::ios::binary | std::ios::trunc) << ReadAll(home.session);
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
}

// Earth Orbit flown to T+7.1 s and saved, flown on to T+12 s and left unsaved: the settings' line. Flown
// on again to T+17.1 s, Save & Quit saves it, and the program is killed just past the session's landing:
// the session holds T+17.1 s, the settings' line is not written again (the list as the file kept it).
// At the start after, the card names the session's own time, says no leave the older line tells of as
// where this saved state was left, and CONTINUE MISSION opens that time; so too when the start took in
// the note of a save that did not land, whose sentence names the session's own time.
TEST(ContinueRoad, AfterAKillJustPastSaveAndQuitTheCardNamesTheSessionsOwnTime) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_continue_kill_past_save", {"XDG_DOCUMENTS_DIR", "TAVRIN_SCENARIO"});
    app::testing::LoopWindow& shell = loop.shell;
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell));
    app::testing::ScriptedPointer pointer(shell.window);
    pointer.enter(shell.window, GLFW_TRUE);
    auto launcher = std::make_unique<screens::LauncherState>();
    screens::InitLauncherState(*launcher);
    screens::RegisterLauncherSettings(*launcher);
    struct Unregister {
        ~Unregister() {
            app::EndOwnFoldersSweep();
            screens::UnregisterLauncherSettings();
        }
    } unregister;

    screens::AddRecentByKey(*launcher, "earth-orbit", screens::CurrentUnixSeconds());
    screens::GetRecentStore().entryIsCurrent = true;
    std::string session;
    {
        app::testing::NextMission next;
        FlyAndLeave(*next.flown, 426);
        app::MissionHost host{};
        host.mission = next.flown.get();
        std::string message;
        ASSERT_TRUE(app::SaveMissionWithState(host, nullptr, message)) << message;
        session = launcher->entries[0].sessionPath;
        FlyAndLeave(*next.flown, 294);
        // The settings' line as the last save of the file left it: saved at T+7.1 s, left at T+12 s.
        const auto settingsLine = std::make_unique<screens::LauncherState>(*launcher);
        FlyAndLeave(*next.flown, 306);
        ASSERT_TRUE(app::SaveMissionWithState(host, nullptr, message)) << message;
        *launcher = *settingsLine;
    }
    ASSERT_FALSE(session.empty());
    const double sessionClock = SessionClock(session);
    ASSERT_NEAR(sessionClock, 17.1, 0.05);
    ASSERT_NEAR(launcher->entries[0].stateElapsedSeconds, 7.1, 0.05) << "the settings' line is not the older one";
    const std::string savedBytes = ReadAll(session);
    const std::string said = screens::FormatMissionElapsed(sessionClock);

    struct Row {
        const char* name;
        bool noted;           // the start took in the note of a save of the session that did not land
        const char* picture;
    };
    const Row kRows[] = {
        {"the settings' line older", false, "card_after_kill_past_save_and_quit.png"},
        {"the same, and a save that did not land noted", true, "card_after_kill_past_save_and_quit_not_landed.png"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The next start: the list as the settings file gave it, nothing of its files looked at yet.
        screens::UnregisterLauncherSettings();
        screens::RegisterLauncherSettings(*launcher);
        if (row.noted) {
            const std::filesystem::path note = platform::AppDataFolder() / "saves_not_landed.txt";
            std::filesystem::create_directories(note.parent_path());
            WriteText(note.string(), "Session=" + session + "\n");
            app::EndOwnFoldersSweep();
            app::StartOwnFoldersSweep();
            bool cannotTell = false;
            ASSERT_TRUE(platform::testing::WaitUntil(
                [&] { return screens::RecentSaveNotLanded(launcher->entries[0], cannotTell); },
                platform::testing::kHangSeconds))
                << "the start's sweep did not take in the note";
        }
        app::testing::ScreenFlowRecords records(shell, *launcher);
        records.launcherScreen->currentPage = screens::LauncherPage_Recent;
        ReadTheCardAndContinue road;
        road.picture = row.picture;
        app::ScreenFlowResult chosen{};
        ASSERT_TRUE(RunScriptedScreenFlow(shell, records, road, chosen)) << "CONTINUE MISSION did not open a mission";
        EXPECT_FALSE(road.gaveUp);
        std::printf("[Shown] %s: captions %s, warning \"%s\"\n", row.name, road.captions.c_str(), road.warning.c_str());
        EXPECT_NE(road.captions.find("SAVEDATT+" + said), std::string::npos) << road.captions;
        EXPECT_EQ(road.captions.find("LEFTUNSAVEDAT"), std::string::npos)
            << "a leave the older line tells of, said beside the session's state:\n" << road.captions;
        if (row.noted)
            EXPECT_NE(road.warning.find("Itslastsavedidnotland:CONTINUEopensthestatesavedatT+" + said + "."),
                      std::string::npos)
                << road.warning;
        else
            EXPECT_EQ(road.warning, "");
        ASSERT_TRUE(records.saved) << "CONTINUE MISSION did not take up the saved state";
        StartedMission continued(chosen, records.description, &records.saved);
        EXPECT_EQ(screens::FormatMissionElapsed(continued.mission->scene.world.settings.time), said)
            << "CONTINUE opened another time than the card named";
        EXPECT_EQ(ReadAll(session), savedBytes);
        screens::ForgetRecentSaveNotLanded(launcher->entries[0].sessionPath);
        app::WaitForSavesNotLandedNote();  // the note's change lands before the home goes
    }
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening());
}
