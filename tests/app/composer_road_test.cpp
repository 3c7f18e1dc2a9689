// A composed mission on the shell's roads: built from the Composer's result, flown, saved with its
// state and taken up again from the session file, as the screen flow does it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/host_operations.h"
#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/saved_mission.h"
#include "app/workspace_wiring.h"
#include "files/named_runs.h"
#include "files/report_format.h"
#include "files/report_model.h"
#include "files/run_store.h"
#include "files/telemetry_export.h"
#include "files/scenario_file.h"
#include "files/session_file.h"
#include "files/session_path.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/real_world_missions.h"
#include "mission/templates.h"
#include "screens/composer/composer_files.h"
#include "screens/composer/composer_placement.h"
#include "screens/composer/composer_result.h"
#include "screens/launcher/launcher.h"
#include "screens/recent/recent_missions.h"
#include "platform/file_chooser.h"
#include "platform/folders.h"
#include "platform/window_thread_mark.h"
#include "tests/app/no_keys.h"
#include "workspace/core/action_exports.h"
#include "workspace/core/snapshot.h"
#include "workspace/telemetry/telemetry_records.h"
#include "workspace/core/ui_state.h"
#include "tests/files/oem_test_reader.h"
#include "tests/files/python_reader.h"
#include "ui/export_names.h"
#include "tests/app/composed_missions.h"
#include "tests/platform/kept_for_a_look.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/stand_in_chooser.h"

using namespace tavrin;
using platform::testing::ScopedEnvironment;
using platform::testing::ScratchFolder;
using app::testing::BuildComposedMission;
using app::testing::ComposeOneBurn;
using app::testing::ComposeRelay;
using app::testing::OwnHome;

namespace {

using tavrin::app::testing::kNoKeys;

TEST(ComposerRoad, ComposedMissionFliesAndIsTakenUpAgain) {
    OwnHome home{"tavrin_composer_road"};

    mission::ScenarioDescription description;
    ComposeRelay(description);
    engine::scene::SimulationScene scene;
    ASSERT_TRUE(BuildComposedMission(description, scene));
    auto flown = app::StartMission(scene, &description);
    EXPECT_EQ(flown->missionId, "custom-scenario");
    EXPECT_EQ(flown->missionName, "Relay Test");
    ASSERT_EQ(flown->schedule.size(), 1u);  // the composed sequence is kept
    EXPECT_NE(flown->controlledCraftId, 0u);

    app::SetMissionPaused(*flown, false);
    for (int i = 0; i < 120; ++i) app::AdvanceMissionFrame(*flown, kNoKeys, 1.0 / 60.0 + 1e-9);
    const double time = flown->scene.world.settings.time;
    EXPECT_GT(time, 1.0);

    app::MissionHost host{};
    host.mission = flown.get();
    std::string message;
    ASSERT_TRUE(app::SaveMissionWithState(host, "relay-test", message)) << message;

    mission::ScenarioDescription resumedDescription;
    mission::InitScenarioDescription(resumedDescription);
    files::SavedMissionHolder holder;
    engine::scene::SimulationScene rebuilt;
    std::string notice;
    const std::string session = files::SessionPath("relay-test");
    ASSERT_TRUE(app::OpenSavedMission(files::ReadSavedMission(session), resumedDescription, holder, rebuilt, notice)) << notice;
    EXPECT_STREQ(resumedDescription.scenarioName, "Relay Test");
    auto resumed = app::StartMission(rebuilt, &resumedDescription);
    EXPECT_STREQ(resumed->scene.scenarioTitle, "Relay Test");
    ASSERT_TRUE(app::RestoreSavedState(*resumed, holder));
    EXPECT_EQ(resumed->scene.world.settings.time, time);
    const auto* before = engine::scene::FindSceneBody(flown->scene, flown->controlledCraftId);
    const auto* after = engine::scene::FindSceneBody(resumed->scene, resumed->controlledCraftId);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(before->position.x, after->position.x);
    EXPECT_EQ(before->velocity.z, after->velocity.z);
}

}  // namespace

namespace {

// One visit of the workspace as the shell makes it: set up (taking up the held state, if any), fly for
// `frames` frames, export a report when `reportPath` is given, then Save & Quit.
struct Visit {
    workspace::WorkspaceUiState& ui;
    std::unique_ptr<app::MissionRuntime> mission;
    app::MissionHost host{};

    Visit(workspace::WorkspaceUiState& sharedUi, engine::scene::SimulationScene& scene,
          mission::ScenarioDescription& description, files::SavedMissionHolder& held)
        : ui(sharedUi) {
        workspace::ResetWorkspaceUiForMission(ui);
        mission = app::StartMission(scene, &description, &ui);
        app::OpenMissionRuns(*mission, false, nullptr);
        app::RestoreSavedState(*mission, held);
        host.mission = mission.get();
    }
    // Thirty frames paused (a continued mission opens paused), then `frames` flying.
    void Fly(int frames) {
        for (int i = 0; i < 30 + frames; ++i) {
            if (i == 30) app::SetMissionPaused(*mission, false);
            app::AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0 + 1e-9);
            app::UpdateMissionRuns(*mission);
        }
        app::SetMissionPaused(*mission, true);
    }
    // Save & Quit: the scenario's file, when the mission has none yet, chosen in the save chooser beside
    // the frame and taken by the next frame.
    bool SaveAndQuit() {
        bool leave = false, quit = false;
        workspace::ActionTargets targets = app::MakeActionTargets(*mission, nullptr, &leave, &quit);
        const workspace::ActionHostCallbacks callbacks = app::MakeHostCallbacks(host);
        bool left = workspace::SaveBeforeLeaving(targets, callbacks);
        if (!left && platform::FileChooserUp(host.chooser)) {
            platform::WaitForFileChooser(host.chooser);
            app::TakeChosenFile(host, targets, callbacks);
            left = leave;
        }
        app::FinishMissionRun(*mission);  // as the frame loop does when it ends
        return left;
    }
};

std::vector<double> DurationsOf(const files::RunStore& runs) {
    std::vector<double> durations;
    for (const files::RunRecord& run : runs.runs) durations.push_back(run.duration);
    return durations;
}

std::vector<double> RunDurations(const std::string& missionKey) {
    files::RunStore runs;
    files::ReadRuns(runs, missionKey.c_str(), {});
    return DurationsOf(runs);
}

size_t FilesIn(const std::filesystem::path& folder) {
    size_t count = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) count += item.is_regular_file() ? 1 : 0;
    return count;
}

// A home of the test's own with the launcher's recent list kept in its settings and the save chooser
// played by the stand-in, as the shell has them when a mission is flown from the launcher.
struct LauncherHome : OwnHome {
    screens::LauncherState launcher;
    platform::testing::StandInChooser chooser;

    explicit LauncherHome(const char* name) : OwnHome(name) {
        environment.Unset("XDG_DOCUMENTS_DIR");
        screens::InitLauncherState(launcher);
        screens::RegisterLauncherSettings(launcher);
    }
    ~LauncherHome() { screens::UnregisterLauncherSettings(); }
};

// Continues the launcher's entry of a saved mission as CONTINUE MISSION does: the description and the
// scene are rebuilt from its session file and the held state is filled. False, with the reason in
// `notice`, when the entry is not taken up or its session does not open.
bool ContinueEntry(screens::LauncherState& launcher, const screens::RecentMission& entry,
                   mission::ScenarioDescription& description, engine::scene::SimulationScene& scene,
                   files::SavedMissionHolder& held, std::string& notice) {
    screens::LauncherResult result;
    screens::InitLauncherResult(result);
    auto screen = std::make_unique<screens::LauncherScreenState>();
    screens::InitLauncherScreenState(*screen);
    {
        const platform::OwnCodeOnWindowThread mark;  // the click's own road, watched by the strict mode
        screens::OpenRecentMission(*screen, entry, result);
        // The launcher's look at the entry's saved state and its read of the session, beside its frames.
        screens::FinishRecentMissionOpen(*screen, launcher, result);
    }
    if (!result.resume || !result.saved) {
        notice = "the entry was not taken up: " + screen->notice;
        return false;
    }
    screens::FinishLauncherFrame(result, launcher, screens::GetRecentStore().addCount, screens::CurrentUnixSeconds());
    mission::InitScenarioDescription(description);
    return app::OpenSavedMission(std::move(*result.saved), description, held, scene, notice);
}

// NEW MISSION from the launcher: the Composer opens, and no entry of the list is the mission flown.
void OpenComposer(screens::LauncherState& launcher) {
    screens::LauncherResult result;
    screens::InitLauncherResult(result);
    result.openComposer = true;
    screens::FinishLauncherFrame(result, launcher, screens::GetRecentStore().addCount, screens::CurrentUnixSeconds());
}

const screens::RecentMission* EntryOf(const screens::LauncherState& launcher, const std::string& scenarioFile) {
    for (int32_t i = 0; i < launcher.entryCount; ++i)
        if (scenarioFile == launcher.entries[i].scenarioPath) return &launcher.entries[i];
    return nullptr;
}

}  // namespace

// Fly a composed mission, export a report, Save & Quit; CONTINUE MISSION and Save & Quit at once; then
// continue, fly on and Save & Quit again. The mission stays one entry of the recent list with one
// scenario file, its report, and a run for each flight that flew time (none for the visit that did not).
TEST(ComposerRoad, ContinuedMissionSavesBackIntoItsOwnFileAndEntry) {
    LauncherHome home{"tavrin_continued_mission"};
    screens::LauncherState& launcher = home.launcher;
    platform::testing::StandInChooser& chooser = home.chooser;
    const std::filesystem::path scenarios = platform::DocumentsFolder(platform::kScenariosFolder);
    const std::string firstFile = (scenarios / "Relay Test.json").string();
    chooser.Choose(firstFile);
    auto ui = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());

    // Visit 1: a new mission from the Composer (no entry of its own yet).
    mission::ScenarioDescription description;
    ComposeRelay(description);
    engine::scene::SimulationScene scene;
    ASSERT_TRUE(BuildComposedMission(description, scene));
    files::SavedMissionHolder held;
    const std::string report = (home.Path() / "relay report.html").string();
    {
        Visit visit(*ui, scene, description, held);
        visit.Fly(90);
        std::ofstream(report) << "<html></html>\n";
        {
            // The export's own step after writing the report; with no program on the path to open it,
            // it notes the report and says why it did not open.
            ScopedEnvironment noPrograms;
            noPrograms.Set("PATH", home.Path().string());
            std::string why;
            EXPECT_FALSE(app::HostOpenWrittenFile(visit.host, ui::ExportKind_HtmlReport, report.c_str(), why));
            EXPECT_EQ(why, "It could not be opened: the program \"xdg-open\" could not be started.");
        }
        ASSERT_TRUE(visit.SaveAndQuit()) << ui->saveMessage;
        EXPECT_EQ(std::string(ui->saveMessage), "Saved to \"" + firstFile + "\"");
    }
    const std::string key = firstFile;  // a composed mission's runs are kept with its scenario file
    ASSERT_EQ(launcher.entryCount, 1);
    EXPECT_STREQ(launcher.entries[0].reportPath, report.c_str());  // the report made before the first save
    ASSERT_EQ(RunDurations(key).size(), 1u);

    // Visits 2 and 3: CONTINUE MISSION from the launcher's entry.
    const int32_t kFrames[] = {0, 60};
    for (const int32_t frames : kFrames) {
        const screens::RecentMission entry = launcher.entries[0];
        mission::ScenarioDescription resumedDescription;
        engine::scene::SimulationScene rebuilt;
        std::string notice;
        ASSERT_TRUE(ContinueEntry(launcher, entry, resumedDescription, rebuilt, held, notice)) << frames << ": " << notice;
        Visit visit(*ui, rebuilt, resumedDescription, held);
        // Nothing was saved in this visit yet: the exit prompt has no "Saved to".
        EXPECT_STREQ(ui->saveMessage, "") << frames;
        EXPECT_FALSE(ui->saved) << frames;
        visit.Fly(frames);
        ASSERT_TRUE(visit.SaveAndQuit()) << ui->saveMessage;
        EXPECT_EQ(std::string(ui->saveMessage), "Saved to \"" + firstFile + "\"") << frames;

        EXPECT_EQ(chooser.Starts(), 1) << "saved back without asking for a new name";
        EXPECT_EQ(FilesIn(scenarios), 1u) << frames;
        ASSERT_EQ(launcher.entryCount, 1) << frames;
        EXPECT_STREQ(launcher.entries[0].scenarioPath, firstFile.c_str()) << frames;
        EXPECT_STREQ(launcher.entries[0].reportPath, report.c_str()) << frames;
    }
    // The visit that flew no time made no run; the one that flew on made one, longer than the first.
    const std::vector<double> durations = RunDurations(key);
    ASSERT_EQ(durations.size(), 2u);
    EXPECT_GT(durations[1], durations[0] + 0.9);
}

// Two missions from the Composer that keep its default name, each flown and saved to a file of its own,
// and an older mission of that name whose runs were kept under the name: each opens with its own runs
// only, a new mission with none, and the runs kept under the name go to the first of them opened.
TEST(ComposerRoad, MissionsOfOneNameEachOpenWithTheirOwnRuns) {
    LauncherHome home{"tavrin_missions_of_one_name"};
    screens::LauncherState& launcher = home.launcher;
    platform::testing::StandInChooser& chooser = home.chooser;
    const std::filesystem::path scenarios = platform::DocumentsFolder(platform::kScenariosFolder);
    auto ui = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    files::SavedMissionHolder held;

    // An older mission of the name, saved before runs were kept with the file: its two runs are under
    // the name, as such a version left them.
    const std::string olderFile = (scenarios / "Relay Test older.json").string();
    {
        OpenComposer(launcher);
        mission::ScenarioDescription description;
        ComposeRelay(description);
        engine::scene::SimulationScene scene;
        ASSERT_TRUE(BuildComposedMission(description, scene));
        chooser.Choose(olderFile);
        Visit visit(*ui, scene, description, held);
        ASSERT_TRUE(visit.SaveAndQuit()) << ui->saveMessage;
        std::error_code ignored;
        std::filesystem::remove_all(files::RunsPath(olderFile.c_str()), ignored);
        files::RunStore named;
        files::ReadRunsInFolder(named, "custom-Relay Test", files::NamedRunsFolder("Relay Test"),
                                description.missionSequence);
        for (const double duration : {11.0, 22.0}) {
            files::BeginRun(named);
            files::RunFigures figures{};
            figures.elapsed = duration;
            files::UpdateRunSummary(named, figures);
            std::string message;
            ASSERT_TRUE(files::FinishRun(named, false, message)) << message;
        }
    }

    // Missions A and B: new from the Composer with the same name, flown 60 and 120 frames, saved apart.
    struct New { const char* file; int frames; };
    const New kNew[] = {{"Relay Test A.json", 60}, {"Relay Test B.json", 120}};
    for (const New& n : kNew) {
        OpenComposer(launcher);
        mission::ScenarioDescription description;
        ComposeRelay(description);
        engine::scene::SimulationScene scene;
        ASSERT_TRUE(BuildComposedMission(description, scene));
        chooser.Choose(scenarios / n.file);
        Visit visit(*ui, scene, description, held);
        app::TakeInMissionRunsRead(*visit.mission, true);
        EXPECT_TRUE(visit.mission->runs.runs.empty()) << n.file << ": a new mission has no runs";
        EXPECT_EQ(visit.mission->runs.currentRun.number, 1) << n.file;
        visit.Fly(n.frames);
        ASSERT_TRUE(visit.SaveAndQuit()) << ui->saveMessage;
    }

    // Each opened again from its entry in the recent list, in turn.
    struct Open { const char* name; std::string file; std::vector<double> durations; };
    const Open kOpen[] = {
        {"the older mission takes up the runs kept under the name", olderFile, {11.0, 22.0}},
        {"mission A", (scenarios / "Relay Test A.json").string(), {1.0}},   // 60 frames of 1/60 s
        {"mission B", (scenarios / "Relay Test B.json").string(), {2.0}},
    };
    for (const Open& o : kOpen) {
        const screens::RecentMission* entry = EntryOf(launcher, o.file);
        ASSERT_NE(entry, nullptr) << o.name;
        mission::ScenarioDescription description;
        engine::scene::SimulationScene scene;
        std::string notice;
        ASSERT_TRUE(ContinueEntry(launcher, *entry, description, scene, held, notice)) << o.name << ": " << notice;
        EXPECT_STREQ(description.scenarioName, "Relay Test") << o.name;
        Visit visit(*ui, scene, description, held);
        app::TakeInMissionRunsRead(*visit.mission, true);
        const std::vector<double> durations = DurationsOf(visit.mission->runs);
        ASSERT_EQ(durations.size(), o.durations.size()) << o.name;
        for (size_t i = 0; i < durations.size(); ++i)
            EXPECT_NEAR(durations[i], o.durations[i], 0.05) << o.name << " run " << i + 1;
        EXPECT_EQ(visit.mission->runs.currentRun.number, static_cast<int32_t>(durations.size()) + 1) << o.name;
        ASSERT_TRUE(visit.SaveAndQuit()) << ui->saveMessage;
    }
    // The runs kept under the name went to the older mission only: nothing is left there for another.
    files::RunStore named;
    files::ReadRunsInFolder(named, "custom-Relay Test", files::NamedRunsFolder("Relay Test"), {});
    EXPECT_TRUE(named.runs.empty());
}

// The road: a Small Satellite mission from the Composer with a burn, recorded, restarted and
// flown again, then exported into the test's home, where it is read; a copy of every file is kept under
// the build folder for review ("rerun_mission").
// The ephemeris, read whole by the test's own OEM reader and by python-oem, holds the newest run, named
// by its COMMENT; Python's csv module reads the CSV, whose run column keeps both runs; the report's
// altitude chart spans the newest run only.
TEST(ComposerRoad, ReRunMissionExportsNameTheirRunsAndTheReportChartsTheNewest) {
    OwnHome home{"tavrin_rerun_mission"};
    const std::filesystem::path out = home.Path() / "rerun_mission";
    std::filesystem::create_directories(out);

    mission::ScenarioDescription description;
    // On 2026-01-01 00:00:00: the ephemeris needs a date.
    ComposeOneBurn(description, {"Small Satellite Rerun", "small-satellite", 500000.0, true, 120.0, 300.0});
    char message[256];
    engine::scene::SimulationScene scene;
    ASSERT_TRUE(BuildComposedMission(description, scene));
    auto ui = std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    auto flown = app::StartMission(scene, &description, ui.get());
    app::OpenMissionRuns(*flown, true, nullptr);
    workspace::StartRecording(*flown->recording, 0.0);
    const auto fly = [&](int frames) {
        app::SetMissionPaused(*flown, false);
        flown->ticks.timeWarp = 64.0;
        for (int i = 0; i < frames; ++i) {
            app::AdvanceMissionFrame(*flown, kNoKeys, 1.0 / 60.0 + 1e-9);
            app::UpdateMissionRuns(*flown);
        }
    };
    fly(900);  // run 1: about 960 s, through the burn
    const double firstRunEnd = flown->scene.world.settings.time;
    app::ResetMissionRun(*flown);
    fly(240);  // run 2: about 256 s, before the burn
    const double secondRunEnd = flown->scene.world.settings.time;
    ASSERT_GT(firstRunEnd, 900.0);
    ASSERT_LT(secondRunEnd, 300.0);

    bool leave = false, quit = false;
    const workspace::ActionTargets targets = app::MakeActionTargets(*flown, nullptr, &leave, &quit);
    const std::string oemPath = (out / "rerun.oem").string(), csvPath = (out / "rerun.csv").string();
    ASSERT_TRUE(files::WriteOemEphemeris(*flown->recording, oemPath.c_str(), targets.exportContext,
                                         engine::ephemeris::MakeCalendarTime(2026, 1, 2, 3, 4, 5), message, sizeof message))
        << message;
    ASSERT_TRUE(files::WriteTelemetryCsv(*flown->recording, csvPath.c_str(), message, sizeof message, &targets.exportContext))
        << message;
    platform::testing::KeepCopyForALook(oemPath, "rerun_mission", "rerun.oem");
    platform::testing::KeepCopyForALook(csvPath, "rerun_mission", "rerun.csv");

    std::ifstream oemFile(oemPath);
    const std::string oemText((std::istreambuf_iterator<char>(oemFile)), std::istreambuf_iterator<char>());
    files::testing::OemMessage read;
    std::string problem;
    ASSERT_TRUE(files::testing::ReadOemMessage(oemText, read, problem)) << problem;
    // The ephemeris is about the newest run, as the report's chart: one segment of the craft, named by
    // its COMMENT; one sample per simulated second.
    ASSERT_EQ(read.segments.size(), 1u);
    ASSERT_EQ(read.segments[0].comments.size(), 1u);
    EXPECT_EQ(read.segments[0].comments[0], "Run 2");
    EXPECT_NEAR(static_cast<double>(read.segments[0].states.size()), secondRunEnd, 2.0);
    EXPECT_EQ(read.segments[0].metadata.at("START_TIME"), "2026-01-01T00:00:00.000000");
    const std::string craft = read.segments[0].metadata.at("OBJECT_NAME");

    // Python's csv module reads the CSV, whose run column splits the rows by run; python-oem reads the
    // ephemeris whole, with as many states as the CSV's newest run.
    std::string output, childMessage;
    ASSERT_TRUE(files::testing::ExportedRunsSeenByPython(csvPath, oemPath, output, childMessage)) << childMessage;
    const std::string states = std::to_string(read.segments[0].states.size());
    EXPECT_NE(output.find(craft + "|Run 1|"), std::string::npos) << output;
    EXPECT_NE(output.find(craft + "|Run 2|" + states + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("OEM " + craft + "|" + states + "\n"), std::string::npos) << output;

    // The report as the workspace asks for it, from the frame's snapshot.
    double frameRate = 60.0;
    auto snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
    workspace::BuildWorkspaceSummaryInto(app::MakeWorkspaceSources(*flown, nullptr, &frameRate), *snapshot);
    const files::ReportWorkspaceView view = app::ReportViewOfSnapshot(*snapshot, *flown);
    const std::string html = files::BuildReportText(flown->scene, &view, 5400.0, &description, 2);
    platform::testing::KeepForALook("rerun_mission", "rerun_report.html", html);
    const size_t chart = html.find("aria-label=\"Altitude over time\"");
    ASSERT_NE(chart, std::string::npos);
    const std::string svg = html.substr(chart, html.find("</svg>", chart) - chart);
    EXPECT_NE(svg.find(">T+ 00:00:00</text>"), std::string::npos);
    EXPECT_NE(svg.find(">" + files::FormatElapsed(secondRunEnd) + "</text>"), std::string::npos);
    EXPECT_EQ(svg.find(files::FormatElapsed(firstRunEnd)), std::string::npos);
}

namespace {

// The scene's bodies all finite, and the craft slower than the escape speed of its central body
// where it is (world units throughout).
void ExpectFlownSound(const engine::scene::SimulationScene& scene, uint64_t craftId, const char* name) {
    for (const engine::scene::SceneBody& body : scene.bodies) {
        const bool finite = std::isfinite(body.position.x) && std::isfinite(body.position.y) &&
                            std::isfinite(body.position.z) && std::isfinite(body.velocity.x) &&
                            std::isfinite(body.velocity.y) && std::isfinite(body.velocity.z);
        EXPECT_TRUE(finite) << name << ": " << body.name;
    }
    const engine::scene::SceneBody* craft = engine::scene::FindSceneBody(scene, craftId);
    const engine::scene::SceneBody* central = engine::scene::FindSceneBody(scene, scene.centralBodyId);
    ASSERT_NE(craft, nullptr) << name;
    ASSERT_NE(central, nullptr) << name;
    const double distance = engine::core::Length(craft->position - central->position);
    const double speed = engine::core::Length(craft->velocity - central->velocity);
    const double escape = std::sqrt(2.0 * scene.world.settings.gravitationalConstant * central->mass / distance);
    EXPECT_TRUE(std::isfinite(speed)) << name;
    EXPECT_LT(speed, escape) << name;
}

// A thousand frames of the mission built from `description` by the gate, then sound.
void FlyThousandFrames(mission::ScenarioDescription& description, const char* name) {
    engine::scene::SimulationScene scene;
    ASSERT_TRUE(BuildComposedMission(description, scene)) << name;
    auto flown = app::StartMission(scene, &description);
    app::SetMissionPaused(*flown, false);
    for (int i = 0; i < 1000; ++i) app::AdvanceMissionFrame(*flown, kNoKeys, 1.0 / 60.0);
    EXPECT_GT(flown->scene.world.settings.time, 10.0) << name;
    ExpectFlownSound(flown->scene, flown->controlledCraftId, name);
}

void AddMoon(mission::ScenarioDescription& d) {
    d.bodies.push_back(mission::MakeScenarioBody(*mission::FindCatalogEntry("moon"), d));
    d.bodies.back().parentIndex = 0;
}

void AddStep(mission::ScenarioDescription& d, double duration) {
    mission::SequenceStep step = engine::core::InitSequenceStep();
    step.start = 100.0;
    step.hasDuration = true;
    step.duration = duration;
    d.missionSequence.push_back(step);
}

void SetDate(mission::ScenarioDescription& d, const char* text) {
    d.epochEnabled = true;
    std::strcpy(d.epochUtc, text);
}

// One value of a scenario the program wrote, changed as a file from elsewhere may have it.
struct FileCase {
    const char* name;
    void (*change)(mission::ScenarioDescription&);
    const char* refusal;  // what the sentence names; null: the file is flown
};

const FileCase kFileCases[] = {
    {"as the program wrote it", [](mission::ScenarioDescription&) {}, nullptr},
    // A stored state its orbit does not give is not flown: the craft starts on its orbit.
    {"craft stored at its parent's centre, placed by its orbit",
     [](mission::ScenarioDescription& d) {
         mission::SetBodyRelativeState(d.bodies[1], engine::core::Vec3{0, 0, 0}, engine::core::Vec3{0, 0, 0});
     },
     nullptr},
    {"craft 1,000 km from its parent's centre",
     [](mission::ScenarioDescription& d) {
         mission::SetBodyRelativeState(d.bodies[1], engine::core::Vec3{1.0e6, 0, 0}, engine::core::Vec3{0, 0, 0});
     },
     nullptr},
    {"a day February does not have", [](mission::ScenarioDescription& d) { SetDate(d, "2024-02-30 00:00:00"); },
     "The scenario's start date \"2024-02-30 00:00:00\" is not a date and time from 1900 to 2200"},
    {"nines everywhere", [](mission::ScenarioDescription& d) { SetDate(d, "9999-99-99 99:99:99"); },
     "The scenario's start date \"9999-99-99 99:99:99\" is not a date"},
    {"before the ephemeris", [](mission::ScenarioDescription& d) { SetDate(d, "1899-12-31 23:59:59"); },
     "The scenario's start date \"1899-12-31 23:59:59\" is not a date"},
    {"the first second after the ephemeris", [](mission::ScenarioDescription& d) { SetDate(d, "2201-01-01 00:00:00"); },
     "The scenario's start date \"2201-01-01 00:00:00\" is not a date and time from 1900 to 2200"},
    {"the last second of the ephemeris", [](mission::ScenarioDescription& d) { SetDate(d, "2200-12-31 23:59:59"); },
     nullptr},
    {"an empty date", [](mission::ScenarioDescription& d) { SetDate(d, ""); },
     "The scenario's start date \"\" is not a date"},
    {"perigee below the surface",
     [](mission::ScenarioDescription& d) {
         d.bodies[1].orbitEntry = mission::OrbitEntry_Elements;
         d.bodies[1].perigeeAltitudeMeters = -100000.0;
         d.bodies[1].apogeeAltitudeMeters = 400000.0;
     },
     "Body 2 (\"VQ Crew Capsule\") cannot be placed: Perigee and apogee altitude cannot be below the surface. Its "
     "\"perigeeAltitudeMeters\" is -100000."},
    {"two moons in a dated mission",
     [](mission::ScenarioDescription& d) {
         AddMoon(d);
         AddMoon(d);
     },
     "Body 4 (\"Moon\") is a second Moon: a dated mission flies one body on the Moon's ephemeris, and Body 3 "
     "(\"Moon\") is already on it."},
    {"two moons in an undated mission, each on its own rails",
     [](mission::ScenarioDescription& d) {
         d.epochEnabled = false;
         AddMoon(d);
         AddMoon(d);
         d.bodies[3].altitudeMeters = 1.5 * d.bodies[2].altitudeMeters;  // a rail of its own
     },
     nullptr},
    {"the station's TLE and a start a century before it",
     [](mission::ScenarioDescription& d) {
         SetDate(d, "1900-01-01 00:00:00");
         mission::ScenarioBody& craft = d.bodies[1];
         craft.useOrbitPlacement = true;
         craft.orbitEntry = mission::OrbitEntry_Tle;
         std::strcpy(craft.tleName, mission::kIssName);
         std::strcpy(craft.tleLine1, mission::kIssTleLine1);
         std::strcpy(craft.tleLine2, mission::kIssTleLine2);
     },
     "Body 2 (\"VQ Crew Capsule\") cannot be placed: The mission starts 46224.8 days before the epoch of the TLE "
     "\"ISS (ZARYA)\" (2026-07-23 19:55:54); a TLE places its craft only within 30 days of its epoch."},
    {"minimum step above the maximum",
     [](mission::ScenarioDescription& d) {
         d.propagatorMinStepSeconds = 100.0;
         d.propagatorMaxStepSeconds = 10.0;
     },
     "The scenario's \"propagatorMinStepSeconds\" is 100, above its \"propagatorMaxStepSeconds\" of 10."},
    {"a step lasting -1 s", [](mission::ScenarioDescription& d) { AddStep(d, -1.0); },
     "Step 2's \"durationSeconds\" is -1: The step's duration must be a number of seconds above 0 and at most 1e13."},
    {"a step lasting 0 s", [](mission::ScenarioDescription& d) { AddStep(d, 0.0); },
     "Step 2's \"durationSeconds\" is 0: The step's duration must be a number of seconds above 0 and at most 1e13."},
};

// The sound mission every case starts from: dated, the capsule 400 km up, one short burn.
void ComposeFileCaseBase(mission::ScenarioDescription& draft) {
    ComposeOneBurn(draft, {"File Cases", "vq-crew-capsule", 400000.0, true, 5.0, 2.0});
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace

// Every case as a file, through each road a file takes into a mission: the launcher's open, the
// Composer's load and CONTINUE MISSION (the scenario beside a saved session). Each is refused with a
// sentence naming its value, or flown a thousand frames and sound; the writer never writes a case it
// refuses, so no file of the program's own is one.
TEST(ComposerRoad, EveryFileCaseIsRefusedByNameOrFlownSoundOnEveryRoad) {
    OwnHome folder{"tavrin_file_cases"};

    // A session saved from the sound mission, whose scenario file each case then replaces.
    mission::ScenarioDescription sessionDescription;
    ComposeFileCaseBase(sessionDescription);
    engine::scene::SimulationScene sessionScene;
    ASSERT_TRUE(BuildComposedMission(sessionDescription, sessionScene));
    auto sessionMission = app::StartMission(sessionScene, &sessionDescription);
    app::MissionHost host{};
    host.mission = sessionMission.get();
    std::string saveMessage;
    ASSERT_TRUE(app::SaveMissionWithState(host, "file-cases", saveMessage)) << saveMessage;
    const std::string session = files::SessionPath("file-cases");
    files::SavedMissionState saved;
    files::InitSavedMissionState(saved);
    ASSERT_TRUE(files::ReadSession(session.c_str(), saved, saveMessage)) << saveMessage;
    const std::string besideSession = saved.composerFile;
    ASSERT_TRUE(std::filesystem::exists(besideSession));

    int32_t refused = 0, flown = 0;
    for (const FileCase& c : kFileCases) {
        mission::ScenarioDescription written;
        ComposeFileCaseBase(written);
        c.change(written);
        const std::filesystem::path path = folder.Path() / "case.json";
        WriteText(path, files::WriteScenarioJson(written));
        WriteText(besideSession, files::WriteScenarioJson(written));

        // The writer: no file is written that would be refused.
        char writeMessage[256] = "";
        const bool writes =
            files::SaveScenario(written, (folder.Path() / "written.json").c_str(), writeMessage, sizeof writeMessage);
        EXPECT_EQ(writes, c.refusal == nullptr) << c.name << ": " << writeMessage;

        // The launcher's open.
        screens::LauncherScreenState launcherScreen;
        screens::InitLauncherScreenState(launcherScreen);
        screens::LauncherResult opened;
        screens::InitLauncherResult(opened);
        screens::StartScenarioOpen(launcherScreen, path.string());
        screens::FinishScenarioOpen(launcherScreen, opened);

        // The Composer's load.
        screens::composer::ComposerScreenState composer;
        mission::ScenarioDescription loaded;
        mission::InitScenarioDescription(loaded);
        const bool load = screens::composer::LoadScenarioFileIntoDraft(composer, loaded, path.c_str());

        // CONTINUE MISSION.
        mission::ScenarioDescription continued;
        mission::InitScenarioDescription(continued);
        files::SavedMissionHolder holder;
        engine::scene::SimulationScene resumed;
        std::string notice;
        const bool resume = app::OpenSavedMission(files::ReadSavedMission(session), continued, holder, resumed, notice);

        if (c.refusal != nullptr) {
            refused += 1;
            EXPECT_NE(std::string(writeMessage).find(c.refusal), std::string::npos) << c.name << ": " << writeMessage;
            EXPECT_FALSE(opened.openComposer) << c.name;
            EXPECT_NE(launcherScreen.notice.find(c.refusal), std::string::npos) << c.name << ": " << launcherScreen.notice;
            EXPECT_FALSE(load) << c.name;
            EXPECT_NE(std::string(composer.openMessage).find(c.refusal), std::string::npos)
                << c.name << ": " << composer.openMessage;
            EXPECT_FALSE(resume) << c.name;
            EXPECT_NE(notice.find(c.refusal), std::string::npos) << c.name << ": " << notice;
            // The description as it stands is refused by the Composer's CREATE MISSION too.
            EXPECT_FALSE(screens::composer::CommitComposerDraft(written).created) << c.name;
            continue;
        }
        flown += 1;
        ASSERT_TRUE(opened.openComposer) << c.name << ": " << launcherScreen.notice;
        FlyThousandFrames(opened.draft, c.name);
        ASSERT_TRUE(load) << c.name << ": " << composer.openMessage;
        FlyThousandFrames(loaded, c.name);
        ASSERT_TRUE(resume) << c.name << ": " << notice;
        auto taken = app::StartMission(resumed, &continued);
        app::RestoreSavedState(*taken, holder);
        app::SetMissionPaused(*taken, false);
        for (int i = 0; i < 1000; ++i) app::AdvanceMissionFrame(*taken, kNoKeys, 1.0 / 60.0);
        ExpectFlownSound(taken->scene, taken->controlledCraftId, c.name);
    }
    EXPECT_EQ(refused, 11);
    EXPECT_EQ(flown, 5);
}
