#include "platform/file_dialogs.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/file_chooser.h"
#include "tests/platform/fifo_reader_watch.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/stand_in_chooser.h"
#include "tests/platform/test_bound.h"

namespace fs = std::filesystem;
using namespace tavrin::platform;
using tavrin::platform::testing::ScopedEnvironment;
using tavrin::platform::testing::ScratchFolder;
using tavrin::platform::testing::StandInChooser;

using Args = std::vector<std::string>;

namespace {
// A UTF-16 literal with its embedded zero units, without the literal's own terminator.
template <size_t N>
std::u16string Units(const char16_t (&text)[N]) {
    return std::u16string(text, N - 1);
}
}  // namespace

TEST(FileDialogs, BuildFileFilter) {
    struct Case { const char* name; const char* filterName; const char* pattern; std::u16string expected; };
    const std::u16string all = Units(u"All Files (*.*)\0*.*\0\0");
    const Case kCases[] = {
        {"null name and pattern", nullptr, nullptr, Units(u"All Files\0*.*\0") + all},
        {"empty name and pattern", "", "", Units(u"All Files\0*.*\0") + all},
        {"TLE files", "TLE files (*.tle, *.txt)", "*.tle;*.txt",
         Units(u"TLE files (*.tle, *.txt)\0*.tle;*.txt\0") + all},
        {"non-ASCII name", "Szen\xC3\xA4rien", "*.json", Units(u"Szen\u00E4rien\0*.json\0") + all},
    };
    for (const Case& c : kCases) EXPECT_EQ(BuildFileFilter(c.filterName, c.pattern), c.expected) << c.name;
}

TEST(FileDialogs, FileNameHasExtension) {
    struct Case { const char* path; bool expected; };
    const Case kCases[] = {
        {"/a/report.csv", true}, {"/a/report", false},     {"/a/report.", false}, {"/a/.hidden", false},
        {"/a.b/report", false},  {"/a/x.tar.gz", true},    {"name.json", true},   {"name", false},
    };
    for (const Case& c : kCases) EXPECT_EQ(FileNameHasExtension(c.path), c.expected) << c.path;
}

TEST(FileDialogs, ZenityArguments) {
    FileDialogRequest open{};
    open.title = "Open TLE File";
    open.filters = FileFilterPairs("TLE files (*.tle, *.txt)", "*.tle;*.txt");
    open.initialFolder = "/data/tle";
    FileDialogRequest save{};
    save.save = true;
    save.title = "Save Scenario";
    save.filters = FileFilterPairs("Scenario Files (*.json)", "*.json");
    save.defaultExtension = "json";
    save.initialFolder = "/home/eng/Documents/Tavrin OVL/Scenarios/";
    save.defaultFileName = "iss_20260101_000000.json";
    save.parentWindow = 4194305;
    FileDialogRequest bare{};
    bare.filters = FileFilterPairs("Text | Data", " *.Csv ;; *.dat");
    struct Case { const char* name; const FileDialogRequest* request; Args expected; };
    const Case kCases[] = {
        {"open",
         &open,
         {"zenity", "--file-selection", "--title=Open TLE File", "--filename=/data/tle/",
          "--file-filter=TLE files (*.tle, *.txt) | *.[tT][lL][eE] *.[tT][xX][tT]", "--file-filter=All Files (*.*) | *"}},
        {"save over a window",
         &save,
         {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--title=Save Scenario",
          "--filename=/home/eng/Documents/Tavrin OVL/Scenarios/iss_20260101_000000.json",
          "--file-filter=Scenario Files (*.json) | *.[jJ][sS][oO][nN]", "--file-filter=All Files (*.*) | *", "--modal",
          "--attach=4194305"}},
        {"bar in the name, blanks and empty globs",
         &bare,
         {"zenity", "--file-selection", "--file-filter=Text / Data | *.[Cc][sS][vV] *.[dD][aA][tT]",
          "--file-filter=All Files (*.*) | *"}},
    };
    for (const Case& c : kCases) EXPECT_EQ(ZenityFileSelectionArguments(*c.request), c.expected) << c.name;
}

namespace {

// The stand-in chooser, and a folder the chooser starts in with spaces, quotes, shell syntax and
// non-ASCII bytes in its name.
struct ChooserFixture {
    ScratchFolder scratch{"tavrin_dialogs"};
    StandInChooser chooser{"tavrin_dialogs_chooser"};
    fs::path folder;
    ChooserFixture() {
        folder = scratch.Path() / "My \"Runs\" it's $(id) \xC3\xBC\xE6\x97\xA5";
        fs::create_directories(folder);
    }
};

}  // namespace

TEST(FileDialogs, OpenChooserThroughZenity) {
    ChooserFixture f;
    const fs::path existing = f.folder / "iss 25544.tle";
    std::ofstream(existing) << "x";
    fs::create_directories(f.folder / "a folder.tle");
    const fs::path gone = f.folder / "gone.tle";
    struct Case { const char* name; std::string answer; bool chosen; std::string path; const char* notOpened; };
    const Case kCases[] = {
        {"chosen file", "choose " + existing.string(), true, existing.string(), ""},
        {"cancelled", "cancel", false, "", ""},
        {"file that does not exist", "choose " + gone.string(), false, gone.string(), "The file is no longer there."},
        {"a folder", "choose " + (f.folder / "a folder.tle").string(), false, (f.folder / "a folder.tle").string(),
         "It is a folder, not a file."},
    };
    int start = 0;
    for (const Case& c : kCases) {
        if (c.answer == "cancel") f.chooser.Cancel();
        else f.chooser.Choose(c.answer.substr(7));
        const FileChooserAnswer answer = RunFileChooser(
            OpenFileRequest(nullptr, "Open TLE", "TLE files (*.tle, *.txt)", "*.tle;*.txt", f.folder.string().c_str()),
            nullptr);
        EXPECT_EQ(answer.chosen, c.chosen) << c.name;
        EXPECT_EQ(answer.path, c.path) << c.name;
        EXPECT_EQ(answer.notOpened, c.notOpened) << c.name;
        const Args args = f.chooser.Asked(start++);
        ASSERT_GE(args.size(), 3u) << c.name;  // recorded without the program name
        EXPECT_EQ(args[2], "--filename=" + f.folder.string() + "/") << c.name;
    }
}

// A file chosen that is none (a device, a FIFO with no writer, a link to either, a folder behind a link)
// is not chosen, and not taken for a cancel either: the reason says what it is. The FIFO is opened
// without waiting for a writer that never comes: a look held there is seen and let go, and fails the test.
TEST(FileDialogs, OpenChooserSaysAChosenFileThatIsNoFile) {
    ChooserFixture f;
    const fs::path fifo = f.folder / "pipe.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const tavrin::platform::testing::FifoReaderWatch watch(fifo);
    tavrin::platform::testing::TestBound bound(120.0, "the look at each chosen file",
                                               [&] { tavrin::platform::testing::LetFifoReaderGo(fifo); });
    fs::create_directories(f.folder / "folder");
    fs::create_symlink(fifo, f.folder / "to pipe.json");
    fs::create_symlink("/dev/zero", f.folder / "to zero.json");
    fs::create_symlink(f.folder / "folder", f.folder / "to folder.json");
    const fs::path regular = f.folder / "orbit.json";
    std::ofstream(regular) << "{}";
    fs::create_symlink(regular, f.folder / "to orbit.json");
    // A socket cannot be opened at all (the open says ENXIO, "No such device or address"): said by its kind.
    const fs::path socketPath = f.folder / "socket.json";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.string().size());
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink(socketPath, f.folder / "to socket.json");
    struct Case { fs::path chosen; bool taken; const char* reason; };
    const Case kCases[] = {
        {"/dev/zero", false, "It is a device, not a file."},
        {"/dev/null", false, "It is a device, not a file."},
        {fifo, false, "It is a pipe, not a file."},
        {f.folder / "to pipe.json", false, "It is a pipe, not a file."},
        {f.folder / "to zero.json", false, "It is a device, not a file."},
        {f.folder / "to folder.json", false, "It is a folder, not a file."},
        {socketPath, false, "It is a socket, not a file."},
        {f.folder / "to socket.json", false, "It is a socket, not a file."},
        {f.folder / "to orbit.json", true, ""},
    };
    for (const Case& c : kCases) {
        bound.Waiting("the look at " + c.chosen.string());
        f.chooser.Choose(c.chosen);
        std::atomic<int32_t> stage{-1};
        const FileChooserAnswer answer = RunFileChooser(
            OpenFileRequest(nullptr, "Open Scenario", "Scenario Files (*.json)", "*.json", f.folder.string().c_str()),
            nullptr, &stage);
        EXPECT_EQ(answer.chosen, c.taken) << c.chosen;
        EXPECT_EQ(answer.path, c.chosen.string()) << c.chosen;
        EXPECT_EQ(answer.notOpened, c.reason) << c.chosen;
        EXPECT_TRUE(answer.dropped.empty()) << c.chosen;
        EXPECT_FALSE(watch.ReaderWasHeld()) << c.chosen << ": the look waited in the FIFO's open for a writer";
        EXPECT_EQ(stage.load(), FileChooserStage_Looking) << c.chosen << ": the look at the file was not said";
    }
    ::close(listening);
}

TEST(FileDialogs, SaveChooserAppendsTheExtensionAndAsksBeforeReplacing) {
    ChooserFixture f;
    const std::string typed = (f.folder / "closest approach").string();
    // Typed in a folder the engineer browsed to, away from the one the chooser started in.
    fs::create_directories(f.folder / "elsewhere");
    const std::string browsed = (f.folder / "elsewhere" / "closest approach").string();
    struct Case {
        const char* name;
        std::string answer;
        bool targetExists;
        const char* replace;  // the answers to the replace question, in turn
        bool chosen;
        std::string path;
        int starts;
        bool loop = false;  // the appended name is a link to itself: its look fails (ELOOP)
    };
    const Case kCases[] = {
        {"name without extension", typed, false, "", true, typed + ".csv", 1},
        {"name with its own extension", typed + ".txt", false, "", true, typed + ".txt", 1},
        {"appended name exists, replace", typed, true, "y", true, typed + ".csv", 2},
        {"appended name exists, keep it: asked again, then cancelled", typed, true, "n", false, "", 3},
        {"in another folder, appended name exists, keep it: asked again there", browsed, true, "n", false, "", 3},
        // Never written over unasked: the name may be a file the disk could not say.
        {"appended name cannot be looked at, replace", typed, false, "y", true, typed + ".csv", 2, true},
        {"appended name cannot be looked at, keep it: asked again, then cancelled", typed, false, "n", false, "", 3,
         true},
    };
    for (const Case& c : kCases) {
        fs::remove(typed + ".csv");
        fs::remove(browsed + ".csv");
        if (c.targetExists) std::ofstream(c.answer + ".csv") << "kept";
        if (c.loop) fs::create_symlink(c.answer + ".csv", c.answer + ".csv");
        const int first = f.chooser.Starts();
        f.chooser.Choose(c.answer);
        for (const char* r = c.replace; *r; ++r) f.chooser.AnswerReplace(*r == 'y');
        if (c.starts == 3) f.chooser.Cancel();
        const FileChooserAnswer answer = RunFileChooser(
            SaveFileRequest(nullptr, "Export", "CSV Files (*.csv)", "*.csv", "csv", f.folder.string().c_str(), "ca.csv"),
            nullptr);
        EXPECT_EQ(answer.chosen, c.chosen) << c.name;
        EXPECT_EQ(answer.path, c.path) << c.name;
        EXPECT_EQ(f.chooser.Starts() - first, c.starts) << c.name;
        if (c.starts >= 2) {
            const Args question = f.chooser.Asked(first + 1);
            ASSERT_GE(question.size(), 4u) << c.name;
            EXPECT_EQ(question[0], "--question") << c.name;
            EXPECT_EQ(question[3], c.loop ? "--text=closest approach.csv could not be looked at: a file of that name may "
                                            "be there.\nDo you want to replace it?"
                                          : "--text=closest approach.csv already exists.\nDo you want to replace it?")
                << c.name;
        }
        // Shown again on the name that was not to be replaced, in its folder.
        if (c.starts == 3) {
            EXPECT_EQ(f.chooser.AskedValue(first + 2, "--filename="), c.answer + ".csv") << c.name;
        }
    }
}

// A chooser that fails is said as the failure it is, in the answer and in the log, never as the
// engineer's cancel: its status with its last error line (a GLib message's prefix left out, the sentence
// going on in lower case), or without one, a crash, a program not on the search path or one that cannot
// be started; its replace question failing too. Its own cancel stays a cancel.
TEST(FileDialogs, AChooserThatFailsIsSaidAsAFailureNeverACancel) {
    ChooserFixture f;
    const fs::path unstartable = f.scratch.Path() / "unstartable";
    const fs::path empty = f.scratch.Path() / "empty";
    fs::create_directories(unstartable);
    fs::create_directories(empty);
    std::ofstream(unstartable / "zenity") << "#!/bin/sh\nexit 0\n";
    fs::permissions(unstartable / "zenity", fs::perms::owner_read | fs::perms::owner_write);
    const std::string typed = (f.folder / "taken").string();
    std::ofstream(typed + ".csv") << "kept";
    enum Order { Order_Fail, Order_Crash, Order_Cancel, Order_ReplaceFails, Order_Path };
    struct Case {
        const char* name;
        Order order;
        int status;
        std::string line;  // Order_Fail: its last error line; Order_Path: the search path
        const char* failed;
    };
    const Case kCases[] = {
        {"cannot open display, exit 255", Order_Fail, 255,
         "(zenity:77): Gtk-WARNING **: 10:11:12.345: cannot open display: ",
         "The file chooser could not open: cannot open display."},
        {"a capitalised error line", Order_Fail, 3, "Could not parse the arguments",
         "The file chooser could not open: could not parse the arguments."},
        {"exit 255 without an error line", Order_Fail, 255, "",
         "The file chooser could not open: it ended with exit status 255."},
        {"killed by SIGSEGV", Order_Crash, 0, "", "The file chooser ended without an answer: it was ended by signal 11."},
        {"not on the search path", Order_Path, 0, empty.string(),
         "The file chooser could not open: the program \"zenity\" was not found."},
        {"on the search path but not runnable", Order_Path, 0, unstartable.string(),
         "The file chooser could not open: the program \"zenity\" could not be started."},
        {"the replace question cannot open", Order_ReplaceFails, 255, "cannot open display",
         "The file chooser could not open: cannot open display."},
        {"the engineer's cancel", Order_Cancel, 0, "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment path;
        if (c.order == Order_Path) path.Set("PATH", c.line);
        if (c.order == Order_Fail) f.chooser.Fail(c.status, c.line);
        if (c.order == Order_Crash) f.chooser.Crash("SEGV");
        if (c.order == Order_Cancel) f.chooser.Cancel();
        if (c.order == Order_ReplaceFails) {
            f.chooser.Choose(typed);
            f.chooser.Fail(c.status, c.line);
        }
        ::testing::internal::CaptureStderr();
        const FileChooserAnswer answer = RunFileChooser(
            SaveFileRequest(nullptr, "Export", "CSV Files (*.csv)", "*.csv", "csv", f.folder.string().c_str(), "ca.csv"),
            nullptr);
        const std::string logged = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(answer.chosen);
        EXPECT_EQ(answer.failed, c.failed);
        EXPECT_TRUE(answer.dropped.empty());
        EXPECT_TRUE(answer.notOpened.empty());
        if (c.failed[0] != '\0') EXPECT_NE(logged.find(std::string("[Files] ") + c.failed + "\n"), std::string::npos) << logged;
        else EXPECT_EQ(logged.find("[Files]"), std::string::npos) << logged;
    }
}

TEST(FileDialogs, SaveChooserOffersTheDefaultNameCutTo259Units) {
    ChooserFixture f;
    const std::string ascii(300, 'a');
    std::string emoji;  // 200 characters outside the BMP: 400 UTF-16 units
    for (int i = 0; i < 200; ++i) emoji += "\xF0\x9F\x9B\xB0";
    struct Case { const char* name; std::string offered; std::string expected; };
    const Case kCases[] = {
        {"300 ASCII characters", ascii, std::string(259, 'a')},
        {"surrogate pairs are not split", emoji, emoji.substr(0, 129 * 4)},
        {"short name unchanged", "scenario.json", "scenario.json"},
    };
    int start = 0;
    for (const Case& c : kCases) {
        f.chooser.Cancel();
        EXPECT_FALSE(RunFileChooser(SaveFileRequest(nullptr, "Save", "All", "*.*", "json", f.folder.string().c_str(),
                                                    c.offered.c_str()),
                                    nullptr)
                         .chosen);
        EXPECT_EQ(f.chooser.AskedValue(start++, "--filename="), f.folder.string() + "/" + c.expected) << c.name;
    }
}

// A save chooser asked for a folder the program names starts there, the folder made first on the
// chooser's thread: on a fresh home it is not there yet.
TEST(FileDialogs, SaveChooserStartsInTheDocumentsFolderItMakes) {
    ChooserFixture f;
    ScopedEnvironment home;
    home.Set("HOME", (f.scratch.Path() / "home").string());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) home.Unset(name);
    fs::create_directories(f.scratch.Path() / "home");
    const fs::path reports = f.scratch.Path() / "home" / "Documents" / "Tavrin OVL" / "Reports";
    FileDialogRequest request = SaveFileRequest(nullptr, "Export Report", "HTML (*.html)", "*.html", "html", nullptr,
                                                "orbit_report.html");
    request.documentsFolder = "Reports";
    f.chooser.ChooseOffered();
    const FileChooserAnswer answer = RunFileChooser(request, nullptr);
    EXPECT_TRUE(fs::is_directory(reports));
    EXPECT_EQ(f.chooser.AskedValue(0, "--filename="), reports.string() + "/orbit_report.html");
    EXPECT_TRUE(answer.chosen);
    EXPECT_EQ(answer.path, (reports / "orbit_report.html").string());
}

// Beside the frame: the chooser's thread runs the chooser; a second ask while it is up is ignored; its
// answer is taken once; a chooser ended while it is up takes its child and the child's process group
// with it, and its answer never comes.
TEST(FileChooser, OneAtATimeAnsweredBesideTheFrameEndedWithItsGroup) {
    ChooserFixture f;
    const fs::path chosen = f.folder / "orbit.json";
    std::ofstream(chosen) << "{}";
    const FileDialogRequest request =
        OpenFileRequest(nullptr, "Open Scenario", "Scenario Files (*.json)", "*.json", f.folder.string().c_str());
    FileChooser chooser;
    FileChooserAnswer answer;
    int32_t purpose = 0;

    f.chooser.Choose(chosen, true);
    ASSERT_TRUE(AskFileChooser(chooser, request, 7));
    ASSERT_TRUE(f.chooser.WaitUntilUp());
    EXPECT_TRUE(FileChooserUp(chooser));
    EXPECT_FALSE(AskFileChooser(chooser, request, 8)) << "a second chooser was asked while one is up";
    EXPECT_FALSE(TakeFileChooserAnswer(chooser, answer, purpose)) << "an answer came while the chooser was up";
    f.chooser.LetGo();
    WaitForFileChooser(chooser);
    ASSERT_TRUE(TakeFileChooserAnswer(chooser, answer, purpose));
    EXPECT_TRUE(answer.chosen);
    EXPECT_EQ(answer.path, chosen.string());
    EXPECT_EQ(purpose, 7);
    EXPECT_FALSE(FileChooserUp(chooser));
    EXPECT_FALSE(TakeFileChooserAnswer(chooser, answer, purpose)) << "an answer was taken twice";
    EXPECT_EQ(f.chooser.Starts(), 1);

    f.chooser.Choose(chosen, true);
    ASSERT_TRUE(AskFileChooser(chooser, request, 9));
    ASSERT_TRUE(f.chooser.WaitUntilUp());
    EndFileChooser(chooser);
    EXPECT_FALSE(FileChooserUp(chooser));
    EXPECT_TRUE(f.chooser.WaitUntilGone()) << "the chooser or its helper outlived its end";
    EXPECT_FALSE(TakeFileChooserAnswer(chooser, answer, purpose));
}

// The cover's CANCEL, or what the chooser was asked for gone: the chooser is ended with its group at once,
// and its one answer is not chosen, with the sentence when it was closed for the engineer; a cancel with
// none up does nothing; a new ask starts clean.
TEST(FileChooser, CancelledAnswersOnceNotChosenWithWhy) {
    ChooserFixture f;
    const fs::path chosen = f.folder / "orbit.json";
    std::ofstream(chosen) << "{}";
    const FileDialogRequest request =
        OpenFileRequest(nullptr, "Open Scenario", "Scenario Files (*.json)", "*.json", f.folder.string().c_str());
    struct Case { const char* name; std::string why; };
    const Case kCases[] = {
        {"the engineer's CANCEL", ""},
        {"what it was asked for gone", "The chooser for SAVE was closed: the draft was replaced by \"other.json\"."},
    };
    FileChooser chooser;
    for (const Case& c : kCases) {
        f.chooser.Choose(chosen, true);
        ASSERT_TRUE(AskFileChooser(chooser, request, 5)) << c.name;
        ASSERT_TRUE(f.chooser.WaitUntilUp()) << c.name;
        EXPECT_EQ(FileChooserStageNow(chooser), FileChooserStage_Window) << c.name;
        CancelFileChooser(chooser, c.why);
        EXPECT_FALSE(FileChooserUp(chooser)) << c.name;
        EXPECT_TRUE(f.chooser.WaitUntilGone()) << c.name << ": the chooser or its helper outlived the cancel";
        FileChooserAnswer answer;
        answer.chosen = true;
        int32_t purpose = 0;
        ASSERT_TRUE(TakeFileChooserAnswer(chooser, answer, purpose)) << c.name;
        EXPECT_FALSE(answer.chosen) << c.name;
        EXPECT_EQ(answer.dropped, c.why) << c.name;
        EXPECT_EQ(purpose, 5) << c.name;
        EXPECT_FALSE(TakeFileChooserAnswer(chooser, answer, purpose)) << c.name << ": answered twice";
    }
    CancelFileChooser(chooser, "nothing is up");
    FileChooserAnswer answer;
    int32_t purpose = 0;
    EXPECT_FALSE(TakeFileChooserAnswer(chooser, answer, purpose)) << "a cancel with none up answered";
    // A cancel not taken before the next ask is for an ask no longer waiting.
    f.chooser.Choose(chosen, true);
    ASSERT_TRUE(AskFileChooser(chooser, request, 6));
    ASSERT_TRUE(f.chooser.WaitUntilUp());
    CancelFileChooser(chooser, "first");
    f.chooser.Choose(chosen);
    ASSERT_TRUE(AskFileChooser(chooser, request, 7));
    WaitForFileChooser(chooser);
    ASSERT_TRUE(TakeFileChooserAnswer(chooser, answer, purpose));
    EXPECT_TRUE(answer.chosen);
    EXPECT_TRUE(answer.dropped.empty());
    EXPECT_EQ(purpose, 7);
}

// The chooser's keeper killed while the chooser is up (the engineer's kill of it, the system's memory
// killer): the chooser and its helper go with it, and the answer says the chooser was lost, never a cancel
// of the engineer's, so the screen that waited says so. Bounded: a broken road fails in seconds.
TEST(FileChooser, AChooserWhoseKeeperIsKilledAnswersThatItWasLost) {
    ChooserFixture f;
    const fs::path chosen = f.folder / "orbit.json";
    std::ofstream(chosen) << "{}";
    const FileDialogRequest request =
        OpenFileRequest(nullptr, "Open Scenario", "Scenario Files (*.json)", "*.json", f.folder.string().c_str());
    FileChooser chooser;
    f.chooser.Choose(chosen, true);
    ASSERT_TRUE(AskFileChooser(chooser, request, 4));
    ASSERT_TRUE(f.chooser.WaitUntilUp());
    // The chooser may be up before its thread has noted the keeper (a loaded machine).
    pid_t keeper = 0;
    tavrin::platform::testing::WaitUntil([&] {
        std::lock_guard<std::mutex> hold(chooser.stop->lock);
        keeper = chooser.stop->running;
        return keeper != 0;
    }, tavrin::platform::testing::kStepSeconds);
    ASSERT_GT(keeper, 1) << "no keeper runs the chooser";  // the chooser's end ends it
    ::kill(keeper, SIGKILL);
    FileChooserAnswer answer;
    answer.chosen = true;
    int32_t purpose = 0;
    ASSERT_TRUE(tavrin::platform::testing::WaitUntil([&] { return TakeFileChooserAnswer(chooser, answer, purpose); },
                                                      tavrin::platform::testing::kStepSeconds))
        << "the chooser's thread outlived its keeper";
    EXPECT_FALSE(answer.chosen);
    EXPECT_EQ(answer.dropped, "The file chooser was lost: it was ended before it answered, so no file was chosen.");
    EXPECT_EQ(purpose, 4);
    EXPECT_TRUE(f.chooser.WaitUntilGone(tavrin::platform::testing::kStepSeconds))
        << "the chooser or its helper outlived its keeper";
}
