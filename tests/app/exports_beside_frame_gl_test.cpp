// Every export of the mission workspace is written beside the frame. The mission's own frame loop runs
// on a real GL window under the test's X server, strict mode on; each export is asked as the engineer
// asks it (the product chosen in the Export Center, its "Export selected" button pressed) and the save
// chooser (the stand-in on PATH) answers a path under HOME. The window's thread never touches the file:
// the status line says it is being written, the outcome comes on a later frame, and the file holds what
// it should. With a
// disk that holds the write, the window draws on meanwhile and the file lands once the disk answers.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/mission_loop.h"
#include "app/mission_runtime.h"
#include "app/saved_mission.h"
#include "mission/calendar_text.h"
#include "mission/templates.h"
#include "platform/file_chooser.h"
#include "tests/app/export_center_ask.h"
#include "tests/app/file_bytes.h"
#include "tests/app/loop_window.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/render/held_disk.h"
#include "tests/ui/drawn_glyphs.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/settings_file.h"
#include "workspace/core/ui_state.h"
#include "workspace/telemetry/telemetry_records.h"

using namespace tavrin;
using platform::testing::kHangSeconds;

namespace {

constexpr double kFrameSeconds = 1.0 / 30.0;

using tavrin::app::testing::ReadAll;

// One export: the Export Center's product (kind and place in its table), the file it is written to,
// what the status line opens with once it lands, and what the file begins with.
struct ExportCase {
    const char* name;
    int32_t kind;
    int32_t product;
    const char* file;
    const char* landedOpening;
    std::string fileStart;
};

struct Outcome {
    int32_t askedFrame = -1;
    int32_t writingFrame = -1;  // the first frame that said it was being written
    int32_t landedFrame = -1;
    std::string writingText;
    std::string landedText;
};

// The script of the frame loop: exports asked one after the other, each once the one before landed,
// then the window quits. `heldFrames` > 0: the disk holds the first export's write until the window
// has drawn that many frames with the write held.
struct ExportScript {
    GLFWwindow* window = nullptr;
    app::MissionRuntime* mission = nullptr;
    platform::testing::StandInChooser* chooser = nullptr;
    std::filesystem::path folder;
    std::filesystem::path asked;  // the file of the export asked last
    std::vector<ExportCase> cases;
    std::vector<Outcome> outcomes;
    render::testing::HeldDisk* disk = nullptr;
    int32_t heldFrames = 0;
    bool quitWhileHeld = false;  // after `heldFrames`, the window quits with the write still held
    bool exportAloneHeld = false;  // the disk holds the export's flushes only (the runs' write lands)
    int32_t framesWhileHeld = 0;
    bool fileSeenWhileHeld = false;
    bool fileAfterEnd = false;  // the file stood under its name once the loop ended
    int32_t frame = 0;
    size_t next = 0;
    int32_t nextAskFrame = 20;  // a few seconds of recording first
    bool quitting = false;
    // Quitting with the write held: what the leave's box spelled in its muted text once it read
    // `noteWanted` (spaces left out), or after many frames without it; the end's bound is then cut
    // short, so that it passes with the write held.
    std::string noteWanted;
    std::string noteDrawn;
    std::string noteLastRead;
    int32_t framesPrompted = 0;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    void OnFrameStart() {
        frame += 1;
        workspace::WorkspaceUiState& ui = *mission->ui;
        const bool overdue =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > kHangSeconds;
        if (quitting || overdue) {
            app::testing::CloseAndQuitUnsaved(window);  // and Discard & Quit on the prompt
            return;
        }
        if (next > 0) Watch(outcomes[next - 1], ui);
        const bool previousLanded = next == 0 || outcomes[next - 1].landedFrame >= 0;
        if (!previousLanded || frame < nextAskFrame) return;
        if (next == cases.size()) {
            quitting = true;
            return;
        }
        Ask(cases[next], ui);
        outcomes[next].askedFrame = frame;
        next += 1;
    }

    void OnRendered() {
        if (!quitWhileHeld || !quitting || !noteDrawn.empty()) return;
        const std::string read = tavrin::testing::SpelledInWindows("Leaving the Mission###workspace_runs_leave",
                                                                   ui::ToU32Color(ui::MutedTextColor()));
        if (read.empty()) return;
        framesPrompted += 1;
        noteLastRead = read;
        if (read.find(tavrin::testing::WithoutSpaces(noteWanted)) == std::string::npos && framesPrompted < 600) return;
        noteDrawn = read;
        ui::SetExitSaveSeconds(0.001);
    }

    // The product asked from the Export Center, the chooser to answer its file.
    void Ask(const ExportCase& c, workspace::WorkspaceUiState& ui) {
        asked = folder / c.file;
        chooser->Choose(asked);
        app::testing::AskFromExportCenter(ui, c.kind, c.product);
    }

    // The status line while the export is on its way; the Export Center's outcome once it landed
    // (the status line may say something else by then: a lowered warp).
    void Watch(Outcome& outcome, const workspace::WorkspaceUiState& ui) {
        if (outcome.landedFrame >= 0) return;
        const bool onItsWay = platform::ExportOnItsWay(mission->exporter);
        if (onItsWay && outcome.writingFrame < 0) {
            outcome.writingFrame = frame;
            outcome.writingText = ui.statusText;
        }
        if (disk != nullptr && onItsWay && disk->HeldNow() > 0) {
            framesWhileHeld += 1;
            fileSeenWhileHeld = fileSeenWhileHeld || std::filesystem::exists(asked);
            if (framesWhileHeld >= heldFrames) {
                if (quitWhileHeld) quitting = true;
                else disk->Hold(false);
            }
        }
        if (!onItsWay && outcome.writingFrame >= 0) {
            outcome.landedFrame = frame;
            outcome.landedText = ui.exportOutcome;
            nextAskFrame = frame + 3;
        }
    }
};

// A started mission of the template `templateId`, recording from its start, flying at 60x.
struct StartedMission {
    std::unique_ptr<workspace::WorkspaceUiState> ui =
        std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    mission::ScenarioDescription description;
    std::unique_ptr<app::MissionRuntime> flown;

    explicit StartedMission(const char* templateId) {
        mission::InitScenarioDescription(description);
        engine::scene::SimulationScene scene =
            mission::BuildTemplateMission(mission::TemplateIndexFromText(templateId), mission::CurrentUtcDate());
        flown = app::StartNextMission(scene, description, *ui);
        workspace::SetToolWindowOpen(*ui, workspace::ToolWindow_ExportCenter, true);
        ui->maximisedWindow = workspace::ToolWindow_ExportCenter;
        workspace::StartRecording(*flown->recording, flown->scene.world.settings.time);
        app::SetMissionPaused(*flown, false);
        flown->ticks.timeWarp = 60.0;
    }
};

// Flushes of the exports' folder wait while the disk holds; the rest (the runs, the settings) land.
std::string g_exportsFolder;
int HoldExportFlush(const std::string& target, int error) {
    if (target.rfind(g_exportsFolder, 0) != 0) return error;
    return render::testing::HoldFlush(target, error);
}

// The loop run under the script in a home of its own, the save chooser answered as the script orders, and
// the desktop's helper a stand-in that answers at once.
void RunExports(ExportScript& script, const char* homeName) {
    app::testing::ScratchHomeLoopWindow loop(homeName, {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"});
    const std::filesystem::path helpers = loop.home.Path() / "helpers";
    std::filesystem::create_directories(helpers);
    {
        std::ofstream opener(helpers / "xdg-open");
        opener << "#!/bin/sh\nexit 0\n";
    }
    std::filesystem::permissions(helpers / "xdg-open", std::filesystem::perms::owner_all);
    loop.home.environment.Set("PATH", helpers.string() + ":/usr/bin:/bin");
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(loop.shell));
    const app::testing::ScriptedPointer pointer(loop.shell.window);
    script.folder = loop.home.Path() / "exports";
    std::filesystem::create_directories(script.folder);
    if (script.exportAloneHeld) {
        g_exportsFolder = script.folder.string();
        platform::SetFileSyncObserver(HoldExportFlush);
        platform::SetFolderSyncObserver(HoldExportFlush);
    }
    StartedMission started("earth-orbit-epoch");
    platform::testing::StandInChooser chooser;
    script.window = loop.shell.window;
    script.mission = started.flown.get();
    script.chooser = &chooser;
    script.outcomes.assign(script.cases.size(), Outcome{});
    app::testing::RunScriptedMissionLoop(loop.shell, *started.flown, script, kFrameSeconds);
    script.chooser = nullptr;
    script.mission = nullptr;
    script.fileAfterEnd = !script.cases.empty() && std::filesystem::exists(script.folder / script.cases[0].file);
    if (script.quitWhileHeld) return;
    for (size_t i = 0; i < script.cases.size(); ++i) {
        const ExportCase& c = script.cases[i];
        const Outcome& outcome = script.outcomes[i];
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = script.folder / c.file;
        ASSERT_GE(outcome.askedFrame, 0) << "never asked";
        EXPECT_GT(outcome.writingFrame, outcome.askedFrame);
        EXPECT_EQ(outcome.writingText, std::string("Writing \"") + c.file + "\"\xE2\x80\xA6");
        ASSERT_GT(outcome.landedFrame, outcome.writingFrame) << "never landed";
        EXPECT_EQ(outcome.landedText.rfind(c.landedOpening, 0), 0u) << outcome.landedText;
        EXPECT_NE(outcome.landedText.find(path.string()), std::string::npos) << outcome.landedText;
        const std::string text = ReadAll(path);
        EXPECT_EQ(text.rfind(c.fileStart, 0), 0u) << text.substr(0, 80);
        EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    }
}

const ExportCase kTelemetry{"telemetry", 0, 0, "telemetry.csv", "Exported ", "# Tavrin OVL"};

}  // namespace

// The telemetry CSV, the HTML report, the ephemeris and the picture, each asked from the Export Center.
TEST(ExportsBesideFrame, EachExportIsWrittenBesideTheFrameAndSaidWhenItLands) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    ExportScript script;
    script.cases = {kTelemetry,
                    {"web report", 1, 4, "mission_report.html", "Wrote ", "<!doctype html>"},
                    {"ephemeris", 0, 1, "ephemeris.oem", "Wrote ", "CCSDS_OEM_VERS = 2.0"},
                    {"picture", 1, 5, "workspace.png", "Wrote ", "\x89PNG"}};
    RunExports(script, "tavrin_exports_beside_frame");
}

// The disk holds the write: the window draws frame after frame meanwhile, saying the file is being
// written, and never touches it; once the disk answers the file lands and is said.
TEST(ExportsBesideFrame, AWriteTheDiskHoldsLeavesTheWindowDrawing) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    render::testing::HeldDisk disk(false);
    ExportScript script;
    script.cases = {kTelemetry};
    script.disk = &disk;
    script.heldFrames = 30;
    disk.Hold(true);
    RunExports(script, "tavrin_export_held");
    EXPECT_EQ(script.framesWhileHeld, 30) << "the window did not draw on while the write was held";
    EXPECT_FALSE(script.fileSeenWhileHeld) << "the file stood under its name before its write was done";
    EXPECT_FALSE(render::testing::g_diskHold.heldOnWindowThread.load()) << "a frame waited on the disk";
}

// The window quits while the disk still holds the export's write: the box says what the end waits for
// (the export, once the run archived at leaving has landed), and the end waits no longer than its bound
// (cut short once the box was read), lets the export go to its thread and says so, with what else was
// not kept; nothing stands under the chosen name.
TEST(ExportsBesideFrame, AnExportStillHeldAtTheEndIsLetGoAndSaid) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    // No file stood there, and its rename was never asked: said as its writer saw it.
    const std::string exportNotKept = std::string("The export to \"") + kTelemetry.file +
                                      "\" may not be kept: the disk had not finished writing it after ";
    const std::string noneBefore = "There was no file there before.";
    struct Row {
        const char* name;
        bool exportAlone;
        const char* heading;       // the box's heading
        const char* awaited;       // in the box: "Tavrin closes once ... is written"
        const char* runNotKept;    // said at the end of the run written at leaving; "" for none
    };
    const Row kRows[] = {
        {"the whole disk held", false, "Saving the mission's runs", "its runs are",
         "Run 1 of the mission \"earth-orbit-epoch\" may not be kept"},
        {"only the export held", true, "Writing the export", "the export to \"telemetry.csv\" is", ""},
    };
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        ui::SetExitSaveSeconds(kHangSeconds);
        render::testing::HeldDisk disk(true);
        ExportScript script;
        script.cases = {kTelemetry};
        script.disk = &disk;
        script.heldFrames = 10;
        script.quitWhileHeld = true;
        script.exportAloneHeld = r.exportAlone;
        char waits[160];
        std::snprintf(waits, sizeof waits, "Tavrin closes once %s written, or after %g seconds at most.", r.awaited,
                      kHangSeconds);
        script.noteWanted = waits;
        ::testing::internal::CaptureStderr();
        RunExports(script, r.exportAlone ? "tavrin_export_alone_held_at_end" : "tavrin_export_held_at_end");
        const std::string said = ::testing::internal::GetCapturedStderr();
        ui::SetExitSaveSeconds(0.0);
        const std::string tail = said.substr(said.size() > 3000 ? said.size() - 3000 : 0);
        EXPECT_EQ(script.framesWhileHeld, 10);
        EXPECT_NE(script.noteDrawn.find(tavrin::testing::WithoutSpaces(waits)), std::string::npos)
            << script.noteDrawn;
        EXPECT_EQ(script.noteDrawn.rfind(tavrin::testing::WithoutSpaces(r.heading), 0), 0u) << script.noteDrawn;
        const std::string path = (script.folder / kTelemetry.file).string();
        // One export, one sentence: the end's, never a line of its own beside it in other words.
        EXPECT_EQ(said.find("had not finished when Tavrin closed"), std::string::npos) << tail;
        EXPECT_EQ(said.find("The export to \"" + std::string(kTelemetry.file)),
                  said.rfind("The export to \"" + std::string(kTelemetry.file)))
            << tail;
        EXPECT_EQ(said.find("The export to \"" + path), std::string::npos) << tail;
        // What the end says was not kept: the export too.
        const size_t closed = said.find("Tavrin closed before the disk finished. ");
        ASSERT_NE(closed, std::string::npos) << tail;
        const std::string notKept = said.substr(closed, said.find('\n', closed) - closed);
        EXPECT_NE(notKept.find(exportNotKept), std::string::npos) << notKept;
        EXPECT_NE(notKept.find(noneBefore, notKept.find(exportNotKept)), std::string::npos) << notKept;
        EXPECT_EQ(notKept.find("Run 1 of the mission") != std::string::npos, r.runNotKept[0] != '\0') << notKept;
        if (r.runNotKept[0] != '\0') {
            EXPECT_NE(notKept.find(r.runNotKept), std::string::npos) << notKept;
        }
        EXPECT_FALSE(script.fileAfterEnd) << "an unfinished export stood under its name";
        EXPECT_TRUE(platform::AnyThreadLeftBehind());
        EXPECT_FALSE(render::testing::g_diskHold.heldOnWindowThread.load()) << "a frame waited on the disk";
    }
}
