// Button labels fitted into their buttons: a label that does not fit is drawn smaller, down to 10 px,
// and only then cut with an ellipsis, so no label runs past the edges of its button.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tavrin::ui
