// Save & Exit of a composed mission under a home folder of some 300 bytes whose craft is drawn from a
// model named at length, where the mission's state cannot be saved beside its session (the model
// cannot be copied there: a file stands where its folder goes): the sentence names the model and then
// the reason, some 300 bytes, and the engineer reads it whole, reason included: wrapped in the exit
// prompt that opens again with it, and over the status line that cuts it. The save runs on the
// shell's own road (the workspace's Save & Exit, the shell's leave callback, the host's save); the
// workspace is drawn for real and read back from its glyphs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/host_operations.h"
#include "app/mission_runtime.h"
#include "app/mission_save.h"
#include "app/workspace_wiring.h"
#include "files/scenario_file.h"
#include "files/session_path.h"
#include "tests/files/file_test_helpers.h"
#include "mission/composition.h"
#include "mission/scenario_description.h"
#include "tests/platform/scoped_environment.h"
#include "tests/workspace/workspace_gl_harness.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/action_exports.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"

namespace tavrin::app {
namespace {

using platform::testing::ScopedEnvironment;
using workspace::fixtures::WithoutSpaces;

// A home folder of some 300 bytes (three names of 96 letters under the temporary folder), made; removed
// again with the record, as is the environment that names it.
struct LongHome {
    std::filesystem::path top =
        std::filesystem::temp_directory_path() / ("tavrin-long-save-home-" + std::to_string(::getpid()));
    std::filesystem::path home = top / std::string(96, 'a') / std::string(96, 'b') / std::string(96, 'c');
    ScopedEnvironment environment;
    LongHome() {
        std::filesystem::remove_all(top);
        std::filesystem::create_directories(home);
        environment.Set("HOME", home.string());
        environment.Unset("XDG_CONFIG_HOME");
        environment.Unset("XDG_DOCUMENTS_DIR");
    }
    ~LongHome() {
        std::error_code ignored;
        std::filesystem::remove_all(top, ignored);
    }
    LongHome(const LongHome&) = delete;
    LongHome& operator=(const LongHome&) = delete;
};

// The scenario file the engineer chooses in the save dialog.
std::string g_chosenScenario;
bool ChooseScenario(void*, int32_t, std::string& path) {
    path = g_chosenScenario;
    return true;
}

using tavrin::testing::SpelledInWindows;

class WholeSaveSentence : public workspace::fixtures::WorkspaceGlTest {
protected:
    WholeSaveSentence() : WorkspaceGlTest("test-whole-save-sentence") {}

    // One frame of the mission's workspace as the shell's loop draws it, the mouse at (x, y).
    void Frame(MissionRuntime& mission, float x = -1.0f, float y = -1.0f) {
        const workspace::WorkspaceSources sources = MakeWorkspaceSources(mission, nullptr, &frameRate);
        workspace::BuildWorkspaceSummaryInto(sources, *snapshot);
        DrawFrame(*snapshot, *mission.ui, x, y, false);
    }

    double frameRate = 60.0;
    std::unique_ptr<workspace::WorkspaceSnapshot> snapshot = std::make_unique<workspace::WorkspaceSnapshot>();
};

TEST_F(WholeSaveSentence, AFailedSaveOfTheMissionsStateUnderALongHomeIsSaidWhole) {
    const LongHome home;
    std::unique_ptr<MissionRuntime> mission = StartMission("earth-orbit");
    ASSERT_NE(mission->description, nullptr);
    // A composed mission whose craft is drawn from a model of the engineer's, named at length.
    mission::CopyScenarioDescription(*mission->description, files::testing::EarthAndCraft());
    // (Its path fits the field that holds it, so it lies outside the long home.)
    const files::testing::TempFolder models("tavrin-long-model");
    const std::filesystem::path model = models.path / (std::string(160, 'm') + ".stl");
    files::testing::WriteTriangleStl(model, 1.0f);
    char refusal[256] = "";
    ASSERT_TRUE(mission::CheckCustomModel(mission->description->bodies[1], model.c_str(), refusal, sizeof refusal))
        << refusal;
    // The scenario the engineer chooses is written, its model copied beside it; the copy of the
    // scenario kept with the mission's session is not: a file stands where its models' folder goes.
    g_chosenScenario = (home.home / "Relay.json").string();
    const std::string copy = files::ScenarioPathForSession(files::SessionPath(g_chosenScenario.c_str()));
    std::filesystem::create_directories(std::filesystem::path(copy).parent_path());
    std::ofstream(std::filesystem::path(copy).parent_path() / "models") << "not a folder";
    char reason[engine::core::kSentenceBytes] = "";
    ASSERT_FALSE(files::SaveScenario(*mission->description, copy.c_str(), reason, sizeof reason));
    const std::string said = std::string("The mission could not be saved with its state: ") + reason;
    ASSERT_NE(said.find(model.filename().string() + "\" could not be copied"), std::string::npos) << said;
    ASSERT_GT(said.size(), 300u) << said;
    ::testing::internal::CaptureStderr();

    // Save & Exit, on the shell's road.
    MissionHost host{};
    host.mission = mission.get();
    workspace::ActionHostCallbacks callbacks = MakeHostCallbacks(host);
    callbacks.chooseFile = ChooseScenario;
    bool leave = false, quit = false;
    workspace::ActionTargets targets = MakeActionTargets(*mission, nullptr, &leave, &quit);
    workspace::WorkspaceUiState& ui = *mission->ui;
    // The save goes on its way beside the frame; its failure is said once it has landed.
    EXPECT_TRUE(workspace::SaveBeforeLeaving(targets, callbacks));
    EXPECT_EQ(TakeInMissionSave(*mission, true), MissionSave_Failed);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::exists(g_chosenScenario)) << "the chosen scenario was written";
    EXPECT_TRUE(ui.exitPromptOpen) << "the exit prompt opens again with the reason";

    // The exit prompt: the sentence wrapped in it, whole on the screen.
    for (int i = 0; i < 3; ++i) Frame(*mission);
    Capture("exit_prompt.png");
    const std::string prompt = SpelledInWindows("Return to Launcher", ui::ToU32Color(ui::WarningColor(1.0f)));
    EXPECT_NE(prompt.find(WithoutSpaces(said)), std::string::npos) << prompt;

    // The status line: cut on the line, whole over it.
    ui.exitPromptOpen = false;
    const std::string line = "Save failed: " + said;
    std::string tip;
    for (float x = 200.0f; x < kWidth * 0.6f && tip.find(WithoutSpaces(line)) == std::string::npos; x += 100.0f) {
        for (int i = 0; i < 4; ++i) Frame(*mission, x, kHeight - 12.0f);
        tip = tavrin::testing::SpelledTooltip();
    }
    EXPECT_EQ(tip, WithoutSpaces(line)) << "hovering the status line shows: " << tip;
    Capture("status_line_hovered.png");
}

}  // namespace
}  // namespace tavrin::app
