// The workspace drawn for real in a test: a GL 3.3 window under the test run's X server, the
// interface fonts and the dark theme, Dear ImGui and ImPlot, frames with injected mouse input, and
// pictures written under the build folder for a look.
#pragma once
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <implot.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ui/fonts.h"
#include "app/ui/palette.h"
#include "app/ui/theme.h"
#include "platform/png_writer.h"
#include "tests/platform/gl_test_window.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"

namespace tavrin::workspace::fixtures {

class WorkspaceGlTest : public ::testing::Test {
public:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 900;

protected:
    // `pictureFolder` is made under the build folder; each test writes its pictures there.
    explicit WorkspaceGlTest(const char* pictureFolder) : folderName(pictureFolder) {}

    // One window for a whole suite: opening and closing GLFW again and again in one process makes
    // the X connection fail now and then on a loaded machine.
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (display != nullptr && display[0] != '\0') sharedWindow = platform::testing::OpenGlTestWindow(kWidth, kHeight);
    }

    static void TearDownTestSuite() {
        if (sharedWindow != nullptr) platform::testing::CloseGlTestWindow(sharedWindow);
        sharedWindow = nullptr;
    }

    void SetUp() override {
        TAVRIN_REQUIRE_GL_DISPLAY();
        window = sharedWindow;
        ASSERT_NE(window, nullptr);
        glfwMakeContextCurrent(window);
        ImGui::CreateContext();
        ImPlot::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        savedTheme = app::ui::DarkThemeEnabled;
        app::ui::DarkThemeEnabled = 1;
        app::ui::LoadFonts();
        app::ui::ApplyWorkspaceTheme();
        ImGui_ImplOpenGL3_Init("#version 330");
        folder = std::filesystem::path(TAVRIN_BINARY_DIR) / folderName;
        std::filesystem::create_directories(folder);
    }

    void TearDown() override {
        if (window == nullptr) return;
        ImGui_ImplOpenGL3_Shutdown();
        ImPlot::DestroyContext();
        ImGui::DestroyContext();
        app::ui::DarkThemeEnabled = savedTheme;
    }

    // One workspace frame of the snapshot with the mouse at (x, y) and the left button as given.
    ActionQueue DrawFrame(const WorkspaceSnapshot& snapshot, WorkspaceUiState& ui, float x, float y, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = displaySize;
        io.DeltaTime = 1.0f / 60.0f;
        io.AddMousePosEvent(x, y);
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, down);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        const ActionQueue queue = DrawWorkspaceFrame(snapshot, ui, nullptr);
        ImGui::Render();
        glViewport(0, 0, kWidth, kHeight);
        app::ui::SetClearColorForTheme();
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        return queue;
    }

    // Writes the back buffer as a PNG and returns its pixels, rows top first.
    std::vector<uint8_t> Capture(const char* name) {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba = platform::testing::ReadBackBufferTopFirst(width, height);
        char message[256];
        const std::string path = (folder / name).string();
        EXPECT_TRUE(platform::WritePng(path.c_str(), width, height, rgba.data(), message, sizeof message)) << message;
        return rgba;
    }

    static inline GLFWwindow* sharedWindow = nullptr;
    GLFWwindow* window = nullptr;
    int32_t savedTheme = 0;
    const char* folderName;
    std::filesystem::path folder;
    ImVec2 displaySize = ImVec2(kWidth, kHeight);
};

}  // namespace tavrin::workspace::fixtures
