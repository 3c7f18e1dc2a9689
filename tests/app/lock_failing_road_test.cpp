// A lock that never comes, on the program's road: flock answering ENOLCK for good (a home folder on a
// network file system whose lock service is down), or no descriptor left for the lock's opens (EMFILE).
// A settings save, entering a mission (its recent entry saved, its runs opened, a run flown and
// written), leaving it and closing the window each stand the window still for the lock no longer than
// one call's passing failures (two for the save at exit), read on the lock's own clock, which the test
// steps (so a loaded machine changes nothing), and each failure is said with its reason. The faults are
// put in at the lock's own calls (SetLockCallObserver).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>

#include "app/mission_leave.h"
#include "platform/file_error_reason.h"
#include "platform/file_lock.h"
#include "tests/app/runs_window_fixture.h"
#include "tests/app/settings_road_fixture.h"

namespace {

using namespace tavrin;
using namespace tavrin::app;
using namespace tavrin::app::testing;

// The calls that fail, and how, for good.
platform::LockCall g_failing[2];
int g_error = 0;
int FailForGood(platform::LockCall call, const std::string&) {
    return call == g_failing[0] || call == g_failing[1] ? g_error : 0;
}

struct FailingForGood {
    FailingForGood(platform::LockCall first, platform::LockCall second, int error) {
        g_failing[0] = first;
        g_failing[1] = second;
        g_error = error;
        platform::SetLockCallObserver(FailForGood);
    }
    ~FailingForGood() { platform::SetLockCallObserver(nullptr); }
};

// The lock's clock for a test: each step between tries moves it on and sleeps for none, so what the
// lock spent in a frame is read on it, whatever the machine's load. The steps taken on the window's own
// thread are kept apart: only they stand the window still (a write beside the frame waits on its own).
std::atomic<double> g_lockSeconds{0.0};
std::atomic<double> g_windowLockSeconds{0.0};
std::thread::id g_lockWindowThread;
double LockClockNow() { return g_lockSeconds.load(); }
void LockClockStep(double seconds) {
    g_lockSeconds = g_lockSeconds.load() + seconds;
    if (std::this_thread::get_id() == g_lockWindowThread) g_windowLockSeconds = g_windowLockSeconds.load() + seconds;
}
struct LockOnTheTestsClock {
    LockOnTheTestsClock() {
        g_lockWindowThread = std::this_thread::get_id();
        platform::SetLockClock({LockClockNow, LockClockStep});
    }
    ~LockOnTheTestsClock() { platform::SetLockClock({}); }
};

TEST_F(SettingsFileRoad, ALockThatNeverComesStandsTheWindowStillForNoMoreThanAMomentAndIsSaid) {
    struct Case {
        const char* name;
        platform::LockCall first, second;
        int error;
        std::string said;  // after "The folder <folder>"
    };
    // The folder is named with an escape sequence and C1 controls (U+0085; U+009B, the one-byte start of
    // a terminal command): every sentence names it with each control as its escape, never raw.
    const fs::path odd = folder / "ctl\x1b[31mRED\xC2\x85x\xC2\x9B";
    fs::create_directories(odd);
    Watch(odd / "tavrin_workspace.ini");
    const std::string shown = "\"" + folder.string() + "/ctl\\u001b[31mRED\\u0085x\\u009b";
    const Case cases[] = {
        {"flock answering ENOLCK for good", platform::LockCall_FlockFolder, platform::LockCall_FlockFile, ENOLCK,
         " could not be locked. " + platform::FileErrorReason(ENOLCK)},
        {"no descriptor for the lock's opens", platform::LockCall_OpenFolder, platform::LockCall_OpenFile, EMFILE,
         " could not be opened to lock it. " + platform::FileErrorReason(EMFILE)},
    };
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary) << kEngineersFile;
        ui::UseSettingsFile(path.string(), kRoadShared);
        Frames(3);
        FramesUntilSaved();
        const std::string kept = ReadAll(path);  // with the new window's place, saved while the lock could be had
        const std::string runs = (odd / "runs").string();
        fs::create_directories(runs);
        // The longest a part's frame stood still for the lock, read on the lock's clock: what its calls on
        // the window's thread spent (the work and the frame after it), whatever the machine's load.
        const auto longestFrame = [&](int frames, const std::function<void()>& work) {
            double longest = 0;
            for (int i = 0; i < frames; ++i) {
                const double before = g_windowLockSeconds.load();
                work();
                Frames(1);
                longest = std::max(longest, g_windowLockSeconds.load() - before);
            }
            return longest;
        };
        ::testing::internal::CaptureStderr();
        double save = 0, entering = 0, leaving = 0, closing = 0;
        MissionLeaving leave;
        {
            const LockOnTheTestsClock clock;
            const FailingForGood failing(c.first, c.second, c.error);
            // A change of the layout, its save due at the next frame.
            save = longestFrame(3, [] { ImGui::MarkIniSettingsDirty(); });
            // Entering a mission: its runs opened (read beside the frame; the scene's building, which
            // takes no lock, is left out of the frames measured), its recent entry saved at the next
            // frame, a run flown and finished, its write beside the frame failing.
            const std::unique_ptr<RunsWindow> window = std::make_unique<RunsWindow>(runs);
            entering = longestFrame(1, [&] { screens::AddRecentByKey(*launcher, "lunar-transfer", 3000); });
            entering = std::max(entering, longestFrame(12, [&] { window->Frames(1); }));
            entering = std::max(entering, longestFrame(1, [&] { window->FlyAndReset(); }));
            // Leaving it, frame by frame as the loop leaves, until the write's failure is asked about.
            BeginLeavingMission(*window->mission, leave);
            leaving = longestFrame(1, [] {});
            for (int frame = 0; frame < 10000 && leave.stage == MissionLeave_Writing; ++frame)
                leaving = std::max(leaving, longestFrame(1, [&] { StepLeavingMission(*window->mission, leave); }));
            // Closing the window: the save at exit, with whatever it finishes of a save beside the frame
            // (the window waits for that one too).
            const double before = g_lockSeconds.load();
            ui::SaveSettingsFileNow();
            closing = g_lockSeconds.load() - before;
        }
        const std::string log = ::testing::internal::GetCapturedStderr();
        std::printf("[ %s ] the window stood still for the lock %.3f s in a frame of a settings save, %.3f s "
                    "entering a mission, %.3f s leaving it, %.3f s closing\n",
                    c.name, save, entering, leaving, closing);
        // A frame makes at most one lock call of its own, and the save at exit two (the one it finishes and
        // its own); each gives up after its passing failures.
        for (const double seconds : {save, entering, leaving})
            EXPECT_LE(seconds, platform::kPassingLockFailureSeconds + 1e-9) << c.name;
        EXPECT_LE(closing, 2 * platform::kPassingLockFailureSeconds + 1e-9) << c.name;
        EXPECT_GT(g_lockSeconds.load(), 0.0) << c.name << ": the lock's clock was never read";
        const std::string settingsFolder = "The folder " + shown + "\"" + c.said;
        EXPECT_NE(log.find("[Tavrin] The settings file " + shown + "/tavrin_workspace.ini\"" +
                           " could not be written; the previous one is kept. " + settingsFolder),
                  std::string::npos)
            << c.name << "\n" << log;
        EXPECT_EQ(leave.stage, MissionLeave_Failed) << c.name;
        EXPECT_NE(leave.why.find("The folder " + shown + "/runs\"" + c.said), std::string::npos)
            << c.name << ": " << leave.why;
        EXPECT_NE(log.find("[RealWorld] Could not write the mission's runs to " + shown + "/runs\": without the lock on "
                           "its runs file another window's runs could be lost. The folder " + shown + "/runs\"" +
                           c.said),
                  std::string::npos)
            << c.name << "\n" << log;
        for (const char* raw : {"\x1b", "\xC2\x85", "\xC2\x9B"}) {
            EXPECT_EQ(log.find(raw), std::string::npos) << c.name << ": raw in the log\n" << log;
            EXPECT_EQ(leave.why.find(raw), std::string::npos) << c.name << ": raw in the sentence: " << leave.why;
        }
        EXPECT_EQ(ReadAll(path), kept) << c.name << ": written without the lock";
        EXPECT_FALSE(fs::exists(fs::path(runs) / "runs.json")) << c.name << ": written without the lock";
        fs::remove_all(runs);
    }
}

// Another window holds the settings file's lock: a save from the frame waits for it no longer than a
// few milliseconds of the lock's clock in any frame, is tried again at each frame meanwhile, says
// nothing, and lands once the lock is let go.
TEST_F(SettingsFileRoad, ASaveWhileAnotherWindowHoldsTheLockIsTriedAgainEachFrameAndLands) {
    std::ofstream(path, std::ios::binary) << kEngineersFile;
    ui::UseSettingsFile(path.string(), kRoadShared);
    Frames(3);
    FramesUntilSaved();  // the other window takes the lock between this one's saves
    platform::FileLock other;
    std::string reason;
    ASSERT_TRUE(platform::LockFileFor(path.string(), 0.0, other, reason)) << reason;
    ::testing::internal::CaptureStderr();
    g_road.renames = 0;
    screens::AddRecentByKey(*launcher, "lunar-transfer", 3000);
    ImGui::MarkIniSettingsDirty();
    double longest = 0, longestWait = 0;
    int framesTried = 0;
    {
        const LockOnTheTestsClock clock;
        for (int i = 0; i < 20; ++i) {
            const double before = g_lockSeconds.load();
            Frames(1);
            ui::WaitForSettingsSaveBesideFrame();  // its try beside the frame is this frame's
            longest = std::max(longest, static_cast<double>(ImGui::GetIO().DeltaTime));
            longestWait = std::max(longestWait, g_lockSeconds.load() - before);
            framesTried += g_lockSeconds.load() > before ? 1 : 0;
        }
    }
    std::printf("[ another window holds the settings lock ] tried at %d frames of 20, at most %.4f s of the lock's "
                "clock in a frame\n",
                framesTried, longestWait);
    EXPECT_EQ(framesTried, 20) << "the save was not tried again at each frame";
    EXPECT_LE(longestWait, 0.005) << "a frame waited longer than a few milliseconds for the lock";
    EXPECT_EQ(g_road.renames, 0) << "written beside the window that holds the lock";
    platform::UnlockFile(other);
    FramesUntilSaved();
    const std::string log = ::testing::internal::GetCapturedStderr();
    std::printf("[ another window holds the settings lock ] the longest frame meanwhile %.3f s\n", longest);
    EXPECT_LT(longest, 1.0);
    EXPECT_EQ(g_road.renames, 1) << "the save waited for is made once the lock is let go";
    EXPECT_NE(ReadAll(path).find("\nMission=3000|0|lunar-transfer\n"), std::string::npos) << ReadAll(path);
    EXPECT_EQ(log.find("could not be written"), std::string::npos) << log;
}

}  // namespace
