// A TLE file in the engineer's home, imported through the launcher's IMPORT A TLE... and through the
// Composer's TLE form while the home's disk does not answer: the window draws on, the file lands in the
// frame after its read once the disk answers, and the strict mode of the test builds fails the test at
// any file call the window's thread makes in the home.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include "mission/composition.h"
#include "platform/window_thread_mark.h"
#include "screens/composer/composer_frame.h"
#include "screens/composer/composer_run.h"
#include "screens/composer/composer_tle.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/screens/launcher_gl_fixture.h"
#include "tests/window_thread/window_thread_watch.h"

namespace tavrin::screens {
namespace {

namespace fs = std::filesystem;

// What the Composer says of tests/tle/last_set_without_line2.tle as it places the craft from its
// complete set.
constexpr const char* kBesideFrameLine2Missing =
    "The element set starting on line 4 was not read: its line 2 is missing.";

class TleImportBesideFrame : public test::LauncherThenComposer {};

TEST_F(TleImportBesideFrame, BothImportsReadTheFileBesideTheFrame) {
    const platform::testing::ScratchFolder home("tavrin_tle_beside_frame_home");
    platform::testing::ScopedEnvironment environment;
    environment.Set("HOME", home.Path().string());
    const fs::path folder = home.Path() / "Satellites";
    fs::create_directories(folder);
    const fs::path station = folder / "station.tle", other = folder / "other.tle";
    fs::copy_file(std::string(TAVRIN_SOURCE_DIR) + "/tests/tle/iss_negative_drag.tle", station);
    fs::copy_file(std::string(TAVRIN_SOURCE_DIR) + "/tests/tle/last_set_without_line2.tle", other);
    const tavrin::testing::OpeningsLetGoAtEnd letGo;

    // The launcher: IMPORT A TLE... clicked, the file chosen in the chooser, then the disk holding it.
    chooser.Choose(station);
    Frame();
    const ImVec2 button = FindTopBarButton("##bar_import_tle");
    ASSERT_GE(button.x, 0.0f) << "IMPORT A TLE was not found";
    Click(button);
    platform::WaitForFileChooser(screen.chooser);
    tavrin::testing::HoldOpeningsUnder(folder.c_str());
    Frame();  // takes the chooser's answer
    ASSERT_TRUE(screen.tleImporting) << "the import did not start a read beside the frame";
    ASSERT_TRUE(tavrin::testing::WaitForAHeldOpening()) << "the file was never opened beside the frame";
    for (int frame = 0; frame < 10; ++frame) Frame();
    EXPECT_TRUE(screen.tleImporting);
    EXPECT_FALSE(result.openComposer) << "the mission came before its file was read";
    tavrin::testing::HoldOpeningsUnder(nullptr);
    FrameAfterTheTleRead();
    ASSERT_TRUE(result.openComposer) << screen.tleImportNotice;
    EXPECT_EQ(mission::CountSpacecraft(result.draft), 1);

    // The Composer on the launcher's draft: the imported craft's TLE replaced from another file, the disk
    // holding it.
    mission::CopyScenarioDescription(draft, result.draft);
    composer::BeginComposerVisit(composer, draft, result.importNotice);
    const int32_t craft = draft.selectedBody;
    ASSERT_GE(craft, 0);
    ComposerFrame();
    chooser.Choose(other);
    {
        const platform::OwnCodeOnWindowThread mark;  // the program's own code: the TLE form's button
        composer::ImportTleFileForBody(composer, craft);
    }
    platform::WaitForFileChooser(composer.chooser);
    tavrin::testing::HoldOpeningsUnder(folder.c_str());
    ComposerFrame();  // takes the chooser's answer
    ASSERT_TRUE(composer.tleImporting) << "the import did not start a read beside the frame";
    ASSERT_TRUE(tavrin::testing::WaitForAHeldOpening()) << "the file was never opened beside the frame";
    for (int frame = 0; frame < 10; ++frame) ComposerFrame();
    EXPECT_TRUE(composer.tleImporting);
    EXPECT_STREQ(composer.tleMessage, "Reading \"other.tle\".");
    tavrin::testing::HoldOpeningsUnder(nullptr);
    platform::JoinRead(*composer.tleImporting);
    ComposerFrame();
    EXPECT_FALSE(composer.tleImporting);
    EXPECT_STREQ(composer.tleMessage, kBesideFrameLine2Missing);
    EXPECT_FALSE(composer.tleMessageIsError);
    EXPECT_EQ(draft.bodies[static_cast<size_t>(craft)].orbitEntry, mission::OrbitEntry_Tle);
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
}

}  // namespace
}  // namespace tavrin::screens
