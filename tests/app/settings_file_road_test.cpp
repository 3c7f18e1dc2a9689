// The settings file on the road the program takes: the shell's window under the interface's back
// ends, the workspace's layout and the launcher's recent list registered as at start-up, the file
// used through UseSettingsFile, frames through BeginUiFrame and EndUiFrame, and the save at exit.
//   - A start whose read of the file fails (EIO) begins from the defaults, but the save at exit does
//     not write them over the engineer's window places and preferences: the file is read in first,
//     and what the window changed meanwhile is kept with them.
//   - The launcher says so on its status line until the file has been read in.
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
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_impl_opengl3.h>
#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include "files/whole_file.h"
#include "platform/png_writer.h"
#include "screens/launcher/launcher.h"
#include "screens/launcher/launcher_window.h"
#include "tests/ui/drawn_glyphs.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/theme.h"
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

// The frame just drawn, drawn again into the back buffer and written as a PNG under the build folder.
void PictureLauncher(GLFWwindow* window, const char* name) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    ui::SetClearColorForTheme();
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    const std::vector<uint8_t> rgba = platform::testing::ReadBackBufferTopFirst(width, height);
    const fs::path folder = fs::path(TAVRIN_BINARY_DIR) / "settings_road_pictures";
    fs::create_directories(folder);
    char message[256];
    EXPECT_TRUE(platform::WritePng((folder / name).string().c_str(), width, height, rgba.data(), message, sizeof message))
        << message;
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

// What the launcher's status line spells in the frame last drawn: its caption (gold) and its text, in
// the regular face at 14 px; spaces draw no glyph and are not spelled.
struct LauncherStatusLine {
    std::string caption, text;
    float textTop = 0.0f;
};
LauncherStatusLine ReadLauncherStatusLine() {
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    const float size = ui::FontScale(fonts.regular, 14.0f);
    const ImVec4 text = ui::IsDarkTheme() ? ImVec4(0.88f, 0.93f, 0.96f, 0.82f) : ImVec4(0.957f, 0.949f, 0.933f, 0.82f);
    LauncherStatusLine line;
    line.caption = tavrin::testing::SpelledGlyphs(ui::ToU32Color(ui::kGold), fonts.regular, size);
    line.text = tavrin::testing::SpelledGlyphs(ui::ToU32Color(text), fonts.regular, size);
    return line;
}

// The launcher after a start whose read of the settings file failed: its status line says what could
// not be read and that the saved layout and preferences will be read in once it can be (whole over the
// line where the line cuts it); once a save has read the file in, it is gone and the launcher is ready.
TEST_F(SettingsFileRoad, TheLauncherSaysAnUnreadSettingsFileUntilItIsReadIn) {
    // A configuration folder named at some length: the sentence is longer than the line.
    path = folder / std::string(120, 'c') / "tavrin_workspace.ini";
    g_watched = path.string();
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << kEngineersFile;
    g_readError = EIO;
    ::testing::internal::CaptureStderr();
    ui::UseSettingsFile(path.string(), kShared);
    const std::string said = "The settings file " + path.string() +
                             " could not be read: the saved layout and preferences will be read in once it can be. "
                             "The disk reported an error.";
    EXPECT_EQ(ui::UnreadSettingsSentence(), said);
    screens::LauncherScreenState screen;
    screens::InitLauncherScreenState(screen);
    screen.currentPage = screens::LauncherPage_Recent;
    screens::LauncherResult result;
    screens::InitLauncherResult(result);
    const auto launcherFrames = [&](int count, float mouseX = -1.0f, float mouseY = -1.0f) {
        for (int i = 0; i < count; ++i) {
            ui::BeginUiFrame();
            ImGui::GetIO().AddMousePosEvent(mouseX, mouseY);
            screens::DrawLauncher(shell.window, *launcher, screen, result);
            ui::EndUiFrame(shell.window, nullptr);
        }
    };
    // Letters the status line draws are baked by the frames before the one read.
    launcherFrames(3);
    PictureLauncher(shell.window, "launcher_unread_settings.png");
    const std::string whole = tavrin::testing::WithoutSpaces(said);
    LauncherStatusLine line = ReadLauncherStatusLine();
    EXPECT_NE(line.caption.find("NOTREAD"), std::string::npos) << line.caption;
    EXPECT_EQ(line.caption.find("READY"), std::string::npos) << line.caption;
    ASSERT_GT(line.text.size(), 40u) << line.text;
    EXPECT_EQ(whole.rfind(line.text, 0), 0u) << "the line shows a start of the sentence: " << line.text;
    EXPECT_LT(line.text.size(), whole.size()) << "the line is cut where it ends";
    // Whole over the line. The pointer is the script's: another program's on the shared X server (its
    // window mapped over this one, its focus) would otherwise move or clear the interface's mouse.
    const app::testing::ScriptedPointer pointer(shell.window);
    ASSERT_TRUE(pointer.enter != nullptr);
    pointer.enter(shell.window, GLFW_TRUE);
    int height = 0, width = 0;
    glfwGetWindowSize(shell.window, &width, &height);
    launcherFrames(4, 0.5f * static_cast<float>(width), static_cast<float>(height) - 14.0f);
    EXPECT_EQ(tavrin::testing::SpelledTooltip(), whole);
    PictureLauncher(shell.window, "launcher_unread_settings_hovered.png");
    launcherFrames(1);

    // The file reads again, and the next save reads it in: the line no longer speaks of it.
    g_readError = 0;
    Change();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ui::UnreadSettingsSentence(), "");
    launcherFrames(3);
    PictureLauncher(shell.window, "launcher_settings_read.png");
    line = ReadLauncherStatusLine();
    EXPECT_NE(line.caption.find("READY"), std::string::npos) << line.caption;
    EXPECT_EQ(line.text.find("settingsfile"), std::string::npos) << line.text;
    EXPECT_EQ(ui::DarkThemeEnabled, 1) << "the engineer's theme was read in";
}

}  // namespace
