#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "tests/platform/program_stubs.h"
#include "tests/window_thread/on_window_thread.h"
#include "tests/window_thread/window_thread_watch.h"
#include "ui/dev_switches.h"
#include "ui/export_names.h"
#include "ui/web_links.h"

using namespace tavrin::ui;
using tavrin::testing::OnWindowThread;

namespace {

std::tm NewYearNoon() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_hour = 12;
    return t;
}

TEST(ExportNames, ProposedFileNames) {
    struct Case { const char* name; uint32_t kind; const char* title; const char* file; const char* folder; };
    const Case kCases[] = {
        {"telemetry", 1, "Moon Flyby #2", "Moon_Flyby__2_20260101_120000.csv", "Telemetry"},
        {"HTML report", 2, "Moon Flyby #2", "Moon_Flyby__2_20260101_120000_report.html", "Reports"},
        {"ephemeris", 5, "Moon Flyby #2", "Moon_Flyby__2_20260101_120000.oem", "Telemetry"},
        {"closest approach", 3, "Moon Flyby #2", "Moon_Flyby__2_20260101_120000_closest_approach.csv", "Reports"},
        {"PDF", 4, "Moon Flyby #2", "Moon_Flyby__2_20260101_120000_report.pdf", "Reports"},
        {"picture", 6, "Moon Flyby #2", "Moon_Flyby__2_20260101_120000.png", "Pictures"},
        {"no title", 1, nullptr, "mission_20260101_120000.csv", "Telemetry"},
        {"empty title", 1, "", "mission_20260101_120000.csv", "Telemetry"},
        {"two-byte character gives two underscores", 1, "Caf\xC3\xA9", "Caf___20260101_120000.csv", "Telemetry"},
        {"kind 9 is treated as kind 3", 9, "X", "X_20260101_120000_closest_approach.csv", "Reports"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(DefaultExportFileName(c.kind, c.title, NewYearNoon()), c.file) << c.name;
        EXPECT_STREQ(ExportKindInfoFor(c.kind).folder, c.folder) << c.name;
    }
    EXPECT_STREQ(ExportKindInfoFor(9).dialogTitle, "Export Closest Approach");
    EXPECT_STREQ(ExportKindInfoFor(0).dialogTitle, "Save Scenario");
    EXPECT_STREQ(ExportKindInfoFor(6).filterDescription, "PNG Image (*.png)");
}

TEST(ExportNames, LongTitlesKeepSixtyThreeBytes) {
    const std::string title(80, 'a');
    EXPECT_EQ(SafeExportName(title.c_str()), std::string(63, 'a'));
}

TEST(WebLinks, OnlyHttpsLinksOpen) {
    struct Case { const char* link; bool ok; };
    const Case kCases[] = {
        {"https://example.org/", true}, {"https://", true},          {"http://example.org/", false},
        {" https://example.org", false}, {"HTTPS://example.org", false}, {"file:///etc/passwd", false},
        {"https:/", false},             {nullptr, false},
    };
    for (const Case& c : kCases) EXPECT_EQ(IsHttpsLink(c.link), c.ok) << (c.link ? c.link : "(null)");
}

TEST(WebLinks, VersionQuery) {
    struct Case { const char* link; const char* version; const char* result; };
    const Case kCases[] = {
        {"https://x/support/?topic=support", "0.1.1-alpha", "https://x/support/?topic=support&version=0.1.1-alpha"},
        {"https://x/docs/", "0.1.1-alpha", "https://x/docs/?version=0.1.1-alpha"},
        {"https://x/", "1 2+3", "https://x/?version=1%202%2B3"},
        {"https://x/", "", "https://x/"},
        {"https://x/", nullptr, "https://x/"},
        {nullptr, "v_1", "?version=v_1"},
        {"https://x/", "\xC3\xA9", "https://x/?version=%C3%A9"},
    };
    for (const Case& c : kCases) EXPECT_EQ(AppendVersionQuery(c.link, c.version), c.result);
}

// How a link handed to the desktop's opener is settled, one opener (a stand-in xdg-open) per case: a
// link that is no https:// one is refused without running anything; an opener that ends with status 0
// opened it and leaves nothing to say; one that fails says so with the link; an opener that cannot start
// is said when its start lands. A second link under the same ticket replaces the first. Each link is
// opened as a frame opens it, under the strict mode: the opener is started, and not by the window's thread.
TEST(WebLinks, AnOpenedLinkIsSettledByHowItsOpenerEnded) {
    struct Case {
        const char* name;
        const char* link;
        const char* opener;  // the stand-in's shell body; null: no program on the search path
        bool handed;         // handed on to be started
        bool started;
        const char* said;
    };
    const Case kCases[] = {
        {"not https", "http://tavrin.example.org/", "exit 0", false, false,
         "The web page http://tavrin.example.org/ could not be opened: only https:// links are opened."},
        {"opened", "https://tavrin.example.org/docs/", "exit 0", true, true, ""},
        {"a program the opener needs is missing", "https://tavrin.example.org/docs/", "exit 3", true, true,
         "The web page https://tavrin.example.org/docs/ could not be opened: a program the desktop needs to open web "
         "pages is not installed."},
        {"no browser set up", "https://tavrin.example.org/docs/", "exit 4", true, true,
         "The web page https://tavrin.example.org/docs/ could not be opened: no web browser is set up to open it, or "
         "the browser could not start."},
        {"no opener", "https://tavrin.example.org/docs/", nullptr, true, false,
         "The web page https://tavrin.example.org/docs/ could not be opened: no web browser is set up to open it: "
         "xdg-open is not installed."},
    };
    for (const Case& c : kCases) {
        tavrin::platform::testing::ScratchFolder folder("tavrin_web_link_case");
        tavrin::platform::testing::ScopedEnvironment environment;
        tavrin::platform::testing::ProgramStubs stubs(folder.Path(), environment);
        if (c.opener != nullptr) stubs.Add("xdg-open", c.opener);
        else environment.Set("PATH", (folder.Path() / "calls").string());  // a folder of no programs
        WebLinkTicket ticket = 0;
        EXPECT_EQ(OnWindowThread([&] { return OpenWebLink(c.link, ticket); }), c.handed) << c.name;
        ASSERT_NE(ticket, 0u) << c.name;
        std::string sentence = "earlier";
        EXPECT_TRUE(tavrin::platform::testing::FramesUntil(
            [&] { return OnWindowThread([&] { return TakeWebLinkEnd(ticket, sentence); }); }, [] {}))
            << c.name;
        EXPECT_EQ(ticket, 0u) << c.name;
        EXPECT_EQ(sentence, c.said) << c.name;
        EXPECT_EQ(stubs.WasCalled("xdg-open"), c.started) << c.name;
        EXPECT_FALSE(TakeWebLinkEnd(ticket, sentence)) << c.name << ": settled twice";
    }

    // Two links under one ticket: the second is the one heard of.
    tavrin::platform::testing::ScratchFolder folder("tavrin_web_link_twice");
    tavrin::platform::testing::ScopedEnvironment environment;
    tavrin::platform::testing::ProgramStubs stubs(folder.Path(), environment);
    stubs.Add("xdg-open", "exit 5");
    WebLinkTicket ticket = 0;
    OpenWebLink("ftp://first/", ticket);
    OpenWebLink("https://tavrin.example.org/second/", ticket);
    std::string sentence;
    ASSERT_TRUE(tavrin::platform::testing::FramesUntil([&] { return TakeWebLinkEnd(ticket, sentence); }, [] {}));
    EXPECT_EQ(sentence,
              "The web page https://tavrin.example.org/second/ could not be opened: the program \"xdg-open\" ended with exit "
              "status 5.");
    EXPECT_FALSE(TakeWebLinkEnd(ticket, sentence));
}

// A link opened while a folder of the search path does not answer (a home on a server that went away,
// ~/.local/bin first on PATH): the opener's start waits beside the frame, and the frames go on meanwhile,
// the link not yet settled; the window's thread never meets the held folder. Once the folder answers the
// opener starts and the link is settled.
TEST(WebLinks, AnOpenerLookedUpInAHeldFolderLeavesTheFramesGoing) {
    tavrin::platform::testing::ScratchFolder folder("tavrin_web_link_held");
    tavrin::platform::testing::ScopedEnvironment environment;
    tavrin::platform::testing::ProgramStubs stubs(folder.Path(), environment);
    stubs.Add("xdg-open", "exit 0");
    const tavrin::testing::OpeningsLetGoAtEnd letGo;
    tavrin::testing::HoldOpeningsUnder((folder.Path() / "bin").c_str());
    WebLinkTicket ticket = 0;
    ASSERT_TRUE(OnWindowThread([&] { return OpenWebLink("https://tavrin.example.org/docs/", ticket); }));
    ASSERT_TRUE(tavrin::testing::WaitForAHeldOpening()) << "the opener's start never reached the search path";
    std::string sentence;
    for (int frame = 0; frame < 20; ++frame)
        EXPECT_FALSE(OnWindowThread([&] { return TakeWebLinkEnd(ticket, sentence); })) << "settled while held";
    EXPECT_FALSE(stubs.WasCalled("xdg-open"));
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening());
    tavrin::testing::HoldOpeningsUnder(nullptr);
    EXPECT_TRUE(tavrin::platform::testing::FramesUntil(
        [&] { return OnWindowThread([&] { return TakeWebLinkEnd(ticket, sentence); }); }, [] {}));
    EXPECT_EQ(sentence, "");
    EXPECT_TRUE(stubs.AwaitCall("xdg-open"));
}

TEST(DevSwitches, Parsing) {
    struct SizeCase { const char* text; bool ok; int32_t w; int32_t h; };
    const SizeCase kSizes[] = {
        {"1600x900", true, 1600, 900}, {"0x900", false, 0, 0}, {"1600", false, 0, 0},
        {"x", false, 0, 0},            {"-5x10", false, 0, 0}, {nullptr, false, 0, 0},
    };
    for (const SizeCase& c : kSizes) {
        int32_t w = 0, h = 0;
        EXPECT_EQ(ParseDevWindowSize(c.text, w, h), c.ok) << (c.text ? c.text : "(null)");
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    struct FramesCase { const char* text; int32_t frames; };
    const FramesCase kFrames[] = {{"1", 1}, {"30", 30}, {"0", 90}, {"-3", 90}, {"abc", 90}, {"", 90},
                                  {nullptr, 90}, {"99999999999999", 90}};
    for (const FramesCase& c : kFrames) EXPECT_EQ(ParseCaptureFrames(c.text), c.frames);
    EXPECT_TRUE(DevScreenSelects("", "launcher"));
    EXPECT_TRUE(DevScreenSelects("workspace:max3d", "workspace"));
    EXPECT_FALSE(DevScreenSelects("workspace:max3d", "launcher"));
    EXPECT_FALSE(DevScreenSelects("work", "workspace"));
}

}  // namespace
