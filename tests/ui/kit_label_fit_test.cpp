// Button labels fitted into their buttons: a label that does not fit is drawn smaller, down to 10 px,
// and only then cut with an ellipsis, so no label runs past the edges of its button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include <imgui.h>

#include "ui/fonts.h"
#include "ui/kit_text.h"

namespace tavrin::ui {
namespace {

class KitLabelFit : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        LoadFonts();
    }
    void TearDown() override { ImGui::DestroyContext(); }
};

TEST_F(KitLabelFit, LabelsStayInsideTheirRoom) {
    ImFont* bold = GetKitFonts().bold;
    ImVec2 whole{};
    MeasureText(whole, "PASTE FROM CLIPBOARD", bold, 12.0f);
    ASSERT_GT(whole.x, 60.0f);
    struct Case { const char* label; float room; bool sameSize; bool cut; };
    const Case cases[] = {
        {"PASTE FROM CLIPBOARD", whole.x + 1.0f, true, false},  // fits: unchanged
        {"PASTE FROM CLIPBOARD", whole.x * 0.9f, false, false},  // a little smaller
        {"PASTE FROM CLIPBOARD", whole.x * 0.5f, false, true},   // at 10 px and cut
        {"ELEMENTS", 4.0f, false, true},
        {"", 0.0f, true, false},
    };
    for (const Case& c : cases) {
        std::string fitted;
        const float size = FitLabel(fitted, c.label, c.room, bold, 12.0f, 10.0f);
        ImVec2 measured{};
        MeasureText(measured, fitted.c_str(), bold, size);
        if (c.room >= 10.0f) {  // room for an ellipsis at least
            EXPECT_LE(measured.x, c.room) << c.label << " in " << c.room;
        }
        EXPECT_EQ(size == 12.0f, c.sameSize) << c.label << " in " << c.room;
        EXPECT_GE(size, 10.0f) << c.label;
        EXPECT_EQ(fitted != c.label, c.cut) << c.label << " in " << c.room << ": " << fitted;
    }
}

// Whether `text` is whole UTF-8: every lead byte followed by as many continuation bytes as it says.
bool IsWholeUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// A text cut to its room ends on a whole character before its "…", whatever the room: names with
// "é" and separators "·" (two bytes each), arrows "→" and dashes "—" (three) are cut at every width
// from nothing to their whole, in each of the kit's fonts, directly and as a label fitted into a
// button. (Measured with a character cut short, the rest of the text reads as replacement glyphs,
// so a width can fit with half a character that the whole one does not.)
TEST_F(KitLabelFit, CutsEndOnAWholeCharacterBeforeTheEllipsis) {
    const char* const texts[] = {
        "D\xC3\xA9" "collage \xC2\xB7 \xC3\xA9tage 2 \xC2\xB7 orbite \xC3\xA9lev\xC3\xA9" "e",
        "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7\xC3\xA9\xC3\xA9",
        "Burn  \xC2\xB7  60 s \xC2\xB7 Coast \xC2\xB7 R\xC3\xA9" "entry",
        "Dry mass 400,000 \xE2\x86\x92 420,000 kg \xC2\xB7 Propellant 20,000 \xE2\x86\x92 4,000 kg",
        "\xE2\x86\x92\xE2\x86\x92\xE2\x86\x92 a\xE2\x80\x94" "b \xC3\xA9\xE2\x86\x92\xC2\xB7\xE2\x80\x94\xC3\xA9",
    };
    const std::string ellipsis = "\xE2\x80\xA6";
    const UiFontSet& fonts = GetKitFonts();
    int32_t cuts = 0;
    for (ImFont* font : {fonts.regular, fonts.bold, fonts.dense, fonts.mono}) {
        for (const char* text : texts) {
            const std::string whole = text;
            ImVec2 size{};
            MeasureText(size, text, font, 12.0f);
            for (float room = 0.0f; room <= size.x + 2.0f; room += 1.0f) {
                std::string out;
                EllipsizeText(out, text, room, font, 12.0f);
                std::string label;
                FitLabel(label, text, room, font, 12.0f, 10.0f);
                for (const std::string& shown : {out, label}) {
                    ASSERT_TRUE(IsWholeUtf8(shown)) << "\"" << whole << "\" in " << room << " px: " << shown;
                    if (shown == whole) continue;
                    ASSERT_GE(shown.size(), ellipsis.size()) << shown;
                    ASSERT_EQ(shown.compare(shown.size() - ellipsis.size(), ellipsis.size(), ellipsis), 0) << shown;
                    const std::string kept = shown.substr(0, shown.size() - ellipsis.size());
                    EXPECT_EQ(whole.compare(0, kept.size(), kept), 0) << "\"" << whole << "\" in " << room << " px";
                    cuts += 1;
                }
            }
        }
    }
    EXPECT_GT(cuts, 200);
}

TEST_F(KitLabelFit, FooterKeepsTheLeadingHintsThatFitWhole) {
    // The Mission Sequence window's footer in a narrow window once read "…running comman".
    ImFont* mono = GetKitFonts().mono;
    ASSERT_NE(mono, nullptr);
    const float size = FontScale(mono, 12.0f);
    const char* const dot = "  \xC2\xB7  ";
    const std::string first = "Select a row to inspect";
    const std::string two = first + dot + "Keyboard input overrides a running command";
    const std::string all = two + dot + "Mission Assist can propose changes";
    const auto width = [&](const std::string& text) { return mono->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str()).x; };
    struct Case { const char* name; float room; std::string expected; };
    const Case cases[] = {
        {"room for all", width(all) + 1.0f, all},
        {"exactly all", width(all), all},
        {"one pixel short of all: the last hint goes", width(all) - 1.0f, two},
        {"the second hint cut at 'comman': it goes", width(two) - 20.0f, first},
        {"not even the first", width(first) - 1.0f, ""},
        {"no room", 0.0f, ""},
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        FitLeadingParts(out, all.c_str(), dot, c.room, mono, size);
        EXPECT_EQ(out, c.expected) << c.name;
        EXPECT_LE(width(out), std::max(c.room, 0.0f)) << c.name;
    }
    std::string whole;
    FitLeadingParts(whole, "One note without parts.", nullptr, width("One note without parts."), mono, size);
    EXPECT_EQ(whole, "One note without parts.");
    FitLeadingParts(whole, "One note without parts.", nullptr, 30.0f, mono, size);
    EXPECT_EQ(whole, "");
    FitLeadingParts(whole, nullptr, dot, 100.0f, mono, size);
    EXPECT_EQ(whole, "");
}

}  // namespace
}  // namespace tavrin::ui
