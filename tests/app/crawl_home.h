// The home a crawl of the screens runs in (tests/app/screen_crawl.h): a scratch HOME with its cache
// folder, the engineer's documents (a scenario, a TLE, a 3D model), the desktop's helpers as stand-ins on
// PATH that answer at once (the opener, the browsers that print a report, the chooser's own program), a
// chooser that answers every request with a file of the kind it asks for, and the shell's window on the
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

#include "app/host_operations.h"
#include "app/mission_runtime.h"
#include "files/scenario_file.h"
#include "files/session_path.h"
#include "mission/scenario_description.h"
#include "platform/atomic_target.h"
#include "platform/file_dialogs.h"
#include "tests/app/composed_missions.h"
#include "tests/app/loop_window.h"
#include "tests/app/no_keys.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/program_stubs.h"
#include "tests/window_thread/window_thread_watch.h"
#include "ui/settings_file.h"

namespace tavrin::app::testing {

// The file chooser as the crawl's engineer answers it: an open request with the file of the documents
// whose extension its filter names first ("*.tle;*.txt": the TLE), a save request with the name offered
// in the folder offered (the documents when none). It asks the disk nothing: the window's thread calls it.
// Until the choosers run as programs of their own, this is the program's chooser (SetFileDialogs).
struct CrawlChooser final : platform::FileDialogs {
    std::filesystem::path documents;
    std::map<std::string, std::filesystem::path> byExtension;  // "tle" -> the TLE in the documents
    int32_t answered = 0;

    bool Choose(const platform::FileDialogRequest& request, std::string& path) override {
        answered += 1;
        if (request.save) {
            const std::filesystem::path folder =
                request.initialFolder.empty() ? documents : std::filesystem::path(request.initialFolder);
            path = (folder / (request.defaultFileName.empty() ? "crawl-saved" : request.defaultFileName)).string();
            return true;
        }
        for (const platform::FileFilterPair& filter : request.filters) {
            for (size_t start = 0; start < filter.pattern.size();) {
                const size_t end = std::min(filter.pattern.find(';', start), filter.pattern.size());
                const std::string glob = filter.pattern.substr(start, end - start);
                start = end + 1;
                if (glob.rfind("*.", 0) != 0) continue;
                const auto found = byExtension.find(glob.substr(2));
                if (found == byExtension.end()) continue;
                path = found->second.string();
                return true;
            }
        }
        return false;  // nothing of that kind: the engineer cancels
    }
};

// The Relay Test mission flown a little and saved with its state under `key` in the home's Sessions
// folder, as the workspace's Save does; the session's path.
inline std::string SaveRelayWithItsState(const char* key) {
    mission::ScenarioDescription description;
    ComposeRelay(description);
    engine::scene::SimulationScene scene;
    EXPECT_TRUE(BuildComposedMission(description, scene));
    auto flown = app::StartMission(scene, &description);
    app::SetMissionPaused(*flown, false);
    for (int i = 0; i < 10; ++i) app::AdvanceMissionFrame(*flown, kNoKeys, 1.0 / 60.0 + 1e-9);
    app::MissionHost host{};
    host.mission = flown.get();
    std::string message;
    EXPECT_TRUE(app::SaveMissionWithState(host, key, message)) << message;
    return files::SessionPath(key);
}

struct CrawlHome {
    ScratchHomeLoopWindow loop;
    platform::testing::ProgramStubs stubs;
    CrawlChooser chooser;
    std::filesystem::path documents;
    bool held = false;

    explicit CrawlHome(const char* name)
        : loop(name, {"XDG_DOCUMENTS_DIR", "XDG_DATA_HOME", "TAVRIN_SCENARIO", "TAVRIN_ASSIST_PROVIDER",
                      "TAVRIN_ASSIST_API_KEY", "TAVRIN_ASSIST_MODEL", "TAVRIN_ASSIST_ENDPOINT",
                      "TAVRIN_DEV_CAPTURE_FRAMES", "TAVRIN_DEV_WINDOW", "DBUS_SESSION_BUS_ADDRESS"}),
          stubs(loop.home.Path() / "helpers", loop.environment) {
        // The desktop's helpers answer at once: a web page or a report "opened", no browser to print
        // with, the chooser's program cancelled (the crawl's chooser answers in its place).
        stubs.Add("xdg-open", "exit 0");
        for (const char* browser : {"microsoft-edge", "google-chrome", "chromium"}) stubs.Add(browser, "exit 3");
        stubs.Add("zenity", "exit 1");
        documents = loop.home.Path() / "Documents";
        std::filesystem::create_directories(documents);
        chooser.documents = documents;
        const std::filesystem::path source(TAVRIN_SOURCE_DIR);
        Copy(source / "data/tle/iss_25544.tle", "crawl.tle", "tle");
        Copy(source / "data/tle/iss_25544.tle", "crawl.txt", "txt");
        Copy(source / "assets/models/vq-crew-capsule/vq_crew_capsule.glb", "crawl.glb", "glb");
        mission::ScenarioDescription relay;
        ComposeRelay(relay);
        char message[256] = "";
        const std::filesystem::path scenario = documents / "crawl.json";
        EXPECT_TRUE(files::SaveScenario(relay, scenario.c_str(), message, sizeof message)) << message;
        chooser.byExtension["json"] = scenario;
    }
    ~CrawlHome() {
        LetGo();
        platform::SetFileDialogs(nullptr);
    }
    CrawlHome(const CrawlHome&) = delete;
    CrawlHome& operator=(const CrawlHome&) = delete;

    const std::filesystem::path& Home() const { return loop.home.Path(); }

    // The shell's window, its caches under the home, the crawl's chooser the program's.
    void Open() {
        ASSERT_NO_FATAL_FAILURE(OpenLoopWindow(loop.shell));
        loop.CacheUnderHome();
        platform::SetFileDialogs(&chooser);
    }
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
    void Copy(const std::filesystem::path& from, const char* name, const char* extension) {
        const std::filesystem::path to = documents / name;
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        chooser.byExtension[extension] = to;
    }
};

}  // namespace tavrin::app::testing
