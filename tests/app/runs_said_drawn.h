// What a workspace frame drew of the runs' sentences: the status bar's few words and the run history
// window's strip, read from the glyphs drawn (tests of the runs said in the window).
#pragma once
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/drawn_glyphs.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "ui/fonts.h"
#include "workspace/core/ui_state.h"

namespace tavrin::app::testing {

// What the status bar's glyphs of `colour` spell (its own font, at its size), and the box around them.
struct StatusBarText {
    std::string spelled;
    ImVec2 min{0.0f, 0.0f}, max{0.0f, 0.0f};
};
inline StatusBarText StatusBarSpelled(ImU32 colour) {
    StatusBarText text;
    const ImGuiWindow* bar = ImGui::FindWindowByName("##tavrin_status_bar");
    if (bar == nullptr || !bar->WasActive) return text;
    // The letters already baked: reading bakes none (tests/ui/drawn_glyphs.h).
    const std::map<std::pair<float, float>, char> byPicture =
        tavrin::testing::LettersByPicture(ImGui::GetIO().FontDefault, bar->FontRefSize);
    bool first = true;
    for (const tavrin::testing::DrawnGlyph& glyph : tavrin::testing::DrawnGlyphs(bar->DrawList)) {
        const auto found = byPicture.find({glyph.uv0.x, glyph.uv0.y});
        if (glyph.colour != colour || glyph.stale || found == byPicture.end()) continue;
        text.spelled += found->second;
        if (first) text.min = {glyph.x0, glyph.y0};
        first = false;
        text.max = {std::max(text.max.x, glyph.x1), std::max(text.max.y, glyph.y1)};
    }
    return text;
}

// What the run history window's glyphs of `colour` (its own and its children's) spell in the
// monospaced font its strip is drawn in, in drawing order (a space draws no glyph), in UTF-8; empty
// when the window is not drawn.
inline std::string RunHistorySpelled(ImU32 colour) {
    const std::string name = "##workspace_window_" + std::to_string(workspace::ToolWindow_IterationWorkflow);
    ImFont* mono = ui::GetUiFonts().mono;
    std::map<std::pair<float, float>, ImWchar> characters;
    for (const ImFontGlyph& glyph : mono->GetFontBaked(mono->LegacySize)->Glyphs)
        characters[{glyph.U0, glyph.V0}] = static_cast<ImWchar>(glyph.Codepoint);
    std::vector<workspace::fixtures::DrawnMonoGlyph> glyphs;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (!window->WasActive || window->RootWindow == nullptr || name != window->RootWindow->Name) continue;
        for (const tavrin::testing::DrawnGlyph& glyph : tavrin::testing::DrawnGlyphs(window->DrawList)) {
            const auto found = characters.find({glyph.uv0.x, glyph.uv0.y});
            if (glyph.colour == colour && found != characters.end())
                glyphs.push_back({{{glyph.x0, glyph.y0, glyph.x1, glyph.y1}, glyph.colour, glyph.uv0}, found->second});
        }
    }
    return workspace::fixtures::SpelledMonoGlyphs(glyphs);
}

}  // namespace tavrin::app::testing
