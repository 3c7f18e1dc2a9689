// The navigation windows drawn for real: a GL 3.3 window under the test run's X server, the interface
// fonts, a built mission flown for a while with its trail, prediction, closest approach, ground track,
// orbit overlays and the 3D view's overlay items filled the way the shell fills them. Each test shows
// one window through the workspace frame, writes its picture under the build folder
// (test-nav-windows/) for a look, and drives a control with injected mouse input.
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/predict/closest_approach.h"
#include "engine/predict/trajectory_prediction.h"
#include "engine/scene/event_schedule.h"
#include "files/scenario_file.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/sequence_step_ranges.h"
#include "mission/templates.h"
#include "render/scene/render_scene.h"
#include "tests/workspace/mission_fixture.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "tests/ui/drawn_glyphs.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/overlays/view_labels.h"
#include "workspace/overlays/view_overlay_items.h"
#include "workspace/overlays/ground_track.h"
#include "workspace/overlays/orbit_overlays.h"
#include "workspace/windows/ground_track_map.h"

using namespace tavrin;
using namespace tavrin::workspace;

namespace {


engine::core::SequenceStep MakeStep(double start, double duration, bool engineOn, const char* label) {
    engine::core::SequenceStep step = engine::core::InitSequenceStep();
    step.start = start;
    step.hasDuration = duration > 0.0;
    step.duration = duration;
    step.engineOn = engineOn;
    step.throttle = engineOn ? 1.0 : 0.0;
    std::snprintf(step.label, sizeof step.label, "%s", label);
    return step;
}

// The pictures (textures of the program's own, not the font atlas's) the last rendered frame drew, each
// with its size as GL holds it (0 x 0 for a name that is no texture).
std::map<ImTextureID, ImVec2> PicturesDrawnWithSizes() {
    std::map<ImTextureID, ImVec2> pictures;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; data != nullptr && l < data->CmdListsCount; ++l)
        for (const ImDrawCmd& cmd : data->CmdLists[l]->CmdBuffer) {
            if (cmd.UserCallback != nullptr || cmd.ElemCount == 0 || cmd.TexRef._TexData != nullptr ||
                cmd.TexRef._TexID == ImTextureID{})
                continue;
            GLint width = 0, height = 0;
            const GLuint texture = static_cast<GLuint>(cmd.TexRef._TexID);
            if (glIsTexture(texture)) {
                glBindTexture(GL_TEXTURE_2D, texture);
                glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
                glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
                glBindTexture(GL_TEXTURE_2D, 0);
            }
            pictures[cmd.TexRef._TexID] = ImVec2(static_cast<float>(width), static_cast<float>(height));
        }
    return pictures;
}

// A built mission flown for a while, with the per-mission records the shell keeps beside it.
struct FlownMission : fixtures::MissionFixture {
    std::unique_ptr<render::RenderScene> renderScene = std::make_unique<render::RenderScene>();
    std::unique_ptr<GroundTrack> track = std::make_unique<GroundTrack>();
    std::unique_ptr<OrbitOverlaySet> overlays = std::make_unique<OrbitOverlaySet>();
    std::unique_ptr<ViewOverlayItems> items = std::make_unique<ViewOverlayItems>();
    std::unique_ptr<WorkspaceSnapshot> snapshot = std::make_unique<WorkspaceSnapshot>();

    FlownMission(const char* id, double seconds) : MissionFixture(id) {
        j2 = true;
        scene.sequence = {MakeStep(1200.0, 0.0, false, "Coast check"), MakeStep(1500.0, 60.0, true, "Raise apogee")};
        engine::scene::BuildEventSchedule(scene.sequence, schedule, statuses);
        std::memset(static_cast<void*>(renderScene.get()), 0, sizeof(render::RenderScene));
        ResetOrbitOverlaySet(*overlays);
        std::memset(static_cast<void*>(track.get()), 0, sizeof(GroundTrack));
        ClearViewOverlayItems(*items);
        sources.orbitOverlays = overlays.get();
        sources.groundTrack = track.get();
        sources.overlayItems = items.get();
        Fly(seconds);
    }

    // Index of the craft among the drawn bodies: its trail in the render scene.
    int32_t CraftTrail() const {
        int32_t drawn = 0;
        for (const engine::scene::SceneBody& body : scene.bodies) {
            if (!body.hasVisual) continue;
            if (body.id == scene.targetBodyId) return drawn < render::kMaxBodyViews ? drawn : -1;
            drawn += 1;
        }
        return -1;
    }

    void Fly(double seconds) {
        int32_t drawn = 0;
        for (const engine::scene::SceneBody& body : scene.bodies) drawn += body.hasVisual ? 1 : 0;
        renderScene->bodyCount = std::min(drawn, static_cast<int32_t>(render::kMaxBodyViews));
        const int32_t trail = CraftTrail();
        const engine::scene::SceneBody* craft = engine::scene::FindSceneBody(scene, scene.targetBodyId);
        const double step = 10.0;
        for (double t = 0.0; t < seconds; t += step) {
            engine::scene::ApplyDueEvents(scene, scene.targetBodyId, scene.centralBodyId, scene.world.settings.time,
                                          schedule, statuses, false, false, 0.85, 1.5);
            engine::scene::AdvanceScene(scene, step);
            craft = engine::scene::FindSceneBody(scene, scene.targetBodyId);
            if (trail >= 0 && craft) {
                render::TrailRing& ring = renderScene->trails[trail];
                ring.samples[ring.head] = engine::predict::MakePredictionSample(scene, *craft);
                ring.head = (ring.head + 1) % render::kTrailCapacity;
                if (ring.count < render::kTrailCapacity) ring.count += 1;
            }
        }
        furthest = scene.world.settings.time;
        prediction->refreshNow = true;
        engine::predict::PredictTrajectory(scene, scene.targetBodyId, 1.0, predictionSettings, *prediction);
        closestApproach.refreshNow = true;
        engine::predict::FindClosestApproach(scene, scene.targetBodyId, scene.centralBodyId, 1.0,
                                             engine::predict::DefaultClosestApproachSettings(), schedule, statuses,
                                             closestApproach);
        auto view = std::make_unique<render::PredictionView>();
        render::CopyPredictionToScene(*prediction, *view);
        const int32_t railSamples = kRailOrbitSampleCount;
        BuildOrbitOverlays(scene, scene.targetBodyId, *view, railSamples, *overlays);
        overlays->closestApproachPoint = closestApproach.craftPosition;
        overlays->closestApproachShown = closestApproach.hasResult;
        ComputeGroundTrack(scene, scene.targetBodyId, *renderScene, prediction.get(), *track);
    }

    // The shell's labels, markers and rings for a 3D view at the given rectangle.
    void FillViewItems(float x, float y, float width, float height) {
        ClearViewOverlayItems(*items);
        items->valid = true;
        items->viewX = x, items->viewY = y, items->viewWidth = width, items->viewHeight = height;
        const double white[3] = {0.9, 0.95, 1.0};
        const double gold[3] = {0.784, 0.573, 0.165};
        const float cx = x + width / 2.0f, cy = y + height / 2.0f;
        AddViewLabel(*items, "Earth", cx + 10.0f, cy, white, false);
        AddViewLabel(*items, "Craft", cx + 160.0f, cy - 70.0f, gold, true);
        AddViewMarker(*items, cx + 150.0f, cy - 70.0f, gold);
        AddViewMarker(*items, cx, cy, white);
        ViewRing* ring = AddViewRing(*items, gold);
        for (int32_t i = 0; i < kViewRingPoints; ++i) {
            const double a = 2.0 * M_PI * i / kViewRingPoints;
            // The far side of the ring is hidden behind the body.
            AddViewRingPoint(*ring, cx + 170.0f * static_cast<float>(std::cos(a)),
                             cy + 70.0f * static_cast<float>(std::sin(a)), !(a > 0.2 && a < 1.0));
        }
    }

    const WorkspaceSnapshot& Build(const WorkspaceUiState& frameUi) {
        sources.uiState = &frameUi;
        BuildWorkspaceSummaryInto(sources, *snapshot);
        snapshot->missionSequence = &scene.sequence;
        return *snapshot;
    }
};

class NavWindows : public fixtures::WorkspaceGlTest {
protected:
    NavWindows() : WorkspaceGlTest("test-nav-windows") {}

    void TearDown() override {
        // The cached pictures belong to the window's context, which outlives this test's interface.
        if (window != nullptr) {
            UnloadWordmarkTextures();
            UnloadGroundTrackTexture();
        }
        WorkspaceGlTest::TearDown();
    }

    void Maximise(int32_t id) {
        SetToolWindowOpen(ui, id, true);
        ui.maximisedWindow = id;
    }

    // The Mission Sequence window maximised with step `index` open in its command inspector, the
    // working copy as the step stands.
    void EditStep(const FlownMission& mission, size_t index) {
        Maximise(ToolWindow_MissionSequence);
        ui.sequenceEditorOpen = true;
        ui.editedStepIndex = static_cast<int32_t>(index);
        ui.editedStep = mission.scene.sequence[index];
    }

    // The command inspector's column as the last frame drew it, or null.
    static ImGuiWindow* Inspector() {
        ImGuiWindow* inspector = nullptr;
        for (ImGuiWindow* window : GImGui->Windows)
            if (std::strstr(window->Name, "##ms_inspector") != nullptr) inspector = window;
        return inspector;
    }

    struct Input {
        float x, y;
        bool down;
        float wheel;
    };
    static constexpr Input kNoInput{-1.0f, -1.0f, false, 0.0f};

    ActionQueue Frame(FlownMission& mission, Input input = kNoInput) {
        return DrawFrame(mission.Build(ui), ui, input.x, input.y, input.down, input.wheel);
    }

    ActionQueue Click(FlownMission& mission, float x, float y) {
        Frame(mission, {x, y, false, 0.0f});
        Frame(mission, {x, y, true, 0.0f});
        return Frame(mission, {x, y, false, 0.0f});
    }

    // Where a maximised window's content starts: below the 30-pixel title bar, inside the padding.
    ImVec2 ContentOrigin() const { return {ui.mainAreaX + 16.0f, ui.mainAreaY + 30.0f + 16.0f}; }

    static const ActionRequest* FindAction(const ActionQueue& queue, int32_t action) {
        for (int32_t i = 0; i < queue.count; ++i)
            if (queue.requests[i].action == action) return &queue.requests[i];
        return nullptr;
    }

    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
};

TEST_F(NavWindows, BrowserAndInspectorInTheDockedLayout) {
    FlownMission mission("earth-orbit-epoch", 1800.0);
    SetToolWindowOpen(ui, ToolWindow_Inspector, true);
    ui.selectedObjectId = mission.scene.targetBodyId;
    for (int i = 0; i < 3; ++i) Frame(mission);
    Capture("browser-inspector.png");
    const WorkspaceObjectRow* selected = SelectedObjectRow(*mission.snapshot);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->id, mission.scene.targetBodyId);
    EXPECT_TRUE(selected->propulsion) << "the inspector shows the vehicle controls";

    // The first row under the first group title is the mission object: a click selects it.
    Maximise(ToolWindow_Explorer);
    Frame(mission);
    const ImVec2 origin = ContentOrigin();
    float hitY = -1.0f;
    for (float y = origin.y; y < origin.y + 120.0f && hitY < 0.0f; y += 4.0f) {
        const ActionQueue queue = Click(mission, origin.x + 60.0f, y);
        if (const ActionRequest* request = FindAction(queue, ActionId_SelectObject)) {
            EXPECT_EQ(request->object, kMissionObjectId);
            hitY = y;
        }
    }
    EXPECT_GT(hitY, origin.y) << "no row answered a click";
}

// A row draws its name in the monospaced font when selected and in the regular one otherwise: a
// name wider than its row ends in "…" inside the row keeping as much of it as fits, and a name just
// narrower than the row shows whole.
TEST_F(NavWindows, BrowserCutsANameToWhatItDraws) {
    struct Case {
        const char* name;
        bool selected;
        bool fits;
    };
    const Case kCases[] = {{"selected, just narrower than the row", true, true},
                           {"selected, wider than the row", true, false},
                           {"not selected, just narrower than the row", false, true},
                           {"not selected, wider than the row", false, false}};
    const char* const kLongName = "Kestrel deep space transfer vehicle of the outer relay";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FlownMission mission("earth-orbit-epoch", 10.0);
        ui = MakeDefaultWorkspaceUiState();
        ui.browserWidth = 200.0f;
        ui.selectedObjectId = c.selected ? mission.scene.targetBodyId : kMissionObjectId;
        engine::scene::SceneBody* craft = nullptr;
        for (engine::scene::SceneBody& body : mission.scene.bodies)
            if (body.id == mission.scene.targetBodyId) craft = &body;
        ASSERT_NE(craft, nullptr);
        std::snprintf(craft->name, sizeof craft->name, "%s", kLongName);
        for (int i = 0; i < 3; ++i) Frame(mission);

        // The row spans the browser's content less its 12-pixel indent; its text keeps 8 pixels from
        // either side.
        ImGuiWindow* content = nullptr;
        for (ImGuiWindow* window : GImGui->Windows)
            if (std::strstr(window->Name, "##workspace_window_0/##content") == window->Name) content = window;
        ASSERT_NE(content, nullptr) << "the Object Browser is drawn";
        const float textLeft = content->ContentRegionRect.Min.x + 12.0f + 8.0f;
        const float textRight = content->ContentRegionRect.Max.x - 8.0f;
        const float room = textRight - textLeft;
        const WorkspaceObjectRow* row = nullptr;
        for (int32_t i = 0; i < mission.snapshot->objectCount; ++i)
            if (mission.snapshot->objects[i].id == mission.scene.targetBodyId) row = &mission.snapshot->objects[i];
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->selected, c.selected);
        char icon[8] = {};
        std::snprintf(icon, sizeof icon, "%s", CategoryIcon(row->category));

        // The name as the row draws it, in its font pushed at its own size; for a name that fits, the
        // longest start of the long name that does.
        ImFont* font = c.selected ? ui::GetUiFonts().mono : ui::GetUiFonts().regular;
        std::string name = kLongName;
        float width = 0.0f, advance = 0.0f;
        duringFrame = [&] {
            const bool pushed = ui::PushUiFont(font);
            advance = ImGui::CalcTextSize("a").x;
            if (c.fits) {
                while (!name.empty() && (name.back() == ' ' ||
                                         ImGui::CalcTextSize((std::string(icon) + " " + name).c_str()).x > room - 2.0f))
                    name.pop_back();
            }
            width = ImGui::CalcTextSize((std::string(icon) + " " + name).c_str()).x;
            ui::PopUiFont(pushed);
        };
        Frame(mission);
        if (c.fits) {
            ASSERT_GT(width, room - 2.0f * advance - 2.0f);
            ASSERT_LE(width, room);
        } else {
            ASSERT_GT(width, room + 2.0f * advance);
        }
        std::snprintf(craft->name, sizeof craft->name, "%s", name.c_str());
        for (int i = 0; i < 3; ++i) Frame(mission);
        Capture(c.selected ? (c.fits ? "browser-selected-name-whole.png" : "browser-selected-name-cut.png")
                           : (c.fits ? "browser-name-whole.png" : "browser-name-cut.png"));

        // The craft's row: the line inside the browser, in the row's font and colour, that begins
        // with the craft's icon.
        const ImU32 colour = ui::ToU32Color(ui::GetKitColor(c.selected ? ui::KitColor_StrongText : ui::KitColor_MutedText));
        std::vector<fixtures::DrawnMonoGlyph> drawn;
        for (const std::vector<fixtures::DrawnMonoGlyph>& line : fixtures::DrawnFontGlyphLines(font, colour)) {
            std::vector<fixtures::DrawnMonoGlyph> inside;
            for (const fixtures::DrawnMonoGlyph& glyph : line)
                if (glyph.quad.box.x0 >= content->Pos.x && glyph.quad.box.x0 < content->Pos.x + content->Size.x)
                    inside.push_back(glyph);
            const std::string spelled = fixtures::SpelledMonoGlyphs(inside);
            if (spelled.rfind(std::string(icon) + "Kes", 0) == 0) drawn = inside;
        }
        ASSERT_FALSE(drawn.empty()) << "the craft's name is not drawn in the browser";
        const float shownFrom = drawn.front().quad.box.x0, shownTo = drawn.back().quad.box.x1;
        EXPECT_GE(shownFrom, textLeft - 1.0f) << "the name starts before its row";
        EXPECT_LE(shownTo, textRight + 1.0f) << "the name runs past its row";
        const std::string spelled = fixtures::SpelledMonoGlyphs(drawn);
        const std::string whole = fixtures::WithoutSpaces(std::string(icon) + name);
        if (c.fits) {
            EXPECT_EQ(spelled, whole) << "a name with room for it is cut";
        } else {
            EXPECT_TRUE(fixtures::IsCutOf(spelled, whole)) << spelled;
            EXPECT_GT(shownTo - textLeft, room - 2.0f * advance) << "the cut keeps less than fits: " << spelled;
        }
    }
}

TEST_F(NavWindows, OverlayOverTheViewWithItsCameraChips) {
    FlownMission mission("earth-orbit-epoch", 600.0);
    Frame(mission);
    Maximise(ToolWindow_Graphics3D);
    Frame(mission);
    mission.FillViewItems(ui.mainAreaX, ui.mainAreaY + 30.0f, ui.mainAreaWidth, ui.mainAreaHeight - 30.0f);
    for (int i = 0; i < 2; ++i) Frame(mission);
    const std::vector<uint8_t> rgba = Capture("view-overlay.png");
    // The ring's gold shows left of the centre (its near side), where the scene is otherwise clear.
    const int cx = static_cast<int>(ui.mainAreaX + ui.mainAreaWidth / 2.0f);
    const int cy = static_cast<int>(ui.mainAreaY + 30.0f + (ui.mainAreaHeight - 30.0f) / 2.0f);
    bool goldFound = false;
    for (int dy = -3; dy <= 3 && !goldFound; ++dy) {
        const uint8_t* p = &rgba[(static_cast<size_t>(cy + dy) * kWidth + static_cast<size_t>(cx - 170)) * 4];
        goldFound = p[0] > 120 && p[1] > 80 && p[2] < 90;
    }
    EXPECT_TRUE(goldFound) << "ring not drawn at its left end";

    // The bottom strip's first chip is "Orbit": camera mode 0.
    const float stripY = ui.mainAreaY + ui.mainAreaHeight - 16.0f - 34.0f + 5.0f + 12.0f;
    const ActionQueue queue = Click(mission, ui.mainAreaX + 16.0f + 12.0f + 10.0f, stripY);
    const ActionRequest* request = FindAction(queue, ActionId_SetCameraMode);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->choice, 0);
}

using fixtures::DrawnQuad;
using fixtures::DrawnTextQuads;

// The body labels never print over the view's own texts: labels aimed straight at the title, the
// frame's name, the epoch, the legend ("SELECTED TARGET") and the camera chips are left out, while one
// in the clear middle of the view shows. Checked on the glyphs of the real frame.
TEST_F(NavWindows, BodyLabelsNeverPrintOverTheViewsOwnTexts) {
    FlownMission mission("earth-orbit-epoch", 600.0);
    Frame(mission);
    Maximise(ToolWindow_Graphics3D);
    Frame(mission);  // the main area is known from here on
    const float viewX = ui.mainAreaX, viewY = ui.mainAreaY + 30.0f;
    const float viewWidth = ui.mainAreaWidth, viewHeight = ui.mainAreaHeight - 30.0f;
    ClearViewOverlayItems(*mission.items);
    mission.items->valid = true;
    mission.items->viewX = viewX, mission.items->viewY = viewY;
    mission.items->viewWidth = viewWidth, mission.items->viewHeight = viewHeight;
    for (int i = 0; i < 3; ++i) Frame(mission);
    // The view's texts as drawn without labels: every glyph inside the view.
    std::vector<ScreenBox> texts;
    for (const DrawnQuad& quad : DrawnTextQuads())
        if (quad.box.x0 >= viewX && quad.box.y0 >= viewY && quad.box.x1 <= viewX + viewWidth &&
            quad.box.y1 <= viewY + viewHeight)
            texts.push_back(quad.box);
    ASSERT_GT(texts.size(), 40u) << "the overlay's texts were not found";

    // One label on every ninth glyph of them, and one in the middle of the view.
    const double magenta[3] = {1.0, 0.0, 1.0};
    const ImU32 labelColour = ImGui::ColorConvertFloat4ToU32({1.0f, 0.0f, 1.0f, 0.85f});
    int32_t aimed = 0;
    for (size_t i = 0; i < texts.size() && aimed + 1 < kMaxViewLabels; i += 9, ++aimed)
        AddViewLabel(*mission.items, "Earth", texts[i].x0, (texts[i].y0 + texts[i].y1) / 2.0f, magenta, false);
    AddViewLabel(*mission.items, "Astronaut", viewX + viewWidth / 2.0f, viewY + viewHeight / 2.0f, magenta, false);
    ASSERT_GE(aimed, 5);
    Frame(mission);
    Capture("view-labels-clear-of-texts.png");

    int32_t labelGlyphs = 0;
    std::vector<DrawnQuad> quads = DrawnTextQuads();
    for (const DrawnQuad& label : quads) {
        if (label.colour != labelColour) continue;
        labelGlyphs += 1;
        for (const DrawnQuad& other : quads)
            if (other.colour != labelColour) {
                EXPECT_FALSE(ScreenBoxesMeet(label.box, other.box))
                    << "a label glyph at " << label.box.x0 << ", " << label.box.y0 << " prints over a text glyph at "
                    << other.box.x0 << ", " << other.box.y0;
            }
    }
    // "Astronaut" in the clear middle shows whole (9 glyphs); the aimed ones are all left out.
    EXPECT_GE(labelGlyphs, 9);
}

TEST_F(NavWindows, GroundTrackMap) {
    FlownMission mission("earth-orbit-epoch", 5400.0);
    ASSERT_TRUE(mission.track->valid);
    EXPECT_GT(mission.track->flownCount, 100);
    EXPECT_GT(mission.track->predictedCount, 10);
    Maximise(ToolWindow_TrajectoryMap);
    Frame(mission);  // asks for the map's picture and the wordmark, read beside the frame
    WaitForGroundTrackTexture();
    WaitForWordmarkTextures();
    for (int i = 0; i < 2; ++i) Frame(mission);
    // The white wordmark, found as the picture of its size among the frame's textured quads, sits in
    // the map's bottom-right corner, on Antarctica's white ice: it stays legible there because a dark
    // plate lies under it. Most pixels of its box are dark (the plate), some bright (the mark).
    ScreenBox mark{};
    for (const DrawnQuad& quad : DrawnTextQuads())
        if (std::fabs(quad.box.x1 - quad.box.x0 - kWordmarkWidth) < 0.5f &&
            std::fabs(quad.box.y1 - quad.box.y0 - kWordmarkHeight) < 0.5f)
            mark = quad.box;
    const std::vector<uint8_t> rgba = Capture("ground-track.png");
    ASSERT_GT(mark.x1, mark.x0) << "the wordmark was not drawn on the map";
    int32_t dark = 0, bright = 0, all = 0;
    for (int y = static_cast<int>(mark.y0) + 1; y < static_cast<int>(mark.y1); ++y)
        for (int x = static_cast<int>(mark.x0) + 1; x < static_cast<int>(mark.x1); ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
            const int luminance = (p[0] * 3 + p[1] * 6 + p[2]) / 10;
            dark += luminance < 110;
            bright += luminance > 120;
            all += 1;
        }
    EXPECT_GT(dark, all * 4 / 10) << "the wordmark's ground is not dark: " << dark << " of " << all;
    EXPECT_GT(bright, all / 40) << "the mark itself does not stand out from its plate: " << bright << " of " << all;
}

// The map's central body changes (the craft now circles the Moon, and the track names the Moon's
// picture as ComputeGroundTrack does): the Earth's picture, deleted with the change, is drawn no more,
// and the Moon's picture is read and drawn once it lands.
TEST_F(NavWindows, GroundTrackMapTakesTheNewCentralBodysPicture) {
    FlownMission mission("earth-orbit-epoch", 600.0);
    ASSERT_STREQ(mission.track->mapTexturePath, "assets/textures/earth/earthmap5k.png");
    Maximise(ToolWindow_TrajectoryMap);
    Frame(mission);
    WaitForGroundTrackTexture();
    Frame(mission);
    const std::map<ImTextureID, ImVec2> earth = PicturesDrawnWithSizes();
    ImTextureID earthMap{};
    for (const auto& [texture, size] : earth)
        if (size.x == 2048.0f && size.y == 1024.0f) earthMap = texture;  // the 5400 x 2700 map fitted to 2048
    ASSERT_NE(earthMap, ImTextureID{}) << "the Earth's picture was not drawn";

    std::snprintf(mission.track->mapTexturePath, sizeof mission.track->mapTexturePath, "%s",
                  "assets/textures/moon/moon.jpg");
    Frame(mission);
    EXPECT_EQ(PicturesDrawnWithSizes().count(earthMap), 0u) << "the map drew the Earth's deleted picture";
    WaitForGroundTrackTexture();
    Frame(mission);
    bool moon = false;
    for (const auto& [texture, size] : PicturesDrawnWithSizes()) moon = moon || (size.x == 1024.0f && size.y == 512.0f);
    EXPECT_TRUE(moon) << "the Moon's picture was never drawn";
    Capture("ground-track-moon.png");
}

TEST_F(NavWindows, TrajectoryMapZoomsAndRecentres) {
    FlownMission mission("conjunction-demo", 600.0);
    ASSERT_GT(mission.overlays->count, 0);
    Maximise(ToolWindow_PlaneMap);
    for (int i = 0; i < 3; ++i) Frame(mission);
    Capture("trajectory-map.png");
    EXPECT_EQ(ui.mapZoom, 1.0);
    const ImVec2 origin = ContentOrigin();
    const ImVec2 canvas{origin.x + ui.mainAreaWidth / 2.0f, origin.y + 200.0f};
    Frame(mission, {canvas.x, canvas.y, false, 2.0f});
    Frame(mission, {canvas.x, canvas.y, false, 0.0f});
    EXPECT_NEAR(ui.mapZoom, 1.18 * 1.18, 1e-9);
    // Another selection recentres the map and resets the zoom.
    ui.selectedObjectId = mission.scene.centralBodyId;
    Frame(mission);
    Frame(mission);
    EXPECT_EQ(ui.mapCentredObject, mission.scene.centralBodyId);
    EXPECT_EQ(ui.mapZoom, 1.0);
    // Close in on the Earth: the two craft, their paths and the closest-approach diamond.
    ui.mapZoom = 12000.0;
    Frame(mission);
    Capture("trajectory-map-close.png");
}

// The Earth Surface Launch on its pad: the craft and the astronaut beside it are one spot on the map,
// and their names stack one under the other rather than printing over each other.
TEST_F(NavWindows, TrajectoryMapNamesOfBodiesOnOneSpotStack) {
    FlownMission mission("earth-surface-launch", 0.0);
    ASSERT_GE(mission.overlays->count, 2);
    Maximise(ToolWindow_PlaneMap);
    for (int i = 0; i < 3; ++i) Frame(mission);
    Capture("trajectory-map-pad.png");
    const ImU32 nameColour = IM_COL32(224, 237, 242, 235);  // the dark theme's names
    std::vector<ScreenBox> glyphs;
    for (const DrawnQuad& quad : DrawnTextQuads())
        if (quad.colour == nameColour) glyphs.push_back(quad.box);
    ASSERT_GE(glyphs.size(), std::strlen("Craft") + std::strlen("Astronaut"));
    // Letters of one name never overlap but their neighbours may touch; a glyph lying over another
    // one that is not its neighbour in the drawing is a name printed over another.
    int32_t over = 0;
    for (size_t i = 0; i < glyphs.size(); ++i)
        for (size_t j = i + 2; j < glyphs.size(); ++j) {
            const ScreenBox& a = glyphs[i];
            const ScreenBox& b = glyphs[j];
            const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0), h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
            const float smaller = std::min((a.x1 - a.x0) * (a.y1 - a.y0), (b.x1 - b.x0) * (b.y1 - b.y0));
            if (w > 0.0f && h > 0.0f && w * h > 0.25f * smaller) over += 1;
        }
    EXPECT_EQ(over, 0) << "names print over each other";
}

TEST_F(NavWindows, SequenceWindowAddsAndEdits) {
    FlownMission mission("earth-orbit-epoch", 300.0);
    Maximise(ToolWindow_MissionSequence);
    for (int i = 0; i < 2; ++i) Frame(mission);
    // "+  Add" is the first chip: a Burn at the later of now + 30 s and the last step's end.
    const ImVec2 origin = ContentOrigin();
    const ActionQueue queue = Click(mission, origin.x + 12.0f, origin.y + 10.0f);
    const ActionRequest* add = FindAction(queue, ActionId_AddSequenceStep);
    ASSERT_NE(add, nullptr);
    EXPECT_STREQ(add->step.label, "Burn");
    EXPECT_EQ(add->step.start, 1560.0);

    // Select the second step the way a click in the list does, and change its working copy.
    ui.sequenceEditorOpen = true;
    ui.editedStepIndex = 1;
    ui.editedStep = mission.scene.sequence[1];
    ui.editedStep.attitude = 4;
    for (int i = 0; i < 2; ++i) Frame(mission);
    Capture("mission-sequence.png");
}

// The command inspector's NAME field takes a name longer than the step's 48-byte field whole while
// it is typed, and keeps it cut on a whole character with "…", as every title is kept.
TEST_F(NavWindows, SequenceNameTooLongForItsFieldEndsInAnEllipsis) {
    FlownMission mission("earth-orbit-epoch", 10.0);
    EditStep(mission, 1);
    ui.editedStep.label[0] = '\0';
    for (int i = 0; i < 2; ++i) Frame(mission);
    ImGuiWindow* inspector = Inspector();
    ASSERT_NE(inspector, nullptr) << "the inspector column is drawn";
    const ImGuiID field = inspector->GetID("##ms_label");
    duringFrame = [field] { ImGui::ActivateItemByID(field); };
    for (int i = 0; i < 2; ++i) Frame(mission);
    ASSERT_EQ(GImGui->ActiveId, field) << "the NAME field takes the keys";
    // 42 letters, a space and "é" across the cut, and more.
    const std::string typed = std::string(42, 'n') + " \xC3\xA9 and a few more words";
    duringFrame = [typed] { ImGui::GetIO().AddInputCharactersUTF8(typed.c_str()); };
    for (int i = 0; i < 3; ++i) Frame(mission);
    EXPECT_STREQ(ui.editedStep.label, (std::string(42, 'n') + "\xE2\x80\xA6").c_str());
    Capture("mission-sequence-long-name.png");
}

// The command inspector of a step with a long name and its switches off but the throttle: the
// subtitle ends in "…" inside the column (not sliced through a letter at its edge), and the unticked
// check boxes, the fields and the throttle's track stand out from the panel (they were drawn in the
// panel's own colour).
TEST_F(NavWindows, SequenceInspectorShowsItsFieldsAndCutsItsSubtitle) {
    FlownMission mission("earth-orbit-epoch", 10.0);
    std::snprintf(mission.scene.sequence[1].label, sizeof mission.scene.sequence[1].label, "%s",
                  "Raise the far side to 740 km, then coast to it");
    EditStep(mission, 1);
    ui.editedStep.hasDuration = false;
    ui.editedStep.setAttitude = false;
    ui.editedStep.setEngine = false;
    ui.editedStep.setThrottle = true;
    ui.editedStep.throttle = 0.6;
    for (int i = 0; i < 3; ++i) Frame(mission);
    const std::vector<DrawnQuad> quads = DrawnTextQuads();
    const std::vector<uint8_t> rgba = Capture("mission-sequence-inspector.png");
    ImGuiWindow* inspector = Inspector();
    ASSERT_NE(inspector, nullptr) << "the inspector column is drawn";
    const ImRect column = inspector->InnerClipRect;

    // The subtitle: the secondary-coloured glyphs under the title. Its last glyph is the ellipsis,
    // three dots far lower than a letter, whole inside the column.
    const ImU32 secondary = ImGui::ColorConvertFloat4ToU32({0.58f, 0.63f, 0.68f, 1.0f});
    const DrawnQuad* last = nullptr;
    for (const DrawnQuad& quad : quads)
        if (quad.colour == secondary && quad.box.x0 >= column.Min.x && quad.box.x0 < column.Max.x &&
            quad.box.y0 < inspector->Pos.y + 50.0f && (last == nullptr || quad.box.x0 > last->box.x0))
            last = &quad;
    ASSERT_NE(last, nullptr) << "no subtitle";
    EXPECT_LT(last->box.x1, column.Max.x - 0.5f) << "the subtitle runs to the column's edge";
    EXPECT_LT(last->box.y1 - last->box.y0, 5.0f) << "the subtitle does not end in an ellipsis";

    // The frames: along a strip just inside the column's left edge, where every field, check box and
    // the slider begin, count the pixels darker than the dark panel (texts are lighter): the three
    // unticked boxes alone hold some 3 x 15 x 13 of them.
    const ImVec4 panel = ui::GetKitColor(ui::KitColor_Surface);
    int32_t darker = 0;
    for (int y = static_cast<int>(inspector->Pos.y) + 60; y < static_cast<int>(column.Max.y); ++y)
        for (int x = static_cast<int>(column.Min.x) + 1; x < static_cast<int>(column.Min.x) + 14; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
            darker += panel.x * 255.0f - p[0] + panel.y * 255.0f - p[1] + panel.z * 255.0f - p[2] > 30.0f;
        }
    EXPECT_GT(darker, 500) << "the fields and check boxes are drawn in the panel's colour";
}

// Apply in the command inspector keeps a step to what a scenario file holds: a start and a duration
// of 1e14 s and a custom direction of 1e16 become 1e13 s, 1e13 s and 1e15, so the mission the step
// goes into saves to a file that opens again with the same step.
TEST_F(NavWindows, SequenceApplyKeepsTheStepToWhatTheFileReaderTakes) {
    FlownMission mission("earth-orbit-epoch", 10.0);
    EditStep(mission, 1);
    ui.editedStep.start = 1e14;
    ui.editedStep.hasDuration = true;
    ui.editedStep.duration = 1e14;
    ui.editedStep.setAttitude = true;
    ui.editedStep.attitude = engine::core::AttitudeMode_Custom;
    ui.editedStep.direction = {1e16, -1e16, 0.5};
    for (int i = 0; i < 2; ++i) Frame(mission);
    ImGuiWindow* inspector = Inspector();
    ASSERT_NE(inspector, nullptr) << "the inspector column is drawn";
    const ImGuiID apply = inspector->GetID("Apply##ms_apply");
    duringFrame = [apply] { ImGui::ActivateItemByID(apply); };
    const ActionRequest* edit = nullptr;
    ActionQueue queue{};
    for (int i = 0; i < 3 && edit == nullptr; ++i) {
        queue = Frame(mission);
        edit = FindAction(queue, ActionId_EditSequenceStep);
    }
    ASSERT_NE(edit, nullptr) << "Apply pushes the edit";
    EXPECT_EQ(edit->step.start, 1e13);
    EXPECT_EQ(edit->step.duration, 1e13);
    EXPECT_EQ(edit->step.direction.x, 1e15);
    EXPECT_EQ(edit->step.direction.y, -1e15);
    EXPECT_EQ(edit->step.direction.z, 0.5);
    // The inspector's fields then read what was applied, not what was typed: nothing is left waiting.
    duringFrame = nullptr;
    Frame(mission);
    EXPECT_TRUE(engine::core::SequenceStepsEqual(ui.editedStep, edit->step))
        << "the inspector keeps the typed start " << ui.editedStep.start << " after Apply";
    EXPECT_EQ(ui.editedStep.start, 1e13);
    EXPECT_EQ(ui.editedStep.direction.x, 1e15);

    mission::ScenarioDescription d;
    mission::InitScenarioDescription(d);
    char message[256] = {};
    ASSERT_GE(mission::AddCraft(d, *mission::FindCatalogEntry("earth"), message, sizeof message), 0) << message;
    d.missionSequence.push_back(edit->step);
    mission::ScenarioDescription read;
    mission::InitScenarioDescription(read);
    ASSERT_TRUE(files::ReadScenarioText(files::WriteScenarioJson(d), ".", read, message, sizeof message)) << message;
    ASSERT_EQ(read.missionSequence.size(), 1u);
    EXPECT_TRUE(engine::core::SequenceStepsEqual(read.missionSequence[0], edit->step));
}

// An entry that is no number ("nan", "inf") typed into the command inspector stays as typed, the
// table's sentence shows under its field in the danger colour, and Apply applies nothing (a NaN in
// the custom direction once became -1e15, a burn along -X); mended, the step is applied as typed.
TEST_F(NavWindows, SequenceApplyRefusesAnEntryThatIsNoNumber) {
    struct Case {
        const char* field;
        const char* typed;
        int32_t stepField;
        double engine::core::Vec3::*component;  // null for the start
        const char* alsoField;                  // a second component given the same entry, or null
    };
    const Case kCases[] = {
        {"##ms_custom_x", "nan", mission::StepField_Direction, &engine::core::Vec3::x, nullptr},
        {"##ms_custom_y", "inf", mission::StepField_Direction, &engine::core::Vec3::y, nullptr},
        {"##ms_custom_z", "-inf", mission::StepField_Direction, &engine::core::Vec3::z, nullptr},
        {"##ms_custom_x", "nan", mission::StepField_Direction, &engine::core::Vec3::x, "##ms_custom_z"},
        {"##ms_start", "nan", mission::StepField_Start, nullptr, nullptr},
    };
    const ImU32 danger = ui::ToU32Color(ui::DangerColor(1.0f));
    ImFont* dense = ui::GetKitFonts().dense;
    for (const Case& c : kCases) {
        FlownMission mission("earth-orbit-epoch", 10.0);
        EditStep(mission, 1);
        ui.editedStep.setAttitude = true;
        ui.editedStep.attitude = engine::core::AttitudeMode_Custom;
        ui.editedStep.direction = {0.0, 1.0, 0.0};
        for (int i = 0; i < 2; ++i) Frame(mission);
        ImGuiWindow* inspector = Inspector();
        ASSERT_NE(inspector, nullptr) << "the inspector column is drawn";
        const ImGuiID apply = inspector->GetID("Apply##ms_apply");
        const auto typeIntoField = [&](const char* name, const char* text) {
            const ImGuiID field = inspector->GetID(name);
            duringFrame = [field] { ImGui::ActivateItemByID(field); };
            for (int i = 0; i < 2; ++i) Frame(mission);
            ASSERT_EQ(GImGui->ActiveId, field) << name << " takes the keys";
            const std::string typed = text;
            duringFrame = [typed] { ImGui::GetIO().AddInputCharactersUTF8(typed.c_str()); };
            Frame(mission);
            ImGuiIO& io = ImGui::GetIO();
            io.AddKeyEvent(ImGuiKey_Enter, true);
            Frame(mission);
            io.AddKeyEvent(ImGuiKey_Enter, false);
            for (int i = 0; i < 2; ++i) Frame(mission);
        };
        const auto typeInto = [&](const char* text) {
            typeIntoField(c.field, text);
            if (c.alsoField) typeIntoField(c.alsoField, text);
        };
        const auto entered = [&] {
            return c.component ? ui.editedStep.direction.*c.component : ui.editedStep.start;
        };
        // The edit Apply pushes within a few frames of being pressed, if any.
        const auto pressApply = [&]() -> std::optional<ActionRequest> {
            for (int i = 0; i < 3; ++i) {
                duringFrame = [apply] { ImGui::ActivateItemByID(apply); };
                const ActionQueue queue = Frame(mission);
                if (const ActionRequest* edit = FindAction(queue, ActionId_EditSequenceStep)) return *edit;
            }
            return std::nullopt;
        };

        typeInto(c.typed);
        EXPECT_FALSE(std::isfinite(entered())) << c.field << " " << c.typed << " is kept as typed, not " << entered();
        const std::string sentence = mission::GetSequenceStepRange(c.stepField).sentence;
        const std::string red = tavrin::testing::SpelledGlyphs(danger, dense, ui::FontScale(dense, 12.0f));
        EXPECT_NE(red.find(tavrin::testing::WithoutSpaces(sentence)), std::string::npos)
            << c.field << " " << c.typed << ": the frame's red text is \"" << red << "\"";
        // One sentence for the direction however many of its components are refused.
        EXPECT_EQ(red.find(tavrin::testing::WithoutSpaces(sentence)), red.rfind(tavrin::testing::WithoutSpaces(sentence)))
            << c.field << " " << c.typed << ": the refusal is drawn more than once: \"" << red << "\"";
        if (c.component == &engine::core::Vec3::x) Capture("mission-sequence-refused-entry.png");

        const engine::core::SequenceStep before = mission.scene.sequence[1];
        EXPECT_FALSE(pressApply().has_value()) << c.field << " " << c.typed << ": Apply applied an entry that is no number";
        EXPECT_TRUE(engine::core::SequenceStepsEqual(mission.scene.sequence[1], before));
        EXPECT_FALSE(std::isfinite(entered())) << c.field << " " << c.typed << " is still what was typed";

        // Mended, the sentence goes and Apply takes the step as it now reads.
        typeInto("0.5");
        EXPECT_EQ(entered(), 0.5) << c.field;
        EXPECT_EQ(tavrin::testing::SpelledGlyphs(danger, dense, ui::FontScale(dense, 12.0f))
                      .find(tavrin::testing::WithoutSpaces(sentence)),
                  std::string::npos)
            << c.field;
        const std::optional<ActionRequest> edit = pressApply();
        ASSERT_TRUE(edit.has_value()) << c.field << ": Apply pushes the mended edit";
        EXPECT_TRUE(engine::core::SequenceStepsEqual(edit->step, ui.editedStep)) << c.field;
        EXPECT_EQ(mission::FindStepFieldOutOfRange(edit->step, true), -1) << c.field;
    }
}

// NASA's cannonball after it came down: the Inspector calls it on the surface, not in orbit.
TEST_F(NavWindows, InspectorOfTheLandedCannonball) {
    FlownMission mission("nasa-checkcase-09", 200.0);
    ui.selectedObjectId = mission.scene.targetBodyId;
    Maximise(ToolWindow_Inspector);
    for (int i = 0; i < 3; ++i) Frame(mission);
    Capture("inspector-landed-cannonball.png");
    const WorkspaceObjectRow* selected = SelectedObjectRow(*mission.snapshot);
    ASSERT_NE(selected, nullptr);
    EXPECT_STREQ(selected->description, "Uncontrolled physics body on the surface of Earth.");
}

TEST_F(NavWindows, InspectorHorizonIsAskedForOnceTheEditEnds) {
    FlownMission mission("earth-orbit-epoch", 60.0);
    ui.selectedObjectId = mission.scene.targetBodyId;
    Maximise(ToolWindow_Inspector);
    for (int i = 0; i < 2; ++i) Frame(mission);
    ImGuiWindow* content = nullptr;
    for (ImGuiWindow* candidate : GImGui->Windows)
        if (std::strncmp(candidate->Name, "##workspace_window_1/", 21) == 0) content = candidate;
    ASSERT_NE(content, nullptr);
    const ImGuiID field = ImGui::GetIDWithSeed("##trajectory_horizon_hours", nullptr, content->ID);
    duringFrame = [field] { ImGui::ActivateItemByID(field); };
    Frame(mission);
    Frame(mission);
    ASSERT_EQ(GImGui->ActiveId, field) << "the horizon field did not take the keyboard";

    // Select all, type "-2.5": nothing is asked for while the field is being edited.
    ImGuiIO& io = ImGui::GetIO();
    io.AddKeyEvent(ImGuiMod_Ctrl, true);
    io.AddKeyEvent(ImGuiKey_A, true);
    Frame(mission);
    io.AddKeyEvent(ImGuiKey_A, false);
    io.AddKeyEvent(ImGuiMod_Ctrl, false);
    Frame(mission);
    for (const char* c = "-2.5"; *c; ++c) {
        io.AddInputCharacter(static_cast<unsigned int>(*c));
        EXPECT_EQ(FindAction(Frame(mission), ActionId_SetTrajectoryHorizon), nullptr) << "asked for while typing";
    }
    // Enter ends the edit: one request, and negative hours become a horizon of 0.
    io.AddKeyEvent(ImGuiKey_Enter, true);
    const ActionQueue queue = Frame(mission);
    io.AddKeyEvent(ImGuiKey_Enter, false);
    const ActionRequest* request = FindAction(queue, ActionId_SetTrajectoryHorizon);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->value, 0.0);
    EXPECT_EQ(FindAction(Frame(mission), ActionId_SetTrajectoryHorizon), nullptr) << "asked for twice";
}

}  // namespace
