// The Moon of a mission composed as the Composer composes it (Earth, the Moon about it, a crew capsule
// on a 100 km circular equatorial orbit of the Moon), flown through the mission's frames: it stands as
// the built-in Earth-Moon mission's Moon does, its pole along its spin axis, so the capsule's ground
// track keeps to the equator and the Moon is drawn upright. The Inspector gives a body one answer for
// its parent: its "Parent" row names the body its description says it orbits, and none for a body
// that orbits nothing of the scenario (the Earth and the Sun seen from the Moon, the Sun in Earth Orbit).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/mission_view.h"
#include "app/scene_geometry.h"
#include "app/workspace_wiring.h"
#include "engine/core/quat.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "screens/composer/composer_placement.h"
#include "tests/app/composed_missions.h"
#include "tests/app/earth_moon_mission.h"
#include "tests/app/loop_window.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/overlays/ground_track.h"

namespace tavrin::app {
namespace {

using earth_moon::BodyNamed;
using engine::core::Vec3;
using engine::scene::SceneBody;
using workspace::fixtures::WithoutSpaces;

// The composed mission and the description its names point into, kept together.
struct ComposedLunarMission {
    std::unique_ptr<mission::ScenarioDescription> description = std::make_unique<mission::ScenarioDescription>();
    std::unique_ptr<MissionRuntime> flown;
};

// Earth, the Moon (its catalog parent, the Earth) and a crew capsule moved under the Moon, 100 km up
// on a circular orbit at inclination 0 and phase 90, as the Composer's editor does it; dated, so the
// Sun is added. Turned as a craft is turned, this Moon put the capsule's track on a meridian, 41
// degrees south at T+800 s and 81 at T+1,600 s.
void ComposeLunarOrbit(mission::ScenarioDescription& draft) {
    mission::InitScenarioDescription(draft);
    std::strcpy(draft.scenarioName, "Lunar Orbit");
    draft.epochEnabled = true;
    std::strcpy(draft.epochUtc, "2026-12-15 12:00:00");
    screens::composer::ComposerScreenState state;
    char message[256];
    mission::AddCraft(draft, *mission::FindCatalogEntry("earth"), message, sizeof message);
    const int32_t moon = mission::AddCraft(draft, *mission::FindCatalogEntry("moon"), message, sizeof message);
    const int32_t craft =
        mission::AddCraft(draft, *mission::FindCatalogEntry("vq-crew-capsule"), message, sizeof message);
    screens::composer::ChooseBodyParent(state, draft, moon, 0);
    screens::composer::ChooseBodyParent(state, draft, craft, moon);
    mission::ScenarioBody& capsule = draft.bodies[static_cast<size_t>(craft)];
    capsule.useOrbitPlacement = true;
    capsule.orbitEntry = mission::OrbitEntry_Circular;
    capsule.altitudeMeters = 100000.0;
    capsule.inclinationDegrees = 0.0;
    capsule.phaseDegrees = 90.0;
    screens::composer::PlaceBody(state, draft, craft);
}

void StartComposedLunarMission(ComposedLunarMission& composed) {
    ComposeLunarOrbit(*composed.description);
    const mission::ScenarioDescription& draft = *composed.description;
    ASSERT_EQ(draft.bodies.size(), 3u);
    ASSERT_EQ(draft.bodies[1].parentIndex, 0) << "the Moon about the Earth";
    ASSERT_EQ(draft.bodies[2].parentIndex, 1) << "the capsule about the Moon";
    engine::scene::SimulationScene scene;
    ASSERT_TRUE(testing::BuildComposedMission(*composed.description, scene));
    composed.flown = StartMission(scene, composed.description.get());
}

// Degrees between two directions.
double AngleDegrees(const Vec3& a, const Vec3& b) {
    const double c = engine::core::Dot(engine::core::NormalizeOrZero(a), engine::core::NormalizeOrZero(b));
    return std::acos(std::fmin(1.0, std::fmax(-1.0, c))) / mission::kDegreesToRadians;
}

// The craft's latitude over the Moon taken from the Moon's spin axis alone, degrees.
double LatitudeFromSpinAxis(const MissionRuntime& mission, const SceneBody& moon) {
    const SceneBody& craft = *engine::scene::FindSceneBody(mission.scene, mission.controlledCraftId);
    const Vec3 up = engine::core::NormalizeOrZero(craft.position - moon.position);
    return std::asin(engine::core::Dot(up, engine::core::NormalizeOrZero(moon.spinAxis))) / mission::kDegreesToRadians;
}

class ComposedMoon : public workspace::fixtures::WorkspaceGlTest {
protected:
    ComposedMoon() : WorkspaceGlTest("test-composed-moon") {}

    // The Inspector maximised on `selected`, drawn from the mission's snapshot, written as `picture`.
    void DrawInspector(MissionRuntime& mission, uint64_t selected, const std::string& picture) {
        workspace::WorkspaceUiState& ui = *mission.ui;
        ui.selectedObjectId = selected;
        workspace::SetToolWindowOpen(ui, workspace::ToolWindow_Inspector, true);
        ui.maximisedWindow = workspace::ToolWindow_Inspector;
        double frameRate = 60.0;
        workspace::BuildWorkspaceSummaryInto(MakeWorkspaceSources(mission, nullptr, &frameRate), *snapshot);
        for (int i = 0; i < 3; ++i) DrawFrame(*snapshot, ui, -1.0f, -1.0f, false);
        Capture(picture.c_str());
    }

    // The value the last frame drew on the row of `key` (the first row of that key from the top),
    // spaces left out; empty when no such row was drawn.
    static std::string DrawnRowValue(const char* key) {
        const ImU32 muted = ui::ToU32Color(ui::GetKitColor(ui::KitColor_MutedText));
        const ImU32 strong = ui::ToU32Color(ui::GetKitColor(ui::KitColor_StrongText));
        for (const auto& keyLine : workspace::fixtures::DrawnFontGlyphLines(ui::GetKitFonts().dense, muted)) {
            if (workspace::fixtures::SpelledMonoGlyphs(keyLine) != key) continue;
            const float keyMiddle = 0.5f * (keyLine.front().quad.box.y0 + keyLine.front().quad.box.y1);
            for (const auto& valueLine : workspace::fixtures::DrawnMonoGlyphLines(strong)) {
                const float middle = 0.5f * (valueLine.front().quad.box.y0 + valueLine.front().quad.box.y1);
                if (std::fabs(middle - keyMiddle) < 6.0f) return workspace::fixtures::SpelledMonoGlyphs(valueLine);
            }
            return "";
        }
        return "";
    }

    // The muted lines the last frame drew in the default font, one after another, spaces left out:
    // the description of the selected body, wrapped or not, reads whole in it.
    static std::string DrawnMutedText() {
        std::string text;
        for (const auto& line : workspace::fixtures::DrawnFontGlyphLines(
                 ImGui::GetIO().FontDefault, ui::ToU32Color(ui::MutedTextColor()), ImGui::GetStyle().FontSizeBase))
            text += workspace::fixtures::SpelledMonoGlyphs(line);
        return text;
    }

    // The Moon of `mission` drawn through the mission view (its renderer, its body views) into the
    // lower-left `size` square of the window, seen along the horizontal with the world's +Y up, the Sun
    // 60 degrees to the side; its pixels, rows top first, marked beyond the limb with the Moon's spin
    // axis (a wide green bar each way) and the pole it was drawn with (a narrow red bar on its north).
    // `pole` receives that drawn pole.
    std::vector<unsigned char> DrawMoon(const MissionRuntime& mission, int size, Vec3& pole) {
        MissionView view{};
        CreateMissionView(view, mission);
        const ScreenViewport square{0.0f, 0.0f, static_cast<float>(size), static_cast<float>(size)};
        PrepareMissionView(view, mission, 0.0f, size, size, nullptr, square);
        const SceneBody* moon = BodyNamed(mission, "Moon");
        const render::RenderScene& drawn = *mission.renderScene;
        pole = Vec3{0.0, 0.0, 0.0};
        for (int32_t i = 0; i < drawn.bodyCount; ++i)
            if (drawn.bodies[i].id == moon->id) pole = engine::core::RotateByQuat(drawn.bodies[i].orientation, {0, 1, 0});
        const Vec3 sunward = Vec3{drawn.lightPosition[0], drawn.lightPosition[1], drawn.lightPosition[2]} - moon->position;
        render::CameraController camera;
        render::InitCameraController(camera, moon->position.x, moon->position.y, moon->position.z,
                                     static_cast<float>(moon->radius * 3.6));
        camera.orbitYaw = static_cast<float>(std::atan2(sunward.x, sunward.z) + 60.0 * mission::kDegreesToRadians);
        camera.orbitPitch = 0.0f;
        const render::CameraView seen = render::ComputeCameraView(camera, 1.0f, 45.0f, 1e9);
        DrawMissionView(view, mission, seen, size, size, nullptr);
        const std::vector<unsigned char> bottomFirst = render::testing::ReadPixels(size, size);
        DestroyMissionView(view);
        std::vector<unsigned char> topFirst(bottomFirst.size());
        for (int y = 0; y < size; ++y)
            std::memcpy(&topFirst[static_cast<size_t>(y) * size * 4],
                        render::testing::PixelAt(bottomFirst, size, size, 0, y), static_cast<size_t>(size) * 4);
        const auto bar = [&](const Vec3& axis, int half, const unsigned char (&rgb)[3]) {
            for (double k = 1.04; k <= 1.3; k += 0.002) {
                const Vec3 at = moon->position + engine::core::NormalizeOrZero(axis) * (moon->radius * k);
                float x = 0.0f, y = 0.0f;
                if (!WorldToScreen(seen, square, at.x, at.y, at.z, x, y)) continue;
                for (int dy = -half; dy <= half; ++dy)
                    for (int dx = -half; dx <= half; ++dx) {
                        const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
                        if (px < 0 || py < 0 || px >= size || py >= size) continue;
                        std::memcpy(&topFirst[(static_cast<size_t>(py) * size + px) * 4], rgb, 3);
                    }
            }
        };
        const unsigned char green[3] = {60, 220, 90}, red[3] = {235, 50, 40};
        bar(moon->spinAxis, 4, green);
        bar(moon->spinAxis * -1.0, 4, green);
        if (engine::core::Length(pole) > 0.5) bar(pole, 1, red);
        return topFirst;
    }

    std::unique_ptr<workspace::WorkspaceSnapshot> snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
};

// What the mission loop's frames of exactly 1/30 s show of the composed lunar mission: a hook the
// interface library calls as each frame starts ends the loop once all is read, and one called once the
// frame is rendered reads the ground track the frame drew its map from and the Moon's body view it drew
// the 3D view from.
struct LunarFrames {
    GLFWwindow* window = nullptr;
    MissionRuntime* mission = nullptr;
    uint64_t moonId = 0;
    int32_t frame = 0;
    static constexpr double kReadAt[] = {801.0, 1601.0, 2401.0, 3201.0};
    size_t read = 0;
    int32_t frames = 0;              // frames read
    double worstTrack = 0.0;         // degrees: the map's point of the capsule from the equator
    double worstFromAxis = 0.0;      // the capsule's latitude from the Moon's spin axis alone
    double worstPole = 0.0;          // the drawn Moon's pole from its spin axis
    bool trackOverMoon = true;

    void OnFrameStart() {
        frame += 1;
        if (read == std::size(kReadAt) || frame > 3000) testing::CloseAndQuitUnsaved(window);
    }

    void OnRendered() {
        if (read == std::size(kReadAt) || mission->scene.world.settings.time <= 0.0) return;
        const SceneBody* moon = engine::scene::FindSceneBody(mission->scene, moonId);
        const workspace::GroundTrack& track = *mission->groundTrack;
        frames += 1;
        trackOverMoon = trackOverMoon && track.valid && track.positionValid && std::strcmp(track.bodyName, "Moon") == 0;
        const double fromAxis = LatitudeFromSpinAxis(*mission, *moon);
        worstTrack = std::fmax(worstTrack, std::fabs(track.latitude));
        worstFromAxis = std::fmax(worstFromAxis, std::fabs(fromAxis));
        const render::RenderScene& drawn = *mission->renderScene;
        double pole = 180.0;
        for (int32_t i = 0; i < drawn.bodyCount; ++i)
            if (drawn.bodies[i].id == moonId)
                pole = AngleDegrees(engine::core::RotateByQuat(drawn.bodies[i].orientation, {0, 1, 0}), moon->spinAxis);
        worstPole = std::fmax(worstPole, pole);
        if (mission->scene.world.settings.time < kReadAt[read]) return;
        std::printf("[ComposedMoon] T+%.0f s: ground track latitude %.2f deg, longitude %.2f deg (%.3f deg from the "
                    "spin axis); the drawn Moon's pole %.2f deg from its spin axis\n",
                    mission->scene.world.settings.time, track.latitude, track.longitude, fromAxis, pole);
        read += 1;
    }
};

// The composed lunar mission flown by the program's own frame loop at 512x to T+3,200 s (about half a
// lunar orbit at 100 km, in some 190 frames of 17 s each): in every frame the capsule's latitude from the Moon's spin axis, the ground
// track's latitude (the map's point of it) and, at the end, every point of the track flown stay within
// a degree of the equator, and the Moon is drawn with its pole along its spin axis.
TEST(ComposedMoonFlight, GroundTrackOfAnEquatorialOrbitKeepsToTheEquator) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    testing::ScratchHomeLoopWindow loop("tavrin_composed_moon");
    testing::LoopWindow& shell = loop.shell;
    ASSERT_NO_FATAL_FAILURE(testing::OpenLoopWindow(shell));
    const testing::ScriptedPointer pointer(shell.window);
    ComposedLunarMission composed;
    ASSERT_NO_FATAL_FAILURE(StartComposedLunarMission(composed));
    MissionRuntime& mission = *composed.flown;
    const SceneBody* moon = BodyNamed(mission, "Moon");
    ASSERT_NE(moon, nullptr);
    SetMissionPaused(mission, false);
    mission.ticks.timeWarp = 512.0;

    LunarFrames script;
    script.window = shell.window;
    script.mission = &mission;
    script.moonId = moon->id;
    testing::RunScriptedMissionLoop(shell, mission, script, 1.0 / 30.0);

    ASSERT_EQ(script.read, std::size(LunarFrames::kReadAt))
        << "flown to T+" << mission.scene.world.settings.time << " in " << script.frame << " frames";
    EXPECT_GT(script.frames, 100);
    EXPECT_TRUE(script.trackOverMoon) << "the ground track is drawn over the Moon in every frame";
    EXPECT_LT(script.worstFromAxis, 1.0) << "the capsule keeps to the Moon's equatorial plane";
    EXPECT_LT(script.worstTrack, 1.0) << "the map's point of the capsule keeps to the equator";
    EXPECT_LT(script.worstPole, 0.01) << "the Moon is drawn with its pole along its spin axis";
    const workspace::GroundTrack& track = *mission.groundTrack;
    ASSERT_GT(track.flownCount, 100);
    int32_t off = 0;
    for (int32_t i = 0; i < track.flownCount; ++i)
        if (std::fabs(track.flown[i].latitude) > 1.0f) off += 1;
    EXPECT_EQ(off, 0) << "of " << track.flownCount << " points of the track flown";
}

// The composed Moon and the built-in one, each drawn through its mission's view: the drawn pole lies
// along the Moon's spin axis in both. The two are written side by side for a look.
TEST_F(ComposedMoon, DrawnPoleLiesAlongTheSpinAxisAsTheBuiltInMoonsDoes) {
    ComposedLunarMission composed;
    ASSERT_NO_FATAL_FAILURE(StartComposedLunarMission(composed));
    auto builtIn = earth_moon::StartEarthMoonMission();
    constexpr int kSize = 600;
    std::vector<unsigned char> side(static_cast<size_t>(2 * kSize) * kSize * 4);
    int column = 0;
    for (const MissionRuntime* mission : {composed.flown.get(), builtIn.get()}) {
        const SceneBody* moon = BodyNamed(*mission, "Moon");
        ASSERT_NE(moon, nullptr);
        Vec3 pole;
        const std::vector<unsigned char> picture = DrawMoon(*mission, kSize, pole);
        ASSERT_GT(engine::core::Length(pole), 0.5) << "the Moon is drawn";
        const double tilt = AngleDegrees(pole, moon->spinAxis);
        EXPECT_LT(tilt, 0.01) << (column == 0 ? "composed" : "built-in") << " Moon's drawn pole";
        EXPECT_LT(AngleDegrees(moon->spinAxis, {0, 1, 0}), 0.01);
        std::printf("[ComposedMoon] %s Moon: drawn pole %.1f deg from its spin axis\n",
                    column == 0 ? "composed" : "built-in", tilt);
        for (int y = 0; y < kSize; ++y)
            std::memcpy(&side[(static_cast<size_t>(y) * 2 * kSize + static_cast<size_t>(column) * kSize) * 4],
                        &picture[static_cast<size_t>(y) * kSize * 4], static_cast<size_t>(kSize) * 4);
        column += 1;
    }
    char message[256];
    EXPECT_TRUE(platform::WritePng((folder / "composed-and-built-in-moon.png").string().c_str(), 2 * kSize, kSize,
                                   side.data(), message, sizeof message))
        << message;
}

// One answer for a body's parent: the Inspector's "Parent" row (as drawn) names the body its
// description (as drawn) says it orbits, and shows none where it orbits no body of the scenario.
TEST_F(ComposedMoon, InspectorParentIsTheBodyTheDescriptionNames) {
    struct Case {
        const char* name;
        bool composed;       // the composed lunar mission, else Earth Orbit
        const char* body;
        const char* parent;  // as drawn, spaces left out
        const char* description;
    };
    const Case kCases[] = {
        {"the Earth seen from the Moon", true, "Earth", "Sceneroot", "Gravity source orbiting no body of this scenario."},
        {"the Sun seen from the Moon", true, "Sun", "Sceneroot", "Gravity source orbiting no body of this scenario."},
        {"the composed Moon", true, "Moon", "Earth", "Gravity source orbiting Earth."},
        {"the Sun in Earth Orbit", false, "Sun", "Sceneroot", "Gravity source orbiting no body of this scenario."},
    };
    ComposedLunarMission composed;
    ASSERT_NO_FATAL_FAILURE(StartComposedLunarMission(composed));
    auto earthOrbit = StartMission(std::string("earth-orbit"));
    ASSERT_EQ(earthOrbit->missionId, "earth-orbit");
    for (const Case& c : kCases) {
        MissionRuntime& mission = c.composed ? *composed.flown : *earthOrbit;
        const SceneBody* body = BodyNamed(mission, c.body);
        ASSERT_NE(body, nullptr) << c.name;
        const std::string picture = std::string(c.composed ? "lunar-" : "earth-orbit-") + c.body + "-inspector.png";
        DrawInspector(mission, body->id, picture);
        EXPECT_EQ(DrawnRowValue("Parent"), c.parent) << c.name;
        EXPECT_NE(DrawnMutedText().find(WithoutSpaces(c.description)), std::string::npos)
            << c.name << ": the description drawn is " << DrawnMutedText();
        const workspace::WorkspaceObjectRow* row = workspace::FindObjectRow(*snapshot, body->id);
        ASSERT_NE(row, nullptr) << c.name;
        std::printf("[ComposedMoon] %s: Parent \"%s\", \"%s\"\n", c.name, row->parentName, row->description);
    }
}

}  // namespace
}  // namespace tavrin::app
