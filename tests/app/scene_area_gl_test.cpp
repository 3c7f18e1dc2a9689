// The 3D view is drawn into the workspace's 3D area only: with the 3D view closed the workspace has no
// such area, and the window is only cleared behind the interface (the scene drawn there instead cost
// the driver a whole window of it every frame, and showed through wherever no window stood).
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "tests/app/loop_window.h"
#include "ui/palette.h"
#include "workspace/core/ui_state.h"

using namespace tavrin;

namespace {

// Reads the middle of the window once the frame's drawing is whole: a callback drawn last of the
// interface, in the frame `at`; the window is closed the frame after.
struct MiddlePixel {
    GLFWwindow* window = nullptr;
    int64_t at = 0, frame = 0;
    std::array<uint8_t, 4> rgba{};
    bool read = false;

    static void Read(const ImDrawList*, const ImDrawCmd* command) {
        MiddlePixel& self = *static_cast<MiddlePixel*>(command->UserCallbackData);
        int width = 0, height = 0;
        glfwGetFramebufferSize(self.window, &width, &height);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, self.rgba.data());
        self.read = true;
    }
    void OnFrameStart() {
        frame += 1;
        if (frame == at) ImGui::GetForegroundDrawList()->AddCallback(Read, this);
        if (frame > at) app::testing::CloseAndQuitUnsaved(window);
    }
    void OnRendered() {}
};

TEST(SceneArea, TheSceneIsDrawnOnlyWhereTheWorkspaceShowsA3DArea) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::ScratchHomeLoopWindow loop("tavrin_scene_area");
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(loop.shell));
    // The window's clear colour of each theme, as the shell clears it.
    const std::array<uint8_t, 3> clear = ui::IsDarkTheme() ? std::array<uint8_t, 3>{9, 13, 18}
                                                           : std::array<uint8_t, 3>{244, 242, 238};
    struct Row {
        const char* name;
        bool viewOpen;
        bool cleared;  // the middle of the window shows the clear colour
    };
    const Row kRows[] = {
        {"the 3D view open, alone: the scene fills the middle", true, false},
        {"every window closed: no 3D area, the window cleared", false, true},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        app::testing::NextMission next;
        for (int32_t id = 0; id < workspace::kToolWindowCount; ++id)
            workspace::SetToolWindowOpen(*next.ui, id, id == workspace::ToolWindow_Graphics3D && row.viewOpen);
        MiddlePixel middle;
        middle.window = loop.shell.window;
        middle.at = 20;
        app::testing::RunScriptedMissionLoop(loop.shell, *next.flown, middle, 1.0 / 60.0);
        ASSERT_TRUE(middle.read);
        const bool cleared = std::abs(middle.rgba[0] - clear[0]) <= 1 && std::abs(middle.rgba[1] - clear[1]) <= 1 &&
                             std::abs(middle.rgba[2] - clear[2]) <= 1;
        EXPECT_EQ(cleared, row.cleared) << "the middle of the window is " << int(middle.rgba[0]) << ", "
                                        << int(middle.rgba[1]) << ", " << int(middle.rgba[2]);
    }
}

}  // namespace
