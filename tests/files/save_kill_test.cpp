// Saving a scenario with its model while the process is killed at random points: whatever moment the
// kill lands on, the scenario and every model beside it are whole, and the temporary files the killed
// saves leave are gone after the next save there.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "files/scenario_file.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "platform/atomic_target.h"
#include "tests/files/file_test_helpers.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;
using tavrin::files::testing::CraftWithModel;
using tavrin::mission::ScenarioDescription;

namespace {

constexpr int kKills = 40;
constexpr uint32_t kTriangles = 1000;        // 50 kB: a kill often lands inside the copy
constexpr int kFirstSaveWaitMs = 120000;     // a generous bound, for a machine under full load

void WriteModel(const fs::path& path, float scale) {
    std::string bytes(84 + 50 * kTriangles, '\0');
    std::memcpy(&bytes[80], &kTriangles, 4);
    for (uint32_t t = 0; t < kTriangles; ++t) {
        const float data[12] = {0, 0, 1, 0, 0, 0, scale, 0, 0, 0, 2 * scale, static_cast<float>(t) * 1e-3f};
        std::memcpy(&bytes[84 + 50 * t], data, sizeof data);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A model file is whole when its size is what its triangle count says.
bool WholeStl(const std::string& bytes) {
    if (bytes.size() < 84) return false;
    uint32_t count = 0;
    std::memcpy(&count, &bytes[80], 4);
    return bytes.size() == 84 + 50ull * count;
}

// The child: saves the scenario again and again, each time with a model of new bytes, and reports
// each finished save with one byte on `report`. Never returns.
[[noreturn]] void SaveUntilKilled(const fs::path& source, const fs::path& scenario, int report, int round) {
    for (int i = 0;; ++i) {
        WriteModel(source, 1.0f + static_cast<float>(round) + static_cast<float>(i) * 1e-3f);
        char message[256];
        const bool saved = SaveScenario(CraftWithModel(source), scenario.c_str(), message, sizeof message);
        if (::write(report, saved ? "s" : "f", 1) != 1) ::_exit(2);
    }
}

std::vector<fs::path> TemporaryFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (tavrin::platform::IsAtomicTemporaryName(entry.path().filename().string())) found.push_back(entry.path());
    return found;
}

}  // namespace

TEST(SaveUnderKill, NoTornFileAndNoStaleTemporaryFile) {
    TempFolder folder("tavrin-save-kill");
    const fs::path source = folder.path / "ship.stl";
    const fs::path scenarios = folder.path / "Scenarios";
    const fs::path scenario = scenarios / "kill.json";
    fs::create_directories(scenarios);
    std::mt19937 random(20261214);  // fixed: the same kill points on every run
    int finishedSaves = 0;
    for (int round = 0; round < kKills; ++round) {
        int pipe[2];
        ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe[0]);
            SaveUntilKilled(source, scenario, pipe[1], round);
        }
        ::close(pipe[1]);
        // Wait for one finished save, then kill at a random point of the saves that follow.
        pollfd ready{pipe[0], POLLIN, 0};
        const bool started = ::poll(&ready, 1, kFirstSaveWaitMs) == 1;
        char byte = 0;
        const bool savedOnce = started && ::read(pipe[0], &byte, 1) == 1 && byte == 's';
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::fcntl(pipe[0], F_SETFL, O_NONBLOCK);
        char reports[4096];
        ssize_t n;
        while ((n = ::read(pipe[0], reports, sizeof reports)) > 0) finishedSaves += static_cast<int>(n);
        ::close(pipe[0]);
        ASSERT_TRUE(savedOnce) << "round " << round << ": the child never finished a save";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;

        // Whatever the kill interrupted, the scenario reads and flies a whole model.
        ScenarioDescription read;
        char message[256] = "";
        ASSERT_TRUE(ReadScenarioFile(scenario.c_str(), read, message, sizeof message)) << "round " << round << ": " << message;
        ASSERT_EQ(read.bodies.size(), 2u);
        EXPECT_GT(read.bodies[1].customModelExtent[1], 0.0f) << "round " << round;
        for (const auto& entry : fs::directory_iterator(scenarios / "models")) {
            const std::string name = entry.path().filename().string();
            if (tavrin::platform::IsAtomicTemporaryName(name)) continue;
            EXPECT_TRUE(WholeStl(ReadAll(entry.path()))) << "round " << round << ": torn model " << name;
        }
    }
    std::vector<fs::path> left = TemporaryFiles(scenarios), leftModels = TemporaryFiles(scenarios / "models");
    left.insert(left.end(), leftModels.begin(), leftModels.end());
    std::printf("[          ] %d kills, %d saves finished between them, %zu temporary files left by killed saves\n",
                kKills, finishedSaves + kKills, left.size());

    // The next save, once the leftovers are older than the safe age, clears both folders.
    const struct timespec old[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 2 * 60, 0}};
    for (const fs::path& path : left) ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    WriteModel(source, 0.5f);
    char message[256] = "";
    ASSERT_TRUE(SaveScenario(CraftWithModel(source), scenario.c_str(), message, sizeof message)) << message;
    EXPECT_TRUE(TemporaryFiles(scenarios).empty());
    EXPECT_TRUE(TemporaryFiles(scenarios / "models").empty());
}
