// The strict mode of the window's thread, on itself: a file call in the engineer's folders made while
// the program's mark is up fails the test, named with its call, its path and the code it came from;
// the same call without the mark, on another thread, or on the program's own files does not.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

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
         std::thread([] { g_openedBefore = ::open((g_home / "settings.ini").c_str(), O_RDWR); }).join();
         char byte;
         (void)::read(g_openedBefore, &byte, 1);
     },
     "called read", "settings.ini"},
    {"fsync of an fd opened by another thread", [] { (void)::fsync(g_openedBefore); }, "called fsync", "settings.ini"},
    {"the configuration folder outside HOME", [] { std::ifstream in(fs::path(std::getenv("XDG_CONFIG_HOME")) / "x"); },
     "called fopen", "config-elsewhere/x"},
    {"a path relative to a working folder in HOME",
     [] {
         const fs::path before = fs::current_path();
         {
             const TestCodeOnWindowThread test;
             fs::current_path(g_home);
         }
         { std::ifstream in("settings.ini"); }
         const TestCodeOnWindowThread test;
         fs::current_path(before);
     },
     "called fopen", "settings.ini"},
    {"another thread", [] { std::thread([] { std::ifstream in(g_home / "settings.ini"); }).join(); }, nullptr, ""},
    {"the test's own code inside a frame",
     [] {
         const TestCodeOnWindowThread test;
         std::ifstream in(g_home / "settings.ini");
     },
     nullptr, ""},
    {"a file outside the engineer's folders", [] { std::ifstream in("/proc/self/status"); }, nullptr, ""},
    {"the program's own data, beside it in HOME",
     [] {
         tavrin::platform::testing::ScopedEnvironment home;
         home.Set("HOME", TAVRIN_SOURCE_DIR);
         std::ifstream in(std::string(TAVRIN_SOURCE_DIR) + "/data/README.md");
     },
     nullptr, ""},
};

void RunMarked(const StrictCase& row) {
    const OwnCodeOnWindowThread mark;
    row.act();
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
        WriteText(g_home / "moved.txt", "m");
        WriteText(g_home / "doomed.txt", "d");
        ::testing::TestPartResultArray failures;
        {
            const ::testing::ScopedFakeTestPartResultReporter catcher(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            RunMarked(row);
        }
        if (row.reported == nullptr) {
            EXPECT_EQ(failures.size(), 0) << row.name << ": "
                                          << (failures.size() > 0 ? failures.GetTestPartResult(0).message() : "");
            continue;
        }
        std::string all;
        for (int i = 0; i < failures.size(); ++i) all += std::string(failures.GetTestPartResult(i).message()) + "\n";
        ASSERT_EQ(failures.size(), 1) << row.name << ": " << all;
        const std::string said = failures.GetTestPartResult(0).message();
        // The call, the path, and this file as the place it came from.
        for (const char* part : {row.reported, row.path, "tests/platform/window_thread_strict_test.cpp:"})
            EXPECT_NE(said.find(part), std::string::npos) << row.name << ": " << part << " missing from: " << said;
    }
    ::close(g_openedBefore);
}

}  // namespace
