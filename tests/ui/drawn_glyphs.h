// The glyphs of the last rendered interface frame, read from its draw data: every quad whose corners
// form an upright rectangle textured from the font atlas (not its white pixel), with its colour. The
// tests read what a screen really drew, with or without a GPU behind the frame, and what its letters spell.
//
// A letter is told by where its picture lies in the atlas. The library bakes glyphs when a frame first
// draws them, and a glyph baked may make the atlas grow or repack: every picture then moves to a new
// texture, while the glyphs drawn earlier in that frame still name the old one. So the readers here
// never bake a glyph themselves (that moved the pictures of letters already drawn, and a tooltip read
// "Theseingsfile" for "Thesettingsfile"), and pass over glyphs drawn from a texture the atlas no longer
// uses; a test that must read every letter of a text it just showed reads it through ReadOnceDrawn.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin::testing {

struct DrawnGlyph {
    float x0, y0, x1, y1;
    ImU32 colour;
    ImVec2 uv0;  // where the glyph's picture starts in the atlas
    bool stale;  // drawn from an atlas texture since replaced: its picture has moved, its letter is unknown
};

// For each vertex of a draw list, the texture its draw command samples (null for none of the atlas's).
inline std::vector<const ImTextureData*> TextureOfVertices(const ImDrawList& list) {
    std::vector<const ImTextureData*> textures(static_cast<size_t>(list.VtxBuffer.Size), nullptr);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback != nullptr) continue;
        for (unsigned int e = 0; e < cmd.ElemCount; ++e) {
            const size_t vertex = cmd.VtxOffset + list.IdxBuffer[static_cast<int>(cmd.IdxOffset + e)];
            if (vertex < textures.size()) textures[vertex] = cmd.TexRef._TexData;
        }
    }
    return textures;
}

// Given a draw list (a window's), the glyphs of that list alone.
inline std::vector<DrawnGlyph> DrawnGlyphs(const ImDrawList* only = nullptr) {
    std::vector<DrawnGlyph> glyphs;
    const ImDrawData* data = ImGui::GetDrawData();
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const ImVec2 white = atlas->TexUvWhitePixel;
    for (int l = 0; data != nullptr && l < data->CmdListsCount; ++l) {
        if (only != nullptr && data->CmdLists[l] != only) continue;
        const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
        const std::vector<const ImTextureData*> textures = TextureOfVertices(*data->CmdLists[l]);
        for (int i = 0; i + 3 < v.Size;) {
            const ImDrawVert& a = v[i];
            const bool textured = a.uv.x != white.x || a.uv.y != white.y;
            const bool upright = v[i + 1].pos.y == a.pos.y && v[i + 2].pos.x == v[i + 1].pos.x &&
                                 v[i + 3].pos.x == a.pos.x && v[i + 3].pos.y == v[i + 2].pos.y &&
                                 v[i + 1].col == a.col && v[i + 2].col == a.col && v[i + 3].col == a.col;
            if (!textured || !upright || !(v[i + 2].pos.x > a.pos.x) || !(v[i + 2].pos.y > a.pos.y)) {
                i += 1;
                continue;
            }
            const ImTextureData* texture = textures[static_cast<size_t>(i)];
            const bool stale = texture != nullptr && texture != atlas->TexData;
            glyphs.push_back({a.pos.x, a.pos.y, v[i + 2].pos.x, v[i + 2].pos.y, a.col, a.uv, stale});
            i += 4;
        }
    }
    return glyphs;
}

// The glyphs of one colour inside [x0, x1) x [y0, y1) (by their top-left corner).
inline std::vector<DrawnGlyph> GlyphsIn(const std::vector<DrawnGlyph>& glyphs, ImU32 colour, float x0, float y0,
                                        float x1, float y1) {
    std::vector<DrawnGlyph> found;
    for (const DrawnGlyph& g : glyphs)
        if (g.colour == colour && g.x0 >= x0 && g.x0 < x1 && g.y0 >= y0 && g.y0 < y1) found.push_back(g);
    return found;
}

// True when every glyph of the last rendered frame was drawn from the atlas texture in use now, so each
// letter can be told.
inline bool DrawnGlyphsAreCurrent() {
    for (const DrawnGlyph& glyph : DrawnGlyphs())
        if (glyph.stale) return false;
    return true;
}

// The printable ASCII letters `font` has baked at `bakedSize`, by where their pictures start in the
// atlas. Nothing is baked here (see above): a letter not yet drawn at that size is not in the table, and
// no glyph drawn at that size is unbaked, so none is missed.
inline std::map<std::pair<float, float>, char> LettersByPicture(const ImFont* font, float bakedSize) {
    std::map<std::pair<float, float>, char> byPicture;
    const ImFontAtlasBuilder* builder = ImGui::GetIO().Fonts->Builder;
    if (builder == nullptr || font == nullptr) return byPicture;
    // The size as given, else as the library rounds it when it bakes.
    for (const float size : {bakedSize, ImGui::GetRoundedFontSize(bakedSize)}) {
        for (int b = 0; b < builder->BakedPool.Size; ++b) {
            const ImFontBaked& baked = builder->BakedPool[b];
            if (baked.OwnerFont != font || baked.WantDestroy || baked.Size != size) continue;
            for (const ImFontGlyph& glyph : baked.Glyphs)
                if (glyph.Visible && glyph.Codepoint >= '!' && glyph.Codepoint <= '~')
                    byPicture.emplace(std::make_pair(glyph.U0, glyph.V0), static_cast<char>(glyph.Codepoint));
        }
        if (!byPicture.empty()) break;
    }
    return byPicture;
}

// Bakes the printable ASCII letters of `font` at `bakedSize` before a frame that is to be read: the
// atlas may grow or repack as they are baked, so call this between frames, never between a frame and
// its reading. The frame drawn next then finds every letter baked and moves none.
inline void BakeLetters(ImFont* font, float bakedSize) {
    ImFontBaked* baked = font->GetFontBaked(bakedSize);
    for (int c = '!'; c <= '~'; ++c) baked->FindGlyph(static_cast<ImWchar>(c));
}

// What the frame's glyphs of `colour` drawn in `font` spell, in drawing order, for the printable ASCII
// characters; `bakedSize` is the size the font was drawn at (after any scale of its own). A space draws
// no glyph and is not spelled; glyphs of another font or size are passed over.
inline std::string SpelledGlyphs(ImU32 colour, ImFont* font, float bakedSize) {
    const std::map<std::pair<float, float>, char> byPicture = LettersByPicture(font, bakedSize);
    std::string spelled;
    for (const DrawnGlyph& glyph : DrawnGlyphs()) {
        if (glyph.colour != colour || glyph.stale) continue;
        const auto found = byPicture.find({glyph.uv0.x, glyph.uv0.y});
        if (found != byPicture.end()) spelled += found->second;
    }
    return spelled;
}

// A line of text as it lies on the screen: what its glyphs spell left to right, and the box around them.
struct SpelledLine {
    std::string text;
    float x0, y0, x1, y1;
};

// The lines the frame's glyphs of `colour` in `font` (at `bakedSize`) form where they lie, top to
// bottom, each spelled left to right, whatever order they were drawn in: glyphs whose bottoms lie within
// a few pixels (descenders) of a line's first one belong to it. Glyphs drawn over one another come out
// as one line of mixed letters, never as two clean ones. Only glyphs from `fromX` rightwards are read
// (a column beside them may hold words of the same colour on the same line).
inline std::vector<SpelledLine> SpelledGlyphLines(ImU32 colour, ImFont* font, float bakedSize,
                                                  float fromX = -1e30f) {
    const std::map<std::pair<float, float>, char> byPicture = LettersByPicture(font, bakedSize);
    std::vector<std::pair<DrawnGlyph, char>> glyphs;
    for (const DrawnGlyph& glyph : DrawnGlyphs()) {
        const auto found = byPicture.find({glyph.uv0.x, glyph.uv0.y});
        if (glyph.colour == colour && !glyph.stale && found != byPicture.end() && glyph.x0 >= fromX)
            glyphs.emplace_back(glyph, found->second);
    }
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.first.y1 < b.first.y1; });
    std::vector<std::vector<std::pair<DrawnGlyph, char>>> rows;
    for (const auto& glyph : glyphs) {
        if (rows.empty() || glyph.first.y1 > rows.back().front().first.y1 + 6.0f) rows.emplace_back();
        rows.back().push_back(glyph);
    }
    std::vector<SpelledLine> lines;
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first.x0 < b.first.x0; });
        SpelledLine line{"", row.front().first.x0, row.front().first.y0, row.front().first.x1, row.front().first.y1};
        for (const auto& [glyph, character] : row) {
            line.text += character;
            line.x0 = std::min(line.x0, glyph.x0), line.y0 = std::min(line.y0, glyph.y0);
            line.x1 = std::max(line.x1, glyph.x1), line.y1 = std::max(line.y1, glyph.y1);
        }
        lines.push_back(line);
    }
    return lines;
}

// What the tooltip of the last rendered frame spells in its text colour (printable ASCII, spaces not
// spelled), read from its own draw list in whichever interface font it was drawn (the font pushed where
// it was asked) at its size; empty when no tooltip is shown.
inline std::string SpelledTooltip() {
    ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    if (tip == nullptr || !tip->WasActive) return std::string();
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    const std::vector<DrawnGlyph> glyphs = DrawnGlyphs(tip->DrawList);
    std::string best;
    for (ImFont* font : ImGui::GetIO().Fonts->Fonts) {
        const std::map<std::pair<float, float>, char> byPicture = LettersByPicture(font, tip->FontRefSize);
        std::string spelled;
        for (const DrawnGlyph& glyph : glyphs) {
            if (glyph.colour != text || glyph.stale) continue;
            const auto found = byPicture.find({glyph.uv0.x, glyph.uv0.y});
            if (found != byPicture.end()) spelled += found->second;
        }
        if (spelled.size() > best.size()) best = spelled;
    }
    return best;
}

// What the windows whose name begins with `name` spell in `colour` (printable ASCII, spaces not spelled),
// in the interface's default font at each window's size, one window after another.
inline std::string SpelledInWindows(const char* name, ImU32 colour) {
    std::string spelled;
    const size_t length = std::char_traits<char>::length(name);
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (!window->WasActive || std::string_view(window->Name).substr(0, length) != name) continue;
        const std::map<std::pair<float, float>, char> byPicture =
            LettersByPicture(ImGui::GetIO().FontDefault, window->FontRefSize);
        for (const DrawnGlyph& glyph : DrawnGlyphs(window->DrawList))
            if (const auto found = byPicture.find({glyph.uv0.x, glyph.uv0.y});
                glyph.colour == colour && !glyph.stale && found != byPicture.end())
                spelled += found->second;
    }
    return spelled;
}

// What `read()` spells once the letters it reads are drawn: runs `frame()` (one whole interface frame,
// rendered) until two frames in a row read the same text, not empty, each with every glyph drawn from
// the atlas as it is now; at most `maxFrames` frames, then the last read. A text shown for the first
// time bakes its letters as it is drawn, and the frame that bakes them may move the atlas under the
// glyphs drawn before them.
template <typename Frame, typename Read>
std::string ReadOnceDrawn(Frame frame, Read read, int maxFrames = 60) {
    std::string last;
    bool lastCurrent = false;
    for (int i = 0; i < maxFrames; ++i) {
        frame();
        const bool current = DrawnGlyphsAreCurrent();
        std::string now = read();
        if (current && lastCurrent && !now.empty() && now == last) return now;
        last = std::move(now);
        lastCurrent = current;
    }
    return last;
}

// A text with its spaces left out, as glyph readers spell it (a space draws no glyph).
inline std::string WithoutSpaces(std::string text) {
    std::string out;
    for (const char c : text)
        if (c != ' ') out += c;
    return out;
}

}  // namespace tavrin::testing
