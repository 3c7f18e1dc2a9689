// Shared pieces of the Composer tests: drafts made from the catalog, and a headless interface
// context (Dear ImGui with the application's fonts and theme, no window and no GPU) whose frames
// take injected mouse and keyboard input.
#pragma once
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <functional>
#include <string>

#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/scenario_description.h"
#include "screens/composer/composer_placement.h"
#include "screens/composer/composer_state.h"
#include "screens/composer/composer_tle.h"
#include "tests/ui/headless_context.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/theme.h"
#include "platform/window_thread_mark.h"

namespace tavrin::screens::composer::test {

inline mission::ScenarioDescription EmptyDraft() {
    mission::ScenarioDescription draft;
    mission::InitScenarioDescription(draft);
    return draft;
}

// Adds the catalog row `id` as the mission model adds it, placed as the Composer places it.
inline int32_t AddRow(ComposerScreenState& state, mission::ScenarioDescription& draft, const char* id) {
    const mission::CatalogEntry* row = mission::FindCatalogEntry(id);
    EXPECT_NE(row, nullptr) << id;
    if (row == nullptr) return -1;
    char message[256] = {};
    const int32_t index = mission::AddCraft(draft, *row, message, sizeof message);
    EXPECT_GE(index, 0) << message;
    if (index >= 0) PlaceBody(state, draft, index);
    return index;
}

// A TLE file chosen in the TLE form's dialog for the body at `index`, on the program's road: its read
// started beside the frame, waited for, then taken in as the Composer's next frame takes it.
inline void ImportTleFile(ComposerScreenState& state, mission::ScenarioDescription& draft, int32_t index,
                          const std::string& path) {
    const tavrin::platform::OwnCodeOnWindowThread mark;  // the program's own road, the strict mode watching
    StartTleFileImport(state, index, path);
    ASSERT_TRUE(state.tleImporting) << path;
    FinishTleFileImport(state, draft);
    EXPECT_FALSE(state.tleImporting) << path;
}

// A draft of the Earth and one small satellite, added as the mission model adds them: what a TLE
// places. `craft` is the satellite's index.
struct EarthAndCraft {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    int32_t craft = -1;
    EarthAndCraft() {
        AddRow(state, draft, "earth");
        craft = AddRow(state, draft, "small-satellite");
    }
    const mission::ScenarioBody& Craft() const { return draft.bodies[static_cast<size_t>(craft)]; }
};

// A Dear ImGui context of 1920 x 1080 with the application's fonts and white theme. Textures are
// "uploaded" by marking them ready; nothing is drawn anywhere.
class HeadlessUi {
public:
    HeadlessUi() {
        ui::testing::CreateHeadlessContext({1920.0f, 1080.0f});
        ImGui::GetIO().ConfigInputTrickleEventQueue = false;
        ui::DarkThemeEnabled = 0;
        ui::LoadFonts();
        ui::ApplyTheme();
    }
    ~HeadlessUi() { ImGui::DestroyContext(); }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    void Frame(const std::function<void()>& draw) {
        ImGui::NewFrame();
        {
            const tavrin::platform::OwnCodeOnWindowThread mark;  // the program's own code: its frame
            draw();
        }
        ImGui::Render();
        for (ImTextureData* texture : ImGui::GetPlatformIO().Textures) {
            if (texture->Status == ImTextureStatus_WantCreate || texture->Status == ImTextureStatus_WantUpdates) {
                texture->SetTexID(static_cast<ImTextureID>(1));
                texture->SetStatus(ImTextureStatus_OK);
            } else if (texture->Status == ImTextureStatus_WantDestroy) {
                texture->SetTexID(ImTextureID_Invalid);
                texture->SetStatus(ImTextureStatus_Destroyed);
            }
        }
    }
    void MoveMouse(float x, float y) { ImGui::GetIO().AddMousePosEvent(x, y); }
    // Hover, press and release over (x, y), one frame each; the click lands in the last frame.
    void Click(float x, float y, const std::function<void()>& draw) {
        MoveMouse(x, y);
        Frame(draw);
        ImGui::GetIO().AddMouseButtonEvent(0, true);
        Frame(draw);
        ImGui::GetIO().AddMouseButtonEvent(0, false);
        Frame(draw);
    }
    // Slides the mouse along the line y from x0 to x1 until item `identifier` of window `window` is
    // hovered; its point, or (-1, -1).
    ImVec2 FindItem(const char* window, const char* identifier, float y, float x0, float x1,
                    const std::function<void()>& draw) {
        ImGuiWindow* owner = ImGui::FindWindowByName(window);
        if (owner == nullptr) return {-1.0f, -1.0f};
        const ImGuiID id = owner->GetID(identifier);
        for (float x = x0; x <= x1; x += 6.0f) {
            MoveMouse(x, y);
            Frame(draw);
            if (ImGui::GetCurrentContext()->HoveredId == id) return {x, y};
        }
        return {-1.0f, -1.0f};
    }
    void PressKey(ImGuiKey key, const std::function<void()>& draw) {
        ImGui::GetIO().AddKeyEvent(key, true);
        Frame(draw);
        ImGui::GetIO().AddKeyEvent(key, false);
        Frame(draw);
    }
};

}  // namespace tavrin::screens::composer::test
