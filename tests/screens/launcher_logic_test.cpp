// The launcher's decisions without a window: what a frame's choice does to the
// recent list, the developer start, opening recent entries and files through a
// stand-in dialog, the TLE import, the shared texts, the template grid, the
// documentation fitting and the globe's view basis.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <sys/stat.h>

#include "files/saved_mission_state.h"
#include "files/scenario_file.h"
#include "files/session_file.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/templates.h"
#include "platform/file_chooser.h"
#include "tests/platform/stand_in_chooser.h"
#include "platform/folders.h"
#include "screens/launcher/docs_fit.h"
#include "screens/launcher/launcher.h"
#include "screens/launcher/launcher_globe.h"
#include "screens/launcher/launcher_window.h"
#include "screens/launcher/template_cards.h"
#include "tests/screens/tle_set_text.h"
#include "tests/platform/scoped_environment.h"
#include "tests/window_thread/on_window_thread.h"
#include "tests/window_thread/window_thread_watch.h"

namespace {

using namespace tavrin::screens;
namespace mission = tavrin::mission;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LauncherTest : public ::testing::Test {
protected:
    // The engineer's files of each test go under its own home, where the strict mode watches the
    // launcher's roads, each called as its frame calls it (OnWindowThread).
    tavrin::platform::testing::ScratchHome home{"tavrin_launcher_logic"};
    LauncherState state{};
    LauncherScreenState screen;
    tavrin::platform::testing::StandInChooser chooser;
    void SetUp() override {
        UnregisterLauncherSettings();
        InitLauncherState(state);
        RegisterLauncherSettings(state);
        InitLauncherScreenState(screen);
    }
    void TearDown() override {
        tavrin::platform::EndFileChooser(screen.chooser);
        UnregisterLauncherSettings();
    }
    // The chooser's answer taken as the frame after it came takes it.
    void Answered() {
        tavrin::platform::WaitForFileChooser(screen.chooser);
        EXPECT_TRUE(tavrin::testing::OnWindowThread([&] { return TakeLauncherChooser(screen); }));
    }
    std::string Scratch(const char* name) const {
        const std::filesystem::path folder = home.Path() / name;
        std::filesystem::create_directories(folder);
        return folder.string();
    }
    // A readable scenario file with the given name.
    std::string WriteScenario(const char* folder, const char* name) {
        mission::ScenarioDescription description;
        mission::InitScenarioDescription(description);
        std::strcpy(description.scenarioName, name);
        std::strcpy(description.scenarioDescription, "Written by the test");
        char refusal[256] = {};
        EXPECT_GE(mission::AddCraft(description, *mission::FindCatalogEntry("earth"), refusal, sizeof refusal), 0);
        const std::string path = Scratch(folder) + "/" + name + ".json";
        char message[256] = {};
        EXPECT_TRUE(tavrin::files::SaveScenario(description, path.c_str(), message, sizeof message)) << message;
        return path;
    }
};

using tavrin::testing::OnWindowThread;

LauncherResult FreshResult() {
    LauncherResult result;
    InitLauncherResult(result);
    return result;
}

TEST_F(LauncherTest, ChoosingATemplateTwiceLeavesOneEntryInFront) {
    const auto& templates = mission::ScenarioTemplates();
    for (int64_t now : {1000, 2000}) {
        LauncherResult result = FreshResult();
        result.startTemplate = true;
        result.templateIndex = 1;
        EXPECT_TRUE(FinishLauncherFrame(result, state, GetRecentStore().addCount, now));
        AddRecentByKey(state, templates[0].id, now + 1);  // another mission in between
    }
    LauncherResult again = FreshResult();
    again.startTemplate = true;
    again.templateIndex = 1;
    FinishLauncherFrame(again, state, GetRecentStore().addCount, 3000);
    ASSERT_EQ(state.entryCount, 2);
    EXPECT_STREQ(state.entries[0].key, templates[1].id);
    EXPECT_EQ(state.entries[0].time, 3000);
    EXPECT_TRUE(GetRecentStore().entryIsCurrent);
}

TEST_F(LauncherTest, ResumeMovesItsEntryUpAndMakesItCurrent) {
    AddRecentByPath(state, "/m/a.json", "A", "about a", 2, 10);
    std::strcpy(state.entries[0].sessionPath, "/s/a.session.json");
    AddRecentByKey(state, "earth-orbit", 20);

    LauncherResult result = FreshResult();
    result.resume = true;
    result.sessionPath = "/s/a.session.json";
    EXPECT_TRUE(FinishLauncherFrame(result, state, GetRecentStore().addCount, 30));
    EXPECT_STREQ(state.entries[0].scenarioPath, "/m/a.json");
    EXPECT_STREQ(state.entries[0].sessionPath, "/s/a.session.json");  // kept by the move
    EXPECT_EQ(state.entries[0].time, 30);
    EXPECT_TRUE(GetRecentStore().entryIsCurrent);

    // A session no entry knows leaves the list alone and no entry current.
    LauncherResult stranger = FreshResult();
    stranger.resume = true;
    stranger.sessionPath = "/s/other.session.json";
    EXPECT_TRUE(FinishLauncherFrame(stranger, state, GetRecentStore().addCount, 40));
    EXPECT_EQ(state.entries[0].time, 30);
    EXPECT_FALSE(GetRecentStore().entryIsCurrent);
}

TEST_F(LauncherTest, ComposerChoiceKeepsTheEntryOnlyWhenOneWasAdded) {
    struct Case { const char* name; bool added; bool currentAfter; };
    const Case cases[] = {{"new empty scenario", false, false}, {"scenario opened this frame", true, true}};
    for (const Case& c : cases) {
        GetRecentStore().entryIsCurrent = true;
        const int32_t before = GetRecentStore().addCount;
        if (c.added) GetRecentStore().addCount += 1;
        LauncherResult result = FreshResult();
        result.openComposer = true;
        EXPECT_TRUE(FinishLauncherFrame(result, state, before, 1)) << c.name;
        EXPECT_EQ(GetRecentStore().entryIsCurrent, c.currentAfter) << c.name;
    }
    // The Validation Center leaves the flag as it was; no choice stays in the launcher.
    LauncherResult validation = FreshResult();
    validation.openValidationCenter = true;
    EXPECT_TRUE(FinishLauncherFrame(validation, state, GetRecentStore().addCount, 1));
    EXPECT_TRUE(GetRecentStore().entryIsCurrent);
    LauncherResult nothing = FreshResult();
    EXPECT_FALSE(FinishLauncherFrame(nothing, state, GetRecentStore().addCount, 1));
}

TEST(LauncherDevStart, ScreenTexts) {
    struct Case { bool capture; const char* screen; int32_t page; bool composer; bool validation; };
    const Case cases[] = {
        {true, "launcher:recent", 1, false, false},   {true, "launcher:templates", 2, false, false},
        {true, "launcher:docs", 3, false, false},     {true, "launcher:templatesX", -1, false, false},
        {true, "launcher", -1, false, false},         {true, "composer:3", -1, true, false},
        {true, "validation", -1, false, true},        {false, "launcher:docs", -1, false, false},
        {false, "composer", -1, false, false},
    };
    for (const Case& c : cases) {
        const LauncherDevStart start = DecideLauncherDevStart(c.capture, c.screen);
        EXPECT_EQ(start.page, c.page) << c.screen;
        EXPECT_EQ(start.openComposer, c.composer) << c.screen;
        EXPECT_EQ(start.openValidationCenter, c.validation) << c.screen;
    }
}

// A session that could not be taken up (CONTINUE MISSION) sends the launcher back with its sentence:
// the next visit shows it on Recent Missions; a notice of an earlier visit is gone at the one after.
TEST_F(LauncherTest, ANoticeHandedOverIsShownOnTheNextVisitAlone) {
    screen.notice = "old.json could not be opened: it is damaged.";
    BeginLauncherVisit(screen);
    EXPECT_TRUE(screen.notice.empty());
    screen.currentPage = LauncherPage_Welcome;
    ShowLauncherNotice(screen, "The mission could not be taken up. The scenario holds 30 spacecraft; a mission holds up to 8.");
    BeginLauncherVisit(screen);
    EXPECT_EQ(screen.notice, "The mission could not be taken up. The scenario holds 30 spacecraft; a mission holds up to 8.");
    EXPECT_EQ(screen.currentPage, LauncherPage_Recent);
    BeginLauncherVisit(screen);
    EXPECT_TRUE(screen.notice.empty());
}

// The launcher's look beside the frame at the files of `entry`, as it looks at its list's, landed.
void LookAtFilesOf(const RecentMission& entry) {
    LauncherState listed{};
    listed.entries[0] = entry;
    listed.entryCount = 1;
    WaitForRecentFilesLook(listed);
}

TEST_F(LauncherTest, OpeningRecentEntries) {
    const std::string folder = Scratch("open-recent");
    const std::string scenario = WriteScenario("open-recent", "Relay");
    const std::string session = folder + "/relay.session.json";
    std::ofstream(session) << "{}";
    const std::string damaged = folder + "/damaged.json";
    std::ofstream(damaged) << "{ not json";

    RecentMission both{};
    std::strcpy(both.scenarioPath, scenario.c_str());
    std::strcpy(both.sessionPath, session.c_str());

    // Without its session file (the look found it gone, and the card offered to open the scenario) the
    // scenario goes to the Composer and into the list.
    std::filesystem::remove(session);
    LookAtFilesOf(both);
    const int32_t adds = GetRecentStore().addCount;
    LauncherResult result = FreshResult();
    OnWindowThread([&] {
        OpenRecentMission(screen, both, result);
        FinishScenarioOpen(screen, result);
    });
    EXPECT_FALSE(result.resume);
    EXPECT_TRUE(result.openComposer);
    EXPECT_STREQ(result.draft.scenarioName, "Relay");
    ASSERT_EQ(state.entryCount, 1);
    EXPECT_STREQ(state.entries[0].name, "Relay");
    EXPECT_STREQ(state.entries[0].about, "Written by the test");
    EXPECT_EQ(GetRecentStore().addCount, adds + 1);
    EXPECT_TRUE(GetRecentStore().entryIsCurrent);

    RecentMission broken{};
    std::strcpy(broken.scenarioPath, damaged.c_str());
    result = FreshResult();
    OnWindowThread([&] {
        OpenRecentMission(screen, broken, result);
        FinishScenarioOpen(screen, result);
    });
    EXPECT_FALSE(result.openComposer);
    EXPECT_EQ(screen.notice.rfind("\"damaged.json\" could not be opened: ", 0), 0u)
        << screen.notice;
    EXPECT_GT(screen.notice.size(), std::strlen("\"damaged.json\" could not be opened: "));

    RecentMission known{};
    std::strcpy(known.key, mission::ScenarioTemplates()[2].id);
    result = FreshResult();
    OnWindowThread([&] { OpenRecentMission(screen, known, result); });
    EXPECT_TRUE(screen.notice.empty());  // cleared by every open
    EXPECT_TRUE(result.startTemplate);
    EXPECT_EQ(result.templateIndex, 2u);

    RecentMission gone{};
    std::strcpy(gone.key, "retired-template");
    result = FreshResult();
    OnWindowThread([&] { OpenRecentMission(screen, gone, result); });
    EXPECT_FALSE(result.startTemplate || result.openComposer || result.resume);
}

// A session file that reads: a built-in mission's state as a fresh one holds it.
void WriteReadableSession(const std::string& path) {
    tavrin::files::SavedMissionState saved;
    tavrin::files::InitSavedMissionState(saved);
    saved.catalogId = "earth-orbit";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << tavrin::files::BuildSessionText(saved);
}

// CONTINUE MISSION on an entry with a saved state, its look landed before the click or not. Continuing
// depends on the session file alone (it holds its own copy of the scenario): a moved scenario file does
// not stop it. A click before the look waits for it, and is never taken as a fresh start: a saved state
// the look then finds gone is said, and nothing opens. A saved state found gone before the click was
// said on the card, whose button then opens the scenario or runs the template. The session is read
// beside the frame; one that does not read is said, and nothing else opens in its place: clicked on
// Welcome, the launcher turns to Recent Missions, where the card says why. A FIFO where the session was
// is no session, and is never opened.
TEST_F(LauncherTest, ContinuingWaitsForTheLookAndDependsOnTheSessionFileOnly) {
    const std::string folder = Scratch("continue");
    const std::string readable = folder + "/kept.session.json";
    WriteReadableSession(readable);
    const std::string damaged = folder + "/damaged.session.json";
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << "{}";
    const std::string gone = folder + "/gone.session.json";
    std::filesystem::remove(gone);
    const std::string fifo = folder + "/pipe.session.json";
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string scenario = WriteScenario("continue", "Kept");
    const std::string moved = folder + "/moved.json";

    enum Opens { Opens_Nothing = 0, Opens_Resume, Opens_Composer, Opens_Template };
    struct Case {
        const char* name;
        std::string sessionPath, scenarioPath;  // no scenario path: the Earth Orbit template
        bool looked;                           // the look at the files landed before the click
        int32_t opens;
        const char* notice;                    // how the notice starts; null: none
        bool toRecent = false;                 // clicked on Welcome, the launcher turns to Recent Missions
        int diskError = 0;                     // every look and read of the saved state fails with it
    };
    const Case cases[] = {
        {"session there", readable, scenario, true, Opens_Resume, nullptr},
        {"session there, clicked before the look", readable, scenario, false, Opens_Resume, nullptr},
        {"scenario moved, session there", readable, moved, true, Opens_Resume, nullptr},
        {"template, session there, clicked before the look", readable, "", false, Opens_Resume, nullptr},
        {"session gone: the scenario, as the card offered", gone, scenario, true, Opens_Composer, nullptr},
        {"template, session gone: run again, as the card offered", gone, "", true, Opens_Template, nullptr},
        {"session gone, clicked before the look", gone, scenario, false, Opens_Nothing,
         "\"Kept\" was not continued: its saved state \"gone.session.json\" cannot be opened."},
        {"template, session gone, clicked before the look", gone, "", false, Opens_Nothing,
         "\"Earth Orbit\" was not continued: its saved state \"gone.session.json\" cannot be opened."},
        {"session is a FIFO", fifo, scenario, true, Opens_Composer, nullptr},
        {"session is a FIFO, clicked before the look", fifo, scenario, false, Opens_Nothing,
         "\"Kept\" was not continued"},
        {"session is a folder", folder, scenario, true, Opens_Composer, nullptr},
        {"session does not read", damaged, scenario, true, Opens_Nothing, "The saved state was written by a different",
         true},
        // A look the disk failed tells nothing: the read tries it, says what it met, and nothing else opens.
        {"the disk fails the session's look", readable, scenario, true, Opens_Nothing,
         "The saved state could not be read.", false, EIO},
        {"template, the session's look refused, clicked before the look", readable, "", false, Opens_Nothing,
         "The saved state could not be read.", false, EACCES},
    };
    const tavrin::testing::OpeningsAnswerAtEnd answer;
    for (const Case& c : cases) {
        RecentMission entry{};
        std::strcpy(entry.sessionPath, c.sessionPath.c_str());
        if (!c.scenarioPath.empty()) {
            std::strcpy(entry.scenarioPath, c.scenarioPath.c_str());
            std::strcpy(entry.name, "Kept");
        } else {
            std::strcpy(entry.key, "earth-orbit");
        }
        // A fresh start of the program: the list holds the entry, none of its files looked at.
        UnregisterLauncherSettings();
        InitLauncherState(state);
        state.entries[0] = entry;
        state.entryCount = 1;
        RegisterLauncherSettings(state);
        InitLauncherScreenState(screen);
        screen.currentPage = LauncherPage_Welcome;  // CONTINUE MISSION, on the Welcome card
        tavrin::testing::FailOpeningsUnder(c.diskError != 0 ? c.sessionPath.c_str() : nullptr, c.diskError);
        if (c.looked) WaitForRecentFilesLook(state);
        if (c.diskError != 0 && c.looked) {
            EXPECT_EQ(RecentOpenLabel(entry), std::string("CONTINUE MISSION")) << c.name;
        }

        LauncherResult result = FreshResult();
        OnWindowThread([&] { OpenRecentMission(screen, entry, result); });
        EXPECT_EQ(screen.continueHeld != nullptr, !c.looked) << c.name;
        // A template starts in the click's frame; a session or a file is read beside the frames first.
        if (c.opens != Opens_Template) {
            EXPECT_FALSE(result.resume || result.openComposer || result.startTemplate) << c.name << ": in the click's frame";
        }
        OnWindowThread([&] {
            FinishRecentMissionOpen(screen, state, result);
            FinishScenarioOpen(screen, result);
        });
        EXPECT_FALSE(screen.continueHeld || screen.resuming) << c.name;
        EXPECT_EQ(result.resume, c.opens == Opens_Resume) << c.name;
        EXPECT_EQ(result.openComposer, c.opens == Opens_Composer) << c.name;
        EXPECT_EQ(result.startTemplate, c.opens == Opens_Template) << c.name;
        if (c.opens == Opens_Resume) {
            EXPECT_EQ(result.sessionPath, c.sessionPath) << c.name;
            ASSERT_TRUE(result.saved) << c.name;
            EXPECT_TRUE(result.saved->read) << c.name;
            EXPECT_EQ(result.saved->state.catalogId, "earth-orbit") << c.name;
        }
        if (c.notice == nullptr) EXPECT_EQ(screen.notice, "") << c.name;
        else EXPECT_EQ(screen.notice.rfind(c.notice, 0), 0u) << c.name << ": " << screen.notice;
        if (c.toRecent) {
            EXPECT_EQ(screen.currentPage, LauncherPage_Recent) << c.name << ": the card saying why is not shown";
        }
        tavrin::testing::FailOpeningsUnder(nullptr, 0);
    }

    // Clicked before the look, and taken off the list before it landed: nothing is taken up.
    UnregisterLauncherSettings();
    InitLauncherState(state);
    AddRecentByKey(state, "earth-orbit", 1);
    std::strcpy(state.entries[0].sessionPath, readable.c_str());
    RegisterLauncherSettings(state);
    LauncherResult result = FreshResult();
    OnWindowThread([&] { OpenRecentMission(screen, state.entries[0], result); });
    ASSERT_TRUE(screen.continueHeld);
    RemoveRecentMission(state, 0);
    OnWindowThread([&] { FinishRecentMissionOpen(screen, state, result); });
    EXPECT_FALSE(screen.continueHeld || screen.resuming);
    EXPECT_FALSE(result.resume || result.startTemplate);
    EXPECT_EQ(screen.notice, "\"Earth Orbit\" was not continued: your recent missions changed meanwhile. Choose it again.");
}

TEST_F(LauncherTest, OpenScenarioDialogRoads) {
    const std::string scenario = WriteScenario("open-dialog", "Lunar");
    LauncherResult result = FreshResult();
    // The chooser starts in the Scenarios folder of the documents folder, named (and made) by its thread.
    chooser.Cancel();
    EXPECT_TRUE(OnWindowThread([&] { return OpenScenarioDialog(nullptr, screen); }));
    Answered();  // cancelled
    EXPECT_EQ(chooser.AskedValue(0, "--title="), "Open Scenario");
    EXPECT_EQ(chooser.AskedValue(0, "--filename="),
              tavrin::platform::DocumentsFolderName(tavrin::platform::kScenariosFolder).string() + "/");
    EXPECT_FALSE(screen.opening);
    EXPECT_FALSE(result.openComposer);

    // A file the engineer chose that does not open says why (the launcher's status line shows it).
    const std::string damaged = Scratch("open-dialog") + "/damaged.json";
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << "{\"bodies\": [";
    chooser.Choose(damaged);
    EXPECT_TRUE(OnWindowThread([&] { return OpenScenarioDialog(nullptr, screen); }));
    Answered();
    OnWindowThread([&] { FinishScenarioOpen(screen, result); });
    EXPECT_FALSE(result.openComposer);
    EXPECT_EQ(state.entryCount, 0);
    EXPECT_EQ(screen.notice.rfind("\"damaged.json\" could not be opened: ", 0), 0u) << screen.notice;

    chooser.Choose(scenario);
    EXPECT_TRUE(OnWindowThread([&] { return OpenScenarioDialog(nullptr, screen); }));
    Answered();
    OnWindowThread([&] { FinishScenarioOpen(screen, result); });
    EXPECT_TRUE(screen.notice.empty());
    EXPECT_TRUE(result.openComposer);
    EXPECT_STREQ(result.draft.scenarioName, "Lunar");
    EXPECT_EQ(state.entryCount, 1);

    // The same file under another spelling of its folder moves up instead of repeating; the name
    // in other letter case is another file on this system and gets an entry of its own.
    std::string dotted = scenario;
    const size_t slash = dotted.rfind('/');
    dotted.insert(slash, "/.");
    AddRecentByPath(state, dotted.c_str(), "Lunar", "", 0, 1);
    EXPECT_EQ(state.entryCount, 1);
    std::string upper = scenario;
    const size_t name = upper.rfind("Lunar");
    upper.replace(name, 5, "LUNAR");
    AddRecentByPath(state, upper.c_str(), "Lunar", "", 0, 1);
    EXPECT_EQ(state.entryCount, 2);
}

// A scenario file is read beside the frame: frames run while the read is out and change nothing, and
// the frame after it finishes opens the Composer with the draft (or says why not), as the read in the
// caller's thread would.
// A scenario file changed by hand that does not open says why in one whole sentence on the status
// line: the file's name, "could not be opened:" and the reader's reason, with its verb, its place in
// the file and one full stop.
TEST_F(LauncherTest, AHandEditedScenarioThatDoesNotOpenSaysWhyInOneSentence) {
    struct Case {
        const char* file;
        std::string text;
        const char* reason;
    };
    const Case kCases[] = {
        {"twice.tavrin.json", "{\"version\": 1, \"version\": 2, \"bodies\": []}",
         "the key \"version\" is given twice, the second time at line 1, column 16."},
        {"cut.tavrin.json", "{\"bodies\": [{\"catalogId\": \"earth\"", "the text ends at line 1, column 34 before its "
                                                                        "value is complete."},
        {"joined.tavrin.json", "{\"bodies\": []}\n{\"bodies\": []}", "text follows the value at line 2, column 1."},
        {"number.tavrin.json", "{\n  \"propagatorAccuracy\": 1e-10e-2,\n  \"bodies\": []\n}",
         "the number \"1e-10\" at line 2, column 25 runs on into \"e-2\"."},
        {"zero.tavrin.json", "{\"propagatorMaxStepAttempts\": 050, \"bodies\": []}",
         "the number \"050\" at line 1, column 31 has a leading zero."},
        {"colon.tavrin.json", "{\"bodies\" []}", "a ':' is expected at line 1, column 11, not \"[\"."},
        {"nobodies.tavrin.json", "{\"scenarioName\": \"x\"}", "the file holds no \"bodies\" list."},
        {"unknown.tavrin.json", "{\"bodies\": [{\"catalogId\": \"warp-drive\"}]}",
         "body 1 of the file has the catalog id \"warp-drive\", which is not in the catalog."},
        {"long.tavrin.json", "{\"bodies\": [{\"catalogId\": \"earth\", \"name\": \"" + std::string(64, 'E') + "\"}]}",
         "the body name \"EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE\xE2\x80\xA6\" is longer than the 63 bytes a body name "
         "may hold."},
    };
    for (const Case& c : kCases) {
        const std::string path = Scratch("hand-edited") + "/" + c.file;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        LauncherResult result = FreshResult();
        chooser.Choose(path);
        ASSERT_TRUE(OnWindowThread([&] { return OpenScenarioDialog(nullptr, screen); })) << c.file;
        Answered();
        OnWindowThread([&] { FinishScenarioOpen(screen, result); });
        EXPECT_FALSE(result.openComposer) << c.file;
        EXPECT_EQ(screen.notice, "\"" + std::string(c.file) + "\" could not be opened: " + c.reason);
        ASSERT_GE(screen.notice.size(), 2u);
        EXPECT_EQ(screen.notice.back(), '.') << screen.notice;
        EXPECT_NE(screen.notice[screen.notice.size() - 2], '.') << screen.notice;
    }
}

TEST_F(LauncherTest, AScenarioReadLandsOnALaterFrame) {
    const std::string scenario = WriteScenario("open-beside", "Beside");
    const std::string damaged = Scratch("open-beside") + "/damaged.json";
    std::ofstream(damaged) << "{ not json";

    struct Case { const char* name; std::string path; };
    const Case cases[] = {{"readable", scenario}, {"damaged", damaged}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The read in this thread, as the worker makes it, and what it gives.
        LauncherScreenState direct;
        InitLauncherScreenState(direct);
        LauncherResult expected = FreshResult();
        tavrin::files::ScenarioFileRead read = tavrin::files::ReadScenarioFileWhole(c.path);
        LandScenarioRead(direct, c.path, read, expected);

        // A read still out: the frame's part leaves the result and the notice alone and keeps the read.
        screen.opening.reset(new tavrin::files::ScenarioReadWorker{});
        screen.opening->path = c.path;
        LauncherResult result = FreshResult();
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_FALSE(OnWindowThread([&] { return TakeScenarioOpen(screen, result); }));
            EXPECT_FALSE(result.openComposer);
            ASSERT_TRUE(screen.opening);
        }
        // Another request meanwhile is not taken: only the first file lands.
        OnWindowThread([&] { StartScenarioOpen(screen, scenario + ".other"); });
        EXPECT_EQ(screen.opening->path, c.path);
        {
            std::lock_guard<std::mutex> hold(screen.opening->lock);
            screen.opening->result = tavrin::files::ReadScenarioFileWhole(c.path);
            screen.opening->done = true;
        }
        EXPECT_TRUE(OnWindowThread([&] { return TakeScenarioOpen(screen, result); }));
        EXPECT_FALSE(screen.opening);
        EXPECT_EQ(result.openComposer, expected.openComposer);
        EXPECT_EQ(screen.notice, direct.notice);
        EXPECT_STREQ(result.draft.scenarioName, expected.draft.scenarioName);
        EXPECT_EQ(result.draft.bodies.size(), expected.draft.bodies.size());
        EXPECT_FALSE(OnWindowThread([&] { return TakeScenarioOpen(screen, result); }));  // landed once
    }
    EXPECT_EQ(screen.notice.rfind("\"damaged.json\" could not be opened: ", 0), 0u) << screen.notice;

    // On a thread of its own: frames are taken until it lands, with the draft the file holds.
    LauncherResult result = FreshResult();
    OnWindowThread([&] { StartScenarioOpen(screen, scenario); });
    EXPECT_TRUE(screen.notice.empty());  // the old notice is no news once another file is asked for
    while (!OnWindowThread([&] { return TakeScenarioOpen(screen, result); })) {
        ASSERT_TRUE(screen.opening);
        EXPECT_FALSE(result.openComposer);
        std::this_thread::yield();
    }
    EXPECT_TRUE(result.openComposer);
    EXPECT_STREQ(result.draft.scenarioName, "Beside");
    EXPECT_TRUE(screen.notice.empty());

    // A frame that made another choice keeps it; the file read for nothing is dropped. The read has
    // finished here: one still on its way would be left to its thread (the road test of a held home
    // shows that), and a thread left running as this process ends would meet its teardown.
    result = FreshResult();
    OnWindowThread([&] { StartScenarioOpen(screen, scenario); });
    tavrin::platform::JoinRead(*screen.opening);
    result.startTemplate = true;
    EXPECT_FALSE(OnWindowThread([&] { return TakeScenarioOpen(screen, result); }));
    EXPECT_FALSE(screen.opening);
    EXPECT_FALSE(result.openComposer);
}

TEST_F(LauncherTest, TleImport) {
    // Ten satellites, two more than a mission holds.
    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += tavrin::screens::test::TleSetText(("SAT " + std::to_string(i + 1)).c_str(), 43010 + i, 12.0);

    mission::ScenarioDescription draft;
    std::string message;
    ASSERT_TRUE(BuildTleMission(ten, draft, message)) << message;
    EXPECT_EQ(message, "A mission holds up to 8 spacecraft, so 2 satellites of the file were left out: \"SAT 9\" "
                       "(NORAD 43018) and \"SAT 10\" (NORAD 43019).");
    EXPECT_EQ(mission::CountSpacecraft(draft), mission::kMaxSpacecraft);
    EXPECT_EQ(draft.bodies.size(), static_cast<size_t>(mission::kMaxSpacecraft) + 1);  // and Earth
    EXPECT_EQ(draft.selectedBody, 1);
    EXPECT_EQ(std::string(draft.scenarioName), std::string(draft.bodies[1].name));
    EXPECT_TRUE(draft.epochEnabled);  // dated at the TLE's epoch

    // The station's set ten times over is one satellite: one craft.
    const std::string iss = ReadText(std::string(TAVRIN_SOURCE_DIR) + "/data/tle/iss_25544.tle");
    ASSERT_FALSE(iss.empty());
    std::string sameTen;
    for (int i = 0; i < 10; ++i) sameTen += iss;
    ASSERT_TRUE(BuildTleMission(sameTen, draft, message)) << message;
    EXPECT_TRUE(message.empty()) << message;
    EXPECT_EQ(mission::CountSpacecraft(draft), 1);

    EXPECT_FALSE(BuildTleMission("nothing here\n", draft, message));
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(BuildTleMission("", draft, message));
    EXPECT_FALSE(message.empty());

    // Through the chooser, each file read beside the frame and landed by the frame after: a file gone
    // before its read, a cancel, then the real thing; the list stays empty.
    const std::string tleFile = Scratch("tle-import") + "/ten.tle";
    std::ofstream(tleFile) << ten;
    LauncherResult result = FreshResult();
    const std::string absent = Scratch("tle-import") + "/absent.tle";  // gone before its read
    OnWindowThread([&] { StartTleImport(screen, absent); });
    ASSERT_TRUE(screen.tleImporting);
    OnWindowThread([&] { FinishTleImport(screen, result); });
    EXPECT_FALSE(screen.tleImporting);
    EXPECT_EQ(screen.tleImportNotice, "That file could not be opened.");
    EXPECT_TRUE(screen.tleImportFailed);
    EXPECT_EQ(screen.statusNotice, LauncherStatusNotice_NotImported);
    chooser.Cancel();
    OnWindowThread([&] { ImportTleMission(nullptr, screen); });
    Answered();
    EXPECT_EQ(chooser.AskedValue(0, "--title="), "Import a TLE");
    EXPECT_FALSE(screen.tleImporting);
    EXPECT_TRUE(screen.tleImportNotice.empty());
    EXPECT_FALSE(result.openComposer);
    chooser.Choose(tleFile);
    OnWindowThread([&] { ImportTleMission(nullptr, screen); });
    Answered();
    EXPECT_FALSE(result.openComposer);  // not before its read has landed
    OnWindowThread([&] { FinishTleImport(screen, result); });
    EXPECT_TRUE(result.openComposer);
    EXPECT_EQ(mission::CountSpacecraft(result.draft), mission::kMaxSpacecraft);
    EXPECT_EQ(state.entryCount, 0);

    // A frame that made another choice meanwhile keeps it: the file read lands nowhere.
    LauncherResult chosen = FreshResult();
    chosen.startTemplate = true;
    chooser.Choose(tleFile);
    OnWindowThread([&] { ImportTleMission(nullptr, screen); });
    Answered();
    tavrin::platform::JoinRead(*screen.tleImporting);
    EXPECT_FALSE(OnWindowThread([&] { return TakeTleImport(screen, chosen); }));
    EXPECT_FALSE(screen.tleImporting);
    EXPECT_FALSE(chosen.openComposer);
}

float MeasureSevenPerByte(const std::string& text) { return 7.0f * static_cast<float>(text.size()); }

TEST(LauncherText, KickersAndNumbers) {
    EXPECT_EQ(FormatKicker("J2 - drag - sun and moon"), "J2  \xC2\xB7  DRAG  \xC2\xB7  SUN AND MOON");
    EXPECT_EQ(FormatKicker("a-b -c"), "A-B -C");
    EXPECT_EQ(FormatKicker(nullptr), "");

    struct Wrap { const char* text; float width; const char* lines; int32_t count; };
    // With 7 px per byte the separator costs 6 bytes = 42 px.
    const Wrap wraps[] = {
        {"a very long line without separators", 10, "A VERY LONG LINE WITHOUT SEPARATORS", 1},
        {"aa - bb - cc", 1000, "AA  \xC2\xB7  BB  \xC2\xB7  CC", 1},
        {"aa - bb - cc", 13 * 7, "AA  \xC2\xB7  BB\nCC", 2},  // 10 bytes fit, 18 do not
        {"aa - bb - cc", 5, "AA\nBB\nCC", 3},
    };
    for (const Wrap& w : wraps) {
        int32_t count = 0;
        EXPECT_EQ(WrapKickerWith(w.text, w.width, count, MeasureSevenPerByte), w.lines) << w.text;
        EXPECT_EQ(count, w.count) << w.text;
    }

    struct Group { int32_t value; const char* text; };
    const Group groups[] = {{1234567, "1,234,567"}, {0, "0"}, {-1234, "-1,234"}, {-123, "-123"}, {384400, "384,400"}};
    for (const Group& g : groups) EXPECT_EQ(FormatGroupedInt(g.value), g.text) << g.value;

    EXPECT_EQ(LauncherBuildLine("0.1.1-alpha"), "BUILD 0.1.1");
    EXPECT_EQ(LauncherBuildLine(""), "BUILD 0.0.0");
    EXPECT_EQ(LauncherBuildLine("2.0rc1+abc"), "BUILD 2.0RC1");
    // The note is drawn every frame and never waits for the disk: until the documents folder's name is
    // found beside the frame it names the folder in words, then by its path.
    EXPECT_NE(SavedMissionsNote().find("Scenarios"), std::string::npos);
    tavrin::platform::DocumentsFolder(nullptr);  // the test may wait: the name is found and remembered
    EXPECT_NE(SavedMissionsNote().find("/Scenarios\". Built-in templates start"), std::string::npos);
}

TEST(LauncherText, CardValues) {
    struct Elapsed { double seconds; const char* text; };
    const Elapsed elapsed[] = {{90000, "1d 01:00:00"}, {3599.9, "00:59:59"}, {-5, "00:00:00"}, {86399, "23:59:59"},
                               {NAN, "00:00:00"}};
    for (const Elapsed& e : elapsed) EXPECT_EQ(FormatMissionElapsed(e.seconds), e.text) << e.seconds;
    struct Miss { double km; const char* text; };
    const Miss misses[] = {{99.96, "100.0 km"}, {100.2, "100 km"}, {0.04, "0.0 km"}, {1234.6, "1235 km"}};
    for (const Miss& m : misses) EXPECT_EQ(FormatMissDistance(m.km), m.text) << m.km;
    // The SGP4 proof line rounds the benchmark's largest difference up, so "stays within" is true.
    struct Proof { double metres; const char* text; };
    const Proof proofs[] = {
        {2695.1, "The ISS stays within 2.7 km of SGP4 over 72 hours."},
        {2400.0, "The ISS stays within 2.4 km of SGP4 over 72 hours."},
        {2400.5, "The ISS stays within 2.5 km of SGP4 over 72 hours."},
        {15719.6, "The ISS stays within 15.8 km of SGP4 over 72 hours."},
        {999.0, "The ISS stays within 1.0 km of SGP4 over 72 hours."},
        {989.9, "The ISS stays within 990 m of SGP4 over 72 hours."},
        {431.2, "The ISS stays within 440 m of SGP4 over 72 hours."},
        {0.0, "The ISS is flown against SGP4 for 72 hours in the Validation Center."},
        {NAN, "The ISS is flown against SGP4 for 72 hours in the Validation Center."},
        {-3.0, "The ISS is flown against SGP4 for 72 hours in the Validation Center."},
    };
    for (const Proof& p : proofs) EXPECT_EQ(Sgp4ProofSentence(p.metres), p.text) << p.metres;
    struct Side { float length, scale; int32_t pixels; };
    const Side sides[] = {{372, 1, 372}, {372, 2, 744}, {100.9f, 1, 100}, {0, 1, 0}, {-5, 1, 0}, {NAN, 1, 0},
                          {1e9f, 1, 16384}, {INFINITY, 1, 0}};
    for (const Side& side : sides) EXPECT_EQ(PicturePixels(side.length, side.scale), side.pixels) << side.length;
    EXPECT_EQ(FormatSubPoint(0.0, 0.0), "0.0\xC2\xB0 N   0.0\xC2\xB0 E");
    EXPECT_EQ(FormatSubPoint(-23.44, -179.96), "23.4\xC2\xB0 S   180.0\xC2\xB0 W");
    const auto& templates = mission::ScenarioTemplates();
    EXPECT_EQ(TemplatePositionOr("iss-from-tle", "earth-orbit"), FindTemplatePosition("iss-from-tle"));
    EXPECT_EQ(TemplatePositionOr("gone", "earth-orbit"), FindTemplatePosition("earth-orbit"));
    EXPECT_EQ(TemplatePositionOr("gone", "also-gone"), static_cast<uint64_t>(mission::DefaultTemplateIndex()));
    EXPECT_LT(TemplatePositionOr("earth-orbit", nullptr), templates.size());
}

// The as-left card names the time CONTINUE resumes first, and a later leave without saving beside it.
TEST(LauncherText, AsLeftCaptions) {
    struct Case {
        const char* name;
        bool asLeft;
        const char* session;
        bool stateTimeKnown;
        double stateSeconds, leftSeconds;
        const char* caption;
        const char* since;
        double laterSeconds = -1;  // a later flight than the saved one, left unsaved then; -1: none
        const char* laterStart = "";
    };
    const Case kCases[] = {
        {"never flown", false, "", false, 0, 0, "NOT RUN YET", ""},
        // The program ended before a saved flight was left: its saved time is known all the same.
        {"saved, not left yet", false, "/s.session.json", true, 951, 0, "SAVED AT  T+ 00:15:51", ""},
        // Another flight, started afresh and left without saving: said beside the saved one, with its start.
        {"saved, a later flight left unsaved", true, "/s.session.json", true, 7.1, 7.1, "SAVED AT  T+ 00:00:07",
         "LATER FLIGHT LEFT UNSAVED AT  T+ 00:00:05", 5.0, "  STARTED 2026-12-18 04:35 UTC"},
        {"a later flight left unsaved, no saved state any more", true, "", false, 0, 30,
         "LEFT UNSAVED AT  T+ 00:00:30", "", 5.0, ""},
        {"left unsaved, no saved state", true, "", false, 0, 76056, "LEFT UNSAVED AT  T+ 21:07:36", ""},
        {"saved and left there", true, "/s.session.json", true, 951, 951.4, "SAVED AT  T+ 00:15:51", ""},
        {"saved, flown on, left unsaved", true, "/s.session.json", true, 951, 76056, "SAVED AT  T+ 00:15:51",
         "LEFT UNSAVED AT  T+ 21:07:36"},
        {"saved a day in", true, "/s.session.json", true, 90000, 90000, "SAVED AT  T+ 1d 01:00:00", ""},
        // An earlier version's entry does not say which time the saved state holds: the card claims none.
        {"saved state of unknown time", true, "/s.session.json", false, 0, 76056, "LEFT AT  T+ 21:07:36", ""},
    };
    for (const Case& c : kCases) {
        RecentMission entry{};
        std::strcpy(entry.key, "earth-orbit");
        std::strcpy(entry.sessionPath, c.session);
        entry.asLeftValid = c.asLeft ? 1 : 0;
        entry.asLeft.elapsedSeconds = c.leftSeconds;
        entry.stateTimeKnown = c.stateTimeKnown ? 1 : 0;
        entry.stateElapsedSeconds = c.stateSeconds;
        entry.laterFlightLeft = c.laterSeconds >= 0 ? 1 : 0;
        entry.laterFlightDated = 1;
        entry.laterFlightStartJulianDate = 2461392.69138889;  // 2026-12-18 04:35:36 UTC
        entry.laterFlightElapsedSeconds = c.laterSeconds;
        EXPECT_EQ(AsLeftCaption(entry), c.caption) << c.name;
        EXPECT_EQ(LeftUnsavedSinceCaption(entry), c.since) << c.name;
        EXPECT_EQ(LaterFlightStartCaption(entry), c.laterStart) << c.name;
    }
}

TEST(TemplateCards, EveryTemplateOnceFeaturedFirst) {
    const auto& templates = mission::ScenarioTemplates();
    const std::vector<TemplateCard> cards = BuildTemplateCards();
    ASSERT_EQ(cards.size(), templates.size());
    std::vector<int> seen(templates.size(), 0);
    for (const TemplateCard& card : cards) seen[card.templatePosition] += 1;
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << templates[i].id;
    EXPECT_STREQ(cards[0].id, "earth-orbit");
    EXPECT_STREQ(cards[0].badge, "START HERE");
    int withComposer = 0;
    for (const TemplateCard& card : cards) withComposer += mission::IsRealWorldTemplate(card.id) ? 1 : 0;
    EXPECT_EQ(withComposer, 3);
}

TEST(TemplateCards, GridFitsTheContentArea) {
    struct Case { const char* name; float width; float height; int32_t shown; int32_t columns; int32_t rows;
                  bool more; int32_t drawn; bool compact; };
    const Case cases[] = {
        {"one column below 560", 559, 4000, 3, 1, 3, false, 3, false},
        {"two columns from 560", 560, 4000, 3, 2, 2, false, 3, false},
        {"three columns from 880", 880, 4000, 7, 3, 3, false, 7, false},
        {"nine cards, room for two rows", 1056, 2 * 330.0f + 16, 9, 3, 2, true, 5, true},
        {"very short: one row, art at its floor", 1056, 100, 7, 3, 1, true, 2, true},
        {"nothing shown", 1056, 800, 0, 3, 1, false, 0, false},
    };
    for (const Case& c : cases) {
        const TemplateGrid grid = LayoutTemplateGrid({c.width, c.height, c.shown, 40.0f, 16.2f});
        EXPECT_EQ(grid.columns, c.columns) << c.name;
        EXPECT_EQ(grid.rows, c.rows) << c.name;
        EXPECT_EQ(grid.moreCard, c.more) << c.name;
        EXPECT_EQ(grid.drawnCards, c.drawn) << c.name;
        EXPECT_EQ(grid.compact, c.compact) << c.name;
        EXPECT_GE(grid.artHeight, 64.0f) << c.name;
        EXPECT_LE(grid.artHeight, 104.0f) << c.name;
        if (c.more) {
            EXPECT_GE(c.shown - grid.drawnCards, 2) << c.name;
        }
    }
}

TEST(DocumentationFit, ShrinksThenGivesUp) {
    const float tiles[4] = {70, 70, 70, 70};
    EXPECT_FLOAT_EQ(StackedExtent(4, tiles, 76), 36 + 4 * 76);
    EXPECT_FLOAT_EQ(StackedExtent(0, tiles, 76), 0);
    struct Case { const char* name; float available; bool fits; float tile; float row; };
    const Case cases[] = {
        {"tall: full sizes", 1000, true, 76, 56},
        {"tiles shrink to fit", 36 + 4 * 70, true, 70, 48.8f},
        {"too short even at the floors", 200, false, 56, 44},
    };
    for (const Case& c : cases) {
        DocumentationFit fit{76, 56};
        EXPECT_EQ(FitDocumentationColumns(fit, c.available, tiles, 4, 60, 5, false), c.fits) << c.name;
        EXPECT_FLOAT_EQ(fit.guideTileMinHeight, c.tile) << c.name;
        EXPECT_FLOAT_EQ(fit.referenceRowHeight, c.row) << c.name;
    }
    DocumentationFit fit{76, 56};
    EXPECT_TRUE(FitDocumentationColumns(fit, 10, tiles, 4, 60, 5, true));  // narrow always fits
}

TEST(LauncherGlobe, ViewBasis) {
    struct Case { double viewLat, viewLon, sunLat, sunLon; };
    const Case cases[] = {{0, 0, 0, 0}, {14, 58, -23.4, 120}, {-90, 10, 89, -179}, {45, -135, 5, 0}};
    for (const Case& c : cases) {
        const GlobeBasis b = MakeGlobeBasis({c.sunLat, c.sunLon, c.viewLat, c.viewLon, 0, 0, 1});
        auto dot = [](const float* a, const float* v) { return a[0] * v[0] + a[1] * v[1] + a[2] * v[2]; };
        EXPECT_NEAR(dot(b.toViewer, b.toViewer), 1, 1e-6);
        EXPECT_NEAR(dot(b.right, b.right), 1, 1e-6);
        EXPECT_NEAR(dot(b.up, b.up), 1, 1e-6);
        EXPECT_NEAR(dot(b.toViewer, b.right), 0, 1e-6);
        EXPECT_NEAR(dot(b.toViewer, b.up), 0, 1e-6);
        // up = right x toViewer: north stays up in the picture.
        const float cross[3] = {b.right[1] * b.toViewer[2] - b.right[2] * b.toViewer[1],
                                b.right[2] * b.toViewer[0] - b.right[0] * b.toViewer[2],
                                b.right[0] * b.toViewer[1] - b.right[1] * b.toViewer[0]};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(cross[i], b.up[i], 1e-6);
        EXPECT_NEAR(b.toSun[1], std::sin(c.sunLat * M_PI / 180), 1e-6);
    }
    const GlobeBasis east = MakeGlobeBasis({0, 90, 0, 0, 0, 0, 1});
    EXPECT_NEAR(east.toSun[2], 1, 1e-6);  // longitude 90 E is +z
    EXPECT_EQ(RenderLauncherGlobe(0, 100, {}), 0u);  // nothing asked, nothing drawn (no GL needed)
}

}  // namespace
