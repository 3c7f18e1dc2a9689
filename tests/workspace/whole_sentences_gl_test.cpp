// Sentences that name long paths, drawn for real: a runs folder under a home folder of some 300 bytes
// whose runs file the disk fails to read, and a runs file with a run numbered past any run's range.
// What the runs store says goes where the program says it (the status line, the run history's strip,
// the exit prompt's save message) and each is there whole: on the screen, or, where the place is one
// short line, cut there and whole in the tooltip over it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "files/run_read.h"
#include "files/run_store.h"
#include "files/whole_file.h"
#include "tests/platform/scoped_environment.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "ui/kit_text.h"

using namespace tavrin;
using namespace tavrin::workspace;

namespace {

// Every read of a runs file fails while set, as the disk fails it; other files read as they are.
int FailRunsRead(const char* path) {
    const size_t length = std::strlen(path);
    return length >= 9 && std::strcmp(path + length - 9, "runs.json") == 0 ? EIO : 0;
}

struct FailedReads {
    FailedReads() { files::SetWholeFileReadObserver(FailRunsRead); }
    ~FailedReads() { files::SetWholeFileReadObserver(nullptr); }
    FailedReads(const FailedReads&) = delete;
    FailedReads& operator=(const FailedReads&) = delete;
};

// A home folder of some 300 bytes (three names of 96 letters under the temporary folder), HOME while the
// record lives (where the strict mode watches the window's frames), and the program's runs folder under
// it, made; removed again with the record.
struct LongHome {
    std::filesystem::path home;
    std::filesystem::path runs;
    platform::testing::ScopedEnvironment environment;
    LongHome() {
        const std::filesystem::path top =
            std::filesystem::temp_directory_path() / ("tavrin-long-home-" + std::to_string(::getpid()));
        home = top / std::string(96, 'a') / std::string(96, 'b') / std::string(96, 'c');
        runs = home / ".local/share/Tavrin OVL/runs/earth-orbit";
        std::filesystem::remove_all(top);
        std::filesystem::create_directories(runs);
        environment.Set("HOME", home.string());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
            environment.Unset(name);
    }
    ~LongHome() {
        std::error_code ignored;
        std::filesystem::remove_all(home.parent_path().parent_path().parent_path(), ignored);
    }
    LongHome(const LongHome&) = delete;
    LongHome& operator=(const LongHome&) = delete;
};

// The tool window `id` as drawn in the last frame; null when it is not.
ImGuiWindow* ToolWindowShown(int32_t id) {
    ImGuiWindow* window = ImGui::FindWindowByName(("##workspace_window_" + std::to_string(id)).c_str());
    return window != nullptr && window->WasActive ? window : nullptr;
}

class WholeSentences : public fixtures::WorkspaceGlTest {
protected:
    WholeSentences() : WorkspaceGlTest("test-whole-sentences") {}

    ActionQueue Frame(fixtures::MissionFixture& mission, float x = -1.0f, float y = -1.0f) {
        const std::unique_ptr<WorkspaceSnapshot> snapshot = mission.Build();
        return DrawFrame(*snapshot, mission.ui, x, y, false);
    }
    // The frames with the mouse resting at (x, y), and what the tooltip then shown spells.
    std::string TooltipAt(fixtures::MissionFixture& mission, float x, float y) {
        for (int i = 0; i < 4; ++i) Frame(mission, x, y);
        return tavrin::testing::SpelledTooltip();
    }
    // The mouse rests along the foot of the tool window `id` (its last 60 px) until a tooltip spells
    // `whole`; what the last one spelled.
    std::string TooltipAtFootOf(fixtures::MissionFixture& mission, int32_t id, const std::string& whole) {
        std::string tip;
        const ImGuiWindow* shown = ToolWindowShown(id);
        if (shown == nullptr) return "(the window is not drawn)";
        const float left = shown->Pos.x, right = shown->Pos.x + shown->Size.x, bottom = shown->Pos.y + shown->Size.y;
        for (float y = bottom - 60.0f; y < bottom && tip.find(whole) == std::string::npos; y += 6.0f)
            for (float x = left + 300.0f; x < right && tip.find(whole) == std::string::npos; x += 200.0f)
                tip = TooltipAt(mission, x, y);
        return tip;
    }
};

using tavrin::testing::SpelledInWindows;

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The end of a run under a long home whose runs file the disk will not read: the write's sentence names
// the folder and the file, and its reason comes last. It is said on the status line, in the run
// history's strip and as the exit prompt's save message, each whole.
TEST_F(WholeSentences, AFailedWriteUnderALongHomeIsSaidWhole) {
    const LongHome home;
    fixtures::MissionFixture mission("earth-orbit");
    // Another window on the mission keeps a run in the file first: this window's write reads it again.
    files::RunStore runs, other;
    files::ReadRunsInFolder(runs, "earth-orbit", home.runs.string(), mission.scene.sequence);
    files::ReadRunsInFolder(other, "earth-orbit", home.runs.string(), mission.scene.sequence);
    std::string said;
    files::BeginRun(other);
    other.currentRun.craft = "Other";
    other.currentRun.duration = 5;
    ASSERT_TRUE(files::FinishRun(other, true, said)) << said;
    {
        const FailedReads failing;
        ::testing::internal::CaptureStderr();
        files::BeginRun(runs);
        runs.currentRun.craft = "This";
        runs.currentRun.duration = 5;
        EXPECT_FALSE(files::FinishRun(runs, true, said));
        ::testing::internal::GetCapturedStderr();
    }
    const std::string reason = "The disk reported an error.";
    ASSERT_TRUE(EndsWith(said, reason)) << said;
    ASSERT_GT(said.size(), 600u) << "the sentence names the long folder twice";
    mission.sources.runStore = &runs;

    WorkspaceUiState& ui = mission.ui;
    SetWorkspaceMessage(ui.runHistoryMessage, said.c_str());
    ui.runHistoryFailed = true;
    SetStatusLine(ui, StatusKind_Failure, said.c_str());
    SetWorkspaceMessage(ui.saveMessage, ("Save failed: " + said).c_str());
    EXPECT_EQ(std::string(ui.runHistoryMessage), said) << "the record cut the sentence";
    EXPECT_EQ(std::string(ui.statusText), said) << "the record cut the sentence";
    EXPECT_EQ(std::string(ui.saveMessage), "Save failed: " + said) << "the record cut the sentence";

    // The status line: one line at the window's foot, the sentence cut there and whole on hover.
    for (int i = 0; i < 3; ++i) Frame(mission);
    EXPECT_EQ(std::string(ui.statusLine.text), said) << "the status bar keeps it cut";
    Capture("status_line.png");
    const std::string whole = tavrin::testing::WithoutSpaces(said);
    const float statusY = kHeight - 12.0f;
    std::string shown = SpelledInWindows("##tavrin_status_bar", ui::ToU32Color(ui::DangerColor(1.0f)));
    EXPECT_EQ(shown.find(whole), std::string::npos) << "a sentence this long fits no status line: " << shown;
    EXPECT_FALSE(shown.empty()) << "the status line shows nothing of it";
    std::string tip;
    for (float x = 200.0f; x < kWidth * 0.6f && tip.find(whole) == std::string::npos; x += 100.0f)
        tip = TooltipAt(mission, x, statusY);
    EXPECT_NE(tip.find(whole), std::string::npos) << "hovering the status line shows: " << tip;
    Capture("status_line_hovered.png");

    // The run history's strip: the same, in its window.
    SetToolWindowOpen(ui, ToolWindow_IterationWorkflow, true);
    ui.maximisedWindow = ToolWindow_IterationWorkflow;
    for (int i = 0; i < 3; ++i) Frame(mission, -1.0f, -1.0f);
    Capture("run_history.png");
    tip = TooltipAtFootOf(mission, ToolWindow_IterationWorkflow, whole);
    EXPECT_NE(tip.find(whole), std::string::npos) << "hovering the run history's strip shows: " << tip;
    Capture("run_history_hovered.png");

    // The exit prompt: the save message wrapped in it, whole on the screen.
    ui.maximisedWindow = -1;
    SetToolWindowOpen(ui, ToolWindow_IterationWorkflow, false);
    SetStatusLine(ui, StatusKind_None, "");
    ui.exitPromptOpen = true;
    for (int i = 0; i < 3; ++i) Frame(mission);
    Capture("exit_prompt.png");
    shown = SpelledInWindows("Return to Launcher", ui::ToU32Color(ui::WarningColor(1.0f)));
    EXPECT_NE(shown.find(tavrin::testing::WithoutSpaces("Save failed: " + said)), std::string::npos) << shown;
}

// A runs file under the long home with a run numbered past the range any run's number has: the notice
// names the file and then the number it left out, whole, never cut inside the number.
TEST_F(WholeSentences, ANumberLeftOutIsSaidWhole) {
    const LongHome home;
    fixtures::MissionFixture mission("earth-orbit");
    files::RunStore written;
    files::ResetRunStoreInMemory(written, mission.scene.sequence);
    written.runs.resize(1);
    written.runs[0].number = 7;
    written.runs[0].version = 1;
    written.runs[0].status = files::RunStatus_Stopped;
    written.runs[0].duration = 30.0;
    written.runs[0].identity = std::string(32, '7');
    std::string text = files::BuildRunsText(written);
    const std::string number = "2147483648";
    const size_t at = text.find("\"number\": 7");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, std::strlen("\"number\": 7"), "\"number\": " + number);
    std::ofstream(home.runs / "runs.json") << text;

    files::RunStore runs;
    ::testing::internal::CaptureStderr();
    files::ReadRunsInFolder(runs, "earth-orbit", home.runs.string(), mission.scene.sequence);
    ::testing::internal::GetCapturedStderr();
    ASSERT_NE(runs.notice.find("\"number\" is " + number + ", outside"), std::string::npos) << runs.notice;
    ASSERT_GT(runs.notice.find(number), 191u) << "the number lies where the old texts cut: " << runs.notice;

    WorkspaceUiState& ui = mission.ui;
    mission.sources.runStore = &runs;
    SetWorkspaceMessage(ui.runHistoryMessage, runs.notice.c_str());
    ui.runHistoryFailed = true;
    EXPECT_EQ(std::string(ui.runHistoryMessage), runs.notice);
    SetToolWindowOpen(ui, ToolWindow_IterationWorkflow, true);
    ui.maximisedWindow = ToolWindow_IterationWorkflow;
    for (int i = 0; i < 3; ++i) Frame(mission);
    const std::string whole = tavrin::testing::WithoutSpaces(runs.notice);
    const std::string tip = TooltipAtFootOf(mission, ToolWindow_IterationWorkflow, whole);
    EXPECT_NE(tip.find(whole), std::string::npos) << "hovering the run history's strip shows: " << tip;
    Capture("number_left_out.png");
}

}  // namespace
