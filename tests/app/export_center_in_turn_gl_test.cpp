// The Export Center with several products ticked, on the mission's own frame loop on a real GL window
// under the test's X server, strict mode on, the save chooser the stand-in on PATH answering each start
// as the test orders. EXPORT FILES asks for every product in table order, one chooser at a time: the next
// once the last one answered and its file's write landed. Each product chosen is written; one cancelled
// is said so and the rest are still asked and written. The Export Center says each product's fate.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/mission_loop.h"
#include "app/mission_runtime.h"
#include "mission/calendar_text.h"
#include "mission/templates.h"
#include "platform/export_beside_frame.h"
#include "tests/app/export_center_ask.h"
#include "tests/app/file_bytes.h"
#include "tests/app/loop_window.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/ui/drawn_glyphs.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/action_exports.h"
#include "workspace/core/exit_prompt.h"
#include "workspace/core/ui_state.h"
#include "workspace/telemetry/telemetry_records.h"

using namespace tavrin;
namespace fs = std::filesystem;
using platform::testing::kHangSeconds;

namespace export_center_in_turn {

constexpr double kFrameSeconds = 1.0 / 30.0;
constexpr int32_t kAskFrame = 20;  // a few seconds of recording first

// One product ticked: its place in the Export Center's table, the chooser's title it is asked in, the file
// the chooser answers (none: the chooser is cancelled), and what the file begins with.
struct Ticked {
    int32_t product;
    int32_t fileKind;  // the executor's kind of file
    const char* name;  // as the Export Center names it
    const char* title;
    const char* file;  // null: cancelled, or its chooser fails
    const char* fileStart;
    // Its chooser fails (`file` null): exits with `failStatus` and `failLine` last on its standard error,
    // or, with `crash`, is killed by SIGSEGV; `failed` is the sentence the product's fate says then.
    int failStatus = 0;
    const char* failLine = "";
    bool crash = false;
    const char* failed = nullptr;
};

const Ticked kTelemetry{0, workspace::ExportFile_TelemetryCsv, "Telemetry", "Export Telemetry", "telemetry.csv",
                        "# Tavrin OVL"};
const Ticked kEphemeris{1, workspace::ExportFile_OemEphemeris, "Ephemeris", "Export Ephemeris", "ephemeris.oem",
                        "CCSDS_OEM_VERS = 2.0"};
const Ticked kPdf{3, workspace::ExportFile_PdfReport, "Mission report", "Export Mission Report as PDF",
                  "mission_report.pdf", "%PDF"};
const Ticked kHtml{4, workspace::ExportFile_HtmlReport, "Mission report (web page)", "Export Mission Report",
                   "mission_report.html", "<!doctype html>"};
const Ticked kPicture{5, workspace::ExportFile_Picture, "Picture of the workspace", "Save a Picture of the Workspace",
                      "workspace.png", "\x89PNG"};

Ticked Cancelled(Ticked ticked) {
    ticked.file = nullptr;
    return ticked;
}

// The chooser fails: an exit status with its last error line, a crash, or none found (the row's).
Ticked Failing(Ticked ticked, const char* failed, int status = 255, const char* line = "", bool crash = false) {
    ticked.file = nullptr;
    ticked.failStatus = status;
    ticked.failLine = line;
    ticked.crash = crash;
    ticked.failed = failed;
    return ticked;
}

struct Row {
    const char* name;
    const char* picture;  // the Export Center once all came to an end
    int32_t kind;  // the Export Center's output type
    std::vector<Ticked> ticked;
    // The first chooser held up and the window asked to close meanwhile: the exit prompt stands a few
    // frames, then is cancelled.
    bool closeWhileFirstUp = false;
    bool unfindable = false;  // no zenity on the search path: no chooser ever starts
};

// The frame loop's script: the products ticked and EXPORT FILES pressed once a few seconds are recorded,
// each chooser start answered in turn as the row orders; once every chooser has answered and the last
// write has landed, a few frames are drawn for the Export Center to be read, and the window quits.
struct TurnScript {
    GLFWwindow* window = nullptr;
    app::MissionRuntime* mission = nullptr;
    platform::testing::StandInChooser* chooser = nullptr;
    fs::path folder;
    const Row* row = nullptr;
    std::string picture;  // the Export Center once all came to an end, as a PNG of this name
    int32_t frame = 0, doneFrame = -1;
    bool overdue = false;
    // What the Export Center spelled in its quiet colour, and in those of the fates.
    std::string names, written, cancelled, failed;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    // The close while the first chooser was up: whether that chooser was up, and gone with its helper once
    // the exit prompt stood; the frames the prompt stood, and the most choosers ever started meanwhile.
    int32_t closeFrame = -1, promptFrames = 0, startsUnderPrompt = 0;
    bool firstUp = false, standInGone = false;

    bool Done() const {
        const int starts = row->unfindable ? 0 : static_cast<int>(row->ticked.size());
        if (chooser->Starts() < starts || platform::ExportOnItsWay(mission->exporter))
            return false;
        for (const Ticked& t : row->ticked)
            if (!workspace::ExportFateSettled(mission->ui->exportFates[t.fileKind].stage)) return false;
        return true;
    }

    void OnFrameStart() {
        frame += 1;
        overdue = overdue || std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >
                                 kHangSeconds;
        if (overdue || (doneFrame >= 0 && frame >= doneFrame + 6)) {
            app::testing::CloseAndQuitUnsaved(window);  // and Discard & Quit on the prompt
            return;
        }
        if (frame == kAskFrame) {
            std::vector<int32_t> products;
            for (const Ticked& t : row->ticked) {
                const bool held = row->closeWhileFirstUp && products.empty();
                if (t.file != nullptr) chooser->Choose(folder / t.file, held);
                else if (t.crash) chooser->Crash("SEGV", held);
                else if (t.failed != nullptr) chooser->Fail(t.failStatus, t.failLine, held);
                else chooser->Cancel(held);
                products.push_back(t.product);
            }
            app::testing::AskFromExportCenter(*mission->ui, row->kind, products);
        }
        // The chooser is asked in the frame after the press; the test may wait for it where a frame draws on.
        if (row->closeWhileFirstUp && frame == kAskFrame + 2) {
            firstUp = chooser->WaitUntilUp();
            closeFrame = frame;
            glfwSetWindowShouldClose(window, GLFW_TRUE);
        }
        if (closeFrame >= 0 && doneFrame < 0 && mission->ui->exitPromptOpen) {
            promptFrames += 1;
            startsUnderPrompt = std::max(startsUnderPrompt, chooser->Starts());
            if (promptFrames == 1) standInGone = chooser->WaitUntilGone();
            if (promptFrames == 5) workspace::CancelExitPrompt(*mission->ui);
        }
        if (frame > kAskFrame && doneFrame < 0 && Done()) doneFrame = frame;
    }

    void OnRendered() {
        if (doneFrame < 0) return;
        const auto read = [](const ImVec4& colour) {
            return tavrin::testing::SpelledInWindows("##workspace_window_11", ui::ToU32Color(colour));
        };
        names = read(ui::IsDarkTheme() ? ImVec4(0.58f, 0.63f, 0.68f, 1) : ImVec4(0.478f, 0.478f, 0.447f, 1));
        written = read(ui::SuccessColor(1.0f));
        cancelled = read(ui::WarningColor(1.0f));
        failed = read(ui::DangerColor(1.0f));
        if (frame == doneFrame + 3)
            app::testing::PictureInterface(window, "export_center_in_turn_pictures", picture.c_str());
    }
};

// The row run in a home of its own: the save chooser the stand-in, the desktop's opener one that answers
// at once, and a browser that prints a page to a PDF at once.
void RunRow(const Row& row, const char* homeName) {
    SCOPED_TRACE(row.name);
    app::testing::ScratchHomeLoopWindow loop(homeName, {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"});
    const fs::path helpers = loop.home.Path() / "helpers";
    fs::create_directories(helpers);
    std::ofstream(helpers / "xdg-open") << "#!/bin/sh\nexit 0\n";
    for (const char* browser : {"microsoft-edge", "google-chrome", "chromium"})
        std::ofstream(helpers / browser) << "#!/bin/sh\n"
                                            "for argument in \"$@\"; do\n"
                                            "    case $argument in\n"
                                            "    --print-to-pdf=*) printf '%%PDF-1.4\\n%% printed\\n' > "
                                            "\"${argument#--print-to-pdf=}\" ;;\n"
                                            "    esac\n"
                                            "done\n";
    for (const fs::directory_entry& helper : fs::directory_iterator(helpers))
        fs::permissions(helper.path(), fs::perms::owner_all);
    loop.home.environment.Set("PATH", helpers.string() + ":/usr/bin:/bin");
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(loop.shell));
    const app::testing::ScriptedPointer pointer(loop.shell.window);

    auto ui = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    mission::ScenarioDescription description;
    mission::InitScenarioDescription(description);
    engine::scene::SimulationScene scene = mission::BuildTemplateMission(
        mission::TemplateIndexFromText("earth-orbit-epoch"), mission::CurrentUtcDate());
    std::unique_ptr<app::MissionRuntime> flown = app::StartNextMission(scene, description, *ui);
    workspace::SetToolWindowOpen(*ui, workspace::ToolWindow_ExportCenter, true);
    ui->maximisedWindow = workspace::ToolWindow_ExportCenter;
    workspace::StartRecording(*flown->recording, flown->scene.world.settings.time);
    app::SetMissionPaused(*flown, false);
    flown->ticks.timeWarp = 60.0;

    platform::testing::StandInChooser chooser(std::string(homeName) + "_chooser");
    if (row.unfindable) chooser.Unfindable();
    TurnScript script;
    script.window = loop.shell.window;
    script.mission = flown.get();
    script.chooser = &chooser;
    script.row = &row;
    script.picture = row.picture;
    script.folder = loop.home.Path() / "exports";
    fs::create_directories(script.folder);
    const app::MissionLoopResult left = app::testing::RunScriptedMissionLoop(loop.shell, *flown, script, kFrameSeconds);
    EXPECT_TRUE(left.quit);
    ASSERT_FALSE(script.overdue) << "the exports never all came to an end";

    if (row.closeWhileFirstUp) {
        EXPECT_TRUE(script.firstUp) << "the first chooser never came up";
        EXPECT_TRUE(script.standInGone) << "the chooser or its helper outlived the close";
        EXPECT_EQ(script.promptFrames, 5) << "the exit prompt did not stand";
        EXPECT_EQ(script.startsUnderPrompt, 1) << "a chooser was asked over the exit prompt";
    }
    // Every product asked, each in a chooser of its own, in table order.
    ASSERT_EQ(chooser.Starts(), row.unfindable ? 0 : static_cast<int>(row.ticked.size()));
    std::string record;
    for (size_t i = 0; i < row.ticked.size(); ++i) {
        const Ticked& t = row.ticked[i];
        SCOPED_TRACE(t.name);
        if (!row.unfindable) {
            EXPECT_EQ(chooser.AskedValue(static_cast<int>(i), "--title="), t.title);
        }
        const workspace::ExportFate& fate = ui->exportFates[t.fileKind];
        const std::string said = fate.text;
        EXPECT_NE(script.names.find(tavrin::testing::WithoutSpaces(t.name)), std::string::npos)
            << "the Export Center did not name it: " << script.names;
        if (t.file != nullptr) {
            const fs::path path = script.folder / t.file;
            const std::string text = app::testing::ReadAll(path);
            EXPECT_EQ(text.rfind(t.fileStart, 0), 0u) << path << " holds: " << text.substr(0, 80);
            EXPECT_EQ(fate.stage, workspace::ExportFate_Written) << fate.text;
            EXPECT_NE(std::string(fate.text).find(std::string("\"") + t.file + "\""), std::string::npos) << fate.text;
            EXPECT_NE(script.written.find(tavrin::testing::WithoutSpaces(said)), std::string::npos)
                << "the Export Center did not say it was written: " << script.written << " / " << said;
            record += std::string(record.empty() ? "" : "; ") + t.file + " written";
        } else if (t.failed != nullptr) {
            // A chooser that failed is said as what it is, never as the engineer's cancel.
            EXPECT_EQ(fate.stage, workspace::ExportFate_Failed) << fate.text;
            EXPECT_EQ(said, t.failed);
            EXPECT_NE(script.failed.find(tavrin::testing::WithoutSpaces(said)), std::string::npos)
                << "the Export Center did not say the chooser failed: " << script.failed;
            EXPECT_EQ(said.find("Cancelled"), std::string::npos) << said;
            record += std::string(record.empty() ? "" : "; ") + t.name + " failed (\"" + fate.text + "\")";
        } else {
            EXPECT_EQ(fate.stage, workspace::ExportFate_Cancelled) << fate.text;
            EXPECT_NE(script.cancelled.find(tavrin::testing::WithoutSpaces(said)), std::string::npos)
                << "the Export Center did not say it was cancelled: " << script.cancelled;
            record += std::string(record.empty() ? "" : "; ") + t.name + " cancelled (\"" + fate.text + "\")";
        }
    }
    // Nothing was written but what was chosen.
    int32_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(script.folder))
        files += entry.is_regular_file() ? 1 : 0;
    int32_t chosen = 0;
    for (const Ticked& t : row.ticked) chosen += t.file != nullptr ? 1 : 0;
    EXPECT_EQ(files, chosen);
    std::printf("[ExportCenterInTurn] %s: %d choosers asked in turn; %s\n", row.name, chooser.Starts(), record.c_str());
}

}  // namespace export_center_in_turn

namespace turn = export_center_in_turn;

// Two and three products ticked, each chooser answered: every file written.
TEST(ExportCenterInTurn, EveryProductTickedGetsItsChooserAndItsFile) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    const turn::Row kRows[] = {
        {"Telemetry and Ephemeris", "two_written.png", 0, {turn::kTelemetry, turn::kEphemeris}},
        {"the PDF, the web page and the picture", "three_written.png", 1, {turn::kPdf, turn::kHtml, turn::kPicture}},
    };
    for (const turn::Row& row : kRows) turn::RunRow(row, "tavrin_export_center_in_turn");
}

// One chooser cancelled, first or between others, or ended by a close request (nothing more is asked while
// the exit prompt stands, and once it is cancelled the rest goes on): the rest are still asked and
// written, and the cancel is said where the Export Center says what became of each.
TEST(ExportCenterInTurn, ACancelledChooserLeavesTheRestAskedAndIsSaid) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    const turn::Row kRows[] = {
        {"Telemetry cancelled, Ephemeris", "first_cancelled.png", 0,
         {turn::Cancelled(turn::kTelemetry), turn::kEphemeris}},
        {"the PDF, the web page cancelled, the picture", "second_cancelled.png", 1,
         {turn::kPdf, turn::Cancelled(turn::kHtml), turn::kPicture}},
        {"Telemetry's chooser ended by a close, Ephemeris once the exit prompt is cancelled", "closed_first.png", 0,
         {turn::Cancelled(turn::kTelemetry), turn::kEphemeris}, true},
    };
    for (const turn::Row& row : kRows) turn::RunRow(row, "tavrin_export_center_cancel_in_turn");
}

// A chooser that fails (it cannot open the display, exits with no word, crashes, or is not on the search
// path) is said in the product's fate as that failure, never as "Cancelled", and the products after it are
// still asked; the engineer's own cancel beside it is still a cancel.
TEST(ExportCenterInTurn, AChooserThatFailsIsSaidAsAFailureNeverAsACancel) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    const char* display = "The file chooser could not open: cannot open display.";
    const turn::Row kRows[] = {
        {"both choosers cannot open the display", "display_failed.png", 0,
         {turn::Failing(turn::kTelemetry, display, 255, "(zenity:12): Gtk-WARNING **: 10:11:12.345: cannot open display: "),
          turn::Failing(turn::kEphemeris, display, 255, "(zenity:13): Gtk-WARNING **: 10:11:12.345: cannot open display: ")}},
        {"Telemetry's chooser crashes, Ephemeris's cancelled", "crashed.png", 0,
         {turn::Failing(turn::kTelemetry, "The file chooser ended without an answer: it was ended by signal 11.", 0, "",
                        true),
          turn::Cancelled(turn::kEphemeris)}},
        {"Telemetry's chooser ends with no word, Ephemeris written", "no_word.png", 0,
         {turn::Failing(turn::kTelemetry, "The file chooser could not open: it ended with exit status 255."),
          turn::kEphemeris}},
        {"no chooser on the search path", "not_found.png", 0,
         {turn::Failing(turn::kTelemetry, "The file chooser could not open: the program \"zenity\" was not found."),
          turn::Failing(turn::kEphemeris, "The file chooser could not open: the program \"zenity\" was not found.")},
         false, true},
    };
    for (const turn::Row& row : kRows) turn::RunRow(row, "tavrin_export_center_chooser_fails");
}
