// The glyph readers the interface tests share (tests/ui/drawn_glyphs.h), on a real GL 3.3 window whose
// renderer bakes glyphs as frames first draw them, as the program's does:
//   - reading a frame's text bakes no glyph and leaves the atlas where it was (a reader that baked the
//     letters it looked for made the atlas repack under the glyphs it was reading, and a tooltip read
//     "Theseingsfile" for "Thesettingsfile" one run in ten);
//   - glyphs drawn before the atlas moved in their frame are passed over, never taken for other
//     letters, and ReadOnceDrawn reads the text once its letters are drawn.
#include <gtest/gtest.h>

#include <string>

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include "tests/platform/gl_test_window.h"
#include "tests/ui/drawn_glyphs.h"

namespace {

using namespace tavrin::testing;

constexpr const char* kWindow = "Reader";

class DrawnGlyphReaders : public ::testing::Test {
protected:
    void SetUp() override {
        TAVRIN_REQUIRE_GL_DISPLAY();
        window = tavrin::platform::testing::OpenGlTestWindow(640, 360);
        ASSERT_NE(window, nullptr);
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {640.0f, 360.0f};
        io.DeltaTime = 1.0f / 60.0f;
        font = io.Fonts->AddFontDefault();
        io.FontDefault = font;
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330"));
        backend = true;
    }
    void TearDown() override {
        if (backend) ImGui_ImplOpenGL3_Shutdown();
        if (context != nullptr) ImGui::DestroyContext(context);
        tavrin::platform::testing::CloseGlTestWindow(window);
    }
    // One whole frame, rendered: the window's lines, with `between` called after the first.
    template <typename Between>
    void Frame(const char* first, const char* second, Between between) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos({10.0f, 10.0f});
        ImGui::Begin(kWindow, nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize);
        ImGui::TextUnformatted(first);
        between();
        ImGui::TextUnformatted(second);
        ImGui::End();
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    void Frame(const char* first, const char* second) { Frame(first, second, [] {}); }
    std::string Spelled() { return SpelledInWindows(kWindow, ImGui::GetColorU32(ImGuiCol_Text)); }
    // Glyphs baked in every size of every font, counted from the atlas's own record.
    static int BakedGlyphs() {
        const ImFontAtlasBuilder* builder = ImGui::GetIO().Fonts->Builder;
        int count = 0;
        for (int b = 0; b < builder->BakedPool.Size; ++b) count += builder->BakedPool[b].Glyphs.Size;
        return count;
    }

    GLFWwindow* window = nullptr;
    ImGuiContext* context = nullptr;
    ImFont* font = nullptr;
    bool backend = false;
};

TEST_F(DrawnGlyphReaders, ReadingAFramesTextBakesNoGlyphAndLeavesTheAtlasWhereItWas) {
    Frame("Thesettingsfile", "couldnotberead");
    Frame("Thesettingsfile", "couldnotberead");
    const int baked = BakedGlyphs();
    const int texture = ImGui::GetIO().Fonts->TexData->UniqueID;
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    struct Read { const char* name; std::string (*read)(ImFont*, ImU32); const char* spelled; };
    const Read kReads[] = {
        {"in the window's size", [](ImFont* f, ImU32 c) { return SpelledGlyphs(c, f, f->LegacySize); },
         "Thesettingsfilecouldnotberead"},
        {"in a size never drawn", [](ImFont* f, ImU32 c) { return SpelledGlyphs(c, f, 37.0f); }, ""},
        {"as lines in a size never drawn",
         [](ImFont* f, ImU32 c) { return std::to_string(SpelledGlyphLines(c, f, 41.0f).size()); }, "0"},
        {"the windows", [](ImFont*, ImU32 c) { return SpelledInWindows(kWindow, c); }, "Thesettingsfilecouldnotberead"},
        {"a tooltip not shown", [](ImFont*, ImU32) { return SpelledTooltip(); }, ""},
    };
    for (const Read& r : kReads) {
        EXPECT_EQ(r.read(font, text), r.spelled) << r.name;
        EXPECT_EQ(BakedGlyphs(), baked) << r.name << ": a glyph was baked";
        EXPECT_EQ(ImGui::GetIO().Fonts->TexData->UniqueID, texture) << r.name << ": the atlas moved";
    }
}

TEST_F(DrawnGlyphReaders, GlyphsDrawnBeforeTheAtlasMovedInTheirFrameAreNotRead) {
    Frame("abc", "xyz");
    // The atlas grows between the two lines, as it does when a glyph first drawn finds no room: the
    // first line's glyphs still sample the old texture, where the letters' pictures no longer are.
    Frame("abc", "xyz", [] { ImFontAtlasTextureGrow(ImGui::GetIO().Fonts); });
    EXPECT_FALSE(DrawnGlyphsAreCurrent());
    EXPECT_EQ(Spelled(), "xyz") << "the glyphs of the old texture are passed over";
    Frame("abc", "xyz");
    EXPECT_TRUE(DrawnGlyphsAreCurrent());
    EXPECT_EQ(Spelled(), "abcxyz");

    // Read once drawn: the frame that moves the atlas is not the one read.
    int frames = 0;
    const std::string read = ReadOnceDrawn(
        [&] {
            frames += 1;
            if (frames == 1) Frame("abc", "xyz", [] { ImFontAtlasTextureGrow(ImGui::GetIO().Fonts); });
            else Frame("abc", "xyz");
        },
        [&] { return Spelled(); });
    EXPECT_EQ(read, "abcxyz");
    EXPECT_EQ(frames, 3) << "the moved frame, then two that read alike";
}

}  // namespace
