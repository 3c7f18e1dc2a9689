// Every road that opens a file chooser, on the shell's real window under the test's X server, in the
// screen's own frame loop, strict mode on, the chooser the stand-in on PATH (it stays up until let go or
// ended; tests/platform/stand_in_chooser.h). Each road is walked twice:
//   - the chooser held up: the window draws on frame after frame, covered and saying what is being
//     chosen; a close request ends the chooser with its helper and is answered at the next frame as the
//     screen answers one without it (the launcher and the Validation Center end, the Composer asks about
//     its unsaved draft, the workspace opens its exit prompt);
//   - the chooser answered with a file whose folder the disk holds: the chooser's look at the file waits
//     beside the frame while the window draws on, covered; once the disk answers, the file is taken as
//     it is without the hold (read, written, or the mission saved and left).
// And the workspace's rate readout after an export's chooser was up: the mission clock went on as the
// engineer left it, and nothing blames the frames. Frames are counted by the loops themselves; the only
// waits are for a thread or the stand-in to reach a point, bounded by what no machine outlasts.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/mission_loop.h"
#include "app/mission_runtime.h"
#include "files/scenario_file.h"
#include "platform/export_beside_frame.h"
#include "platform/window_thread_mark.h"
#include "screens/composer/composer_discard.h"
#include "screens/composer/composer_files.h"
#include "screens/composer/composer_model_chooser.h"
#include "screens/composer/composer_run.h"
#include "screens/composer/composer_state.h"
#include "screens/composer/composer_tle.h"
#include "screens/launcher/launcher.h"
#include "screens/recent/recent_missions.h"
#include "tests/app/composed_missions.h"
#include "tests/app/export_center_ask.h"
#include "tests/app/loop_window.h"
#include "tests/app/settings_road_fixture.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/platform/test_bound.h"
#include "tests/ui/drawn_glyphs.h"
#include "tests/window_thread/window_thread_watch.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "validation/screen/validation_center.h"
#include "validation/screen/validation_exports.h"
#include "validation/validation_session.h"
#include "workspace/core/exit_prompt.h"
#include "workspace/core/ui_state.h"
#include "workspace/telemetry/telemetry_records.h"

using namespace tavrin;
namespace fs = std::filesystem;
namespace composer = screens::composer;
using platform::testing::kHangSeconds;

namespace chooser_roads {

constexpr int32_t kChooserFramesCovered = 3;  // frames the window draws with the chooser up, before the test acts
constexpr int32_t kChooserLastFrame = 3000;   // a loop still running by then has lost its way: it is closed
constexpr double kChooserFrameSeconds = 1.0 / 30.0;

enum Walk : int32_t {
    Walk_HeldUp = 0,      // the chooser held up, then a close request
    Walk_FolderHeld = 1,  // the chooser answered with a file whose folder the disk holds, then let go
};

// One road: how its control asks (called at frame starts, counting from 0, until it says it asked), how
// many frames after that the chooser is surely asked, what the cover says meanwhile, the file the
// chooser answers in the second walk (a save's without its extension, which the chooser then looks for),
// and whether the answer was taken.
struct Road {
    const char* name;
    std::function<bool(int32_t)> ask;
    int32_t askFrames;
    const char* cover;
    fs::path answer;
    std::function<bool()> taken;
};

// How one walk of one road went.
struct Walked {
    std::string road;
    int32_t walk = Walk_HeldUp;
    int32_t framesCovered = 0;     // frames drawn while the chooser was up (or its look held)
    bool upThroughout = true;      // the chooser was up (its look held) on every one of them
    std::string coverRead;         // what the cover spelled on the last of them
    int32_t closeFrame = 0;        // the frame the close request was made at
    bool answeredNextFrame = false;
    double closeMilliseconds = -1.0;  // from the close request to its answer, on the wall clock
    bool standInGone = false;         // the held stand-in and its helper ended
    bool taken = false;
};

// What the cover spells on the frame just rendered: the glyphs of the foreground, in the cover's font.
std::string CoverSpelled() {
    ImFont* font = ui::GetKitFonts().dense;
    const auto letters = tavrin::testing::LettersByPicture(font, ui::FontScale(font, 16.0f));
    std::string spelled;
    const ImDrawList* cover = ImGui::GetForegroundDrawList(ImGui::GetMainViewport());
    for (const tavrin::testing::DrawnGlyph& glyph : tavrin::testing::DrawnGlyphs(cover)) {
        const auto found = letters.find({glyph.uv0.x, glyph.uv0.y});
        if (!glyph.stale && found != letters.end()) spelled += found->second;
    }
    return spelled;
}

// A screen's side of the walks: what stands before a chooser is held up (an edit, so that a close asks
// as it does with unsaved work), whether a close request was answered by a box of its own (null: the
// screen's loop ends on it), and how that box is put away to go on.
struct ScreenSide {
    std::function<void()> beforeHeldUp;
    std::function<bool()> closeAnswered;
    std::function<void()> dismiss;
};

// The roads walked in turn in one run of a screen's loop, from its frame hooks.
struct RoadScript {
    GLFWwindow* window = nullptr;
    platform::testing::StandInChooser* chooser = nullptr;
    fs::path held;  // the folder of the answers, which the disk holds in the second walk
    ScreenSide side;
    std::vector<std::pair<const Road*, int32_t>> steps;
    std::vector<Walked> walked;
    const char* picture = nullptr;  // a picture of the first walk's last covered frame, when named
    int32_t startAt = 1;            // the first road is asked at this frame
    int32_t frame = 0;

    enum Stage { Stage_Start, Stage_Asking, Stage_Asked, Stage_Covered, Stage_Closing, Stage_Taking, Stage_Done };
    size_t step = 0;
    int32_t stage = Stage_Start;
    int32_t askCalls = 0, askedFrame = 0, coveredFrom = 0;
    std::chrono::steady_clock::time_point closeAsked{};

    void Next() {
        step += 1;
        stage = step < steps.size() ? Stage_Start : Stage_Done;
        askCalls = 0;
    }

    void OnFrameStart() {
        frame += 1;
        if (frame >= kChooserLastFrame || stage == Stage_Done) {
            app::testing::CloseAndQuitUnsaved(window);  // and its answer on a box that a close keeps
            return;
        }
        if (frame < startAt) return;
        const Road& road = *steps[step].first;
        const int32_t walk = steps[step].second;
        Walked& now = walked[step];
        switch (stage) {
        case Stage_Start:
            now.road = road.name;
            now.walk = walk;
            if (walk == Walk_HeldUp) {
                if (side.beforeHeldUp) side.beforeHeldUp();
                chooser->Cancel(true);
            } else {
                chooser->Choose(road.answer);
                tavrin::testing::HoldOpeningsUnder(held.c_str());
            }
            stage = Stage_Asking;
            [[fallthrough]];
        case Stage_Asking: {
            const platform::OwnCodeOnWindowThread mark;  // the program's own code: the control's click
            if (!road.ask(askCalls++)) break;
            askedFrame = frame;
            stage = Stage_Asked;
            break;
        }
        case Stage_Asked:
            if (frame <= askedFrame + road.askFrames) break;
            // The chooser was asked: its stand-in comes up, or its look reaches the held disk (the test
            // may wait where a frame draws on).
            if (walk == Walk_HeldUp) {
                EXPECT_TRUE(chooser->WaitUntilUp()) << road.name << ": the chooser never came up";
            } else {
                EXPECT_TRUE(tavrin::testing::WaitForAHeldOpening()) << road.name << ": the chosen file was not looked at";
            }
            coveredFrom = frame;
            stage = Stage_Covered;
            break;
        case Stage_Covered:
            if (frame < coveredFrom + kChooserFramesCovered) break;
            if (walk == Walk_HeldUp) {
                now.closeFrame = frame;
                closeAsked = std::chrono::steady_clock::now();
                glfwSetWindowShouldClose(window, GLFW_TRUE);
                stage = Stage_Closing;
            } else {
                tavrin::testing::HoldOpeningsUnder(nullptr);
                stage = Stage_Taking;
            }
            break;
        case Stage_Closing:
            now.answeredNextFrame = frame == now.closeFrame + 1 && side.closeAnswered && side.closeAnswered();
            now.closeMilliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - closeAsked).count();
            now.standInGone = chooser->WaitUntilGone();
            if (side.dismiss) side.dismiss();
            Next();
            break;
        case Stage_Taking:
            if (road.taken && road.taken()) {
                now.taken = true;
                Next();
            }
            break;
        default: break;
        }
    }

    void OnRendered() {
        if (stage != Stage_Covered) return;
        Walked& now = walked[step];
        now.framesCovered += 1;
        const bool up = steps[step].second == Walk_HeldUp ? fs::exists(ChooserUpFile())
                                                          : tavrin::testing::OpeningsHeldNow() > 0;
        now.upThroughout = now.upThroughout && up;
        now.coverRead = CoverSpelled();
        if (picture != nullptr && now.framesCovered == kChooserFramesCovered) {
            app::testing::PictureInterface(window, "chooser_roads_pictures", picture);
            picture = nullptr;
        }
    }
    fs::path ChooserUpFile() const { return fs::path(std::getenv("TAVRIN_STAND_IN_CHOOSER")) / "up"; }
};

// A loop that ends on the close request (the launcher, the Validation Center): the request was answered
// when no frame came after it; the stand-in is then looked at from outside the loop.
void AnswerEndedLoop(RoadScript& script) {
    if (script.walked.empty() || script.steps[0].second != Walk_HeldUp) return;
    Walked& now = script.walked[0];
    now.answeredNextFrame = now.closeFrame > 0 && script.frame == now.closeFrame;
    now.closeMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - script.closeAsked).count();
    now.standInGone = script.chooser->WaitUntilGone();
}

// What the cover says while the file chosen in the chooser `cover` names is looked at.
std::string LookingCover(const std::string& cover) {
    const size_t first = cover.find('"');
    const size_t last = cover.rfind('"');
    return "Waiting for the disk: the file chosen in the " + cover.substr(first, last - first + 1) +
           " window is being looked at.";
}

// The checks every walk meets, and a line for the record.
void ExpectWalked(const Walked& w, const char* cover) {
    SCOPED_TRACE(w.road + (w.walk == Walk_HeldUp ? ", held up" : ", its folder held"));
    EXPECT_EQ(w.framesCovered, kChooserFramesCovered) << "the window did not draw on with the chooser up";
    EXPECT_TRUE(w.upThroughout) << "the chooser was no longer up on a frame drawn for it";
    // Held up, the chooser's window is open; with the folder held, the file chosen is being looked at.
    const std::string said = w.walk == Walk_HeldUp ? std::string(cover) : LookingCover(cover);
    EXPECT_NE(w.coverRead.find(tavrin::testing::WithoutSpaces(said)), std::string::npos) << w.coverRead;
    if (w.walk == Walk_HeldUp) {
        EXPECT_TRUE(w.answeredNextFrame) << "the close request was not answered at the next frame";
        EXPECT_TRUE(w.standInGone) << "the chooser or its helper outlived the close";
        std::printf("[ChooserRoads] %s: %d frames drawn with the chooser up; a close answered at the next frame, "
                    "%.0f ms after it\n",
                    w.road.c_str(), w.framesCovered, w.closeMilliseconds);
    } else {
        EXPECT_TRUE(w.taken) << "the file chosen was not taken";
        std::printf("[ChooserRoads] %s: %d frames drawn while the disk held the chosen file's folder\n", w.road.c_str(),
                    w.framesCovered);
    }
}

// The test's home, its held folder of answers, the stand-in chooser and no other program on PATH than
// the few it needs (no browser, and a desktop opener that answers at once), on the shell's window.
struct ChooserHome {
    app::testing::ScratchHomeLoopWindow loop;
    platform::testing::ScratchFolder tools;
    std::unique_ptr<platform::testing::StandInChooser> chooser;
    fs::path held;

    explicit ChooserHome(const char* name)
        : loop(name, {"XDG_DOCUMENTS_DIR", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}),
          tools(std::string(name) + "_tools") {
        for (const char* program : {"cat", "mv", "rm", "sleep"})
            fs::create_symlink(fs::path("/bin") / program, tools.Path() / program);
        std::ofstream(tools.Path() / "xdg-open") << "#!/bin/sh\nexit 0\n";
        fs::permissions(tools.Path() / "xdg-open", fs::perms::owner_all);
        loop.home.environment.Set("PATH", tools.Path().string());
        chooser = std::make_unique<platform::testing::StandInChooser>(std::string(name) + "_chooser");
        held = loop.home.Path() / "held";
        fs::create_directories(held);
    }
    ~ChooserHome() { tavrin::testing::HoldOpeningsUnder(nullptr); }
    template <typename Run>
    RoadScript Walk(std::vector<std::pair<const Road*, int32_t>> steps, ScreenSide side, Run run,
                    const char* picture = nullptr, int32_t startAt = 1) {
        RoadScript script;
        script.picture = picture;
        script.startAt = startAt;
        script.window = loop.shell.window;
        script.chooser = chooser.get();
        script.held = held;
        script.side = std::move(side);
        script.steps = std::move(steps);
        script.walked.resize(script.steps.size());
        {
            const app::testing::ScriptedFrames<RoadScript> scripted(loop.shell, script);
            run();
        }
        glfwSetWindowShouldClose(loop.shell.window, GLFW_FALSE);
        return script;
    }
};

// A composed mission (Earth and a crew capsule, dated) written as a scenario file.
void WriteScenarioFile(const fs::path& path, const char* name) {
    mission::ScenarioDescription description;
    app::testing::ComposeOneBurn(description, {name, "vq-crew-capsule", 400000.0, true, 10.0, 20.0});
    char message[256] = "";
    ASSERT_TRUE(files::SaveScenario(description, path.string().c_str(), message, sizeof message)) << message;
}

}  // namespace chooser_roads

using namespace chooser_roads;

// The launcher's OPEN… and IMPORT A TLE…: each walk a visit of its own (a close ends the launcher, and a
// file taken leaves it for the Composer).
TEST(ChooserRoads, Launcher) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    ChooserHome home("tavrin_chooser_roads_launcher");
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(home.loop.shell));
    ASSERT_NO_FATAL_FAILURE(WriteScenarioFile(home.held / "opened.json", "Opened Orbit"));
    fs::copy_file(std::string(TAVRIN_SOURCE_DIR) + "/tests/tle/iss_negative_drag.tle", home.held / "station.tle");
    auto launcher = std::make_unique<screens::LauncherState>();
    screens::InitLauncherState(*launcher);
    screens::LauncherScreenState screen;
    GLFWwindow* window = home.loop.shell.window;
    const Road kRoads[] = {
        {"the launcher's OPEN\xE2\x80\xA6", [&](int32_t) { return screens::OpenScenarioDialog(window, screen); }, 0,
         "Choose the file to open in the \"Open Scenario\" window.", home.held / "opened.json", nullptr},
        {"the launcher's IMPORT A TLE\xE2\x80\xA6",
         [&](int32_t) {
             screens::ImportTleMission(window, screen);
             return true;
         },
         0, "Choose the file to open in the \"Import a TLE\" window.", home.held / "station.tle", nullptr},
    };
    for (const Road& road : kRoads) {
        for (const int32_t walk : {Walk_HeldUp, Walk_FolderHeld}) {
            screens::InitLauncherScreenState(screen);
            screen.currentPage = screens::LauncherPage_Recent;  // the Welcome page's globe is not needed
            screens::LauncherResult result;
            const bool first = &road == &kRoads[0] && walk == Walk_HeldUp;
            RoadScript script = home.Walk(
                {{&road, walk}}, {}, [&] { result = screens::RunLauncher(window, *launcher, screen); },
                first ? "launcher_open_chooser_up.png" : nullptr);
            AnswerEndedLoop(script);
            // Taken as without the hold: the file read, and the Composer opened on its mission.
            if (walk == Walk_FolderHeld) script.walked[0].taken = result.openComposer;
            ExpectWalked(script.walked[0], road.cover);
            if (walk == Walk_FolderHeld) {
                EXPECT_EQ(mission::CountSpacecraft(result.draft), 1) << road.name << ": " << screen.notice
                                                                     << screen.tleImportNotice;
            }
        }
    }
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
}

// The Composer's CHOOSE… (a craft's model), IMPORT TLE FILE…, SAVE and OPEN…, one visit: a close while
// the chooser is up asks about the unsaved draft, as a close does without it; the question is put away
// and the next road taken.
TEST(ChooserRoads, Composer) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    ChooserHome home("tavrin_chooser_roads_composer");
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(home.loop.shell));
    ASSERT_NO_FATAL_FAILURE(WriteScenarioFile(home.held / "opened.json", "Opened Orbit"));
    fs::copy_file(std::string(TAVRIN_SOURCE_DIR) + "/tests/tle/iss_negative_drag.tle", home.held / "station.tle");
    fs::copy_file(std::string(TAVRIN_SOURCE_DIR) + "/assets/models/vq-crew-capsule/vq_crew_capsule.glb",
                  home.held / "probe.glb");
    composer::ComposerScreenState state;
    mission::ScenarioDescription draft;
    app::testing::ComposeOneBurn(draft, {"Relay Test", "vq-crew-capsule", 400000.0, true, 10.0, 20.0});
    const int32_t craft = 1;
    const auto body = [&] { return draft.bodies[static_cast<size_t>(craft)]; };
    const Road kRoads[] = {
        {"the Composer's CHOOSE\xE2\x80\xA6 (a craft's model)",
         [&](int32_t) {
             composer::ChooseModelFile(state, craft);
             return true;
         },
         0, "Choose the file to open in the \"Choose a 3D model\" window.", home.held / "probe.glb",
         [&] { return !state.modelChecking && fs::path(body().customModelPath) == home.held / "probe.glb"; }},
        {"the Composer's IMPORT TLE FILE\xE2\x80\xA6",
         [&](int32_t) {
             composer::ImportTleFileForBody(state, craft);
             return true;
         },
         // Read, and the craft placed from it (or the form says why not).
         0, "Choose the file to open in the \"Import a TLE\" window.", home.held / "station.tle",
         [&] {
             return !state.tleImporting && (body().orbitEntry == mission::OrbitEntry_Tle || state.tleMessageIsError);
         }},
        {"the Composer's SAVE",
         [&](int32_t) {
             composer::SaveComposerDraft(state, draft);
             return true;
         },
         0, "Choose where to save in the \"Save Scenario\" window.", home.held / "relay",
         [&] { return !state.saving && draft.lastSaveSucceeded && fs::exists(home.held / "relay.json"); }},
        // Past the question of the unsaved draft (the discard answered), as OPEN… goes on.
        {"the Composer's OPEN\xE2\x80\xA6",
         [&](int32_t) {
             composer::LoadScenarioIntoDraft(state, draft);
             return true;
         },
         0, "Choose the file to open in the \"Load Template\" window.", home.held / "opened.json",
         [&] { return !state.loading && std::string(draft.scenarioName) == "Opened Orbit"; }},
    };
    std::vector<std::pair<const Road*, int32_t>> steps;
    for (const Road& road : kRoads)
        for (const int32_t walk : {Walk_HeldUp, Walk_FolderHeld}) steps.emplace_back(&road, walk);
    // A draft saved or opened is edited before each chooser held up: a close then asks about it.
    const ScreenSide side{[&] {
                              if (!composer::DraftHasUnsavedChanges(state, draft))
                                  draft.worldEnableCollisions = !draft.worldEnableCollisions;
                          },
                          [&] { return state.discardPromptOpen; }, [&] { state.discardPromptOpen = false; }};
    const RoadScript script = home.Walk(
        steps, side, [&] { composer::RunScenarioComposer(home.loop.shell.window, state, draft, std::string()); },
        "composer_model_chooser_up.png");
    ASSERT_EQ(script.step, steps.size()) << "the Composer's roads stopped at frame " << script.frame;
    for (size_t i = 0; i < steps.size(); ++i) ExpectWalked(script.walked[i], steps[i].first->cover);
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
}

// The Validation Center's IMPORT TLE and its CSV exports (the benchmark's, the excluded epochs'): a close
// ends the Center, so each chooser held up is a visit of its own; the files chosen are taken in one.
TEST(ChooserRoads, ValidationCenter) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    ChooserHome home("tavrin_chooser_roads_validation");
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(home.loop.shell));
    fs::copy_file(std::string(TAVRIN_DATA_DIR) + "/tle/zarya/zarya.txt", home.held / "zarya.txt");
    validation::ValidationSession session;
    validation::InitValidationSession(session);
    ASSERT_TRUE(validation::ImportTleFile("data/tle/iss_25544.tle", session)) << session.status;
    ASSERT_TRUE(validation::BenchmarkImportedTle(session)) << session.status;
    GLFWwindow* window = home.loop.shell.window;
    const auto exported = [&](const char* file) {
        return !platform::ExportOnItsWay(session.exporter) && fs::exists(home.held / file) &&
               session.exportMessage.rfind("Exported ", 0) == 0;
    };
    const Road kRoads[] = {
        {"the Validation Center's benchmark EXPORT CSV",
         [&](int32_t) {
             validation::ExportPageCsv(window, session, 0);
             return true;
         },
         0, "Choose where to save in the \"Export Benchmark Report\" window.", home.held / "benchmark",
         [&] { return exported("benchmark.csv"); }},
        {"the Validation Center's excluded epochs EXPORT CSV",
         [&](int32_t) {
             validation::ExportVettingCsv(window, session);
             return true;
         },
         0, "Choose where to save in the \"Export Excluded Epochs\" window.", home.held / "vetting",
         [&] { return exported("vetting.csv"); }},
        {"the Validation Center's IMPORT TLE",
         [&](int32_t) {
             validation::ImportTleWithDialog(window, session);
             return true;
         },
         0, "Choose the file to open in the \"Import TLE\" window.", home.held / "zarya.txt",
         [&] { return !session.importing && session.importedPath == (home.held / "zarya.txt").string(); }},
    };
    for (const Road& road : kRoads) {
        RoadScript script =
            home.Walk({{&road, Walk_HeldUp}}, {}, [&] { validation::RunValidationCenter(window, session); },
                      &road == &kRoads[0] ? "validation_export_chooser_up.png" : nullptr);
        AnswerEndedLoop(script);
        ExpectWalked(script.walked[0], road.cover);
    }
    std::vector<std::pair<const Road*, int32_t>> steps;
    for (const Road& road : kRoads) steps.emplace_back(&road, Walk_FolderHeld);
    const RoadScript script = home.Walk(steps, {}, [&] { validation::RunValidationCenter(window, session); });
    ASSERT_EQ(script.step, steps.size()) << "the Center's roads stopped at frame " << script.frame;
    for (size_t i = 0; i < steps.size(); ++i) ExpectWalked(script.walked[i], steps[i].first->cover);
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
}

namespace chooser_roads {

// A composed mission (Earth and a crew capsule, dated) flying at `warp` in the workspace, recording from
// its start, with the Export Center open and maximised.
struct FlownMission {
    std::unique_ptr<workspace::WorkspaceUiState> ui =
        std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    mission::ScenarioDescription description;
    std::unique_ptr<app::MissionRuntime> flown;

    explicit FlownMission(double warp) {
        app::testing::ComposeOneBurn(description, {"Relay Test", "vq-crew-capsule", 400000.0, true, 10.0, 20.0});
        engine::scene::SimulationScene scene;
        EXPECT_TRUE(app::testing::BuildComposedMission(description, scene));
        flown = app::StartNextMission(scene, description, *ui);
        workspace::SetToolWindowOpen(*ui, workspace::ToolWindow_ExportCenter, true);
        ui->maximisedWindow = workspace::ToolWindow_ExportCenter;
        workspace::StartRecording(*flown->recording, flown->scene.world.settings.time);
        app::SetMissionPaused(*flown, false);
        flown->ticks.timeWarp = warp;
    }
};

// An export asked from the Export Center: its chooser is asked in the frame after the press.
std::function<bool(int32_t)> AskExport(workspace::WorkspaceUiState& ui, int32_t kind, int32_t product) {
    return [&ui, kind, product](int32_t) {
        app::testing::AskFromExportCenter(ui, kind, product);
        return true;
    };
}

}  // namespace chooser_roads

// The workspace's exports, each asked from the Export Center, then Save & Return to Launcher from the
// exit prompt, in one flight: a close while a chooser is up opens the exit prompt, as a close does
// without it; the prompt is cancelled and the flight goes on. The last road leaves the mission.
TEST(ChooserRoads, Workspace) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    ChooserHome home("tavrin_chooser_roads_workspace");
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(home.loop.shell));
    const app::testing::ScriptedPointer pointer(home.loop.shell.window);
    FlownMission flight(60.0);
    workspace::WorkspaceUiState& ui = *flight.ui;
    app::MissionRuntime& mission = *flight.flown;
    const auto written = [&](const char* file) {
        return [&mission, file, held = home.held] {
            return !platform::ExportOnItsWay(mission.exporter) && fs::exists(held / file);
        };
    };
    const Road kRoads[] = {
        {"the workspace's telemetry export", AskExport(ui, 0, 0), 1,
         "Choose where to save in the \"Export Telemetry\" window.", home.held / "telemetry", written("telemetry.csv")},
        {"the workspace's ephemeris export", AskExport(ui, 0, 1), 1,
         "Choose where to save in the \"Export Ephemeris\" window.", home.held / "ephemeris", written("ephemeris.oem")},
        {"the workspace's report export", AskExport(ui, 1, 4), 1,
         "Choose where to save in the \"Export Mission Report\" window.", home.held / "report", written("report.html")},
        // No browser here to print it: taken as today, the print is tried and its failure said.
        {"the workspace's PDF report export", AskExport(ui, 1, 3), 1,
         "Choose where to save in the \"Export Mission Report as PDF\" window.", home.held / "printed",
         [&] {
             return !platform::ExportOnItsWay(mission.exporter) &&
                    std::string(ui.exportOutcome).rfind("Export failed: ", 0) == 0;
         }},
        {"the workspace's picture export", AskExport(ui, 1, 5), 1,
         "Choose where to save in the \"Save a Picture of the Workspace\" window.", home.held / "picture",
         written("picture.png")},
        // The exit prompt opened, then its Save & Exit pressed (taken on the next frame). Taken: the
        // mission saved into the file chosen and left, which ends the flight.
        {"the workspace's Save & Return to Launcher",
         [&](int32_t call) {
             if (call == 0) {
                 ui.exitPromptOpen = true;
                 ui.quitAfterLeaving = false;
                 return false;
             }
             ImGuiWindow* prompt = ImGui::FindWindowByName("###workspace_exit_prompt");
             if (prompt == nullptr) return false;
             ImGui::ActivateItemByID(prompt->GetID("Save & Exit"));
             return true;
         },
         1, "Choose where to save in the \"Save Scenario\" window.", home.held / "relay", nullptr},
    };
    std::vector<std::pair<const Road*, int32_t>> steps;
    for (const Road& road : kRoads)
        for (const int32_t walk : {Walk_HeldUp, Walk_FolderHeld}) steps.emplace_back(&road, walk);
    const ScreenSide side{nullptr, [&] { return ui.exitPromptOpen; }, [&] { workspace::CancelExitPrompt(ui); }};
    app::MissionLoopResult left{};
    files::SavedMissionHolder saved;
    RoadScript script = home.Walk(
        steps, side,
        [&] {
            left = app::testing::RunMissionLoopOnExactFrames(home.loop.shell, mission, saved, kChooserFrameSeconds);
        },
        "workspace_export_chooser_up.png", 8);
    script.walked.back().taken = !left.quit && fs::exists(home.held / "relay.json");
    ASSERT_EQ(script.step, steps.size() - 1) << "the workspace's roads stopped at frame " << script.frame;
    for (size_t i = 0; i < steps.size(); ++i) ExpectWalked(script.walked[i], steps[i].first->cover);
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
}

namespace chooser_roads {

// The rate readout's script: after a few seconds of flight at 1x, the telemetry export's chooser held up
// for `upFrames` frames, then cancelled; `afterFrames` frames later the window quits. Each frame rendered
// from the ask on, the warp flown beside RATE and the status line are read.
struct RateScript {
    static constexpr int32_t kAskFrame = 15;
    static constexpr double kFrameSeconds = 0.1;  // the loop's frames: a few seconds of flight in few frames
    GLFWwindow* window = nullptr;
    platform::testing::StandInChooser* chooser = nullptr;
    app::MissionRuntime* mission = nullptr;
    int32_t upFrames = 30, afterFrames = 10;
    int32_t frame = 0, upFrom = 0, letGoAt = 0, framesUp = 0;
    double clockUp = 0.0, clockLetGo = 0.0;  // the mission clock as the chooser came up, and as it was let go
    double mostFlownWarp = 0.0;              // the warp RATE named beside the warp; 0: none
    std::string frameSentence;               // a status line that blamed the frames, as it read
    bool up = false;

    void OnFrameStart() {
        frame += 1;
        if (frame == kAskFrame) {
            chooser->Cancel(true);
            app::testing::AskFromExportCenter(*mission->ui, 0, 0);
        }
        if (frame == kAskFrame + 2) {
            up = chooser->WaitUntilUp();
            upFrom = frame;
            clockUp = mission->scene.world.settings.time;
        }
        if (up && letGoAt == 0 && frame == upFrom + upFrames) {
            clockLetGo = mission->scene.world.settings.time;
            chooser->LetGo();
            letGoAt = frame;
        }
        if ((letGoAt > 0 && frame >= letGoAt + afterFrames) || frame >= kChooserLastFrame)
            app::testing::CloseAndQuitUnsaved(window);  // and Discard & Quit on the prompt
    }
    void OnRendered() {
        if (frame < kAskFrame) return;
        if (up && letGoAt == 0) framesUp += 1;
        mostFlownWarp = std::max(mostFlownWarp, mission->ticks.keeping.flownWarp);
        const std::string status = mission->ui->statusText;
        if (status.find("could not keep up") != std::string::npos) frameSentence = status;
    }
};

}  // namespace chooser_roads

// The workspace flies at 1x while the telemetry export's chooser is up for three seconds of frames: the
// window draws them all, the mission clock flies them, and neither RATE nor the status line says the
// frames could not keep up, then or after.
TEST(ChooserRoads, TheRateReadoutAfterAChooserWasUpBlamesNoFrames) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    ChooserHome home("tavrin_chooser_roads_rate");
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(home.loop.shell));
    const app::testing::ScriptedPointer pointer(home.loop.shell.window);
    FlownMission flight(1.0);
    RateScript script;
    script.window = home.loop.shell.window;
    script.chooser = home.chooser.get();
    script.mission = flight.flown.get();
    const app::MissionLoopResult left =
        app::testing::RunScriptedMissionLoop(home.loop.shell, *flight.flown, script, RateScript::kFrameSeconds);
    EXPECT_TRUE(left.quit);
    ASSERT_TRUE(script.up) << "the chooser never came up";
    EXPECT_EQ(script.framesUp, script.upFrames) << "the window did not draw on with the chooser up";
    EXPECT_TRUE(home.chooser->WaitUntilGone());
    // Three seconds of frames at 1x: three seconds of mission time, to a tick.
    EXPECT_NEAR(script.clockLetGo - script.clockUp, script.upFrames * RateScript::kFrameSeconds, 1.0 / 120.0);
    EXPECT_EQ(script.mostFlownWarp, 0.0) << "RATE named a warp flown short of 1x";
    EXPECT_EQ(script.frameSentence, "") << "the status line blamed the frames";
    std::printf("[ChooserRoads] the rate after the chooser was up %d frames: %.3f s of mission time flown, no warp "
                "flown named, the status line \"%s\"\n",
                script.framesUp, script.clockLetGo - script.clockUp, flight.ui->statusText);
}

namespace chooser_roads {

// What the engineer does on a screen between two of its frames, as the window gets it: one step of input
// a frame, given to the interface as its GLFW back end gives it (or to the shell's key callback).
using InputStep = std::function<void()>;

// The covered screen's script: `before` given from frame 1 on (a control that shows the input reaches the
// screen while no chooser is up), then the chooser asked at `askAt` (held up), and once it is up `under`
// given, a step between each two frames; the chooser is let go a few frames after, and the window closed
// (again on a prompt) a few frames after that. `covered` is asked on each frame drawn while it was up.
struct CoveredInputScript {
    GLFWwindow* window = nullptr;
    platform::testing::StandInChooser* chooser = nullptr;
    std::vector<InputStep> before, under;
    std::function<void()> ask, reset;
    std::function<void()> covered;
    int32_t frame = 0, askAt = 0, upFrom = 0, letGoAt = 0;
    bool up = false;

    void OnFrameStart() {
        frame += 1;
        if (askAt == 0 && frame == static_cast<int32_t>(before.size()) + 2) {
            if (reset) reset();  // what the control changed, put back
            askAt = frame;
            chooser->Cancel(true);
            const platform::OwnCodeOnWindowThread mark;  // the program's own code: the control's click
            ask();
        }
        if (askAt > 0 && frame == askAt + 2) {
            up = chooser->WaitUntilUp();
            upFrom = frame;
        }
        if (up && letGoAt == 0 && frame == upFrom + static_cast<int32_t>(under.size()) + 3) {
            chooser->LetGo();
            letGoAt = frame;
        }
        if ((letGoAt > 0 && frame >= letGoAt + 3) || frame >= kChooserLastFrame)
            app::testing::CloseAndQuitUnsaved(window);
    }
    void OnRendered() {
        if (askAt == 0) {
            if (frame >= 1 && frame <= static_cast<int32_t>(before.size())) before[static_cast<size_t>(frame - 1)]();
            return;
        }
        if (!up || letGoAt > 0 || frame < upFrom) return;
        if (covered) covered();
        const int32_t step = frame - upFrom;
        if (step < static_cast<int32_t>(under.size())) under[static_cast<size_t>(step)]();
    }
};

// A click at `at`: the pointer there, then its button down and up, a frame each.
std::vector<InputStep> ClickSteps(ImVec2 at) {
    return {[at] { ImGui::GetIO().AddMousePosEvent(at.x, at.y); },
            [] { ImGui::GetIO().AddMouseButtonEvent(0, true); },
            [] { ImGui::GetIO().AddMouseButtonEvent(0, false); }};
}

}  // namespace chooser_roads

// The launcher while its OPEN…'s chooser covers it: a click on the navigation's Templates row and Ctrl+N
// (a new mission) reach none of its items; without the chooser up, the same click turns the page.
TEST(ChooserRoads, TheCoveredLauncherTakesNoClickOrKey) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    ChooserHome home("tavrin_chooser_roads_covered_launcher");
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(home.loop.shell));
    const app::testing::ScriptedPointer pointer(home.loop.shell.window);
    ASSERT_TRUE(pointer.enter != nullptr);
    pointer.enter(home.loop.shell.window, GLFW_TRUE);  // the pointer is the script's, over the window
    auto launcher = std::make_unique<screens::LauncherState>();
    screens::InitLauncherState(*launcher);
    screens::LauncherScreenState screen;
    screens::InitLauncherScreenState(screen);
    screen.currentPage = screens::LauncherPage_Recent;  // the Welcome page's globe is not needed
    GLFWwindow* window = home.loop.shell.window;
    // The navigation's rows start below its heading, its wrapped note and a divider; one every 64 px.
    const float note = ui::MeasureWrappedText("Begin with a scenario, open an existing mission, or learn the workspace.",
                                              240, ui::GetUiFonts().dense, 12.0f, 1.35f);
    const ImVec2 templatesRow{120.0f, 90 + 16 + 16 * 1.35f + 12 + note + 12 + 13 + 2 * 64 + 26};
    CoveredInputScript script;
    script.window = window;
    script.chooser = home.chooser.get();
    script.before = ClickSteps(templatesRow);
    bool controlTurned = false, turned = false;
    script.reset = [&] {
        controlTurned = screen.currentPage == screens::LauncherPage_Templates;
        screen.currentPage = screens::LauncherPage_Recent;
    };
    script.ask = [&] { screens::OpenScenarioDialog(window, screen); };
    script.under = ClickSteps(templatesRow);
    script.under.push_back([] {
        ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, true);
        ImGui::GetIO().AddKeyEvent(ImGuiKey_N, true);
    });
    script.under.push_back([] {
        ImGui::GetIO().AddKeyEvent(ImGuiKey_N, false);
        ImGui::GetIO().AddKeyEvent(ImGuiMod_Ctrl, false);
    });
    script.covered = [&] { turned = turned || screen.currentPage != screens::LauncherPage_Recent; };
    screens::LauncherResult result;
    {
        const app::testing::ScriptedFrames<CoveredInputScript> scripted(home.loop.shell, script);
        result = screens::RunLauncher(window, *launcher, screen);
    }
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    ASSERT_TRUE(controlTurned) << "the click on the Templates row missed it with no chooser up";
    ASSERT_TRUE(script.up) << "the chooser never came up";
    EXPECT_FALSE(turned) << "a click under the cover turned the launcher's page";
    EXPECT_FALSE(result.openComposer) << "Ctrl+N under the cover started a new mission";
    EXPECT_GT(script.letGoAt, 0) << "the launcher was left while its chooser was up";
    EXPECT_TRUE(home.chooser->WaitUntilGone());
}

// The workspace while an export's chooser covers it: P (pause) and = (warp up), each pressed and released
// between two frames, do nothing; the flight goes on as it was left. Esc, last, is the cover's own: it
// ends the chooser and never also asks to leave the mission.
TEST(ChooserRoads, TheCoveredWorkspaceTakesNoKey) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    ChooserHome home("tavrin_chooser_roads_covered_workspace");
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(home.loop.shell));
    const app::testing::ScriptedPointer pointer(home.loop.shell.window);
    GLFWwindow* window = home.loop.shell.window;
    const GLFWkeyfun keyCallback = glfwSetKeyCallback(window, nullptr);
    glfwSetKeyCallback(window, keyCallback);
    ASSERT_NE(keyCallback, nullptr);
    FlownMission flight(1.0);
    app::MissionRuntime& mission = *flight.flown;
    const auto tap = [window, keyCallback](int key) {
        return [window, keyCallback, key] {
            keyCallback(window, key, 0, GLFW_PRESS, 0);
            keyCallback(window, key, 0, GLFW_RELEASE, 0);
        };
    };
    CoveredInputScript script;
    script.window = window;
    script.chooser = home.chooser.get();
    // A few frames first: the Export Center drawn, which the ask presses.
    script.before = {[] {}, [] {}, [] {}};
    script.ask = [&] { app::testing::AskFromExportCenter(*flight.ui, 0, 0); };
    script.under = {tap(GLFW_KEY_P), tap(GLFW_KEY_EQUAL), tap(GLFW_KEY_ESCAPE)};
    bool prompted = false, paused = false;
    double warp = 1.0;
    script.covered = [&] {
        prompted = prompted || flight.ui->exitPromptOpen;
        paused = paused || mission.ticks.paused;
        warp = std::max(warp, mission.ticks.timeWarp);
    };
    const app::MissionLoopResult left = app::testing::RunScriptedMissionLoop(home.loop.shell, mission, script, 0.05);
    ASSERT_TRUE(script.up) << "the chooser never came up";
    EXPECT_FALSE(prompted) << "Esc under the cover asked to leave the mission";
    EXPECT_FALSE(paused) << "P under the cover paused the flight";
    EXPECT_EQ(warp, 1.0) << "= under the cover raised the warp";
    EXPECT_TRUE(left.quit);
    EXPECT_TRUE(home.chooser->WaitUntilGone());
}

namespace chooser_roads {

// Where the cover drew its CANCEL on the frame just rendered: the middle of its letters, in the cover's
// small font; (-1, -1) when they are not there. `spelled`: all it spelled in that font.
ImVec2 CoverCancelSpot(std::string& spelled) {
    ImFont* font = ui::GetKitFonts().mono;
    const auto letters = tavrin::testing::LettersByPicture(font, ui::FontScale(font, 12.0f));
    const ImDrawList* cover = ImGui::GetForegroundDrawList(ImGui::GetMainViewport());
    spelled.clear();
    std::vector<tavrin::testing::DrawnGlyph> glyphs;
    for (const tavrin::testing::DrawnGlyph& glyph : tavrin::testing::DrawnGlyphs(cover)) {
        const auto found = letters.find({glyph.uv0.x, glyph.uv0.y});
        if (glyph.stale || found == letters.end()) continue;
        spelled += found->second;
        glyphs.push_back(glyph);
    }
    const size_t at = spelled.find("CANCEL");
    if (at == std::string::npos) return {-1.0f, -1.0f};
    const tavrin::testing::DrawnGlyph& first = glyphs[at];
    const tavrin::testing::DrawnGlyph& last = glyphs[at + 5];
    return {(first.x0 + last.x1) * 0.5f, (first.y0 + last.y1) * 0.5f};
}

// What a cover walk waits on: the folder the chooser opens in (the home's Documents held), the chooser's
// window (the stand-in held up), the file chosen (its folder held).
enum CoverStage : int32_t { CoverStage_Folder = 0, CoverStage_Window, CoverStage_Looking };

struct CoverWalk {
    const char* name;
    int32_t stage;
    bool escape;  // Esc pressed; else the cover's CANCEL clicked
    const char* cover;
};

struct CoverWalked {
    std::string coverRead;        // what the cover spelled on its last covered frame
    std::string keysRead;         // and in its small font: its caption, the key and CANCEL
    bool spotFound = false;       // CANCEL was drawn where it could be clicked
    bool freeNextFrame = false;   // the chooser was no longer up at the frame after the press
    bool coverGone = false;       // and the frames after were drawn without the cover
    bool standInGone = true;      // the held stand-in and its helper ended
    bool nothingTaken = false;    // nothing the chooser was asked for came of it
};

// The walks in turn in one visit of the Composer, from its frame hooks.
struct CoverScript {
    GLFWwindow* window = nullptr;
    platform::testing::StandInChooser* chooser = nullptr;
    composer::ComposerScreenState* state = nullptr;
    mission::ScenarioDescription* draft = nullptr;
    fs::path documents, held, opened;
    std::vector<CoverWalk> walks;
    std::vector<CoverWalked> walked;
    const char* picture = nullptr;
    int32_t frame = 0, stageFrame = 0, covered = 0;
    size_t step = 0;
    enum Stage { Stage_Ask, Stage_Asked, Stage_Covered, Stage_Pressed, Stage_After, Stage_Done };
    int32_t stage = Stage_Ask;
    ImVec2 spot{-1.0f, -1.0f};

    void OnFrameStart() {
        frame += 1;
        if (frame >= kChooserLastFrame || stage == Stage_Done || platform::testing::TestBoundPassed()) {
            app::testing::CloseAndQuitUnsaved(window);
            return;
        }
        if (frame < 3) return;
        const CoverWalk& walk = walks[step];
        CoverWalked& now = walked[step];
        ImGuiIO& io = ImGui::GetIO();
        switch (stage) {
        case Stage_Ask: {
            if (walk.stage == CoverStage_Folder) tavrin::testing::HoldOpeningsUnder(documents.c_str());
            if (walk.stage == CoverStage_Window) chooser->Cancel(true);
            if (walk.stage == CoverStage_Looking) {
                chooser->Choose(opened);
                tavrin::testing::HoldOpeningsUnder(held.c_str());
            }
            const platform::OwnCodeOnWindowThread mark;  // the program's own code: the control's click
            if (walk.stage == CoverStage_Looking) composer::LoadScenarioIntoDraft(*state, *draft);
            else composer::SaveComposerDraft(*state, *draft);
            stage = Stage_Asked;
            break;
        }
        case Stage_Asked:
            // The chooser's thread has reached what the walk holds (the test may wait where a frame draws on).
            if (walk.stage == CoverStage_Window) EXPECT_TRUE(chooser->WaitUntilUp()) << walk.name;
            else EXPECT_TRUE(tavrin::testing::WaitForAHeldOpening()) << walk.name;
            covered = 0;
            stage = Stage_Covered;
            break;
        case Stage_Covered:
            if (covered < kChooserFramesCovered) break;
            now.spotFound = spot.x >= 0.0f;
            if (walk.escape) {
                io.AddKeyEvent(ImGuiKey_Escape, true);
            } else {
                io.AddMousePosEvent(spot.x, spot.y);
                io.AddMouseButtonEvent(0, true);
            }
            stage = Stage_Pressed;
            break;
        case Stage_Pressed:
            if (walk.escape) io.AddKeyEvent(ImGuiKey_Escape, false);
            else io.AddMouseButtonEvent(0, false);
            now.freeNextFrame = !platform::FileChooserUp(state->chooser);
            now.coverGone = true;
            if (!now.freeNextFrame) {
                // The press left the screen covered: no walk after it can begin, nor its chooser end.
                tavrin::testing::HoldOpeningsUnder(nullptr);
                stage = Stage_Done;
                break;
            }
            if (walk.stage == CoverStage_Window) now.standInGone = chooser->WaitUntilGone();
            // The disk answers again: a thread let go finds nothing waiting for its answer.
            tavrin::testing::HoldOpeningsUnder(nullptr);
            stageFrame = frame;
            stage = Stage_After;
            break;
        case Stage_After:
            if (frame < stageFrame + 5) break;
            now.nothingTaken = !state->loading && !state->saving && std::string(draft->scenarioName) == "Relay Test" &&
                               state->chooserClosed.empty() && !state->discardPromptOpen;
            step += 1;
            stage = step < walks.size() ? Stage_Ask : Stage_Done;
            break;
        default: break;
        }
    }

    void OnRendered() {
        if (stage == Stage_Covered) {
            covered += 1;
            walked[step].coverRead = CoverSpelled();
            spot = CoverCancelSpot(walked[step].keysRead);
            if (picture != nullptr && walks[step].stage == CoverStage_Folder && covered == kChooserFramesCovered) {
                app::testing::PictureInterface(window, "chooser_roads_pictures", picture);
                picture = nullptr;
            }
        }
        if (stage == Stage_After) {
            const std::string spelled = CoverSpelled();
            walked[step].coverGone = walked[step].coverGone && spelled.find("CHOOSINGAFILE") == std::string::npos &&
                                     spelled.find("Waitingforthedisk") == std::string::npos &&
                                     spelled.find("Choosewhere") == std::string::npos;
        }
    }
};

}  // namespace chooser_roads

// The cover says what it waits for at each stage of the Composer's SAVE and OPEN…: the folder the chooser
// opens in being made or looked at (the home's Documents held), the chooser's window open (the stand-in
// held up), the file chosen being looked at (its folder held); and its CANCEL, or Esc, frees the screen at
// each: the chooser's child ended, its thread let go, its answer dropped, and the press the cover's alone
// (the Composer neither leaves on the Esc nor asks about its draft).
TEST(ChooserRoads, TheCoverSaysWhatItWaitsForAndCancelsAtEachStage) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    ChooserHome home("tavrin_chooser_roads_cover");
    // A press that does not free the screen ends the walks at once; the walks' waits share one hang
    // bound, so one that never ends fails them once, not a hang bound in each walk.
    const platform::testing::TestBound bound(kHangSeconds, "the cover's walks");
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(home.loop.shell));
    const app::testing::ScriptedPointer pointer(home.loop.shell.window);
    const tavrin::testing::OpeningsLetGoAtEnd letGo;
    ASSERT_NO_FATAL_FAILURE(WriteScenarioFile(home.held / "opened.json", "Opened Orbit"));
    composer::ComposerScreenState state;
    mission::ScenarioDescription draft;
    app::testing::ComposeOneBurn(draft, {"Relay Test", "vq-crew-capsule", 400000.0, true, 10.0, 20.0});
    const char* kFolder =
        "Waiting for the disk: the folder the \"Save Scenario\" window opens in is being made or looked at.";
    const char* kWindow = "Choose where to save in the \"Save Scenario\" window.";
    const char* kLooking = "Waiting for the disk: the file chosen in the \"Load Template\" window is being looked at.";
    CoverScript script;
    script.walks = {
        {"the folder held, Esc", CoverStage_Folder, true, kFolder},
        {"the folder held, CANCEL", CoverStage_Folder, false, kFolder},
        {"the chooser up, Esc", CoverStage_Window, true, kWindow},
        {"the chooser up, CANCEL", CoverStage_Window, false, kWindow},
        {"the file chosen held, Esc", CoverStage_Looking, true, kLooking},
        {"the file chosen held, CANCEL", CoverStage_Looking, false, kLooking},
    };
    script.walked.resize(script.walks.size());
    script.window = home.loop.shell.window;
    script.chooser = home.chooser.get();
    script.state = &state;
    script.draft = &draft;
    script.documents = home.loop.home.Path() / "Documents";
    script.held = home.held;
    script.opened = home.held / "opened.json";
    script.picture = "composer_cover_documents_held.png";
    {
        const app::testing::ScriptedFrames<CoverScript> scripted(home.loop.shell, script);
        composer::RunScenarioComposer(home.loop.shell.window, state, draft, std::string());
    }
    glfwSetWindowShouldClose(home.loop.shell.window, GLFW_FALSE);
    EXPECT_EQ(script.step, script.walks.size()) << "the walks stopped at frame " << script.frame;
    // The walks walked, and the one they stopped in.
    for (size_t i = 0; i < std::min(script.step + 1, script.walks.size()); ++i) {
        const CoverWalk& walk = script.walks[i];
        const CoverWalked& w = script.walked[i];
        SCOPED_TRACE(walk.name);
        EXPECT_NE(w.coverRead.find(tavrin::testing::WithoutSpaces(walk.cover)), std::string::npos) << w.coverRead;
        EXPECT_NE(w.keysRead.find("ESC"), std::string::npos) << "the cover does not offer Esc: " << w.keysRead;
        EXPECT_TRUE(w.spotFound) << "the cover drew no CANCEL";
        EXPECT_TRUE(w.freeNextFrame) << "the chooser was still up at the frame after the press";
        if (!w.freeNextFrame) continue;  // the walks stopped there
        EXPECT_TRUE(w.coverGone) << "the cover stayed after the press";
        EXPECT_TRUE(w.standInGone) << "the chooser or its helper outlived CANCEL";
        EXPECT_TRUE(w.nothingTaken) << "the cancelled chooser's answer was taken";
        std::printf("[ChooserRoads] the cover, %s: \"%s\"; free again at the next frame\n", walk.name,
                    walk.cover);
    }
    // The chooser's window was started for the walks that waited on it or on its file, never for those
    // cancelled while its folder was held.
    EXPECT_EQ(home.chooser->Starts(), 4);
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
}

namespace chooser_roads {

// A screen's control asked with a chooser that fails: once its answer is taken, the screen's status line
// is read on the frames after it, and pictured as `picture`.
struct FailedChooserScript {
    GLFWwindow* window = nullptr;
    std::function<bool()> ask;
    std::function<bool()> up;
    const char* picture = nullptr;
    int32_t frame = 0, takenFrame = -1;
    bool asked = false;
    app::testing::LauncherStatusLine drawn;

    void OnFrameStart() {
        frame += 1;
        if (frame >= kChooserLastFrame || (takenFrame >= 0 && frame >= takenFrame + 4)) {
            app::testing::CloseAndQuitUnsaved(window);
            return;
        }
        if (frame == 2) {
            const platform::OwnCodeOnWindowThread mark;  // the control's click
            asked = ask();
        }
        if (takenFrame < 0 && asked && !up()) takenFrame = frame;
    }
    void OnRendered() {
        if (takenFrame < 0 || frame != takenFrame + 2) return;
        drawn = app::testing::ReadLauncherStatusLine();
        app::testing::PictureInterface(window, "chooser_roads_pictures", picture);
    }
};

}  // namespace chooser_roads

// A chooser that cannot open the display, asked from the launcher's OPEN…: the launcher's status line says
// the failure (before, it said nothing, as after a cancel), and nothing is opened.
TEST(ChooserRoads, ALauncherChooserThatFailsIsSaidOnItsStatusLine) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    ChooserHome home("tavrin_chooser_roads_failed");
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(home.loop.shell));
    auto launcher = std::make_unique<screens::LauncherState>();
    screens::InitLauncherState(*launcher);
    screens::LauncherScreenState screen;
    screens::InitLauncherScreenState(screen);
    screen.currentPage = screens::LauncherPage_Recent;  // the Welcome page's globe is not needed
    home.chooser->Fail(255, "(zenity:9): Gtk-WARNING **: 10:11:12.345: cannot open display: ");
    FailedChooserScript script;
    script.window = home.loop.shell.window;
    script.ask = [&] { return screens::OpenScenarioDialog(home.loop.shell.window, screen); };
    script.up = [&] { return platform::FileChooserUp(screen.chooser); };
    script.picture = "launcher_chooser_failed.png";
    screens::LauncherResult result;
    {
        const app::testing::ScriptedFrames<FailedChooserScript> scripted(home.loop.shell, script);
        result = screens::RunLauncher(home.loop.shell.window, *launcher, screen);
    }
    glfwSetWindowShouldClose(home.loop.shell.window, GLFW_FALSE);
    ASSERT_TRUE(script.asked);
    ASSERT_GE(script.takenFrame, 0) << "the chooser's answer was never taken";
    EXPECT_EQ(home.chooser->Starts(), 1);
    EXPECT_EQ(screen.notice, "The file chooser could not open: cannot open display.");
    EXPECT_NE(script.drawn.caption.find("NOTOPENED"), std::string::npos) << script.drawn.caption;
    EXPECT_NE(script.drawn.text.find(tavrin::testing::WithoutSpaces("The file chooser could not open: cannot open display.")),
              std::string::npos)
        << script.drawn.text;
    EXPECT_FALSE(result.openComposer);
    std::printf("[ChooserRoads] the launcher's OPEN\xE2\x80\xA6 with a chooser that fails: %s %s\n",
                script.drawn.caption.c_str(), script.drawn.text.c_str());
}

// The Composer's SAVE with a chooser that crashes: its footer says the chooser failed, never that it was
// cancelled or closed, and nothing is saved.
TEST(ChooserRoads, AComposerChooserThatFailsIsSaidOnItsFooter) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    ChooserHome home("tavrin_chooser_roads_composer_failed");
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(home.loop.shell));
    composer::ComposerScreenState state;
    mission::ScenarioDescription draft;
    app::testing::ComposeOneBurn(draft, {"Relay Test", "vq-crew-capsule", 400000.0, true, 10.0, 20.0});
    home.chooser->Crash("SEGV");
    FailedChooserScript script;
    script.window = home.loop.shell.window;
    script.ask = [&] {
        composer::SaveComposerDraft(state, draft);
        return platform::FileChooserUp(state.chooser);
    };
    script.up = [&] { return platform::FileChooserUp(state.chooser); };
    script.picture = "composer_chooser_failed.png";
    {
        const app::testing::ScriptedFrames<FailedChooserScript> scripted(home.loop.shell, script);
        composer::RunScenarioComposer(home.loop.shell.window, state, draft, std::string());
    }
    glfwSetWindowShouldClose(home.loop.shell.window, GLFW_FALSE);
    ASSERT_TRUE(script.asked);
    ASSERT_GE(script.takenFrame, 0) << "the chooser's answer was never taken";
    const char* said = "The file chooser ended without an answer: it was ended by signal 11.";
    EXPECT_EQ(state.chooserClosed, said);
    EXPECT_NE(script.drawn.caption.find("CHOOSERFAILED"), std::string::npos) << script.drawn.caption;
    EXPECT_NE(script.drawn.text.find(tavrin::testing::WithoutSpaces(said)), std::string::npos) << script.drawn.text;
    EXPECT_FALSE(state.saving) << "a file was saved from a chooser that failed";
    std::printf("[ChooserRoads] the Composer's SAVE with a chooser that crashes: %s %s\n", script.drawn.caption.c_str(),
                script.drawn.text.c_str());
}
