// The create-mission dialog over the dimmed Review step, drawn with the OpenGL back end into a
// hidden GL 3.3 window (Mesa under the test's X server); the picture is written and looked at.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "screens/composer/composer_files.h"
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

// Dear ImGui over the test's 1280 x 720 window: light theme, the interface's fonts.
bool BeginComposerFrames() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {1280.0f, 720.0f};
    io.DeltaTime = 1.0f / 60.0f;
    ui::DarkThemeEnabled = 0;
    ui::LoadFonts();
    ui::ApplyTheme();
    return ImGui_ImplOpenGL3_Init("#version 330");
}

void DrawComposerFrames(ComposerScreenState& state, mission::ScenarioDescription& draft, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        DrawScenarioComposer(state, nullptr, draft);
        ImGui::Render();
        glViewport(0, 0, 1280, 720);
        ui::SetClearColorForTheme();
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
}

TEST(ComposerDialogGl, CreateDialogOverTheDimmedReview) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    render::testing::GlTestContext context(1280, 720);
    ASSERT_TRUE(context.ok()) << "no GL 3.3 context";
    ASSERT_TRUE(BeginComposerFrames());

    ComposerScreenState state;
    state.step = ComposerStep_Review;
    state.createModalOpen = true;
    mission::ScenarioDescription draft = test::EmptyDraft();
    test::AddRow(state, draft, "earth");
    test::AddRow(state, draft, "moon");
    const int32_t craft = test::AddRow(state, draft, "vq-crew-capsule");
    // Thrust and propellant edited: the VEHICLE row says so instead of "VQ Crew Capsule defaults".
    draft.bodies[static_cast<size_t>(craft)].maxThrustNewtons = 50.0;
    draft.bodies[static_cast<size_t>(craft)].propellantMassKg = 120.0;
    DrawComposerFrames(state, draft, 3);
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

// After a save that left a model where it was, the status line at the foot of the Composer says so
// in words, not only in the tooltip of the SAVE tab.
TEST(ComposerDialogGl, StatusLineNamesAModelTheSaveLeftBehind) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    render::testing::GlTestContext context(1280, 720);
    ASSERT_TRUE(context.ok()) << "no GL 3.3 context";
    ASSERT_TRUE(BeginComposerFrames());

    const std::filesystem::path folder = std::filesystem::path(TAVRIN_BINARY_DIR) / "test-composer-save-note";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    FILE* key = std::fopen((folder / "secret.env").c_str(), "wb");
    ASSERT_NE(key, nullptr);
    std::fputs("TAVRIN_ASSIST_API_KEY=sk-live-secret\n", key);
    std::fclose(key);
    ComposerScreenState state;
    state.step = ComposerStep_Models;
    mission::ScenarioDescription draft = test::EmptyDraft();
    test::AddRow(state, draft, "earth");
    test::AddRow(state, draft, "vq-crew-capsule");
    std::snprintf(draft.bodies[1].customModelPath, sizeof draft.bodies[1].customModelPath, "%s",
                  (folder / "secret.env").c_str());
    draft.bodies[1].customModelLengthMeters = 8.1;  // as the file that named it gave
    SaveComposerDraftTo(state, draft, (folder / "saved.json").c_str());
    ASSERT_TRUE(draft.lastSaveSucceeded) << draft.saveStatus;
    ASSERT_NE(state.saveMessage[0], '\0');
    DrawComposerFrames(state, draft, 3);
    const std::string path = (folder / "save_note.png").string();
    char message[256];
    EXPECT_TRUE(ui::SaveWindowPicture(context.window, path.c_str(), message, sizeof message)) << message;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    EXPECT_FALSE(std::filesystem::exists(folder / "models"));
}

}  // namespace
}  // namespace tavrin::screens::composer
