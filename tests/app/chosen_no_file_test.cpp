// A file chosen in an open chooser that is no file (a device, a pipe with no writer, a folder) is said
// where each screen says a file it could not open, in its usual words: never taken for a cancel, which
// says nothing, and never read (a pipe would hold its reader, a device would never end). A look at the
// pipe that waits in its open for a writer is seen and let go, and fails the test.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_chooser.h"
#include "platform/window_thread_mark.h"
#include "screens/composer/composer_files.h"
#include "screens/composer/composer_model_chooser.h"
#include "screens/composer/composer_state.h"
#include "screens/composer/composer_tle.h"
#include "screens/launcher/launcher.h"
#include "screens/recent/recent_missions.h"
#include "tests/app/composed_missions.h"
#include "tests/platform/fifo_reader_watch.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/platform/test_bound.h"
#include "validation/screen/validation_center.h"
#include "validation/validation_session.h"

using namespace tavrin;
namespace fs = std::filesystem;
namespace composer = screens::composer;

namespace {

// One screen's open chooser: how it is asked, how its answer is taken, what the screen then says
// (the line or field where a file not opened is said), and whether it started a read anyway.
struct Screen {
    const char* name;
    std::function<void()> ask;
    std::function<bool()> take;
    std::function<std::string()> said;
    std::function<bool()> reading;
};

}  // namespace

TEST(ChosenFileNotAFile, IsSaidWhereEachScreenSaysAFileNotOpened) {
    platform::testing::ScratchHome home("tavrin_chosen_no_file");
    platform::testing::StandInChooser chooser("tavrin_chosen_no_file_chooser");
    const fs::path fifo = home.Path() / "orbit.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const platform::testing::FifoReaderWatch watch(fifo.string());
    platform::testing::TestBound bound(platform::testing::kHangSeconds, "the look at each chosen file",
                                       [&] { platform::testing::LetFifoReaderGo(fifo); });
    const fs::path folder = home.Path() / "station.tle";
    fs::create_directories(folder);

    screens::LauncherScreenState launcher;
    composer::ComposerScreenState state;
    mission::ScenarioDescription draft;
    app::testing::ComposeOneBurn(draft, {"Relay Test", "vq-crew-capsule", 400000.0, true, 10.0, 20.0});
    const std::string draftName = draft.scenarioName;
    validation::ValidationSession session;
    const Screen kScreens[] = {
        {"the launcher's OPEN\xE2\x80\xA6", [&] { screens::OpenScenarioDialog(nullptr, launcher); },
         [&] { return screens::TakeLauncherChooser(launcher); }, [&] { return launcher.notice; },
         [&] { return launcher.opening != nullptr; }},
        {"the launcher's IMPORT A TLE\xE2\x80\xA6", [&] { screens::ImportTleMission(nullptr, launcher); },
         [&] { return screens::TakeLauncherChooser(launcher); }, [&] { return launcher.notice; },
         [&] { return launcher.tleImporting != nullptr; }},
        {"the Composer's OPEN\xE2\x80\xA6", [&] { composer::LoadScenarioIntoDraft(state, draft); },
         [&] { return composer::TakeComposerChooser(state, draft); },
         [&] {
             return state.failedControl == composer::ComposerControl_Open ? std::string(state.openMessage) : std::string();
         },
         [&] { return state.loading != nullptr || draftName != draft.scenarioName; }},
        {"the Composer's IMPORT TLE FILE...", [&] { composer::ImportTleFileForBody(state, 1); },
         [&] { return composer::TakeComposerChooser(state, draft); },
         [&] { return state.tleMessageIsError ? std::string(state.tleMessage) : std::string(); },
         [&] { return state.tleImporting != nullptr; }},
        {"the Composer's CHOOSE\xE2\x80\xA6", [&] { composer::ChooseModelFile(state, 1); },
         [&] { return composer::TakeComposerChooser(state, draft); }, [&] { return std::string(state.modelMessage); },
         [&] { return state.modelChecking != nullptr; }},
        {"the Validation Center's IMPORT TLE", [&] { validation::ImportTleWithDialog(nullptr, session); },
         [&] { return validation::TakeValidationChooser(session); }, [&] { return session.status; },
         [&] { return session.importing != nullptr; }},
    };
    // The reason as the chooser gives it, and as it goes on after the screen's colon.
    struct Chosen { fs::path path; const char* reason; const char* continued; };
    const Chosen kChosen[] = {
        {"/dev/zero", "It is a device, not a file.", ": it is a device, not a file."},
        {fifo, "It is a pipe, not a file.", ": it is a pipe, not a file."},
        {folder, "It is a folder, not a file.", ": it is a folder, not a file."},
    };
    for (const Screen& screen : kScreens) {
        for (const Chosen& chosen : kChosen) {
            SCOPED_TRACE(std::string(screen.name) + ", " + chosen.path.string());
            bound.Waiting(std::string(screen.name) + "'s look at " + chosen.path.string());
            screens::InitLauncherScreenState(launcher);
            composer::ForgetDraftMessages(state);
            validation::InitValidationSession(session);
            chooser.Choose(chosen.path);
            {
                const platform::OwnCodeOnWindowThread mark;  // the control's click
                screen.ask();
            }
            ASSERT_TRUE(platform::FileChooserUp(launcher.chooser) || platform::FileChooserUp(state.chooser) ||
                        platform::FileChooserUp(session.chooser));
            platform::WaitForFileChooser(launcher.chooser);
            platform::WaitForFileChooser(state.chooser);
            platform::WaitForFileChooser(session.chooser);
            {
                const platform::OwnCodeOnWindowThread mark;  // the frame that takes the answer
                EXPECT_TRUE(screen.take());
            }
            const std::string said = screen.said();
            const std::string whole = screens::FileNotOpenedSentence(chosen.path.c_str(), chosen.reason);
            // The Validation Center says a file it could not load in its own words, with the reason.
            if (std::string(screen.name).find("Validation") == std::string::npos) {
                EXPECT_NE(said.find(whole), std::string::npos) << said;
            }
            EXPECT_NE(said.find(chosen.continued), std::string::npos) << said;
            EXPECT_FALSE(screen.reading()) << "the file was read as one";
            EXPECT_FALSE(watch.ReaderWasHeld()) << "the look waited in the pipe's open for a writer";
            std::printf("[ChosenFileNotAFile] %s, %s: \"%s\"\n", screen.name, chosen.path.c_str(), said.c_str());
        }
    }
}

// A chooser that fails (it cannot open the display, crashes, or is not on the search path) is said where
// each screen says what its control came to, as that failure and never as the engineer's cancel; the
// engineer's own cancel still says nothing there.
TEST(ChosenFileNotAFile, AChooserThatFailsIsSaidOnEachScreenNeverAsACancel) {
    platform::testing::ScratchHome home("tavrin_chooser_fails_on_screens");
    screens::LauncherScreenState launcher;
    composer::ComposerScreenState state;
    mission::ScenarioDescription draft;
    app::testing::ComposeOneBurn(draft, {"Relay Test", "vq-crew-capsule", 400000.0, true, 10.0, 20.0});
    validation::ValidationSession session;
    const Screen kScreens[] = {
        {"the launcher's OPEN\xE2\x80\xA6", [&] { screens::OpenScenarioDialog(nullptr, launcher); },
         [&] { return screens::TakeLauncherChooser(launcher); }, [&] { return launcher.notice; },
         [&] { return launcher.opening != nullptr; }},
        {"the Composer's OPEN\xE2\x80\xA6", [&] { composer::LoadScenarioIntoDraft(state, draft); },
         [&] { return composer::TakeComposerChooser(state, draft); },
         [&] { return state.chooserFailed ? state.chooserClosed : std::string(); },
         [&] { return state.loading != nullptr; }},
        {"the Composer's SAVE", [&] { composer::SaveComposerDraft(state, draft); },
         [&] { return composer::TakeComposerChooser(state, draft); },
         [&] { return state.chooserFailed ? state.chooserClosed : std::string(); },
         [&] { return state.saving != nullptr; }},
        {"the Validation Center's IMPORT TLE", [&] { validation::ImportTleWithDialog(nullptr, session); },
         [&] { return validation::TakeValidationChooser(session); }, [&] { return session.status; },
         [&] { return session.importing != nullptr; }},
    };
    enum Way { Way_Display, Way_Crash, Way_NotFound, Way_Cancel };
    struct Failing { const char* name; Way way; const char* said; };
    const Failing kFailing[] = {
        {"cannot open display, exit 255", Way_Display, "The file chooser could not open: cannot open display."},
        {"crashed", Way_Crash, "The file chooser ended without an answer: it was ended by signal 11."},
        {"not on the search path", Way_NotFound, "The file chooser could not open: the program \"zenity\" was not found."},
        {"the engineer's cancel", Way_Cancel, ""},
    };
    for (const Failing& failing : kFailing) {
        platform::testing::StandInChooser chooser("tavrin_chooser_fails_on_screens_chooser");
        if (failing.way == Way_NotFound) chooser.Unfindable();
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(std::string(screen.name) + ", " + failing.name);
            screens::InitLauncherScreenState(launcher);
            composer::ForgetDraftMessages(state);
            state.chooserClosed.clear();
            state.chooserFailed = false;
            validation::InitValidationSession(session);
            if (failing.way == Way_Display) chooser.Fail(255, "(zenity:9): Gtk-WARNING **: 10:11:12.345: cannot open display: ");
            if (failing.way == Way_Crash) chooser.Crash("SEGV");
            if (failing.way == Way_Cancel) chooser.Cancel();
            {
                const platform::OwnCodeOnWindowThread mark;  // the control's click
                screen.ask();
            }
            ASSERT_TRUE(platform::FileChooserUp(launcher.chooser) || platform::FileChooserUp(state.chooser) ||
                        platform::FileChooserUp(session.chooser));
            platform::WaitForFileChooser(launcher.chooser);
            platform::WaitForFileChooser(state.chooser);
            platform::WaitForFileChooser(session.chooser);
            {
                const platform::OwnCodeOnWindowThread mark;  // the frame that takes the answer
                EXPECT_TRUE(screen.take());
            }
            const std::string said = screen.said();
            EXPECT_EQ(said, failing.said);
            EXPECT_EQ(said.find("Cancelled"), std::string::npos) << said;
            EXPECT_FALSE(screen.reading()) << "a file was read or written";
            std::printf("[ChooserFails] %s, %s: \"%s\"\n", screen.name, failing.name, said.c_str());
        }
    }
}
