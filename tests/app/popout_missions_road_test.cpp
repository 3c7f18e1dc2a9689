// Pop-out charts kept in the settings, on the shell's road: the layout section read through the
// library's settings handler as at start-up, each mission started as the shell starts the next one
// (StartNextMission, which resets the per-mission interface state), its frames drawn from its own
// snapshot in a real window, and the settings saved through the handler at its end. The Earth is one
// body of the same id and name in both missions: only the mission's name tells their charts apart.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/mission_runtime.h"
#include "app/workspace_wiring.h"
#include "mission/calendar_text.h"
#include "mission/templates.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "workspace/core/layout_settings.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"

namespace tavrin::app {
namespace {

class PopoutMissionsRoad : public workspace::fixtures::WorkspaceGlTest {
protected:
    PopoutMissionsRoad() : WorkspaceGlTest("test-popout-missions-road") {}

    // `built` started on `ui` as the shell starts the next mission, kept in `file` where one is given,
    // drawn for three frames.
    std::unique_ptr<MissionRuntime> StartAndDraw(engine::scene::SimulationScene& built, const char* file,
                                                 workspace::WorkspaceUiState& ui, const char* picture) {
        std::unique_ptr<MissionRuntime> mission = StartNextMission(built, description, ui);
        if (file != nullptr) mission->scenarioFile = file;
        double frameRate = 60.0;
        for (int i = 0; i < 3; ++i) {
            workspace::BuildWorkspaceSummaryInto(MakeWorkspaceSources(*mission, nullptr, &frameRate), *snapshot);
            DrawFrame(*snapshot, ui, -1.0f, -1.0f, false);
        }
        Capture(picture);
        return mission;
    }

    static engine::scene::SimulationScene BuiltTemplate(const char* templateId) {
        return mission::BuildTemplateMission(mission::TemplateIndexFromText(templateId), mission::CurrentUtcDate());
    }

    // The next mission of a template.
    std::unique_ptr<MissionRuntime> OpenAndDraw(const char* templateId, workspace::WorkspaceUiState& ui,
                                                const char* picture) {
        engine::scene::SimulationScene built = BuiltTemplate(templateId);
        return StartAndDraw(built, nullptr, ui, picture);
    }

    // The next mission as a Composer mission without a name of its own ("Tavrin Mission Workspace"),
    // kept in `file`.
    std::unique_ptr<MissionRuntime> OpenComposedAndDraw(const char* file, workspace::WorkspaceUiState& ui,
                                                        const char* picture) {
        engine::scene::SimulationScene built = BuiltTemplate("earth-orbit");
        built.scenarioId = mission::kCustomScenarioId;
        built.scenarioTitle = nullptr;
        return StartAndDraw(built, file, ui, picture);
    }

    static uint64_t EarthOf(const engine::scene::SimulationScene& scene) {
        for (const engine::scene::SceneBody& body : scene.bodies)
            if (std::strcmp(body.name, "Earth") == 0) return body.id;
        return 0;
    }
    static uint64_t EarthOf(const MissionRuntime& mission) { return EarthOf(mission.scene); }

    // Whether the last frame drew the pop-out window of `channel` for body `bodyId`.
    static bool PopoutDrawn(int32_t channel, uint64_t bodyId) {
        char identifier[64];
        std::snprintf(identifier, sizeof identifier, "##telemetry_popout_%d_%llu", channel,
                      static_cast<unsigned long long>(bodyId));
        const ImGuiWindow* window = ImGui::FindWindowByName(identifier);
        return window != nullptr && window->WasActive;
    }

    // A window's interface state with its layout section registered, as at start-up; the Earth's id as
    // Earth Orbit gives it.
    uint64_t RegisterWindow() {
        mission::InitScenarioDescription(description);
        ui = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
        workspace::RegisterLayoutSettings(*ui);
        return EarthOf(BuiltTemplate("earth-orbit"));
    }

    // The settings file's layout section holding `lines` (each ending in a line break), read through the
    // library's settings handler as at start-up.
    static void LoadLayoutLines(const std::string& lines) {
        const std::string text = std::string("[") + workspace::kLayoutSettingsTypeName + "][Layout]\n" + lines + "\n";
        ImGui::LoadIniSettingsFromMemory(text.c_str(), text.size());
    }

    mission::ScenarioDescription description{};
    std::unique_ptr<workspace::WorkspaceUiState> ui;
    std::unique_ptr<workspace::WorkspaceSnapshot> snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
};

TEST_F(PopoutMissionsRoad, EachMissionsKeptChartOpensInItsOwnMissionAndEverySaveKeepsBoth) {
    // The Earth's id as both missions give it.
    const uint64_t earth = RegisterWindow();
    ASSERT_EQ(earth, EarthOf(BuiltTemplate("earth-moon")));
    ASSERT_NE(earth, 0u);

    // The file as an earlier visit left it: the Earth's altitude kept in the Earth-Moon mission, its
    // speed in Earth Orbit.
    char file[256];
    std::snprintf(file, sizeof file,
                  "[%s][Layout]\nPopout=Altitude:%llu:Earth:Earth-Moon Mission\n"
                  "Popout=Speed:%llu:Earth:Earth Orbit\n\n",
                  workspace::kLayoutSettingsTypeName, static_cast<unsigned long long>(earth),
                  static_cast<unsigned long long>(earth));
    ImGui::LoadIniSettingsFromMemory(file);

    struct Visit { const char* templateId; bool altitude, speed; const char* picture; };
    const Visit kVisits[] = {
        {"earth-orbit", false, true, "popouts-road-1-earth-orbit.png"},
        {"earth-moon", true, false, "popouts-road-2-earth-moon.png"},
        {"earth-orbit", false, true, "popouts-road-3-earth-orbit.png"},
    };
    for (const Visit& visit : kVisits) {
        SCOPED_TRACE(visit.picture);
        std::unique_ptr<MissionRuntime> mission = OpenAndDraw(visit.templateId, *ui, visit.picture);
        ASSERT_EQ(EarthOf(*mission), earth);
        EXPECT_EQ(PopoutDrawn(0, earth), visit.altitude) << "the Earth-Moon mission's Earth altitude";
        EXPECT_EQ(PopoutDrawn(1, earth), visit.speed) << "Earth Orbit's Earth speed";
        // The save at the mission's end keeps both lines, the other mission's too.
        const std::string saved = ImGui::SaveIniSettingsToMemory();
        char altitude[96], speed[96];
        std::snprintf(altitude, sizeof altitude, "Popout=Altitude:%llu:Earth:Earth-Moon Mission\n",
                      static_cast<unsigned long long>(earth));
        std::snprintf(speed, sizeof speed, "Popout=Speed:%llu:Earth:Earth Orbit\n",
                      static_cast<unsigned long long>(earth));
        EXPECT_NE(saved.find(altitude), std::string::npos) << saved;
        EXPECT_NE(saved.find(speed), std::string::npos) << saved;
    }
}

// Two Composer missions of one name, each kept in its own file, each with a chart of its Earth kept:
// each opens in its own mission only, and every save keeps both.
TEST_F(PopoutMissionsRoad, MissionsOfOneNameOpenEachTheirOwnChart) {
    const uint64_t earth = RegisterWindow();
    ASSERT_NE(earth, 0u);
    char altitude[128], speed[128], file[400];
    std::snprintf(altitude, sizeof altitude, "Popout=Altitude:%llu:Earth:Tavrin Mission Workspace:/m/p.json\n",
                  static_cast<unsigned long long>(earth));
    std::snprintf(speed, sizeof speed, "Popout=Speed:%llu:Earth:Tavrin Mission Workspace:/m/q.json\n",
                  static_cast<unsigned long long>(earth));
    std::snprintf(file, sizeof file, "[%s][Layout]\n%s%s\n", workspace::kLayoutSettingsTypeName, altitude, speed);
    ImGui::LoadIniSettingsFromMemory(file);

    struct Visit { const char* file; bool altitude, speed; const char* picture; };
    const Visit kVisits[] = {
        {"/m/p.json", true, false, "popouts-road-same-name-1-p.png"},
        {"/m/q.json", false, true, "popouts-road-same-name-2-q.png"},
        {"/m/p.json", true, false, "popouts-road-same-name-3-p.png"},
    };
    for (const Visit& visit : kVisits) {
        SCOPED_TRACE(visit.picture);
        std::unique_ptr<MissionRuntime> mission = OpenComposedAndDraw(visit.file, *ui, visit.picture);
        ASSERT_EQ(EarthOf(*mission), earth);
        EXPECT_EQ(PopoutDrawn(0, earth), visit.altitude) << "mission P's Earth altitude";
        EXPECT_EQ(PopoutDrawn(1, earth), visit.speed) << "mission Q's Earth speed";
        const std::string saved = ImGui::SaveIniSettingsToMemory();
        EXPECT_NE(saved.find(altitude), std::string::npos) << saved;
        EXPECT_NE(saved.find(speed), std::string::npos) << saved;
    }
}

// A chart's line the file holds twice (two windows' saves, or a hand edit): the chart opens in one
// window, and its own close button, drawn and pressed once, closes it and drops its line.
TEST_F(PopoutMissionsRoad, AChartsCloseButtonPressedOnceClosesItAndDropsItsLine) {
    const uint64_t earth = RegisterWindow();
    ASSERT_NE(earth, 0u);
    const std::string line = "Popout=Altitude:" + std::to_string(earth) + ":Earth:Earth Orbit\n";
    LoadLayoutLines(line + line);
    std::unique_ptr<MissionRuntime> mission = OpenAndDraw("earth-orbit", *ui, "popout-close-1-open.png");
    ASSERT_TRUE(PopoutDrawn(0, earth));
    char identifier[64];
    std::snprintf(identifier, sizeof identifier, "##telemetry_popout_0_%llu", static_cast<unsigned long long>(earth));
    const ImGuiWindow* window = ImGui::FindWindowByName(identifier);
    ASSERT_NE(window, nullptr);
    // The close button: the chrome bar's last 18-pixel button, 8 pixels in from the window's right edge.
    const float x = window->Pos.x + window->Size.x - 17.0f, y = window->Pos.y + 15.0f;
    for (const bool down : {false, true, false}) DrawFrame(*snapshot, *ui, x, y, down);
    // Two frames more: a window's being drawn is known at the next frame's start.
    for (int i = 0; i < 2; ++i) DrawFrame(*snapshot, *ui, -1.0f, -1.0f, false);
    Capture("popout-close-2-closed.png");
    EXPECT_FALSE(PopoutDrawn(0, earth)) << "the chart is still drawn after one press of its close button";
    const std::string saved = ImGui::SaveIniSettingsToMemory();
    EXPECT_EQ(saved.find(line), std::string::npos) << saved;
}

// Seventeen lines at a start: sixteen of another mission's charts take every slot, and Earth Orbit's
// chart is kept without one. Earth Orbit on screen, its chart is drawn (it takes the slot of one of the
// other mission's), and every line is still saved.
TEST_F(PopoutMissionsRoad, AMissionsChartKeptWithoutASlotIsDrawnWhenItsMissionIsOnScreen) {
    const uint64_t earth = RegisterWindow();
    ASSERT_NE(earth, 0u);
    std::string lines;
    for (int32_t body = 1; body <= workspace::kPopoutSlotCount; ++body)
        lines += "Popout=Speed:" + std::to_string(body) + ":Body" + std::to_string(body) + ":Mission Y\n";
    const std::string kept = "Popout=Altitude:" + std::to_string(earth) + ":Earth:Earth Orbit\n";
    LoadLayoutLines(lines + kept);
    std::unique_ptr<MissionRuntime> mission = OpenAndDraw("earth-orbit", *ui, "popout-kept-without-a-slot.png");
    EXPECT_TRUE(PopoutDrawn(0, earth)) << "Earth Orbit's chart kept without a slot";
    const std::string saved = ImGui::SaveIniSettingsToMemory();
    EXPECT_NE(saved.find(kept), std::string::npos) << saved;
    size_t count = 0;
    for (size_t at = saved.find("\nPopout="); at != std::string::npos; at = saved.find("\nPopout=", at + 1)) ++count;
    EXPECT_EQ(count, static_cast<size_t>(workspace::kPopoutSlotCount) + 1) << saved;
}

}  // namespace
}  // namespace tavrin::app
