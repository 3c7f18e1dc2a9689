// The items a click acts on, as the kit tells them: each control is noted as it is drawn, with its
// identifier, what it shows, its window and its place; and no screen draws a control of the interface
// library but through the kit, so that none is missed (a crawl of the screens clicks every one noted).
#include <gtest/gtest.h>

#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/ui/headless_context.h"
#include "ui/action_items.h"
#include "ui/kit_controls.h"

namespace {

using namespace tavrin::ui;

struct Noted {
    std::string label, shown, window;
    int32_t kind;
    bool enabled, visible;
    ImVec2 min, max;
};

void Collect(const ActionItem& item, void* user) {
    static_cast<std::vector<Noted>*>(user)->push_back(
        {item.label, item.shown, item.window, item.kind, item.enabled, item.visible, item.min, item.max});
}

// One frame of a headless interface (no renderer: nothing is drawn on a screen), `draw` inside a window
// "Screen" at (100, 50).
template <typename Draw>
void Frame(Draw draw) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({100, 50});
    ImGui::SetNextWindowSize({600, 400});
    ImGui::Begin("Screen");
    draw();
    ImGui::End();
    ImGui::EndFrame();
}

struct HeadlessContext {
    HeadlessContext() { tavrin::ui::testing::CreateHeadlessContext({1280, 720}); }
    ~HeadlessContext() {
        SetActionItemObserver(nullptr, nullptr);
        ImGui::DestroyContext();
    }
};

TEST(ActionItems, EachControlIsNotedAsItIsDrawn) {
    HeadlessContext context;
    std::vector<Noted> noted;
    bool ticked = false;
    char text[32] = "";
    const auto draw = [&] {
        DrawStyledButton("##launch", {120, 80}, {90, 30}, "LAUNCH", 0, true);
        DrawStyledButton("##export", {120, 120}, {90, 30}, "EXPORT", 0, false);
        ImGui::SetCursorScreenPos({120, 170});
        KitCheckbox("Record##record", &ticked);
        KitInputText("##name", text, sizeof text, 0, "Name");
        DrawTextLink("##docs", {120, 260}, "Read the guide", 14.0f);
    };
    Frame(draw);  // not watched: told to no one
    SetActionItemObserver(Collect, &noted);
    Frame(draw);
    struct Row {
        const char* label;
        const char* shown;
        int32_t kind;
        bool enabled;
    };
    const Row kRows[] = {{"##launch", "LAUNCH", ActionItem_Button, true},
                         {"##export", "EXPORT", ActionItem_Button, false},
                         {"Record##record", "Record", ActionItem_Check, true},
                         {"##name", "", ActionItem_Field, true},
                         {"##docs", "Read the guide", ActionItem_Button, true}};
    ASSERT_EQ(noted.size(), std::size(kRows));
    for (size_t i = 0; i < noted.size(); ++i) {
        SCOPED_TRACE(kRows[i].label);
        EXPECT_EQ(noted[i].label, kRows[i].label);
        EXPECT_EQ(noted[i].shown, kRows[i].shown);
        EXPECT_EQ(noted[i].kind, kRows[i].kind);
        EXPECT_EQ(noted[i].enabled, kRows[i].enabled);
        EXPECT_EQ(noted[i].window, "Screen");
        EXPECT_TRUE(noted[i].visible);
    }
    // Where a click lands on it.
    EXPECT_EQ(noted[0].min.x, 120.0f);
    EXPECT_EQ(noted[0].min.y, 80.0f);
    EXPECT_EQ(noted[0].max.x, 210.0f);
    EXPECT_EQ(noted[0].max.y, 110.0f);
    EXPECT_EQ(noted[2].min.y, 170.0f);
}

// A menu of the bar: its title is noted in the bar's window, open or not; an entry in the menu's own.
TEST(ActionItems, AMenuIsNotedInItsBarAndItsEntriesInTheMenu) {
    HeadlessContext context;
    std::vector<Noted> noted;
    SetActionItemObserver(Collect, &noted);
    bool open = false;
    for (int frame = 0; frame < 3; ++frame) {
        noted.clear();
        ImGui::NewFrame();
        ImGui::Begin("Bar", nullptr, ImGuiWindowFlags_MenuBar);
        if (ImGui::BeginMenuBar()) {
            if (frame == 1) ImGui::OpenPopup("File");  // as a click on the title opens it
            open = KitBeginMenu("File", true);
            if (open) {
                DrawMenuItem("Save", "Ctrl+S", false, true);
                ImGui::EndMenu();
            }
            ImGui::EndMenuBar();
        }
        ImGui::End();
        ImGui::EndFrame();
    }
    ASSERT_TRUE(open);
    ASSERT_EQ(noted.size(), 2u);
    EXPECT_EQ(noted[0].label, "File");
    EXPECT_EQ(noted[0].kind, ActionItem_Menu);
    EXPECT_EQ(noted[0].window, "Bar");
    EXPECT_EQ(noted[1].label, "Save");
    EXPECT_EQ(noted[1].kind, ActionItem_MenuItem);
    EXPECT_NE(noted[1].window, "Bar");
}

// Every control of the interface library a screen draws goes through the kit (ui/action_items.h), which
// notes it: one drawn straight from the library would be a button no crawl knows of.
TEST(ActionItems, NoScreenDrawsAControlButThroughTheKit) {
    const std::regex control(
        "ImGui::(Button|SmallButton|InvisibleButton|ArrowButton|ImageButton|Checkbox|CheckboxFlags|RadioButton|"
        "Combo|BeginCombo|Drag[A-Za-z0-9]*|V?Slider[A-Za-z0-9]*|Input[A-Za-z0-9]*|Color(Edit|Picker|Button)[A-Za-z0-9]*|"
        "TreeNode[A-Za-z]*|CollapsingHeader|Selectable|ListBox|MenuItem[A-Za-z]*|BeginMenu|BeginMenuEx|"
        "BeginTabItem|TabItemButton|BeginPopupContext[A-Za-z]*|ButtonEx|ButtonBehavior|TextLink[A-Za-z]*)\\(|"
        // A window or a box given a flag to clear has the library's close button on its title bar.
        "ImGui::(Begin|BeginPopupModal)\\([^)]*&");
    std::vector<std::string> found;
    int32_t inTheKit = 0;  // the kit's own calls: the pattern finds what it looks for
    for (const char* folder : {"app", "assist", "engine", "files", "mission", "platform", "render", "screens", "ui",
                               "validation", "workspace"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(TAVRIN_SOURCE_DIR) + "/" + folder)) {
            const std::string path = entry.path().string();
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") continue;
            const bool kit = path.ends_with("/ui/action_items.cpp");
            std::ifstream in(path);
            int line = 0;
            for (std::string text; std::getline(in, text);) {
                line += 1;
                if (!std::regex_search(text, control)) continue;
                if (kit) inTheKit += 1;
                else found.push_back(path + ":" + std::to_string(line) + ": " + text);
            }
        }
    }
    EXPECT_GE(inTheKit, 10);
    std::string said;
    for (const std::string& f : found) said += f + "\n";
    EXPECT_TRUE(found.empty()) << "drawn past the kit (use ui/action_items.h):\n" << said;
}

}  // namespace
