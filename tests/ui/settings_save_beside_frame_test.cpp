// A settings save the frame asks for does its disk work beside the frame: the frame that asks returns
// while the save's flush is held by the test (on the real save's road, at the file layer's seam), the
// frames go on meanwhile, and the file changes only once the flush lets go. The shared sections are
// merged on the window's thread with the lock let go, so a frame that lasts keeps no other window's save
// out; the save takes the lock again for its write, which it keeps until its rename, and merges anew
// what another window wrote meanwhile. A save still on its way when the window closes is finished by
// the save at exit; the window's end waits for the disk only so long, and the program ends whatever its
// save is doing. No window is drawn: the frames are the library's own.
#include "ui/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <imgui.h>

#include "platform/atomic_file.h"
#include "platform/atomic_target.h"
#include "platform/child_process.h"
#include "platform/file_lock.h"
#include "tests/platform/another_user.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"
#include "tests/ui/read_back.h"
#include "tests/ui/settings_handler_of_test.h"
#include "tests/ui/settings_save_of_test.h"
#include "ui/settings_save.h"

namespace fs = std::filesystem;
using namespace tavrin::ui;
using tavrin::ui::testing::ReadAll;

namespace {

// A section of the test's own: "[TavrinTest][Data]" with one "Value=" line, this window's own, then the
// "Line=" lines every window shares, which the merge (TakeIn below) takes in from the file.
int g_savedValue = 0;
std::set<std::string> g_lines;
void* OpenSavedSection(ImGuiContext*, ImGuiSettingsHandler*, const char*) { return &g_savedValue; }
void ReadSavedLine(ImGuiContext*, ImGuiSettingsHandler*, void*, const char* line) {
    std::sscanf(line, "Value=%d", &g_savedValue);
}
void WriteSavedSection(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    out->appendf("[%s][Data]\nValue=%d\n", handler->TypeName, g_savedValue);
    for (const std::string& line : g_lines) out->appendf("Line=%s\n", line.c_str());
    out->append("\n");
}

// A copy of the window, in a process of its own that the test runs to end while its save is on its way
// (RunCopy below): the test's row it plays and the folder of its file are in its environment. What it
// holds, it holds for good (the program ends however long the disk would take).
constexpr const char* kCopyRowVariable = "TAVRIN_TEST_SETTINGS_SAVE_COPY_ROW";
constexpr const char* kCopyFolderVariable = "TAVRIN_TEST_SETTINGS_SAVE_COPY_FOLDER";
int CopyRow() {
    const char* row = std::getenv(kCopyRowVariable);
    return row != nullptr ? std::atoi(row) : -1;
}
bool g_heldForGood = false;
void HoldForGood() {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// The watched file's flushes, held while `g_holdFlush` is set (for a minute at most, so a frame that
// waited for its flush would end the wait and be seen), and its renames, counted.
std::string g_savedWatched;
std::atomic<bool> g_holdFlush{false}, g_flushGaveUp{false};
std::atomic<int> g_flushes{0}, g_renames{0};
int HoldTheFlush(const std::string& target, int error) {
    if (target != g_savedWatched) return error;
    if (g_heldForGood && g_holdFlush.load()) {
        g_flushes += 1;
        HoldForGood();
    }
    tavrin::ui::testing::CountAndHoldTheFlush(g_flushes, g_holdFlush, g_flushGaveUp);
    return error;
}

// The opening of the watched file's lock file, held while `g_holdLockOpen` is set (as a lock file on a
// network folder that is slow to open), for a minute at most; counted.
std::atomic<bool> g_holdLockOpen{false};
std::atomic<int> g_lockOpens{0};
int HoldTheLockOpen(tavrin::platform::LockCall call, const std::string& lockPath) {
    if (call != tavrin::platform::LockCall_OpenFile || lockPath != g_savedWatched + ".lock") return 0;
    g_lockOpens += 1;
    if (g_heldForGood && g_holdLockOpen.load()) HoldForGood();
    std::atomic<bool> gaveUp{false};
    std::atomic<int> opens{0};
    tavrin::ui::testing::CountAndHoldTheFlush(opens, g_holdLockOpen, gaveUp);
    return 0;
}
int CountTheRename(const std::string& target) {
    if (target == g_savedWatched) g_renames += 1;
    return 0;
}

// The shared sections' callbacks, as the program's: where they ran, and whether the settings lock was
// held by another holder (the save) while they did (a try of it with no wait from here fails).
std::thread::id g_windowThread;
int g_takenIn = 0, g_takenInElsewhere = 0, g_takenInUnlocked = 0;
std::string g_savedNoted;
bool LockHeldByTheSave() {
    tavrin::platform::FileLock probe;
    std::string reason;
    const bool taken = tavrin::platform::LockFileFor(g_savedWatched, 0.0, probe, reason);
    tavrin::platform::UnlockFile(probe);
    return !taken && probe.keptByAnother;
}
// Another window's save meanwhile, when set: made from the merge itself, as a window that saves while
// this one's frame merges; its text is the file's with `g_otherLine` added.
std::string g_otherLine;
int g_otherSaves = 0;
void OtherWindowSaves();
bool TakeIn(std::string_view disk, std::string&) {
    g_takenIn += 1;
    if (std::this_thread::get_id() != g_windowThread) g_takenInElsewhere += 1;
    if (!LockHeldByTheSave()) g_takenInUnlocked += 1;
    std::istringstream lines{std::string(disk)};
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Line=", 0) == 0) g_lines.insert(line.substr(5));
    if (!g_otherLine.empty()) OtherWindowSaves();
    return true;
}
void NoteSavedOnDisk(std::string_view text) { g_savedNoted.assign(text); }
constexpr SharedSettings kShared{TakeIn, NoteSavedOnDisk, nullptr};

struct SaveRoad {
    fs::path folder, path;
    ImGuiContext* context = nullptr;
    SaveRoad() {
        const char* copyFolder = std::getenv(kCopyFolderVariable);  // a copy works on the test's folder
        const std::string own = "tavrin-settings-save-beside-" + std::to_string(::getpid());
        folder = copyFolder != nullptr ? fs::path(copyFolder) : fs::temp_directory_path() / own;
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = folder / "tavrin_workspace.ini";
        g_savedWatched = path.string();
        g_holdFlush = g_flushGaveUp = false;
        g_flushes = g_renames = 0;
        g_windowThread = std::this_thread::get_id();
        g_takenIn = g_takenInElsewhere = g_takenInUnlocked = 0;
        g_savedNoted.clear();
        g_lines.clear();
        g_otherLine.clear();
        g_otherSaves = 0;
        g_holdLockOpen = false;
        g_lockOpens = 0;
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {640.0f, 480.0f};
        io.DeltaTime = 0.25f;
        io.IniSavingRate = 1e9f;  // only the saves the test asks for
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        tavrin::ui::testing::AddSettingsHandlerOfTest("TavrinTest", OpenSavedSection, ReadSavedLine, WriteSavedSection);
        tavrin::platform::SetFileSyncObserver(HoldTheFlush);
        tavrin::platform::SetRenameObserver(CountTheRename);
        tavrin::platform::SetLockCallObserver(HoldTheLockOpen);
        std::ofstream(path, std::ios::binary) << "[TavrinTest][Data]\nValue=1\n\n";
        UseSettingsFile(path.string(), kShared);
    }
    ~SaveRoad() {
        g_holdFlush = g_holdLockOpen = false;
        UseSettingsFile("");  // a save still on its way lands first
        SetExitSaveSeconds(0);
        tavrin::platform::SetFileSyncObserver(nullptr);
        tavrin::platform::SetRenameObserver(nullptr);
        tavrin::platform::SetLockCallObserver(nullptr);
        ImGui::DestroyContext(context);
        fs::remove_all(folder);
    }
    // One frame; with `ask`, the library asks for a save in it.
    static void Frame(bool ask = false) {
        ImGui::NewFrame();
        if (ask) ImGui::GetIO().WantSaveIniSettings = true;
        SaveSettingsFileIfDue();
        ImGui::EndFrame();
    }
    // Frames until the save on its way has landed and been taken in, each after the save's step beside
    // the frame was waited for; true once it has.
    static bool FramesUntilSaved() {
        for (int frame = 0; frame < 16 && SettingsSaveOnItsWay(); ++frame) {
            WaitForSettingsSaveBesideFrame();
            Frame();
        }
        return !SettingsSaveOnItsWay();
    }
    // Frames, with no wait between them, until the save's flush has been reached, for at most kHangSeconds
    // on the wall; the frames run meanwhile.
    static int FramesUntilTheFlush() {
        int frames = 0;
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration<double>(tavrin::platform::testing::kHangSeconds);
        while (g_flushes.load() == 0 && std::chrono::steady_clock::now() < until) {
            Frame();
            frames += 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return frames;
    }
    // What the folder holds besides the file and its lock file (a temporary file left behind).
    std::string LeftBehind() const {
        std::string names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name != "tavrin_workspace.ini" && name != "tavrin_workspace.ini.lock") names += name + " ";
        }
        return names;
    }
};

// Another window's save, as its own process makes it: the lock with no wait (it is free unless this
// window's save holds it now), the file read, a line of its own added, written through a temporary file.
void OtherWindowSaves() {
    const tavrin::platform::ScopedFileLock lock(g_savedWatched, 0.0);
    ASSERT_TRUE(lock.held) << "another window's save was kept out: " << lock.reason;
    g_otherSaves += 1;
    const std::string text =
        ReadAll(g_savedWatched) + "[TavrinOther][Data]\nLine=" + g_otherLine + std::to_string(g_otherSaves) + "\n\n";
    std::string reason;
    ASSERT_TRUE(tavrin::platform::TryWriteFileAtomically(g_savedWatched, text, reason)) << reason;
}

// Runs this test again as the copy `row` of the window on `road`'s folder, in a process of its own
// started afresh: no thread nor state of the tests before it, as a fork would keep (a GL driver's exit
// handler joins threads a fork has not). Its body plays the copy (CopyRow) and ends the process there.
// How it ended; within a minute at most, or it is ended (`timedOut`).
tavrin::platform::ChildProcessResult RunCopy(const SaveRoad& road, int row) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const char* args[] = {self.c_str(), filter.c_str(), nullptr};
    tavrin::platform::testing::ScopedEnvironment environment;
    environment.Set(kCopyRowVariable, std::to_string(row));
    environment.Set(kCopyFolderVariable, road.folder.string());
    tavrin::platform::ChildProcessOptions options{};
    options.timeoutSeconds = 600;
    options.discardOutput = true;
    options.captureErrors = true;
    tavrin::platform::ChildProcessResult result{};
    char message[256] = "";
    tavrin::platform::RunChildProcess(args, options, result, message, sizeof message);
    return result;
}

// The flush held by the test: the frame that asks for the save returns, and so do the frames after
// it, while the file still holds what it held; the shared sections were merged on the window's thread
// with the lock held, and the lock stays held through the flush, so no other window writes between
// that read and this write. Once the flush lets go the save lands, and the window knows its text as the
// file's.
TEST(SettingsSaveBesideFrame, TheFrameThatAsksForASaveNeverWaitsForItsFlush) {
    SaveRoad road;
    const std::string before = ReadAll(road.path);
    g_savedValue = 7;
    g_holdFlush = true;
    SaveRoad::Frame(true);
    EXPECT_EQ(ReadAll(road.path), before) << "the frame that asked returned with the save written";
    const int frames = SaveRoad::FramesUntilTheFlush();
    ASSERT_EQ(g_flushes.load(), 1) << "the save reached its flush after " << frames << " frames";
    for (int frame = 0; frame < 20; ++frame) SaveRoad::Frame();  // five seconds of the clock, the flush held
    EXPECT_FALSE(g_flushGaveUp.load()) << "the flush was held for a minute: a frame waited for it";
    EXPECT_EQ(ReadAll(road.path), before) << "written while its flush was held";
    EXPECT_EQ(g_renames.load(), 0);
    EXPECT_TRUE(SettingsSaveOnItsWay());
    EXPECT_EQ(g_takenIn, 1);
    EXPECT_EQ(g_takenInElsewhere, 0) << "the shared sections are merged on the window's thread";
    EXPECT_EQ(g_takenInUnlocked, 1) << "merged with the lock let go: the frame it waited for kept other windows out";
    EXPECT_TRUE(LockHeldByTheSave()) << "the lock is let go before the write has landed";

    g_holdFlush = false;
    ASSERT_TRUE(SaveRoad::FramesUntilSaved());
    const std::string after = ReadAll(road.path);
    EXPECT_NE(after.find("[TavrinTest][Data]\nValue=7\n"), std::string::npos) << after;
    EXPECT_EQ(g_savedNoted, after) << "the window knows what the file now holds";
    EXPECT_EQ(g_renames.load(), 1);
    EXPECT_FALSE(LockHeldByTheSave()) << "the lock is let go once the save landed";
    EXPECT_EQ(road.LeftBehind(), "") << "no temporary file is left behind";
}

// A save still on its way when the window closes is finished by the save at exit: one whose read the
// frame has not merged yet is merged then, and writes what the window holds at exit (no second save);
// one whose text was made earlier lands, and the save at exit writes what changed since.
TEST(SettingsSaveBesideFrame, ASaveStillOnItsWayAtExitIsFinished) {
    {
        SCOPED_TRACE("its read not yet merged");
        SaveRoad road;
        g_savedValue = 7;
        SaveRoad::Frame(true);
        WaitForSettingsSaveBesideFrame();  // the read has landed and waits for the frame
        g_savedValue = 9;                       // changed at the last moment
        SaveSettingsFileNow();
        EXPECT_NE(ReadAll(road.path).find("[TavrinTest][Data]\nValue=9\n"), std::string::npos) << ReadAll(road.path);
        EXPECT_EQ(g_renames.load(), 1) << "the save on its way was the save at exit";
        EXPECT_EQ(g_takenInElsewhere, 0);
        EXPECT_FALSE(SettingsSaveOnItsWay());
        EXPECT_EQ(road.LeftBehind(), "");
    }
    {
        SCOPED_TRACE("its text made, its flush on its way");
        SaveRoad road;
        g_savedValue = 7;
        g_holdFlush = true;
        SaveRoad::Frame(true);
        SaveRoad::FramesUntilTheFlush();
        ASSERT_EQ(g_flushes.load(), 1);
        g_savedValue = 9;
        g_holdFlush = false;
        SaveSettingsFileNow();
        EXPECT_NE(ReadAll(road.path).find("[TavrinTest][Data]\nValue=9\n"), std::string::npos) << ReadAll(road.path);
        EXPECT_EQ(g_renames.load(), 2) << "the save on its way landed, then the save at exit";
        EXPECT_EQ(g_takenInElsewhere, 0);
        EXPECT_FALSE(SettingsSaveOnItsWay());
        EXPECT_EQ(road.LeftBehind(), "");
    }
    {
        SCOPED_TRACE("a quit called off before (the mission's save failed): the end has its whole bound");
        SaveRoad road;
        SetExitSaveSeconds(tavrin::platform::testing::kHangSeconds);
        BeginWindowEnd(std::chrono::steady_clock::now() - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                              std::chrono::duration<double>(tavrin::platform::testing::kHangSeconds)));
        CallOffWindowEnd();
        g_savedValue = 7;
        SaveRoad::Frame(true);
        WaitForSettingsSaveBesideFrame();
        g_savedValue = 9;
        ::testing::internal::CaptureStderr();
        SaveSettingsFileNow();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "");
        EXPECT_NE(ReadAll(road.path).find("[TavrinTest][Data]\nValue=9\n"), std::string::npos) << ReadAll(road.path);
    }
}

// A frame that lasts right after the save read the file (a modal dialog, a stopped process, a machine
// far too busy): another window's save takes the lock meanwhile, at once, and this window's save, once
// its frames go on, merges what that save wrote before it writes: nothing is written over.
TEST(SettingsSaveBesideFrame, AnotherWindowSavesWhileTheFrameLastsAndThisSaveMergesWhatItWrote) {
    SaveRoad road;
    g_savedValue = 7;
    SaveRoad::Frame(true);
    WaitForSettingsSaveBesideFrame();  // its read has landed; the frame that merges it has not come
    ASSERT_EQ(g_takenIn, 0);
    g_otherLine = "other";
    OtherWindowSaves();  // during the long frame
    g_otherLine.clear();
    ASSERT_EQ(g_otherSaves, 1);
    ASSERT_TRUE(SaveRoad::FramesUntilSaved());
    const std::string after = ReadAll(road.path);
    EXPECT_NE(after.find("Value=7\n"), std::string::npos) << after;
    EXPECT_NE(after.find("Line=other1\n"), std::string::npos) << "the other window's save was written over\n" << after;
    EXPECT_EQ(g_takenIn, 2) << "merged, then merged anew with the file as the other window left it";
    EXPECT_EQ(g_renames.load() - g_otherSaves, 1);
    EXPECT_EQ(g_savedNoted, after);
    EXPECT_FALSE(LockHeldByTheSave());
    EXPECT_EQ(road.LeftBehind(), "");
}

// Other windows that write the file at each of the save's merges: after kMostSettingsSaveRounds merges
// the save gives way unwritten and unsaid, and is tried again from the next frame; once they stop, it
// writes, keeping every line they wrote.
TEST(SettingsSaveBesideFrame, ASaveThatKeepsLosingTheRaceIsTriedAgainAtALaterFrame) {
    SaveRoad road;
    g_savedValue = 7;
    g_otherLine = "other";  // another window saves at each merge
    ::testing::internal::CaptureStderr();
    SaveRoad::Frame(true);
    for (int frame = 0; frame < 16 && g_takenIn < kMostSettingsSaveRounds; ++frame) {
        WaitForSettingsSaveBesideFrame();
        SaveRoad::Frame();
    }
    EXPECT_EQ(g_takenIn, kMostSettingsSaveRounds);
    g_otherLine.clear();  // they stop
    WaitForSettingsSaveBesideFrame();
    EXPECT_EQ(g_renames.load() - g_otherSaves, 0) << "written over what another window wrote";
    SaveRoad::Frame();  // takes in what landed
    EXPECT_TRUE(SettingsSaveOnItsWay()) << "the save was dropped";
    EXPECT_TRUE(SaveRoad::FramesUntilSaved());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "") << "a save tried again is not said";
    EXPECT_EQ(g_renames.load() - g_otherSaves, 1);
    const std::string after = ReadAll(road.path);
    EXPECT_NE(after.find("Value=7\n"), std::string::npos) << after;
    for (int line = 1; line <= kMostSettingsSaveRounds; ++line)
        EXPECT_NE(after.find("Line=other" + std::to_string(line) + "\n"), std::string::npos) << line << "\n" << after;
}

// The window's end waits for its saves only so long (shortened here from kExitSaveSeconds; the disk is
// held until the test lets it go, so the bound always passes first): the save at exit returns, says the
// settings may not be saved, and the save it left finishes on its own once the disk answers, the lock
// let go (one left before its text was made writes nothing). A quit whose mission writes spent the bound
// already leaves the settings' saves only what is left of it (here nothing: a bound of minutes, begun
// minutes ago), so the window ends within one bound from the engineer's word, not within two; unless the
// engineer quit without waiting for those writes: the settings then have a short bound of their own, and
// the end says so. The figure it says is the time that passed since the bound began, not the bound.
// The program's own clock of the window's end, read as the steady clock, its first reading kept: where
// the end began, as the program saw it.
double g_endClockFirst = 0.0;
double ReadEndClock() {
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (g_endClockFirst == 0.0) g_endClockFirst = now;
    return now;
}
struct EndClockRead {
    EndClockRead() {
        g_endClockFirst = 0.0;
        SetSettingsEndClock({ReadEndClock, nullptr});
    }
    ~EndClockRead() { SetSettingsEndClock({}); }
};

TEST(SettingsSaveBesideFrame, TheWindowsEndWaitsForTheDiskOnlySoLong) {
    using tavrin::platform::testing::kHangSeconds;
    // writtenAfter: 1 when the save left finishes on its own once the disk answers, 0 when it cannot, -1
    // when the save at exit is left wherever its thread got by the bound, a moment of the wall: before its
    // read landed, it writes nothing; once its text was made (the merge ran here), it writes that text.
    // alone: the engineer then quit without waiting for the mission's writes (BeginWindowEndAlone).
    const struct { const char* name; bool frameSave; bool holdLockOpen; int writtenAfter; bool boundSpent; bool alone; } kRows[] = {
        {"the save at exit, its flush held", false, false, -1, false, false},
        {"a frame's save on its way, its flush held", true, false, 1, false, false},
        {"the save at exit, its lock file slow to open", false, true, 0, false, false},
        {"a frame's save on its way, the quit's bound spent on the mission's writes", true, false, 1, true, false},
        {"the save at exit, the quit's bound spent on the mission's writes", false, false, -1, true, false},
        {"the save at exit after Quit without waiting, its flush held too", false, false, -1, true, true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        SaveRoad road;
        const std::string before = ReadAll(road.path);
        const double bound = row.boundSpent && !row.alone ? kHangSeconds : 0.25;
        SetExitSaveSeconds(row.alone ? kHangSeconds : bound, bound);
        // Where the end's bound began: the figure the end says counts from it.
        auto boundFrom = std::chrono::steady_clock::now();
        if (row.boundSpent) {
            // Spent, and overrun by half (slow last frames): the time said is not the bound.
            boundFrom -= std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(1.5 * kHangSeconds));
            BeginWindowEnd(boundFrom);
        }
        if (row.alone) {
            boundFrom = std::chrono::steady_clock::now();
            BeginWindowEndAlone();
        }
        g_savedValue = 9;
        if (row.frameSave) {
            g_holdFlush = true;
            SaveRoad::Frame(true);
            SaveRoad::FramesUntilTheFlush();
            ASSERT_EQ(g_flushes.load(), 1);
        }
        g_holdFlush = !row.holdLockOpen;
        g_holdLockOpen = row.holdLockOpen;
        const int mergedBefore = g_takenIn;
        ::testing::internal::CaptureStderr();
        const auto endBegan = std::chrono::steady_clock::now();
        {
            const EndClockRead endClock;
            SaveSettingsFileNow();
            // A bound no word began runs from the end's own start, as the program's clock of the end read
            // it: the frames before it took what the machine gave them, and count for nothing.
            if (!row.boundSpent && !row.alone) {
                ASSERT_GT(g_endClockFirst, 0.0) << "the end never read its clock";
                boundFrom = std::chrono::steady_clock::time_point(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(g_endClockFirst)));
            }
        }
        const double endSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - endBegan).count();
        const std::string said = ::testing::internal::GetCapturedStderr();
        const bool textMade = g_takenIn > mergedBefore;
        // Alone, the settings' own short bound, not the whole one (kHangSeconds here).
        if (row.alone) {
            EXPECT_LT(endSeconds, kHangSeconds / 10) << said;
        }  // the save at exit merged on this thread before it left
        EXPECT_FALSE(g_flushGaveUp.load()) << "the window's end waited for the flush";
        // The figure said is the time that passed since the bound began, as this clock saw it around the end
        // (rounded to a tenth of a second below ten, to a whole second above), not the bound.
        const double passedAtStart = std::max(0.0, std::chrono::duration<double>(endBegan - boundFrom).count());
        const double passedAtEnd = std::chrono::duration<double>(endBegan - boundFrom).count() + endSeconds;
        const std::string lead = "may not be saved: the disk had not finished the save ";
        const size_t at = said.find(lead);
        ASSERT_NE(at, std::string::npos) << said;
        const std::string rest = said.substr(at + lead.size());
        const bool after = rest.rfind("after ", 0) == 0;
        const double figure = std::strtod(rest.c_str() + (after ? 6 : 0), nullptr);
        const double rounding = passedAtStart >= 9.9 ? 0.51 : 0.051;
        EXPECT_GE(figure, passedAtStart - rounding) << said;
        EXPECT_LE(figure, passedAtEnd + rounding) << said;
        const std::string ending = row.alone ? " seconds after the mission's writes were left on their way, and the window closes without it."
                                             : " seconds, and the window closes without it.";
        EXPECT_EQ(after, !row.alone) << said;
        EXPECT_NE(rest.find(ending), std::string::npos) << said;
        EXPECT_EQ(ReadAll(road.path), before);
        g_holdFlush = g_holdLockOpen = false;  // the disk answers at last
        EXPECT_TRUE(
            tavrin::platform::testing::WaitUntil([] { return SettingsSaveWorkersRunning() == 0; }, kHangSeconds));
        const bool written = row.writtenAfter >= 0 ? row.writtenAfter == 1 : textMade;
        EXPECT_EQ(ReadAll(road.path).find("Value=9\n") != std::string::npos, written)
            << (textMade ? "its text was made\n" : "left before its text was made\n") << ReadAll(road.path);
        EXPECT_FALSE(LockHeldByTheSave()) << "the save left let the lock go";
        EXPECT_EQ(road.LeftBehind(), "");
    }
}

// The program ends however its save stands: std::exit (as the developer capture route ends it) runs the
// static destructors, the frame's save on its way among them. A copy of the window, a process of its
// own, ends at each stage of a save held there for good; the settings lock goes with it and the file
// stays as it was. A save whose text was not made is said not saved.
TEST(SettingsSaveBesideFrame, TheProgramEndsWhateverItsSaveIsDoing) {
    const char* const kNotSaved =
        "was not saved; the previous one is kept. The save was left before its text was made.";
    const struct { const char* name; bool holdLockOpen; bool holdFlush; const char* said; } kRows[] = {
        {"taking its lock, the lock file slow to open", true, false, kNotSaved},
        {"its read landed, not yet merged", false, false, kNotSaved},
        {"its text made, its flush held", false, true, ""},
    };
    if (CopyRow() >= 0) {  // the copy: its save brought to the row's stage, then std::exit
        const auto& row = kRows[CopyRow()];
        SaveRoad road;
        g_heldForGood = true;
        g_holdLockOpen = row.holdLockOpen;
        g_holdFlush = row.holdFlush;
        g_savedValue = 7;
        SaveRoad::Frame(true);
        if (row.holdLockOpen) {
            while (g_lockOpens.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else if (row.holdFlush) {
            SaveRoad::FramesUntilTheFlush();
        } else {
            WaitForSettingsSaveBesideFrame();
        }
        std::exit(0);
    }
    for (int index = 0; index < static_cast<int>(std::size(kRows)); ++index) {
        const auto& row = kRows[index];
        SCOPED_TRACE(row.name);
        SaveRoad road;
        const std::string before = ReadAll(road.path);
        const tavrin::platform::ChildProcessResult ended = RunCopy(road, index);
        ASSERT_TRUE(ended.started);
        EXPECT_FALSE(ended.timedOut) << "the program did not end\n" << ended.errorOutput;
        EXPECT_TRUE(ended.exited && ended.exitCode == 0) << ended.exitCode << " " << ended.signalNumber;
        EXPECT_FALSE(LockHeldByTheSave()) << "the lock outlived the program";
        EXPECT_EQ(ReadAll(road.path), before);
        if (*row.said) EXPECT_NE(ended.errorOutput.find(row.said), std::string::npos) << ended.errorOutput;
        else EXPECT_EQ(ended.errorOutput.find("[Tavrin]"), std::string::npos) << ended.errorOutput;
    }
}

// What a folder holds besides the settings file and its lock file, by name.
std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    names.erase("tavrin_workspace.ini");
    names.erase("tavrin_workspace.ini.lock");
    return names;
}

// A save killed mid-write (a copy of the window, killed at its flush) leaves its temporary file
// beside the settings file; the next save, holding the lock, removes it however new it is, and nothing
// else: not another file's, not a name that only looks like one, not a link (nor what it leads to), not a
// folder, not one a live writer holds.
TEST(SettingsSaveBesideFrame, TheNextSaveRemovesTheTemporaryFileAKilledSaveLeft) {
    SaveRoad road;
    g_savedValue = 7;
    if (CopyRow() == 0) {  // the copy, killed at its save's flush
        g_heldForGood = true;
        g_holdFlush = true;
        SaveRoad::Frame(true);
        SaveRoad::FramesUntilTheFlush();
        std::raise(SIGKILL);
    }
    const tavrin::platform::ChildProcessResult killed = RunCopy(road, 0);
    ASSERT_TRUE(killed.started && !killed.timedOut && killed.signalNumber == SIGKILL) << killed.errorOutput;
    const std::set<std::string> left = NamesIn(road.folder);
    ASSERT_EQ(left.size(), 1u) << "the killed save left no temporary file";
    ASSERT_TRUE(tavrin::platform::IsAtomicTemporaryName(*left.begin())) << *left.begin();

    const fs::path& folder = road.folder;
    std::ofstream(folder / "linked.txt") << "kept";
    const std::set<std::string> kKept = {
        ".other.ini.tavrin-save-Ab3xY9",                // another file's
        ".tavrin_workspace.ini.tavrin-save-Ab3xY",      // a letter short
        ".tavrin_workspace.ini.tavrin-save-Ab3xY9z",    // a letter more
        ".tavrin_workspace.ini.tavrin-save-Ab3-Y9",     // not a letter
        "tavrin_workspace.ini.tavrin-save-Ab3xY9",      // no leading dot
        ".x.tavrin_workspace.ini.tavrin-save-Ab3xY9",   // another file's, ending alike
        ".tavrin_workspace.ini.tavrin-save-Link00",     // a link
        ".tavrin_workspace.ini.tavrin-save-Dir000",     // a folder
        ".tavrin_workspace.ini.tavrin-save-Live00",     // a live writer's
        "linked.txt",
    };
    for (const std::string& name : kKept) {
        if (name.find("Link") != std::string::npos) fs::create_symlink(folder / "linked.txt", folder / name);
        else if (name.find("Dir") != std::string::npos) fs::create_directory(folder / name);
        else if (name != "linked.txt") std::ofstream(folder / name) << "bytes";
    }
    const int live = ::open((folder / ".tavrin_workspace.ini.tavrin-save-Live00").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);

    g_savedValue = 8;
    SaveRoad::Frame(true);
    ASSERT_TRUE(SaveRoad::FramesUntilSaved());
    ::close(live);
    EXPECT_NE(ReadAll(road.path).find("Value=8\n"), std::string::npos) << ReadAll(road.path);
    EXPECT_EQ(NamesIn(folder), kKept);
    EXPECT_EQ(ReadAll(folder / "linked.txt"), "kept");
}

}  // namespace

// A save that fails says what stands as its writer saw it: the previous file when one stood there, none
// when none did (a fresh home whose disk fails every flush), and that it cannot tell when its look at the
// file failed (a settings folder the user may not enter); the disk afterwards holds what it said. The
// last row runs as a user other than root, whom no folder's mode stops.
namespace {
int FailEveryFlush(const std::string&, int) { return EIO; }
}  // namespace

TEST(SettingsSaveBesideFrame, AFailedSaveSaysWhatStandsAsItsWriterSawIt) {
    const struct { const char* name; bool before; bool folderClosed; const char* said; } kRows[] = {
        {"the settings file there before, its save failing", true, false, "could not be written; the previous one is kept."},
        {"the settings file absent before, its save failing", false, false,
         "could not be written; there was none there before, and none is there now."},
        {"a settings folder that may not be entered", true, true,
         "could not be written; whether a file stands there cannot be told: it could not be looked at."},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        SaveRoad road;
        if (!row.before) fs::remove(road.path);
        const std::string before = ReadAll(road.path);
        g_savedValue = 7;
        std::string said, unsaved;
        if (row.folderClosed) {
            // Reached by anyone, entered by no one but root: what stands in it cannot be looked at.
            fs::permissions(road.folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
            const fs::path closed = road.folder / "closed";
            fs::create_directories(closed);
            const fs::path file = closed / "tavrin_workspace.ini";
            std::ofstream(file, std::ios::binary) << "[TavrinTest][Data]\nValue=1\n\n";
            fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                        fs::perms::others_read);
            const std::string both = tavrin::platform::testing::SaidByAnotherUser([&] {
                ::testing::internal::CaptureStderr();
                UseSettingsFile(file.string(), kShared);
                SaveSettingsFileNow();
                return ::testing::internal::GetCapturedStderr() + "\n--\n" + UnsavedSettingsSentence();
            });
            fs::permissions(closed, fs::perms::owner_all);
            const size_t cut = both.find("\n--\n");
            ASSERT_NE(cut, std::string::npos) << both;
            said = both.substr(0, cut);
            unsaved = both.substr(cut + 4);
            EXPECT_EQ(said.find("the previous one is kept"), std::string::npos) << said;
            EXPECT_EQ(ReadAll(file), "[TavrinTest][Data]\nValue=1\n\n");
            fs::remove_all(closed);
        } else {
            tavrin::platform::SetFileSyncObserver(FailEveryFlush);
            ::testing::internal::CaptureStderr();
            SaveSettingsFileNow();
            said = ::testing::internal::GetCapturedStderr();
            unsaved = UnsavedSettingsSentence();
            tavrin::platform::SetFileSyncObserver(nullptr);
        }
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
        EXPECT_NE(unsaved.find(row.said), std::string::npos) << unsaved;
        EXPECT_EQ(fs::exists(road.path), row.before);
        EXPECT_EQ(ReadAll(road.path), before);
        EXPECT_EQ(road.LeftBehind(), "");
    }
}
