// Test helper: the launcher window on a real GL context (Mesa under the test's X server), its frames
// drawn and rendered one at a time with injected keys and clicks, and the file chooser played by the
// stand-in the test orders (tests/platform/stand_in_chooser.h). Shared by the launcher's input tests and
// the roads that go on from it to the Composer.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include "files/scenario_read_worker.h"
#include "platform/file_chooser.h"
#include "mission/scenario_description.h"
#include "screens/composer/composer_frame.h"
#include "screens/composer/composer_state.h"
#include "screens/launcher/launcher.h"
#include "screens/launcher/launcher_window.h"
#include "tests/platform/require_display.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/render/gl_test_context.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/theme.h"
#include "platform/window_thread_mark.h"

namespace tavrin::screens::test {

constexpr int kWidth = 1280, kHeight = 720;

class LauncherInput : public ::testing::Test {
protected:
    // The engineer's files of each test (scenarios, sessions, reports) go under its own home, where the
    // strict mode watches the launcher's frames.
    tavrin::platform::testing::ScratchHome home{"tavrin_launcher_input"};
    tavrin::render::testing::GlTestContext gl{kWidth, kHeight};
    LauncherState state{};
    LauncherScreenState screen;
    LauncherResult result;
    tavrin::platform::testing::StandInChooser chooser;

    void SetUp() override {
        TAVRIN_REQUIRE_GL_DISPLAY();
        ASSERT_TRUE(gl.ok()) << "no GL 3.3 context";
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
        io.DeltaTime = 1.0f / 60.0f;
        io.ConfigInputTrickleEventQueue = false;
        tavrin::ui::LoadFonts();
        tavrin::ui::ApplyTheme();
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330"));
        UnregisterLauncherSettings();
        InitLauncherState(state);
        RegisterLauncherSettings(state);
        InitLauncherResult(result);
        InitLauncherScreenState(screen);
        screen.currentPage = LauncherPage_Recent;  // the Welcome page's globe is not needed here
    }
    void TearDown() override {
        if (ImGui::GetCurrentContext() == nullptr) return;
        tavrin::ui::DarkThemeEnabled = 0;
        tavrin::platform::EndFileChooser(screen.chooser);
        UnregisterLauncherSettings();
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
    }
    // One launcher frame, drawn to its draw data; the result is the frame's choice. The checks read the
    // draw data: only a frame kept as a picture goes through the software rasteriser (SavePicture).
    void Frame() {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        {
            const tavrin::platform::OwnCodeOnWindowThread mark;  // the program's own code: its frame
            DrawLauncher(nullptr, state, screen, result);
        }
        ImGui::Render();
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
    // The frame after the chooser asked for has answered (it runs beside the frames): it takes the answer
    // and starts the chosen file's read.
    void FrameAfterTheChooser() {
        if (!tavrin::platform::FileChooserUp(screen.chooser)) return;
        tavrin::platform::WaitForFileChooser(screen.chooser);
        Frame();
    }
    // The frame after the file asked for (its chooser answered first) has been read (the read runs
    // beside the frames). A read that finished within the frame that started it was taken in already.
    void FrameAfterTheRead() {
        FrameAfterTheChooser();
        if (!screen.opening) return;
        tavrin::platform::JoinRead(*screen.opening);
        Frame();
        EXPECT_FALSE(screen.opening);
    }
    // The frame after the file of TLEs chosen to import has been read (the read runs beside the frames).
    // A read that finished within the frame that started it was taken in by that frame already.
    void FrameAfterTheTleRead() {
        FrameAfterTheChooser();
        if (!screen.tleImporting) return;
        tavrin::platform::JoinRead(*screen.tleImporting);
        Frame();
        EXPECT_FALSE(screen.tleImporting);
    }
    // The frame after a report's hand-off to the desktop has landed (it runs beside the frames).
    void HandOffLanded() {
        if (screen.reportOpening) tavrin::platform::JoinRead(*screen.reportOpening);
        Frame();
    }
    // Slides the mouse along the top bar until the button `identifier` is hovered; its point, or (-1, -1).
    ImVec2 FindTopBarButton(const char* identifier) {
        for (float x = 100.0f; x < kWidth; x += 8.0f) {
            ImGui::GetIO().AddMousePosEvent(x, 64.0f);
            Frame();
            for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
                if (ImGui::GetCurrentContext()->HoveredId != 0 &&
                    ImGui::GetCurrentContext()->HoveredId == window->GetID(identifier))
                    return {x, 64.0f};
        }
        return {-1.0f, -1.0f};
    }
    // The frame last drawn, rendered into the window, read back and written to `picture` (a path under
    // the build folder) for a look; its pixels, bottom row first, for the test to read.
    std::vector<unsigned char> SavePicture(const std::string& picture) {
        glViewport(0, 0, kWidth, kHeight);
        tavrin::ui::SetClearColorForTheme();
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        const std::vector<unsigned char> pixels = tavrin::render::testing::ReadPixels(kWidth, kHeight);
        char message[160];
        EXPECT_TRUE(tavrin::render::testing::WritePixelsPng(std::string(TAVRIN_BINARY_DIR) + "/" + picture, pixels,
                                                            kWidth, kHeight, message, sizeof message))
            << message;
        return pixels;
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

// The launcher's window, then the Composer's frames in it on a draft of the test's: the road from an
// import or an opened file on to the Composer.
class LauncherThenComposer : public LauncherInput {
protected:
    composer::ComposerScreenState composer;
    mission::ScenarioDescription draft;

    // One Composer frame, drawn and rendered in the same window.
    void ComposerFrame() {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        {
            const tavrin::platform::OwnCodeOnWindowThread mark;  // the program's own code: its frame
            composer::DrawScenarioComposer(composer, nullptr, draft);
        }
        ImGui::Render();
        glViewport(0, 0, kWidth, kHeight);
        tavrin::ui::SetClearColorForTheme();
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    // The Composer's frame after its chooser has answered (it runs beside the frames): it takes the
    // answer where it was asked for.
    void ComposerFrameAfterTheChooser() {
        tavrin::platform::WaitForFileChooser(composer.chooser);
        ComposerFrame();
    }
};

}  // namespace tavrin::screens::test
