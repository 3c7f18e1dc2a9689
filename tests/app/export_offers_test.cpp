// What the workspace offers to export is worked out from the mission the shell runs: a mission with a
// start date is offered its ephemeris, one without is not, with the snapshot built by the shell's own
// wiring every frame (nothing set by hand).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/workspace_wiring.h"
#include "platform/file_chooser.h"
#include "tests/app/no_keys.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/stand_in_chooser.h"
#include "workspace/chrome/menu_items.h"
#include "workspace/core/action_exports.h"
#include "workspace/core/workspace_actions.h"
#include "workspace/telemetry/telemetry_records.h"
#include "workspace/windows/export_center.h"

using namespace tavrin;
using namespace tavrin::app;
using tavrin::platform::testing::ScratchFolder;

namespace {

using tavrin::app::testing::kNoKeys;

const workspace::ExportProduct& EphemerisProduct() {
    const workspace::ExportProduct* products = workspace::GetExportProducts();
    for (int32_t i = 0; i < workspace::kExportProductCount; ++i)
        if (products[i].action == workspace::ActionId_ExportEphemeris) return products[i];
    return products[0];
}

const workspace::MenuEntry* FindEntry(const workspace::MenuList& list, const char* label) {
    for (int32_t i = 0; i < list.count; ++i)
        if (std::string(list.entries[i].label) == label) return &list.entries[i];
    return nullptr;
}

}  // namespace

// Each built-in mission flown for ten seconds with recording on; the snapshot is the one the frame
// loop builds. A dated mission's File menu and Export Center offer the ephemeris, and choosing it
// writes the file; an undated one says why not.
TEST(ExportOffers, ADatedMissionIsOfferedItsEphemeris) {
    struct Case {
        const char* mission;
        bool dated;
    };
    const Case kCases[] = {{"earth-orbit-epoch", true}, {"iss-from-tle", true}, {"conjunction-demo", false}};
    ScratchFolder folder("tavrin_export_offers");
    platform::testing::StandInChooser chooser;
    for (const Case& c : kCases) {
        auto mission = StartMission(c.mission);
        ASSERT_EQ(mission->missionId, c.mission);
        OpenMissionRuns(*mission, true, nullptr);
        workspace::StartRecording(*mission->recording, 0.0);
        SetMissionPaused(*mission, false);
        mission->ticks.timeWarp = 60.0;
        for (int i = 0; i < 10; ++i) AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0 + 1e-9);

        const double frameRate = 60.0;
        const workspace::WorkspaceSources sources = MakeWorkspaceSources(*mission, nullptr, &frameRate);
        auto snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
        workspace::BuildWorkspaceSummaryInto(sources, *snapshot);
        ASSERT_TRUE(snapshot->hasRecording) << c.mission;
        EXPECT_EQ(snapshot->hasStartDate, c.dated) << c.mission;
        EXPECT_STREQ(workspace::ExportRequirementReason(EphemerisProduct().requirement, *snapshot),
                     c.dated ? "" : "Needs a start date: an ephemeris gives a date on every line")
            << c.mission;
        workspace::MenuList file;
        workspace::BuildWorkspaceMenu(workspace::WorkspaceMenu_File, *snapshot, *mission->ui, file);
        const workspace::MenuEntry* entry = FindEntry(file, "Ephemeris (CCSDS OEM)...");
        ASSERT_NE(entry, nullptr) << c.mission;
        EXPECT_EQ(entry->enabled, c.dated) << c.mission;
        if (!c.dated) continue;

        // Chosen from the menu, the executor writes it where the save chooser says, once it has answered.
        workspace::ActionQueue queue;
        workspace::ResetActionQueue(queue);
        workspace::ApplyMenuCommand(entry->command, *mission->ui, queue);
        MissionHost host{};
        host.mission = mission.get();
        workspace::ActionHostCallbacks callbacks = MakeHostCallbacks(host);
        callbacks.exportDone = nullptr;  // no file opener in a test
        callbacks.showWritten = nullptr;
        bool leave = false, quit = false;
        workspace::ActionTargets targets = MakeActionTargets(*mission, nullptr, &leave, &quit);
        RefreshActionTargets(targets, *mission);
        const std::string oem = (folder.Path() / (std::string(c.mission) + ".oem")).string();
        chooser.Choose(oem);
        workspace::ExecuteActionQueue(queue, targets, callbacks);
        platform::WaitForFileChooser(host.chooser);
        EXPECT_TRUE(TakeChosenFile(host, targets, callbacks)) << c.mission;
        // Written beside the frame: the frames after it take it in once it lands.
        EXPECT_TRUE(platform::testing::WaitUntil(
            [&] {
                workspace::LandExport(targets, callbacks);
                return !platform::ExportOnItsWay(mission->exporter);
            },
            platform::testing::kHangSeconds));
        std::ifstream written(oem);
        std::string first;
        std::getline(written, first);
        EXPECT_EQ(first.rfind("CCSDS_OEM_VERS", 0), 0u) << c.mission << ": " << mission->ui->statusText;
    }
}
