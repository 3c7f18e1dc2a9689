// Texts that must end in "…" or keep clear of what is drawn beside them, read from real frames at the
// three window sizes an engineer meets (1180 x 660, 1280 x 720, 1920 x 1080): the Execution window's
// SEQUENCE value, the ground-track map's craft name by the map's edge, the point under the Sun and
// the wordmark, the 3D view's event crosses under a label and its frame lines over a trail, the
// presentation's title line and the tooltips of a menu. Each case's picture is written under
// test-texts-keep-clear/ for a look.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/workspace/workspace_gl_harness.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/chrome/presentation_mode.h"
#include "workspace/overlays/ground_track.h"
#include "workspace/overlays/view_labels.h"
#include "workspace/overlays/view_overlay_items.h"
#include "workspace/windows/data_window_style.h"
#include "workspace/windows/map_geometry.h"

using namespace tavrin;
using namespace tavrin::workspace;

namespace {

using fixtures::SnapshotSource;

struct WindowSize {
    const char* name;
    ImVec2 size;
};
const WindowSize kSizes[] = {{"1180x660", {1180.0f, 660.0f}}, {"1280x720", {1280.0f, 720.0f}},
                             {"1920x1080", {1920.0f, 1080.0f}}};

// Whether two boxes overlap by more than a pixel each way (neighbouring glyphs may touch).
bool OverlapPastAPixel(const ScreenBox& a, const ScreenBox& b) {
    return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > 1.0f && std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > 1.0f;
}

ScreenBox Around(const std::vector<fixtures::DrawnMonoGlyph>& glyphs) {
    ScreenBox box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const fixtures::DrawnMonoGlyph& g : glyphs)
        box = {std::min(box.x0, g.quad.box.x0), std::min(box.y0, g.quad.box.y0), std::max(box.x1, g.quad.box.x1),
               std::max(box.y1, g.quad.box.y1)};
    return box;
}

// The window of the last frame whose name holds `part`, drawn that frame.
ImGuiWindow* ShownWindow(const char* part) {
    for (ImGuiWindow* window : GImGui->Windows)
        if (window->Active && std::strstr(window->Name, part) != nullptr) return window;
    return nullptr;
}

// The tooltip window drawn in the last frame, or null.
ImGuiWindow* ShownTooltip() {
    for (ImGuiWindow* window : GImGui->Windows)
        if ((window->Flags & ImGuiWindowFlags_Tooltip) && window->Active && !window->Hidden) return window;
    return nullptr;
}

// The corners of every vertex of one colour in the last frame's draw data: a filled rectangle or a
// line drawn in a colour nothing else uses.
ScreenBox VerticesOf(ImU32 colour, const ImDrawList* only = nullptr) {
    ScreenBox box{1e9f, 1e9f, -1e9f, -1e9f};
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; data != nullptr && l < data->CmdListsCount; ++l) {
        if (only != nullptr && data->CmdLists[l] != only) continue;
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
            if (v.col == colour)
                box = {std::min(box.x0, v.pos.x), std::min(box.y0, v.pos.y), std::max(box.x1, v.pos.x),
                       std::max(box.y1, v.pos.y)};
    }
    return box;
}

class TextsKeepClear : public fixtures::WorkspaceFrameTest {
protected:
    TextsKeepClear() : WorkspaceFrameTest("test-texts-keep-clear") { rasterise = false; }

    // A window as large as the largest size, so every size's frame lies whole in its buffer.
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (display != nullptr && display[0] != '\0') sharedWindow = platform::testing::OpenGlTestWindow(1920, 1080);
    }
};

// [SECTION] The Execution window's SEQUENCE value

// The running step's title in the state pane's SEQUENCE tile: whole where the tile holds it, else cut
// with "…" inside the tile keeping as much as fits, and whole in a tooltip on hover.
TEST_F(TextsKeepClear, ExecutionSequenceValueEndsInAnEllipsis) {
    const char* const kTitle = "Engine off: watch the miss distance grow";
    const ImU32 strong = ui::ToU32Color(StrongTextColor());
    int32_t cut = 0;
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(size.name);
        displaySize = size.size;
        SnapshotSource source("conjunction-demo");
        ui = MakeDefaultWorkspaceUiState();
        SetToolWindowOpen(ui, ToolWindow_Recording, true);
        ui.maximisedWindow = ToolWindow_Recording;
        const auto frame = [&](float x, float y) {
            WorkspaceSnapshot& snapshot = *source.snapshot;
            source.Build(ui);
            ASSERT_GT(snapshot.stepCount, 0);
            for (int32_t i = 0; i < snapshot.stepCount; ++i) snapshot.steps[i].state = TimelineState_Complete;
            snapshot.steps[0].state = TimelineState_Active;
            std::snprintf(snapshot.steps[0].title, sizeof snapshot.steps[0].title, "%s", kTitle);
            DrawFrame(snapshot, ui, x, y, false);
        };
        for (int i = 0; i < 3; ++i) frame(-1.0f, -1.0f);
        CaptureDisplay((std::string("execution-sequence-") + size.name + ".png").c_str());

        const ImGuiWindow* pane = ShownWindow("##rec_state");
        ASSERT_NE(pane, nullptr) << "the state pane is not drawn";
        const float left = pane->ContentRegionRect.Min.x + 8.0f, right = pane->ContentRegionRect.Max.x - 8.0f;
        std::vector<fixtures::DrawnMonoGlyph> value;
        float advance = 0.0f, whole = 0.0f;
        duringFrame = [&] {
            const bool pushed = ui::PushUiFont(ui::GetUiFonts().mono);
            advance = ImGui::CalcTextSize("a").x;
            whole = ImGui::CalcTextSize(kTitle).x;
            ui::PopUiFont(pushed);
        };
        frame(-1.0f, -1.0f);
        for (const std::vector<fixtures::DrawnMonoGlyph>& line : fixtures::DrawnMonoGlyphLines(strong))
            if (fixtures::SpelledMonoGlyphs(line).rfind("Engineoff", 0) == 0) value = line;
        ASSERT_FALSE(value.empty()) << "the SEQUENCE value is not drawn";
        const ScreenBox box = Around(value);
        EXPECT_GE(box.x0, left - 1.0f);
        EXPECT_LE(box.x1, right + 1.0f) << "the value runs past its tile";
        const std::string spelled = fixtures::SpelledMonoGlyphs(value);
        if (whole <= right - left) {
            EXPECT_EQ(spelled, fixtures::WithoutSpaces(kTitle));
            continue;
        }
        cut += 1;
        ASSERT_TRUE(fixtures::IsCutOf(spelled, fixtures::WithoutSpaces(kTitle))) << spelled;
        EXPECT_GT(box.x1 - left, right - left - 2.0f * advance) << "the cut keeps less than fits: " << spelled;
        // Hovering the cut value shows it whole.
        ImGui::GetStyle().HoverFlagsForTooltipMouse = ImGuiHoveredFlags_None;
        for (int i = 0; i < 2; ++i) frame((box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f);
        const ImGuiWindow* tooltip = ShownTooltip();
        ASSERT_NE(tooltip, nullptr) << "no tooltip over the cut value";
        EXPECT_EQ(fixtures::DrawnTextQuads(tooltip->DrawList).size(), fixtures::WithoutSpaces(kTitle).size());
    }
    EXPECT_GE(cut, 2) << "the title was cut at neither of the smaller sizes: the case shows nothing";
}

// [SECTION] The ground-track map's craft name

struct TrackCase {
    const char* name;
    float latitude, longitude;     // the craft
    bool sun;
    float sunLatitude, sunLongitude;
    const char* craft;
};
const TrackCase kTrackCases[] = {
    {"at the map's right edge", 10.0f, 178.0f, false, 0.0f, 0.0f, "ISS (ZARYA)"},
    {"over the wordmark", -72.0f, 160.0f, false, 0.0f, 0.0f, "ISS (ZARYA)"},
    {"the Sun just right of the craft", 20.0f, -40.0f, true, 20.0f, -36.0f, "Craft"},
    {"the Sun just right of the craft by the edge", 0.0f, 170.0f, true, 0.0f, 174.0f, "ISS (ZARYA)"},
    {"a long name in the top right corner, the Sun left of it", 85.0f, 178.0f, true, 83.0f, 150.0f,
     "Kestrel deep space transfer vehicle of the outer relay"},
};

std::unique_ptr<GroundTrack> HandMadeTrack(const TrackCase& c) {
    auto track = std::make_unique<GroundTrack>();
    track->valid = true;
    std::snprintf(track->bodyName, sizeof track->bodyName, "Earth");
    std::snprintf(track->craftName, sizeof track->craftName, "%s", c.craft);
    track->positionValid = true;
    track->latitude = c.latitude;
    track->longitude = c.longitude;
    track->altitude = 420.0f;
    for (int i = 0; i < 100; ++i) track->flown[i] = {c.latitude, c.longitude - 1.0f * static_cast<float>(100 - i)};
    track->flownCount = 100;
    track->subSolarValid = c.sun;
    track->subSolarLatitude = c.sunLatitude;
    track->subSolarLongitude = c.sunLongitude;
    return track;
}

// The map's corners: the plain fill drawn where the body has no picture.
constexpr ImU32 kMapFill = IM_COL32(18, 34, 58, 255);
constexpr ImU32 kNameColour = IM_COL32(255, 255, 255, 235);

// The two places the map is drawn: the 2D Graphics window, maximised, and presentation mode's large
// ground track.
struct TrackPlace {
    const char* name;
    bool presentation;
};
const TrackPlace kTrackPlaces[] = {{"2D Graphics", false}, {"presentation", true}};

// A fresh workspace showing the ground track there.
WorkspaceUiState ShowingTheTrack(const TrackPlace& place) {
    WorkspaceUiState shown = MakeDefaultWorkspaceUiState();
    if (place.presentation) {
        shown.mode = WorkspaceMode_Presentation;
        shown.presentationView = PresentationView_GroundTrack;
    } else {
        SetToolWindowOpen(shown, ToolWindow_TrajectoryMap, true);
        shown.maximisedWindow = ToolWindow_TrajectoryMap;
    }
    return shown;
}

// The craft name's glyphs of the last frame, left to right: those in the name's colour within `reach`
// pixels of the map (past its right edge as much as `reach` allows, so a name run over it is caught).
std::vector<fixtures::DrawnMonoGlyph> CraftNameGlyphs(const ScreenBox& map, float reach) {
    std::vector<fixtures::DrawnMonoGlyph> name;
    for (const std::vector<fixtures::DrawnMonoGlyph>& line :
         fixtures::DrawnFontGlyphLines(ImGui::GetIO().FontDefault, kNameColour, ImGui::GetStyle().FontSizeBase))
        for (const fixtures::DrawnMonoGlyph& glyph : line)
            if (glyph.quad.box.x0 >= map.x0 && glyph.quad.box.x1 <= map.x1 + 2.0f * reach &&
                glyph.quad.box.y0 >= map.y0 - reach && glyph.quad.box.y1 <= map.y1 + reach)
                name.push_back(glyph);
    std::sort(name.begin(), name.end(), [](const auto& a, const auto& b) { return a.quad.box.x0 < b.quad.box.x0; });
    return name;
}

// The craft's name inside the map, clear of the Sun's mark and of the wordmark's plate, whole or ending
// in "…": in the 2D Graphics window and in the presentation's large ground track, at each size.
TEST_F(TextsKeepClear, GroundTrackNameStaysInsideTheMapAndClearOfItsMarks) {
    int32_t cut = 0;
    for (const TrackPlace& place : kTrackPlaces) {
        for (const WindowSize& size : kSizes) {
            for (const TrackCase& c : kTrackCases) {
                SCOPED_TRACE(std::string(place.name) + ", " + size.name + ", " + c.name);
                displaySize = size.size;
                SnapshotSource source("iss-from-tle");
                const std::unique_ptr<GroundTrack> track = HandMadeTrack(c);
                source.sources.groundTrack = track.get();
                ui = ShowingTheTrack(place);
                for (int i = 0; i < 3; ++i) Frame(source);
                char picture[160];
                std::snprintf(picture, sizeof picture, "track-%s-%s-%d.png", place.presentation ? "present" : "window",
                              size.name, static_cast<int>(&c - kTrackCases));
                CaptureDisplay(picture);

                // The one map of the frame (in presentation the inset shows the 3D world).
                const ScreenBox map = VerticesOf(kMapFill);
                ASSERT_LT(map.x0, map.x1) << "the map is not drawn";
                const std::vector<fixtures::DrawnMonoGlyph> name = CraftNameGlyphs(map, 20.0f);
                ASSERT_FALSE(name.empty()) << "the craft's name is not drawn on the map";
                const ScreenBox box = Around(name);
                EXPECT_GE(box.x0, map.x0) << "the name starts outside the map";
                EXPECT_LE(box.x1, map.x1) << "the name runs past the map's edge";
                EXPECT_GE(box.y0, map.y0);
                EXPECT_LE(box.y1, map.y1);
                const ImVec2 corner{map.x0, map.y0}, extent{map.x1 - map.x0, map.y1 - map.y0};
                if (c.sun) {
                    const ImVec2 sun = EquirectangularPoint(track->subSolarLatitude, track->subSolarLongitude, corner, extent);
                    EXPECT_FALSE(OverlapPastAPixel(box, {sun.x - 9.0f, sun.y - 9.0f, sun.x + 9.0f, sun.y + 9.0f}))
                        << "the name lies over the point under the Sun";
                }
                const ImVec2 craft = EquirectangularPoint(c.latitude, c.longitude, corner, extent);
                EXPECT_FALSE(OverlapPastAPixel(box, {craft.x - 8.0f, craft.y - 8.0f, craft.x + 8.0f, craft.y + 8.0f}))
                    << "the name lies over the craft's own mark";
                if (!place.presentation) {
                    const ScreenBox plate = WordmarkPlateBox({map.x1 - 8.0f, map.y1 - 8.0f});
                    EXPECT_FALSE(OverlapPastAPixel(box, plate)) << "the name lies over the wordmark";
                }
                const std::string spelled = fixtures::SpelledMonoGlyphs(name);
                const std::string whole = fixtures::WithoutSpaces(c.craft);
                if (spelled != whole) {
                    cut += 1;
                    ASSERT_TRUE(fixtures::IsCutOf(spelled, whole)) << spelled;
                }
            }
        }
    }
    EXPECT_GT(cut, 0) << "no name was cut: the long name's case shows nothing";
}

// A short name where the map has room for it is drawn whole, never cut: anywhere along the map's
// middle band, at each size, in the 2D Graphics window and in the presentation's large ground track.
// Where the name's whole place is exactly as wide as the name, the room worked out from its edges can
// come out a hair narrower than the name itself; that hair is no reason to cut it.
TEST_F(TextsKeepClear, GroundTrackNameWithRoomIsNeverCut) {
    const char* const kNames[] = {"Craft", "ISS (ZARYA)"};
    for (const TrackPlace& place : kTrackPlaces) {
        for (const WindowSize& size : kSizes) {
            for (const char* craft : kNames) {
                int32_t cut = 0;
                std::string cuts;
                for (float longitude = -150.0f; longitude <= 150.0f; longitude += 3.7f) {
                    displaySize = size.size;
                    SnapshotSource source("iss-from-tle");
                    const TrackCase c{"sweep", 12.5f, longitude, false, 0.0f, 0.0f, craft};
                    const std::unique_ptr<GroundTrack> track = HandMadeTrack(c);
                    source.sources.groundTrack = track.get();
                    ui = ShowingTheTrack(place);
                    Frame(source);
                    Frame(source);
                    const ScreenBox map = VerticesOf(kMapFill);
                    ASSERT_LT(map.x0, map.x1) << "the map is not drawn";
                    const std::vector<fixtures::DrawnMonoGlyph> name = CraftNameGlyphs(map, 0.0f);
                    if (fixtures::SpelledMonoGlyphs(name) != fixtures::WithoutSpaces(craft)) {
                        cut += 1;
                        char line[96];
                        std::snprintf(line, sizeof line, " %.1f: %s", longitude, fixtures::SpelledMonoGlyphs(name).c_str());
                        cuts += line;
                    }
                }
                EXPECT_EQ(cut, 0) << place.name << ", " << size.name << ", " << craft << ":" << cuts;
            }
        }
    }
}

// [SECTION] The 3D view

// The 3D view's legend in the workspace's own layout, with the Inspector docked beside the view: whole
// where the view holds it, else cut with "…" inside the view (never sliced at its edge), and the whole
// legend on hover.
TEST_F(TextsKeepClear, ViewLegendIsWholeOrEndsInAnEllipsis) {
    const std::string whole = fixtures::WithoutSpaces("COAST PREDICTION  \xE2\x80\x94  LIVE TRAIL  \xE2\x80\x94  SELECTED TARGET");
    const ImU32 legendColour = ImGui::ColorConvertFloat4ToU32({0.88f, 0.93f, 0.96f, 0.62f});
    int32_t cut = 0, kept = 0;
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(size.name);
        displaySize = size.size;
        SnapshotSource source("earth-orbit");
        source.predictionSettings.enabled = true;
        ui = MakeDefaultWorkspaceUiState();
        ui.showPathsFlown = true;
        SetToolWindowOpen(ui, ToolWindow_Inspector, true);
        SetToolWindowOpen(ui, ToolWindow_Graphics3D, true);
        for (int i = 0; i < 3; ++i) Frame(source);
        CaptureDisplay(("legend-" + std::string(size.name) + ".png").c_str());
        const ImGuiWindow* view = ImGui::FindWindowByName("##workspace_window_9");  // 3D Graphics
        ASSERT_TRUE(view != nullptr && view->Active) << "the 3D view is not drawn";
        const ImGuiWindow* inspector = ImGui::FindWindowByName("##workspace_window_1");
        ASSERT_TRUE(inspector != nullptr && inspector->Active) << "the Inspector is not drawn";
        EXPECT_GE(inspector->Pos.x, view->Pos.x + view->Size.x - 1.0f) << "the Inspector is not beside the view";
        std::vector<fixtures::DrawnMonoGlyph> legend;
        for (const std::vector<fixtures::DrawnMonoGlyph>& line : fixtures::DrawnMonoGlyphLines(legendColour))
            if (fixtures::SpelledMonoGlyphs(line).find("SEL") != std::string::npos ||
                fixtures::SpelledMonoGlyphs(line).find("COAST") == 0)
                legend = line;
        ASSERT_FALSE(legend.empty()) << "the legend is not drawn";
        const std::string spelled = fixtures::SpelledMonoGlyphs(legend);
        const ScreenBox box = Around(legend);
        EXPECT_LE(box.x1, view->InnerClipRect.Max.x) << "the legend runs past the view's edge: " << spelled;
        if (spelled == whole) {
            kept += 1;
            continue;
        }
        cut += 1;
        ASSERT_TRUE(fixtures::IsCutOf(spelled, whole)) << spelled;
        // Hovered, the cut legend shows itself whole in a tooltip.
        const float y = (box.y0 + box.y1) / 2.0f;
        Frame(source, box.x0 + 20.0f, y);
        Frame(source, box.x0 + 20.0f, y);
        const ImGuiWindow* tip = ShownTooltip();
        ASSERT_NE(tip, nullptr) << "no tooltip on the cut legend";
        std::string tipText;
        for (const tavrin::testing::DrawnGlyph& glyph : tavrin::testing::DrawnGlyphs(tip->DrawList)) (void)glyph, tipText += '.';
        EXPECT_EQ(tipText.size(), whole.size() - 4) << "the tooltip does not hold the whole legend";
    }
    EXPECT_GT(cut, 0) << "no legend was cut: the narrow sizes show nothing";
    EXPECT_GT(kept, 0) << "no legend was whole: the wide size shows nothing";
}

// An event's cross where a label lies is left out, so it never strikes the name through; a cross
// clear of every label is drawn. The view's frame lines stand on a backing that a bright trail across
// them does not show through.
TEST_F(TextsKeepClear, ViewLabelsAndFrameLinesKeepClearOfMarksAndTrails) {
    const double kRed[3] = {0.95, 0.2, 0.2};
    const double kGreen[3] = {0.3, 0.9, 0.5};
    const ImU32 red = OverlayColourToU32(kRed, 1.0f);
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(size.name);
        displaySize = size.size;
        SnapshotSource source("earth-surface-launch");
        ui = MakeDefaultWorkspaceUiState();
        SetToolWindowOpen(ui, ToolWindow_Graphics3D, true);
        ui.maximisedWindow = ToolWindow_Graphics3D;
        ViewOverlayItems items{};
        items.valid = true;
        items.viewWidth = size.size.x;
        items.viewHeight = size.size.y;
        const ImVec2 label{size.size.x * 0.5f, size.size.y * 0.45f};
        ASSERT_TRUE(AddViewLabel(items, "Astronaut", label.x, label.y, kGreen, true));
        ASSERT_TRUE(AddViewMarker(items, label.x + 14.0f, label.y, kRed));         // on the name's third letter
        ASSERT_TRUE(AddViewMarker(items, label.x - 40.0f, label.y + 60.0f, kRed));  // clear of it
        source.sources.overlayItems = &items;
        // A bright trail on the scene under the view, across its frame lines and legend at the bottom left.
        const auto trail = [&] {
            ImGui::GetBackgroundDrawList()->AddLine({0.0f, size.size.y - 170.0f}, {420.0f, size.size.y - 40.0f},
                                                    IM_COL32(255, 255, 255, 255), 3.0f);
        };
        for (int i = 0; i < 3; ++i) {
            duringFrame = trail;
            Frame(source);
        }
        CaptureDisplay((std::string("view-marks-and-trail-") + size.name + ".png").c_str());

        std::vector<fixtures::DrawnMonoGlyph> name;
        for (const std::vector<fixtures::DrawnMonoGlyph>& line :
             fixtures::DrawnFontGlyphLines(ui::GetUiFonts().bold, OverlayColourToU32(kGreen, 1.0f),
                                           ui::FontScale(ui::GetUiFonts().bold, 15.0f)))
            if (fixtures::SpelledMonoGlyphs(line) == "Astronaut") name = line;
        ASSERT_FALSE(name.empty()) << "the label is not drawn";
        const ScreenBox box = Around(name);
        // Every red vertex belongs to the cross clear of the label.
        const ScreenBox crosses = VerticesOf(red);
        ASSERT_LT(crosses.x0, crosses.x1) << "the cross clear of the label is not drawn";
        EXPECT_GE(crosses.x0, label.x - 40.0f - 6.0f);
        EXPECT_LE(crosses.x1, label.x - 40.0f + 6.0f) << "an event's cross is drawn over the label";
        EXPECT_GE(crosses.y0, label.y + 60.0f - 6.0f) << "an event's cross is drawn over the label";
        EXPECT_FALSE(OverlapPastAPixel(crosses, box));

        // The frame lines ("Scenario inertial", "Epoch: ...") are gold; beside and between their
        // letters, where the trail crosses them, the picture stays dark.
        RasteriseLastFrame();
        int width = 0, height = 0;
        const std::vector<uint8_t> rgba = platform::testing::ReadBackBufferTopFirst(width, height);
        const int top = height - static_cast<int>(size.size.y);
        const ImU32 gold = ui::ToU32Color(ui::kGold);
        int crossed = 0;
        for (const std::vector<fixtures::DrawnMonoGlyph>& line : fixtures::DrawnMonoGlyphLines(gold)) {
            const ScreenBox text = Around(line);
            if (text.y0 < size.size.y * 0.5f) continue;
            for (int x = static_cast<int>(text.x0); x < static_cast<int>(text.x1); ++x) {
                // The trail's centre at this x, where it lies inside the line's box and on no glyph.
                const float y = size.size.y - 170.0f + static_cast<float>(x) * 130.0f / 420.0f;
                if (y < text.y0 || y > text.y1) continue;
                bool onGlyph = false;
                for (const fixtures::DrawnMonoGlyph& g : line)
                    onGlyph = onGlyph || (x >= g.quad.box.x0 - 1.0f && x <= g.quad.box.x1 + 1.0f);
                if (onGlyph) continue;
                const uint8_t* p = &rgba[(static_cast<size_t>(top + static_cast<int>(y)) * width + x) * 4];
                crossed += 1;
                EXPECT_LT((p[0] * 3 + p[1] * 6 + p[2]) / 10, 60) << "the trail shows through a frame line at x " << x;
            }
        }
        EXPECT_GT(crossed, 0) << "the trail crosses no frame line: the case shows nothing";
    }
}

// [SECTION] Presentation mode's title line

// The product's name, the mission's, the SCOPE and run, the view line and EXIT PRESENTATION: no glyph
// of one lies on another's, whatever the window's size, for a short and a long mission name.
TEST_F(TextsKeepClear, PresentationTitleTextsLieApart) {
    for (const WindowSize& size : kSizes) {
        for (const char* mission : {"earth-orbit", "earth-orbit-epoch"}) {
            SCOPED_TRACE(std::string(size.name) + ", " + mission);
            displaySize = size.size;
            SnapshotSource source(mission);
            ui = MakeDefaultWorkspaceUiState();
            ui.mode = WorkspaceMode_Presentation;
            ui.presentationView = PresentationView_World3D;
            for (int i = 0; i < 3; ++i) Frame(source);
            CaptureDisplay((std::string("presentation-title-") + size.name + "-" + mission + ".png").c_str());
            std::vector<ScreenBox> glyphs;
            for (const fixtures::DrawnQuad& quad : fixtures::DrawnTextQuads())
                if (quad.box.y1 < 110.0f) glyphs.push_back(quad.box);
            ASSERT_GT(glyphs.size(), 30u) << "the title line is not drawn";
            int32_t overlaps = 0;
            for (size_t i = 0; i < glyphs.size(); ++i)
                for (size_t j = i + 1; j < glyphs.size(); ++j)
                    overlaps += OverlapPastAPixel(glyphs[i], glyphs[j]) ? 1 : 0;
            EXPECT_EQ(overlaps, 0) << "texts of the title line print over each other";
        }
    }
}

// [SECTION] Tooltips of a menu

// File > Export's disabled items say why on hover: the tooltip opens beside the menu, at the item's
// height, over none of its items (the next one least of all).
TEST_F(TextsKeepClear, MenuTooltipsOpenBesideTheMenu) {
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(size.name);
        displaySize = size.size;
        SnapshotSource source("earth-orbit");
        source.scene.dated = false;
        ui = MakeDefaultWorkspaceUiState();
        ImGui::GetStyle().HoverFlagsForTooltipMouse = ImGuiHoveredFlags_AllowWhenDisabled;
        duringFrame = [] { ImGui::ClosePopupsExceptModals(); };  // the last size's menus
        for (int i = 0; i < 3; ++i) Frame(source);
        const ImGuiWindow* exports = OpenFileExportMenu(source);
        ASSERT_NE(exports, nullptr);
        const ScreenBox menu{exports->Pos.x, exports->Pos.y, exports->Pos.x + exports->Size.x,
                             exports->Pos.y + exports->Size.y};
        int32_t tooltips = 0;
        for (float y = menu.y0 + 3.0f; y < menu.y1; y += 5.0f) {
            Frame(source, menu.x0 + 60.0f, y, false);
            Frame(source, menu.x0 + 60.0f, y, false);
            const ImGuiWindow* tooltip = ShownTooltip();
            if (tooltip == nullptr) continue;
            if (tooltips++ == 0) CaptureDisplay((std::string("menu-tooltip-") + size.name + ".png").c_str());
            const ScreenBox box{tooltip->Pos.x, tooltip->Pos.y, tooltip->Pos.x + tooltip->Size.x,
                                tooltip->Pos.y + tooltip->Size.y};
            EXPECT_FALSE(OverlapPastAPixel(box, menu)) << "a tooltip lies over the menu's items at y " << y;
            EXPECT_LE(std::abs(box.y0 - y), 40.0f) << "the tooltip is far from the item hovered";
            EXPECT_GE(box.x0, 0.0f);
            EXPECT_LE(box.x1, size.size.x) << "the tooltip runs off the window";
        }
        EXPECT_GE(tooltips, 3) << "the disabled items' tooltips were not seen";
    }
}

}  // namespace
