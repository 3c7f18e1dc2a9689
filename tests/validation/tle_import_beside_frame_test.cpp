// A TLE file in the engineer's home, imported through the Validation Center's IMPORT A TLE while the
// home's disk does not answer: the chooser's look at the chosen file, then the file's read, wait on the
// disk beside the frame while the page draws on with the results of the file before; the file lands in
// the frame after its read once the disk answers, and the strict mode of the test builds fails the test
// at any file call the window's thread makes in the home.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <imgui.h>
#include <implot.h>

#include "platform/file_chooser.h"
#include "platform/window_thread_mark.h"
#include "tests/platform/bounded_wait.h"
#include "tests/validation/headless_center.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/window_thread/window_thread_watch.h"
#include "ui/fonts.h"
#include "validation/screen/validation_center.h"

namespace tavrin::validation {
namespace {

namespace fs = std::filesystem;

// The Center's page headless, the chooser answered by the test, and the disk let go whatever way the
// test ends.
class CenterImportScreen : public testing::HeadlessCenter {
public:
    platform::testing::StandInChooser chooser;
    ~CenterImportScreen() { tavrin::testing::HoldOpeningsUnder(nullptr); }
};

TEST(ValidationTleImportBesideFrame, TheChosenFileIsReadBesideTheFrame) {
    const platform::testing::ScratchFolder home("tavrin_validation_import_home");
    platform::testing::ScopedEnvironment environment;
    environment.Set("HOME", home.Path().string());
    const fs::path folder = home.Path() / "Satellites";
    fs::create_directories(folder);
    const fs::path history = folder / "zarya.txt";
    fs::copy_file(std::string(TAVRIN_DATA_DIR) + "/tle/zarya/zarya.txt", history);
    CenterImportScreen screen;

    // The station's benchmark is on the page when the engineer imports another file.
    ValidationSession session;
    InitValidationSession(session);
    ASSERT_TRUE(ImportTleFile("data/tle/iss_25544.tle", session)) << session.status;
    ASSERT_TRUE(BenchmarkImportedTle(session)) << session.status;
    screen.Frame(session);

    // IMPORT ANOTHER TLE..., the file chosen in the chooser, the disk holding the chooser's look at it.
    screen.chooser.Choose(history);
    tavrin::testing::HoldOpeningsUnder(folder.c_str());
    {
        const platform::OwnCodeOnWindowThread mark;  // the program's own code: the bar's button
        ImportTleWithDialog(nullptr, session);
    }
    ASSERT_TRUE(tavrin::testing::WaitForAHeldOpening()) << "the chosen file was never looked at beside the frame";
    for (int frame = 0; frame < 10; ++frame) screen.Frame(session);
    EXPECT_TRUE(platform::FileChooserUp(session.chooser));
    EXPECT_TRUE(session.benchmarkOk) << "the page let go of its results before the file was chosen";

    // The chooser answers; the file's read, held by the disk in turn, starts in the frame after.
    tavrin::testing::HoldOpeningsUnder(nullptr);
    platform::WaitForFileChooser(session.chooser);
    tavrin::testing::HoldOpeningsUnder(folder.c_str());
    screen.Frame(session);
    ASSERT_TRUE(session.importing) << "the import did not start a read beside the frame";
    ASSERT_TRUE(tavrin::testing::WaitForAHeldOpening()) << "the file was never opened beside the frame";
    for (int frame = 0; frame < 10; ++frame) screen.Frame(session);
    EXPECT_TRUE(session.importing);
    EXPECT_TRUE(session.benchmarkOk) << "the page let go of its results before the file came";
    EXPECT_EQ(session.importKind, ImportKind_SingleTle);

    tavrin::testing::HoldOpeningsUnder(nullptr);
    platform::JoinRead(*session.importing);
    screen.Frame(session);
    EXPECT_FALSE(session.importing);
    EXPECT_EQ(session.importedPath, history.string());
    EXPECT_EQ(session.objectName, "zarya");
    EXPECT_EQ(session.importState, ImportState_Loaded);
    EXPECT_EQ(session.importKind, ImportKind_History);
    EXPECT_EQ(session.status.rfind("Loaded ", 0), 0u) << session.status;
    EXPECT_NE(session.status.find(" distinct epochs. Ready for Forward Prediction."), std::string::npos)
        << session.status;
    EXPECT_FALSE(ValidationHasResults(session)) << "the station's results stayed over the new file";
    EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a frame would have waited on the disk";
}

}  // namespace
}  // namespace tavrin::validation
