/*
 * Checks how files are handed to the desktop: opened with xdg-open, revealed in the file manager
 * through dbus-send, turned into file URIs, and reported on in sentences when something fails.
 * Where a program would be started, a scratch folder holds stub scripts that note their arguments,
 * so a test compares the exact argument list and no real desktop takes part. An open returns while
 * its stub may still be running, so those tests wait for the call before reading it, whereas a
 * reveal has already waited for its helper. The last test starts nothing and feeds hand-made
 * endings to the wording code.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <signal.h>
#include <thread>

#include "tests/platform/detached_watch.h"
#include "tests/platform/program_stubs.h"
#include "tests/platform/scoped_environment.h"

namespace fs = std::filesystem;
using namespace tavrin::platform;
using tavrin::platform::testing::AwaitDetachedEnd;
using tavrin::platform::testing::ProgramStubs;
using tavrin::platform::testing::ScopedEnvironment;
using tavrin::platform::testing::ScratchFolder;
using tavrin::platform::testing::WaitUntil;

namespace {

// A folder and file name with spaces, both quotes, shell syntax, a comma and non-ASCII bytes.
fs::path MakeTrickyFile(const fs::path& root) {
    // The folder name is awkward as well as the file name, because the fallback test compares only
    // the parent folder and should still meet spaces, a comma and double quotes there.
    const fs::path folder = root / "My Missions, \"2026\"";
    fs::create_directories(folder);
    const fs::path file = folder / "it's $(id) `x` \xC3\xBC\xE6\x97\xA5 report.html";
    // The unnamed stream is destroyed at the end of this statement, so the file is written and
    // closed before its path is returned.
    std::ofstream(file) << "<html></html>";
    return file;
}

using Args = std::vector<std::string>;

// The stand-in for dbus-send is given minutes rather than the program's few seconds: on a loaded
// machine even a script that only notes its arguments may take longer, and would be ended for it.
struct RevealHelperGivenTime {
    // The limit is a setting outside this object, so only one guard should be alive at a time. The
    // destructor passes 0 to bring the program's own limit back; the last fallback case relies on
    // that after two cases that raised it.
    RevealHelperGivenTime() {
        SetRevealHelperTimeoutSeconds(static_cast<int32_t>(tavrin::platform::testing::kHangSeconds));
    }
    ~RevealHelperGivenTime() { SetRevealHelperTimeoutSeconds(0); }
};

}  // namespace

TEST(Shell, OpenWithShellPassesThePathAsOneArgument) {
    // Folder, environment and stubs are declared in this order so that they are destroyed the
    // other way round, and the stubs never outlast the two things they were built on.
    ScratchFolder scratch("tavrin_shell_open");
    ScopedEnvironment environment;
    ProgramStubs stubs(scratch.Path(), environment);
    stubs.Add("xdg-open", "exit 0");
    const fs::path file = MakeTrickyFile(scratch.Path());
    ASSERT_TRUE(OpenWithShell(file));
    // The opener runs on its own after the open has returned, so its record may not be there yet.
    // Reading call 0 without this wait would be a race.
    ASSERT_TRUE(stubs.AwaitCall("xdg-open"));
    // One element is the point: a path pasted into a shell command would be split at its spaces,
    // and $(id) and the backquotes would be run.
    EXPECT_EQ(stubs.Call("xdg-open", 0), Args{file.string()});
}

TEST(Shell, OnlyExistingAbsoluteRegularFilesAreHandedOver) {
    ScratchFolder scratch("tavrin_shell_refuse");
    ScopedEnvironment environment;
    ProgramStubs stubs(scratch.Path(), environment);
    stubs.Add("xdg-open", "exit 0");
    stubs.Add("dbus-send", "exit 0");
    const RevealHelperGivenTime given;
    std::ofstream(scratch.Path() / "present.html") << "x";
    const fs::path before = fs::current_path();
    // From inside the scratch folder the relative name "present.html" does lead to a real file, so
    // its refusal can only come from the path not being absolute.
    fs::current_path(scratch.Path());
    struct Case { const char* name; fs::path path; };
    // Only the missing file has an absolute path here. The web link and the option-like text are
    // plain relative paths to fs::path, so they are refused as such, before they could reach
    // xdg-open as a link or an option.
    const Case kCases[] = {
        {"relative path", "present.html"},
        {"missing file", scratch.Path() / "absent.html"},
        {"web link", "https://example.com/"},
        {"option-like text", "--help"},
        {"empty path", ""},
    };
    for (const Case& c : kCases) {
        EXPECT_FALSE(OpenWithShell(c.path)) << c.name;
        EXPECT_FALSE(RevealInExplorer(c.path)) << c.name;
    }
    // The working directory belongs to the whole process and must be put back before the scratch
    // folder goes. The loop uses EXPECT rather than ASSERT, so a failed case still gets here.
    fs::current_path(before);
    EXPECT_FALSE(RevealInExplorer(scratch.Path())) << "a folder is opened, never revealed";
    EXPECT_FALSE(stubs.WasCalled("xdg-open"));
}

TEST(Shell, OpensOnlyTheKindsOfFileTheProgramWrites) {
    struct Case { const char* name; bool opened; };
    // Case is ignored (.HTM, .PNG) and only the last extension counts: "report.html.sh" is judged
    // as .sh and refused. ".html" is refused too, since a name that is just a leading dot and
    // letters has no extension for fs::path.
    const Case kCases[] = {
        {"report.html", true}, {"report.HTM", true}, {"report.pdf", true}, {"table.csv", true},
        {"ephemeris.oem", true}, {"ephemeris.txt", true}, {"picture.PNG", true}, {"runs.json", true},
        {"run.sh", false}, {"app.desktop", false}, {"tool.exe", false}, {"report.html.sh", false},
        {"no_extension", false}, {".html", false}, {"script.py", false}, {"page.HTML.desktop", false},
    };
    for (const Case& c : kCases) {
        // Each case has its own folder and stubs, so call 0 and WasCalled can only speak of that
        // case and not of an earlier one.
        ScratchFolder scratch("tavrin_shell_kinds");
        ScopedEnvironment environment;
        ProgramStubs stubs(scratch.Path(), environment);
        stubs.Add("xdg-open", "exit 0");
        const fs::path file = scratch.Path() / c.name;
        std::ofstream(file) << "x";
        EXPECT_EQ(OpenWithShell(file), c.opened) << c.name;
        if (c.opened) {
            ASSERT_TRUE(stubs.AwaitCall("xdg-open")) << c.name;
            EXPECT_EQ(stubs.Call("xdg-open", 0), Args{file.string()}) << c.name;
        } else {
            EXPECT_FALSE(stubs.WasCalled("xdg-open")) << c.name;
        }
    }
    ScratchFolder scratch("tavrin_shell_folder");
    ScopedEnvironment environment;
    ProgramStubs stubs(scratch.Path(), environment);
    stubs.Add("xdg-open", "exit 0");
    // "Exports" has no extension, just like the refused file "no_extension", so this shows that
    // the extension rule applies to files and not to folders.
    const fs::path folder = scratch.Path() / "Exports";
    fs::create_directories(folder);
    ASSERT_TRUE(OpenWithShell(folder)) << "folders open in the file manager";
    ASSERT_TRUE(stubs.AwaitCall("xdg-open"));
    EXPECT_EQ(stubs.Call("xdg-open", 0), Args{folder.string()});
}

TEST(Shell, RevealAsksTheFileManagerOverDbus) {
    ScratchFolder scratch("tavrin_shell_reveal");
    ScopedEnvironment environment;
    // Nothing connects to this address, as dbus-send is a stub. It only has to be set: without a
    // session bus the reveal skips dbus-send altogether, as the fallback test shows.
    environment.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    ProgramStubs stubs(scratch.Path(), environment);
    stubs.Add("dbus-send", "exit 0");
    stubs.Add("xdg-open", "exit 0");
    const RevealHelperGivenTime given;
    const fs::path file = MakeTrickyFile(scratch.Path());
    ASSERT_TRUE(RevealInExplorer(file));
    // dbus-send splits an array argument at its commas, so the comma in the folder name must
    // arrive as %2C or one file would become two broken items. The reply timeout is in
    // milliseconds, so 3 seconds.
    const Args expected = {"--session", "--print-reply", "--reply-timeout=3000",
                           "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1.ShowItems",
                           "array:string:" + FileUriFromPath(file), "string:"};
    // No wait is needed: the reveal needs the exit status of dbus-send to choose between success
    // and the fallback, so the stub has ended by now.
    EXPECT_EQ(stubs.Call("dbus-send", 0), expected);
    EXPECT_FALSE(stubs.WasCalled("xdg-open"));
}

// Without a file manager to show the file (none on the bus, no bus at all, or one that never answers,
// whose dbus-send is ended within the program's own few seconds), the file's folder is opened instead.
TEST(Shell, RevealFallsBackToOpeningTheFolder) {
    struct Case { const char* name; bool sessionBus; const char* dbusSend; bool dbusCalled; bool ownTime; };
    // In the second case dbus-send would succeed if it were asked, so an opened folder proves that
    // it was passed over. In the third, exec keeps the shell's process id, so the id written to
    // hung.pid is that of the sleep itself.
    const Case kCases[] = {
        {"no file manager on the bus", true, "echo 'Error ServiceUnknown' >&2; exit 1", true, false},
        {"no session bus", false, "exit 0", false, false},
        {"a dbus-send that never returns, in the program's own time", true, "echo $$ > \"$dir/hung.pid\"; exec sleep 900",
         true, true},
    };
    for (const Case& c : kCases) {
        ScratchFolder scratch("tavrin_shell_fallback");
        ScopedEnvironment environment;
        if (c.sessionBus) environment.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        else environment.Unset("DBUS_SESSION_BUS_ADDRESS");
        // A session bus can also be found through this folder, so the bus of the machine running
        // the test could otherwise turn up in the case that has none.
        environment.Unset("XDG_RUNTIME_DIR");
        ProgramStubs stubs(scratch.Path(), environment);
        stubs.Add("dbus-send", c.dbusSend);
        stubs.Add("xdg-open", "exit 0");
        // Optional, so that the longer limit holds for the rest of this pass in the first two
        // cases and is never set in the third, which tests the program's own limit.
        std::optional<RevealHelperGivenTime> given;
        if (!c.ownTime) given.emplace();
        const fs::path file = MakeTrickyFile(scratch.Path());
        // On a thread of its own: a reveal that never returns fails the case, and its stand-in is ended.
        std::atomic<bool> returned{false}, revealed{false};
        std::thread reveal([&] {
            revealed = RevealInExplorer(file);
            returned = true;
        });
        const bool ended = WaitUntil([&] { return returned.load(); }, tavrin::platform::testing::kHangSeconds);
        if (!ended) {
            pid_t hung = 0;
            std::ifstream(scratch.Path() / "calls" / "hung.pid") >> hung;
            // The check matters because hung stays 0 when the file is absent, and kill with 0
            // would signal the test's whole process group.
            if (hung > 0) ::kill(hung, SIGKILL);
        }
        // Joined before any ASSERT, since an ASSERT returns from the test and destroying a thread
        // that is still joinable ends the process. The thread also uses this pass's local
        // variables.
        reveal.join();
        EXPECT_TRUE(ended) << c.name << ": the reveal never returned";
        // The fallback counts as success: the reveal returns true although only the folder was
        // opened.
        ASSERT_TRUE(revealed.load()) << c.name;
        ASSERT_TRUE(stubs.AwaitCall("xdg-open")) << c.name;
        EXPECT_EQ(stubs.Call("xdg-open", 0), Args{file.parent_path().string()}) << c.name;
        EXPECT_EQ(stubs.WasCalled("dbus-send"), c.dbusCalled) << c.name;
    }
}

TEST(Shell, FileUriFromPath) {
    struct Case { const char* name; const char* path; const char* uri; };
    // Each byte outside the unreserved set and the slash becomes % and two upper-case hex digits,
    // so the two bytes of one UTF-8 letter give %C3%BC. The percent sign is escaped too, and ? and
    // # are, as they would otherwise start a query or a fragment.
    const Case kCases[] = {
        {"plain", "/home/eng/report.html", "file:///home/eng/report.html"},
        {"unreserved kept", "/a-b_c.d~e/F9", "file:///a-b_c.d~e/F9"},
        {"space and comma", "/My Missions/a,b.csv", "file:///My%20Missions/a%2Cb.csv"},
        {"quotes and percent", "/x/\"it's\" 100%", "file:///x/%22it%27s%22%20100%25"},
        {"non-ASCII bytes", "/\xC3\xBC", "file:///%C3%BC"},
        {"query-like text", "/a?b=c&d#e", "file:///a%3Fb%3Dc%26d%23e"},
    };
    for (const Case& c : kCases) EXPECT_EQ(FileUriFromPath(c.path), c.uri) << c.name;
}

// An open that fails says why, in one sentence the caller shows.
TEST(Shell, AFailedOpenSaysWhy) {
    ScratchFolder scratch("tavrin_shell_why");
    std::ofstream(scratch.Path() / "report.html") << "x";
    std::ofstream(scratch.Path() / "run.sh") << "x";
    fs::create_directories(scratch.Path() / "no-programs");
    // A link to itself: its look fails (ELOOP) whoever runs the test, root too, where a refused folder
    // would not refuse.
    fs::create_symlink("loop.html", scratch.Path() / "loop.html");
    // `message` is the whole sentence, or with `startsWith` its start (the system's own words follow).
    struct Case {
        const char* name;
        fs::path path;
        bool withOpener;
        bool opened;
        const char* message;
        bool startsWith;
    };
    // The first and last cases open the same file and differ only in the search path, so the last
    // message can only be about the opener.
    const Case kCases[] = {
        {"opened", scratch.Path() / "report.html", true, true, "", false},
        {"missing file", scratch.Path() / "absent.html", true, false, "There is no file at that path.", false},
        {"a look that fails: a link loop", scratch.Path() / "loop.html", true, false,
         "The file could not be looked at: ", true},
        {"a kind never handed on", scratch.Path() / "run.sh", true, false,
         "It is not a kind of file this program writes, so it is not handed on.", false},
        {"no opener to start", scratch.Path() / "report.html", false, false,
         "The program \"xdg-open\" could not be started.", false},
    };
    for (const Case& c : kCases) {
        ScopedEnvironment environment;
        ProgramStubs stubs(scratch.Path(), environment);
        if (c.withOpener) stubs.Add("xdg-open", "exit 0");
        else environment.Set("PATH", (scratch.Path() / "no-programs").string());
        // Starts with old text, so the opened case also proves that a success clears the buffer.
        char message[256] = "stale";
        EXPECT_EQ(OpenWithShell(c.path, message, sizeof message), c.opened) << c.name;
        if (c.startsWith) {
            // Searching backwards from position 0 can match only at position 0, which makes this a
            // test for the beginning of the string.
            EXPECT_EQ(std::string(message).rfind(c.message, 0), 0u) << c.name << ": " << message;
            EXPECT_GT(std::strlen(message), std::strlen(c.message) + 1) << c.name << ": the reason is missing";
        } else {
            EXPECT_STREQ(message, c.message) << c.name;
        }
        if (c.opened) {
            EXPECT_TRUE(stubs.AwaitCall("xdg-open")) << c.name;
        }
    }
}

// The desktop's opener started but failed (xdg-open exits 4 when it finds no program, or the one it
// ran failed): the open returned at once, and its watch tells the status the caller shows.
TEST(Shell, AnOpenerThatFailsAfterStartingIsWatched) {
    ScratchFolder scratch("tavrin_shell_opener_fails");
    std::ofstream(scratch.Path() / "report.html") << "x";
    ScopedEnvironment environment;
    ProgramStubs stubs(scratch.Path(), environment);
    stubs.Add("xdg-open", "exit 4");
    DetachedChildWatchPtr opener;
    char message[256] = "stale";
    // Success here means only that the opener was started. Its exit status 4 comes later, through
    // the watch, which is why the message is still expected to be empty.
    ASSERT_TRUE(OpenWithShell(scratch.Path() / "report.html", message, sizeof message, opener)) << message;
    EXPECT_STREQ(message, "");
    ASSERT_TRUE(opener);
    ChildProcessResult ending{};
    ASSERT_TRUE(AwaitDetachedEnd(opener, ending));
    EXPECT_EQ(ChildEndSentence("xdg-open", ending), "The program \"xdg-open\" ended with exit status 4.");
    EXPECT_EQ(stubs.Call("xdg-open", 0), (Args{(scratch.Path() / "report.html").string()}));

    // The same ending as above, in the words for the engineer: status 4 for a file becomes the
    // missing-program sentence instead of the bare number.
    EXPECT_EQ(DesktopOpenerEndSentence(ending, DesktopOpened_File),
              "No program is set up to open this kind of file, or the program could not start.");
    // A file that is not handed over starts nothing to watch.
    DetachedChildWatchPtr none;
    EXPECT_FALSE(OpenWithShell(scratch.Path() / "absent.html", message, sizeof message, none));
    EXPECT_FALSE(none);
}

// How the desktop's opener ended, said in words the engineer knows, for a file and for a web page:
// xdg-open's own statuses in plain sentences, anything else as the program's ending.
TEST(Shell, AnOpenersEndingIsSaidInPlainWords) {
    struct Case {
        const char* name;
        bool exited;
        int32_t code;  // the exit status, or the signal
        int32_t opened;
        const char* said;
    };
    // The same status can read differently by what was opened: 4 speaks of a browser for a page
    // and of a program for a file. Status 2 has its own sentence only for a file; for a page it
    // falls through to the general one, as 7 does.
    const Case kCases[] = {
        {"opened", true, 0, DesktopOpened_WebPage, ""},
        {"a file opened", true, 0, DesktopOpened_File, ""},
        {"no browser set up", true, 4, DesktopOpened_WebPage,
         "No web browser is set up to open it, or the browser could not start."},
        {"no program for the file", true, 4, DesktopOpened_File,
         "No program is set up to open this kind of file, or the program could not start."},
        {"a tool of the opener missing, page", true, 3, DesktopOpened_WebPage,
         "A program the desktop needs to open web pages is not installed."},
        {"a tool of the opener missing, file", true, 3, DesktopOpened_File,
         "A program the desktop needs to open files is not installed."},
        {"the file gone", true, 2, DesktopOpened_File, "The file is not there any more."},
        {"status 2 for a page", true, 2, DesktopOpened_WebPage, "The program \"xdg-open\" ended with exit status 2."},
        {"another status", true, 7, DesktopOpened_WebPage, "The program \"xdg-open\" ended with exit status 7."},
        {"a signal", false, 9, DesktopOpened_WebPage, "The program \"xdg-open\" was ended by signal 9."},
    };
    for (const Case& c : kCases) {
        ChildProcessResult ending{};
        ending.started = true;
        ending.exited = c.exited;
        // The one code column fills either field and leaves the other 0. The signal case gives
        // exitCode 0 with signalNumber 9, so the wording must look at exited first or it would
        // take the 0 for a success.
        ending.exitCode = c.exited ? c.code : 0;
        ending.signalNumber = c.exited ? 0 : c.code;
        EXPECT_EQ(DesktopOpenerEndSentence(ending, c.opened), c.said) << c.name;
    }
}
