// The workspace drawn for real in a test: a GL 3.3 window under the test run's X server, the
// interface fonts and the dark theme, Dear ImGui and ImPlot, frames with injected mouse input, and
// pictures written under the build folder for a look.
#pragma once
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>
#include <implot.h>
#include <implot_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/png_writer.h"
#include "tests/platform/gl_test_window.h"
#include "tests/render/gl_test_context.h"
#include "tests/ui/drawn_glyphs.h"
#include "tests/workspace/mission_fixture.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/theme.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/overlays/view_labels.h"
#include "platform/window_thread_mark.h"

namespace tavrin::workspace::fixtures {

class WorkspaceGlTest : public ::testing::Test {
public:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 900;

protected:
    // `pictureFolder` is made under the build folder; each test writes its pictures there.
    explicit WorkspaceGlTest(const char* pictureFolder) : folderName(pictureFolder) {}

    // One window for a whole suite, closed when the suite ends; GLFW and its X connection stay open
    // until the test program's last test (CloseGlTestWindow).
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
        savedTheme = ui::DarkThemeEnabled;
        ui::DarkThemeEnabled = 1;
        ui::LoadFonts();
        ui::ApplyWorkspaceTheme();
        ImGui_ImplOpenGL3_Init("#version 330");
        folder = std::filesystem::path(TAVRIN_BINARY_DIR) / folderName;
        std::filesystem::create_directories(folder);
    }

    void TearDown() override {
        if (window == nullptr) return;
        ImGui_ImplOpenGL3_Shutdown();
        ImPlot::DestroyContext();
        ImGui::DestroyContext();
        ui::DarkThemeEnabled = savedTheme;
    }

    // One workspace frame of the snapshot with the mouse at (x, y), the left button and the wheel as
    // given.
    ActionQueue DrawFrame(const WorkspaceSnapshot& snapshot, WorkspaceUiState& ui, float x, float y, bool down,
                          float wheel = 0.0f) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = displaySize;
        io.DeltaTime = 1.0f / 60.0f;
        io.AddMousePosEvent(x, y);
        io.AddMouseButtonEvent(ImGuiMouseButton_Left, down);
        if (wheel != 0.0f) io.AddMouseWheelEvent(0.0f, wheel);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        if (duringFrame) duringFrame();
        duringFrame = nullptr;
        ActionQueue queue{};
        {
            const tavrin::platform::OwnCodeOnWindowThread mark;  // the program's own code: its frame
            queue = DrawWorkspaceFrame(snapshot, ui, nullptr);
        }
        if (afterWorkspace) afterWorkspace();
        ImGui::Render();
        if (rasterise) RasteriseLastFrame();
        return queue;
    }

    // The last frame's draw data drawn into the back buffer.
    void RasteriseLastFrame() {
        glViewport(0, 0, kWidth, kHeight);
        ui::SetClearColorForTheme();
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }

    // One frame of a window `name` at the top left of the display, `size` large, holding what `draw`
    // draws, rendered into the back buffer.
    void WindowFrame(const char* name, ImVec2 size, const std::function<void()>& draw) {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(kWidth, kHeight);
        io.DeltaTime = 1.0f / 60.0f;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos({0.0f, 0.0f});
        ImGui::SetNextWindowSize(size);
        ImGui::Begin(name);
        {
            const tavrin::platform::OwnCodeOnWindowThread mark;  // the program's own code: its frame
            draw();
        }
        ImGui::End();
        ImGui::Render();
        glViewport(0, 0, kWidth, kHeight);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }

    // Writes the back buffer as a PNG and returns its pixels, rows top first.
    std::vector<uint8_t> Capture(const char* name) {
        if (!rasterise) RasteriseLastFrame();
        int width = 0, height = 0;
        std::vector<uint8_t> rgba = platform::testing::ReadBackBufferTopFirst(width, height);
        char message[256];
        const std::string path = (folder / name).string();
        EXPECT_TRUE(platform::WritePng(path.c_str(), width, height, rgba.data(), message, sizeof message)) << message;
        return rgba;
    }

    // Writes the part of the back buffer the display covers as a PNG: a frame for a display smaller
    // than the window lies in the buffer's bottom-left corner (the renderer's viewport starts there).
    void CaptureDisplay(const char* name) {
        if (!rasterise) RasteriseLastFrame();
        int width = 0, height = 0;
        glfwGetFramebufferSize(window, &width, &height);
        const int shownWidth = std::min(width, static_cast<int>(displaySize.x));
        const int shownHeight = std::min(height, static_cast<int>(displaySize.y));
        char message[256];
        EXPECT_TRUE(render::testing::WritePixelsPng(folder / name, render::testing::ReadPixels(shownWidth, shownHeight),
                                                    shownWidth, shownHeight, message, sizeof message))
            << message;
    }

    // False where a test reads most of its frames' draw data alone: the workspace frames are built whole,
    // and only the frames captured (Capture, CaptureDisplay, RasteriseLastFrame) go through the software
    // rasteriser.
    bool rasterise = true;
    // Runs once inside the next frame, before the workspace is drawn.
    std::function<void()> duringFrame;
    // Runs in every frame after the workspace is drawn, as the shell draws its prompts, until cleared.
    std::function<void()> afterWorkspace;
    static inline GLFWwindow* sharedWindow = nullptr;
    GLFWwindow* window = nullptr;
    int32_t savedTheme = 0;
    const char* folderName;
    std::filesystem::path folder;
    ImVec2 displaySize = ImVec2(kWidth, kHeight);
};

// One mission's snapshot, rebuilt every frame as the shell does.
struct SnapshotSource : MissionFixture {
    std::unique_ptr<WorkspaceSnapshot> snapshot = std::make_unique<WorkspaceSnapshot>();

    explicit SnapshotSource(const char* id) : MissionFixture(id) {
        j2 = true;
        warp = 8.0;
    }

    const WorkspaceSnapshot& Build(const WorkspaceUiState& frameUi) {
        sources.uiState = &frameUi;
        BuildWorkspaceSummaryInto(sources, *snapshot);
        return *snapshot;
    }
};

// A workspace test on one mission: its snapshot rebuilt every frame from the test's own interface
// state, clicks, and pixel checks of the pictures.
class WorkspaceFrameTest : public WorkspaceGlTest {
protected:
    explicit WorkspaceFrameTest(const char* pictureFolder) : WorkspaceGlTest(pictureFolder) {}

    // One frame with the mouse at (x, y) and the left button as given.
    ActionQueue Frame(SnapshotSource& source, float x = -1.0f, float y = -1.0f, bool down = false) {
        return DrawFrame(source.Build(ui), ui, x, y, down);
    }

    // A click: the button goes down on one frame and up on the next.
    ActionQueue Click(SnapshotSource& source, float x, float y) {
        Frame(source, x, y, false);
        Frame(source, x, y, true);
        return Frame(source, x, y, false);
    }

    // File > Export opened as the mouse opens it: a click on File, the bar's first menu, then down that
    // menu until the sub-menu opens. The sub-menu's window, or null with the step that failed.
    ImGuiWindow* OpenFileExportMenu(SnapshotSource& source) {
        const ImGuiWindow* bar = ImGui::FindWindowByName("##tavrin_menu_bar");
        if (bar == nullptr || !bar->Active) {
            ADD_FAILURE() << "the menu bar is not drawn";
            return nullptr;
        }
        Click(source, bar->Pos.x + 24.0f, bar->Pos.y + 19.0f);
        const ImGuiWindow* file = ImGui::FindWindowByName("###Menu_00");
        if (file == nullptr || !file->Active) {
            ADD_FAILURE() << "the File menu did not open";
            return nullptr;
        }
        for (float y = file->Pos.y + 4.0f; y < file->Pos.y + file->Size.y; y += 6.0f) {
            Frame(source, file->Pos.x + 40.0f, y, false);
            Frame(source, file->Pos.x + 40.0f, y, false);
            ImGuiWindow* exports = ImGui::FindWindowByName("###Menu_01");
            if (exports != nullptr && exports->Active) return exports;
        }
        ADD_FAILURE() << "the Export sub-menu did not open";
        return nullptr;
    }

    static const uint8_t* Pixel(const std::vector<uint8_t>& rgba, int x, int y) {
        return &rgba[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
    }

    static bool Near(const uint8_t* p, float r, float g, float b) {
        return std::abs(p[0] - r * 255.0f) < 4.0f && std::abs(p[1] - g * 255.0f) < 4.0f && std::abs(p[2] - b * 255.0f) < 4.0f;
    }

    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
};

// The glyphs (and pictures) of the frame as drawn: every quad the draw data holds whose corners form
// an upright rectangle textured from the font atlas (not its white pixel), with its colour. Given a
// draw list (a window's), the quads of that list alone.
struct DrawnQuad {
    ScreenBox box;
    ImU32 colour;
    ImVec2 uv0;                    // where the glyph's picture starts in the atlas
};
inline std::vector<DrawnQuad> DrawnTextQuads(const ImDrawList* only = nullptr) {
    std::vector<DrawnQuad> quads;
    for (const tavrin::testing::DrawnGlyph& g : tavrin::testing::DrawnGlyphs(only)) quads.push_back({{g.x0, g.y0, g.x1, g.y1}, g.colour, g.uv0});
    return quads;
}

// One glyph the last frame drew with one font (the monospaced one unless said): its quad and the
// character it shows.
struct DrawnMonoGlyph {
    DrawnQuad quad;
    ImWchar character;
};

// The lines of text the last frame drew in `colour` with `font` pushed at its own size (or at
// `bakedSize` pixels when given), as glyphs read back through the font's atlas: glyphs on one
// baseline, left to right (a space draws no glyph).
inline std::vector<std::vector<DrawnMonoGlyph>> DrawnFontGlyphLines(ImFont* font, ImU32 colour, float bakedSize = 0.0f) {
    std::map<std::pair<float, float>, ImWchar> characters;
    if (font != nullptr) {
        ImFontBaked* baked = font->GetFontBaked(bakedSize > 0.0f ? bakedSize : font->LegacySize);
        for (const ImFontGlyph& glyph : baked->Glyphs)
            characters[{glyph.U0, glyph.V0}] = static_cast<ImWchar>(glyph.Codepoint);
    }
    std::vector<DrawnMonoGlyph> glyphs;
    for (const DrawnQuad& quad : DrawnTextQuads()) {
        const auto found = characters.find({quad.uv0.x, quad.uv0.y});
        if (quad.colour == colour && found != characters.end()) glyphs.push_back({quad, found->second});
    }
    // A line is the glyphs whose bottoms lie within a few pixels (descenders) of its first one.
    std::sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.quad.box.y1 < b.quad.box.y1; });
    std::vector<std::vector<DrawnMonoGlyph>> lines;
    for (const DrawnMonoGlyph& glyph : glyphs) {
        if (lines.empty() || glyph.quad.box.y1 > lines.back().front().quad.box.y1 + 6.0f) lines.emplace_back();
        lines.back().push_back(glyph);
    }
    for (std::vector<DrawnMonoGlyph>& line : lines)
        std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.quad.box.x0 < b.quad.box.x0; });
    return lines;
}

// The lines of text the last frame drew in `colour` with the monospaced font.
inline std::vector<std::vector<DrawnMonoGlyph>> DrawnMonoGlyphLines(ImU32 colour) {
    return DrawnFontGlyphLines(ui::GetUiFonts().mono, colour);
}

// What glyphs spell, in UTF-8.
inline std::string SpelledMonoGlyphs(const std::vector<DrawnMonoGlyph>& glyphs) {
    std::string text;
    for (const DrawnMonoGlyph& glyph : glyphs) {
        const unsigned c = glyph.character;
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

// The lines of text the last frame drew in `colour` with the monospaced font, spaces left out.
inline std::vector<std::string> DrawnMonoLines(ImU32 colour) {
    std::vector<std::string> texts;
    for (const std::vector<DrawnMonoGlyph>& line : DrawnMonoGlyphLines(colour))
        texts.push_back(SpelledMonoGlyphs(line));
    return texts;
}

using tavrin::testing::WithoutSpaces;

// Whether a label read back as `spelled` is `whole` cut with "…" (both spaces left out): a start of
// it, at least one character, and the ellipsis.
inline bool IsCutOf(const std::string& spelled, const std::string& whole) {
    const std::string ellipsis = "\xE2\x80\xA6";
    if (spelled.size() <= ellipsis.size() || spelled.compare(spelled.size() - ellipsis.size(), ellipsis.size(), ellipsis) != 0)
        return false;
    return whole.rfind(spelled.substr(0, spelled.size() - ellipsis.size()), 0) == 0;
}

// The tallest chart of the frame: in the Plots window, the focused one.
inline const ImPlotPlot* TallestPlot() {
    ImPlotContext* context = ImPlot::GetCurrentContext();
    const ImPlotPlot* tallest = nullptr;
    for (int i = 0; context != nullptr && i < context->Plots.GetBufSize(); ++i) {
        const ImPlotPlot* plot = context->Plots.GetByIndex(i);
        if (tallest == nullptr || plot->PlotRect.GetHeight() > tallest->PlotRect.GetHeight()) tallest = plot;
    }
    return tallest;
}

}  // namespace tavrin::workspace::fixtures
