// The settings file on the road the program takes: the shell's window under the interface's back
// ends, the workspace's layout and the launcher's recent list registered as at start-up, the file
// used through UseSettingsFile, frames through BeginUiFrame and EndUiFrame, and the save at exit.
//   - A start whose read of the file fails (EIO) begins from the defaults, but the save at exit does
//     not write them over the engineer's window places and preferences: the file is read in first,
//     and what the window changed meanwhile is kept with them.
//   - Frames in which nothing changes neither read nor write the file; a save that fails is tried
//     again at the next change or at exit, not at every frame.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "files/whole_file.h"
#include "platform/atomic_target.h"
#include "screens/recent/recent_missions.h"
#include "tests/app/loop_window.h"
#include "ui/settings_file.h"
#include "ui/palette.h"
#include "ui/ui_frame.h"
#include "workspace/core/layout_settings.h"
#include "workspace/core/ui_state.h"

namespace fs = std::filesystem;
using namespace tavrin;

namespace {

constexpr ui::SharedSettings kShared{screens::TakeInRecentFromSettings, screens::NoteRecentSettingsOnDisk,
                                     screens::kRecentSettingsType};
constexpr const char* kWindowName = "Settings road window";

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads of the settings file, and saves that came as far as their rename, through the file layer's
// seams: counted there, not by the code under test. A read fails with `readError` when it is not 0,
// a rename with `renameError`.
std::string g_watched;
int g_reads = 0, g_renames = 0, g_readError = 0, g_renameError = 0;
int CountRead(const char* path) {
    if (g_watched != path) return 0;
    g_reads += 1;
    return g_readError;
}
int CountRename(const std::string& target) {
    if (target != g_watched) return 0;
    g_renames += 1;
    return g_renameError;
}

// The shell as RunApplication sets it up, with the layout and the recent list registered; the file
// layer's seams count what reaches the settings file.
class SettingsFileRoad : public ::testing::Test {
protected:
    void SetUp() override {
        TAVRIN_REQUIRE_GL_DISPLAY();
        savedTheme = ui::DarkThemeEnabled;
        ui::DarkThemeEnabled = 0;
        folder = fs::temp_directory_path() / ("tavrin-settings-road-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = folder / "tavrin_workspace.ini";
        g_watched = path.string();
        g_reads = g_renames = g_readError = g_renameError = 0;
        files::SetWholeFileReadObserver(CountRead);
        platform::SetRenameObserver(CountRename);
        ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(shell));
        ImGui::GetIO().IniSavingRate = 0.0001f;  // a change's save comes due at the next frame
        layout = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
        workspace::RegisterLayoutSettings(*layout);
        launcher = std::make_unique<screens::LauncherState>();
        screens::InitLauncherState(*launcher);
        screens::RegisterLauncherSettings(*launcher);
    }
    void TearDown() override {
        files::SetWholeFileReadObserver(nullptr);
        platform::SetRenameObserver(nullptr);
        ui::UseSettingsFile("");  // this process writes no settings file after the test
        screens::UnregisterLauncherSettings();
        ui::DarkThemeEnabled = savedTheme;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Frames of the program's own frame road, each drawing one window of the library's.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            ui::BeginUiFrame();
            ImGui::Begin(kWindowName);
            ImGui::TextUnformatted("Placed by the engineer.");
            ImGui::End();
            ui::EndUiFrame(shell.window, nullptr);
        }
    }
    // A change of the layout, as the workspace makes one: the library's save comes due at the next frame.
    void Change() {
        ImGui::MarkIniSettingsDirty();
        Frames(2);
    }

    app::testing::LoopWindow shell;
    std::unique_ptr<workspace::WorkspaceUiState> layout;
    std::unique_ptr<screens::LauncherState> launcher;
    fs::path folder, path;
    int32_t savedTheme = 0;
};

// The engineer's file: the window's place, the dark theme, the Object Browser closed, a browser width
// and one recent mission.
const std::string kEngineersFile = std::string("[Window][") + kWindowName +
                                   "]\nPos=300,200\nSize=420,260\nCollapsed=0\n\n"
                                   "[TavrinWorkspace][Layout]\nExplorer=0\nInspector=0\nBrowserWidth=333.0\nTheme=1\n\n"
                                   "[TavrinLauncher][Recent]\nMission=1000|1|earth-orbit\n\n";

TEST_F(SettingsFileRoad, AStartThatCouldNotReadTheFileKeepsItsPlacesAndPreferencesThroughTheExitSave) {
    std::ofstream(path, std::ios::binary) << kEngineersFile;
    g_readError = EIO;
    ::testing::internal::CaptureStderr();
    ui::UseSettingsFile(path.string(), kShared);
    Frames(3);
    EXPECT_EQ(ui::DarkThemeEnabled, 0) << "the defaults stand";
    EXPECT_TRUE(layout->toolWindows[workspace::ToolWindow_Explorer].open);
    // What the engineer changes in this run: the Inspector opened, a mission flown.
    layout->toolWindows[workspace::ToolWindow_Inspector].open = true;
    screens::AddRecentByKey(*launcher, "lunar-transfer", 2000);
    g_reads = 0;
    Change();
    EXPECT_EQ(g_reads, 1) << "the change's save was tried";
    EXPECT_EQ(ReadAll(path), kEngineersFile) << "a save while the file does not read writes nothing";

    g_readError = 0;  // the file reads again; the engineer quits
    ui::SaveSettingsFileNow();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[Tavrin] The settings file " + path.string() +
                       " could be read now; what it holds is taken in."),
              std::string::npos)
        << log;
    const std::string saved = ReadAll(path);
    EXPECT_NE(saved.find(std::string("[Window][") + kWindowName + "]\nPos=300,200\nSize=420,260\n"), std::string::npos)
        << saved;
    struct Line { const char* name; const char* line; };
    const Line kKept[] = {
        {"the theme", "\nTheme=1\n"},
        {"a closed window", "\nExplorer=0\n"},
        {"a width", "\nBrowserWidth=333.0\n"},
        {"this run's change", "\nInspector=1\n"},
        {"both missions", "\nMission=2000|0|lunar-transfer\n"},
        {"both missions", "\nMission=1000|1|earth-orbit\n"},
    };
    for (const Line& l : kKept) EXPECT_NE(saved.find(l.line), std::string::npos) << l.name << "\n" << saved;
    EXPECT_EQ(ui::DarkThemeEnabled, 1) << "the window took the engineer's theme";
    Frames(1);
    const ImGuiWindow* window = ImGui::FindWindowByName(kWindowName);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Pos.x, 300.0f);
    EXPECT_EQ(window->Pos.y, 200.0f);
    EXPECT_FALSE(fs::exists(path.string() + ".damaged")) << "a read that failed is no damage";
}

// Measured at the file layer: reads of the settings file and saves that reach their rename, and the
// file's own inode and change time.
TEST_F(SettingsFileRoad, FramesWithNothingChangedNeitherReadNorWriteTheFile) {
    std::ofstream(path, std::ios::binary) << kEngineersFile;
    ui::UseSettingsFile(path.string(), kShared);
    ASSERT_EQ(g_reads, 1) << "read once at start-up";
    Frames(3);  // the new window's place is saved
    g_renames = 0;
    Change();
    ASSERT_EQ(g_renames, 1) << "the change is saved";
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    g_reads = g_renames = 0;
    Frames(120);
    EXPECT_EQ(g_reads, 0);
    EXPECT_EQ(g_renames, 0);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was not replaced";
    EXPECT_TRUE(after.st_ctim.tv_sec == before.st_ctim.tv_sec && after.st_ctim.tv_nsec == before.st_ctim.tv_nsec);

    // A save that fails (the rename refused) is tried again at the next change or at exit, not at
    // every frame in between.
    g_renameError = EPERM;
    layout->toolWindows[workspace::ToolWindow_Plots].open = true;
    ::testing::internal::CaptureStderr();
    Change();
    EXPECT_EQ(g_renames, 1) << "the change's save was tried";
    g_reads = g_renames = 0;
    Frames(120);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_reads, 0);
    EXPECT_EQ(g_renames, 0);
    g_renameError = 0;
    ui::SaveSettingsFileNow();
    EXPECT_EQ(g_renames, 1);
    EXPECT_NE(ReadAll(path).find("\nPlots=1\n"), std::string::npos) << "written at exit";
}

}  // namespace
