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
