// Runs kept under a composed mission's name move to the first mission of that name opened: in one step
// under the mission's runs lock, never leaving them in two places, whether the move is interrupted
// (the window killed between the link and the unlink of the road without renameat2) or fails.
#include "files/named_runs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/run_store.h"
#include "platform/file_lock.h"
#include "tests/files/file_test_helpers.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;
using tavrin::platform::MoveTestHooks;

namespace {

constexpr const char* kRuns = "{\"versions\": [], \"runs\": [{\"number\": 1, \"duration\": 5, \"id\": \"a1\"}]}";

struct Folders {
    fs::path named, own, earlier;
    explicit Folders(const fs::path& root) : named(root / "named"), own(root / "own"), earlier(root / "earlier") {
        fs::create_directories(named);
        std::ofstream(named / "runs.json", std::ios::binary) << kRuns;
    }
    bool Adopt(const MoveTestHooks* hooks = nullptr) const {
        return AdoptNamedRuns(named.string(), own.string(), {earlier.string()}, hooks);
    }
};

nlink_t Links(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_nlink : 0;
}

}  // namespace

TEST(NamedRuns, MoveOnlyWhereNothingIsThereAndNeverFollowALink) {
    TempFolder folder("tavrin-named-runs");
    struct Case {
        const char* name;
        void (*prepare)(const Folders&);
        MoveTestHooks hooks;
        bool moved;
    };
    const Case kCases[] = {
        {"one step", [](const Folders&) {}, {}, true},
        {"the link road", [](const Folders&) {}, {true, nullptr, nullptr, 0}, true},
        {"the mission's own runs win",
         [](const Folders& f) {
             fs::create_directories(f.own);
             std::ofstream(f.own / "runs.json") << "{}";
         },
         {}, false},
        {"its runs under its earlier name win",
         [](const Folders& f) {
             fs::create_directories(f.earlier);
             std::ofstream(f.earlier / "runs.json") << "{}";
         },
         {}, false},
        // Only a runs file there is a history: the lock every write leaves, a copy kept aside, or a
        // stray file, block nothing.
        {"an earlier folder without a runs file",
         [](const Folders& f) {
             fs::create_directories(f.earlier);
             std::ofstream(f.earlier / "runs.json.lock") << "";
             std::ofstream(f.earlier / "runs.json.damaged") << "{";
             std::ofstream(f.earlier / "notes.txt") << "notes";
         },
         {}, true},
        {"an own folder without a runs file",
         [](const Folders& f) {
             fs::create_directories(f.own);
             std::ofstream(f.own / "runs.json.lock") << "";
             std::ofstream(f.own / "runs.json.damaged") << "{";
         },
         {}, true},
        {"a link is never followed",
         [](const Folders& f) {
             fs::rename(f.named / "runs.json", f.named / "real.json");
             fs::create_symlink(f.named / "real.json", f.named / "runs.json");
         },
         {}, false},
        {"a file of two names (a user's hard link) stays",
         [](const Folders& f) { fs::create_hard_link(f.named / "runs.json", f.named / "copy.json"); }, {}, false},
    };
    for (const Case& c : kCases) {
        const fs::path root = folder.path / c.name;
        const Folders f(root);
        c.prepare(f);
        const std::string before = ReadAll(f.named / "runs.json");
        const std::string ownBefore = ReadAll(f.own / "runs.json");
        EXPECT_EQ(f.Adopt(&c.hooks), c.moved) << c.name;
        if (c.moved) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(f.named / "runs.json"))) << c.name;
            EXPECT_EQ(ReadAll(f.own / "runs.json"), kRuns) << c.name;
            EXPECT_EQ(Links(f.own / "runs.json"), 1u) << c.name;
        } else {
            EXPECT_EQ(ReadAll(f.named / "runs.json"), before) << c.name;
            EXPECT_EQ(ReadAll(f.own / "runs.json"), ownBefore) << c.name;
        }
        EXPECT_FALSE(f.Adopt()) << c.name << ": nothing is taken twice";
    }
}

// A window writing the mission's runs meanwhile waits for the move, then reads the runs moved in: the
// move is made under their lock (taken here from the road without renameat2, between its steps).
TEST(NamedRuns, TheMoveHoldsTheMissionsRunsLock) {
    TempFolder folder("tavrin-named-runs-lock");
    const Folders f(folder.path);
    struct Seen { std::string runsFile; bool lockFree = true; bool runsThere = false; } seen;
    seen.runsFile = (f.own / "runs.json").string();
    MoveTestHooks hooks;
    hooks.linkRoad = true;
    hooks.user = &seen;
    hooks.betweenSteps = [](void* user) {
        Seen& s = *static_cast<Seen*>(user);
        tavrin::platform::FileLock other;
        std::string reason;
        s.lockFree = tavrin::platform::LockFileFor(s.runsFile, 0.0, other, reason);
        tavrin::platform::UnlockFile(other);
        s.runsThere = fs::exists(s.runsFile);
    };
    EXPECT_TRUE(f.Adopt(&hooks));
    EXPECT_FALSE(seen.lockFree) << "another window could have written the runs file mid-move";
    EXPECT_TRUE(seen.runsThere);
    EXPECT_EQ(ReadAll(f.own / "runs.json"), kRuns);
}

// Failed between its steps: the unlink of the named file fails (a folder that takes no removal). The
// link is undone: the runs stay under the name alone, for a later opening to take up whole.
TEST(NamedRuns, AFailedUnlinkLeavesNoSecondCopy) {
    TempFolder folder("tavrin-named-runs-unlink");
    const Folders f(folder.path);
    MoveTestHooks hooks;
    hooks.linkRoad = true;
    hooks.unlinkError = EACCES;
    EXPECT_FALSE(f.Adopt(&hooks));
    EXPECT_EQ(ReadAll(f.named / "runs.json"), kRuns);
    EXPECT_EQ(Links(f.named / "runs.json"), 1u) << "no second name left anywhere";
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.own / "runs.json")));
    EXPECT_TRUE(f.Adopt());
    EXPECT_EQ(ReadAll(f.own / "runs.json"), kRuns);
    EXPECT_FALSE(fs::exists(f.named / "runs.json"));
}

// Killed between its steps (a child process that ends there): the file has both names. Another
// mission of the name takes nothing; the mission the move was for finishes it at its next opening.
TEST(NamedRuns, AMoveKilledBetweenItsStepsIsFinishedByItsMissionOnly) {
    TempFolder folder("tavrin-named-runs-killed");
    const Folders f(folder.path);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        MoveTestHooks hooks;
        hooks.linkRoad = true;
        hooks.betweenSteps = [](void*) { ::_exit(0); };
        f.Adopt(&hooks);
        ::_exit(3);  // the hook never came
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the move did not stop between its steps";
    ASSERT_EQ(Links(f.named / "runs.json"), 2u);
    ASSERT_EQ(Links(f.own / "runs.json"), 2u);

    const fs::path second = folder.path / "second";
    EXPECT_FALSE(AdoptNamedRuns(f.named.string(), second.string(), {}));
    EXPECT_FALSE(fs::exists(second / "runs.json")) << "a second mission never takes a copy";
    EXPECT_TRUE(f.Adopt());
    EXPECT_FALSE(fs::exists(f.named / "runs.json"));
    EXPECT_EQ(ReadAll(f.own / "runs.json"), kRuns);
    EXPECT_EQ(Links(f.own / "runs.json"), 1u);
}

// The move could not take the lock when the mission opened (its lock file is a folder): nothing moved,
// and the window's own writes wait for the lock too. Once it can be had, the first write moves the
// runs kept under the name into the mission's folder and merges them with the window's own: none is
// left under the name for another mission, none stranded there by the mission's own file.
TEST(NamedRuns, RunsLeftUnderTheNameForWantOfTheLockMoveAtTheFirstWriteThatHoldsIt) {
    TempFolder folder("tavrin-named-runs-no-lock");
    const Folders f(folder.path);
    const fs::path lockPath = f.own / "runs.json.lock";
    fs::create_directories(lockPath);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(f.Adopt());
    RunStore store;
    ReadRunsInFolder(store, "k", f.own.string(), {});
    store.namedRunsFolder = f.named.string();
    BeginRun(store);
    store.currentRun.craft = "Own";
    store.currentRun.duration = 5;
    std::string message;
    EXPECT_FALSE(FinishRun(store, true, message));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[Files] The lock file \"" + lockPath.string() + "\" is not a regular file, so it was not used. "
                       "The runs kept under the mission's name stay in \"" + f.named.string() +
                       "\" until the lock can be taken."),
              std::string::npos)
        << log;
    EXPECT_EQ(ReadAll(f.named / "runs.json"), kRuns) << "nothing moved without the lock";
    EXPECT_FALSE(fs::exists(f.own / "runs.json"));

    fs::remove(lockPath);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(WriteRuns(store, message)) << message;
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(f.named / "runs.json")) << "the runs are no longer under the name";
    EXPECT_TRUE(store.namedRunsFolder.empty());
    RunStore back;
    ReadRunsInFolder(back, "k", f.own.string(), {});
    ASSERT_EQ(back.runs.size(), 2u);
    EXPECT_EQ(back.runs[0].identity, "a1") << "the run kept under the name";
    EXPECT_EQ(back.runs[1].craft, "Own");
}
