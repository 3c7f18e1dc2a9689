// The strict mode of the window's thread, on itself: a file call in the engineer's folders made while
// the program's mark is up fails the test, named with its call, its path and the code it came from, and
// so does any process start, named with its program; the same call without the mark, on another thread,
// or on the program's own files does not.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/window_thread_mark.h"
#include "tests/platform/scoped_environment.h"

namespace {

namespace fs = std::filesystem;
using tavrin::platform::OwnCodeOnWindowThread;
using tavrin::platform::TestCodeOnWindowThread;

// The folder the rows work in: HOME for the test. A fixture's member cannot be named inside
// EXPECT_NONFATAL_FAILURE, so the row's action finds it here.
fs::path g_home;
int g_openedBefore = -1;  // opened by another thread, read and flushed on the marked one

void WriteText(const fs::path& path, const char* text) {
    std::ofstream out(path);
    out << text;
}

// The working folder moved for the action and put back after it, as the test's own code.
void InFolder(const fs::path& folder, void (*act)()) {
    fs::path before;
    {
        const TestCodeOnWindowThread test;
        before = fs::current_path();
        fs::current_path(folder);
    }
    act();
    const TestCodeOnWindowThread test;
    fs::current_path(before);
}

// The action run with HOME at the source tree, which holds the program's own data and assets (and the
// build, with the executable) as a build under HOME does.
void InSourceTreeAsHome(void (*act)()) {
    tavrin::platform::testing::ScopedEnvironment home;
    home.Set("HOME", TAVRIN_SOURCE_DIR);
    act();
}

// A program that is nowhere: an exec of it returns, and the test goes on.
constexpr const char* kPlantedProgram = "tavrin-planted-start";
constexpr const char* kPlantedPath = "/nonexistent/tavrin-planted-start";

void AwaitChild(pid_t child) {
    if (child <= 0) return;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

void SpawnTrue(bool searched) {
    char name[] = "true";
    char* const argv[] = {name, nullptr};
    pid_t child = 0;
    const int failed = searched ? ::posix_spawnp(&child, "true", nullptr, nullptr, argv, environ)
                                : ::posix_spawn(&child, "/bin/true", nullptr, nullptr, argv, environ);
    if (failed == 0) AwaitChild(child);
}

// A copy of the program started under the C library's fork (by _Fork, clone or a call by number) ends at
// once by the kernel's own call: nothing of the copied process (a sanitizer's exit, the test's) runs in it.
[[noreturn]] void EndCopy() {
    ::syscall(SYS_exit_group, 0);
    __builtin_unreachable();
}

int CopyEnds(void*) {
    EndCopy();
}

// clone's copy runs CopyEnds on a stack of its own (a copy of this one: the memory is not shared).
pid_t CloneCopy() {
    alignas(16) static char stack[64 * 1024];
    return ::clone(CopyEnds, stack + sizeof stack, SIGCHLD, nullptr);
}

// clone3's arguments as the kernel reads them (its first version): a copy that signals its end.
pid_t Clone3Copy() {
    struct { uint64_t flags, pidfd, childTid, parentTid, exitSignal, stack, stackSize, tls; } arguments{};
    arguments.exitSignal = SIGCHLD;
    const long child = ::syscall(SYS_clone3, &arguments, sizeof arguments);
    if (child == 0) EndCopy();
    return static_cast<pid_t>(child);
}

char* const* PlantedArguments() {
    static char name[] = "tavrin-planted-start";
    static char* const argv[] = {name, nullptr};
    return argv;
}

struct StrictCase {
    const char* name;
    void (*act)();          // runs with the mark up
    const char* reported;   // the call the report names, null when the action is free
    const char* path;       // a part of the path the report names
};

const StrictCase kCases[] = {
    {"open", [] { ::close(::open((g_home / "settings.ini").c_str(), O_RDONLY)); }, "called open", "settings.ini"},
    {"fopen under an ifstream", [] { std::ifstream in(g_home / "settings.ini"); }, "called fopen", "settings.ini"},
    {"stat under exists", [] { (void)fs::exists(g_home / "settings.ini"); }, "called stat", "settings.ini"},
    {"mkdir under create_directory", [] { fs::create_directory(g_home / "Made"); }, "called mkdir", "Made"},
    {"a folder listing", [] { for (const auto& entry : fs::directory_iterator(g_home)) (void)entry; }, "called openat",
     "strict-"},
    {"rename", [] { fs::rename(g_home / "moved.txt", g_home / "moved-again.txt"); }, "called rename", "moved.txt"},
    {"unlink under remove", [] { fs::remove(g_home / "doomed.txt"); }, "called remove", "doomed.txt"},
    {"read of an fd opened by another thread",
     [] {
         std::thread([] {
             if (g_openedBefore >= 0) ::close(g_openedBefore);
             g_openedBefore = ::open((g_home / "settings.ini").c_str(), O_RDWR);
         }).join();
         char byte;
         (void)::read(g_openedBefore, &byte, 1);
     },
     "called read", "settings.ini"},
    {"fsync of an fd opened by another thread", [] { (void)::fsync(g_openedBefore); }, "called fsync", "settings.ini"},
    {"the configuration folder outside HOME", [] { std::ifstream in(fs::path(std::getenv("XDG_CONFIG_HOME")) / "x"); },
     "called fopen", "config-elsewhere/x"},
    {"a path relative to a working folder in HOME",
     [] { InFolder(g_home, [] { std::ifstream in("settings.ini"); }); }, "called fopen", "settings.ini"},
    {"statfs", [] { struct statfs volume; (void)::statfs((g_home / "settings.ini").c_str(), &volume); },
     "called statfs", "settings.ini"},
    {"statfs64", [] { struct statfs64 volume; (void)::statfs64((g_home / "settings.ini").c_str(), &volume); },
     "called statfs", "settings.ini"},
    {"fstatfs of an fd opened by another thread", [] { struct statfs volume; (void)::fstatfs(g_openedBefore, &volume); },
     "called fstatfs", "settings.ini"},
    {"readlink",
     [] {
         char target[256];
         (void)::readlink((g_home / "link").c_str(), target, sizeof target);
     },
     "called readlink", "link"},
    {"readlinkat",
     [] {
         char target[256];
         (void)::readlinkat(AT_FDCWD, (g_home / "link").c_str(), target, sizeof target);
     },
     "called readlinkat", "link"},
    {"fchmodat under permissions", [] { fs::permissions(g_home / "settings.ini", fs::perms::owner_read | fs::perms::owner_write); },
     "called fchmodat", "settings.ini"},
    {"chmod", [] { (void)::chmod((g_home / "settings.ini").c_str(), 0600); }, "called chmod", "settings.ini"},
    {"chdir under current_path",
     [] {
         const fs::path before = fs::current_path();
         fs::current_path(g_home);
         const TestCodeOnWindowThread test;
         fs::current_path(before);
     },
     "called chdir", "strict-"},
    {"symlink under create_symlink", [] { fs::create_symlink("settings.ini", g_home / "made-link"); }, "called symlink",
     "made-link"},
    {"symlinkat", [] { (void)::symlinkat("settings.ini", AT_FDCWD, (g_home / "made-link").c_str()); },
     "called symlinkat", "made-link"},
    {"openat by number",
     [] {
         const long fd = ::syscall(SYS_openat, AT_FDCWD, (g_home / "settings.ini").c_str(), O_RDONLY);
         if (fd >= 0) ::close(static_cast<int>(fd));
     },
     "called syscall(SYS_openat)", "settings.ini"},
    {"openat2 by number",
     [] {
         open_how how{};
         how.flags = O_RDONLY;
         const long fd = ::syscall(SYS_openat2, AT_FDCWD, (g_home / "settings.ini").c_str(), &how, sizeof how);
         if (fd >= 0) ::close(static_cast<int>(fd));
     },
     "called syscall(SYS_openat2)", "settings.ini"},
    {"faccessat2 by number", [] { (void)::syscall(SYS_faccessat2, AT_FDCWD, (g_home / "settings.ini").c_str(), R_OK, 0); },
     "called syscall(SYS_faccessat2)", "settings.ini"},
    // What the strict mode cannot see: a call by number names only an fd. The program makes none (the
    // executable asks for no syscall() at all: ProgramCallsNoSyscallByNumber below).
    {"a call by number on an fd, not watched",
     [] {
         char byte;
         (void)::syscall(SYS_pread64, g_openedBefore, &byte, 1, 0);
     },
     nullptr, ""},
    {"a path that leaves the program's own data by \"..\"",
     [] { InSourceTreeAsHome([] { std::ifstream in(std::string(TAVRIN_SOURCE_DIR) + "/data/../CMakeLists.txt"); }); },
     "called fopen", "/CMakeLists.txt"},
    {"the program's own assets reached by \"..\" from its folder",
     [] {
         InSourceTreeAsHome([] {
             InFolder(fs::path(TAVRIN_BINARY_DIR) / "bin", [] {
                 std::ifstream beside("assets/fonts/fa-solid-900.ttf");
                 std::ifstream above("../assets/fonts/fa-solid-900.ttf");  // where the program looks next
                 std::ifstream round("../bin/./assets/fonts/fa-solid-900.ttf");
             });
         });
     },
     nullptr, ""},
    {"another thread", [] { std::thread([] { std::ifstream in(g_home / "settings.ini"); }).join(); }, nullptr, ""},
    // A process start, whatever its program: its lookup walks the search path, and the start waits for the
    // child to run. The report names the program and the call.
    {"posix_spawnp", [] { SpawnTrue(true); }, "started \"true\"", "(posix_spawnp)"},
    {"posix_spawn", [] { SpawnTrue(false); }, "started \"/bin/true\"", "(posix_spawn)"},
    {"fork", [] { const pid_t child = ::fork(); if (child == 0) ::_exit(0); AwaitChild(child); },
     "started \"a copy of the program\"", "(fork)"},
    {"vfork", [] { const pid_t child = ::vfork(); if (child == 0) ::_exit(0); AwaitChild(child); },
     "started \"a copy of the program\"", "(vfork)"},
    {"_Fork", [] { const pid_t child = ::_Fork(); if (child == 0) EndCopy(); AwaitChild(child); },
     "started \"a copy of the program\"", "(_Fork)"},
    {"clone", [] { AwaitChild(CloneCopy()); }, "started \"a copy of the program\"", "(clone)"},
    {"clone by number",
     [] {
         const long child = ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
         if (child == 0) EndCopy();
         AwaitChild(static_cast<pid_t>(child));
     },
     "started \"a copy of the program\"", "(syscall(SYS_clone))"},
    {"clone3 by number", [] { AwaitChild(Clone3Copy()); }, "started \"a copy of the program\"", "(syscall(SYS_clone3))"},
    {"execve by number", [] { (void)::syscall(SYS_execve, kPlantedPath, PlantedArguments(), environ); },
     "started \"/nonexistent/tavrin-planted-start\"", "(syscall(SYS_execve))"},
    {"execveat by number",
     [] { (void)::syscall(SYS_execveat, AT_FDCWD, kPlantedPath, PlantedArguments(), environ, 0); },
     "started \"/nonexistent/tavrin-planted-start\"", "(syscall(SYS_execveat))"},
    {"execv", [] { (void)::execv(kPlantedPath, PlantedArguments()); }, "started \"/nonexistent/tavrin-planted-start\"",
     "(execv)"},
    {"execve", [] { (void)::execve(kPlantedPath, PlantedArguments(), environ); },
     "started \"/nonexistent/tavrin-planted-start\"", "(execve)"},
    {"execvp", [] { (void)::execvp(kPlantedProgram, PlantedArguments()); }, "started \"tavrin-planted-start\"",
     "(execvp)"},
    {"execvpe", [] { (void)::execvpe(kPlantedProgram, PlantedArguments(), environ); },
     "started \"tavrin-planted-start\"", "(execvpe)"},
    {"execl", [] { (void)::execl(kPlantedPath, kPlantedProgram, "one", static_cast<char*>(nullptr)); },
     "started \"/nonexistent/tavrin-planted-start\"", "(execl)"},
    {"execlp", [] { (void)::execlp(kPlantedProgram, kPlantedProgram, "one", static_cast<char*>(nullptr)); },
     "started \"tavrin-planted-start\"", "(execlp)"},
    {"execle", [] { (void)::execle(kPlantedPath, kPlantedProgram, static_cast<char*>(nullptr), environ); },
     "started \"/nonexistent/tavrin-planted-start\"", "(execle)"},
    {"fexecve", [] { (void)::fexecve(-1, PlantedArguments(), environ); }, "started \"tavrin-planted-start\"",
     "(fexecve)"},
    {"execveat", [] { (void)::execveat(AT_FDCWD, kPlantedPath, PlantedArguments(), environ, 0); },
     "started \"/nonexistent/tavrin-planted-start\"", "(execveat)"},
    {"system", [] { (void)std::system("exit 0"); }, "started \"exit 0\"", "(system)"},
    {"popen", [] { if (FILE* pipe = ::popen("exit 0", "r")) ::pclose(pipe); }, "started \"exit 0\"", "(popen)"},
    {"a start on another thread", [] { std::thread([] { SpawnTrue(true); }).join(); }, nullptr, ""},
    {"the test's own code inside a frame",
     [] {
         const TestCodeOnWindowThread test;
         std::ifstream in(g_home / "settings.ini");
     },
     nullptr, ""},
    {"a file outside the engineer's folders", [] { std::ifstream in("/proc/self/status"); }, nullptr, ""},
    {"the program's own data, beside it in HOME",
     [] { InSourceTreeAsHome([] { std::ifstream in(std::string(TAVRIN_SOURCE_DIR) + "/data/README.md"); }); }, nullptr,
     ""},
};

void RunMarked(const StrictCase& row) {
    const OwnCodeOnWindowThread mark;
    row.act();
}

// What each row finds before it: the files it moves, removes or makes anew.
void PrepareRow() {
    WriteText(g_home / "moved.txt", "m");
    WriteText(g_home / "doomed.txt", "d");
    fs::remove(g_home / "made-link");
    if (!fs::is_symlink(g_home / "link")) fs::create_symlink("settings.ini", g_home / "link");
}

std::string AllSaid(const ::testing::TestPartResultArray& failures) {
    std::string all;
    for (int i = 0; i < failures.size(); ++i) all += std::string(failures.GetTestPartResult(i).message()) + "\n";
    return all;
}

TEST(WindowThreadStrictMode, CallsInTheEngineersFoldersFailTheTest) {
    tavrin::platform::testing::ScratchFolder home("tavrin_window_thread_strict");
    tavrin::platform::testing::ScratchFolder elsewhere("tavrin_window_thread_strict_config");
    fs::create_directories(elsewhere.Path() / "config-elsewhere");
    tavrin::platform::testing::ScopedEnvironment environment;
    environment.Set("HOME", home.Path().string());
    environment.Set("XDG_CONFIG_HOME", (elsewhere.Path() / "config-elsewhere").string());
    g_home = home.Path();
    WriteText(g_home / "settings.ini", "[Settings]\n");
    for (const StrictCase& row : kCases) {
        // Without the mark, no row is reported: the same call is free on the test's own code.
        PrepareRow();
        {
            ::testing::TestPartResultArray failures;
            {
                const ::testing::ScopedFakeTestPartResultReporter catcher(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
                row.act();
            }
            EXPECT_EQ(failures.size(), 0) << row.name << ", without the mark: " << AllSaid(failures);
        }
        PrepareRow();
        ::testing::TestPartResultArray failures;
        {
            const ::testing::ScopedFakeTestPartResultReporter catcher(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            RunMarked(row);
        }
        if (row.reported == nullptr) {
            EXPECT_EQ(failures.size(), 0) << row.name << ": " << AllSaid(failures);
            continue;
        }
        EXPECT_EQ(failures.size(), 1) << row.name << ": " << AllSaid(failures);
        if (failures.size() != 1) continue;
        const std::string said = failures.GetTestPartResult(0).message();
        // The call, the path, and this file as the place it came from.
        for (const char* part : {row.reported, row.path, "tests/platform/window_thread_strict_test.cpp:"})
            EXPECT_NE(said.find(part), std::string::npos) << row.name << ": " << part << " missing from: " << said;
    }
    ::close(g_openedBefore);
}

}  // namespace
