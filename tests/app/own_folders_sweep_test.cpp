// The real program, started on a home where saves killed mid-write left their temporary files in the
// program's own folders: the cache folder (where no save of this start writes, so only the start's
// sweep can clear it) and the settings folder. The stale ones go as the program starts, beside its
// frames; one another window's save is writing now (younger than a minute) and the files that are no
// temporaries stay. The program is then ended as the test ends. So too in the folders of the engineer's
// documents it writes its own files into, and in the temporary folder, where a PDF print keeps its page
// and its browser's profile: a session's save and a PDF export, each killed for real mid-way (this test
// program started again as a child that kills itself there), leave what the next start sweeps.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/host_operations.h"
#include "app/mission_runtime.h"
#include "app/mission_save.h"
#include "app/own_folders_sweep.h"
#include "engine/core/text_field.h"
#include "files/pdf_print.h"
#include "files/session_path.h"
#include "platform/atomic_target.h"
#include "platform/file_lock.h"
#include "platform/folders.h"
#include "platform/private_folder.h"
#include "screens/launcher/launcher_window.h"
#include "screens/recent/recent_missions.h"
#include "tests/app/program_window.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/require_display.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAllOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file of `bytes` bytes touched `secondsAgo` before now (negative: after).
void MakeFile(const fs::path& path, size_t bytes, double secondsAgo) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    const double at = static_cast<double>(std::time(nullptr)) - secondsAgo;
    struct timeval times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(at);
    times[0].tv_usec = times[1].tv_usec = 0;
    ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
}

// A path touched `secondsAgo` before now (a folder too), not through a link.
void SetTouched(const fs::path& path, double secondsAgo) {
    const double at = static_cast<double>(std::time(nullptr)) - secondsAgo;
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(at);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The names under `folder` (a folder's own entries only).
std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.insert(it->path().filename().string());
    return names;
}

// The child's parts, played when the test below starts this program again as a child: each is killed
// for real mid-way (SIGKILL, which nothing catches), as a program is killed.
constexpr const char* kKilledVariable = "TAVRIN_TEST_KILLED_MIDWAY";
constexpr const char* kKilledPathVariable = "TAVRIN_TEST_KILLED_PATH";

// The session's save killed at its flush: its temporary file stands beside the session.
int KillAtTheFlush(const std::string&, int error) {
    std::raise(SIGKILL);
    return error;
}
void KillMidSessionSave() {
    std::unique_ptr<tavrin::app::MissionRuntime> mission = tavrin::app::StartMission("earth-orbit");
    tavrin::app::MissionHost host{};
    host.mission = mission.get();
    tavrin::app::MissionSaveOrder order;
    std::string message;
    if (!tavrin::app::PrepareMissionSave(host, nullptr, nullptr, order, message)) {
        std::fprintf(stderr, "[Killed] no save: %s\n", message.c_str());
        return;
    }
    tavrin::platform::SetFileSyncObserver(KillAtTheFlush);
    const tavrin::app::MissionSaveLanded landed = tavrin::app::WriteMissionSave(order);
    std::fprintf(stderr, "[Killed] the save ended unkilled: %s\n", landed.message.c_str());
}

// A PDF export killed while its browser prints (a stand-in on PATH that says its process and waits):
// the print's private folder stands in the temporary folder, the browser, orphaned, runs on.
void KillMidPdfPrint(const std::string& target) {
    const std::string said = target + ".browser-pid";
    std::thread([target] {
        char message[256] = "";
        tavrin::files::PrintReportToPdf("<html><body>report</body></html>", target.c_str(), message, sizeof message);
        std::fprintf(stderr, "[Killed] the print ended unkilled: %s\n", message);
    }).detach();
    tavrin::platform::testing::WaitUntil([&] { return fs::exists(said); }, tavrin::platform::testing::kHangSeconds);
    std::raise(SIGKILL);
}

// This test program started again on the row's part, in `environment` besides its own; its status.
int RunKilledChild(const std::string& part, const std::string& path, const std::vector<std::string>& environment,
                   const std::string& errors) {
    std::vector<std::string> texts = {"env"};
    texts.insert(texts.end(), environment.begin(), environment.end());
    texts.push_back(std::string(kKilledVariable) + "=" + part);
    texts.push_back(std::string(kKilledPathVariable) + "=" + path);
    texts.push_back(fs::read_symlink("/proc/self/exe").string());
    texts.push_back("--gtest_filter=OwnFoldersSweep.WhatAKillLeftInTheEngineersFoldersAndTheTemporaryFolderGoesAtTheNextStart");
    pid_t pid = -1;
    if (tavrin::testing::SpawnProgram(texts, errors, pid) != 0) return -1;
    int raw = 0;
    const bool ended = tavrin::platform::testing::WaitUntil([&] { return ::waitpid(pid, &raw, WNOHANG) == pid; },
                                                            tavrin::platform::testing::kHangSeconds);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &raw, 0);
    }
    return raw;
}

}  // namespace

TEST(OwnFoldersSweep, StaleTemporariesGoAtStartAndAFreshOneStays) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    const std::string home = tavrin::testing::RunningTestFolder("test-own-folders-sweep") + "/home";
    fs::remove_all(home);
    const fs::path cache = fs::path(home) / ".cache" / "Tavrin OVL";
    const fs::path settings = fs::path(home) / ".config" / "Tavrin OVL";
    const fs::path staleInCache = cache / ".0f1e2d3c4b5a6978.tex.tavrin-save-Ab12Cd";
    const fs::path staleInSettings = settings / ".tavrin_workspace.ini.tavrin-save-Qw34Er";
    // Touched a moment ago as far as the sweep can tell, however slowly a loaded machine starts the
    // program: its time lies ahead, so it never ages past the minute before the sweep looks.
    const fs::path fresh = cache / ".8796a5b4c3d2e1f0.tex.tavrin-save-Zx56Cv";
    const fs::path entry = cache / "0f1e2d3c4b5a6978.tex";  // no temporary, however old
    ASSERT_NO_FATAL_FAILURE(MakeFile(staleInCache, 6 << 20, 120.0));
    ASSERT_NO_FATAL_FAILURE(MakeFile(staleInSettings, 100, 3600.0));
    ASSERT_NO_FATAL_FAILURE(MakeFile(fresh, 100, -600.0));
    ASSERT_NO_FATAL_FAILURE(MakeFile(entry, 100, 3600.0));

    tavrin::testing::ProgramWindow program;
    program.errors = home + "/../program.stderr.txt";
    const std::vector<std::string> texts = {"env", "-u", "XDG_CONFIG_HOME", "-u", "XDG_CACHE_HOME", "-u", "TAVRIN_SCENARIO",
                                            "-u", "TAVRIN_DEV_CAPTURE", "-u", "TAVRIN_DEV_SCREEN",
                                            "ASAN_OPTIONS=detect_leaks=0", "HOME=" + home, "LIBGL_ALWAYS_SOFTWARE=1",
                                            tavrin::testing::kTavrinBinary};
    ASSERT_EQ(tavrin::testing::SpawnProgram(texts, program.errors, program.pid), 0);
    // The sweep says what it removed from the cache folder once it did (the settings folder's may go by
    // a settings save first).
    const std::string said = "[Files] Removed 1 temporary file that an unfinished save left in \"" + cache.string() + "\".";
    EXPECT_TRUE(tavrin::platform::testing::WaitUntil(
        [&] {
            return (program.Errors().find(said) != std::string::npos && !fs::exists(staleInSettings)) ||
                   !program.Running();
        },
        tavrin::testing::kProgramSeconds))
        << program.Errors();
    EXPECT_TRUE(program.Running()) << program.Errors();
    EXPECT_FALSE(fs::exists(staleInCache)) << "the cache folder kept what a killed save left";
    EXPECT_FALSE(fs::exists(staleInSettings)) << "the settings folder kept what a killed save left";
    EXPECT_TRUE(fs::exists(fresh)) << "another window's save in progress was removed";
    EXPECT_TRUE(fs::exists(entry));
}

// A session's save and a PDF export, each killed mid-way, leave a temporary file beside the session and
// a private folder in the temporary folder (its page and its browser's profile); a killed save's file in a
// mission's runs folder and beside the Scenarios' models stands too. The next start, once they are a minute
// old, removes them beside its frames, and says so; what is no temporary of the program's (a file named
// like one with a letter more, a link named as a print's folder and the folder it leads to), and a print's
// folder another window holds now, stay.
TEST(OwnFoldersSweep, WhatAKillLeftInTheEngineersFoldersAndTheTemporaryFolderGoesAtTheNextStart) {
    if (const char* part = std::getenv(kKilledVariable)) {
        const std::string path = std::getenv(kKilledPathVariable);
        if (std::string(part) == "session") KillMidSessionSave();
        else KillMidPdfPrint(path);
        return;
    }
    TAVRIN_REQUIRE_GL_DISPLAY();
    const std::string root = tavrin::testing::RunningTestFolder("test-own-folders-sweep");
    const std::string home = root + "/home";
    const fs::path temporary = fs::path(root) / "tmp";
    fs::remove_all(home);
    fs::remove_all(temporary);
    fs::create_directories(temporary);
    const fs::path documents = fs::path(home) / "Documents" / "Tavrin OVL";
    const fs::path sessions = documents / "Sessions";
    fs::path session;
    {
        tavrin::platform::testing::ScopedEnvironment environment;
        environment.Set("HOME", home);
        environment.Unset("XDG_CONFIG_HOME");
        environment.Unset("XDG_DOCUMENTS_DIR");
        session = tavrin::files::SessionPath("earth-orbit");
    }
    ASSERT_EQ(session.parent_path(), sessions);
    fs::create_directories(sessions);
    std::ofstream(session, std::ios::binary) << "{\"the session saved before\": true}\n";

    // Killed for real: the mission's save (Save & Quit) at its session's flush, the PDF export while its
    // browser prints.
    const int sessionKilled = RunKilledChild("session", session.string(), {"-u", "XDG_DOCUMENTS_DIR", "-u", "XDG_CONFIG_HOME", "HOME=" + home},
                                             root + "/killed-session.stderr.txt");
    EXPECT_TRUE(WIFSIGNALED(sessionKilled) && WTERMSIG(sessionKilled) == SIGKILL) << sessionKilled;
    const fs::path helpers = fs::path(root) / "helpers";
    fs::create_directories(helpers);
    {
        // The browser's stand-in: says its process beside the PDF asked for, and prints nothing, ever. The
        // process id lands whole under its name (a rename): the child is killed once the name is there,
        // and the test reads it then.
        const std::string said = (fs::path(home) / "report.pdf.browser-pid").string();
        std::ofstream browser(helpers / "microsoft-edge");  // the first name looked for
        browser << "#!/bin/sh\necho $$ > \"" << said << ".new\" && mv \"" << said << ".new\" \"" << said
                << "\"\nexec sleep 600\n";
    }
    fs::permissions(helpers / "microsoft-edge", fs::perms::owner_all);
    const fs::path report = fs::path(home) / "report.pdf";
    const int printKilled = RunKilledChild("pdf", report.string(),
                                           {"HOME=" + home, "TMPDIR=" + temporary.string(),
                                            "PATH=" + helpers.string() + ":/usr/bin:/bin"},
                                           root + "/killed-print.stderr.txt");
    EXPECT_TRUE(WIFSIGNALED(printKilled) && WTERMSIG(printKilled) == SIGKILL) << printKilled;
    // The orphaned browser ends in its own time (here, now).
    std::ifstream pidFile(fs::path(home) / "report.pdf.browser-pid");
    pid_t browser = 0;
    pidFile >> browser;
    ASSERT_GT(browser, 0) << "the browser never started";
    ::kill(-browser, SIGKILL);
    ::kill(browser, SIGKILL);

    std::vector<fs::path> left;
    for (const std::string& name : NamesIn(sessions))
        if (tavrin::platform::IsAtomicTemporaryName(name)) left.push_back(sessions / name);
    ASSERT_EQ(left.size(), 1u) << "the killed save left no temporary file beside the session";
    std::vector<fs::path> prints;
    for (const std::string& name : NamesIn(temporary))
        if (tavrin::platform::IsPrivateFolderName(tavrin::files::kPdfPrintFolderKind, name)) prints.push_back(temporary / name);
    ASSERT_EQ(prints.size(), 1u) << "the killed print left no folder";
    EXPECT_TRUE(fs::exists(prints[0] / "report.tavrin-print.html"));
    EXPECT_EQ(ReadAllOf(session), "{\"the session saved before\": true}\n");

    // What killed saves left elsewhere, as they name it.
    const fs::path inRuns = documents / "Runs" / "earth-orbit" / ".runs.json.tavrin-save-Rn12Tk";
    const fs::path inModels = documents / "Scenarios" / "models" / ".capsule-1f2e3d4c.glb.tavrin-save-Md34Qs";
    ASSERT_NO_FATAL_FAILURE(MakeFile(inRuns, 100, 3600.0));
    ASSERT_NO_FATAL_FAILURE(MakeFile(inModels, 100, 3600.0));
    // No temporary of the program's: a letter more; a link named as a print's folder, and where it leads.
    const fs::path lookalike = sessions / ".earth-orbit-5b1bf15e.session.json.tavrin-save-Ab3xY9z";
    ASSERT_NO_FATAL_FAILURE(MakeFile(lookalike, 100, 3600.0));
    const fs::path elsewhere = fs::path(root) / "kept";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "kept.txt") << "kept";
    const fs::path linkLikeAPrint = temporary / "tavrin-pdf-Link00";
    fs::create_directory_symlink(elsewhere, linkLikeAPrint);
    // Another window's print, a minute old and more, its folder held now.
    const fs::path heldPrint = temporary / "tavrin-pdf-Held00";
    fs::create_directories(heldPrint / "profile");
    const int held = ::open(heldPrint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // The next start comes later: what the kills left is an hour old by then.
    for (const fs::path& path : {left[0], prints[0], heldPrint, linkLikeAPrint}) ASSERT_NO_FATAL_FAILURE(SetTouched(path, 3600.0));

    tavrin::testing::ProgramWindow program;
    program.errors = root + "/program.stderr.txt";
    const std::vector<std::string> texts = {"env", "-u", "XDG_CONFIG_HOME", "-u", "XDG_CACHE_HOME", "-u", "XDG_DOCUMENTS_DIR",
                                            "-u", "TAVRIN_SCENARIO", "-u", "TAVRIN_DEV_CAPTURE", "-u", "TAVRIN_DEV_SCREEN",
                                            "ASAN_OPTIONS=detect_leaks=0", "HOME=" + home, "TMPDIR=" + temporary.string(),
                                            "LIBGL_ALWAYS_SOFTWARE=1", tavrin::testing::kTavrinBinary};
    ASSERT_EQ(tavrin::testing::SpawnProgram(texts, program.errors, program.pid), 0);
    const std::string saidPrints = "[Files] Removed 1 folder that an unfinished PDF print left in \"" + temporary.string() + "\".";
    EXPECT_TRUE(tavrin::platform::testing::WaitUntil(
        [&] {
            return (program.Errors().find(saidPrints) != std::string::npos && !fs::exists(left[0]) &&
                    !fs::exists(inRuns) && !fs::exists(inModels)) ||
                   !program.Running();
        },
        tavrin::testing::kProgramSeconds))
        << program.Errors();
    ::close(held);
    EXPECT_TRUE(program.Running()) << program.Errors();
    EXPECT_FALSE(fs::exists(left[0])) << "the Sessions folder kept what a killed save left";
    EXPECT_FALSE(fs::exists(prints[0])) << "the temporary folder kept what a killed print left";
    EXPECT_FALSE(fs::exists(inRuns)) << "a mission's runs folder kept what a killed save left";
    EXPECT_FALSE(fs::exists(inModels)) << "the models beside the scenarios kept what a killed save left";
    const std::string saidSession = "[Files] Removed 1 temporary file that an unfinished save left in \"" + sessions.string() + "\".";
    EXPECT_NE(program.Errors().find(saidSession), std::string::npos) << program.Errors();
    EXPECT_EQ(ReadAllOf(session), "{\"the session saved before\": true}\n");
    EXPECT_TRUE(fs::exists(lookalike));
    EXPECT_TRUE(fs::is_symlink(linkLikeAPrint));
    EXPECT_EQ(ReadAllOf(elsewhere / "kept.txt"), "kept");
    EXPECT_TRUE(fs::exists(heldPrint / "profile")) << "another window's print was removed";
}

// [A save that did not land, at the next start] The temporary file a session's save left beside it, a
// minute old and more (its program gone), is a save of that session that did not land: the start's sweep
// removes it and the launcher says so on the card whose saved state it is, with the state CONTINUE
// opens. A temporary another window's save is writing now, or one of another file, says nothing of it.
TEST(OwnFoldersSweep, ASessionsTemporaryLeftByASaveIsSaidOnItsMissionsCard) {
    struct Row {
        const char* name;
        const char* temporaryOf;  // the file the temporary is of, in the Sessions folder; null: the session's
        double secondsAgo;        // when it was last touched
        bool timeKnown;           // the entry knows its saved state's mission time
        const char* said;         // the card's line; "" for none
    };
    const Row kRows[] = {
        {"a stale temporary of the session", nullptr, 3600.0, true,
         "Its last save did not land: CONTINUE opens the state saved at T+ 00:15:51."},
        {"the same, the saved state's time not known", nullptr, 3600.0, false,
         "Its last save did not land: CONTINUE opens the state saved before it."},
        {"another window's save writing now", nullptr, -600.0, true, ""},
        {"a stale temporary of another file", "iss-5b1bf15e.session.json", 3600.0, true, ""},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        tavrin::platform::testing::ScratchFolder home("tavrin_sweep_not_landed");
        tavrin::platform::testing::ScopedEnvironment environment;
        environment.Set("HOME", home.Path().string());
        environment.Unset("XDG_CONFIG_HOME");
        environment.Unset("XDG_DOCUMENTS_DIR");
        environment.Set("XDG_CACHE_HOME", (home.Path() / ".cache").string());
        const fs::path session = tavrin::files::SessionPath("earth-orbit");
        fs::create_directories(session.parent_path());
        std::ofstream(session, std::ios::binary) << "{\"the session saved before\": true}\n";
        const std::string of = row.temporaryOf != nullptr ? row.temporaryOf : session.filename().string();
        const fs::path temporary = session.parent_path() / ("." + of + ".tavrin-save-Ab12Cd");
        ASSERT_NO_FATAL_FAILURE(MakeFile(temporary, 100, row.secondsAgo));
        // Swept after the Sessions folder: once it is gone, the session's folder was swept.
        const fs::path last = fs::path(tavrin::platform::DocumentsFolderName(tavrin::platform::kRunsFolder)) /
                              "earth-orbit" / ".runs.json.tavrin-save-Rn12Tk";
        ASSERT_NO_FATAL_FAILURE(MakeFile(last, 100, 3600.0));
        tavrin::screens::RecentMission entry;
        tavrin::screens::InitRecentMission(entry);
        tavrin::engine::core::CopyTextField(entry.key, sizeof entry.key, "earth-orbit");
        tavrin::engine::core::CopyTextField(entry.sessionPath, sizeof entry.sessionPath, session.c_str());
        entry.stateTimeKnown = row.timeKnown ? 1 : 0;
        entry.stateElapsedSeconds = row.timeKnown ? 951.0 : 0.0;
        EXPECT_EQ(tavrin::screens::SaveNotLandedLine(entry), "");

        tavrin::app::EndOwnFoldersSweep();
        tavrin::app::StartOwnFoldersSweep();
        ASSERT_TRUE(tavrin::platform::testing::WaitUntil([&] { return !fs::exists(last); },
                                                         tavrin::platform::testing::kHangSeconds));
        EXPECT_EQ(fs::exists(temporary), row.secondsAgo < 0.0);
        EXPECT_EQ(tavrin::screens::SaveNotLandedLine(entry), row.said);
        tavrin::screens::ForgetRecentSaveNotLanded(entry.sessionPath);
        tavrin::screens::ForgetRecentSaveNotLanded((session.parent_path() / of).c_str());
        tavrin::app::WaitForSavesNotLandedNote();  // the note's change lands before the home goes
        tavrin::app::EndOwnFoldersSweep();
    }
}

namespace {

// The note the window's end keeps of its saves that did not land, in the home the environment names.
fs::path NotLandedNote() { return fs::path(tavrin::platform::AppDataFolder()) / "saves_not_landed.txt"; }

// A start's sweep taken in: what the note held is on the list, the sweep finished.
void SweepAtStart(const fs::path& stamp) {
    // Swept after the note is taken in: once the stale temporary is gone, the note was read.
    ASSERT_NO_FATAL_FAILURE(MakeFile(stamp, 10, 3600.0));
    tavrin::app::EndOwnFoldersSweep();
    tavrin::app::StartOwnFoldersSweep();
    ASSERT_TRUE(tavrin::platform::testing::WaitUntil([&] { return !fs::exists(stamp); },
                                                     tavrin::platform::testing::kHangSeconds));
}

// The program ends: what this run held of the note goes with it (the next start has only the file).
void EndOfTheRun(const std::vector<std::string>& sessions) {
    tavrin::app::EndOwnFoldersSweep();
    tavrin::screens::SetRecentSaveNotLandedForgotten(nullptr);
    for (const std::string& session : sessions) tavrin::screens::ForgetRecentSaveNotLanded(session.c_str());
}

constexpr const char* kNoteWriterVariable = "TAVRIN_TEST_NOTE_WRITER";
constexpr int kNoteWriterRounds = 150;

// A session the writer `writer` let go unlanded in round `round`.
std::string WritersSession(const std::string& writer, int round) {
    return "/home/engineer/Documents/Tavrin OVL/Sessions/writer-" + writer + "-" + std::to_string(round) +
           ".session.json";
}

}  // namespace

// [The note stays until it has been said and settled] The end's note of two sessions whose saves did not
// land. A start that is closed before its card was shown leaves the note as it was; the start after says
// both on their cards. A save of the one that lands forgets its line, the other's mission removed from
// the list forgets the other's: the note then holds nothing, and a start after says neither.
TEST(OwnFoldersSweep, TheNoteOfASaveNotLandedStaysUntilTheSessionIsSavedOrItsMissionRemoved) {
    tavrin::platform::testing::ScratchFolder home("tavrin_note_stays");
    tavrin::platform::testing::ScopedEnvironment environment;
    environment.Set("HOME", home.Path().string());
    environment.Unset("XDG_CONFIG_HOME");
    environment.Unset("XDG_DOCUMENTS_DIR");
    environment.Set("XDG_CACHE_HOME", (home.Path() / ".cache").string());
    const fs::path saved = tavrin::files::SessionPath("earth-orbit");
    const fs::path removed = tavrin::files::SessionPath("iss");
    const std::string written = "Session=" + saved.string() + "\nSessionCannotTell=" + removed.string() + "\n";
    fs::create_directories(NotLandedNote().parent_path());
    std::ofstream(NotLandedNote(), std::ios::binary) << written;
    const fs::path stamp = fs::path(tavrin::platform::CacheFolder()) / ".stamp.tavrin-save-St12Mp";
    tavrin::screens::RecentMission entries[2];
    for (int i = 0; i < 2; ++i) {
        tavrin::screens::InitRecentMission(entries[i]);
        tavrin::engine::core::CopyTextField(entries[i].key, sizeof entries[i].key, i == 0 ? "earth-orbit" : "iss");
        tavrin::engine::core::CopyTextField(entries[i].sessionPath, sizeof entries[i].sessionPath,
                                            (i == 0 ? saved : removed).c_str());
    }
    const std::vector<std::string> sessions = {saved.string(), removed.string()};
    struct Forget {
        std::vector<std::string> sessions;
        ~Forget() { EndOfTheRun(sessions); }
    } forget{sessions};

    // A start closed before its card was shown: the note stands as the end wrote it.
    ASSERT_NO_FATAL_FAILURE(SweepAtStart(stamp));
    bool cannotTell = false;
    EXPECT_TRUE(tavrin::screens::RecentSaveNotLanded(entries[0], cannotTell));
    EndOfTheRun(sessions);
    EXPECT_EQ(ReadAllOf(NotLandedNote()), written) << "a start that showed no card changed the note";

    // The start after says both.
    ASSERT_NO_FATAL_FAILURE(SweepAtStart(stamp));
    EXPECT_EQ(tavrin::screens::SaveNotLandedLine(entries[0]),
              "Its last save did not land: CONTINUE opens the state saved before it.");
    EXPECT_EQ(tavrin::screens::SaveNotLandedLine(entries[1]),
              "Whether its last save landed could not be told: CONTINUE opens what its saved state holds.");
    // A save of the first lands (the list's updater, as the save's landing calls it).
    tavrin::screens::LauncherState state{};
    tavrin::screens::InitLauncherState(state);
    tavrin::screens::RegisterLauncherSettings(state);
    state.entries[0] = entries[0];
    state.entryCount = 1;
    tavrin::screens::GetRecentStore().entryIsCurrent = true;
    tavrin::screens::SetRecentState(saved.c_str(), 30.0);
    tavrin::screens::UnregisterLauncherSettings();
    tavrin::app::WaitForSavesNotLandedNote();
    EXPECT_EQ(ReadAllOf(NotLandedNote()), "SessionCannotTell=" + removed.string() + "\n");
    EXPECT_EQ(tavrin::screens::SaveNotLandedLine(entries[0]), "");
    // The other's mission removed from the list (as the Recent Missions page's removal forgets it).
    tavrin::screens::ForgetRecentSaveNotLanded(removed.c_str());
    tavrin::app::WaitForSavesNotLandedNote();
    EXPECT_EQ(ReadAllOf(NotLandedNote()), "");
    EndOfTheRun(sessions);

    ASSERT_NO_FATAL_FAILURE(SweepAtStart(stamp));
    EXPECT_EQ(tavrin::screens::SaveNotLandedLine(entries[0]), "");
    EXPECT_EQ(tavrin::screens::SaveNotLandedLine(entries[1]), "");
}

// [Two windows ending together] Two copies of the program (this test program started twice, for real)
// each note kNoteWriterRounds sessions whose saves did not land, at the same time, one after another as
// their ends would: the note keeps every line of both. Each change is made under the lock, on the note
// read again under it.
TEST(OwnFoldersSweep, TwoWindowsNotingTogetherKeepEveryLineOfBoth) {
    if (const char* writer = std::getenv(kNoteWriterVariable)) {
        // The child: both start on the go of the parent, so that their changes meet.
        const fs::path go = fs::path(tavrin::platform::AppDataFolder()).parent_path() / "go";
        std::ofstream(fs::path(go).replace_filename(std::string("ready-") + writer)) << "ready\n";
        tavrin::platform::testing::WaitUntil([&] { return fs::exists(go); }, tavrin::platform::testing::kHangSeconds);
        for (int round = 0; round < kNoteWriterRounds; ++round)
            tavrin::app::NoteSaveNotLanded(WritersSession(writer, round), round % 7 == 3);
        tavrin::app::WaitForSavesNotLandedNote();
        return;
    }
    const std::string root = tavrin::testing::RunningTestFolder("test-note-two-writers");
    const fs::path home = fs::path(root) / "home";
    fs::remove_all(home);
    fs::create_directories(home);
    tavrin::platform::testing::ScopedEnvironment environment;
    environment.Set("HOME", home.string());
    environment.Unset("XDG_CONFIG_HOME");
    environment.Unset("XDG_DOCUMENTS_DIR");
    const fs::path folder = fs::path(tavrin::platform::AppDataFolder());
    fs::create_directories(folder);
    const fs::path go = folder.parent_path() / "go";
    std::vector<pid_t> writers;
    for (const char* writer : {"a", "b"}) {
        const std::vector<std::string> texts = {"env", "-u", "XDG_CONFIG_HOME", "-u", "XDG_DOCUMENTS_DIR",
                                                "HOME=" + home.string(), std::string(kNoteWriterVariable) + "=" + writer,
                                                fs::read_symlink("/proc/self/exe").string(),
                                                "--gtest_filter=OwnFoldersSweep.TwoWindowsNotingTogetherKeepEveryLineOfBoth"};
        pid_t pid = -1;
        ASSERT_EQ(tavrin::testing::SpawnProgram(texts, root + "/writer-" + writer + ".stderr.txt", pid), 0);
        writers.push_back(pid);
    }
    struct Reap {
        std::vector<pid_t>& pids;
        ~Reap() {
            for (pid_t pid : pids) {
                if (pid <= 0) continue;  // reaped already
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reap{writers};
    EXPECT_TRUE(tavrin::platform::testing::WaitUntil(
        [&] { return fs::exists(folder.parent_path() / "ready-a") && fs::exists(folder.parent_path() / "ready-b"); },
        tavrin::platform::testing::kHangSeconds))
        << "a writer never started";
    std::ofstream(go) << "go\n";
    for (pid_t& pid : writers) {
        int status = 0;
        const bool ended = tavrin::platform::testing::WaitUntil(
            [&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, tavrin::platform::testing::kHangSeconds);
        ASSERT_TRUE(ended) << "a writer did not end";
        pid = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    writers.clear();
    const std::string note = ReadAllOf(NotLandedNote());
    size_t lines = 0;
    for (char c : note) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 2u * kNoteWriterRounds);
    int missing = 0;
    for (const char* writer : {"a", "b"})
        for (int round = 0; round < kNoteWriterRounds; ++round) {
            const std::string line =
                std::string(round % 7 == 3 ? "SessionCannotTell=" : "Session=") + WritersSession(writer, round) + "\n";
            missing += note.find(line) == std::string::npos ? 1 : 0;
        }
    EXPECT_EQ(missing, 0) << "lines of a window were lost:\n" << note;
}

// [No lock, no change] The folder's lock refused by an error that does not pass (EIO): the note is not
// written without it, the log says so, and the change gives up at once, never after the lock's whole wait.
// A passing failure (ENOLCK for a moment) is tried again, and the line lands.
TEST(OwnFoldersSweep, TheNoteIsChangedUnderItsLockOrNotAtAll) {
    struct Case {
        const char* name;
        int error;     // what each flock of the folder answers while `tries` last
        int tries;     // how many of them; -1: every one
        bool written;
    };
    const Case cases[] = {
        {"the lock refused by the disk's error", EIO, -1, false},
        {"the system short of locks for a moment", ENOLCK, 2, true},
    };
    static std::atomic<int> s_error{0}, s_left{0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tavrin::platform::testing::ScratchFolder home("tavrin_note_lock");
        tavrin::platform::testing::ScopedEnvironment environment;
        environment.Set("HOME", home.Path().string());
        environment.Unset("XDG_CONFIG_HOME");
        s_error = c.error;
        s_left = c.tries;
        tavrin::platform::SetLockCallObserver([](tavrin::platform::LockCall call, const std::string&) {
            if (call != tavrin::platform::LockCall_FlockFolder || s_left.load() == 0) return 0;
            if (s_left.load() > 0) s_left -= 1;
            return s_error.load();
        });
        struct Observer {
            ~Observer() { tavrin::platform::SetLockCallObserver(nullptr); }
        } observer;
        const std::string session = (home.Path() / "Documents" / "a.session.json").string();
        ::testing::internal::CaptureStderr();
        const auto began = std::chrono::steady_clock::now();
        tavrin::app::NoteSaveNotLanded(session, false);
        tavrin::app::WaitForSavesNotLandedNote();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadAllOf(NotLandedNote()), c.written ? "Session=" + session + "\n" : "");
        EXPECT_EQ(log.find("The note of the saves that did not land was not changed in") != std::string::npos, !c.written)
            << log;
        EXPECT_LT(took, tavrin::platform::kFileLockWaitSeconds / 2) << "the change waited out the lock's whole wait";
    }
}
