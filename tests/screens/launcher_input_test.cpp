// The launcher window driven by injected keys and clicks on a real GL context
// (Mesa under the test's X server): shortcuts, the navigation column, and the
// Recent Missions table opening an entry and removing a lost one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include "engine/core/text_field.h"
#include "files/saved_mission_state.h"
#include "files/scenario_file.h"
#include "files/session_file.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/templates.h"
#include "platform/folders.h"
#include "screens/launcher/launcher.h"
#include "screens/launcher/launcher_window.h"
#include "tests/platform/program_stubs.h"
#include "tests/platform/require_display.h"
#include "tests/platform/scoped_environment.h"
#include "tests/render/gl_test_context.h"
#include "tests/screens/launcher_gl_fixture.h"
#include "tests/screens/saved_session_file.h"
#include "tests/ui/drawn_glyphs.h"
#include "tests/ui/menu_choice.h"
#include "tests/window_thread/window_thread_watch.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/settings_file.h"
#include "ui/theme.h"

namespace {

using namespace tavrin::screens;
namespace mission = tavrin::mission;

using tavrin::screens::test::kHeight;
using tavrin::screens::test::kWidth;
using tavrin::screens::test::LauncherInput;

TEST_F(LauncherInput, ShortcutsChooseAndNavigate) {
    Frame();
    PressKeys(ImGuiKey_N, true);
    EXPECT_TRUE(result.openComposer);
    ReleaseKeys(ImGuiKey_N, true);
    EXPECT_FALSE(result.openComposer);  // a fresh result every frame

    PressKeys(ImGuiKey_F1, false);
    EXPECT_EQ(screen.currentPage, LauncherPage_Docs);
    ReleaseKeys(ImGuiKey_F1, false);

    // Ctrl+O opens the dialog inside the frame; the chosen scenario becomes the draft.
    mission::ScenarioDescription description;
    mission::InitScenarioDescription(description);
    std::strcpy(description.scenarioName, "Picked");
    char message[256] = {};
    ASSERT_GE(mission::AddCraft(description, *mission::FindCatalogEntry("earth"), message, sizeof message), 0);
    const std::filesystem::path& folder = home.Path();
    const std::string picked = (folder / "picked.json").string();
    chooser.Choose(picked);
    ASSERT_TRUE(tavrin::files::SaveScenario(description, picked.c_str(), message, sizeof message)) << message;
    PressKeys(ImGuiKey_O, true);
    FrameAfterTheRead();
    EXPECT_TRUE(result.openComposer);
    EXPECT_STREQ(result.draft.scenarioName, "Picked");
    EXPECT_EQ(state.entryCount, 1);
    ReleaseKeys(ImGuiKey_O, true);
}

// A chosen file that does not open leaves the launcher where it was and says why in its status line,
// on whatever page it is.
TEST_F(LauncherInput, ChosenFileThatDoesNotOpenIsSaid) {
    screen.currentPage = LauncherPage_Templates;
    const std::filesystem::path& folder = home.Path();
    const std::filesystem::path damaged = folder / "damaged.json";
    {
        std::FILE* file = std::fopen(damaged.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("{\"bodies\": [", file);
        std::fclose(file);
    }
    chooser.Choose(damaged.string());
    Frame();
    PressKeys(ImGuiKey_O, true);
    FrameAfterTheRead();
    EXPECT_FALSE(result.openComposer);
    EXPECT_EQ(state.entryCount, 0);
    ReleaseKeys(ImGuiKey_O, true);
    EXPECT_EQ(screen.notice.rfind("\"damaged.json\" could not be opened: ", 0), 0u) << screen.notice;
    SavePicture("test-launcher-input/not-opened.png");
}

// While a file is being read the window keeps drawing, says so in its status line, and takes no
// other file; the read lands in the frame after it is done.
TEST_F(LauncherInput, FramesRunWhileAFileIsRead) {
    screen.opening.reset(new tavrin::files::ScenarioReadWorker{});  // a read still out
    screen.opening->path = "/nowhere/Slow Mission.json";
    Frame();
    PressKeys(ImGuiKey_O, true);
    ReleaseKeys(ImGuiKey_O, true);
    EXPECT_FALSE(tavrin::platform::FileChooserUp(screen.chooser)) << "a chooser was asked while a file is read";
    EXPECT_FALSE(result.openComposer);
    ASSERT_TRUE(screen.opening);
    EXPECT_EQ(screen.opening->path, "/nowhere/Slow Mission.json");
    SavePicture("test-launcher-input/opening.png");
    {
        std::lock_guard<std::mutex> hold(screen.opening->lock);
        screen.opening->result.message = "It is not there.";
        screen.opening->done = true;
    }
    Frame();
    EXPECT_FALSE(screen.opening);
    EXPECT_EQ(screen.notice, "\"Slow Mission.json\" could not be opened: it is not there.");
}

// A new visit to the launcher starts without the notice of an earlier one.
TEST_F(LauncherInput, ANewVisitForgetsAnEarlierNotice) {
    screen.notice = "old.json could not be opened: gone";
    glfwSetWindowShouldClose(gl.window, GLFW_TRUE);  // the visit ends before its first frame
    const LauncherResult left = RunLauncher(gl.window, state, screen);
    glfwSetWindowShouldClose(gl.window, GLFW_FALSE);
    EXPECT_TRUE(screen.notice.empty()) << screen.notice;
    EXPECT_FALSE(left.openComposer);
}

// The report button's point on the preview card, found by sliding the mouse along its row (the row
// follows the card's text); (-1, -1) when it is not there. The steps are shorter than the button (36 px
// high, over 100 px wide), so no row of the search passes it by.
ImVec2 FindLastReportButton(const std::function<void()>& frame) {
    for (float y = 300.0f; y < 460.0f; y += 24.0f) {
        for (float x = 120.0f; x < kWidth; x += 32.0f) {
            ImGui::GetIO().AddMousePosEvent(x, y);
            frame();
            for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
                if (ImGui::GetCurrentContext()->HoveredId != 0 &&
                    ImGui::GetCurrentContext()->HoveredId == window->GetID("##last_report"))
                    return {x, y};
        }
    }
    return {-1.0f, -1.0f};
}

// A mission whose last report is written at `report`, and no program on the search path (set in
// `environment` to an empty folder under `home`): the desktop's opener cannot be started.
void AddReportWithNoOpener(LauncherState& state, const std::filesystem::path& report, const std::filesystem::path& home,
                           tavrin::platform::testing::ScopedEnvironment& environment) {
    std::ofstream(report) << "<html></html>\n";
    std::filesystem::create_directories(home / "no-programs");
    environment.Set("PATH", (home / "no-programs").string());
    AddRecentByKey(state, "earth-orbit", 100);
    tavrin::engine::core::CopyTextField(state.entries[0].reportPath, sizeof state.entries[0].reportPath,
                                        report.c_str());
}

// OPEN LAST REPORT says why when the report does not open: here the desktop's opener cannot be started
// (no program on the search path), clicked for real; and, by the same call, the report gone by then.
TEST_F(LauncherInput, AReportThatDoesNotOpenIsSaid) {
    const std::filesystem::path report = home.Path() / "mission_report.html";
    tavrin::platform::testing::ScopedEnvironment environment;
    AddReportWithNoOpener(state, report, home.Path(), environment);
    WaitForRecentFilesLook(state);  // the launcher's look at its entries' files, landed
    Frame();
    const ImVec2 button = FindLastReportButton([this] { Frame(); });
    ASSERT_GE(button.x, 0.0f) << "OPEN LAST REPORT was not found";
    Click(button);
    HandOffLanded();
    EXPECT_EQ(screen.notice,
              "The report \"mission_report.html\" could not be opened: the program \"xdg-open\" could not be started.");
    EXPECT_FALSE(result.resume || result.startTemplate || result.openComposer);

    std::filesystem::remove(report);
    WaitForRecentFilesLook(state);  // the launcher's next look sees it gone
    {
        const tavrin::platform::OwnCodeOnWindowThread mark;  // the button's own road
        OpenRecentReport(screen, report.c_str());
    }
    EXPECT_EQ(screen.notice, "The report \"mission_report.html\" could not be opened: the file is not there any more.");
}

// OPEN LAST REPORT clicked while the look at the report's file is still held by the disk: no look has
// said it is gone, so nothing says so; the click goes on to the desktop's hand-off, which says why the
// report did not open once the disk answers (here no opener on the search path).
TEST_F(LauncherInput, AReportClickedBeforeItsLookLandedIsHandedOn) {
    const std::filesystem::path folder = home.Path() / "reports";
    std::filesystem::create_directories(folder);
    const std::filesystem::path report = folder / "mission_report.html";
    tavrin::platform::testing::ScopedEnvironment environment;
    AddReportWithNoOpener(state, report, home.Path(), environment);
    const tavrin::testing::OpeningsLetGoAtEnd letGo;
    tavrin::testing::HoldOpeningsUnder(folder.c_str());
    Frame();
    const ImVec2 button = FindLastReportButton([this] { Frame(); });
    ASSERT_GE(button.x, 0.0f) << "OPEN LAST REPORT was not found";
    ASSERT_EQ(LookedAtRecentReport(report.c_str()), RecentFileLook_NotYet) << "the look at the report landed";
    Click(button);
    EXPECT_EQ(screen.notice, "") << "said before any look or hand-off answered";
    EXPECT_TRUE(screen.reportOpening) << "the click was not handed on to the desktop";

    tavrin::testing::HoldOpeningsUnder(nullptr);
    HandOffLanded();
    EXPECT_EQ(screen.notice,
              "The report \"mission_report.html\" could not be opened: the program \"xdg-open\" could not be started.");
}

// The desktop's opener starts, and then fails as xdg-open does when it finds no program for the file
// (status 4). The click's frame does not wait for it: the frames run on while it runs, and the frame
// after it ended says so, in plain words, on the status line, in the notice above the card.
TEST_F(LauncherInput, AnOpenerThatFailsAfterStartingIsSaid) {
    const std::filesystem::path report = home.Path() / "mission_report.html";
    std::ofstream(report) << "<html></html>\n";
    const std::filesystem::path release = home.Path() / "release";
    tavrin::platform::testing::ScopedEnvironment environment;
    tavrin::platform::testing::ProgramStubs stubs(home.Path(), environment);
    stubs.Add("xdg-open", "while [ ! -e '" + release.string() + "' ]; do sleep 0.01; done; exit 4");
    AddRecentByKey(state, "earth-orbit", 100);
    tavrin::engine::core::CopyTextField(state.entries[0].reportPath, sizeof state.entries[0].reportPath,
                                        report.c_str());
    WaitForRecentFilesLook(state);  // the launcher's look at its entries' files, landed
    Frame();
    const ImVec2 button = FindLastReportButton([this] { Frame(); });
    ASSERT_GE(button.x, 0.0f) << "OPEN LAST REPORT was not found";
    Click(button);
    ASSERT_TRUE(stubs.AwaitCall("xdg-open"));
    HandOffLanded();
    EXPECT_EQ(stubs.Call("xdg-open", 0), std::vector<std::string>{report.string()});
    // The opener is still running: frames go on, and nothing is said yet.
    Frame();
    Frame();
    EXPECT_TRUE(screen.notice.empty()) << screen.notice;
    ASSERT_TRUE(screen.reportOpener);

    std::ofstream(release) << "go";
    tavrin::platform::ChildProcessResult ending{};
    tavrin::platform::testing::WaitUntil(
        [&] { return tavrin::platform::DetachedChildEnded(screen.reportOpener.get(), ending); },
        tavrin::platform::testing::kHangSeconds);
    ASSERT_TRUE(tavrin::platform::DetachedChildEnded(screen.reportOpener.get(), ending));
    Frame();
    const char* kSaid = "The report \"mission_report.html\" could not be opened: no program is set up to open this kind of "
                        "file, or the program could not start.";
    EXPECT_EQ(screen.notice, kSaid);
    EXPECT_FALSE(screen.reportOpener);
    // Drawn: the status line under its caption, and the notice above the card in red. The letters it
    // looks for are baked first (the font atlas may grow and move them): the frame read is drawn after.
    Frame();
    const tavrin::ui::UiFontSet& fonts = tavrin::ui::GetUiFonts();
    tavrin::testing::BakeLetters(fonts.dense, tavrin::ui::FontScale(fonts.dense, 14.0f));
    tavrin::testing::BakeLetters(fonts.regular, tavrin::ui::FontScale(fonts.regular, 14.0f));
    Frame();
    for (int i = 0; i < 10 && !tavrin::testing::DrawnGlyphsAreCurrent(); ++i) Frame();
    const std::string danger = tavrin::testing::SpelledGlyphs(tavrin::ui::ToU32Color(tavrin::ui::DangerColor(1.0f)),
                                                              fonts.dense, tavrin::ui::FontScale(fonts.dense, 14.0f));
    EXPECT_NE(danger.find(tavrin::testing::WithoutSpaces(kSaid)), std::string::npos) << danger;
    const std::string gold = tavrin::testing::SpelledGlyphs(tavrin::ui::ToU32Color(tavrin::ui::kGold), fonts.regular,
                                                            tavrin::ui::FontScale(fonts.regular, 14.0f));
    EXPECT_NE(gold.find("NOTOPENED"), std::string::npos) << gold;
}

// The frames run until the launcher has settled the web links it opened (its Help menu's, its guides').
bool FramesUntilTheLinkIsSettled(LauncherScreenState& screen, const std::function<void()>& frame) {
    return tavrin::platform::testing::FramesUntil(
        [&screen] { return screen.about.link == 0 && screen.docsLink == 0; }, frame);
}

// Slides the mouse over the line [x0, x1) at y until the control `identifier` of the launcher's screen
// window answers; its point, or (-1, -1). The links looked for ("Copy the link") are wider than the
// 16 px steps.
ImVec2 FindOnLine(const char* identifier, float x0, float x1, float y, const std::function<void()>& frame) {
    for (float x = x0; x < x1; x += 16.0f) {
        ImGui::GetIO().AddMousePosEvent(x, y);
        frame();
        ImGuiWindow* hovered = ImGui::GetCurrentContext()->HoveredWindow;
        if (hovered != nullptr && ImGui::GetCurrentContext()->HoveredId == hovered->GetID(identifier)) return {x, y};
    }
    return {-1.0f, -1.0f};
}

// Where a launcher frame says a page did not open: its status line (the caption, then the sentence) and
// the page's own notice in red.
struct LinkNoticeGlyphs {
    std::string caption;
    std::string statusLine;
    std::string red;
};
LinkNoticeGlyphs ReadLinkNotice(const std::function<void()>& frame) {
    const tavrin::ui::UiFontSet& fonts = tavrin::ui::GetUiFonts();
    tavrin::testing::BakeLetters(fonts.dense, tavrin::ui::FontScale(fonts.dense, 14.0f));
    tavrin::testing::BakeLetters(fonts.regular, tavrin::ui::FontScale(fonts.regular, 14.0f));
    // A frame that bakes a letter of another size may still move the atlas under what it drew before.
    frame();
    for (int i = 0; i < 10 && !tavrin::testing::DrawnGlyphsAreCurrent(); ++i) frame();
    const float regular = tavrin::ui::FontScale(fonts.regular, 14.0f);
    const ImVec4 statusText(0.957f, 0.949f, 0.933f, 0.82f);  // the status line's text in the white theme
    return {tavrin::testing::SpelledGlyphs(tavrin::ui::ToU32Color(tavrin::ui::kGold), fonts.regular, regular),
            tavrin::testing::SpelledGlyphs(tavrin::ui::ToU32Color(statusText), fonts.regular, regular),
            tavrin::testing::SpelledGlyphs(tavrin::ui::ToU32Color(tavrin::ui::DangerColor(1.0f)), fonts.dense,
                                           tavrin::ui::FontScale(fonts.dense, 14.0f))};
}

// A guide tile of the Documentation page clicked for real while the desktop's opener starts, and then
// fails as xdg-open does when it finds no browser (status 4). The click's frame does not wait: the
// frames run on and nothing is said while it runs; the frame after it ended says which page did not
// open and why, in plain words, on the page above the guides, where it was clicked, with the link to
// copy; and nowhere else: not on the status line, not on another page.
TEST_F(LauncherInput, AGuideThatDoesNotOpenIsSaidWhereItWasClicked) {
    const std::filesystem::path release = home.Path() / "release";
    tavrin::platform::testing::ScopedEnvironment environment;
    tavrin::platform::testing::ProgramStubs stubs(home.Path(), environment);
    stubs.Add("xdg-open", "while [ ! -e '" + release.string() + "' ]; do sleep 0.01; done; exit 4");
    screen.currentPage = LauncherPage_Docs;
    Frame();
    ImVec2 tile{-1.0f, -1.0f};
    for (float y = 200.0f; y < kHeight && tile.x < 0.0f; y += 10.0f) {
        ImGui::GetIO().AddMousePosEvent(400.0f, y);
        Frame();
        ImGuiWindow* hovered = ImGui::GetCurrentContext()->HoveredWindow;
        if (hovered != nullptr && ImGui::GetCurrentContext()->HoveredId == hovered->GetID("##guide_first_orbit"))
            tile = {400.0f, y};
    }
    ASSERT_GE(tile.x, 0.0f) << "the first guide's tile was not found";
    Click(tile);
    ASSERT_TRUE(stubs.AwaitCall("xdg-open"));
    const std::string page = "https://tavrin.example.org/docs/tavrin-ovl/tutorials/first-orbit/";
    EXPECT_EQ(stubs.Call("xdg-open", 0), std::vector<std::string>{page});
    Frame();
    Frame();
    EXPECT_TRUE(screen.docsLinkNotice.sentence.empty()) << screen.docsLinkNotice.sentence;
    EXPECT_NE(screen.docsLink, 0u) << "the opener is not watched";

    std::ofstream(release) << "go";
    ASSERT_TRUE(FramesUntilTheLinkIsSettled(screen, [this] { Frame(); }));
    const std::string said = "The web page " + page +
                             " could not be opened: no web browser is set up to open it, or the browser could not "
                             "start.";
    EXPECT_EQ(screen.docsLinkNotice.sentence, said);
    EXPECT_TRUE(screen.notice.empty()) << screen.notice;
    const LinkNoticeGlyphs drawn = ReadLinkNotice([this] { Frame(); });
    EXPECT_EQ(drawn.caption.find("NOTOPENED"), std::string::npos) << drawn.caption;
    EXPECT_NE(drawn.caption.find("READY"), std::string::npos) << drawn.caption;
    EXPECT_EQ(drawn.statusLine.find("xdg-open"), std::string::npos) << drawn.statusLine;
    EXPECT_EQ(drawn.statusLine.find("browser"), std::string::npos) << drawn.statusLine;
    EXPECT_NE(drawn.red.find(tavrin::testing::WithoutSpaces(said)), std::string::npos) << drawn.red;
    EXPECT_EQ(screen.currentPage, LauncherPage_Docs);
    SavePicture("test-launcher-input/guide-not-opened.png");

    // The link, offered under the sentence, goes to the clipboard for a browser the engineer starts.
    ImVec2 copy{-1.0f, -1.0f};
    for (float y = 150.0f; y < 400.0f && copy.x < 0.0f; y += 6.0f)
        copy = FindOnLine("##docs_copy_link", 304.0f, 420.0f, y, [this] { Frame(); });
    ASSERT_GE(copy.x, 0.0f) << "the link is not offered to copy";
    ImGui::SetClipboardText("");
    Click(copy);
    EXPECT_STREQ(ImGui::GetClipboardText(), page.c_str());
    EXPECT_TRUE(screen.docsLinkNotice.copied);

    // Said where it was clicked alone: Recent Missions says nothing of it.
    screen.currentPage = LauncherPage_Recent;
    const LinkNoticeGlyphs elsewhere = ReadLinkNotice([this] { Frame(); });
    EXPECT_EQ(elsewhere.red.find("browser"), std::string::npos) << elsewhere.red;
    EXPECT_EQ(elsewhere.statusLine.find("browser"), std::string::npos) << elsewhere.statusLine;
}

// The Help menu's pages chosen for real from the launcher's menu bar when the desktop's opener cannot
// even start (no program on the search path): said at once, in plain words, on the status line, naming
// the page, with the link to copy there; and not on the Documentation page, as if a guide had failed.
TEST_F(LauncherInput, AHelpMenuPageThatDoesNotOpenIsSaid) {
    tavrin::platform::testing::NoProgramsOnPath noPrograms("tavrin_help_link_fails");
    struct Case {
        const char* item;
        const char* page;
    };
    const Case kCases[] = {
        {"User Guide", "https://tavrin.example.org/docs/tavrin-ovl/"},
        {"Send Feedback", "https://tavrin.example.org/support/?topic=feedback&version=0.1.1-alpha"},
    };
    const auto frameAt = [this](ImVec2 at, bool down) {
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        ImGui::GetIO().AddMouseButtonEvent(0, down);
        Frame();
    };
    screen.currentPage = LauncherPage_Docs;
    for (const Case& c : kCases) {
        ASSERT_TRUE(tavrin::testing::ChooseMenuItem(c.item, frameAt)) << c.item << " was not found in the menus";
        ASSERT_TRUE(FramesUntilTheLinkIsSettled(screen, [this] { Frame(); })) << c.item;
        const std::string said = std::string("The web page ") + c.page +
                                 " could not be opened: no web browser is set up to open it: xdg-open is not "
                                 "installed.";
        EXPECT_EQ(screen.menuLinkNotice.sentence, said) << c.item;
        EXPECT_TRUE(screen.docsLinkNotice.sentence.empty()) << c.item << ": " << screen.docsLinkNotice.sentence;
        const LinkNoticeGlyphs drawn = ReadLinkNotice([this] { Frame(); });
        EXPECT_NE(drawn.caption.find("NOTOPENED"), std::string::npos) << c.item << ": " << drawn.caption;
        // The line holds the sentence whole, or cut with its whole in the tooltip over it.
        std::string shown = drawn.statusLine;
        if (shown.find(tavrin::testing::WithoutSpaces(said)) == std::string::npos) {
            ImGui::GetIO().AddMousePosEvent(400.0f, kHeight - 14.0f);
            Frame();
            Frame();
            shown = tavrin::testing::SpelledTooltip();
        }
        EXPECT_NE(shown.find(tavrin::testing::WithoutSpaces(said)), std::string::npos) << c.item << ": " << shown;
        EXPECT_EQ(drawn.red.find("xdg-open"), std::string::npos) << c.item << ": said on the Documentation page";
        // The link is offered to copy at the status line's right end.
        const ImVec2 copy =
            FindOnLine("##status_copy_link", kWidth - 200.0f, kWidth, kHeight - 14.0f, [this] { Frame(); });
        ASSERT_GE(copy.x, 0.0f) << c.item << ": the link is not offered to copy";
        Click(copy);
        EXPECT_STREQ(ImGui::GetClipboardText(), c.page) << c.item;
    }
    SavePicture("test-launcher-input/help-page-not-opened.png");
}

// Help > User Guide chosen for real while a folder of the search path does not answer (a home on a server
// that went away, ~/.local/bin first on PATH): the opener's start waits beside the frame, never on the
// window's thread, and the launcher draws frame after frame meanwhile, the page not yet settled. Once the
// folder answers, the opener (a stand-in that finds no browser) starts, and its ending is said as ever.
TEST_F(LauncherInput, TheUserGuideWithASearchPathFolderHeldLeavesTheLauncherDrawing) {
    tavrin::platform::testing::ScratchFolder folder("tavrin_help_link_held");
    tavrin::platform::testing::ScopedEnvironment environment;
    tavrin::platform::testing::ProgramStubs stubs(folder.Path(), environment);
    stubs.Add("xdg-open", "exit 4");
    const tavrin::testing::OpeningsLetGoAtEnd letGo;
    tavrin::testing::HoldOpeningsUnder((folder.Path() / "bin").c_str());
    const auto frameAt = [this](ImVec2 at, bool down) {
        ImGui::GetIO().AddMousePosEvent(at.x, at.y);
        ImGui::GetIO().AddMouseButtonEvent(0, down);
        Frame();
    };
    screen.currentPage = LauncherPage_Docs;
    ASSERT_TRUE(tavrin::testing::ChooseMenuItem("User Guide", frameAt)) << "User Guide was not found in the menus";
    ASSERT_TRUE(tavrin::platform::testing::WaitUntil(
        [] { return tavrin::testing::OpeningsHeldNow() >= 1 || tavrin::testing::WindowThreadMetHeldOpening(); },
        tavrin::platform::testing::kHangSeconds))
        << "the opener's start never reached the search path";
    ASSERT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "the window's thread looked up the opener";
    const int framesBefore = ImGui::GetFrameCount();
    for (int frame = 0; frame < 30; ++frame) Frame();
    EXPECT_EQ(ImGui::GetFrameCount(), framesBefore + 30);
    EXPECT_NE(screen.about.link, 0u) << "settled while its opener could not start";
    EXPECT_FALSE(stubs.WasCalled("xdg-open"));
    SavePicture("test-launcher-input/help-page-held.png");

    tavrin::testing::HoldOpeningsUnder(nullptr);
    ASSERT_TRUE(FramesUntilTheLinkIsSettled(screen, [this] { Frame(); }));
    EXPECT_TRUE(stubs.WasCalled("xdg-open"));
    EXPECT_EQ(screen.menuLinkNotice.sentence,
              "The web page https://tavrin.example.org/docs/tavrin-ovl/ could not be opened: no web browser is set up "
              "to open it, or the browser could not start.");
    const LinkNoticeGlyphs drawn = ReadLinkNotice([this] { Frame(); });
    EXPECT_NE(drawn.caption.find("NOTOPENED"), std::string::npos) << drawn.caption;
}

// A launcher notice belongs to its moment, clicked for real: a file that does not open, then a TLE
// import that fails, then the file again, then a visit elsewhere. Each failure stands alone on the
// status line while it is the newest (the older one never over it) and on its own page; what the
// import said is gone after the next action and after a visit to another screen.
TEST_F(LauncherInput, ANoticeIsSaidUntilTheNextAction) {
    // A folder of this process's own: another copy of the test writing the same file meanwhile would
    // change what its first open says.
    const std::filesystem::path& folder = home.Path();
    const std::filesystem::path damaged = folder / "damaged-moment.json";
    std::ofstream(damaged) << "{\"bodies\": [";
    const std::filesystem::path noTle = folder / "shopping.tle";
    std::ofstream(noTle) << "Milk\nBread\n";
    const auto openDamaged = [&] {
        chooser.Choose(damaged.string());
        PressKeys(ImGuiKey_O, true);
        FrameAfterTheRead();
        ReleaseKeys(ImGuiKey_O, true);
    };
    const auto importNoTle = [&] {
        chooser.Choose(noTle.string());
        const ImVec2 button = FindTopBarButton("##bar_import_tle");
        ASSERT_GE(button.x, 0.0f) << "IMPORT A TLE was not found";
        Click(button);
        FrameAfterTheTleRead();
    };
    const auto onPage = [&](int32_t page) {
        screen.currentPage = page;
        return ReadLinkNotice([this] { Frame(); });
    };
    const std::string notImported =
        tavrin::testing::WithoutSpaces("No TLE was found. A TLE is two lines, the first starting with \"1 \"");

    openDamaged();
    const std::string notOpened = tavrin::testing::WithoutSpaces(screen.notice);
    ASSERT_EQ(screen.notice.rfind("\"damaged-moment.json\" could not be opened: ", 0), 0u) << screen.notice;
    LinkNoticeGlyphs drawn = onPage(LauncherPage_Recent);
    EXPECT_NE(drawn.caption.find("NOTOPENED"), std::string::npos) << drawn.caption;
    EXPECT_NE(drawn.statusLine.find(notOpened), std::string::npos) << drawn.statusLine;

    // The import fails: it is the news, on the status line and the satellite card; the file's sentence
    // is said nowhere any more.
    importNoTle();
    EXPECT_FALSE(result.openComposer);
    EXPECT_EQ(screen.currentPage, LauncherPage_Welcome);
    EXPECT_TRUE(screen.notice.empty()) << screen.notice;
    for (const int32_t page : {LauncherPage_Welcome, LauncherPage_Recent}) {
        drawn = onPage(page);
        EXPECT_NE(drawn.caption.find("NOTIMPORTED"), std::string::npos) << page << ": " << drawn.caption;
        EXPECT_EQ(drawn.caption.find("NOTOPENED"), std::string::npos) << page << ": " << drawn.caption;
        EXPECT_NE(drawn.statusLine.find(notImported), std::string::npos) << page << ": " << drawn.statusLine;
        EXPECT_EQ(drawn.statusLine.find(notOpened), std::string::npos) << page << ": the older notice stands";
        EXPECT_EQ(drawn.red.find(notOpened), std::string::npos) << page << ": the older notice stands";
    }
    SavePicture("test-launcher-input/not-imported-after-not-opened.png");

    // The next action (the file again) fails: NOT OPENED is the news; what the import said is gone, from
    // the status line and from the satellite card.
    openDamaged();
    for (const int32_t page : {LauncherPage_Welcome, LauncherPage_Recent}) {
        drawn = onPage(page);
        EXPECT_NE(drawn.caption.find("NOTOPENED"), std::string::npos) << page << ": " << drawn.caption;
        EXPECT_EQ(drawn.caption.find("NOTIMPORTED"), std::string::npos) << page << ": " << drawn.caption;
        EXPECT_NE(drawn.statusLine.find(notOpened), std::string::npos) << page << ": " << drawn.statusLine;
        EXPECT_EQ(drawn.red.find(notImported), std::string::npos) << page << ": the import's notice stays";
    }

    // The import fails again, and the engineer goes to another screen and comes back: nothing of it.
    importNoTle();
    ASSERT_TRUE(screen.tleImportFailed);
    BeginLauncherVisit(screen);
    drawn = onPage(LauncherPage_Welcome);
    EXPECT_NE(drawn.caption.find("READY"), std::string::npos) << drawn.caption;
    EXPECT_EQ(drawn.red.find(notImported), std::string::npos) << drawn.red;
    EXPECT_EQ(drawn.statusLine.find(notImported), std::string::npos) << drawn.statusLine;
}

// A report recorded for the entry that has moved since: the button stays off, and its tooltip says the
// report moved, where it was, instead of saying none was ever written.
TEST_F(LauncherInput, AReportThatMovedIsSaidAsMoved) {
    const std::filesystem::path report = home.Path() / "mission_report.html";
    AddRecentByKey(state, "earth-orbit", 100);
    tavrin::engine::core::CopyTextField(state.entries[0].reportPath, sizeof state.entries[0].reportPath,
                                        report.c_str());
    WaitForRecentFilesLook(state);  // the launcher's look at its entries' files, landed
    const std::string moved = "The last report is no longer at \"" + report.string() +
                              "\". It was moved or deleted; File > Export in the workspace writes a new one.";
    EXPECT_EQ(LastReportMissingNote(state.entries[0]), moved);
    RecentMission never{};
    std::strcpy(never.key, "earth-orbit");
    EXPECT_EQ(LastReportMissingNote(never),
              "No report has been written from this mission yet. File > Export in the workspace writes one.");

    // Hovered, the button shows it: a tooltip of as many letters as the sentence has. Tooltips at once:
    // injected frames carry no real time for the hover delay to pass.
    ImGui::GetStyle().HoverFlagsForTooltipMouse = ImGuiHoveredFlags_AllowWhenDisabled;
    Frame();
    const size_t letters = tavrin::testing::WithoutSpaces(moved).size();
    const ImVec2 button = FindLastReportButton([this] { Frame(); });
    ASSERT_GE(button.x, 0.0f) << "OPEN LAST REPORT was not found";
    // From where the button first answers the mouse, along its row as a pointer would go on: at its very
    // edge the button may answer without its tooltip.
    bool shown = false;
    for (float x = button.x; x < kWidth && !shown; x += 16.0f) {
        ImGui::GetIO().AddMousePosEvent(x, button.y);
        Frame();
        Frame();
        for (ImGuiWindow* open : ImGui::GetCurrentContext()->Windows)
            if ((open->Flags & ImGuiWindowFlags_Tooltip) && open->Active &&
                tavrin::testing::DrawnGlyphs(open->DrawList).size() == letters)
                shown = true;
    }
    EXPECT_TRUE(shown) << "no tooltip said the report moved";
}

// The card's times as drawn (in gold, in the mono face), spelled once `frame` has drawn the launcher
// with their letters baked.
std::string CardTimesDrawn(const std::function<void()>& frame) {
    frame();
    const tavrin::ui::UiFontSet& fonts = tavrin::ui::GetUiFonts();
    tavrin::testing::BakeLetters(fonts.mono, tavrin::ui::FontScale(fonts.mono, 12.0f));
    frame();
    for (int i = 0; i < 10 && !tavrin::testing::DrawnGlyphsAreCurrent(); ++i) frame();
    return tavrin::testing::SpelledGlyphs(tavrin::ui::ToU32Color(tavrin::ui::kGold), fonts.mono,
                                          tavrin::ui::FontScale(fonts.mono, 12.0f));
}

// The card after a save at T+00:15:51, CONTINUE, and a Discard & Exit at T+21:07:36: it names the saved
// state's time, the one CONTINUE resumes, and says the later leave without saving beside it.
TEST_F(LauncherInput, TheCardNamesTheSavedStateAndALaterLeaveWithoutSaving) {
    const std::filesystem::path session = home.Path() / "earth-orbit.session.json";
    ASSERT_NO_FATAL_FAILURE(tavrin::screens::test::WriteSessionSavedAt(session, 951.0));
    AddRecentByKey(state, "earth-orbit", 100);
    RecentMission& entry = state.entries[0];
    tavrin::engine::core::CopyTextField(entry.sessionPath, sizeof entry.sessionPath, session.c_str());
    entry.asLeftValid = 1;
    entry.asLeft.elapsedSeconds = 76056.0;
    entry.stateTimeKnown = 1;
    entry.stateElapsedSeconds = 951.0;
    WaitForRecentFilesLook(state);  // the launcher's look at its entries' files, landed
    const std::string gold = CardTimesDrawn([&] { Frame(); });
    const tavrin::ui::UiFontSet& fonts = tavrin::ui::GetUiFonts();
    EXPECT_NE(gold.find("SAVEDATT+00:15:51"), std::string::npos) << gold;
    EXPECT_NE(gold.find("LEFTUNSAVEDATT+21:07:36"), std::string::npos) << gold;
    // The later time only once, after "LEFT UNSAVED AT": never named as the saved one.
    EXPECT_EQ(gold.find("T+21:07:36"), gold.rfind("T+21:07:36")) << gold;
    EXPECT_EQ(gold.find("SAVEDATT+21:07:36"), gold.find("LEFTUNSAVEDATT+21:07:36") + 6) << gold;
    // Read where they lie, not in the order drawn: the saved time's line, and under it, clear of it, the
    // leave without saving's line; neither printed over the other.
    std::vector<tavrin::testing::SpelledLine> lines;
    for (const tavrin::testing::SpelledLine& line : tavrin::testing::SpelledGlyphLines(
             tavrin::ui::ToU32Color(tavrin::ui::kGold), fonts.mono, tavrin::ui::FontScale(fonts.mono, 12.0f)))
        if (line.text.find("SAVEDAT") != std::string::npos) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << "the card's two times do not lie on two lines of their own";
    EXPECT_EQ(lines[0].text, "SAVEDATT+00:15:51");
    EXPECT_EQ(lines[1].text, "LEFTUNSAVEDATT+21:07:36");
    EXPECT_GE(lines[1].y0, lines[0].y1) << "the later leave is drawn over the saved time";
    SavePicture("test-launcher-card/saved_and_left_unsaved.png");
}

// The Welcome card says where continuing its mission stands before anything is clicked: the saved
// state being looked for (its button, CONTINUE MISSION, then waits for the look), there, or found gone,
// said in a sentence, the button then offering the fresh start by its name.
TEST_F(LauncherInput, TheContinueCardSaysWhatItsButtonDoesBeforeItIsClicked) {
    const std::filesystem::path folder = home.Path() / "missions";
    std::filesystem::create_directories(folder);
    const tavrin::testing::OpeningsLetGoAtEnd letGo;
    struct Case {
        const char* name;
        bool there;          // the saved state is there
        bool looked;         // the look at it has landed (else the disk holds it)
        const char* muted;   // what the card's muted line says of it; null: nothing
        const char* warning; // what it says as a warning; null: nothing
        const char* label;   // the button
    };
    const Case cases[] = {
        {"being looked for", true, false, "Checkingthesavedmission", nullptr, "CONTINUEMISSION"},
        {"there", true, true, nullptr, nullptr, "CONTINUEMISSION"},
        {"found gone", false, true, nullptr, "Itssavedstatecannotbeopened:RUNAGAINstartsitfromthebeginning.",
         "RUNAGAIN"},
    };
    const tavrin::ui::UiFontSet& fonts = tavrin::ui::GetUiFonts();
    const float dense = tavrin::ui::FontScale(fonts.dense, 14.0f), bold = tavrin::ui::FontScale(fonts.bold, 12.0f);
    for (const Case& c : cases) {
        const std::filesystem::path session = folder / "earth-orbit.session.json";
        std::filesystem::remove(session);
        if (c.there) {
            ASSERT_NO_FATAL_FAILURE(tavrin::screens::test::WriteSessionSavedAt(session, 951.0));
        }
        UnregisterLauncherSettings();
        InitLauncherState(state);
        RegisterLauncherSettings(state);
        AddRecentByKey(state, "earth-orbit", 100);
        tavrin::engine::core::CopyTextField(state.entries[0].sessionPath, sizeof state.entries[0].sessionPath,
                                            session.c_str());
        if (c.looked) WaitForRecentFilesLook(state);
        tavrin::testing::HoldOpeningsUnder(c.looked ? nullptr : folder.c_str());
        screen.currentPage = LauncherPage_Welcome;
        Frame();
        tavrin::testing::BakeLetters(fonts.dense, dense);
        tavrin::testing::BakeLetters(fonts.bold, bold);
        for (int i = 0; i < 10 && (i == 0 || !tavrin::testing::DrawnGlyphsAreCurrent()); ++i) Frame();
        const std::string muted = tavrin::testing::SpelledGlyphs(
            tavrin::ui::ToU32Color(tavrin::ui::GetKitColor(tavrin::ui::KitColor_MutedText)), fonts.dense, dense);
        const std::string warned =
            tavrin::testing::SpelledGlyphs(tavrin::ui::ToU32Color(tavrin::ui::DangerColor(1.0f)), fonts.dense, dense);
        EXPECT_EQ(muted.find("Checkingthesavedmission") != std::string::npos, c.muted != nullptr) << c.name << ": " << muted;
        EXPECT_EQ(c.warning ? warned.find(c.warning) != std::string::npos : warned.empty(), true) << c.name << ": " << warned;
        bool labelled = false;
        for (const tavrin::testing::SpelledLine& line : tavrin::testing::SpelledGlyphLines(
                 tavrin::ui::ToU32Color(tavrin::ui::ButtonColorsFor(0).text), fonts.bold, bold))
            labelled = labelled || line.text == c.label;
        EXPECT_TRUE(labelled) << c.name << ": no button reads " << c.label;
        tavrin::testing::HoldOpeningsUnder(nullptr);
    }
}

// While the settings file that lists the recent missions is still being read (the disk holds it), the
// Welcome card and the Recent Missions page say it is being read, never that it could not be.
TEST_F(LauncherInput, WhileTheSettingsAreReadThePagesSaySo) {
    const std::filesystem::path config = home.Path() / "config";
    std::filesystem::create_directories(config);
    std::ofstream(config / "tavrin_workspace.ini") << "";
    // However the test ends, the disk answers and the read is waited for: this process writes no settings
    // file after the test.
    struct SettingsFileLetGo {
        ~SettingsFileLetGo() {
            tavrin::testing::HoldOpeningsUnder(nullptr);
            tavrin::ui::UseSettingsFile("");
        }
    };
    tavrin::testing::HoldOpeningsUnder(config.c_str());
    const SettingsFileLetGo letGo;
    {
        const tavrin::platform::OwnCodeOnWindowThread mark;  // the program's start
        tavrin::ui::StartSettingsFile((config / "tavrin_workspace.ini").string());
    }
    ASSERT_TRUE(tavrin::ui::SettingsFileBeingRead());
    const tavrin::ui::UiFontSet& fonts = tavrin::ui::GetUiFonts();
    const float bold = tavrin::ui::FontScale(fonts.bold, 16.0f);
    for (const int32_t page : {LauncherPage_Welcome, LauncherPage_Recent}) {
        screen.currentPage = page;
        Frame();
        tavrin::testing::BakeLetters(fonts.bold, bold);
        for (int i = 0; i < 10 && (i == 0 || !tavrin::testing::DrawnGlyphsAreCurrent()); ++i) Frame();
        const std::string titles = tavrin::testing::SpelledGlyphs(
            tavrin::ui::ToU32Color(tavrin::ui::GetKitColor(tavrin::ui::KitColor_StrongText)), fonts.bold, bold);
        EXPECT_NE(titles.find("Readingyourrecentmissions"), std::string::npos) << page << ": " << titles;
        EXPECT_EQ(titles.find("notreadyet"), std::string::npos) << page << ": " << titles;
    }
}

// A mission named twice in the settings file: the newer copy saved a state of its own (at T+00:05:00), the
// older one kept where it was left with the time of another saved state. Read at start-up, the card shows
// the one entry, named by the time its own saved state holds: neither the older copy's saved time, nor
// where the older copy was left, is said of the newer's saved state.
TEST_F(LauncherInput, AFoldedEntryNamesNoOlderCopysSavedTimeAgainstAnotherState) {
    const std::filesystem::path newer = home.Path() / "newer.session.json", older = home.Path() / "older.session.json";
    ASSERT_NO_FATAL_FAILURE(tavrin::screens::test::WriteSessionSavedAt(newer, 300.0));
    ASSERT_NO_FATAL_FAILURE(tavrin::screens::test::WriteSessionSavedAt(older, 951.0));
    const std::string text = std::string("[") + kRecentSettingsType + "][Recent]\n" +
                             "Mission=200|1|earth-orbit\nState=" + newer.string() + "\n" +
                             "Mission=100|1|earth-orbit\nState=" + older.string() + "\n" +
                             "AsLeft=1|2460000.5|76056|1|0|0|0|0|0|951\n\n";
    ImGui::LoadIniSettingsFromMemory(text.c_str(), text.size());
    ASSERT_EQ(state.entryCount, 1);
    WaitForRecentFilesLook(state);  // the launcher's look at its entries' files, landed
    const std::string gold = CardTimesDrawn([&] { Frame(); });
    EXPECT_NE(gold.find("SAVEDATT+00:05:00"), std::string::npos) << gold;
    EXPECT_EQ(gold.find("00:15:51"), std::string::npos) << gold;
    EXPECT_EQ(gold.find("21:07:36"), std::string::npos) << gold;
}

// The top bar's IMPORT A TLE... clicked for real on a file of five satellites: the two it can place go
// to the Composer, and the satellite card says of each of the other three why it was left out (two too
// far from the mission's start, one with a drag term outside its range), naming it with its epoch.
TEST_F(LauncherInput, ATleImportSaysWhatItLeavesOut) {
    chooser.Choose(std::string(TAVRIN_SOURCE_DIR) + "/tests/tle/satellites_far_and_extreme_drag.tle");
    Frame();
    const ImVec2 button = FindTopBarButton("##bar_import_tle");
    ASSERT_GE(button.x, 0.0f) << "IMPORT A TLE was not found";
    Click(button);
    FrameAfterTheTleRead();
    EXPECT_TRUE(result.openComposer);
    EXPECT_EQ(mission::CountSpacecraft(result.draft), 2);
    const std::string& notice = screen.tleImportNotice;
    const char* const leftOut[] = {
        "The mission starts 100.0 days before the epoch of the TLE \"OBJECT B\" (2024-04-10 12:00:00)",
        "The mission starts 65.0 days after the epoch of the TLE \"OBJECT C\" (2023-10-28 12:00:00)",
        "The TLE \"OBJECT D\" (2024-01-03 12:00:00)'s \"tleDragAreaOverMassM2PerKg\" is 12741473241.20519",
    };
    size_t after = 0;
    for (const char* sentence : leftOut) {
        const size_t at = notice.find(sentence, after);
        EXPECT_NE(at, std::string::npos) << sentence << " in: " << notice;
        if (at != std::string::npos) after = at;
    }
    EXPECT_EQ(screen.currentPage, LauncherPage_Welcome);
    for (int frame = 0; frame < 4; ++frame) Frame();
    // On the card the whole notice is there, scrolled in the room above its button, not run under it.
    const ImGuiWindow* shown = nullptr;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (std::strstr(window->Name, "##tle_import_notice") != nullptr) shown = window;
    ASSERT_NE(shown, nullptr);
    const float whole = tavrin::ui::MeasureWrappedText(notice.c_str(), shown->ContentRegionRect.GetWidth(),
                                                       tavrin::ui::GetUiFonts().dense, 14.0f, 1.35f);
    EXPECT_GT(shown->ContentSize.y, whole - 14.0f * 1.35f);  // down to the last line's own height
    EXPECT_LT(shown->Size.y, whole);
    EXPECT_GT(shown->ScrollMax.y, 0.0f);
    SavePicture("test-launcher-input/tle-notes.png");
}

TEST_F(LauncherInput, NavigationRowsSwitchPages) {
    Frame();
    // The rows start below the column's heading, its wrapped note and a divider; one every 64 px.
    const float note = tavrin::ui::MeasureWrappedText(
        "Begin with a scenario, open an existing mission, or learn the workspace.", 240,
        tavrin::ui::GetUiFonts().dense, 12.0f, 1.35f);
    const float firstRow = 90 + 16 + 16 * 1.35f + 12 + note + 12 + 13;
    Click({120, firstRow + 2 * 64 + 26});
    EXPECT_EQ(screen.currentPage, LauncherPage_Templates);
    Click({120, firstRow + 26});
    EXPECT_EQ(screen.currentPage, LauncherPage_Welcome);
}

TEST_F(LauncherInput, RecentTableOpensAndRemoves) {
    const auto& templates = mission::ScenarioTemplates();
    AddRecentByKey(state, "earth-moon", 300);
    AddRecentByPath(state, "/nowhere/lost.json", "Lost", "", 1, 200);
    AddRecentByKey(state, "earth-orbit", 100);
    WaitForRecentFilesLook(state);  // the launcher's look at its entries' files, landed
    Frame();
    // Page heading, the preview card (208 + 28), the "EARLIER" label: the table's rows
    // start 34 px under its header, 52 px each.
    const float rowsTop = 90 + 112 + 236 + 21.6f + 8 + 34;
    Click({700, rowsTop + 26});  // the lost file: a click removes it
    ASSERT_EQ(state.entryCount, 2);
    EXPECT_STREQ(state.entries[1].key, "earth-moon");
    EXPECT_FALSE(result.startTemplate);

    Click({700, rowsTop + 26});  // now the Earth-Moon template: a click starts it
    EXPECT_TRUE(result.startTemplate);
    EXPECT_EQ(result.templateIndex, FindTemplatePosition("earth-moon"));
    EXPECT_LT(result.templateIndex, templates.size());
}

// Each row of the older missions' table says what its mission is and what a click on it does, as the
// look at its files found them: a saved state gone is said, and the built-in mission it belonged to is
// offered to run again (a scenario of the engineer's is opened as before); a file gone is removed.
TEST_F(LauncherInput, ARowSaysWhatItsClickDoes) {
    const std::filesystem::path folder = home.Path() / "missions";
    std::filesystem::create_directories(folder);
    const std::filesystem::path there = folder / "there.session.json", gone = folder / "gone.session.json";
    const std::filesystem::path scenario = folder / "relay.json", lost = folder / "lost.json";
    std::ofstream(there) << "{}\n";
    std::ofstream(scenario) << "{}\n";
    struct Case {
        const char* name;
        const std::filesystem::path* scenario;  // null: the built-in Earth Orbit
        const std::filesystem::path* session;   // null: no saved state
        const char* kind;                       // the line under the title, spelled without spaces
        const char* action;
    };
    const Case cases[] = {
        {"a built-in mission", nullptr, nullptr, "Built-intemplate", "Open"},
        {"a built-in mission, its saved state there", nullptr, &there, "Built-intemplate", "Open"},
        {"a built-in mission, its saved state gone", nullptr, &gone, "Savedstatecannotbeopened", "Runagain"},
        {"a scenario", &scenario, nullptr, "Yourscenario", "Open"},
        {"a scenario, its saved state gone", &scenario, &gone, "Savedstatecannotbeopened", "Open"},
        {"a scenario file gone", &lost, nullptr, "Filenotfound", "Remove"},
    };
    const tavrin::ui::UiFontSet& fonts = tavrin::ui::GetUiFonts();
    const float dense = tavrin::ui::FontScale(fonts.dense, 12.0f), bold = tavrin::ui::FontScale(fonts.bold, 14.0f);
    // The first row of the table, under the preview card of the newest mission.
    const float rowsTop = 90 + 112 + 236 + 21.6f + 8 + 34;
    const auto inFirstRow = [&](const ImVec4& colour, ImFont* font, float size) {
        std::string spelled;
        for (const tavrin::testing::SpelledLine& line :
             tavrin::testing::SpelledGlyphLines(tavrin::ui::ToU32Color(colour), font, size))
            if (line.y0 >= rowsTop && line.y0 < rowsTop + 52) spelled += line.text;
        return spelled;
    };
    for (const Case& c : cases) {
        UnregisterLauncherSettings();
        InitLauncherState(state);
        RegisterLauncherSettings(state);
        if (c.scenario != nullptr) AddRecentByPath(state, c.scenario->c_str(), "Relay", "", 1, 100);
        else AddRecentByKey(state, "earth-orbit", 100);
        if (c.session != nullptr)
            tavrin::engine::core::CopyTextField(state.entries[0].sessionPath, sizeof state.entries[0].sessionPath,
                                                c.session->c_str());
        AddRecentByKey(state, "conjunction-demo", 200);  // the newest, on the card above the table
        WaitForRecentFilesLook(state);  // the launcher's look at its entries' files, landed
        Frame();
        tavrin::testing::BakeLetters(fonts.dense, dense);
        tavrin::testing::BakeLetters(fonts.bold, bold);
        for (int i = 0; i < 10 && (i == 0 || !tavrin::testing::DrawnGlyphsAreCurrent()); ++i) Frame();
        const std::string kind =
            inFirstRow(tavrin::ui::GetKitColor(tavrin::ui::KitColor_MutedText), fonts.dense, dense) +
            inFirstRow(tavrin::ui::DangerColor(1.0f), fonts.dense, dense);
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(inFirstRow(tavrin::ui::GetKitColor(tavrin::ui::KitColor_LinkGold), fonts.bold, bold), c.action)
            << c.name;
    }
}

// A template entry, newest in `state`, with a saved state of its own in `folder` (made when missing).
void AddSavedTemplate(LauncherState& state, const std::filesystem::path& folder, const char* key, int64_t time) {
    std::filesystem::create_directories(folder);
    const std::string session = (folder / (std::string(key) + ".session.json")).string();
    tavrin::files::SavedMissionState saved;
    tavrin::files::InitSavedMissionState(saved);
    saved.catalogId = key;
    std::ofstream(session, std::ios::binary) << tavrin::files::BuildSessionText(saved);
    AddRecentByKey(state, key, time);
    tavrin::engine::core::CopyTextField(state.entries[0].sessionPath, sizeof state.entries[0].sessionPath,
                                        session.c_str());
}

// Before the look at the entries' files has landed (the disk holds it), a row is neither removed as
// lost nor started afresh by a click: the file of a scenario's row is read, which tells; the click on
// a mission with a saved state waits for the look and then takes the mission up, the file's read let go
// (the newest click is the one wanted). Once the look has found a file gone, its row's click removes it.
TEST_F(LauncherInput, ARowNotLookedAtYetIsNeitherRemovedNorStartedAfresh) {
    const std::filesystem::path folder = home.Path() / "missions";
    AddSavedTemplate(state, folder, "earth-moon", 300);
    AddRecentByPath(state, (folder / "lost.json").c_str(), "Lost", "", 1, 200);
    AddRecentByKey(state, "earth-orbit", 100);
    const tavrin::testing::OpeningsLetGoAtEnd letGo;
    tavrin::testing::HoldOpeningsUnder(folder.c_str());
    Frame();
    const float rowsTop = 90 + 112 + 236 + 21.6f + 8 + 34;
    Click({700, rowsTop + 26});  // the lost file, not looked at yet
    EXPECT_EQ(state.entryCount, 3) << "a row was removed as lost before the look at its file landed";
    EXPECT_TRUE(screen.opening) << "the scenario's own read was not started";
    Click({700, rowsTop + 52 + 26});  // Earth-Moon, saved with its state
    EXPECT_FALSE(result.startTemplate) << "the mission started afresh before the look at its saved state landed";
    ASSERT_TRUE(screen.continueHeld);
    EXPECT_STREQ(screen.continueHeld->key, "earth-moon");
    EXPECT_FALSE(screen.opening) << "the file clicked before stayed on its way beside the mission clicked after it";

    tavrin::testing::HoldOpeningsUnder(nullptr);
    {
        const tavrin::platform::OwnCodeOnWindowThread mark;  // the frames' part, as they take it
        FinishRecentMissionOpen(screen, state, result);
    }
    EXPECT_TRUE(result.resume);
    ASSERT_TRUE(result.saved);
    EXPECT_EQ(result.saved->state.catalogId, "earth-moon");
    Frame();
    EXPECT_EQ(screen.notice, "") << "the file let go still said something";
    Click({700, rowsTop + 26});
    EXPECT_EQ(state.entryCount, 2) << "the row of a file the look found gone was not removed";
}

// A scenario file whose read the disk holds, then CONTINUE MISSION clicked on another mission: the file
// is let go (the newest click is the one wanted), and the status line says what is opened now, never
// the file; the mission is taken up once the disk answers.
TEST_F(LauncherInput, TheStatusLineSaysWhatOpensNeverAFileLetGo) {
    const std::filesystem::path folder = home.Path() / "held";
    AddSavedTemplate(state, folder, "earth-orbit", 300);
    WaitForRecentFilesLook(state);  // its saved state seen there
    const tavrin::testing::OpeningsLetGoAtEnd letGo;
    tavrin::testing::HoldOpeningsUnder(folder.c_str());
    StartScenarioOpen(screen, (folder / "hang test.json").string());
    LinkNoticeGlyphs drawn = ReadLinkNotice([this] { Frame(); });
    EXPECT_NE(drawn.caption.find("OPENING"), std::string::npos) << drawn.caption;
    EXPECT_NE(drawn.statusLine.find("hangtest.json"), std::string::npos) << drawn.statusLine;

    OpenRecentMission(screen, state.entries[0], result);  // CONTINUE MISSION, as its click calls it
    EXPECT_FALSE(screen.opening) << "the file stayed on its way beside the mission clicked after it";
    ASSERT_TRUE(screen.resuming);
    drawn = ReadLinkNotice([this] { Frame(); });
    EXPECT_NE(drawn.caption.find("OPENING"), std::string::npos) << drawn.caption;
    EXPECT_NE(drawn.statusLine.find("EarthOrbit"), std::string::npos) << drawn.statusLine;
    EXPECT_EQ(drawn.statusLine.find("hangtest.json"), std::string::npos) << drawn.statusLine;

    tavrin::testing::HoldOpeningsUnder(nullptr);
    {
        const tavrin::platform::OwnCodeOnWindowThread mark;  // the frames' part, as they take it
        FinishRecentMissionOpen(screen, state, result);
    }
    EXPECT_TRUE(result.resume);
    EXPECT_FALSE(result.openComposer);
    EXPECT_EQ(screen.notice, "");
}

TEST_F(LauncherInput, RowMenuRemovesAnAvailableEntry) {
    AddRecentByKey(state, "earth-moon", 300);
    AddRecentByKey(state, "earth-orbit", 200);
    AddRecentByKey(state, "conjunction-demo", 100);
    WaitForRecentFilesLook(state);  // the launcher's look at its entries' files, landed
    Frame();
    const float rowsTop = 90 + 112 + 236 + 21.6f + 8 + 34;
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(700, rowsTop + 52 + 26);  // the second older row: Earth-Moon
    Frame();
    io.AddMouseButtonEvent(1, true);
    Frame();
    io.AddMouseButtonEvent(1, false);
    Frame();
    ImGuiContext& context = *ImGui::GetCurrentContext();
    ASSERT_EQ(context.OpenPopupStack.Size, 1);
    Frame();  // the menu window takes its size
    const ImGuiWindow* menu = context.OpenPopupStack[0].Window;
    ASSERT_NE(menu, nullptr);
    Click({menu->Pos.x + menu->Size.x / 2, menu->Pos.y + menu->Size.y / 2});
    EXPECT_FALSE(result.startTemplate);  // removed, not opened
    ASSERT_EQ(state.entryCount, 2);
    EXPECT_STREQ(state.entries[0].key, "conjunction-demo");
    EXPECT_STREQ(state.entries[1].key, "earth-orbit");
}

// Every page in the dark theme, read back and written beside the build for a look.
TEST_F(LauncherInput, DarkThemePages) {
    tavrin::ui::DarkThemeEnabled = 1;
    tavrin::ui::ApplyTheme();
    AddRecentByKey(state, "earth-orbit", 1765000000);
    const char* const names[LauncherPage_Count] = {"welcome", "recent", "templates", "docs"};
    for (int32_t page = 0; page < LauncherPage_Count; ++page) {
        screen.currentPage = page;
        for (int frame = 0; frame < 4; ++frame) Frame();  // the globe is built on its third request
        const std::vector<unsigned char> pixels =
            SavePicture(std::string("test-launcher-input/dark-") + names[page] + ".png");
        // Dark theme: the top bar and the navigation column are near black.
        const unsigned char* bar = tavrin::render::testing::PixelAt(pixels, kWidth, kHeight, 1000, 45);
        const unsigned char* column = tavrin::render::testing::PixelAt(pixels, kWidth, kHeight, 200, 600);
        EXPECT_LT(bar[0], 20) << names[page];
        EXPECT_LT(column[0], 20) << names[page];
    }
}

}  // namespace

namespace tavrin::screens::test {
namespace {

// Every page of the launcher drawn on a home of its own, the strict mode watching its frames: no page
// asks the disk on the window's thread, and merely looking at them makes no documents folder. The Recent
// Missions page names the Scenarios folder once its name has been found beside the frame.
TEST_F(LauncherInput, LookingAtEveryPageMakesNoDocumentsFolder) {
    for (int32_t page = 0; page < LauncherPage_Count; ++page) {
        screen.currentPage = page;
        for (int frame = 0; frame < 3; ++frame) Frame();
    }
    std::filesystem::path known;
    // The name is found on a thread of its own: the test may wait for it, the frames never do.
    const std::filesystem::path documents = tavrin::platform::DocumentsFolderName(nullptr);
    ASSERT_TRUE(tavrin::platform::KnownDocumentsFolder(tavrin::platform::kScenariosFolder, known));
    EXPECT_EQ(known, documents / tavrin::platform::kScenariosFolder);
    EXPECT_NE(SavedMissionsNote().find(known.string()), std::string::npos) << SavedMissionsNote();
    screen.currentPage = LauncherPage_Recent;
    Frame();
    // (The launcher's pictures may be cached beside the frame meanwhile: a save, into its own folder.)
    EXPECT_FALSE(std::filesystem::exists(home.Path() / "Documents")) << "looking at the pages made a folder";
}

}  // namespace
}  // namespace tavrin::screens::test

// The card names its saved state by the time the session file holds, read beside the frame: while the
// read is on its way it says so; a file CONTINUE's read refuses is said as such; where the mission was
// left, or a later flight, is said only from the settings' line of that very state, and no later flight
// where the start found the last save not landed (the settings' save that writes it was held with it).
TEST_F(LauncherInput, TheCardNamesTheTimeItsSessionHoldsAndOnlyWhatItCanVouchFor) {
    const std::filesystem::path folder = home.Path() / "sessions";
    std::filesystem::create_directories(folder);
    const std::filesystem::path session = folder / "earth-orbit.session.json";
    const tavrin::testing::OpeningsLetGoAtEnd letGo;
    struct Case {
        const char* name;
        double sessionSeconds;  // < 0: a file CONTINUE's read refuses
        bool held;              // the disk holds the look
        double lineSeconds;     // the settings' line's saved time
        double leftSeconds;     // where the mission was left, by the settings' line; 0: not left since
        double laterSeconds;    // a later flight left unsaved, by the settings' line; 0: none
        bool notLanded;         // the start found the last save not landed
        const char* captions;   // the card's gold lines, each ended by '|'
        const char* warning;    // the card's warning line, as far as drawn; "" for none
    };
    const Case cases[] = {
        {"the line of this state, flown on", 951, false, 951, 76056, 0, false,
         "SAVEDATT+00:15:51|LEFTUNSAVEDATT+21:07:36|", ""},
        {"the line of this state, a later flight", 951, false, 951, 951, 5, false,
         "SAVEDATT+00:15:51|LATERFLIGHTLEFTUNSAVEDATT+00:00:05|", ""},
        {"the same, the last save not landed", 951, false, 951, 951, 5, true, "SAVEDATT+00:15:51|",
         "Itslastsavedidnotland:CONTINUEopensthestatesavedatT+00:15:51."},
        {"the line of an older state (a kill past the save)", 951, false, 7, 12, 0, false, "SAVEDATT+00:15:51|", ""},
        {"a session CONTINUE refuses", -1, false, 951, 951, 0, false, "SAVEDSTATECANNOTBETAKENUP|",
         "ThesavedstatewaswrittenbyadifferentversionofTavrinandcannotbetakenup"},
        {"its read on its way", 951, true, 7, 951, 0, false, "READINGTHESAVEDSTATE|", ""},
    };
    const tavrin::ui::UiFontSet& fonts = tavrin::ui::GetUiFonts();
    const float dense = tavrin::ui::FontScale(fonts.dense, 14.0f), mono = tavrin::ui::FontScale(fonts.mono, 12.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(session);
        if (c.sessionSeconds >= 0) {
            ASSERT_NO_FATAL_FAILURE(tavrin::screens::test::WriteSessionSavedAt(session, c.sessionSeconds));
        } else {
            std::ofstream(session) << "{}\n";
        }
        UnregisterLauncherSettings();
        InitLauncherState(state);
        RegisterLauncherSettings(state);
        AddRecentByKey(state, "earth-orbit", 100);
        RecentMission& entry = state.entries[0];
        tavrin::engine::core::CopyTextField(entry.sessionPath, sizeof entry.sessionPath, session.c_str());
        entry.stateTimeKnown = 1;
        entry.stateElapsedSeconds = c.lineSeconds;
        entry.asLeftValid = 1;
        entry.asLeft.elapsedSeconds = c.leftSeconds;
        entry.laterFlightLeft = c.laterSeconds > 0 ? 1 : 0;
        entry.laterFlightElapsedSeconds = c.laterSeconds;
        if (c.notLanded) NoteRecentSaveNotLanded(session.string(), false);
        if (!c.held) WaitForRecentFilesLook(state);
        tavrin::testing::HoldOpeningsUnder(c.held ? folder.c_str() : nullptr);
        screen.currentPage = LauncherPage_Recent;
        Frame();
        tavrin::testing::BakeLetters(fonts.dense, dense);
        tavrin::testing::BakeLetters(fonts.mono, mono);
        for (int i = 0; i < 10 && (i == 0 || !tavrin::testing::DrawnGlyphsAreCurrent()); ++i) Frame();
        std::string captions;
        for (const tavrin::testing::SpelledLine& line :
             tavrin::testing::SpelledGlyphLines(tavrin::ui::ToU32Color(tavrin::ui::kGold), fonts.mono, mono))
            captions += line.text + "|";
        const std::string warned =
            tavrin::testing::SpelledGlyphs(tavrin::ui::ToU32Color(tavrin::ui::DangerColor(1.0f)), fonts.dense, dense);
        // Exactly these: no leave nor later flight beyond what the row's line vouches for.
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(c.warning[0] != '\0' ? warned.find(c.warning) != std::string::npos : warned.empty(), true) << warned;
        tavrin::testing::HoldOpeningsUnder(nullptr);
        ForgetRecentSaveNotLanded(entry.sessionPath);
    }
}
