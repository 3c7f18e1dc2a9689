// A save of the settings file that fails is said in the window, not only in the log: on the launcher's
// status line, and on the workspace's in a few words, whole on hover, whichever screen is up, until a
// later save writes the file. Both screens are drawn for real on the program's frame road
// (tests/app/settings_road_fixture.h) and read back from their glyphs; pictures go under the build
// folder. A save whose folder flush is not confirmed is written all the same: the log says so, and the
// window says no failure.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>

#include "app/mission_runtime.h"
#include "app/workspace_wiring.h"
#include "tests/app/runs_said_drawn.h"
#include "tests/app/settings_road_fixture.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/chrome/status_bar.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/workspace_frame.h"

namespace {

using namespace tavrin;
using namespace tavrin::app::testing;

size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The disk, at the flush of the settings file's bytes: full while `g_diskFull` is set.
std::atomic<bool> g_diskFull{false};
int FullDisk(const std::string& target, int error) {
    return target == g_road.watched && g_diskFull.load() ? ENOSPC : error;
}
// The flush of the folder after the rename: it fails (EIO) while `g_folderFlushFails` is set.
std::atomic<bool> g_folderFlushFails{false};
int FailingFolderFlush(const std::string&, int error) { return g_folderFlushFails.load() ? EIO : error; }

class SettingsUnsavedSaid : public SettingsFileRoad {
protected:
    void TearDown() override {
        platform::SetFileSyncObserver(nullptr);
        platform::SetFolderSyncObserver(nullptr);
        g_diskFull = false;
        g_folderFlushFails = false;
        SettingsFileRoad::TearDown();
    }
    // Frames of a mission's workspace on the same road, the interface's mouse at (x, y).
    void WorkspaceFrames(app::MissionRuntime& mission, int count, float x = -1.0f, float y = -1.0f) {
        for (int i = 0; i < count; ++i) {
            ui::BeginUiFrame();
            ImGui::GetIO().AddMousePosEvent(x, y);
            const workspace::WorkspaceSources sources = app::MakeWorkspaceSources(mission, nullptr, &frameRate);
            workspace::BuildWorkspaceSummaryInto(sources, *snapshot);
            workspace::DrawWorkspaceFrame(*snapshot, *mission.ui, nullptr);
            ui::EndUiFrame(shell.window, nullptr);
        }
    }
    double frameRate = 60.0;
    std::unique_ptr<workspace::WorkspaceSnapshot> snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
};

TEST_F(SettingsUnsavedSaid, AFailedSaveIsSaidOnEveryScreenUntilASaveWritesTheFile) {
    StartWithEngineersFile();
    const std::string before = ReadAll(path);
    const std::unique_ptr<app::MissionRuntime> mission = app::StartMission("earth-orbit");
    ASSERT_NE(mission, nullptr);

    // The disk is full: two changes, two saves that fail the same way.
    platform::SetFileSyncObserver(FullDisk);
    g_diskFull = true;
    ::testing::internal::CaptureStderr();
    screens::AddRecentByKey(*launcher, "lunar-transfer", 2000);
    Change();
    layout->toolWindows[workspace::ToolWindow_Plots].open = true;
    Change();
    const std::string log = ::testing::internal::GetCapturedStderr();
    const std::string said =
        "The settings file \"" + path.string() + "\" could not be written; the previous one is kept. The disk is full.";
    EXPECT_EQ(CountOf(log, said), 1u) << "said once in the log:\n" << log;
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(ui::UnsavedSettingsSentence(), said);

    // The launcher: its status line.
    LauncherFrames(3);
    PictureLauncher(shell.window, "launcher_settings_unsaved.png");
    LauncherStatusLine line = ReadLauncherStatusLine();
    EXPECT_NE(line.caption.find("NOTSAVED"), std::string::npos) << line.caption;
    EXPECT_EQ(line.text, tavrin::testing::WithoutSpaces(said));

    // The workspace: a few words on its status line, the whole sentence over them.
    const ImU32 warning = ui::ToU32Color(ui::WarningColor(1.0f));
    WorkspaceFrames(*mission, 3);
    const StatusBarText words = StatusBarSpelled(warning);
    EXPECT_EQ(words.spelled, tavrin::testing::WithoutSpaces("Settings not saved."));
    // The pointer is the script's (tests/app/loop_window.h).
    const app::testing::ScriptedPointer pointer(shell.window);
    ASSERT_TRUE(pointer.enter != nullptr);
    pointer.enter(shell.window, GLFW_TRUE);
    const float overX = 0.5f * (words.min.x + words.max.x), overY = 0.5f * (words.min.y + words.max.y);
    const std::string tooltip = tavrin::testing::ReadOnceDrawn([&] { WorkspaceFrames(*mission, 1, overX, overY); },
                                                               [] { return tavrin::testing::SpelledTooltip(); });
    EXPECT_EQ(tooltip, tavrin::testing::WithoutSpaces(said));
    PictureInterface(shell.window, "settings_road_pictures", "workspace_settings_unsaved_hovered.png");

    // The disk takes the next save: neither screen says it any more.
    g_diskFull = false;
    Change();
    EXPECT_EQ(ui::UnsavedSettingsSentence(), "");
    EXPECT_NE(ReadAll(path).find("\nMission=2000|0|lunar-transfer\n"), std::string::npos) << ReadAll(path);
    WorkspaceFrames(*mission, 3);
    EXPECT_EQ(StatusBarSpelled(warning).spelled, "");
    LauncherFrames(3);
    line = ReadLauncherStatusLine();
    EXPECT_NE(line.caption.find("READY"), std::string::npos) << line.caption;
    EXPECT_EQ(line.text.find("settingsfile"), std::string::npos) << line.text;
}

// The new file is in place, but the folder's flush failed: a power cut may still bring the old one
// back. The log says so, with the disk's reason; it is no failure, and the window says none, nor any
// failure of a save before it (the file now holds what that save could not write).
TEST_F(SettingsUnsavedSaid, ASaveWhoseFolderFlushFailsIsWrittenAndSaidUnconfirmed) {
    const struct { const char* name; bool failedBefore; } kRows[] = {
        {"the first save", false},
        {"after a save the full disk refused", true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        StartWithEngineersFile();
        if (row.failedBefore) {
            platform::SetFileSyncObserver(FullDisk);
            g_diskFull = true;
            ::testing::internal::CaptureStderr();
            layout->toolWindows[workspace::ToolWindow_Plots].open = true;
            Change();
            ::testing::internal::GetCapturedStderr();
            ASSERT_NE(ui::UnsavedSettingsSentence(), "") << "the refused save is said";
            g_diskFull = false;
        }
        platform::SetFolderSyncObserver(FailingFolderFlush);
        g_folderFlushFails = true;
        ::testing::internal::CaptureStderr();
        screens::AddRecentByKey(*launcher, "lunar-transfer", 2000);
        Change();
        const std::string log = ::testing::internal::GetCapturedStderr();
        g_folderFlushFails = false;
        EXPECT_NE(ReadAll(path).find("\nMission=2000|0|lunar-transfer\n"), std::string::npos) << ReadAll(path);
        EXPECT_NE(log.find("[Tavrin] The settings file \"" + path.string() +
                           "\" was written, but the disk did not confirm it is kept."),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("could not be written"), std::string::npos) << log;
        EXPECT_EQ(ui::UnsavedSettingsSentence(), "");
        LauncherFrames(3);
        const LauncherStatusLine line = ReadLauncherStatusLine();
        EXPECT_NE(line.caption.find("READY"), std::string::npos) << line.caption;
        EXPECT_EQ(line.text.find("settingsfile"), std::string::npos) << line.text;
        platform::SetFileSyncObserver(nullptr);
        platform::SetFolderSyncObserver(nullptr);
    }
}

}  // namespace
