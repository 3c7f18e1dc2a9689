// Two windows of the same user share the settings file's recent list: each write first merges the
// list on disk, so neither window drops the other's new entry or its resume pointer ("State="), an
// entry newer on disk wins, and a removal in either window stays.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <imgui.h>

#include "files/whole_file.h"
#include "mission/scenario_description.h"
#include "platform/atomic_file.h"
#include "platform/atomic_target.h"
#include "platform/file_lock.h"
#include "screens/recent/recent_missions.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/lock_file_swaps.h"
#include "tests/platform/small_disk.h"
#include "tests/platform/still_lock_clock.h"
#include "tests/screens/recent_shared_of_test.h"
#include "ui/settings_file.h"

namespace fs = std::filesystem;
using namespace tavrin::screens;
using tavrin::screens::testing::kRecentShared;
using tavrin::platform::testing::kHangSeconds;
using tavrin::platform::testing::WaitUntil;

namespace {

// A template entry from "key@time" or "key@time:session" ("" and "-" give an empty list).
RecentMission Entry(const std::string& spec) {
    RecentMission entry;
    InitRecentMission(entry);
    const size_t at = spec.find('@'), colon = spec.find(':');
    std::snprintf(entry.key, sizeof entry.key, "%s", spec.substr(0, at).c_str());
    entry.time = std::stoll(spec.substr(at + 1, colon == std::string::npos ? std::string::npos : colon - at - 1));
    if (colon != std::string::npos)
        std::snprintf(entry.sessionPath, sizeof entry.sessionPath, "%s", spec.substr(colon + 1).c_str());
    return entry;
}

std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> items;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) items.push_back(item);
    return items;
}

void Fill(RecentMission* entries, int32_t& count, const std::string& list) {
    count = 0;
    for (const std::string& item : Split(list)) entries[count++] = Entry(item);
}

std::string Describe(const LauncherState& state) {
    std::string text;
    for (int32_t i = 0; i < state.entryCount; ++i) {
        const RecentMission& e = state.entries[i];
        if (i) text += ",";
        text += std::string(e.key[0] ? e.key : e.scenarioPath) + "@" + std::to_string(e.time);
        if (e.sessionPath[0]) text += std::string(":") + e.sessionPath;
    }
    return text;
}

TEST(RecentMerge, EachWindowsChangesAndTheNewerEntryWin) {
    struct Case {
        const char* name;
        const char* seen;      // the list as this window last read or wrote it
        const char* mine;      // this window's list now
        const char* disk;      // the file now
        bool frontIsCurrent;
        const char* merged;
    };
    const Case cases[] = {
        {"an entry added there comes in", "x@1", "x@1", "y@2,x@1", false, "y@2,x@1"},
        {"each window added one", "x@1", "z@3,x@1", "y@2,x@1", false, "z@3,y@2,x@1"},
        {"newer on disk wins", "x@1", "x@2", "x@3:/s/x", false, "x@3:/s/x"},
        {"newer here wins", "x@1", "x@3", "x@2:/s/x", false, "x@3"},
        {"a resume pointer set there is kept", "x@5,y@4", "y@6,x@5", "x@5:/s/x,y@4", false, "y@6,x@5:/s/x"},
        {"a tie keeps this window's", "x@1", "x@4:/s/mine", "x@4:/s/theirs", false, "x@4:/s/mine"},
        {"removed here stays removed", "y@2,x@1", "y@2", "y@2,x@1", false, "y@2"},
        {"removed there goes", "y@2,x@1", "y@2,x@1", "y@2", false, "y@2"},
        // The other window's change is newer than what this window removed: it comes back.
        {"removed here, changed there", "y@2,x@1", "y@2", "y@2,x@5:/s/x", false, "x@5:/s/x,y@2"},
        {"removed here, resume pointer set there", "y@2,x@1", "y@2", "y@2,x@1:/s/x", false, "y@2,x@1:/s/x"},
        {"removed there but changed here stays", "x@1", "x@4", "", false, "x@4"},
        {"a first file", "", "a@1", "b@2", false, "b@2,a@1"},
        {"the mission being flown stays first", "x@1", "a@3,x@1", "n@9,x@1", true, "a@3,n@9,x@1"},
        {"the mission being flown stays when pushed off there", "a@3", "a@3", "n@9", true, "a@3,n@9"},
        {"twelve at most, the oldest goes", "a@1,b@2,c@3,d@4,e@5,f@6,g@7,h@8,i@9,j@10,k@11",
         "l@12,a@1,b@2,c@3,d@4,e@5,f@6,g@7,h@8,i@9,j@10,k@11", "m@13,a@1,b@2,c@3,d@4,e@5,f@6,g@7,h@8,i@9,j@10,k@11",
         false, "m@13,l@12,k@11,j@10,i@9,h@8,g@7,f@6,e@5,d@4,c@3,b@2"},
    };
    for (const Case& c : cases) {
        auto state = std::make_unique<LauncherState>();
        auto disk = std::make_unique<LauncherState>();
        InitLauncherState(*state);
        InitLauncherState(*disk);
        Fill(state->onDisk, state->onDiskCount, c.seen);
        Fill(state->entries, state->entryCount, c.mine);
        Fill(disk->entries, disk->entryCount, c.disk);
        MergeRecentLists(*state, *disk, c.frontIsCurrent);
        EXPECT_EQ(Describe(*state), c.merged) << c.name;
        EXPECT_EQ(state->entries[state->entryCount < 12 ? state->entryCount : 11].key[0] == 0,
                  state->entryCount < 12)
            << c.name << ": the places after the list are cleared";
    }
}

TEST(RecentMerge, TheSectionIsReadFromAWholeFileAsTheLibraryReadsIt) {
    const std::string text =
        "[Window][Debug##Default]\nPos=60,60\n\n"
        "; a comment\r\n"
        "[TavrinLauncher][Recent]\r\nMission=1700000000|2|-\r\nFile=/m/a.json\r\nState=/s/a.json\r\n"
        "Mission=1690000000|0|earth-orbit\nMission=1|0|-\nName=no file: dropped\n\n"
        "[TavrinLauncher][Other]\nMission=5|0|other-section\n"
        "[Workspace][Layout]\nMission=6|0|not-ours\n";
    auto read = std::make_unique<LauncherState>();
    int32_t leftOut = -1;
    ASSERT_TRUE(ReadRecentFromSettingsText(text, *read, leftOut));
    EXPECT_EQ(Describe(*read), "/m/a.json@1700000000:/s/a.json,earth-orbit@1690000000");
    EXPECT_EQ(leftOut, 1) << "the entry that names no mission";

    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    auto library = std::make_unique<LauncherState>();
    InitLauncherState(*library);
    RegisterLauncherSettings(*library);
    ImGui::LoadIniSettingsFromMemory(text.data(), text.size());
    EXPECT_EQ(Describe(*library), Describe(*read)) << "the settings library reads the same list";
    UnregisterLauncherSettings();
    ImGui::DestroyContext(context);

    EXPECT_FALSE(ReadRecentFromSettingsText("[Window][Main]\nPos=1,1\n", *read, leftOut));
    EXPECT_EQ(read->entryCount, 0);
    EXPECT_EQ(leftOut, 0);
}

class RecentWindows : public ::testing::Test {
protected:
    void SetUp() override {
        UnregisterLauncherSettings();
        folder = fs::temp_directory_path() / ("tavrin-recent-windows-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        context = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        first = std::make_unique<LauncherState>();
        second = std::make_unique<LauncherState>();
    }
    void TearDown() override {
        UnregisterLauncherSettings();
        ImGui::DestroyContext(context);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // A window starting up: its list is read from the settings file.
    void Open(LauncherState& window, const std::string& path) {
        InitLauncherState(window);
        RegisterLauncherSettings(window);
        std::string problem;
        ASSERT_TRUE(tavrin::ui::LoadSettingsFile(path, problem, kRecentShared)) << problem;
    }
    // The window opens a scenario file (it becomes the mission being flown) and saves its state.
    void FlyMission(LauncherState& window, const char* scenario, const char* session) {
        RegisterLauncherSettings(window);
        tavrin::mission::ScenarioDescription description;
        tavrin::mission::InitScenarioDescription(description);
        NoteRecentMission(scenario, description);
        SetRecentState(session, 60.0);
    }
    void Write(LauncherState& window, const std::string& path) {
        RegisterLauncherSettings(window);
        std::string reason;
        ASSERT_TRUE(tavrin::ui::WriteSettingsFile(path, reason, kRecentShared)) << reason;
    }
    // The settings file as an earlier session left it, with the template entry "earth-orbit"; both
    // windows start up from it. Gives the file's path.
    std::string OpenBothOnATemplateEntry() {
        const std::string path = (folder / "tavrin_workspace.ini").string();
        {
            auto earlier = std::make_unique<LauncherState>();
            InitLauncherState(*earlier);
            AddRecentByKey(*earlier, "earth-orbit", 1000);
            RegisterLauncherSettings(*earlier);
            Write(*earlier, path);
        }
        Open(*first, path);
        Open(*second, path);
        return path;
    }
    std::string OnDisk(const std::string& path) {
        std::string text;
        tavrin::files::ReadWholeFile(path.c_str(), text);
        auto read = std::make_unique<LauncherState>();
        int32_t leftOut = 0;
        ReadRecentFromSettingsText(text, *read, leftOut);
        return Describe(*read);
    }
    fs::path folder;
    ImGuiContext* context = nullptr;
    std::unique_ptr<LauncherState> first, second;
};

std::string WithoutTimes(std::string list) {
    for (size_t at = list.find('@'); at != std::string::npos; at = list.find('@', at)) {
        const size_t end = list.find_first_of(",:", at);
        list.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }
    return list;
}

TEST_F(RecentWindows, TwoWindowsEachOpeningADifferentMissionKeepBoth) {
    const std::string path = OpenBothOnATemplateEntry();
    FlyMission(*first, "/m/first.json", "/s/first.session.json");
    Write(*first, path);
    FlyMission(*second, "/m/second.json", "/s/second.session.json");
    Write(*second, path);

    const std::string both = "/m/second.json:/s/second.session.json,/m/first.json:/s/first.session.json,earth-orbit";
    EXPECT_EQ(WithoutTimes(OnDisk(path)), both);
    EXPECT_EQ(WithoutTimes(Describe(*second)), both) << "the second window's launcher shows both";

    // The first window leaves its mission: the as-left record goes into its own entry, which stays
    // first in its list, and the second window's entry stays in the file.
    RegisterLauncherSettings(*first);
    AsLeftRecord left{};
    left.elapsedSeconds = 42;
    SetRecentAsLeft(left);
    Write(*first, path);
    EXPECT_STREQ(first->entries[0].scenarioPath, "/m/first.json");
    EXPECT_EQ(first->entries[0].asLeftValid, 1);
    EXPECT_EQ(WithoutTimes(Describe(*first)),
              "/m/first.json:/s/first.session.json,/m/second.json:/s/second.session.json,earth-orbit");
    EXPECT_EQ(OnDisk(path), Describe(*first));

    // The second window removes the template entry; the first window's next write does not bring it back.
    RemoveRecentMission(*second, 2);
    Write(*second, path);
    Write(*first, path);
    EXPECT_EQ(WithoutTimes(OnDisk(path)),
              "/m/first.json:/s/first.session.json,/m/second.json:/s/second.session.json");
}

TEST_F(RecentWindows, AReadOnlyFolderKeepsTheListInTheWindowAndSaysWhy) {
    tavrin::platform::testing::SmallDisk disk(folder / "disk");
    ASSERT_TRUE(disk.mounted) << disk.why;
    const std::string path = (disk.path / "tavrin_workspace.ini").string();
    Open(*first, path);
    ASSERT_TRUE(disk.MakeReadOnly());
    FlyMission(*first, "/m/first.json", "/s/first.session.json");
    std::string reason;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(tavrin::ui::WriteSettingsFile(path, reason, kRecentShared));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(reason, "The lock file \"" + path +
                          ".lock\" could not be made. The disk is read-only. The settings are not written without it, "
                          "so that no other window's save is lost.");
    EXPECT_EQ(log, "") << "the caller says it, once";
    EXPECT_EQ(Describe(*first).substr(0, 14), "/m/first.json@") << "the entry stays for a later write";
    EXPECT_FALSE(fs::exists(path));
}

// A save whose rename is refused leaves the file as it was, and what the window took in from it (the
// other window's mission) counts as the file's, not as this window's own: the other window then
// removes that mission, and this window's next save does not bring it back. Its own mission, which
// the refused save never wrote, is written then.
TEST_F(RecentWindows, AMissionAnotherWindowRemovesAfterAFailedSaveStaysGone) {
    const std::string path = OpenBothOnATemplateEntry();
    FlyMission(*second, "/m/second.json", "/s/second.session.json");
    Write(*second, path);

    FlyMission(*first, "/m/first.json", "/s/first.session.json");
    const std::string before = OnDisk(path);
    std::string reason;
    tavrin::platform::SetRenameObserver([](const std::string&) { return EPERM; });
    const bool saved = tavrin::ui::WriteSettingsFile(path, reason, kRecentShared);
    tavrin::platform::SetRenameObserver(nullptr);
    ASSERT_FALSE(saved);
    EXPECT_EQ(OnDisk(path), before) << "the refused save left the file as it was";
    EXPECT_EQ(WithoutTimes(Describe(*first)),
              "/m/first.json:/s/first.session.json,/m/second.json:/s/second.session.json,earth-orbit")
        << "the other window's mission was taken in";

    RegisterLauncherSettings(*second);
    RemoveRecentMission(*second, 0);
    Write(*second, path);
    ASSERT_EQ(WithoutTimes(OnDisk(path)), "earth-orbit");
    Write(*first, path);
    EXPECT_EQ(WithoutTimes(OnDisk(path)), "/m/first.json:/s/first.session.json,earth-orbit");
    EXPECT_EQ(WithoutTimes(Describe(*first)), "/m/first.json:/s/first.session.json,earth-orbit");
}

// A lock file that is a folder cannot be locked: a window's save then writes nothing and says so, so
// nothing is said saved that another window's save could drop. Its mission waits in its list; once the
// lock can be had, the other window's save and then its own keep both.
TEST_F(RecentWindows, WithoutTheLockAWindowsMissionWaitsAndIsWrittenOnceItCanBeHad) {
    const std::string path = OpenBothOnATemplateEntry();
    fs::remove(path + ".lock");  // the earlier write's, left in place as every lock file is
    fs::create_directory(path + ".lock");
    FlyMission(*first, "/m/first.json", "/s/first.session.json");
    std::string reason;
    EXPECT_FALSE(tavrin::ui::WriteSettingsFile(path, reason, kRecentShared));
    EXPECT_EQ(reason, "The lock file \"" + path +
                          ".lock\" is not a regular file, so it was not used. The settings are not written without "
                          "it, so that no other window's save is lost.");
    EXPECT_EQ(WithoutTimes(OnDisk(path)), "earth-orbit") << "nothing written";
    FlyMission(*second, "/m/second.json", "/s/second.session.json");
    EXPECT_FALSE(tavrin::ui::WriteSettingsFile(path, reason, kRecentShared));
    EXPECT_EQ(WithoutTimes(OnDisk(path)), "earth-orbit") << "nothing written";

    fs::remove(path + ".lock");
    Write(*second, path);
    Write(*first, path);
    EXPECT_EQ(WithoutTimes(OnDisk(path)),
              "/m/first.json:/s/first.session.json,/m/second.json:/s/second.session.json,earth-orbit");
}

// The descriptors of this process open on `path`. A file deleted since says so after its name, and is
// no longer counted.
int DescriptorsOpenOn(const std::string& path) {
    int count = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code ignored;
        if (fs::read_symlink(entry.path(), ignored) == path) count += 1;
    }
    return count;
}

// The third window's save as a window makes it under the lock: `text` as it read the file, with its
// own mission added.
void SaveAsAThirdWindow(const std::string& path, std::string text) {
    const std::string section = "[TavrinLauncher][Recent]\n";
    const size_t at = text.find(section);
    ASSERT_NE(at, std::string::npos) << text;
    text.insert(at + section.size(), "Mission=2000|0|\nFile=/m/third.json\n");
    std::string reason;
    EXPECT_NE(tavrin::platform::ReplaceFileAtomically(path, text, reason), tavrin::platform::AtomicWrite_Failed)
        << reason;
}

std::string ReadSettingsText(const std::string& path) {
    std::string text;
    EXPECT_EQ(tavrin::files::ReadWholeFile(path.c_str(), text), tavrin::files::WholeFileResult_Read);
    return text;
}

// A window holds the settings file's lock; meanwhile another program deletes the lock file (a tool
// that clears stray lock files) and a window's save comes. The save waits for the holder all the same,
// and writes once the holder's own save has landed: every window's mission is kept.
TEST_F(RecentWindows, ASaveWhileTheHoldersLockFileIsDeletedWaitsForTheHolder) {
    namespace platform = tavrin::platform;
    const std::string path = OpenBothOnATemplateEntry();
    // The save waits for the holder however long a loaded machine keeps the test from letting go.
    const platform::testing::StillLockClock still;
    platform::FileLock holder;
    std::string reason;
    ASSERT_TRUE(platform::LockFileFor(path, 0.0, holder, reason)) << reason;
    fs::remove(platform::LockPathFor(path));
    FlyMission(*first, "/m/first.json", "/s/first.session.json");
    std::atomic<bool> saved{false}, ended{false};
    std::string saveReason;
    std::thread save([&] {
        saved = tavrin::ui::WriteSettingsFile(path, saveReason, kRecentShared);
        ended = true;
    });
    EXPECT_FALSE(WaitUntil([&] { return ended.load(); }, 0.5)) << "the save wrote while another window held the lock";
    SaveAsAThirdWindow(path, ReadSettingsText(path));
    UnlockFile(holder);
    save.join();
    EXPECT_TRUE(saved) << saveReason;
    EXPECT_EQ(WithoutTimes(OnDisk(path)), "/m/first.json:/s/first.session.json,/m/third.json,earth-orbit");
}

// A window's save waits for the lock another window holds; meanwhile the lock file is deleted, a
// window of an earlier build (which locks the lock file alone) locks the new lock file there and saves
// its mission, and the first holder lets go. The waiting save then waits for the earlier build's
// window instead of writing under the deleted file's lock, and every window's mission is kept.
TEST_F(RecentWindows, ASaveWaitingWhileTheLockFileIsDeletedWaitsForTheWindowThatLockedTheNewOne) {
    namespace platform = tavrin::platform;
    const std::string path = OpenBothOnATemplateEntry();
    // The save waits for each holder however long a loaded machine keeps the test from letting go.
    const platform::testing::StillLockClock still;
    platform::FileLock holder;
    std::string reason;
    ASSERT_TRUE(platform::LockFileFor(path, 0.0, holder, reason)) << reason;
    FlyMission(*first, "/m/first.json", "/s/first.session.json");
    std::atomic<bool> saved{false}, ended{false};
    std::string saveReason;
    std::thread save([&] {
        saved = tavrin::ui::WriteSettingsFile(path, saveReason, kRecentShared);
        ended = true;
    });
    // The save has opened the file's folder, beside the holder, and waits for its lock.
    const std::string settingsFolder = fs::path(path).parent_path().string();
    EXPECT_TRUE(WaitUntil([&] { return DescriptorsOpenOn(settingsFolder) >= 2; }, kHangSeconds))
        << "the save never came for the lock";
    fs::remove(platform::LockPathFor(path));
    const int earlier = tavrin::platform::testing::LockAsAnEarlierBuild(path);
    EXPECT_GE(earlier, 0) << "an earlier build locks the new lock file";
    const std::string text = ReadSettingsText(path);
    UnlockFile(holder);
    EXPECT_FALSE(WaitUntil([&] { return ended.load(); }, 0.5)) << "the save wrote while another window held the lock";
    SaveAsAThirdWindow(path, text);
    if (earlier >= 0) ::close(earlier);
    save.join();
    EXPECT_TRUE(saved) << saveReason;
    EXPECT_EQ(WithoutTimes(OnDisk(path)), "/m/first.json:/s/first.session.json,/m/third.json,earth-orbit");
}

}  // namespace

namespace {

// How often the text names the mission at all of `spellings` (one per "Mission=" or "Recent=" entry).
int CountLines(const std::string& text, const std::vector<std::string>& spellings) {
    int count = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        for (const std::string& spelling : spellings) count += line == spelling ? 1 : 0;
    return count;
}

// A Recent section names one mission twice, with nine other missions: the file spelled two ways, a
// template at two times, and the older one-line form beside the current one. Through three starts of
// a window with three saves each, the file holds the mission once, its newest copy, and all nine others.
TEST_F(RecentWindows, AMissionNamedTwiceIsFoldedAndCrowdsOutNoOther) {
    struct Row {
        const char* name;
        const char* copies;                  // the two entries naming one mission
        std::vector<std::string> spellings;  // the lines by which the file names it
        const char* newest;                  // the line of the copy kept
    };
    const Row kRows[] = {
        {"one file spelled two ways", "Mission=3000|1|-\nFile=/m/alpha.json\nMission=2000|1|-\nFile=/m/./alpha.json\n",
         {"File=/m/alpha.json", "File=/m/./alpha.json", "File=/m//alpha.json"}, "Mission=3000|1|-\nFile=/m/"},
        {"one template at two times", "Mission=2000|1|earth-orbit\nMission=3000|1|earth-orbit\n",
         {"Mission=2000|1|earth-orbit", "Mission=3000|1|earth-orbit", "Recent=earth-orbit:2000",
          "Recent=earth-orbit:3000"},
         "Mission=3000|1|earth-orbit\n"},
        {"the older form beside the current one", "Recent=earth-orbit:2000\nMission=3000|1|earth-orbit\n",
         {"Mission=2000|1|earth-orbit", "Mission=3000|1|earth-orbit", "Mission=2000|0|earth-orbit",
          "Recent=earth-orbit:2000", "Recent=earth-orbit:3000"},
         "Mission=3000|1|earth-orbit\n"},
    };
    const std::string path = (folder / "tavrin_workspace.ini").string();
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        std::string section = std::string("[") + kRecentSettingsType + "][Recent]\n" + row.copies;
        std::vector<std::string> others;
        for (int i = 1; i <= 9; ++i) {
            others.push_back("File=/m/other" + std::to_string(i) + ".json");
            section += "Mission=" + std::to_string(1000 + i) + "|1|-\n" + others.back() + "\n";
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << section << "\n";
        std::string counts;
        for (int start = 1; start <= 3; ++start) {
            auto window = std::make_unique<LauncherState>();
            ASSERT_NO_FATAL_FAILURE(Open(*window, path));
            for (int save = 1; save <= 3; ++save) {
                ASSERT_NO_FATAL_FAILURE(Write(*window, path));
                std::string text;
                ASSERT_EQ(tavrin::files::ReadWholeFile(path.c_str(), text), tavrin::files::WholeFileResult_Read);
                int othersKept = 0;
                for (const std::string& other : others) othersKept += CountLines(text, {other}) == 1 ? 1 : 0;
                const int copies = CountLines(text, row.spellings);
                counts += " " + std::to_string(copies) + "/" + std::to_string(othersKept);
                EXPECT_EQ(copies, 1) << "start " << start << ", save " << save << ":" << counts << "\n" << text;
                EXPECT_EQ(othersKept, 9) << "start " << start << ", save " << save << ":" << counts;
                EXPECT_NE(text.find(row.newest), std::string::npos) << "the newest copy kept\n" << text;
            }
            EXPECT_EQ(window->entryCount, 10) << Describe(*window);
        }
        std::printf("[ copies/others ] %s:%s\n", row.name, counts.c_str());
    }
}

// A mission named twice keeps its newest copy, and what an older copy holds that the newest lacks: its
// saved state (CONTINUE) with the time that state holds, its report, where it was left. Read by the
// library at start-up and by the merge before a write alike, and written back whole.
TEST_F(RecentWindows, AMissionNamedTwiceKeepsTheNewestCopyWithWhatAnOlderCopyHeld) {
    const char* const kLeft = "AsLeft=1|2460000.50000000|120.000|1|0|0.000000|0|0.0000|0.0000";
    struct Row {
        const char* name;
        std::string copies;                 // the copies of mission /m/a.json, as the section holds them
        std::vector<std::string> kept;      // lines the one entry left must hold
        std::vector<std::string> dropped;   // lines it must not
    };
    const Row kRows[] = {
        {"the older copy holds the state and the report",
         "Mission=3000|1|-\nFile=/m/a.json\nMission=2000|1|-\nFile=/m/a.json\nReport=/r/a.html\nState=/s/a.tvs\n",
         {"Mission=3000|1|-", "Report=/r/a.html", "State=/s/a.tvs"}, {"Mission=2000|1|-"}},
        {"the older copy listed first",
         "Mission=2000|1|-\nFile=/m/a.json\nState=/s/a.tvs\nMission=3000|1|-\nFile=/m/./a.json\nReport=/r/b.html\n",
         {"Mission=3000|1|-", "Report=/r/b.html", "State=/s/a.tvs"}, {"Mission=2000|1|-"}},
        {"the newest copy's own state and report stay",
         "Mission=3000|1|-\nFile=/m/a.json\nReport=/r/new.html\nState=/s/new.tvs\n"
         "Mission=2000|1|-\nFile=/m/a.json\nReport=/r/old.html\nState=/s/old.tvs\n",
         {"Report=/r/new.html", "State=/s/new.tvs"}, {"Report=/r/old.html", "State=/s/old.tvs"}},
        {"of two older copies the newer's state, the oldest's report",
         "Mission=3000|1|-\nFile=/m/a.json\nMission=1000|1|-\nFile=/m/a.json\nReport=/r/1.html\nState=/s/1.tvs\n"
         "Mission=2000|1|-\nFile=/m/a.json\nState=/s/2.tvs\n",
         {"Mission=3000|1|-", "Report=/r/1.html", "State=/s/2.tvs"}, {"State=/s/1.tvs"}},
        {"the state's time and where it was left come with the state",
         "Mission=3000|1|-\nFile=/m/a.json\nMission=2000|1|-\nFile=/m/a.json\nState=/s/a.tvs\n" +
             std::string(kLeft) + "|95.500\n",
         {"Mission=3000|1|-", "State=/s/a.tvs", std::string(kLeft) + "|95.500"}, {}},
    };
    const std::string path = (folder / "tavrin_workspace.ini").string();
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::string section = std::string("[") + kRecentSettingsType + "][Recent]\n" + row.copies +
                                    "Mission=1500|1|-\nFile=/m/other.json\nState=/s/other.tvs\n\n";
        // Read whole, as the merge before a write reads the file.
        auto read = std::make_unique<LauncherState>();
        int32_t leftOut = 0;
        ASSERT_TRUE(ReadRecentFromSettingsText(section, *read, leftOut));
        EXPECT_EQ(leftOut, 0);
        ASSERT_EQ(read->entryCount, 2) << Describe(*read);
        EXPECT_EQ(read->entries[0].time, 3000);
        // Read by the library at start-up, then written: one entry of the mission, whole.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << section;
        auto window = std::make_unique<LauncherState>();
        ASSERT_NO_FATAL_FAILURE(Open(*window, path));
        EXPECT_EQ(window->entryCount, 2) << Describe(*window);
        ASSERT_NO_FATAL_FAILURE(Write(*window, path));
        std::string text;
        ASSERT_EQ(tavrin::files::ReadWholeFile(path.c_str(), text), tavrin::files::WholeFileResult_Read);
        EXPECT_EQ(CountLines(text, {"File=/m/a.json", "File=/m/./a.json"}), 1) << text;
        for (const std::string& line : row.kept) EXPECT_EQ(CountLines(text, {line}), 1) << line << "\n" << text;
        for (const std::string& line : row.dropped) EXPECT_EQ(CountLines(text, {line}), 0) << line << "\n" << text;
        EXPECT_EQ(CountLines(text, {"State=/s/other.tvs"}), 1) << "the other mission's state\n" << text;
    }
}

}  // namespace
