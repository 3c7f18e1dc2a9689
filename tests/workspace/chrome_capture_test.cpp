// The workspace chrome drawn for real: the menu bar, ribbon and status bar over a built mission, the
// tool category panel and its cards, and the Export Center (which says only what its exports did),
// model-status and Event Log windows. Each
// picture is written under test-workspace-frame/ for a look; the test checks a few of its pixels and
// what the clicks did.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "tests/platform/program_stubs.h"
#include "tests/ui/menu_choice.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/chrome/presentation_mode.h"
#include "workspace/overlays/ground_track.h"
#include "workspace/chrome/tool_catalogue.h"
#include "workspace/chrome/tool_category_panel.h"
#include "workspace/core/action_exports.h"
#include "workspace/windows/export_center.h"

using namespace tavrin;
using namespace tavrin::workspace;

namespace {

using fixtures::SnapshotSource;

class WorkspaceChrome : public fixtures::WorkspaceFrameTest {
protected:
    WorkspaceChrome() : WorkspaceFrameTest("test-workspace-frame") { rasterise = false; }
};

// The top-left corner of a window drawn in the last frame, or (-1, -1).
ImVec2 WindowCorner(const char* name) {
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return (window != nullptr && window->Active) ? window->Pos : ImVec2(-1.0f, -1.0f);
}

TEST_F(WorkspaceChrome, RibbonStatusBarAndTheirButtons) {
    SnapshotSource source("iss-from-tle");
    for (int i = 0; i < 3; ++i) Frame(source);
    const std::vector<uint8_t> rgba = Capture("chrome_ribbon_status.png");
    // Dark theme: the ribbon's background at its left end under the labels, the status bar's band.
    EXPECT_TRUE(Near(Pixel(rgba, 3, 80), 0.035f, 0.052f, 0.070f));
    EXPECT_TRUE(Near(Pixel(rgba, 800, kHeight - 2), 0.012f, 0.018f, 0.024f));

    // The first ribbon button (Run) is at (10, ribbon top + 6); a click asks to run.
    const ImVec2 ribbon = WindowCorner("##tavrin_ribbon");
    ASSERT_GE(ribbon.y, 0.0f);
    const ActionQueue run = Click(source, ribbon.x + 22.0f, ribbon.y + 18.0f);
    ASSERT_EQ(run.count, 1);
    EXPECT_EQ(run.requests[0].action, ActionId_SetPaused);
    EXPECT_FALSE(run.requests[0].flag);

    // The EXECUTION label under the first group opens the tool panel on its category.
    Click(source, ribbon.x + 70.0f, ribbon.y + 38.0f);
    EXPECT_EQ(ui.openToolCategory, 0);
}

TEST_F(WorkspaceChrome, ToolCategoryPanelCardsRunTheirTool) {
    SnapshotSource source("iss-from-tle");
    ui.openToolCategory = 4;  // ANALYSIS
    for (int i = 0; i < 3; ++i) Frame(source);
    Capture("chrome_tool_panel.png");
    const ImVec2 panel = WindowCorner("##workspace_tool_category");
    ASSERT_GE(panel.x, 0.0f);
    EXPECT_NEAR(panel.x, (kWidth - kToolPanelWidth) * 0.5f, 1.0f);  // centred when it opens

    // The third card is the Export Center: choosing it opens window 11 and closes the panel.
    SetToolWindowOpen(ui, ToolWindow_ExportCenter, false);
    const float gridTop = 44.0f + 28.0f + 18.0f + 16.0f * 1.35f + 4.0f + 12.0f * 1.35f + 14.0f;
    float x = 0, y = 0;
    ToolCardPosition(2, gridTop, x, y);
    Click(source, panel.x + x + 40.0f, panel.y + y + 40.0f);
    EXPECT_TRUE(IsToolWindowShown(ui, ToolWindow_ExportCenter));
    EXPECT_EQ(ui.openToolCategory, -1);

    // The SCENARIO tab; its Save Scenario card is disabled outside a Composer mission.
    ui.openToolCategory = 1;
    for (int i = 0; i < 2; ++i) Frame(source);
    Capture("chrome_tool_panel_scenario.png");
    const ImVec2 again = WindowCorner("##workspace_tool_category");
    ToolCardPosition(2, gridTop, x, y);
    const ActionQueue none = Click(source, again.x + x + 40.0f, again.y + y + 40.0f);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(ui.openToolCategory, 1);
}

TEST_F(WorkspaceChrome, ExportCenterModelStatusAndEventLog) {
    SnapshotSource source("iss-from-tle");
    SetToolWindowOpen(ui, ToolWindow_ExportCenter, true);
    ui.exportChoice = 1;
    for (int i = 0; i < 3; ++i) Frame(source);
    Capture("chrome_export_center.png");
    // Drawing the window pushes nothing by itself.
    EXPECT_EQ(Frame(source).count, 0);

    // Technical data of a mission recorded but without a start date: the ephemeris is shown unavailable
    // with its reason before anything is exported, and EXPORT FILES writes the telemetry only.
    source.scene.dated = false;
    RecordingRing* ring = ClaimRecordingRing(*source.recording, source.scene.targetBodyId, "Craft");
    ASSERT_NE(ring, nullptr);
    AppendRecordingSample(*ring, TelemetrySample{});
    ui.exportChoice = 0;
    for (int32_t i = 0; i < 3; ++i) ui.exportProducts[i] = true;
    for (int i = 0; i < 3; ++i) Frame(source);
    Capture("chrome_export_center_undated.png");
    ToolWindowContext context{};
    ActionQueue queue;
    ResetActionQueue(queue);
    context.snapshot = &source.Build(ui);
    context.uiState = &ui;
    context.queue = &queue;
    EXPECT_EQ(ExportSelectedProducts(context, false), 1);
    ASSERT_EQ(queue.count, 1);
    EXPECT_EQ(queue.requests[0].action, ActionId_ExportTelemetry);

    struct Shown { int32_t window; const char* picture; };
    for (const Shown shown : {Shown{ToolWindow_ValidationCenter, "chrome_model_status.png"},
                              Shown{ToolWindow_EventLog, "chrome_event_log.png"}}) {
        for (int32_t w : {ToolWindow_ExportCenter, ToolWindow_ValidationCenter, ToolWindow_EventLog})
            SetToolWindowOpen(ui, w, w == shown.window);
        for (int i = 0; i < 3; ++i) Frame(source);
        Capture(shown.picture);
        char name[48];
        std::snprintf(name, sizeof name, "##workspace_window_%d", shown.window);
        EXPECT_GE(WindowCorner(name).x, 0.0f) << shown.picture;
    }
}

TEST_F(WorkspaceChrome, PresentationModeKeysAndControls) {
    SnapshotSource source("iss-from-tle");
    ui.mode = WorkspaceMode_Presentation;
    ui.presentationView = PresentationView_World3D;
    ui.presentationHide = false;
    for (int i = 0; i < 3; ++i) Frame(source);
    Capture("chrome_presentation_3d.png");
    EXPECT_GE(WindowCorner("##presentation_bar").x, 0.0f);
    EXPECT_LT(WindowCorner("##tavrin_ribbon").x, 0.0f);  // the chrome gives way

    // The ground track large: a hand-made track of one sinusoidal orbit, the 3D world in the inset.
    auto track = std::make_unique<GroundTrack>();
    track->valid = true;
    std::snprintf(track->craftName, sizeof track->craftName, "ISS (ZARYA)");
    for (int i = 0; i < 200; ++i) {
        const float longitude = -180.0f + 1.8f * static_cast<float>(i);
        track->flown[i] = {51.6f * std::sin(longitude * 3.14159265f / 180.0f), longitude};
    }
    track->flownCount = 200;
    track->positionValid = true;
    track->latitude = track->flown[199].latitude;
    track->longitude = track->flown[199].longitude;
    source.sources.groundTrack = track.get();
    ui.presentationView = PresentationView_GroundTrack;
    for (int i = 0; i < 3; ++i) Frame(source);
    Capture("chrome_presentation_2d.png");

    // B hides everything but the view, and shows it again; Escape asks to leave.
    ImGui::GetIO().AddKeyEvent(ImGuiKey_B, true);
    Frame(source);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_B, false);
    Frame(source);
    EXPECT_TRUE(ui.presentationHide);
    EXPECT_LT(WindowCorner("##presentation_bar").x, 0.0f);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, true);
    const ActionQueue leave = Frame(source);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, false);
    Frame(source);
    ASSERT_EQ(leave.count, 1);
    EXPECT_EQ(leave.requests[0].action, ActionId_SetPresentationMode);
    EXPECT_FALSE(leave.requests[0].flag);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_B, true);
    Frame(source);
    ImGui::GetIO().AddKeyEvent(ImGuiKey_B, false);
    Frame(source);
    EXPECT_FALSE(ui.presentationHide);
}

// File > Export: an export the mission does not offer yet is disabled, and hovering it shows the reason
// the Export Center gives (this mission has no start date, no recording and one craft). The mouse
// slides down the Export sub-menu; over each disabled item a tooltip opens that holds its reason,
// glyph for glyph in count.
TEST_F(WorkspaceChrome, DisabledExportItemsSayWhyOnHover) {
    SnapshotSource source("earth-orbit");
    source.scene.dated = false;
    SetToolWindowOpen(ui, ToolWindow_ExportCenter, false);
    // Tooltips at once: injected frames carry no real time for the hover delay to pass.
    ImGui::GetStyle().HoverFlagsForTooltipMouse = ImGuiHoveredFlags_AllowWhenDisabled;
    const WorkspaceSnapshot& snapshot = source.Build(ui);
    struct Item { const char* label; int32_t requirement; float hoveredAt; size_t glyphs; };
    Item items[] = {{"Telemetry (CSV)...", ExportRequirement_Recording, -1.0f, 0},
                    {"Closest Approach (CSV)...", ExportRequirement_ClosestApproach, -1.0f, 0},
                    {"Ephemeris (CCSDS OEM)...", ExportRequirement_DatedRecording, -1.0f, 0}};
    for (int i = 0; i < 3; ++i) Frame(source);
    ImGuiWindow* exports = OpenFileExportMenu(source);
    ASSERT_NE(exports, nullptr);
    const ImVec2 from = exports->Pos, size = exports->Size;
    for (float y = from.y + 3.0f; y < from.y + size.y; y += 5.0f) {
        Frame(source, from.x + 60.0f, y, false);
        Frame(source, from.x + 60.0f, y, false);
        for (Item& item : items) {
            if (item.hoveredAt >= 0.0f || ImGui::GetCurrentContext()->HoveredId != exports->GetID(item.label)) continue;
            item.hoveredAt = y;
            for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
                if ((window->Flags & ImGuiWindowFlags_Tooltip) && window->Active)
                    item.glyphs = fixtures::DrawnTextQuads(window->DrawList).size();
            if (item.requirement == ExportRequirement_DatedRecording) Capture("chrome_file_export_reason.png");
        }
    }
    for (const Item& item : items) {
        const std::string reason = ExportRequirementReason(item.requirement, snapshot);
        ASSERT_FALSE(reason.empty()) << item.label << " is offered";
        EXPECT_GE(item.hoveredAt, 0.0f) << item.label << " was never hovered";
        EXPECT_EQ(item.glyphs, reason.size() - std::count(reason.begin(), reason.end(), ' '))
            << item.label << ": no tooltip holding \"" << reason << "\"";
    }
}

// Presentation mode over a near-white sky (the launch pad by day): the title lines and "EXIT
// PRESENTATION  ×" are drawn straight over the scene in light text, so each stands on a dark plate.
// Read in the picture just beside each text, where the sky would otherwise show.
TEST_F(WorkspaceChrome, PresentationTextsStayLegibleOverABrightSky) {
    SnapshotSource source("earth-surface-launch");
    ui.mode = WorkspaceMode_Presentation;
    ui.presentationView = PresentationView_World3D;
    ui.presentationHide = false;
    for (int i = 0; i < 3; ++i) {
        duringFrame = [] { ImGui::GetBackgroundDrawList()->AddRectFilled({0, 0}, {kWidth, kHeight}, IM_COL32(236, 240, 245, 255)); };
        Frame(source);
    }
    const ImU32 title = ui::ToU32Color({0.92f, 0.92f, 0.92f, 1.0f});
    const std::vector<fixtures::DrawnQuad> quads = fixtures::DrawnTextQuads();
    const std::vector<uint8_t> rgba = Capture("chrome_presentation_bright_sky.png");
    struct Text { const char* name; float x0, y0, x1, y1; };
    const Text texts[] = {{"the product and mission names", 0, 0, 700, 50},
                          {"the view line", 0, 60, 400, 100},
                          {"EXIT PRESENTATION", kWidth - 230.0f, 0, kWidth, 50}};
    for (const Text& t : texts) {
        ScreenBox box{1e9f, 1e9f, -1e9f, -1e9f};
        for (const fixtures::DrawnQuad& q : quads)
            if (q.colour == title && q.box.x0 >= t.x0 && q.box.x1 <= t.x1 && q.box.y0 >= t.y0 && q.box.y1 <= t.y1) {
                box = {std::min(box.x0, q.box.x0), std::min(box.y0, q.box.y0), std::max(box.x1, q.box.x1),
                       std::max(box.y1, q.box.y1)};
            }
        ASSERT_LT(box.x0, box.x1) << t.name << " was not drawn";
        const int middle = static_cast<int>((box.y0 + box.y1) * 0.5f);
        for (const int x : {static_cast<int>(box.x0) - 3, static_cast<int>(box.x1) + 3}) {
            const uint8_t* p = Pixel(rgba, x, middle);
            EXPECT_LT((p[0] * 3 + p[1] * 6 + p[2]) / 10, 90) << t.name << ": the sky shows beside it at x " << x;
        }
    }
}

// The simulation notice (a saved state that did not fit, a step that missed its accuracy) is drawn
// in the status bar in the warning colour, at its whole length, until the clock runs again.
class WorkspaceNotice : public fixtures::WorkspaceFrameTest {
protected:
    WorkspaceNotice() : WorkspaceFrameTest("test-workspace-frame") {}
};

TEST_F(WorkspaceNotice, TheSimulationNoticeIsDrawnInTheStatusBar) {
    SnapshotSource source("earth-orbit");
    const auto warningColumns = [&](const std::vector<uint8_t>& rgba, int& first, int& last) {
        int count = 0;
        first = kWidth, last = -1;
        for (int y = kHeight - 28; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Orange of the warning colour (1, 0.58, 0.18); thin glyphs rarely reach it whole.
                const uint8_t* p = Pixel(rgba, x, y);
                if (!(p[0] > 190 && p[1] > 95 && p[1] < 170 && p[2] < 90 && p[0] - p[2] > 130)) continue;
                count += 1;
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
        return count;
    };
    int first = 0, last = 0;
    for (int i = 0; i < 3; ++i) Frame(source);
    EXPECT_EQ(warningColumns(Capture("status_without_notice.png"), first, last), 0);
    SetWorkspaceMessage(ui.statusText, "");
    std::snprintf(ui.stopReason, sizeof ui.stopReason, "%s",
                  "The saved state does not fit this mission (its body 1 holds 1e+09 kg of propellant for a tank "
                  "of 20000 kg); the mission started afresh.");
    for (int i = 0; i < 3; ++i) Frame(source);
    EXPECT_GT(warningColumns(Capture("status_with_notice.png"), first, last), 100);
    EXPECT_GT(last - first, 500) << "the whole sentence, some 130 characters";
}

// The workspace's Help menu chosen for real, when the desktop's opener cannot even start (no program
// on the search path): a page of the shared Help items and a guide of the screen's own sub-menu each say
// on the status line, in the failure colour, which page did not open and why.
TEST_F(WorkspaceChrome, AHelpMenuPageThatDoesNotOpenIsSaidOnTheStatusLine) {
    platform::testing::NoProgramsOnPath noPrograms("tavrin_workspace_link_fails");
    struct Case {
        const char* item;
        const char* page;
    };
    const Case kCases[] = {
        {"User Guide", "https://tavrin.example.org/docs/tavrin-ovl/"},
        {"Closest Approach", "https://tavrin.example.org/docs/tavrin-ovl/mission/conjunction/"},
    };
    SnapshotSource source("earth-orbit");
    for (int i = 0; i < 2; ++i) Frame(source);
    const auto frameAt = [&](ImVec2 at, bool down) { Frame(source, at.x, at.y, down); };
    for (const Case& c : kCases) {
        SetStatusLine(ui, StatusKind_None, "");
        ASSERT_TRUE(tavrin::testing::ChooseMenuItem(c.item, frameAt)) << c.item << " was not found in the menus";
        // The opener is started beside the frame: the frames run on until its start has landed.
        EXPECT_TRUE(tavrin::platform::testing::FramesUntil([&] { return ui.about.link == 0; }, [&] { Frame(source); }))
            << c.item << ": the link was not settled";
        const std::string said =
            std::string("The web page ") + c.page +
            " could not be opened: no web browser is set up to open it: xdg-open is not installed.";
        EXPECT_EQ(std::string(ui.statusText), said) << c.item;
        EXPECT_EQ(ui.statusKind, StatusKind_Failure) << c.item;
        Frame(source, 600.0f, 400.0f);
        std::string drawn;
        for (const std::vector<fixtures::DrawnMonoGlyph>& line : fixtures::DrawnFontGlyphLines(
                 ImGui::GetIO().FontDefault, ui::ToU32Color(ui::DangerColor(1.0f)), ImGui::GetStyle().FontSizeBase))
            drawn += fixtures::SpelledMonoGlyphs(line);
        EXPECT_NE(drawn.find(fixtures::WithoutSpaces(said)), std::string::npos) << c.item << ": " << drawn;
    }
    Capture("help_page_not_opened.png");
}

// What the frame's glyphs of `colour` spell in the interface font at its size, in the windows whose
// root window is named `root` (a tool window with its children), in drawing order.
std::string SpelledInWindow(const char* root, ImU32 colour) {
    // The letters already baked: reading bakes none (tests/ui/drawn_glyphs.h).
    const std::map<std::pair<float, float>, char> byPicture =
        tavrin::testing::LettersByPicture(ImGui::GetIO().FontDefault, ImGui::GetStyle().FontSizeBase);
    std::string spelled;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (!window->WasActive || window->RootWindow == nullptr || std::strcmp(window->RootWindow->Name, root) != 0)
            continue;
        for (const tavrin::testing::DrawnGlyph& glyph : tavrin::testing::DrawnGlyphs(window->DrawList))
            if (glyph.colour == colour && !glyph.stale)
                if (const auto found = byPicture.find({glyph.uv0.x, glyph.uv0.y}); found != byPicture.end())
                    spelled += found->second;
    }
    return spelled;
}

bool ChooseNoFile(void*, int32_t, std::string&) { return false; }

// The Export Center under EXPORT FILES says what the last export did, and nothing else the workspace
// says: a lowered time warp stands on the status line in red, but is no export's failure, so the Export
// Center draws nothing in red; an export that fails is said there in red, and stays said there when the
// warp's line takes the status line again.
TEST_F(WorkspaceChrome, TheExportCenterSaysOnlyWhatItsExportsDid) {
    SnapshotSource source("earth-orbit");
    source.targets.uiState = &ui;
    SetToolWindowOpen(ui, ToolWindow_ExportCenter, true);
    ui.maximisedWindow = ToolWindow_ExportCenter;
    const char* center = "##workspace_window_11";
    const ImU32 red = ui::ToU32Color(ui::DangerColor(1.0f));
    const char* warp = "Time warp lowered to 64x of the 1024x chosen: the frames could not keep up.";
    SetStandingStatusLine(ui, StatusKind_Failure, warp);
    for (int i = 0; i < 3; ++i) Frame(source);
    Capture("export_center_warp_lowered.png");
    EXPECT_NE(SpelledInWindow("##tavrin_status_bar", red).find(fixtures::WithoutSpaces(warp)), std::string::npos)
        << "the warp's line is on the status line";
    EXPECT_EQ(SpelledInWindow(center, red), "") << "the warp's line is drawn as an export's failure";

    // An export that fails, by the executor's own road: said in the Export Center.
    ActionHostCallbacks host{};
    host.chooseFile = ChooseNoFile;
    ExportEphemeris(source.targets, host);
    const std::string failed = ui.exportOutcome;
    ASSERT_EQ(failed.rfind("Export failed: ", 0), 0u) << failed;
    EXPECT_EQ(std::string(ui.statusText), failed);
    for (int i = 0; i < 3; ++i) Frame(source);
    EXPECT_EQ(SpelledInWindow(center, red), fixtures::WithoutSpaces(failed));

    // The warp's line again on the status line: the Export Center still says the export's outcome.
    SetStandingStatusLine(ui, StatusKind_Failure, warp);
    for (int i = 0; i < 3; ++i) Frame(source);
    Capture("export_center_export_failed.png");
    EXPECT_EQ(SpelledInWindow(center, red), fixtures::WithoutSpaces(failed));
}

}  // namespace
