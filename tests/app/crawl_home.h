// The home a crawl of the screens runs in (tests/app/screen_crawl.h): a scratch HOME, the engineer's
// documents (a scenario, a TLE, a 3D model), the desktop's helpers as stand-ins on PATH that answer at
// once (the opener, the browsers that print a report), the stand-in chooser answering every start with a
// file of the kind its filters name (and a save with the name offered), and the shell's window on the
// test's X server. Hold() holds every opening, look and flush under the home from then on, as a home
// whose server went away; the disk is let go as the test ends, and every held call is back first.
//
//   CrawlHome home("tavrin_crawl_launcher");
//   ASSERT_NO_FATAL_FAILURE(home.Open());
//   ... the screen's records, its files looked at ...
//   home.Hold();
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "files/scenario_file.h"
#include "mission/scenario_description.h"
#include "tests/app/composed_missions.h"
#include "tests/app/loop_window.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/program_stubs.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/window_thread/window_thread_watch.h"
#include "ui/palette.h"
#include "ui/settings_file.h"

namespace tavrin::app::testing {

struct CrawlHome {
    ScratchHomeLoopWindow loop;
    platform::testing::ProgramStubs stubs;
    std::filesystem::path documents;
    platform::testing::StandInChooser chooser;
    bool held = false;
    // A crawl clicks the theme's switch too: the theme the test found is put back as it ends, so that a
    // later test of the same process draws in the colours it expects.
    int32_t themeBefore = ui::DarkThemeEnabled;

    explicit CrawlHome(const char* name)
        : loop(name, {"XDG_DOCUMENTS_DIR", "XDG_DATA_HOME", "TAVRIN_SCENARIO", "TAVRIN_ASSIST_PROVIDER",
                      "TAVRIN_ASSIST_API_KEY", "TAVRIN_ASSIST_MODEL", "TAVRIN_ASSIST_ENDPOINT",
                      "TAVRIN_DEV_CAPTURE_FRAMES", "TAVRIN_DEV_WINDOW", "DBUS_SESSION_BUS_ADDRESS"}),
          stubs(loop.home.Path() / "helpers", loop.home.environment),
          documents(loop.home.Path() / "Documents"),
          chooser(std::string(name) + "_chooser") {
        // The desktop's helpers answer at once: a web page or a report "opened", no browser to print with.
        stubs.Add("xdg-open", "exit 0");
        for (const char* browser : {"microsoft-edge", "google-chrome", "chromium"}) stubs.Add(browser, "exit 3");
        std::filesystem::create_directories(documents);
        chooser.AnswerEveryStartByFilter(documents);
        const std::filesystem::path source(TAVRIN_SOURCE_DIR);
        Copy(source / "data/tle/iss_25544.tle", "crawl.tle");
        Copy(source / "data/tle/iss_25544.tle", "crawl.txt");
        Copy(source / "assets/models/vq-crew-capsule/vq_crew_capsule.glb", "crawl.glb");
        mission::ScenarioDescription relay;
        ComposeRelay(relay);
        char message[256] = "";
        const std::filesystem::path scenario = documents / "crawl.json";
        EXPECT_TRUE(files::SaveScenario(relay, scenario.c_str(), message, sizeof message)) << message;
    }
    ~CrawlHome() {
        LetGo();
        ui::DarkThemeEnabled = themeBefore;
    }
    CrawlHome(const CrawlHome&) = delete;
    CrawlHome& operator=(const CrawlHome&) = delete;

    const std::filesystem::path& Home() const { return loop.home.Path(); }

    // The shell's window.
    void Open() { ASSERT_NO_FATAL_FAILURE(OpenLoopWindow(loop.shell)); }
    void Hold() {
        tavrin::testing::HoldOpeningsUnder(Home().c_str());
        held = true;
    }
    // The disk answers again; every call it held is back before this returns.
    void LetGo() {
        if (!held) return;
        held = false;
        tavrin::testing::HoldOpeningsUnder(nullptr);
        EXPECT_TRUE(platform::testing::WaitUntil([] { return tavrin::testing::OpeningsHeldNow() == 0; },
                                                 platform::testing::kHangSeconds));
    }

private:
    void Copy(const std::filesystem::path& from, const char* name) {
        std::filesystem::copy_file(from, documents / name, std::filesystem::copy_options::overwrite_existing);
    }
};

}  // namespace tavrin::app::testing
