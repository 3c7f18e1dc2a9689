// One window on a mission whose runs are kept in a folder of the test's, driven by the frame loop's
// own calls, and histories of runs written as the program writes them, for the tests of the runs
// written beside the frame.
#pragma once
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "files/run_store.h"
#include "files/run_write_beside_frame.h"
#include "platform/atomic_file.h"
#include "platform/window_thread_mark.h"
#include "tests/app/no_keys.h"
#include "tests/platform/scoped_environment.h"
#include "workspace/core/ui_state.h"

namespace tavrin::app::testing {

// One window on a mission whose runs are kept in `folder`, its opening read taken in (with `inMemory`,
// as under developer capture: kept in memory only, `folder` unused). The runs are the engineer's: while
// the window lives, HOME is the folder that holds the runs folder, and the window's own code runs with
// the window's mark up, so that the strict mode watches its frames there.
struct RunsWindow {
    platform::testing::ScopedEnvironment home;
    std::unique_ptr<workspace::WorkspaceUiState> ui =
        std::make_unique<workspace::WorkspaceUiState>(workspace::MakeDefaultWorkspaceUiState());
    std::unique_ptr<MissionRuntime> mission = StartMission("earth-orbit");

    explicit RunsWindow(const std::string& folder, bool inMemory = false) {
        // Set only when it changes: a second window on the same runs changes nothing the first's threads read.
        const std::string holder = std::filesystem::path(folder).parent_path().string();
        const char* now = std::getenv("HOME");
        if (!inMemory && (now == nullptr || holder != now)) home.Set("HOME", holder);
        const platform::OwnCodeOnWindowThread mark;
        mission->ui = ui.get();
        OpenMissionRuns(*mission, inMemory, folder.c_str());
        TakeInMissionRunsRead(*mission, true);
    }
    // Frames as the workspace's loop makes them: the flight, then the runs.
    void Frames(int count, bool flying = true) {
        const platform::OwnCodeOnWindowThread mark;
        SetMissionPaused(*mission, !flying);
        for (int i = 0; i < count; ++i) {
            AdvanceMissionFrame(*mission, kNoKeys, 1.0 / 60.0);
            UpdateMissionRuns(*mission);
        }
    }
    // A flight, then the reset that finishes it (the frame's road: F, or the host's reset).
    std::string FlyAndReset() {
        Frames(10);
        const platform::OwnCodeOnWindowThread mark;
        const std::string identity = mission->runs.currentRun.identity;
        ResetMissionRun(*mission);
        UpdateMissionRuns(*mission);
        return identity;
    }
    std::string Shown() const { return ui->runHistoryFailed ? ui->runHistoryMessage : ""; }
};

// Holds the writes of one window just before each begins, until the test opens it. A write that came
// to it in the frame's own thread is noted and let through: waiting there would stop the test.
struct WriteGate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int reached = 0;
    bool reachedInFrame = false;
    const std::thread::id frame = std::this_thread::get_id();

    std::function<void()> Hook() {
        return [this] {
            std::unique_lock<std::mutex> hold(lock);
            reached += 1;
            changed.notify_all();
            if (std::this_thread::get_id() == frame) {
                reachedInFrame = true;
                return;
            }
            changed.wait(hold, [this] { return open; });
        };
    }
    void WaitUntilReached(int count) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return reached >= count || open; });
    }
    void Open() {
        std::lock_guard<std::mutex> hold(lock);
        open = true;
        changed.notify_all();
    }
};

// A history of runs, the i-th naming versions[i] (the file's only version is 1, the mission's sequence),
// written as the program writes it.
inline void WriteHistoryNaming(const std::string& folder, const std::vector<int32_t>& versions) {
    const size_t count = versions.size();
    const std::unique_ptr<MissionRuntime> mission = StartMission("earth-orbit");
    files::RunStore store;
    store.versions.push_back({1, mission->description->missionSequence});
    store.runs.resize(count);
    for (size_t i = 0; i < count; ++i) {
        files::RunRecord& run = store.runs[i];
        run.number = static_cast<int32_t>(i + 1);
        run.version = versions[i];
        run.status = files::RunStatus_Stopped;
        run.duration = 30.0;
        char identity[40];
        std::snprintf(identity, sizeof identity, "%032zx", i + 1);
        run.identity = identity;
    }
    std::filesystem::create_directories(folder);
    std::string reason;
    ASSERT_TRUE(platform::TryWriteFileAtomically(folder + "/runs.json", files::BuildRunsText(store), reason)) << reason;
}

// runs.json as a window opening it now reads it: its runs by identity, with their numbers.
inline std::map<std::string, int32_t> RunsInFile(const std::string& folder) {
    const files::RunsFileRead read = files::ReadRunsFileApart(folder);
    std::map<std::string, int32_t> numbers;
    for (const files::RunRecord& run : read.disk.runs) numbers[run.identity] = run.number;
    return numbers;
}

// How many of the store's runs name each version, by a walk: what RunStore::runsOfVersion is to hold.
inline std::map<int32_t, int32_t> WalkedRunsOfVersion(const files::RunStore& store) {
    std::map<int32_t, int32_t> counts;
    for (const files::RunRecord& run : store.runs)
        if (run.version >= 1 && run.version <= files::kMostRunNumber) counts[run.version] += 1;
    return counts;
}

// Takes in the write on its way alone, once it has landed (the next one due is sent, not waited
// for): what the window shows between two landings.
inline void LandTheWriteOnItsWay(RunsWindow& window) {
    ASSERT_TRUE(window.mission->runsWriter && window.mission->runsWriter->job);
    platform::JoinRead(*window.mission->runsWriter->job);
    LandMissionRunsWrites(*window.mission, false);
}

// A history of `count` runs flown with the mission's sequence.
inline void WriteHistory(const std::string& folder, size_t count) {
    WriteHistoryNaming(folder, std::vector<int32_t>(count, 1));
}

}  // namespace tavrin::app::testing
