// A TLE file in the engineer's home, imported through the Validation Center's IMPORT A TLE while the
// home's disk does not answer: the page draws on with the results of the file before, the file lands
// in the frame after its read once the disk answers, and the strict mode of the test builds fails the
// test at any file call the window's thread makes in the home.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <imgui.h>
#include <implot.h>

#include "platform/file_dialogs.h"
#include "platform/window_thread_mark.h"
#include "tests/platform/bounded_wait.h"
#include "tests/validation/headless_center.h"
#include "tests/platform/scoped_environment.h"
#include "tests/window_thread/window_thread_watch.h"
#include "ui/fonts.h"
#include "validation/screen/validation_center.h"

namespace tavrin::validation {
namespace {

namespace fs = std::filesystem;

// Answers every open dialog with `answer`.
struct CenterImportDialogs final : platform::FileDialogs {
    std::string answer;
    bool Choose(const platform::FileDialogRequest&, std::string& path) override {
        path = answer;
        return !answer.empty();
    }
};

// The Center's page headless, the dialogs answered by the test, and the disk let go whatever way the
// test ends.
class CenterImportScreen : public testing::HeadlessCenter {
public:
    CenterImportDialogs dialogs;
    CenterImportScreen() { platform::SetFileDialogs(&dialogs); }
    ~CenterImportScreen() {
        tavrin::testing::HoldOpeningsUnder(nullptr);
        platform::SetFileDialogs(nullptr);
    }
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

    // IMPORT ANOTHER TLE..., the file chosen in the dialog, the disk holding it.
    screen.dialogs.answer = history.string();
    tavrin::testing::HoldOpeningsUnder(folder.c_str());
    {
        const platform::OwnCodeOnWindowThread mark;  // the program's own code: the bar's button
        ImportTleWithDialog(nullptr, session);
    }
    ASSERT_TRUE(session.importing) << "the import did not start a read beside the frame";
    ASSERT_TRUE(tavrin::testing::WaitForAHeldOpening())
        << "the file was never opened beside the frame";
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
