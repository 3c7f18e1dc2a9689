// The Validation Center's frame driven without a window: the interface library runs headless (no
// renderer; its texture requests are simply marked done) and the test moves and clicks the mouse
// the way the engineer would.
#include <gtest/gtest.h>

#include <imgui.h>
#include <implot.h>

#include "tests/ui/drawn_glyphs.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "validation/screen/check_case_page.h"
#include "validation/screen/result_widgets.h"
#include "validation/screen/start_page.h"
#include "validation/screen/validation_center.h"

using namespace tavrin::validation;
namespace ui = tavrin::ui;

namespace {

// One headless context for the test: the interface fonts, a 1600 x 900 display.
class HeadlessUi {
public:
    HeadlessUi() {
        ImGui::CreateContext();
        ImPlot::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.ConfigInputTrickleEventQueue = false;  // a move and a press in one frame act together
        io.DisplaySize = {1600.0f, 900.0f};
        // As the OpenGL 3 back end does: textures by request, draw lists past 65,536 vertices.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures | ImGuiBackendFlags_RendererHasVtxOffset;
        ui::LoadFonts();
    }
    ~HeadlessUi() {
        ImPlot::DestroyContext();
        ImGui::DestroyContext();
    }
    // One frame of the screen with the mouse at `mouse`, its left button as given.
    bool Frame(ValidationSession& session, ImVec2 mouse, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60.0f;
        io.AddMousePosEvent(mouse.x, mouse.y);
        io.AddMouseButtonEvent(0, down);
        ImGui::NewFrame();
        const bool leave = DrawValidationPage(nullptr, session);
        ImGui::Render();
        // No renderer: every texture request counts as carried out.
        for (ImTextureData* texture : ImGui::GetPlatformIO().Textures)
            if (texture->Status != ImTextureStatus_OK && texture->Status != ImTextureStatus_Destroyed)
                texture->SetStatus(texture->Status == ImTextureStatus_WantDestroy ? ImTextureStatus_Destroyed
                                                                                  : ImTextureStatus_OK);
        return leave;
    }
    // The mouse moved over a point, pressed and released there, as three frames.
    bool Click(ValidationSession& session, ImVec2 at) {
        Frame(session, at, false);
        Frame(session, at, true);
        return Frame(session, at, false);
    }
};

float TabWidth(const char* label) {
    ImVec2 size;
    ui::MeasureText(size, label, ui::GetUiFonts().mono, 12.0f);
    return size.x + 28.0f;
}

}  // namespace

TEST(ValidationScreenInteraction, CheckCaseTabRunsTheCaseInTheSameFrame) {
    HeadlessUi headless;
    ValidationSession session;
    InitValidationSession(session);
    ASSERT_TRUE(ImportTleFile("data/tle/iss_25544.tle", session)) << session.status;
    ASSERT_TRUE(BenchmarkImportedTle(session)) << session.status;
    session.page = 0;
    headless.Frame(session, {5, 5}, false);  // lays the fonts out
    EXPECT_EQ(session.page, 0);

    // Tabs from x = 32, 8 px apart, on the row 20 px below the content top (y = 90).
    ImGui::NewFrame();
    const float x = 32.0f + TabWidth("BENCHMARK VS SGP4") + 8.0f + TabWidth("FORWARD PREDICTION") + 8.0f +
                    TabWidth("VALIDATION VISUALISATION") + 8.0f;
    ImGui::EndFrame();
    const ImVec2 checkCaseTab = {x + 10.0f, 110.0f + 15.0f};
    EXPECT_FALSE(headless.Click(session, checkCaseTab));
    EXPECT_TRUE(session.checkCaseOk) << session.checkCase.error;
    EXPECT_EQ(session.page, 3);

    // The disabled forward tab ignores a click.
    const ImVec2 forwardTab = {32.0f + TabWidth("BENCHMARK VS SGP4") + 18.0f, 125.0f};
    headless.Click(session, forwardTab);
    EXPECT_EQ(session.page, 3);

    // Escape in the top bar means back to the launcher.
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, true);
    EXPECT_TRUE(headless.Frame(session, {5, 300}, false));
    ImGui::GetIO().AddKeyEvent(ImGuiKey_Escape, false);
    headless.Frame(session, {5, 300}, false);
}

TEST(ValidationScreenInteraction, SampleCardRunsTheBenchmarkAndShowsItNext) {
    HeadlessUi headless;
    ValidationSession session;
    InitValidationSession(session);
    session.page = 3;  // kept from an earlier visit; corrected once the benchmark is ready
    headless.Frame(session, {5, 5}, false);
    EXPECT_FALSE(ValidationHasResults(session));
    // The ISS card's button: the fourth card, 20 px in from its left and bottom edges. The cards start
    // under the heading and its wrapped sentence.
    const float width = 1600.0f - 64.0f;
    const float cardWidth = (width - 72.0f) * 0.25f;
    ImGui::NewFrame();
    const float sentence = ui::MeasureWrappedText(
        "Import a satellite's TLE. Tavrin flies it for 72 hours and shows, metre by metre, how far it ends up from "
        "SGP4, the standard everyone uses.",
        820.0f, ui::GetUiFonts().dense, 14.0f, 1.35f);
    ImGui::EndFrame();
    const float cardTop = 90.0f + 36.0f + ui::ScaledLineHeight(28.0f) + 8.0f + sentence + 16.0f;
    const float cardHeight = StartCardHeight(cardTop, 900.0f - 28.0f);
    const ImVec2 button = {32.0f + 3.0f * (cardWidth + 24.0f) + cardWidth * 0.5f, cardTop + cardHeight - 20.0f - 18.0f};
    headless.Click(session, button);
    ASSERT_TRUE(session.benchmarkOk) << session.status;
    EXPECT_EQ(session.page, 0);
    EXPECT_EQ(session.objectName, "iss_25544");
    headless.Frame(session, {5, 5}, false);
    EXPECT_EQ(session.page, 0);
}

// At the narrowest window the program allows (1180 px, the page 32 px in from each side), every text
// of the NASA check-case table fits its column, so none is cut and none runs into its neighbour.
TEST(ValidationScreenInteraction, CheckCaseTableFitsItsColumnsAtTheNarrowestWindow) {
    HeadlessUi headless;
    ValidationSession session;
    session.checkCase.ok = true;
    session.checkCase.agrees = true;
    // The seven quantities as the committed NASA files give them.
    session.checkCase.quantities = {
        {"Altitude", "m", 3097.071, 0.0, 0.0, "sim 04", 0.000854, 1.30, true},
        {"Position, Earth-fixed X", "m", 6381230.0, 0.0, 0.0, "sim 05", 0.00405, 1.30, true},
        {"Position, Earth-fixed Y (east)", "m", 6865.939, 0.0, 0.0, "sim 05", 0.00531, 1.50, true},
        {"Speed east over the ground", "m/s", 186.1556, 0.0, 0.0, "sim 04", 0.000044, 0.060, true},
        {"Speed down", "m/s", 55.3968, 0.0, 0.0, "sim 04", 0.000033, 0.0506, true},
        {"Longitude", "deg", 0.0616479, 0.0, 0.0, "sim 04", 9.62e-9, 1.35e-5, true},
        {"Air density", "kg/m3", 0.90021, 0.0, 0.0, "sim 04", 1.27e-6, 0.00106, false},
    };
    const CheckCasePageModel model = MakeCheckCasePageModel(session);
    const float tableWidth = ResultTableWidth(1180.0f - 64.0f);
    const std::vector<float> widest = WidestTableTexts(model.table, ui::GetUiFonts().mono, 12.0f);
    const std::vector<float> edges = TableColumnEdges(0.0f, tableWidth, model.table.weights, widest);
    // The quantity's name is wider than its share of the table by weight alone.
    EXPECT_GT(widest[0], TableColumnX(0.0f, tableWidth, model.table.weights, 1) - kTableColumnGap - 16.0f);
    for (size_t c = 0; c < widest.size(); ++c)
        EXPECT_LE(widest[c], TableCellRoom(edges, c)) << model.table.headers[c];
}

// The start page at the three window sizes the program is tried at, before any import and after a
// history: no text of the step cards, their badges ("NEEDS STEP 01", "NEEDS A TLE HISTORY"), buttons
// and the NASA panel prints over another. At 1180 x 660 the cards' bodies wrap to four lines, which
// the clamped card height once had no room for.
TEST(ValidationScreenInteraction, StartPageTextsKeepApartAtEveryWindowSize) {
    HeadlessUi headless;
    struct Case { float width, height; int32_t importKind; };
    const Case cases[] = {{1180, 660, ImportKind_None}, {1180, 660, ImportKind_History}, {1280, 720, ImportKind_None},
                          {1920, 1080, ImportKind_None}, {1920, 1080, ImportKind_SingleTle}};
    for (const Case& c : cases) {
        ValidationSession session;
        InitValidationSession(session);
        session.importKind = c.importKind;
        ImGui::GetIO().DisplaySize = {c.width, c.height};
        for (int i = 0; i < 2; ++i) headless.Frame(session, {5, 5}, false);
        ASSERT_FALSE(ValidationHasResults(session));
        // Everything below the page's heading sentence (which ends above y 220).
        std::vector<tavrin::testing::DrawnGlyph> glyphs;
        for (const tavrin::testing::DrawnGlyph& g : tavrin::testing::DrawnGlyphs())
            if (g.y0 > 220.0f && g.y1 < c.height - 30.0f) glyphs.push_back(g);
        ASSERT_GT(glyphs.size(), 300u) << c.width;
        int32_t meetings = 0;
        for (size_t i = 0; i < glyphs.size(); ++i)
            for (size_t j = i + 1; j < glyphs.size(); ++j) {
                const tavrin::testing::DrawnGlyph& a = glyphs[i];
                const tavrin::testing::DrawnGlyph& b = glyphs[j];
                if (a.colour == b.colour) continue;  // letters of one text may touch
                const bool meet = a.x0 + 1.0f < b.x1 && b.x0 + 1.0f < a.x1 && a.y0 + 1.0f < b.y1 && b.y0 + 1.0f < a.y1;
                if (meet && meetings++ < 3)
                    ADD_FAILURE() << c.width << " x " << c.height << ": texts meet at (" << a.x0 << ", " << a.y0
                                  << ") and (" << b.x0 << ", " << b.y0 << ")";
            }
        EXPECT_EQ(meetings, 0) << c.width << " x " << c.height << " import kind " << c.importKind;
    }
}
