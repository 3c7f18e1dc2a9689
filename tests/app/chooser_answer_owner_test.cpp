// A chooser's answer goes only to what asked for it. The Composer's SAVE, CHOOSE… (a craft's model) and
// IMPORT TLE FILE..., and the workspace's exports, each asked with the chooser (the stand-in on PATH) held
// up; then what it was asked for goes: the draft replaced by another scenario, the craft removed, the
// mission restarted. The chooser is closed there and then, its child with it; whatever the engineer
// would still answer is applied nowhere, the file asked for is untouched, and one sentence says why.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "app/export_dialog.h"
#include "app/host_operations.h"
#include "app/mission_runs.h"
#include "app/workspace_wiring.h"
#include "files/scenario_file.h"
#include "mission/catalog.h"
#include "platform/export_beside_frame.h"
#include "platform/file_chooser.h"
#include "platform/window_thread_mark.h"
#include "screens/composer/composer_files.h"
#include "screens/composer/composer_model_chooser.h"
#include "screens/composer/composer_placement.h"
#include "screens/composer/composer_save.h"
#include "screens/composer/composer_state.h"
#include "screens/composer/composer_tle.h"
#include "tests/app/composed_missions.h"
#include "tests/app/file_bytes.h"
#include "tests/app/no_keys.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/window_thread/window_thread_watch.h"
#include "workspace/core/action_executor.h"
#include "workspace/core/action_exports.h"
#include "workspace/telemetry/telemetry_records.h"

using namespace tavrin;
namespace fs = std::filesystem;
namespace composer = screens::composer;

namespace {

// Chooses what happens to the draft while the chooser is up: a load that lands, or
// RemoveComposerBody on the asked craft or on the one before it. In the table the first two values
// go with a closing sentence and the third with an empty one.
enum Gone : int32_t {
    Gone_DraftReplaced = 0,   // another scenario's read landed in the draft
    Gone_CraftRemoved,        // the craft the file was for removed
    Gone_CraftBeforeRemoved,  // a craft before it removed: the chooser follows its craft
};

// One case of the Composer test. The sentence is both the expected text and the switch for the
// case: an empty one makes `closed` false, so the chooser must then stay up, answer, and leave
// state.chooserClosed empty.
struct ComposerRow {
    const char* name;
    int32_t chooser;  // ComposerChooser
    int32_t gone;     // Gone
    const char* sentence;  // what the status line says; empty: the chooser stays up and answers
};

// The scenario `name` (Earth and one crew capsule at `altitude`) saved at `path`.
void SaveScenarioAt(const fs::path& path, const char* name, double altitude) {
    mission::ScenarioDescription description;
    app::testing::ComposeOneBurn(description, {name, "vq-crew-capsule", altitude, true, 10.0, 20.0});
    char message[256] = "";
    // ASSERT_TRUE returns only from this helper, not from the test that calls it, so callers wrap
    // the call in ASSERT_NO_FATAL_FAILURE to stop there too.
    ASSERT_TRUE(files::SaveScenario(description, path.string().c_str(), message, sizeof message)) << message;
}

// Index of the first body with this name, compared by content, or -1 when none has it. The test
// uses it to find the craft again after a removal has shifted the indices.
int32_t BodyNamed(const mission::ScenarioDescription& draft, const std::string& name) {
    for (size_t i = 0; i < draft.bodies.size(); ++i)
        if (name == draft.bodies[i].name) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

TEST(ChooserAnswerOwner, TheComposersChooserClosesWithWhatItWasAskedFor) {
    app::testing::OwnHome home("tavrin_chooser_owner_composer");
    platform::testing::StandInChooser chooser("tavrin_chooser_owner_composer_chooser");
    const fs::path folder = home.Path() / "files";
    fs::create_directories(folder);
    const fs::path mine = folder / "mine.json";
    const fs::path other = folder / "other.json";
    ASSERT_NO_FATAL_FAILURE(SaveScenarioAt(mine, "Mine", 400000.0));
    ASSERT_NO_FATAL_FAILURE(SaveScenarioAt(other, "Other Mission", 700000.0));
    fs::copy_file(std::string(TAVRIN_SOURCE_DIR) + "/tests/tle/iss_negative_drag.tle", folder / "station.tle");
    fs::copy_file(std::string(TAVRIN_SOURCE_DIR) + "/assets/models/vq-crew-capsule/vq_crew_capsule.glb",
                  folder / "probe.glb");
    // Taken once, before any row runs, so every row is compared with the same bytes and a write by
    // an earlier row would show as well.
    const std::string mineBefore = app::testing::ReadAll(mine);

    // The sentences name the file that was loaded, "other.json", not the scenario in it, "Other
    // Mission". SAVE has no craft-removed row because it is asked for the whole draft, without a
    // body index.
    const ComposerRow kRows[] = {
        {"SAVE, the draft replaced", composer::ComposerChooser_Save, Gone_DraftReplaced,
         "The chooser for SAVE was closed: the draft was replaced by \"other.json\"."},
        {"CHOOSE\xE2\x80\xA6, the draft replaced", composer::ComposerChooser_Model, Gone_DraftReplaced,
         "The chooser for CHOOSE\xE2\x80\xA6 was closed: the draft was replaced by \"other.json\"."},
        {"IMPORT TLE FILE..., the draft replaced", composer::ComposerChooser_Tle, Gone_DraftReplaced,
         "The chooser for IMPORT TLE FILE... was closed: the draft was replaced by \"other.json\"."},
        {"CHOOSE\xE2\x80\xA6, its craft removed", composer::ComposerChooser_Model, Gone_CraftRemoved,
         "The chooser for CHOOSE\xE2\x80\xA6 was closed: \"Asked\" was removed."},
        {"IMPORT TLE FILE..., its craft removed", composer::ComposerChooser_Tle, Gone_CraftRemoved,
         "The chooser for IMPORT TLE FILE... was closed: \"Asked\" was removed."},
        {"CHOOSE\xE2\x80\xA6, a craft before it removed", composer::ComposerChooser_Model, Gone_CraftBeforeRemoved, ""},
        {"IMPORT TLE FILE..., a craft before it removed", composer::ComposerChooser_Tle, Gone_CraftBeforeRemoved, ""},
    };
    for (const ComposerRow& row : kRows) {
        SCOPED_TRACE(row.name);
        composer::ComposerScreenState state;
        mission::ScenarioDescription draft;
        {
            // The draft is landed from mine.json, and in the SAVE row mine.json is also the chosen
            // answer. If that answer were still applied after the replacement, "Other Mission"
            // would be written over "Mine" and the byte comparison below would fail.
            files::ScenarioFileRead read = files::ReadScenarioFileWhole(mine.string().c_str());
            ASSERT_TRUE(composer::LandScenarioInDraft(state, draft, mine.string(), read)) << read.message;
        }
        // Two craft: the file is asked for the second, "Asked"; the first stands before it.
        char message[256] = "";
        const int32_t asked = mission::AddCraft(draft, *mission::FindCatalogEntry("vq-crew-capsule"), message, sizeof message);
        ASSERT_GE(asked, 0) << message;
        // The unique name is what BodyNamed looks for later. sizeof does not evaluate bodies[0];
        // it only gives the size of the name array, which is the same for each body, and snprintf
        // cuts a longer name to fit.
        std::snprintf(draft.bodies[static_cast<size_t>(asked)].name, sizeof draft.bodies[0].name, "Asked");
        const int32_t before = asked - 1;
        // Index 0 must not be the craft that gets removed. With Earth at 0 and the saved capsule
        // at 1, the added craft is 2 and `before` is 1.
        ASSERT_GT(before, 0);

        const fs::path answer = row.chooser == composer::ComposerChooser_Save    ? mine
                                : row.chooser == composer::ComposerChooser_Model ? folder / "probe.glb"
                                                                                 : folder / "station.tle";
        chooser.Choose(answer, true);
        {
            // The mark covers only the call a click would make. Its scope ends before WaitUntilUp,
            // so the test's own blocking wait falls outside it.
            const platform::OwnCodeOnWindowThread mark;
            if (row.chooser == composer::ComposerChooser_Save) composer::SaveComposerDraft(state, draft);
            if (row.chooser == composer::ComposerChooser_Model) composer::ChooseModelFile(state, asked);
            if (row.chooser == composer::ComposerChooser_Tle) composer::ImportTleFileForBody(state, asked);
        }
        ASSERT_TRUE(chooser.WaitUntilUp());

        if (row.gone == Gone_DraftReplaced) {
            // Start begins the read and Finish lands it, so the draft is already replaced when the
            // next line checks its name. Without that check a failed load would look like a
            // chooser that wrongly stayed up.
            composer::StartScenarioLoad(state, draft, other.string());
            composer::FinishLoadingScenario(state, draft);
            ASSERT_STREQ(draft.scenarioName, "Other Mission");
        } else {
            // Removing `asked` must close the chooser. Removing `before` must not: the asked craft
            // moves down one place, for example from 2 to 1, and the pending answer has to move
            // with it.
            composer::RemoveComposerBody(state, draft, row.gone == Gone_CraftRemoved ? asked : before);
        }
        // A copy made after the replacement or removal and before the answer is let go. Its
        // indices therefore match the draft's below, and any difference found there comes from the
        // answer.
        const std::vector<mission::ScenarioBody> bodiesThen = draft.bodies;
        const int32_t askedNow = BodyNamed(draft, "Asked");  // where the craft asked for stands now, if anywhere
        const bool closed = row.sentence[0] != '\0';
        // Checked before LetGo and without a wait, so a closed chooser can only be the result of
        // the step just taken, not of an answer that happened to arrive.
        EXPECT_EQ(platform::FileChooserUp(state.chooser), !closed);
        // The engineer answers now, if the chooser is still there to hear it.
        if (closed) {
            EXPECT_TRUE(chooser.WaitUntilGone()) << "the chooser or its helper outlived what it was asked for";
        }
        chooser.LetGo();
        EXPECT_TRUE(chooser.WaitUntilGone());
        platform::WaitForFileChooser(state.chooser);
        // True is expected in the closed rows too: a chooser that was closed still leaves an
        // outcome to be taken, and the sentence is checked only after this call.
        EXPECT_TRUE(composer::TakeComposerChooser(state, draft));
        // Whatever the answer started lands.
        if (state.saving) composer::TakeComposerSave(state, draft, true);
        composer::FinishTleFileImport(state, draft);
        // Work started by the answer has to finish before the checks, or a wrong file could land
        // after they had passed. The pointer is null when no model check was started, and JoinRead
        // is given what it points to, so the guard is needed.
        if (state.modelChecking) {
            platform::JoinRead(*state.modelChecking);
            composer::TakeModelFileCheck(state, draft);
        }

        EXPECT_EQ(app::testing::ReadAll(mine), mineBefore) << "the file asked for another draft was written";
        EXPECT_EQ(state.chooserClosed, row.sentence);
        // The chooser's body index must be cleared however it ended, answered or closed, so that
        // no old index is left to point at another craft.
        EXPECT_EQ(state.chooserBody, -1);
        for (size_t i = 0; i < draft.bodies.size(); ++i) {
            const mission::ScenarioBody& body = draft.bodies[i];
            const bool theAskedCraft = !closed && static_cast<int32_t>(i) == askedNow;
            // Only the craft that rightly received the file is skipped. In the closed rows nothing
            // is skipped, so every body must be unchanged.
            if (theAskedCraft) continue;  // a TLE's craft takes its satellite's name
            EXPECT_STREQ(body.name, bodiesThen[i].name) << "body " << i;
            EXPECT_STREQ(body.customModelPath, bodiesThen[i].customModelPath) << body.name << " took a file asked for another";
            EXPECT_EQ(body.orbitEntry, bodiesThen[i].orbitEntry) << body.name << " took a file asked for another";
        }
        if (!closed) {
            // The chooser followed its craft to its new place, and the file went there.
            ASSERT_GE(askedNow, 0);
            const mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(askedNow)];
            if (row.chooser == composer::ComposerChooser_Model) {
                EXPECT_EQ(fs::path(body.customModelPath), answer);
            } else {
                // Either result shows that the file reached the import: the craft's orbit is now
                // entered as a TLE, or the import has left choices still to be made.
                EXPECT_TRUE(body.orbitEntry == mission::OrbitEntry_Tle || !state.tleChoices.empty()) << state.tleMessage;
            }
        }
        std::printf("[ChooserAnswerOwner] %s: %s; %s holds \"%s\"\n", row.name,
                    closed ? state.chooserClosed.c_str() : "the chooser answered its own craft", mine.filename().c_str(),
                    files::ReadScenarioFileWhole(mine.string().c_str()).description.scenarioName);
    }
}

namespace {

// Selects HostResetRun or HostRerun; both must end a chooser asked for the flight before.
enum Restart : int32_t { Restart_Reset = 0, Restart_Rerun };

struct WorkspaceRow {
    const char* name;
    int32_t kind;  // workspace::ExportFileKind
    const char* title;
    const char* file;
    int32_t restart;
};

}  // namespace

TEST(ChooserAnswerOwner, TheWorkspacesExportChooserClosesWhenTheMissionIsRestarted) {
    app::testing::OwnHome home("tavrin_chooser_owner_workspace");
    platform::testing::StandInChooser chooser("tavrin_chooser_owner_workspace_chooser");
    const fs::path folder = home.Path() / "files";
    fs::create_directories(folder);
    const WorkspaceRow kRows[] = {
        {"the telemetry export, the run reset", workspace::ExportFile_TelemetryCsv, "Export Telemetry", "telemetry.csv",
         Restart_Reset},
        {"the report export, the mission flown again", workspace::ExportFile_HtmlReport, "Export Mission Report",
         "report.html", Restart_Rerun},
        {"the ephemeris export, the run reset", workspace::ExportFile_OemEphemeris, "Export Ephemeris", "ephemeris.oem",
         Restart_Reset},
    };
    for (const WorkspaceRow& row : kRows) {
        SCOPED_TRACE(row.name);
        auto mission = app::StartMission("earth-orbit-epoch");
        workspace::StartRecording(*mission->recording, 0.0);
        app::SetMissionPaused(*mission, false);
        mission->ticks.timeWarp = 60.0;
        // Ten frames of just over 1/60 s at a warp of 60 come to about 10 s of mission time, so
        // the recording covers some flight before the export is asked for.
        for (int i = 0; i < 10; ++i) app::AdvanceMissionFrame(*mission, app::testing::kNoKeys, 1.0 / 60.0 + 1e-9);
        app::MissionHost host{};
        // The host keeps a plain pointer. The mission is declared first and so destroyed last,
        // which keeps the pointer valid for as long as the host exists.
        host.mission = mission.get();
        workspace::ActionHostCallbacks callbacks = app::MakeHostCallbacks(host);
        callbacks.exportDone = nullptr;  // no file opener in a test
        callbacks.showWritten = nullptr;
        bool leave = false, quit = false;
        workspace::ActionTargets targets = app::MakeActionTargets(*mission, nullptr, &leave, &quit);
        app::RefreshActionTargets(targets, *mission);

        const fs::path asked = folder / row.file;
        chooser.Choose(asked, true);
        {
            const platform::OwnCodeOnWindowThread mark;
            ASSERT_TRUE(app::AskExportChooser(host.chooser, nullptr, "Earth Orbit", static_cast<uint32_t>(row.kind)));
        }
        ASSERT_TRUE(chooser.WaitUntilUp());
        if (row.restart == Restart_Reset) app::HostResetRun(host);
        else app::HostRerun(host);
        // No wait stands between the restart and this check: the chooser must be down when the
        // restart call returns, not on some later frame.
        EXPECT_FALSE(platform::FileChooserUp(host.chooser));
        chooser.LetGo();
        EXPECT_TRUE(chooser.WaitUntilGone()) << "the chooser or its helper outlived the mission it was asked for";
        // The closing is delivered through the same call that takes a chosen file. It must return
        // true and set the sentence, yet start no export; LandExport follows so that anything
        // started by mistake is dealt with before the checks.
        EXPECT_TRUE(app::TakeChosenFile(host, targets, callbacks));
        workspace::LandExport(targets, callbacks);
        EXPECT_FALSE(platform::ExportOnItsWay(mission->exporter)) << "an export was started from the closed chooser";
        EXPECT_FALSE(fs::exists(asked)) << "the file was written for the mission restarted";
        // For the second row this gives: The chooser for "Export Mission Report" was closed: the
        // mission was restarted. Both the export outcome and the status line must carry it.
        const std::string sentence = std::string("The chooser for \"") + row.title + "\" was closed: the mission was restarted.";
        EXPECT_EQ(std::string(mission->ui->exportOutcome), sentence);
        EXPECT_EQ(std::string(mission->ui->statusText), sentence);
        std::printf("[ChooserAnswerOwner] %s: \"%s\"\n", row.name, mission->ui->exportOutcome);
    }
}

// The export chooser's keeper killed while it is up, a flight recording (the engineer's kill of it, the
// system's memory killer): the chooser goes with it, and the workspace says the chooser was lost, neither
// "Cancelled" nor ready for the next action. Bounded: a broken road fails in seconds.
TEST(ChooserAnswerOwner, TheWorkspacesChooserWhoseKeeperIsKilledIsSaidLost) {
    app::testing::OwnHome home("tavrin_chooser_owner_lost");
    platform::testing::StandInChooser chooser("tavrin_chooser_owner_lost_chooser");
    const fs::path asked = home.Path() / "telemetry.csv";
    auto mission = app::StartMission("earth-orbit-epoch");
    workspace::StartRecording(*mission->recording, 0.0);
    app::SetMissionPaused(*mission, false);
    mission->ticks.timeWarp = 60.0;
    for (int i = 0; i < 10; ++i) app::AdvanceMissionFrame(*mission, app::testing::kNoKeys, 1.0 / 60.0 + 1e-9);
    app::MissionHost host{};
    host.mission = mission.get();
    workspace::ActionHostCallbacks callbacks = app::MakeHostCallbacks(host);
    callbacks.exportDone = nullptr;  // no file opener in a test
    callbacks.showWritten = nullptr;
    bool leave = false, quit = false;
    workspace::ActionTargets targets = app::MakeActionTargets(*mission, nullptr, &leave, &quit);
    app::RefreshActionTargets(targets, *mission);

    chooser.Choose(asked, true);
    {
        const platform::OwnCodeOnWindowThread mark;
        ASSERT_TRUE(app::AskExportChooser(host.chooser, nullptr, "Earth Orbit",
                                          static_cast<uint32_t>(workspace::ExportFile_TelemetryCsv)));
    }
    ASSERT_TRUE(chooser.WaitUntilUp());
    pid_t keeper = 0;
    platform::testing::WaitUntil([&] {
        // The pid is read under the lock that the stop record carries for it. Zero means that no
        // keeper is running yet, so the wait goes on until it changes.
        std::lock_guard<std::mutex> hold(host.chooser.stop->lock);
        keeper = host.chooser.stop->running;
        return keeper != 0;
    }, platform::testing::kStepSeconds);
    // This also guards the kill below: kill() with pid 0 signals the caller's whole process group,
    // and 1 is the init process. A wait that ran out leaves 0 and stops the test here.
    ASSERT_GT(keeper, 1) << "no keeper runs the chooser";
    ::kill(keeper, SIGKILL);
    // Frames go on meanwhile; the answer lands on one of them.
    ASSERT_TRUE(platform::testing::WaitUntil([&] {
        app::AdvanceMissionFrame(*mission, app::testing::kNoKeys, 1.0 / 60.0 + 1e-9);
        return app::TakeChosenFile(host, targets, callbacks);
    }, platform::testing::kStepSeconds)) << "the chooser's answer never came";
    // SIGKILL cannot be caught, so the keeper had no chance to end its child. The chooser has to
    // go without the keeper's help.
    EXPECT_TRUE(chooser.WaitUntilGone(platform::testing::kStepSeconds)) << "the chooser or its helper outlived its keeper";
    workspace::LandExport(targets, callbacks);
    EXPECT_FALSE(platform::ExportOnItsWay(mission->exporter));
    EXPECT_FALSE(fs::exists(asked));
    const std::string sentence = "The file chooser was lost: it was ended before it answered, so no file was chosen.";
    EXPECT_EQ(std::string(mission->ui->exportOutcome), sentence);
    EXPECT_EQ(std::string(mission->ui->statusText), sentence);
    std::printf("[ChooserAnswerOwner] the keeper killed: \"%s\"\n", mission->ui->statusText);
}

// Two files asked (Telemetry, then Ephemeris waiting its turn), and the mission restarted while the first
// is held up at its chooser or while its file is being written: the restart's sentence is said, nothing is
// asked after it, and no file is written for the flight after. A file being written holds what was copied
// from the flight that asked for it: it lands, and is said written.
TEST(ChooserAnswerOwner, TheFilesAskedEndWithTheFlightThatAskedForThem) {
    struct Row {
        const char* name;
        bool firstWritten;  // the restart comes while Telemetry's file is written (else at its chooser)
        int32_t restart;
    };
    const Row kRows[] = {
        {"Telemetry held up at its chooser, the run reset", false, Restart_Reset},
        {"Telemetry held up at its chooser, the mission flown again", false, Restart_Rerun},
        {"Telemetry's file being written, the run reset", true, Restart_Reset},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        app::testing::OwnHome home("tavrin_chooser_owner_two_asked");
        platform::testing::StandInChooser chooser("tavrin_chooser_owner_two_asked_chooser");
        const fs::path folder = home.Path() / "files";
        fs::create_directories(folder);
        auto mission = app::StartMission("earth-orbit-epoch");
        workspace::StartRecording(*mission->recording, 0.0);
        app::SetMissionPaused(*mission, false);
        mission->ticks.timeWarp = 60.0;
        for (int i = 0; i < 10; ++i) app::AdvanceMissionFrame(*mission, app::testing::kNoKeys, 1.0 / 60.0 + 1e-9);
        app::MissionHost host{};
        host.mission = mission.get();
        workspace::ActionHostCallbacks callbacks = app::MakeHostCallbacks(host);
        callbacks.exportDone = nullptr;  // no file opener in a test
        callbacks.showWritten = nullptr;
        bool leave = false, quit = false;
        workspace::ActionTargets targets = app::MakeActionTargets(*mission, nullptr, &leave, &quit);
        app::RefreshActionTargets(targets, *mission);
        // The frame's part: the chooser's answer taken, the next file asked, a write landed.
        const auto frame = [&] {
            const platform::OwnCodeOnWindowThread mark;
            app::TakeChosenFile(host, targets, callbacks);
            workspace::ServeFileAsks(targets, callbacks);
            workspace::LandExport(targets, callbacks);
        };

        const fs::path telemetry = folder / "telemetry.csv", ephemeris = folder / "ephemeris.oem";
        // Answers are queued in the order the files are asked for. Telemetry's is held back only
        // in the rows that restart at its chooser; in the other row it comes at once so that the
        // write can begin.
        chooser.Choose(telemetry, !row.firstWritten);
        chooser.Choose(ephemeris);
        // Declared before the hold is set, so the hold ends with the scope even when an ASSERT
        // below returns early.
        const tavrin::testing::OpeningsLetGoAtEnd letGo;
        // Holds the opening of files under the folder, which keeps Telemetry's write unfinished
        // until the test lets it go. Without this a small file could be written before the restart
        // came.
        if (row.firstWritten) tavrin::testing::HoldOpeningsUnder(folder.c_str());
        {
            const platform::OwnCodeOnWindowThread mark;
            workspace::ExportTelemetry(targets, callbacks);
            workspace::ExportEphemeris(targets, callbacks);
        }
        if (row.firstWritten) {
            // Frames have to run here, because the chooser's answer is taken, and its export
            // started, only inside `frame`. The other rows need none: the first ask puts the
            // chooser up by itself.
            ASSERT_TRUE(platform::testing::WaitUntil(
                [&] {
                    frame();
                    return platform::ExportOnItsWay(mission->exporter);
                },
                platform::testing::kHangSeconds))
                << "Telemetry's file was never written";
            // An export on its way may not have reached its file yet. Waiting for the held opening
            // makes certain that the restart falls in the middle of the write.
            ASSERT_TRUE(tavrin::testing::WaitForAHeldOpening()) << "Telemetry's write never reached the disk";
        } else {
            ASSERT_TRUE(chooser.WaitUntilUp());
        }
        if (row.restart == Restart_Reset) app::HostResetRun(host);
        else app::HostRerun(host);
        // One frame straight after the restart, with the chooser or the write still held: if
        // Ephemeris had stayed in the queue, this is where it could be asked for.
        frame();
        chooser.LetGo();
        EXPECT_TRUE(chooser.WaitUntilGone());
        // Ends the hold. It must come before WaitForExport, which would otherwise wait for a write
        // that cannot go on.
        tavrin::testing::HoldOpeningsUnder(nullptr);
        platform::WaitForExport(mission->exporter);
        // More frames with everything released, so that a late ask or a late landing has its
        // chance to appear before the checks.
        for (int i = 0; i < 5; ++i) frame();

        EXPECT_FALSE(platform::FileChooserUp(host.chooser)) << "a chooser was asked for the flight after the restart";
        EXPECT_TRUE(mission->fileAsks.waiting.empty());
        // The one start is Telemetry's. A second would mean that the waiting Ephemeris was asked
        // for after the restart, even if its chooser had already gone again.
        EXPECT_EQ(chooser.Starts(), 1) << "a file was asked for the flight after the restart";
        EXPECT_FALSE(fs::exists(ephemeris)) << "Ephemeris was written for the flight after the restart";
        const workspace::ExportFate& first = mission->ui->exportFates[workspace::ExportFile_TelemetryCsv];
        const workspace::ExportFate& second = mission->ui->exportFates[workspace::ExportFile_OemEphemeris];
        // Ephemeris is cancelled in every row, whatever became of Telemetry, and its text differs
        // from the closed chooser's because no chooser was ever put up for it.
        EXPECT_EQ(second.stage, workspace::ExportFate_Cancelled);
        EXPECT_STREQ(second.text, "Its file was not asked for: the mission was restarted.");
        // The restart ends a file still at its chooser but not one being written. So this row
        // expects Telemetry on disk and its fate to name the file, while the others expect no file
        // and the closing sentence.
        if (row.firstWritten) {
            EXPECT_TRUE(fs::exists(telemetry)) << "the file copied from the flight before was not written";
            EXPECT_EQ(first.stage, workspace::ExportFate_Written) << first.text;
            EXPECT_NE(std::string(first.text).find("\"telemetry.csv\""), std::string::npos) << first.text;
        } else {
            const std::string sentence = "The chooser for \"Export Telemetry\" was closed: the mission was restarted.";
            EXPECT_FALSE(fs::exists(telemetry)) << "Telemetry was written for the flight after the restart";
            EXPECT_EQ(first.stage, workspace::ExportFate_Cancelled);
            EXPECT_EQ(std::string(first.text), sentence);
            EXPECT_EQ(std::string(mission->ui->exportOutcome), sentence);
        }
        std::printf("[ChooserAnswerOwner] %s: Telemetry \"%s\"; Ephemeris \"%s\"; %d chooser(s) asked\n", row.name,
                    first.text, second.text, chooser.Starts());
    }
}
