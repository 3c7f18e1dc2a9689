// The real program, started on a home where saves killed mid-write left their temporary files in the
// program's own folders: the cache folder (where no save of this start writes, so only the start's
// sweep can clear it) and the settings folder. The stale ones go as the program starts, beside its
// frames; one another window's save is writing now (younger than a minute) and the files that are no
// temporaries stay. The program is then ended as the test ends.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/program_window.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/require_display.h"

namespace {

namespace fs = std::filesystem;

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
    const std::vector<std::string> texts = {"env", "-u", "XDG_CONFIG_HOME", "-u", "TAVRIN_SCENARIO",
                                            "-u", "TAVRIN_DEV_CAPTURE", "-u", "TAVRIN_DEV_SCREEN",
                                            "ASAN_OPTIONS=detect_leaks=0", "HOME=" + home,
                                            "XDG_CACHE_HOME=" + home + "/.cache", "LIBGL_ALWAYS_SOFTWARE=1",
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
