// The operations the shell lends the workspace, run on headless built-in missions with the
// documents folder in a scratch home.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/as_left.h"
#include "app/export_dialog.h"
#include "app/host_operations.h"
#include "app/mission_runs.h"
#include "app/mission_save.h"
#include "app/saved_mission.h"
#include "files/run_store.h"
#include "files/scenario_file.h"
#include "files/session_file.h"
#include "files/session_path.h"
#include "mission/catalog.h"
#include "mission/scenario_description.h"
#include "mission/templates.h"
#include "platform/file_chooser.h"
#include "platform/folders.h"
#include "platform/window_thread_mark.h"
#include "screens/launcher/launcher_window.h"
#include "screens/recent/recent_missions.h"
#include "tests/app/file_bytes.h"
#include "tests/app/no_keys.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/window_thread/window_thread_watch.h"
#include "ui/export_names.h"
#include "workspace/core/action_executor.h"
#include "workspace/core/ui_state.h"

using namespace tavrin::app;
namespace fs = std::filesystem;
using tavrin::platform::testing::ScopedEnvironment;
using tavrin::platform::testing::ScratchFolder;
using tavrin::engine::ephemeris::MakeCalendarTime;

namespace {

using tavrin::app::testing::kNoKeys;
using tavrin::app::testing::ReadAll;

// A documents folder of its own for each test.
struct ScratchHome {
    ScratchFolder folder;
    ScopedEnvironment environment;
    // A home of another name is one whose documents folder's name is not yet known to the process.
    explicit ScratchHome(const char* name = "tavrin_host_ops") : folder(name) {
        environment.Set("HOME", folder.Path().string());
        environment.Unset("XDG_CONFIG_HOME");
    }
    fs::path Documents() const { return folder.Path() / "Documents" / "Tavrin OVL"; }
};

MissionHost HostFor(MissionRuntime& mission) {
    MissionHost host{};
    host.mission = &mission;
    return host;
}

void Fly(MissionRuntime& mission, int frames, double warp) {
    SetMissionPaused(mission, false);
    mission.ticks.timeWarp = warp;
    for (int i = 0; i < frames; ++i) {
        AdvanceMissionFrame(mission, kNoKeys, 1.0 / 60.0 + 1e-9);
        UpdateMissionRuns(mission);
    }
}

TEST(HostOperations, TimeWarpAndPause) {
    auto mission = StartMission("earth-orbit");
    MissionHost host = HostFor(*mission);
    struct Case { const char* name; double asked, warp; };
    const Case kCases[] = {{"zero", 0.0, 0.125}, {"huge", 1e6, 32768.0}, {"inside", 64.0, 64.0},
                           {"negative", -5.0, 0.125}};
    for (const Case& c : kCases) {
        HostSetTimeWarp(host, c.asked);
        EXPECT_EQ(mission->ticks.timeWarp, c.warp) << c.name;
    }
    // Pausing an already paused flight changes nothing; resuming clears the notice and the accumulator.
    std::strcpy(mission->ui->stopReason, "Paused at T+3 s: a step could not meet the propagator accuracy");
    mission->ticks.accumulatorSeconds = 0.2;
    HostSetPaused(host, true);
    EXPECT_STRNE(mission->ui->stopReason, "");
    HostSetPaused(host, false);
    EXPECT_FALSE(mission->ticks.paused);
    EXPECT_STREQ(mission->ui->stopReason, "");
    EXPECT_EQ(mission->ticks.accumulatorSeconds, 0.0);
}

TEST(HostOperations, ResetRerunAndReplay) {
    auto mission = StartMission("earth-orbit");
    OpenMissionRuns(*mission, true, nullptr);
    MissionHost host = HostFor(*mission);
    const size_t originalSteps = mission->description->missionSequence.size();
    ASSERT_GT(originalSteps, 0u);
    Fly(*mission, 60, 16.0);
    mission->recording->nextSampleTime = 40.0;
    HostResetRun(host);
    EXPECT_EQ(mission->scene.world.settings.time, 0.0);
    EXPECT_TRUE(mission->ticks.paused);
    EXPECT_EQ(mission->recording->nextSampleTime, 0.0);
    ASSERT_EQ(mission->runs.runs.size(), 1u);  // the flight was archived

    // A second sequence version: the first step removed, then flown.
    mission->description->missionSequence.erase(mission->description->missionSequence.begin());
    Fly(*mission, 60, 16.0);
    EXPECT_EQ(mission->runs.currentVersion, 2);
    EXPECT_TRUE(HostRerun(host));
    EXPECT_FALSE(mission->ticks.paused);
    EXPECT_EQ(mission->scene.world.settings.time, 0.0);
    ASSERT_EQ(mission->runs.runs.size(), 2u);

    std::string message;
    EXPECT_FALSE(ReplayRun(host, 2, message));
    EXPECT_EQ(message, "There is no such run.");
    EXPECT_FALSE(ReplayRun(host, -1, message));
    EXPECT_EQ(message, "There is no such run.");
    // Run 0 was flown with the full sequence: it comes back, with its version current.
    Fly(*mission, 30, 16.0);
    ASSERT_TRUE(ReplayRun(host, 0, message)) << message;
    EXPECT_EQ(mission->description->missionSequence.size(), originalSteps);
    EXPECT_EQ(mission->schedule.size(), originalSteps);
    EXPECT_EQ(mission->runs.currentVersion, 1);
    EXPECT_EQ(mission->runs.currentRun.version, 1);
    EXPECT_EQ(mission->runs.runs.size(), 3u);
    EXPECT_TRUE(mission->ticks.paused);

    mission->runs.runs[0].version = 99;  // a version the store does not keep
    EXPECT_FALSE(ReplayRun(host, 0, message));
    EXPECT_EQ(message, "The sequence that run was flown with was not kept.");

    EXPECT_TRUE(HostRemoveRun(host, 0, message));
    EXPECT_EQ(mission->runs.runs.size(), 2u);
    EXPECT_FALSE(HostRemoveRun(host, 5, message));
}

// A runs file another window or a hand wrote: a version holding a step the Mission Sequence window
// would refuse is never flown again, and the engineer asking for it is told which value and why.
TEST(HostOperations, ReplayRefusesAVersionWithAStepOutsideTheTable) {
    ScratchHome home;
    const fs::path folder = home.folder.Path() / "runs";
    fs::create_directories(folder);
    const std::string step = "{\"label\": \"Burn\", \"start\": 30, \"hasDuration\": true, \"duration\": 60, "
                             "\"setAttitude\": true, \"attitude\": 0, \"direction\": [1, 0, 0], \"setEngine\": true, "
                             "\"engineOn\": true, \"setThrottle\": true, \"throttle\": THROTTLE}";
    const auto withThrottle = [&](const char* throttle) {
        std::string text = step;
        return text.replace(text.find("THROTTLE"), 8, throttle);
    };
    const auto run = [](int number, int version) {
        return "{\"number\": " + std::to_string(number) + ", \"version\": " + std::to_string(version) +
               ", \"status\": \"stopped\", \"duration\": 10, \"id\": \"0123456789abcdef0123456789abcde" +
               std::to_string(number) + "\"}";
    };
    struct Case { const char* name; const char* throttle; const char* message; };
    const Case kCases[] = {
        {"throttle in range", "0.5", ""},
        {"throttle of 500%", "5",
         "The sequence that run was flown with cannot be flown again. Step 1's \"throttle\" is 5: The step's throttle "
         "must be from 0 to 100%."},
        {"infinite throttle", "1e999",
         "The sequence that run was flown with cannot be flown again. Step 1's \"throttle\" is infinite: The step's "
         "throttle must be from 0 to 100%."},
    };
    for (const Case& c : kCases) {
        std::ofstream(folder / "runs.json", std::ios::binary | std::ios::trunc)
            << "{\"versions\": [{\"number\": 7, \"steps\": [" + withThrottle(c.throttle) + "]}], \"runs\": [" +
                   run(1, 7) + "]}";
        auto mission = StartMission("earth-orbit");
        ::testing::internal::CaptureStderr();
        OpenMissionRuns(*mission, false, folder.string().c_str());
        TakeInMissionRunsRead(*mission, true);
        ::testing::internal::GetCapturedStderr();
        MissionHost host = HostFor(*mission);
        const auto sequence = mission->description->missionSequence;
        std::string message;
        ::testing::internal::CaptureStderr();
        const bool replayed = ReplayRun(host, 0, message);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(replayed, *c.message == 0) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
        if (replayed) {
            ASSERT_EQ(mission->description->missionSequence.size(), 1u) << c.name;
            EXPECT_EQ(mission->description->missionSequence[0].throttle, 0.5) << c.name;
            EXPECT_EQ(mission->runs.currentVersion, 7) << c.name;
        } else {
            EXPECT_TRUE(tavrin::files::SameSequenceSteps(mission->description->missionSequence, sequence))
                << c.name << ": the mission is left as it was";
        }
        // The replay's write lands beside the frame: it is done before the folder is emptied for the next case.
        ::testing::internal::CaptureStderr();
        LandMissionRunsWrites(*mission, true);
        ::testing::internal::GetCapturedStderr();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
}

TEST(HostOperations, PictureIsTakenTwoFramesLater) {
    auto mission = StartMission("earth-orbit");
    MissionHost host = HostFor(*mission);
    std::string path;
    EXPECT_FALSE(PendingPictureDue(host.picture, path));
    HostTakePicture(host, "/tmp/picture.png");
    EXPECT_FALSE(PendingPictureDue(host.picture, path));  // the frame that asked
    EXPECT_TRUE(PendingPictureDue(host.picture, path));
    EXPECT_EQ(path, "/tmp/picture.png");
    EXPECT_FALSE(PendingPictureDue(host.picture, path));  // taken once
}

// A picture chosen but not yet taken when the mission is restarted, replayed or flown again would show the
// flight after: it is not taken, and that is said as its fate.
TEST(HostOperations, APictureNotYetTakenIsNotTakenOfTheFlightRestarted) {
    struct Case { const char* name; void (*restart)(MissionHost&); };
    const Case kCases[] = {
        {"the run reset", [](MissionHost& host) { HostResetRun(host); }},
        {"the mission flown again", [](MissionHost& host) { HostRerun(host); }},
    };
    for (const Case& c : kCases) {
        auto mission = StartMission("earth-orbit");
        MissionHost host = HostFor(*mission);
        std::string path;
        HostTakePicture(host, "/tmp/picture.png");
        c.restart(host);
        for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(PendingPictureDue(host.picture, path)) << c.name;
        const tavrin::workspace::ExportFate& fate = mission->ui->exportFates[tavrin::workspace::ExportFile_Picture];
        EXPECT_EQ(fate.stage, tavrin::workspace::ExportFate_Cancelled) << c.name;
        EXPECT_STREQ(fate.text, "The picture was not taken: the mission was restarted.") << c.name;
    }
}

// A file written by an export goes to the desktop: a report opened, anything else shown in its folder.
// With no desktop program to start (none on the path, no session bus), the host says why.
TEST(HostOperations, AWrittenFileTheDesktopCannotTakeIsSaid) {
    ScratchFolder scratch("tavrin_host_open");
    ScopedEnvironment environment;
    environment.Set("HOME", scratch.Path().string());
    environment.Set("PATH", scratch.Path().string());
    environment.Unset("DBUS_SESSION_BUS_ADDRESS");
    environment.Unset("XDG_RUNTIME_DIR");
    auto mission = StartMission("earth-orbit");
    MissionHost host = HostFor(*mission);
    struct Case { const char* name; uint32_t kind; const char* file; const char* message; };
    const Case kCases[] = {
        {"report", tavrin::ui::ExportKind_HtmlReport, "report.html",
         "It could not be opened: the program \"xdg-open\" could not be started."},
        {"picture", tavrin::ui::ExportKind_Picture, "workspace.png",
         "It could not be shown in its folder: neither the file manager nor xdg-open could be started."},
    };
    for (const Case& c : kCases) {
        const fs::path file = scratch.Path() / c.file;
        std::ofstream(file) << "x";
        std::string message = "stale";
        EXPECT_FALSE(HostOpenWrittenFile(host, c.kind, file.c_str(), message)) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
    }
}

TEST(HostOperations, SaveWithStateAndTakeItUpAgain) {
    ScratchHome home;
    auto mission = StartMission("earth-orbit");
    MissionHost host = HostFor(*mission);
    Fly(*mission, 120, 64.0);
    const double savedTime = mission->scene.world.settings.time;
    mission->pilot.throttle = 0.4;
    // Step states as a flight leaves them: the first step done, the next one active.
    ASSERT_GE(mission->statuses.size(), 2u);
    mission->statuses[0] = {tavrin::engine::core::EventState_Done, true};
    mission->statuses[1] = {tavrin::engine::core::EventState_Active, true};
    const std::vector<tavrin::engine::core::EventStatus> savedStates = mission->statuses;

    // A built-in mission without a key: only the session file, named from the mission's id.
    std::string message;
    ASSERT_TRUE(SaveMissionWithState(host, "", message)) << message;
    const std::string sessionPath = tavrin::files::SessionPath("earth-orbit");
    EXPECT_TRUE(fs::exists(sessionPath));
    EXPECT_FALSE(fs::exists(tavrin::files::ScenarioPathForSession(sessionPath)));

    // The screen flow's road back: rebuilt from the template, the state restored once the scene stands.
    tavrin::mission::ScenarioDescription description;
    tavrin::files::SavedMissionHolder holder;
    tavrin::engine::scene::SimulationScene scene;
    std::string notice;
    ASSERT_TRUE(OpenSavedMission(tavrin::files::ReadSavedMission(sessionPath), description, holder, scene, notice)) << notice;
    ASSERT_TRUE(holder);
    auto resumed = StartMission(scene, &description);
    EXPECT_EQ(resumed->missionId, "earth-orbit");
    EXPECT_TRUE(RestoreSavedState(*resumed, holder));
    EXPECT_FALSE(holder);
    EXPECT_EQ(resumed->scene.world.settings.time, savedTime);
    EXPECT_EQ(resumed->pilot.throttle, 0.4);
    EXPECT_EQ(resumed->recording->nextSampleTime, savedTime);
    ASSERT_EQ(resumed->statuses.size(), savedStates.size());
    for (size_t i = 0; i < savedStates.size(); ++i) {
        EXPECT_EQ(resumed->statuses[i].state, savedStates[i].state) << "step " << i;
        EXPECT_EQ(resumed->statuses[i].applied, savedStates[i].applied) << "step " << i;
    }
    const auto* a = tavrin::engine::scene::FindSceneBody(mission->scene, mission->controlledCraftId);
    const auto* b = tavrin::engine::scene::FindSceneBody(resumed->scene, resumed->controlledCraftId);
    EXPECT_EQ(a->position.x, b->position.x);
    EXPECT_EQ(a->velocity.z, b->velocity.z);

    // With a key the scenario goes beside the session and the record names a composed mission.
    const auto* earth = tavrin::mission::FindCatalogEntry("earth");
    ASSERT_NE(earth, nullptr);
    mission->description->bodies.push_back(tavrin::mission::MakeScenarioBody(*earth, *mission->description));
    ASSERT_TRUE(SaveMissionWithState(host, "my-orbit", message)) << message;
    const std::string keyed = tavrin::files::SessionPath("my-orbit");
    tavrin::files::SavedMissionState reread;
    tavrin::files::InitSavedMissionState(reread);
    ASSERT_TRUE(tavrin::files::ReadSession(keyed.c_str(), reread, message)) << message;
    EXPECT_EQ(reread.catalogId, "custom-scenario");
    EXPECT_EQ(reread.composerFile, tavrin::files::ScenarioPathForSession(keyed));
    EXPECT_TRUE(fs::exists(reread.composerFile));
    EXPECT_EQ(reread.sequence.size(), mission->description->missionSequence.size());

    // A composed mission comes back from the scenario file beside its session.
    tavrin::mission::ScenarioDescription composed;
    ASSERT_TRUE(OpenSavedMission(tavrin::files::ReadSavedMission(keyed), composed, holder, scene, notice)) << notice;
    ASSERT_TRUE(holder);
    EXPECT_STREQ(scene.scenarioId, "custom-scenario");
    EXPECT_EQ(composed.bodies.size(), 1u);
    EXPECT_EQ(composed.missionSequence.size(), mission->description->missionSequence.size());
}

namespace {

// How a flight of Earth Orbit is flown: without a stop, or saved with its state, left and taken up
// again from its session (one of before, without the run's figures, when `older`).
enum FlightStop { FlightStop_None, FlightStop_Saved, FlightStop_SavedOlder };

struct FlownRun {
    tavrin::files::RunRecord run;  // the last run runs.json holds
    double clock = 0;              // s, when it was left
    double takenUpAt = 0;          // s, where it was taken up
    double origin = 0;             // s, where the run taken up counts from
};

// Earth Orbit flown at 64x past Burn 1 (T+60 to 70 s), to about T+128 s, then at 512x past Burn 2
// (T+2997 to 3007 s), its runs kept in `runsFolder`.
FlownRun FlyEarthOrbit(const fs::path& runsFolder, FlightStop stop) {
    tavrin::mission::ScenarioDescription description;
    tavrin::files::SavedMissionHolder holder;
    tavrin::engine::scene::SimulationScene scene;
    FlownRun flown;
    auto mission = StartMission("earth-orbit");
    OpenMissionRuns(*mission, false, runsFolder.string().c_str());
    UpdateMissionRuns(*mission);
    Fly(*mission, 120, 64.0);
    if (stop != FlightStop_None) {
        MissionHost host = HostFor(*mission);
        std::string message, notice;
        EXPECT_TRUE(SaveMissionWithState(host, "", message)) << message;
        FinishMissionRun(*mission);  // left: the flight so far is kept as a run of its own
        const std::string session = tavrin::files::SessionPath("earth-orbit");
        if (stop == FlightStop_SavedOlder) {
            std::string text = ReadAll(session);
            const size_t at = text.find("\n  \"run\": ");
            EXPECT_NE(at, std::string::npos) << "the session keeps the run's figures";
            if (at != std::string::npos) text.erase(at, text.find('\n', at + 1) - at);
            std::ofstream(session, std::ios::binary | std::ios::trunc) << text;
        }
        EXPECT_TRUE(OpenSavedMission(tavrin::files::ReadSavedMission(session), description, holder, scene, notice))
            << notice;
        mission = StartMission(scene, &description);
        OpenMissionRuns(*mission, false, runsFolder.string().c_str());
        EXPECT_TRUE(RestoreSavedState(*mission, holder));
        flown.takenUpAt = mission->scene.world.settings.time;
        UpdateMissionRuns(*mission);  // the paused frame the workspace opens on
    }
    Fly(*mission, 360, 512.0);
    flown.clock = mission->scene.world.settings.time;
    flown.origin = mission->runs.currentRunOrigin;
    FinishMissionRun(*mission);
    const tavrin::files::RunsFileRead read = tavrin::files::ReadRunsFileApart(runsFolder.string());
    EXPECT_FALSE(read.disk.runs.empty()) << read.problem;
    if (!read.disk.runs.empty()) flown.run = read.disk.runs.back();
    return flown;
}

}  // namespace

// Earth Orbit flown past Burn 1, saved, taken up and flown on past Burn 2: the run taken up counts
// the propellant of both burns, the highest speed (just after Burn 1) and the time from T+0, as the
// same flight flown without a stop does; runs.json keeps them as ever. Taken up from a session of
// before, the run counts from where it was taken up, its time too, and says from where.
TEST(HostOperations, AContinuedRunSpansTheFlightItsDurationSpans) {
    ScratchHome home;
    const FlownRun whole = FlyEarthOrbit(home.folder.Path() / "runs-whole", FlightStop_None);
    const FlownRun continued = FlyEarthOrbit(home.folder.Path() / "runs-continued", FlightStop_Saved);
    const FlownRun older = FlyEarthOrbit(home.folder.Path() / "runs-older", FlightStop_SavedOlder);
    ASSERT_GT(whole.clock, 3007.0) << "Burn 2 flown";
    ASSERT_GT(continued.clock, 3007.0);
    ASSERT_GT(whole.run.propellantUsed, 1000.0) << "two burns";
    ASSERT_NEAR(continued.takenUpAt, 128.0, 2.0) << "taken up past Burn 1";

    EXPECT_EQ(continued.origin, 0.0);
    EXPECT_NEAR(continued.run.propellantUsed, whole.run.propellantUsed, 1e-6 * whole.run.propellantUsed);
    EXPECT_NEAR(continued.run.maxSpeed, whole.run.maxSpeed, 1e-9 * whole.run.maxSpeed);
    EXPECT_NEAR(continued.run.duration, continued.clock, 1e-3) << "counted from T+0";
    EXPECT_NEAR(whole.run.duration, whole.clock, 1e-3);

    // Burn 1 went before the take-up: only Burn 2's propellant, the speeds and the time since.
    EXPECT_EQ(older.origin, older.takenUpAt);
    EXPECT_NEAR(older.run.duration, older.clock - older.takenUpAt, 1e-3);
    EXPECT_GT(older.run.propellantUsed, 0.3 * whole.run.propellantUsed) << "Burn 2's";
    EXPECT_LT(older.run.propellantUsed, 0.7 * whole.run.propellantUsed) << "not Burn 1's";
    EXPECT_LT(older.run.maxSpeed, whole.run.maxSpeed);
}

// Saved at one time, taken up, flown on and left without saving: the recent entry keeps the saved
// state's time, which the launcher's card names first, apart from the time the mission was left.
TEST(HostOperations, TheSavedStatesTimeOutlivesALaterLeaveWithoutSaving) {
    ScratchHome home;
    tavrin::screens::LauncherState launcher{};
    tavrin::screens::InitLauncherState(launcher);
    tavrin::screens::RegisterLauncherSettings(launcher);
    tavrin::screens::AddRecentByKey(launcher, "earth-orbit", 100);
    tavrin::screens::GetRecentStore().entryIsCurrent = true;
    auto mission = StartMission("earth-orbit");
    MissionHost host = HostFor(*mission);
    Fly(*mission, 60, 16.0);
    const double savedTime = mission->scene.world.settings.time;
    std::string message;
    ASSERT_TRUE(SaveMissionWithState(host, "", message)) << message;
    NoteMissionAsLeft(*mission, nullptr, 10800.0);  // Save & Exit leaves where it saved
    const tavrin::screens::RecentMission& entry = launcher.entries[0];
    EXPECT_EQ(tavrin::screens::AsLeftCaption(entry), "SAVED AT  T+ " + tavrin::screens::FormatMissionElapsed(savedTime));
    EXPECT_EQ(tavrin::screens::LeftUnsavedSinceCaption(entry), "");

    Fly(*mission, 120, 1024.0);  // CONTINUE, flown on, then Discard & Exit
    const double leftTime = mission->scene.world.settings.time;
    ASSERT_GT(leftTime - savedTime, 60.0);
    NoteMissionAsLeft(*mission, nullptr, 10800.0);
    EXPECT_EQ(entry.stateElapsedSeconds, savedTime);
    EXPECT_EQ(entry.asLeft.elapsedSeconds, leftTime);
    EXPECT_EQ(tavrin::screens::AsLeftCaption(entry), "SAVED AT  T+ " + tavrin::screens::FormatMissionElapsed(savedTime));
    EXPECT_EQ(tavrin::screens::LeftUnsavedSinceCaption(entry),
              "LEFT UNSAVED AT  T+ " + tavrin::screens::FormatMissionElapsed(leftTime));
    tavrin::screens::UnregisterLauncherSettings();
}

// A save that fails at one of its files, on its own road (beside the frame, taken in): a chosen
// scenario file that cannot be written leaves nothing else written and the mission unsaved; a session
// that cannot be written leaves it unsaved too, and the scenario file written before it is a recent
// mission all the same (the engineer chose it, and it is there).
TEST(HostOperations, ASaveThatFailsAtOneOfItsFilesIsNotSaved) {
    ScratchHome home;
    tavrin::screens::LauncherState launcher{};
    tavrin::screens::InitLauncherState(launcher);
    tavrin::screens::RegisterLauncherSettings(launcher);
    struct Case { const char* name; bool chosenBlocked; bool sessionBlocked; bool chosenWritten; };
    const Case kCases[] = {
        {"the chosen scenario file cannot be written", true, false, false},
        {"the session cannot be written", false, true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        launcher.entryCount = 0;
        fs::remove_all(home.Documents());
        fs::create_directories(home.Documents() / "Scenarios");
        auto mission = StartMission("earth-orbit");
        mission->description->bodies.push_back(
            tavrin::mission::MakeScenarioBody(*tavrin::mission::FindCatalogEntry("earth"), *mission->description));
        MissionHost host = HostFor(*mission);
        // A file stands where the chosen file's folder goes, or a folder where the session goes.
        std::ofstream(home.Documents() / "Blocked", std::ios::binary) << "not a folder\n";
        const fs::path chosen = (c.chosenBlocked ? home.Documents() / "Blocked" : home.Documents() / "Scenarios") / "Chosen.json";
        const fs::path session = tavrin::files::SessionPath(chosen.string().c_str());
        if (c.sessionBlocked) fs::create_directories(session / "a folder");
        std::string message;
        ASSERT_TRUE(StartMissionSave(host, chosen.string().c_str(), message)) << message;
        EXPECT_EQ(TakeInMissionSave(*mission, true), MissionSave_Failed);
        EXPECT_EQ(fs::exists(chosen), c.chosenWritten);
        EXPECT_FALSE(fs::is_regular_file(session));
        EXPECT_EQ(launcher.entryCount, c.chosenWritten ? 1 : 0) << "the scenario file written is a recent mission";
    }
    tavrin::screens::UnregisterLauncherSettings();
}

TEST(HostOperations, SavedMissionsThatCannotBeTakenUp) {
    ScratchHome home;
    auto mission = StartMission("earth-orbit");
    MissionHost host = HostFor(*mission);
    std::string message;
    // A composed scenario with nothing in it cannot be written beside the session.
    ASSERT_FALSE(SaveMissionWithState(host, "empty", message));
    EXPECT_EQ(message.rfind("The mission could not be saved with its state: ", 0), 0u) << message;

    ASSERT_TRUE(SaveMissionWithState(host, "", message)) << message;
    const std::string path = tavrin::files::SessionPath("earth-orbit");
    tavrin::files::SavedMissionState state;
    tavrin::files::InitSavedMissionState(state);
    ASSERT_TRUE(tavrin::files::ReadSession(path.c_str(), state, message));

    // Scenarios outside the limits every road keeps to: CONTINUE MISSION refuses them with the
    // reader's sentence instead of flying eight of thirty craft, or a circle of parents.
    const auto Scenario = [&](const char* name, auto change) {
        tavrin::mission::ScenarioDescription d;
        tavrin::mission::InitScenarioDescription(d);
        d.bodies.push_back(tavrin::mission::MakeScenarioBody(*tavrin::mission::FindCatalogEntry("earth"), d));
        change(d);
        // Written as a file from elsewhere may be: the Composer saves none of these.
        const std::string file = (home.Documents() / name).string();
        std::ofstream(file, std::ios::binary) << tavrin::files::WriteScenarioJson(d);
        return file;
    };
    const std::string thirtyCraft = Scenario("thirty.json", [](tavrin::mission::ScenarioDescription& d) {
        for (int i = 0; i < 30; ++i) {
            d.bodies.push_back(tavrin::mission::MakeScenarioBody(*tavrin::mission::FindCatalogEntry("generic-craft"), d));
            d.bodies.back().parentIndex = 0;
        }
        tavrin::mission::MakeBodyNamesUnique(d);
    });
    const std::string circle = Scenario("circle.json", [](tavrin::mission::ScenarioDescription& d) {
        d.bodies.push_back(tavrin::mission::MakeScenarioBody(*tavrin::mission::FindCatalogEntry("moon"), d));
        d.bodies[0].parentIndex = 1;
        d.bodies[1].parentIndex = 0;
    });
    const std::string fine = Scenario("fine.json", [](tavrin::mission::ScenarioDescription& d) {
        d.propagatorAccuracy = 1e-300;
        d.propagatorMinStepSeconds = 0.0;
    });
    // Celestial bodies beyond the limit (the Earth and 4,999 moons): once accepted and built for minutes.
    const std::string fiveThousand = Scenario("bodies.json", [](tavrin::mission::ScenarioDescription& d) {
        const tavrin::mission::ScenarioBody moon =
            tavrin::mission::MakeScenarioBody(*tavrin::mission::FindCatalogEntry("moon"), d);
        for (int i = 0; i < 4999; ++i) {
            d.bodies.push_back(moon);
            std::snprintf(d.bodies.back().name, sizeof d.bodies.back().name, "Moon %d", i + 1);
            d.bodies.back().phaseDegrees = 0.072 * i;
        }
    });
    const std::string reviewRefuses = Scenario("review.json", [](tavrin::mission::ScenarioDescription& d) {
        d.bodies.push_back(tavrin::mission::MakeScenarioBody(*tavrin::mission::FindCatalogEntry("generic-craft"), d));
        d.bodies[1].parentIndex = 0;
        d.bodies[1].inclinationDegrees = 500.0;  // a file may hold it; the Composer's field may not
    });
    struct Case { const char* name; const char* catalogId; std::string composerFile; const char* notice; };
    const Case kCases[] = {
        {"template gone", "lunar-base", "", "The saved mission is one this version of Tavrin no longer has."},
        {"scenario file gone", "custom-scenario", "/nonexistent/x.scenario.json",
         "The saved mission could not be read: Could not open file."},
        {"thirty craft", "custom-scenario", thirtyCraft,
         "The saved mission could not be read: The file holds a value no mission can fly. The scenario holds 30 "
         "spacecraft; a mission holds up to 8."},
        {"parents in a circle", "custom-scenario", circle,
         "The saved mission could not be read: The file holds a value no mission can fly. Body 1 (\"Earth\") cannot "
         "be flown: its parents run in a circle."},
        {"5,000 celestial bodies", "custom-scenario", fiveThousand,
         "The saved mission could not be read: The file holds a value no mission can fly. The scenario holds 5000 "
         "celestial bodies; a mission holds up to 250."},
        {"accuracy 1e-300", "custom-scenario", fine,
         "The saved mission could not be read: The file holds a value no mission can fly. The scenario's "
         "\"propagatorAccuracy\" is 1e-300, outside 1e-15 to 0.001."},
        {"a value the Review refuses", "custom-scenario", reviewRefuses,
         "The saved mission could not be read: The file holds a value no mission can fly. Body 2 (\"Generic "
         "Craft\")'s \"inclinationDegrees\" is 500: Inclination must be a number from 0 to 180 degrees."},
    };
    for (const Case& c : kCases) {
        state.catalogId = c.catalogId;
        state.composerFile = c.composerFile;
        ASSERT_TRUE(tavrin::files::WriteSession(state, path.c_str(), message)) << c.name;
        tavrin::mission::ScenarioDescription description;
        tavrin::files::SavedMissionHolder holder;
        tavrin::engine::scene::SimulationScene scene;
        std::string notice;
        EXPECT_FALSE(OpenSavedMission(tavrin::files::ReadSavedMission(path), description, holder, scene, notice)) << c.name;
        EXPECT_EQ(notice, c.notice) << c.name;
        EXPECT_FALSE(holder) << c.name;
    }
    // Engine records of another layout do not fit: logged, said in the workspace, started afresh,
    // holder emptied.
    state.catalogId = "earth-orbit";
    state.engine.bodyCount += 1;
    tavrin::files::SavedMissionHolder holder;
    tavrin::files::MoveSavedMissionState(holder, std::move(state));
    auto other = StartMission("earth-orbit");
    EXPECT_FALSE(RestoreSavedState(*other, holder));
    EXPECT_FALSE(holder);
    EXPECT_EQ(other->scene.world.settings.time, 0.0);
    EXPECT_STREQ(other->ui->stopReason,
                 "The saved state does not fit this mission (it holds 2 physics bodies where the mission has 1); "
                 "the mission started afresh.");
}

// Sessions another window wrote, each with one value changed, through the whole road back: the
// launcher's open (reader and rebuild), then the take-up in the started mission.
TEST(HostOperations, SessionsFromAnotherWindowAreRefusedOrSaidOnScreen) {
    ScratchHome home;
    auto mission = StartMission("earth-orbit");
    MissionHost host = HostFor(*mission);
    Fly(*mission, 60, 64.0);
    std::string message;
    ASSERT_TRUE(SaveMissionWithState(host, "", message)) << message;
    const std::string path = tavrin::files::SessionPath("earth-orbit");
    tavrin::files::SavedMissionState saved;
    tavrin::files::InitSavedMissionState(saved);
    ASSERT_TRUE(tavrin::files::ReadSession(path.c_str(), saved, message)) << message;
    const int32_t craft = 0;
    ASSERT_EQ(saved.engine.bodyCount, 1);
    ASSERT_TRUE(saved.engine.hasEngine[craft]);
    const double tank = mission->scene.world.engineSpecs[craft].propellantCapacityKg;
    ASSERT_EQ(tank, 20000.0);

    ASSERT_TRUE(saved.hasStartDate);
    const size_t sceneBodies = mission->scene.bodies.size();
    struct Case {
        const char* name;
        void (*change)(tavrin::files::SavedMissionState&);
        std::string openNotice;    // the launcher's notice when the open refuses; empty: it opens
        std::string screenNotice;  // the workspace's notice after the take-up; empty: restored
    };
    const Case kCases[] = {
        {"as saved", [](tavrin::files::SavedMissionState&) {}, "", ""},
        {"time scale 1e12",
         [](tavrin::files::SavedMissionState& s) {
             const double scale = 1e12;
             std::memcpy(s.engine.clock + 24, &scale, sizeof scale);
         },
         "The saved state is damaged and cannot be taken up. The saved state's \"time scale\" is 1e+12; it can "
         "only be 1.",
         ""},
        // Taken up, the clock ran 3 s for every second the craft flew.
        {"time scale 3",
         [](tavrin::files::SavedMissionState& s) {
             const double scale = 3.0;
             std::memcpy(s.engine.clock + 24, &scale, sizeof scale);
         },
         "The saved state is damaged and cannot be taken up. The saved state's \"time scale\" is 3; it can only "
         "be 1.",
         ""},
        {"1e9 kg of propellant for a 20,000 kg tank",
         [](tavrin::files::SavedMissionState& s) { s.engine.engines[0].propellantKg = 1e9; }, "",
         "The saved state does not fit this mission (its body 1 holds 1e+09 kg of propellant for a tank of "
         "20000 kg); the mission started afresh."},
        // The start date a built-in mission is rebuilt at keeps to the rule every start date keeps to.
        {"dated 9999-12-31",
         [](tavrin::files::SavedMissionState& s) { s.startDate = MakeCalendarTime(9999, 12, 31, 0, 0, 0); },
         "The saved mission could not be built: The scenario's start date \"9999-12-31 00:00:00\" is not a date and "
         "time from 1900 to 2200 (\"YYYY-MM-DD hh:mm:ss\").",
         ""},
        {"dated 2021-02-31",
         [](tavrin::files::SavedMissionState& s) { s.startDate = MakeCalendarTime(2021, 2, 31, 12, 0, 0); },
         "The saved mission could not be built: The scenario's start date \"2021-02-31 12:00:00\" is not a date and "
         "time from 1900 to 2200 (\"YYYY-MM-DD hh:mm:ss\").",
         ""},
        {"dated the first second after 2200",
         [](tavrin::files::SavedMissionState& s) { s.startDate = MakeCalendarTime(2201, 1, 1, 0, 0, 0); },
         "The saved mission could not be built: The scenario's start date \"2201-01-01 00:00:00\" is not a date and "
         "time from 1900 to 2200 (\"YYYY-MM-DD hh:mm:ss\").",
         ""},
        {"dated the last second of 2200",
         [](tavrin::files::SavedMissionState& s) {
             s.startDate = MakeCalendarTime(2200, 12, 31, 23, 59, 59);
         },
         "", ""},
        {"dated the first second of 1900",
         [](tavrin::files::SavedMissionState& s) { s.startDate = MakeCalendarTime(1900, 1, 1, 0, 0, 0); },
         "", ""},
        {"another scene body count",
         [](tavrin::files::SavedMissionState& s) {
             s.engine.attachmentReleased.push_back(false);
             s.engine.j2Enabled.push_back(false);
         },
         "",
         "The saved state does not fit this mission (it holds " + std::to_string(sceneBodies + 1) +
             " bodies where the mission has " + std::to_string(sceneBodies) + "); the mission started afresh."},
    };
    for (const Case& c : kCases) {
        tavrin::files::SavedMissionState changed = saved;
        c.change(changed);
        // Written as another program would, past this program's own writer.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << tavrin::files::BuildSessionText(changed);
        const std::string before = ReadAll(path);
        tavrin::mission::ScenarioDescription description;
        tavrin::files::SavedMissionHolder holder;
        tavrin::engine::scene::SimulationScene scene;
        std::string notice;
        const bool opened = OpenSavedMission(tavrin::files::ReadSavedMission(path), description, holder, scene, notice);
        EXPECT_EQ(opened, c.openNotice.empty()) << c.name << ": " << notice;
        if (!opened) {
            EXPECT_EQ(notice, c.openNotice) << c.name;
            EXPECT_EQ(ReadAll(path), before) << c.name << ": the session file is kept";
            continue;
        }
        // Rebuilt at the saved start.
        EXPECT_EQ(scene.startDate.year, changed.startDate.year) << c.name;
        EXPECT_EQ(scene.startDate.day, changed.startDate.day) << c.name;
        auto resumed = StartMission(scene, &description);
        const bool restored = RestoreSavedState(*resumed, holder);
        EXPECT_EQ(restored, c.screenNotice.empty()) << c.name;
        EXPECT_EQ(resumed->ui->stopReason, c.screenNotice) << c.name;
        EXPECT_EQ(ReadAll(path), before) << c.name << ": the session file is kept";
        if (restored) continue;
        // Afresh: at T+0 with the craft as built, and the mission flies sound.
        EXPECT_EQ(resumed->scene.world.settings.time, 0.0) << c.name;
        EXPECT_EQ(resumed->scene.world.engines[craft].propellantKg, tank) << c.name;
        EXPECT_LT(resumed->scene.world.properties[craft].mass, 1e6) << c.name;
    }
    // This program never writes a start date it would refuse to take up.
    tavrin::files::SavedMissionState late = saved;
    late.startDate = MakeCalendarTime(2201, 1, 1, 0, 0, 0);
    const std::string before = ReadAll(path);
    EXPECT_FALSE(tavrin::files::WriteSession(late, path.c_str(), message));
    EXPECT_EQ(message, "The mission's state cannot be saved: The scenario's start date \"2201-01-01 00:00:00\" is not "
                       "a date and time from 1900 to 2200 (\"YYYY-MM-DD hh:mm:ss\").");
    EXPECT_EQ(ReadAll(path), before);
}

TEST(ExportDialog, ProposedFoldersAndNames) {
    ScratchHome home;
    std::tm noon{};
    noon.tm_year = 126, noon.tm_mon = 0, noon.tm_mday = 1, noon.tm_hour = 12;
    const std::string title80(80, 'a');
    struct Case { const char* name; uint32_t kind; const char* title; const char* folder; std::string file; };
    const Case kCases[] = {
        {"telemetry", 1, "Moon Flyby #2", "Telemetry", "Moon_Flyby__2_20260101_120000.csv"},
        {"html report", 2, "Moon Flyby #2", "Reports", "Moon_Flyby__2_20260101_120000_report.html"},
        {"ephemeris", 5, "Moon Flyby #2", "Telemetry", "Moon_Flyby__2_20260101_120000.oem"},
        {"pdf", 4, "Moon Flyby #2", "Reports", "Moon_Flyby__2_20260101_120000_report.pdf"},
        {"picture", 6, "Moon Flyby #2", "Pictures", "Moon_Flyby__2_20260101_120000.png"},
        {"untitled telemetry", 1, nullptr, "Telemetry", "mission_20260101_120000.csv"},
        {"untitled scenario", 0, nullptr, "Scenarios", "custom_scenario_20260101_120000.json"},
        {"titled scenario", 0, "Earth Orbit", "Scenarios", "Earth_Orbit_20260101_120000.json"},
        {"long title", 1, title80.c_str(), "Telemetry", std::string(63, 'a') + "_20260101_120000.csv"},
        {"two-byte letter", 1, "caf\xC3\xA9", "Telemetry", "caf___20260101_120000.csv"},
        {"kind past the table", 9, "X", "Reports", "X_20260101_120000_closest_approach.csv"},
    };
    for (const Case& c : kCases) {
        const ExportProposal proposal = ProposeExportPath(c.kind, c.title, noon);
        EXPECT_STREQ(proposal.documentsFolder, c.folder) << c.name;
        EXPECT_EQ(proposal.fileName, c.file) << c.name;
    }
}

// The chooser is asked on the window's thread (the strict mode watches it), which waits for nothing: the
// chooser's thread finds the kind's documents folder and makes it, waiting while the home's disk holds
// ~/.config, then starts the chooser there on the proposed name.
TEST(ExportDialog, AsksThroughTheSaveChooser) {
    static int runs = 0;  // each run a home whose documents folder's name the process has not yet found
    ScratchHome home(("tavrin_export_dialog_home_" + std::to_string(++runs)).c_str());
    tavrin::platform::testing::StandInChooser chooser;
    tavrin::platform::FileChooser asking;
    tavrin::platform::FileChooserAnswer answer;
    int32_t kind = 0;
    const fs::path config = home.folder.Path() / ".config";
    fs::create_directories(config);
    chooser.Cancel();
    tavrin::testing::HoldOpeningsUnder(config.c_str());
    {
        const tavrin::platform::OwnCodeOnWindowThread mark;  // the program's own code: a frame's click
        EXPECT_TRUE(AskExportChooser(asking, nullptr, "Earth Orbit", 9));
    }
    EXPECT_TRUE(tavrin::testing::WaitForAHeldOpening()) << "the chooser's thread never looked for the folder";
    EXPECT_EQ(chooser.Starts(), 0) << "the chooser was shown before its folder was found";
    tavrin::testing::HoldOpeningsUnder(nullptr);
    tavrin::platform::WaitForFileChooser(asking);
    ASSERT_TRUE(tavrin::platform::TakeFileChooserAnswer(asking, answer, kind));
    EXPECT_FALSE(answer.chosen);  // cancelled
    EXPECT_EQ(kind, 9);
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "asking would have waited on the disk";
    ASSERT_EQ(chooser.Starts(), 1);
    EXPECT_EQ(chooser.Asked(0)[1], "--save");
    EXPECT_EQ(chooser.AskedValue(0, "--title="), "Export Closest Approach");
    const fs::path offered = chooser.AskedValue(0, "--filename=");
    EXPECT_EQ(offered.parent_path(), home.Documents() / "Reports");
    EXPECT_EQ(offered.filename().string().rfind("Earth_Orbit_", 0), 0u) << offered;
    EXPECT_EQ(offered.extension(), ".csv");
    EXPECT_TRUE(fs::is_directory(home.Documents() / "Reports")) << "the folder the chooser starts in was not made";

    const fs::path picture = home.folder.Path() / "chosen.png";
    chooser.Choose(picture);
    EXPECT_TRUE(AskExportChooser(asking, nullptr, "Earth Orbit", 6));
    tavrin::platform::WaitForFileChooser(asking);
    ASSERT_TRUE(tavrin::platform::TakeFileChooserAnswer(asking, answer, kind));
    EXPECT_TRUE(answer.chosen);
    EXPECT_EQ(answer.path, picture.string());
    EXPECT_EQ(kind, 6);
    EXPECT_EQ(chooser.AskedValue(1, "--title="), "Save a Picture of the Workspace");
    EXPECT_NE(chooser.AskedValue(1, "--file-filter=").find("*.[pP][nN][gG]"), std::string::npos);
}

}  // namespace
