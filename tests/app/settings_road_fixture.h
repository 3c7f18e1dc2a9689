// Test helper: the settings file on the road the program takes: the shell's window under the
// interface's back ends, the workspace's layout and the launcher's recent list registered as at
// start-up, the file used through UseSettingsFile, frames through BeginUiFrame and EndUiFrame, and the
// save at exit. Reads of the file and saves that reach their rename are counted at the file layer's
// seams, not by the code under test. The frames are kRoadFrameSeconds long on the interface's clock,
// whatever the machine takes to draw them; the same clock tells how long a file being put in place
// has stood still (tests/ui/settings_still_clock_of_test.h).
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include "files/whole_file.h"
#include "platform/atomic_target.h"
#include "platform/png_writer.h"
#include "screens/launcher/launcher.h"
#include "screens/launcher/launcher_window.h"
#include "screens/recent/recent_missions.h"
#include "tests/app/file_bytes.h"
#include "tests/app/loop_window.h"
#include "tests/ui/drawn_glyphs.h"
#include "tests/ui/settings_still_clock_of_test.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/settings_file.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "workspace/core/layout_settings.h"
#include "workspace/core/ui_state.h"
#include "platform/window_thread_mark.h"

namespace tavrin::app::testing {

namespace fs = std::filesystem;

constexpr ui::SharedSettings kRoadShared{screens::TakeInRecentFromSettings, screens::NoteRecentSettingsOnDisk,
                                         screens::kRecentSettingsType};
constexpr const char* kRoadWindowName = "Settings road window";
constexpr float kRoadFrameSeconds = 0.05f;

// The frame just drawn, drawn again into the back buffer and written as a PNG under the build folder.
inline void PictureLauncher(GLFWwindow* window, const char* name) {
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
// seams. A read fails with `readError` when it is not 0, a rename with `renameError`. A read may come
// from a thread beside the frame, hence the atomics.
struct RoadSeams {
    std::string watched;  // set before the file is used, read only meanwhile
    std::atomic<int> reads{0}, renames{0}, readError{0}, renameError{0};
};
inline RoadSeams g_road;
inline int CountRoadRead(const char* path) {
    if (g_road.watched != path) return 0;
    g_road.reads += 1;
    return g_road.readError.load();
}
inline int CountRoadRename(const std::string& target) {
    if (target != g_road.watched) return 0;
    g_road.renames += 1;
    return g_road.renameError.load();
}

// What the launcher's status line spells in the frame last drawn: its caption (gold) and its text, in
// the regular face at 14 px; spaces draw no glyph and are not spelled.
struct LauncherStatusLine {
    std::string caption, text;
};
inline LauncherStatusLine ReadLauncherStatusLine() {
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    const float size = ui::FontScale(fonts.regular, 14.0f);
    const ImVec4 text = ui::IsDarkTheme() ? ImVec4(0.88f, 0.93f, 0.96f, 0.82f) : ImVec4(0.957f, 0.949f, 0.933f, 0.82f);
    LauncherStatusLine line;
    line.caption = tavrin::testing::SpelledGlyphs(ui::ToU32Color(ui::kGold), fonts.regular, size);
    line.text = tavrin::testing::SpelledGlyphs(ui::ToU32Color(text), fonts.regular, size);
    return line;
}

// The engineer's file: the window's place, the dark theme, the Object Browser closed, a browser width
// and one recent mission.
inline const std::string kEngineersFile =
    std::string("[Window][") + kRoadWindowName +
    "]\nPos=300,200\nSize=420,260\nCollapsed=0\n\n"
    "[TavrinWorkspace][Layout]\nExplorer=0\nInspector=0\nBrowserWidth=333.0\nTheme=1\n\n"
    "[TavrinLauncher][Recent]\nMission=1000|1|earth-orbit\n\n";

// The shell as RunApplication sets it up, with the layout and the recent list registered; the file
// layer's seams count what reaches the settings file.
class SettingsFileRoad : public ::testing::Test {
protected:
    void SetUp() override {
        TAVRIN_REQUIRE_GL_DISPLAY();
        ui::DarkThemeEnabled = 0;
        folder = home.Path();
        Watch(folder / "tavrin_workspace.ini");
        files::SetWholeFileReadObserver(CountRoadRead);
        platform::SetRenameObserver(CountRoadRename);
        ASSERT_NO_FATAL_FAILURE(OpenLoopWindow(shell));
        ImGui::GetIO().IniSavingRate = 0.0001f;  // a change's save comes due at the next frame
        // Each frame as long as the road says, set once the back end has read the wall clock.
        ImGuiContextHook step{};
        step.Type = ImGuiContextHookType_NewFramePre;
        step.Callback = [](ImGuiContext*, ImGuiContextHook*) {
            const tavrin::platform::TestCodeOnWindowThread test;  // the test's own script, inside the frame
            ImGui::GetIO().DeltaTime = kRoadFrameSeconds;
            ui::testing::StillClockOfTest::Step(kRoadFrameSeconds);
        };
        ImGui::AddContextHook(shell.context, &step);
        layout = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
        workspace::RegisterLayoutSettings(*layout);
        launcher = std::make_unique<screens::LauncherState>();
        screens::InitLauncherState(*launcher);
        screens::RegisterLauncherSettings(*launcher);
        screens::InitLauncherScreenState(screen);
        screen.currentPage = screens::LauncherPage_Recent;
        screens::InitLauncherResult(result);
    }
    // Undoes what SetUp got to: a test skipped without an X server (or whose window did not open) has no
    // interface context, and the settings file is used only through one.
    void TearDown() override {
        if (shell.context != nullptr) ui::UseSettingsFile("");  // this process writes no settings file after the test
        files::SetWholeFileReadObserver(nullptr);
        platform::SetRenameObserver(nullptr);
        screens::UnregisterLauncherSettings();
        ui::DarkThemeEnabled = savedTheme;
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    // The settings file the seams watch (set while no read runs).
    void Watch(const fs::path& settingsPath) {
        path = settingsPath;
        g_road.watched = path.string();
        g_road.reads = g_road.renames = g_road.readError = g_road.renameError = 0;
    }
    // Frames of the program's own frame road, each drawing one window of the library's.
    void Frames(int count) {
        const platform::OwnCodeOnWindowThread mark;  // the program's own frames, the strict mode watching
        for (int i = 0; i < count; ++i) {
            ui::BeginUiFrame();
            ImGui::Begin(kRoadWindowName);
            ImGui::TextUnformatted("Placed by the engineer.");
            ImGui::End();
            ui::EndUiFrame(shell.window, nullptr);
        }
    }
    // Frames of the launcher, the interface's mouse at (mouseX, mouseY) (off the window by default).
    void LauncherFrames(int count, float mouseX = -1.0f, float mouseY = -1.0f) {
        const platform::OwnCodeOnWindowThread mark;
        for (int i = 0; i < count; ++i) {
            ui::BeginUiFrame();
            ImGui::GetIO().AddMousePosEvent(mouseX, mouseY);
            screens::DrawLauncher(shell.window, *launcher, screen, result);
            ui::EndUiFrame(shell.window, nullptr);
        }
    }
    // Frames of the launcher until no save is asked for or on its way (a bounded number): the saves its
    // first frames ask for have landed.
    void LauncherFramesUntilSaved() {
        for (int frame = 0; frame < 32 && ui::SettingsSaveOnItsWay(); ++frame) {
            ui::WaitForSettingsSaveBesideFrame();
            LauncherFrames(1);
        }
    }
    // Frames of the launcher until the settings file has been read in, for at most `limitSeconds` of the
    // interface's clock (a generous bound: the read is tried again every second or so, and a file put
    // in place stands still two seconds first), each after the work beside the frame before it was
    // waited for. True once it is.
    bool LauncherFramesUntilReadIn(double limitSeconds = 10.0) {
        return FramesUntilReadInBy(limitSeconds, [this] { LauncherFrames(1); });
    }
    // The same with the road's own frames.
    bool FramesUntilReadIn(double limitSeconds = 10.0) {
        return FramesUntilReadInBy(limitSeconds, [this] { Frames(1); });
    }
    template <typename Frame>
    static bool FramesUntilReadInBy(double limitSeconds, Frame frame) {
        const double until = ImGui::GetTime() + limitSeconds;
        while (!ui::UnreadSettingsSentence().empty() && ImGui::GetTime() < until) {
            ui::WaitForSettingsSaveBesideFrame();
            ui::WaitForSettingsReadBesideFrame();
            frame();
        }
        return ui::UnreadSettingsSentence().empty();
    }
    // A start with the engineer's file in place, read, and the window's first save landed.
    void StartWithEngineersFile() {
        std::ofstream(path, std::ios::binary) << kEngineersFile;
        ui::UseSettingsFile(path.string(), kRoadShared);
        Frames(3);
        FramesUntilSaved();
    }
    // A change of the layout, as the workspace makes one: the library's save comes due at the next frame,
    // and lands beside the frames that follow.
    void Change() {
        ImGui::MarkIniSettingsDirty();
        Frames(2);
        FramesUntilSaved();
    }
    // Frames until the save on its way beside the frame has landed and been taken in, each after the
    // save's step beside the frame before it was waited for (a bounded number).
    void FramesUntilSaved() {
        for (int frame = 0; frame < 32 && ui::SettingsSaveOnItsWay(); ++frame) {
            ui::WaitForSettingsSaveBesideFrame();
            Frames(1);
        }
    }

    ui::testing::StillClockOfTest clock;
    // The settings file and whatever else the engineer keeps go under the test's own home.
    platform::testing::ScratchHome home{"tavrin-settings-road"};
    LoopWindow shell;
    std::unique_ptr<workspace::WorkspaceUiState> layout;
    std::unique_ptr<screens::LauncherState> launcher;
    screens::LauncherScreenState screen;
    screens::LauncherResult result;
    fs::path folder, path;
    int32_t savedTheme = ui::DarkThemeEnabled;  // as the test found it, skipped or not
};

}  // namespace tavrin::app::testing
