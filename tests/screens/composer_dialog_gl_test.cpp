// The create-mission dialog over the dimmed Review step, drawn with the OpenGL back end into a
// hidden GL 3.3 window (Mesa under the test's X server); the picture is written and looked at.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <filesystem>
#include <string>

#include "screens/composer/composer_frame.h"
#include "tests/platform/require_display.h"
#include "tests/render/gl_test_context.h"
#include "tests/screens/composer_test_support.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/theme.h"
#include "ui/window_picture.h"

namespace tavrin::screens::composer {
namespace {

TEST(ComposerDialogGl, CreateDialogOverTheDimmedReview) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    render::testing::GlTestContext context(1280, 720);
    ASSERT_TRUE(context.ok()) << "no GL 3.3 context";
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {1280.0f, 720.0f};
    io.DeltaTime = 1.0f / 60.0f;
    ui::DarkThemeEnabled = 0;
    ui::LoadFonts();
    ui::ApplyTheme();
    ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330"));

    ComposerScreenState state;
    state.step = ComposerStep_Review;
    state.createModalOpen = true;
    mission::ScenarioDescription draft = test::EmptyDraft();
    test::AddRow(state, draft, "earth");
    test::AddRow(state, draft, "moon");
    test::AddRow(state, draft, "vq-crew-capsule");
    for (int frame = 0; frame < 3; ++frame) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        DrawScenarioComposer(state, nullptr, draft);
        ImGui::Render();
        glViewport(0, 0, 1280, 720);
        ui::SetClearColorForTheme();
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    const std::vector<unsigned char> pixels = render::testing::ReadPixels(1280, 720);
    const std::string path = std::string(TAVRIN_BINARY_DIR) + "/test-composer-dialog/create_dialog.png";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    char message[256];
    EXPECT_TRUE(ui::SaveWindowPicture(context.window, path.c_str(), message, sizeof message)) << message;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();

    // The dialog (660 x 500, centred) in the page colour; the rail beside it dimmed below the
    // window colour; the right end of the dialog's confirm button gold.
    const unsigned char* dialog = render::testing::PixelAt(pixels, 1280, 720, 640, 500);
    EXPECT_GT(dialog[0], 245);
    EXPECT_GT(dialog[2], 245);
    const unsigned char* rail = render::testing::PixelAt(pixels, 1280, 720, 100, 560);
    EXPECT_LT(rail[0], 200);
    const unsigned char* confirm = render::testing::PixelAt(pixels, 1280, 720, 310 + 660 - 24 - 7, 110 + 500 - 24 - 19);
    EXPECT_NEAR(confirm[0], 200, 4);
    EXPECT_NEAR(confirm[1], 146, 4);
    EXPECT_NEAR(confirm[2], 42, 4);
}

}  // namespace
}  // namespace tavrin::screens::composer
