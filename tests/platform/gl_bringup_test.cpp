// The window stack every screen stands on: a GLFW 3.4 window with an OpenGL 3.3 core context under
// the X server of the test run (Xvfb with Mesa), Dear ImGui with ImPlot through the GLFW and OpenGL 3
// back ends, one frame with a line chart read back from the back buffer and written as PNG.
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>
#include <implot.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/png_writer.h"
#include "tests/platform/gl_test_window.h"
#include "tests/platform/kept_for_a_look.h"
#include "tests/platform/png_decode.h"
#include "tests/platform/scoped_environment.h"

using tavrin::platform::WritePng;
using tavrin::platform::testing::DecodedPng;
using tavrin::platform::testing::DecodePngFile;
using tavrin::platform::testing::KeepCopyForALook;
using tavrin::platform::testing::ScratchFolder;
using tavrin::platform::testing::OpenGlTestWindow;
using tavrin::platform::testing::CloseGlTestWindow;
using tavrin::platform::testing::ReadBackBufferTopFirst;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr float kClear[3] = {0.10f, 0.20f, 0.30f};

// The chart window and its line: pure red, thick enough to find.
constexpr float kChartX = 40, kChartY = 30, kChartWidth = 700, kChartHeight = 500;

void DrawChartFrame() {
    static double xs[200];
    static double ys[200];
    for (int i = 0; i < 200; ++i) {
        xs[i] = i * 0.05;
        ys[i] = std::sin(xs[i]);
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(kChartX, kChartY));
    ImGui::SetNextWindowSize(ImVec2(kChartWidth, kChartHeight));
    ImGui::Begin("Bring-up", nullptr, ImGuiWindowFlags_NoCollapse);
    if (ImPlot::BeginPlot("Altitude", ImVec2(-1, -1))) {
        ImPlot::SetupAxes("time", "value");
        ImPlot::PlotLine("sine", xs, ys, 200, {ImPlotProp_LineColor, ImVec4(1, 0, 0, 1), ImPlotProp_LineWeight, 3.0f});
        ImPlot::EndPlot();
    }
    ImGui::End();
    ImGui::Render();
    int width = 0, height = 0;
    glfwGetFramebufferSize(glfwGetCurrentContext(), &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(kClear[0], kClear[1], kClear[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

bool IsChartRed(const uint8_t* p) { return p[0] > 200 && p[1] < 80 && p[2] < 80; }

}  // namespace

TEST(GlBringUp, ImPlotLineChartDrawnReadBackAndWrittenAsPng) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    GLFWwindow* window = OpenGlTestWindow(kWidth, kHeight);
    ASSERT_NE(window, nullptr);
    EXPECT_GE(epoxy_gl_version(), 33);
    EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_OPENGL_PROFILE), GLFW_OPENGL_CORE_PROFILE);
    std::printf("[OpenGL] Renderer: %s\n[OpenGL] Version: %s\n", glGetString(GL_RENDERER), glGetString(GL_VERSION));

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImPlot::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // a test never writes a settings file
    ASSERT_TRUE(ImGui_ImplGlfw_InitForOpenGL(window, true));
    ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330"));

    // The first frames lay the window out and upload the font atlas; the last one is read back.
    for (int frame = 0; frame < 3; ++frame) DrawChartFrame();
    int width = 0, height = 0;
    const std::vector<uint8_t> topFirst = ReadBackBufferTopFirst(width, height);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glfwSwapBuffers(window);

    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImPlot::DestroyContext();
    ImGui::DestroyContext();
    CloseGlTestWindow(window);

    // Written where this test alone reads it back, and kept for a look under the build folder.
    const ScratchFolder scratch("tavrin_gl_bringup");
    const std::string path = (scratch.Path() / "gl_bringup.png").string();
    char message[160];
    ASSERT_TRUE(WritePng(path, width, height, topFirst.data(), message, sizeof message)) << message;
    KeepCopyForALook(path, "", "gl_bringup.png");

    const DecodedPng picture = DecodePngFile(path);
    ASSERT_EQ(picture.width, kWidth);
    ASSERT_EQ(picture.height, kHeight);
    ASSERT_FALSE(picture.rgba.empty());
    const auto at = [&](int x, int y) { return &picture.rgba[(static_cast<size_t>(y) * kWidth + x) * 4]; };

    // Outside the chart window: the clear colour.
    const uint8_t* corner = at(kWidth - 5, kHeight - 5);
    EXPECT_NEAR(corner[0], 26, 2);
    EXPECT_NEAR(corner[1], 51, 2);
    EXPECT_NEAR(corner[2], 77, 2);

    // The red sine: inside the window, across most of its width, up and down over its height.
    int redCount = 0, minX = kWidth, maxX = -1, minY = kHeight, maxY = -1, outside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!IsChartRed(at(x, y))) continue;
            ++redCount;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            if (x < kChartX || x >= kChartX + kChartWidth || y < kChartY || y >= kChartY + kChartHeight) ++outside;
        }
    }
    EXPECT_GT(redCount, 1000);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(maxX - minX, kChartWidth * 0.6);
    EXPECT_GT(maxY - minY, kChartHeight * 0.4);
}
