#include "app/window_end.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/mission_leave_words.h"
#include "engine/core/text_field.h"
#include "platform/export_beside_frame.h"
#include "ui/close_request.h"
#include "ui/settings_file.h"
#include "ui/ui_frame.h"
#include "ui/window_end_wait.h"
#include "workspace/core/runs_leave_prompt.h"

namespace tavrin::app {
namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point After(Clock::time_point since, double seconds) {
    return since + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// An export that landed where no page of its own took it in (the window ends): a failure is said in the
// log, where no window remains.
void SayLandedAtTheEnd(platform::ExportBesideFrame& exporter) {
    platform::ExportWritten written;
    std::string path;
    if (!platform::TakeLandedExport(exporter, written, path) || written.written) return;
    std::fprintf(stderr, "[Files] The export to %s was not written. %s\n", engine::core::QuotedForSentence(path).c_str(),
                 written.failure.c_str());
}

}  // namespace

void WaitForWritesAtWindowEnd(GLFWwindow* window, platform::ExportBesideFrame& exporter) {
    Clock::time_point since{};
    bool alone = false;
    const ui::UiFrameTimes frames = ui::LatestUiFrameTimes();
    double longestFrameSeconds = frames.longestSeconds;
    if (!ui::WindowEndBegan(since, alone)) {
        since = ui::ClickedAt(frames.latestStarted);
        ui::BeginWindowEnd(since, ui::WindowEndRoomSeconds(longestFrameSeconds));
    }
    SayLandedAtTheEnd(exporter);
    Clock::time_point lastFrame = Clock::now();
    bool boxDrawn = false;
    bool told = false;  // let go at the bound: the window's last frames say what was not kept
    int32_t toldShown = workspace::RunsLeaveShown_LeftToDisk;
    std::string notKept;
    const std::string awaited =
        platform::ExportOnItsWay(exporter)
            ? "the export to " + engine::core::QuotedForSentence(platform::ExportFileName(exporter.job->path)) + " is written"
            : std::string();
    while (platform::ExportOnItsWay(exporter)) {
        const Clock::time_point now = Clock::now();
        longestFrameSeconds = std::max(longestFrameSeconds, std::chrono::duration<double>(now - lastFrame).count());
        lastFrame = now;
        const double waitSeconds = ui::WindowEndWaitSeconds(longestFrameSeconds);
        const double passed = std::chrono::duration<double>(now - since).count();
        if (alone || passed >= waitSeconds) {
            // Its file not begun and its program still at it: the end waited for the program, not the disk.
            const bool programAlone = platform::ExportWaitsForItsProgram(exporter);
            notKept = platform::ExportLeftSentence(exporter, engine::core::SecondsInWords(passed));
            std::fprintf(stderr, "[RealWorld] %s %s\n", EndCauseSentence(programAlone).c_str(), notKept.c_str());
            platform::LetExportGo(exporter, true);
            told = !alone;
            toldShown = programAlone ? workspace::RunsLeaveShown_LeftToProgram : workspace::RunsLeaveShown_LeftToDisk;
            break;
        }
        if (!alone) ui::BeginWindowEnd(since, ui::WindowEndRoomSeconds(longestFrameSeconds));
        platform::BoundExportChild(exporter, After(since, waitSeconds));
        ui::BeginUiFrame();
        workspace::DrawRunsLeavePrompt(workspace::RunsLeaveShown_WritingExport, ui::ClosesOnceSentence(awaited).c_str(),
                                       "Closing Tavrin");
        ui::EndUiFrame(window, "end");
        // A close request meanwhile is this box's own answer, which it says: Tavrin closes once the
        // export is written, or at the bound.
        ui::AnswerCloseRequest(window, ui::CloseBox_EndWaits, false);
        boxDrawn = true;
        SayLandedAtTheEnd(exporter);
    }
    // For the frames the bound leaves to it, two at least (a box whose words changed takes its new size in
    // the frame after): the window goes with what it did not keep said.
    const Clock::time_point toldUntil = After(since, ui::WindowEndToldSeconds(longestFrameSeconds));
    for (int32_t toldFrames = 0; told && (toldFrames < 2 || Clock::now() < toldUntil); ++toldFrames) {
        ui::BeginUiFrame();
        workspace::DrawRunsLeavePrompt(toldShown, notKept.c_str(), "Closing Tavrin");
        ui::EndUiFrame(window, "end");
        boxDrawn = true;
    }
    if (!boxDrawn) return;
    // The box goes in a frame of its own: a modal left open would stand over whatever draws next.
    ui::BeginUiFrame();
    workspace::CloseRunsLeavePrompt();
    ui::EndUiFrame(window, "end");
}

}  // namespace tavrin::app
