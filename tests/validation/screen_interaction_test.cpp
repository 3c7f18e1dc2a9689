// The Validation Center's frame driven without a window: the interface library runs headless (no
// renderer; its texture requests are simply marked done) and the test moves and clicks the mouse
// the way the engineer would.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <implot.h>

#include "tests/platform/program_stubs.h"
#include "tests/platform/scoped_environment.h"
#include "tests/ui/drawn_glyphs.h"
#include "tests/ui/menu_choice.h"
#include "ui/palette.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "validation/screen/check_case_page.h"
#include "validation/screen/result_widgets.h"
#include "validation/screen/start_page.h"
#include "validation/screen/validation_center.h"
#include "tests/validation/headless_center.h"
#include "platform/window_thread_mark.h"

using namespace tavrin::validation;
namespace ui = tavrin::ui;

namespace {

// The page headless, and a click as three frames.
class HeadlessUi : public tavrin::validation::testing::HeadlessCenter {
public:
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

namespace {

// The frames run until the screen has settled the web link it opened.
bool FramesUntilTheLinkIsSettled(HeadlessUi& headless, ValidationSession& session) {
    return tavrin::platform::testing::FramesUntil([&session] { return session.about.link == 0; },
                                                  [&] { headless.Frame(session, {5, 300}, false); });
}

// What the frame says of a page that did not open: the status line's caption and text, and the note
// left of the top bar's tabs, in the red made for the bar (cut with "…" when the bar is short of room).
struct SaidOfTheLink {
    std::string caption;
    std::string statusLine;
    std::string note;
};
SaidOfTheLink ReadSaidOfTheLink(HeadlessUi& headless, ValidationSession& session) {
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    const float regular = ui::FontScale(fonts.regular, 14.0f), dense = ui::FontScale(fonts.dense, 14.0f);
    tavrin::testing::BakeLetters(fonts.regular, regular);  // the letters baked before the frame read
    tavrin::testing::BakeLetters(fonts.dense, dense);
    headless.Frame(session, {5, 300}, false);
    for (int i = 0; i < 10 && !tavrin::testing::DrawnGlyphsAreCurrent(); ++i) headless.Frame(session, {5, 300}, false);
    const bool dark = ui::IsDarkTheme();
    const ImVec4 statusText = dark ? ImVec4(0.88f, 0.93f, 0.96f, 0.82f) : ImVec4(0.957f, 0.949f, 0.933f, 0.82f);
    return {tavrin::testing::SpelledGlyphs(ui::ToU32Color(ui::kGold), fonts.regular, regular),
            tavrin::testing::SpelledGlyphs(ui::ToU32Color(statusText), fonts.regular, regular),
            tavrin::testing::SpelledGlyphs(ui::ToU32Color(ui::StatusToneColorFor(4, 1.0f, !dark)), fonts.dense, dense)};
}

}  // namespace

// HOW TO READ THIS in the top bar clicked while the desktop's opener starts and then fails as xdg-open
// does when it finds no browser (status 4). The frames run on and nothing is said while it runs; the
// frame after it ended says which page did not open and why, beside the tab and on the status line.
TEST(ValidationScreenInteraction, AGuideThatDoesNotOpenIsSaidBesideItsTab) {
    HeadlessUi headless;
    ValidationSession session;
    InitValidationSession(session);
    tavrin::platform::testing::ScratchFolder folder("tavrin_validation_guide_fails");
    const std::filesystem::path release = folder.Path() / "release";
    tavrin::platform::testing::ScopedEnvironment environment;
    tavrin::platform::testing::ProgramStubs stubs(folder.Path(), environment);
    stubs.Add("xdg-open", "while [ ! -e '" + release.string() + "' ]; do sleep 0.01; done; exit 4");
    headless.Frame(session, {5, 300}, false);
    ImGuiWindow* frame = ImGui::FindWindowByName("##tavrin_screen_frame");
    ASSERT_NE(frame, nullptr);
    const ImGuiID tab = frame->GetID("##vc_bar_guide");
    ImVec2 at{-1.0f, -1.0f};
    for (float x = 1590.0f; x > 800.0f && at.x < 0.0f; x -= 8.0f) {
        headless.Frame(session, {x, 64.0f}, false);
        if (ImGui::GetCurrentContext()->HoveredId == tab) at = {x, 64.0f};
    }
    ASSERT_GE(at.x, 0.0f) << "HOW TO READ THIS was not found";
    headless.Click(session, at);
    ASSERT_TRUE(stubs.AwaitCall("xdg-open"));
    EXPECT_EQ(stubs.Call("xdg-open", 0), std::vector<std::string>{ValidationGuideLink()});
    headless.Frame(session, {5, 300}, false);
    headless.Frame(session, {5, 300}, false);
    EXPECT_EQ(session.linkMessage, "");
    EXPECT_NE(session.about.link, 0u) << "the opener is not watched";

    std::ofstream(release) << "go";
    ASSERT_TRUE(FramesUntilTheLinkIsSettled(headless, session));
    const std::string said =
        "The web page " + ValidationGuideLink() +
        " could not be opened: no web browser is set up to open it, or the browser could not start.";
    EXPECT_EQ(session.linkMessage, said);
    const SaidOfTheLink drawn = ReadSaidOfTheLink(headless, session);
    EXPECT_NE(drawn.caption.find("NOTOPENED"), std::string::npos) << drawn.caption;
    EXPECT_NE(drawn.statusLine.find(tavrin::testing::WithoutSpaces(said)), std::string::npos) << drawn.statusLine;
    ASSERT_GT(drawn.note.size(), 10u) << "nothing is said beside the tab";
    EXPECT_EQ(tavrin::testing::WithoutSpaces(said).rfind(drawn.note, 0), 0u) << drawn.note;
}

// The guide's other roads, when the desktop's opener cannot even start (no program on the search
// path): the Help menu's "Guide to the Validation Center" and the result page's "How to read this"
// link under its note. Each is said at once, beside HOW TO READ THIS and on the status line.
TEST(ValidationScreenInteraction, TheGuidesOtherRoadsSayWhenItDoesNotOpen) {
    HeadlessUi headless;
    struct Case {
        const char* name;
        bool withResults;
    };
    const Case kCases[] = {{"Help menu", false}, {"note card", true}};
    for (const Case& c : kCases) {
        ValidationSession session;
        InitValidationSession(session);
        if (c.withResults) {
            ASSERT_TRUE(ImportTleFile("data/tle/iss_25544.tle", session)) << session.status;
            ASSERT_TRUE(BenchmarkImportedTle(session)) << session.status;
        }
        const auto frameAt = [&](ImVec2 at, bool down) { headless.Frame(session, at, down); };
        tavrin::platform::testing::NoProgramsOnPath noPrograms("tavrin_validation_guide_roads");
        headless.Frame(session, {5, 300}, false);
        if (!c.withResults) {
            ASSERT_TRUE(tavrin::testing::ChooseMenuItem("Guide to the Validation Center", frameAt)) << c.name;
        } else {
            // The note card's link: down the card's left side, 20 px in, until it is hovered.
            const float width = 1600.0f - 64.0f;
            const float x = 1600.0f - 32.0f - NoteCardWidth(width) + 24.0f;
            bool clicked = false;
            for (float y = 300.0f; y < 900.0f && !clicked; y += 3.0f) {
                headless.Frame(session, {x, y}, false);
                ImGuiWindow* hovered = ImGui::GetCurrentContext()->HoveredWindow;
                if (hovered == nullptr || ImGui::GetCurrentContext()->HoveredId != hovered->GetID("##vc_note_guide"))
                    continue;
                headless.Click(session, {x, y});
                clicked = true;
            }
            ASSERT_TRUE(clicked) << c.name << ": the note card's link was not found";
        }
        ASSERT_TRUE(FramesUntilTheLinkIsSettled(headless, session)) << c.name;
        const std::string said =
            "The web page " + ValidationGuideLink() +
            " could not be opened: no web browser is set up to open it: xdg-open is not installed.";
        EXPECT_EQ(session.linkMessage, said) << c.name;
        const SaidOfTheLink drawn = ReadSaidOfTheLink(headless, session);
        EXPECT_NE(drawn.statusLine.find(tavrin::testing::WithoutSpaces(said)), std::string::npos)
            << c.name << ": " << drawn.statusLine;
        EXPECT_GT(drawn.note.size(), 10u) << c.name << ": nothing is said beside HOW TO READ THIS";
    }
}
