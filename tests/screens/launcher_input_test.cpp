// The launcher window driven by injected keys and clicks on a real GL context
// (Mesa under the test's X server): shortcuts, the navigation column, and the
// Recent Missions table opening an entry and removing a lost one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include "app/ui/fonts.h"
#include "app/ui/kit_text.h"
#include "app/ui/theme.h"
#include "files/scenario_file.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/templates.h"
#include "platform/file_dialogs.h"
#include "screens/launcher/launcher_window.h"
#include "tests/render/gl_test_context.h"

namespace {

using namespace tavrin::screens;
namespace mission = tavrin::mission;

constexpr float kWidth = 1280, kHeight = 720;

class AnswerDialogs final : public tavrin::platform::FileDialogs {
public:
    std::string answer;
    bool Choose(const tavrin::platform::FileDialogRequest&, std::string& path) override {
        if (answer.empty()) return false;
        path = answer;
        return true;
    }
};

class LauncherInput : public ::testing::Test {
protected:
    tavrin::render::testing::GlTestContext gl{static_cast<int>(kWidth), static_cast<int>(kHeight)};
    LauncherState state{};
    LauncherResult result;
    AnswerDialogs dialogs;

    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display || !gl.ok()) GTEST_SKIP() << "no GL display";
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {kWidth, kHeight};
        io.DeltaTime = 1.0f / 60.0f;
        io.ConfigInputTrickleEventQueue = false;
        tavrin::app::ui::LoadFonts();
        tavrin::app::ui::ApplyTheme();
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330"));
        UnregisterLauncherSettings();
        InitLauncherState(state);
        RegisterLauncherSettings(state);
        InitLauncherResult(result);
        tavrin::platform::SetFileDialogs(&dialogs);
        GetLauncherScreen().currentPage = LauncherPage_Recent;  // the Welcome page's globe is not needed here
        GetLauncherScreen().lastShownPage = -1;
        GetLauncherScreen().notice.clear();
    }
    void TearDown() override {
        if (ImGui::GetCurrentContext() == nullptr) return;
        tavrin::platform::SetFileDialogs(nullptr);
        UnregisterLauncherSettings();
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
    }
    // One launcher frame, drawn and rendered; the result is the frame's choice.
    void Frame() {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        DrawLauncher(nullptr, state, result);
        ImGui::Render();
        glViewport(0, 0, static_cast<int>(kWidth), static_cast<int>(kHeight));
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    void PressKeys(ImGuiKey key, bool ctrl) {
        ImGuiIO& io = ImGui::GetIO();
        if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, true);
        io.AddKeyEvent(key, true);
        Frame();
    }
    void ReleaseKeys(ImGuiKey key, bool ctrl) {
        ImGuiIO& io = ImGui::GetIO();
        io.AddKeyEvent(key, false);
        if (ctrl) io.AddKeyEvent(ImGuiMod_Ctrl, false);
        Frame();
    }
    // Moves there, presses and releases; `result` then holds the release frame's choice.
    void Click(ImVec2 at) {
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(at.x, at.y);
        Frame();
        io.AddMouseButtonEvent(0, true);
        Frame();
        io.AddMouseButtonEvent(0, false);
        Frame();
    }
};

TEST_F(LauncherInput, ShortcutsChooseAndNavigate) {
    Frame();
    PressKeys(ImGuiKey_N, true);
    EXPECT_TRUE(result.openComposer);
    ReleaseKeys(ImGuiKey_N, true);
    EXPECT_FALSE(result.openComposer);  // a fresh result every frame

    PressKeys(ImGuiKey_F1, false);
    EXPECT_EQ(GetLauncherScreen().currentPage, LauncherPage_Docs);
    ReleaseKeys(ImGuiKey_F1, false);

    // Ctrl+O opens the dialog inside the frame; the chosen scenario becomes the draft.
    mission::ScenarioDescription description;
    mission::InitScenarioDescription(description);
    std::strcpy(description.scenarioName, "Picked");
    char message[256] = {};
    ASSERT_GE(mission::AddCraft(description, *mission::FindCatalogEntry("earth"), message, sizeof message), 0);
    const std::filesystem::path folder = std::filesystem::path(TAVRIN_BINARY_DIR) / "test-launcher-input";
    std::filesystem::create_directories(folder);
    dialogs.answer = (folder / "picked.json").string();
    ASSERT_TRUE(tavrin::files::SaveScenario(description, dialogs.answer.c_str(), message, sizeof message)) << message;
    PressKeys(ImGuiKey_O, true);
    EXPECT_TRUE(result.openComposer);
    EXPECT_STREQ(result.draft.scenarioName, "Picked");
    EXPECT_EQ(state.entryCount, 1);
    ReleaseKeys(ImGuiKey_O, true);
}

TEST_F(LauncherInput, NavigationRowsSwitchPages) {
    Frame();
    // The rows start below the column's heading, its wrapped note and a divider; one every 64 px.
    const float note = tavrin::app::ui::MeasureWrappedText(
        "Begin with a scenario, open an existing mission, or learn the workspace.", 240,
        tavrin::app::ui::GetUiFonts().dense, 12.0f, 1.35f);
    const float firstRow = 90 + 16 + 16 * 1.35f + 12 + note + 12 + 13;
    Click({120, firstRow + 2 * 64 + 26});
    EXPECT_EQ(GetLauncherScreen().currentPage, LauncherPage_Templates);
    Click({120, firstRow + 26});
    EXPECT_EQ(GetLauncherScreen().currentPage, LauncherPage_Welcome);
}

TEST_F(LauncherInput, RecentTableOpensAndRemoves) {
    const auto& templates = mission::ScenarioTemplates();
    AddRecentByKey(state, "earth-moon", 300);
    AddRecentByPath(state, "/nowhere/lost.json", "Lost", "", 1, 200);
    AddRecentByKey(state, "earth-orbit", 100);
    RefreshRecentAvailability(state, true);
    Frame();
    // Page heading, the preview card (208 + 28), the "EARLIER" label: the table's rows
    // start 34 px under its header, 52 px each.
    const float rowsTop = 90 + 112 + 236 + 21.6f + 8 + 34;
    Click({700, rowsTop + 26});  // the lost file: a click removes it
    ASSERT_EQ(state.entryCount, 2);
    EXPECT_STREQ(state.entries[1].key, "earth-moon");
    EXPECT_FALSE(result.startTemplate);

    Click({700, rowsTop + 26});  // now the Earth-Moon template: a click starts it
    EXPECT_TRUE(result.startTemplate);
    EXPECT_EQ(result.templateIndex, FindTemplatePosition("earth-moon"));
    EXPECT_LT(result.templateIndex, templates.size());
}

}  // namespace
