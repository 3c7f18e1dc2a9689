// The settings file's read at start-up on a disk that does not answer (a network home whose server went
// away): every read in the settings folder is held from the start (tests/app/settings_start_read_held.h).
// The launcher draws its frames from the first with the defaults and says on its status line that the
// settings are being read; nothing is saved meanwhile. Rows:
//   - the engineer closes the window: the end leaves the read to its thread at once, writes nothing over
//     the file it never read, and the program then ends without its teardown (as RunApplication does);
//   - the disk answers: the first frame after the read lands takes the engineer's file in, keeping what
//     the window changed meanwhile, and the next save keeps both;
//   - no settings folder yet (a first start, nothing to hold): nothing is made until the first save,
//     which makes it.
// A read the window's thread made itself would be let through and counted, not held: the frame that
// waited for the disk is told by the thread that made the call, never by how long a frame took.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <imgui_internal.h>

#include "platform/read_beside_frame.h"
#include "tests/app/settings_road_fixture.h"
#include "tests/app/settings_start_read_held.h"
#include "tests/platform/bounded_wait.h"

namespace {

using namespace tavrin;
using namespace tavrin::app::testing;
using platform::testing::kHangSeconds;
using platform::testing::WaitUntil;

// The road with every read in its settings folder held until the test lets it go.
class SettingsStartRead : public SettingsFileRoad {
protected:
    void SetUp() override {
        SettingsFileRoad::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        held.emplace(folder.string(), CountRoadRead);
    }
    void TearDown() override {
        held.reset();  // the disk answers, and every held read is back, before the folder goes
        SettingsFileRoad::TearDown();
    }
    // Starts the file as RunApplication does, and waits until its read is held beside the frames.
    void StartHeld() {
        ui::StartSettingsFile(path.string(), kRoadShared);
        ASSERT_TRUE(WaitUntil([] { return HeldSettingsReadsNow() == 1; }, kHangSeconds)) << "the read was never made";
    }
    // The frames drawn while held: the launcher says the file is being read, the defaults stand, and
    // no frame read the file itself.
    void ExpectDrawnWhileHeld() {
        const int before = ImGui::GetFrameCount();
        LauncherFrames(5);
        EXPECT_EQ(ImGui::GetFrameCount(), before + 5);
        PictureLauncher(shell.window, "launcher_settings_being_read.png");
        const LauncherStatusLine line = ReadLauncherStatusLine();
        EXPECT_EQ(line.caption, "READING") << line.caption;
        EXPECT_EQ(line.text.rfind("Thesettingsfile", 0), 0u) << line.text;
        EXPECT_NE(line.text.find("isbeingread"), std::string::npos) << line.text;
        EXPECT_TRUE(ui::SettingsFileBeingRead());
        EXPECT_EQ(ui::DarkThemeEnabled, 0) << "the defaults stand";
        EXPECT_EQ(HeldSettingsReadsNow(), 1) << "the read is still held";
        EXPECT_EQ(SettingsReadsOnTheWindowsThread(), 0) << "a frame read the settings file itself";
    }

    std::optional<StartReadHeld> held;
};

TEST_F(SettingsStartRead, ACloseBeforeTheReadLandsEndsAtOnceAndWritesNothing) {
    std::ofstream(path, std::ios::binary) << kEngineersFile;
    ASSERT_NO_FATAL_FAILURE(StartHeld());
    ExpectDrawnWhileHeld();
    screens::AddRecentByKey(*launcher, "lunar-transfer", 2000);  // a change that asks for a save
    LauncherFrames(3);
    EXPECT_EQ(g_road.renames, 0) << "nothing is saved before the read lands";

    // The engineer closes the window: the end returns with the read still held.
    ::testing::internal::CaptureStderr();
    ui::SaveSettingsFileNow();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(HeldSettingsReadsNow(), 1) << "the end waited for the disk";
    EXPECT_FALSE(HeldSettingsReadGaveUp());
    EXPECT_NE(log.find("was not saved, so this window's layout and preferences are not kept: it was still being read "
                       "when the window closed, so nothing is written over it."),
              std::string::npos)
        << log;
    EXPECT_TRUE(platform::AnyThreadLeftBehind()) << "the program ends at once, without its teardown";
    EXPECT_EQ(ReadAll(path), kEngineersFile);
    EXPECT_EQ(g_road.renames, 0);
    EXPECT_FALSE(fs::exists(path.string() + ".lock")) << "no save was begun";
}

TEST_F(SettingsStartRead, TheEngineersFileIsTakenInOnceTheDiskAnswers) {
    std::ofstream(path, std::ios::binary) << kEngineersFile;
    ASSERT_NO_FATAL_FAILURE(StartHeld());
    ExpectDrawnWhileHeld();
    // What the engineer changes meanwhile: the Inspector opened, a mission flown.
    layout->toolWindows[workspace::ToolWindow_Inspector].open = true;
    screens::AddRecentByKey(*launcher, "lunar-transfer", 2000);
    Frames(3);
    EXPECT_EQ(g_road.renames, 0) << "nothing is saved before the read lands";
    EXPECT_EQ(ReadAll(path), kEngineersFile);

    held->Answer();
    ui::WaitForSettingsReadBesideFrame();
    LauncherFrames(1);
    EXPECT_FALSE(ui::SettingsFileBeingRead());
    EXPECT_TRUE(ui::UnreadSettingsSentence().empty()) << ui::UnreadSettingsSentence();
    EXPECT_EQ(ReadLauncherStatusLine().caption, "READY");
    EXPECT_EQ(ui::DarkThemeEnabled, 1) << "the engineer's theme";
    EXPECT_FALSE(layout->toolWindows[workspace::ToolWindow_Explorer].open) << "the engineer's closed window";
    EXPECT_TRUE(layout->toolWindows[workspace::ToolWindow_Inspector].open) << "this run's change stands";
    Frames(1);
    const ImGuiWindow* window = ImGui::FindWindowByName(kRoadWindowName);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Pos.x, 300.0f);
    EXPECT_EQ(window->Pos.y, 200.0f);

    Change();
    const std::string saved = ReadAll(path);
    struct Line { const char* name; const char* line; };
    const Line kKept[] = {
        {"the theme", "\nTheme=1\n"},
        {"a closed window", "\nExplorer=0\n"},
        {"a width", "\nBrowserWidth=333.0\n"},
        {"this run's change", "\nInspector=1\n"},
        {"the file's mission", "\nMission=1000|1|earth-orbit\n"},
        {"this run's mission", "\nMission=2000|0|lunar-transfer\n"},
        {"the window's place", "]\nPos=300,200\nSize=420,260\n"},
    };
    for (const Line& l : kKept) EXPECT_NE(saved.find(l.line), std::string::npos) << l.name << "\n" << saved;
    EXPECT_EQ(SettingsReadsOnTheWindowsThread(), 0);
    EXPECT_FALSE(HeldSettingsReadGaveUp());
}

TEST_F(SettingsStartRead, NoSettingsFolderIsMadeUntilTheFirstSave) {
    const fs::path unmade = folder / "Tavrin OVL";
    Watch(unmade / "tavrin_workspace.ini");
    held->Answer();  // nothing there to hold; the saves' own reads, once the file is made, are not held
    ui::StartSettingsFile(path.string(), kRoadShared);
    ui::WaitForSettingsReadBesideFrame();
    EXPECT_FALSE(fs::exists(unmade)) << "the start made it";
    LauncherFrames(1);
    EXPECT_EQ(ReadLauncherStatusLine().caption, "READY");
    Change();
    EXPECT_TRUE(fs::is_regular_file(path)) << "the first save made the folder and wrote the file";
    EXPECT_EQ(SettingsReadsOnTheWindowsThread(), 0);
}

}  // namespace
