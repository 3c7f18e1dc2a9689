// The create-mission dialog over the dimmed Review step, drawn with the OpenGL back end into a
// hidden GL 3.3 window (Mesa under the test's X server); the picture is written and looked at.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "screens/composer/composer_files.h"
#include "screens/composer/composer_frame.h"
#include "screens/composer/composer_save.h"
#include "tests/platform/kept_for_a_look.h"
#include "tests/platform/require_display.h"
#include "tests/platform/scoped_environment.h"
#include "tests/render/gl_test_context.h"
#include "tests/screens/composer_test_support.h"
#include "tests/ui/drawn_glyphs.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/theme.h"
#include "ui/window_picture.h"
#include "platform/window_thread_mark.h"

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
        {
            const tavrin::platform::OwnCodeOnWindowThread mark;  // the program's own code: its frame
            DrawScenarioComposer(state, nullptr, draft);
        }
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
    const std::string path = platform::testing::ForALook("test-composer-dialog", "create_dialog.png").string();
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

    const platform::testing::ScratchFolder scratch("tavrin_composer_save_note");
    const std::filesystem::path& folder = scratch.Path();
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
    TakeComposerSave(state, draft, true);
    ASSERT_TRUE(draft.lastSaveSucceeded) << draft.saveStatus;
    ASSERT_NE(state.saveMessage[0], '\0');
    DrawComposerFrames(state, draft, 3);
    const std::string path = platform::testing::ForALook("test-composer-save-note", "save_note.png").string();
    char message[256];
    EXPECT_TRUE(ui::SaveWindowPicture(context.window, path.c_str(), message, sizeof message)) << message;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    EXPECT_FALSE(std::filesystem::exists(folder / "models"));
}

// A save the value table refuses, drawn: the status line says NOT SAVED with the reason, and the same
// sentence stands in red beside the top bar's tabs, in the bar's room, clear of the scenario's name.
TEST(ComposerDialogGl, AFailedSaveIsSaidBesideTheTabsAndOnTheStatusLine) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    render::testing::GlTestContext context(1280, 720);
    ASSERT_TRUE(context.ok()) << "no GL 3.3 context";
    ASSERT_TRUE(BeginComposerFrames());
    const platform::testing::ScratchFolder scratch("tavrin_composer_save_failed");
    const std::filesystem::path& folder = scratch.Path();
    ComposerScreenState state;
    mission::ScenarioDescription draft = test::EmptyDraft();
    std::snprintf(draft.scenarioName, sizeof draft.scenarioName, "%s", "Lunar Relay 2");
    test::AddRow(state, draft, "earth");
    test::AddRow(state, draft, "vq-crew-capsule");
    state.stepAttemptsRefused = true;  // as the field leaves it when "nan" was typed
    state.stepAttemptsTyped = std::nan("");
    SaveComposerDraftTo(state, draft, (folder / "refused.json").c_str());
    ASSERT_FALSE(draft.lastSaveSucceeded);
    DrawComposerFrames(state, draft, 3);
    const std::string picture = platform::testing::ForALook("test-composer-save-failed", "save_failed.png").string();
    char message[256];
    EXPECT_TRUE(ui::SaveWindowPicture(context.window, picture.c_str(), message, sizeof message)) << message;
    // The note's red glyphs stand in the top bar alone, clear of the scenario's name and of OPEN…, and
    // hold the sentence, cut with "…" only when the bar has no room for it (whole on the status line).
    const ImU32 red = ui::ToU32Color(ui::StatusToneColorFor(4, 1.0f, true));
    const ImU32 name = ui::ToU32Color(ImVec4(0.788f, 0.808f, 0.839f, 1.0f));  // the bar's subtitle
    const std::vector<tavrin::testing::DrawnGlyph> glyphs = tavrin::testing::DrawnGlyphs();
    const std::string sentence = tavrin::testing::WithoutSpaces(draft.saveStatus);
    const auto note = tavrin::testing::GlyphsIn(glyphs, red, 0.0f, 38.0f, 1280.0f, 90.0f);
    EXPECT_EQ(tavrin::testing::GlyphsIn(glyphs, red, 0.0f, 0.0f, 1280.0f, 720.0f).size(), note.size());
    EXPECT_GE(note.size(), sentence.size() * 3 / 4);
    EXPECT_LE(note.size(), sentence.size() + 1);
    const auto subtitle = tavrin::testing::GlyphsIn(glyphs, name, 0.0f, 38.0f, 640.0f, 90.0f);  // not the clock
    ASSERT_EQ(subtitle.size(), tavrin::testing::WithoutSpaces(draft.scenarioName).size());
    float nameEnd = 0.0f, noteStart = 1280.0f, noteEnd = 0.0f;
    for (const auto& g : subtitle) nameEnd = std::max(nameEnd, g.x1);
    for (const auto& g : note) {
        noteStart = std::min(noteStart, g.x0);
        noteEnd = std::max(noteEnd, g.x1);
    }
    EXPECT_GT(noteStart, nameEnd + 8.0f);
    // No other letter of the bar (the tabs' labels, the clock, the title) within the note's span.
    for (const auto& g : glyphs) {
        if (g.colour == red || g.y0 < 38.0f || g.y1 > 90.0f) continue;
        EXPECT_TRUE(g.x1 <= noteStart || g.x0 >= noteEnd) << g.x0 << " within " << noteStart << ".." << noteEnd;
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    EXPECT_FALSE(std::filesystem::exists(folder / "refused.json"));
}

}  // namespace
}  // namespace tavrin::screens::composer
