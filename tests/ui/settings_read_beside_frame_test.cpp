// A start that did not read the settings file tries the read again beside the frame, about every second
// of the interface's clock, and reads the file in on a later frame as soon as it reads, with no save;
// the frames never wait for that read, however long the disk takes. No window is drawn: the frames are
// the library's own, and the clock is theirs (a quarter second a frame).
#include "ui/settings_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "files/whole_file.h"
#include "engine/core/text_field.h"
#include "platform/atomic_target.h"
#include "platform/file_lock.h"
#include "ui/settings_late_read.h"
#include "tests/platform/bounded_wait.h"
#include "tests/ui/read_back.h"
#include "tests/ui/settings_handler_of_test.h"
#include "tests/ui/settings_still_clock_of_test.h"

namespace fs = std::filesystem;
using namespace tavrin::ui;
using tavrin::ui::testing::ReadAll;

namespace {

constexpr const char* kFile = "[Window][Placed]\nPos=300,200\nSize=420,260\nCollapsed=0\n\n";

// Reads of the watched file from the thread beside the frame: counted, and held while `hold` is set.
std::string g_besideWatched;
std::atomic<int> g_reads{0};
std::atomic<bool> g_besideHold{false};
int HoldTheBesideRead(const char* path) {
    if (g_besideWatched != path) return 0;
    g_reads += 1;
    while (g_besideHold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

struct BesideFrameRoad {
    fs::path folder, path;
    ImGuiContext* context = nullptr;
    tavrin::ui::testing::StillClockOfTest clock;  // stepped as each frame starts, by the frame's length
    BesideFrameRoad() {
        folder = fs::temp_directory_path() / ("tavrin-settings-beside-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = folder / "tavrin_workspace.ini";
        g_besideWatched = path.string();
        g_reads = 0;
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {640.0f, 480.0f};
        io.DeltaTime = 0.25f;
        io.IniSavingRate = 1e9f;  // no save comes due: what is read in, the read beside the frame reads in
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        ImGuiContextHook step{};
        step.Type = ImGuiContextHookType_NewFramePre;
        step.Callback = [](ImGuiContext*, ImGuiContextHook*) {
            tavrin::ui::testing::StillClockOfTest::Step(ImGui::GetIO().DeltaTime);
        };
        ImGui::AddContextHook(context, &step);
        tavrin::files::SetWholeFileReadObserver(HoldTheBesideRead);
    }
    ~BesideFrameRoad() {
        g_besideHold = false;
        UseSettingsFile("");  // waits for a read still beside the frame
        tavrin::files::SetWholeFileReadObserver(nullptr);
        ImGui::DestroyContext(context);
        fs::remove_all(folder);
    }
    static void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            ImGui::NewFrame();
            SaveSettingsFileIfDue();
            ImGui::EndFrame();
        }
    }
    // Frames of the interface's clock (a quarter second each) for up to `limitSeconds` of it, each
    // waiting for a read beside the frame it started, so the clock alone says when the next is tried:
    // until `done` holds. The seconds of the clock they took, or -1 when `done` never held.
    template <typename Done>
    static double ClockSecondsUntil(double limitSeconds, Done done) {
        const double start = ImGui::GetTime();
        while (!done()) {
            if (ImGui::GetTime() - start > limitSeconds) return -1.0;
            Frames(1);
            WaitForSettingsReadBesideFrame();
        }
        return ImGui::GetTime() - start;
    }
    // Frames until the file is read in, for at most kHangSeconds of the clock on the wall.
    static bool FramesUntilReadIn() {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration<double>(tavrin::platform::testing::kHangSeconds);
        while (!UnreadSettingsSentence().empty() && std::chrono::steady_clock::now() < until) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return UnreadSettingsSentence().empty();
    }
};

// The engineer takes the folder away and puts the file back: read in on a later frame, with no save.
TEST(SettingsReadBesideFrame, AFilePutInAFoldersPlaceIsReadInOnALaterFrameWithoutASave) {
    BesideFrameRoad road;
    fs::create_directory(road.path);
    ::testing::internal::CaptureStderr();
    UseSettingsFile(road.path.string());
    EXPECT_NE(UnreadSettingsSentence(), "");
    BesideFrameRoad::Frames(12);  // three seconds of the clock: tried again, still a folder
    EXPECT_NE(UnreadSettingsSentence(), "");
    // The folder taken away: for a while there is nothing at the path, which reads in nothing.
    fs::remove(road.path);
    BesideFrameRoad::Frames(12);
    EXPECT_NE(UnreadSettingsSentence(), "") << "a moment with no file there reads nothing in";
    std::ofstream(road.path, std::ios::binary) << kFile;
    ASSERT_TRUE(BesideFrameRoad::FramesUntilReadIn());
    ::testing::internal::GetCapturedStderr();
    EXPECT_NE(SettingsTextNow().find("[Window][Placed]\nPos=300,200\nSize=420,260\n"), std::string::npos)
        << SettingsTextNow();
    EXPECT_EQ(ReadAll(road.path), kFile) << "read in, nothing written";
}

// The read held on the disk for as long as the test likes: the frames go on meanwhile, with the line
// still said, and the file is read in on the first frame after the read lets go. No second read is
// started while the first is out.
TEST(SettingsReadBesideFrame, AReadThatHangsBesideTheFrameNeverHoldsUpTheFrames) {
    BesideFrameRoad road;
    fs::create_directory(road.path);
    ::testing::internal::CaptureStderr();
    UseSettingsFile(road.path.string());
    fs::remove(road.path);
    std::ofstream(road.path, std::ios::binary) << kFile;
    g_reads = 0;
    g_besideHold = true;
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration<double>(tavrin::platform::testing::kHangSeconds);
    while (g_reads.load() == 0 && std::chrono::steady_clock::now() < until) BesideFrameRoad::Frames(1);
    ASSERT_EQ(g_reads.load(), 1) << "the read beside the frame started";
    BesideFrameRoad::Frames(40);  // ten seconds of the clock while the read hangs
    EXPECT_EQ(g_reads.load(), 1) << "no second read while the first is out";
    EXPECT_NE(UnreadSettingsSentence(), "") << "said while the read is out";
    g_besideHold = false;
    ASSERT_TRUE(BesideFrameRoad::FramesUntilReadIn());
    ::testing::internal::GetCapturedStderr();
    EXPECT_NE(SettingsTextNow().find("[Window][Placed]\nPos=300,200\n"), std::string::npos) << SettingsTextNow();
}

// A plain copy or a stream makes the file empty and then fills it, and a read may land in between: the
// read beside the frame, or a save's under its lock. What it finds empty pays nothing and nothing is
// written over it; the file as its writer left it is read in, and the saves after keep it. The test
// fills the file once such a read has found it empty, before the frame that takes that read.
TEST(SettingsReadBesideFrame, AFileCaughtEmptyBeforeItIsFilledIsReadInAsFilled) {
    const struct { const char* name; bool saves; } kRows[] = {
        {"the read beside the frame lands between", false},
        {"a save asked for at every frame: its read lands between", true},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        BesideFrameRoad road;
        fs::create_directory(road.path);
        ::testing::internal::CaptureStderr();
        UseSettingsFile(road.path.string());
        fs::remove(road.path);
        std::ofstream(road.path, std::ios::binary).close();  // created, not yet filled
        const auto frame = [&row] {
            ImGui::NewFrame();
            if (row.saves) ImGui::GetIO().WantSaveIniSettings = true;
            SaveSettingsFileIfDue();
            ImGui::EndFrame();
            WaitForSettingsSaveBesideFrame();  // its read done
            WaitForSettingsReadBesideFrame();
        };
        g_reads = 0;
        for (int i = 0; i < 40 && g_reads.load() == 0; ++i) frame();  // ten seconds of the clock at most
        ASSERT_GT(g_reads.load(), 0) << "no read found the file empty";
        std::ofstream(road.path, std::ios::binary | std::ios::trunc) << kFile;  // filled
        frame();  // takes what the read found
        EXPECT_NE(UnreadSettingsSentence(), "") << "the empty file paid the owed read";
        int frames = 1;
        for (; frames < 40 && !UnreadSettingsSentence().empty(); ++frames) frame();
        for (int i = 0; i < 4; ++i) frame();  // the saves after the read in
        UseSettingsFile("");
        ::testing::internal::GetCapturedStderr();
        EXPECT_LT(frames, 40) << "the filled file was never read in";
        EXPECT_NE(SettingsTextNow().find("[Window][Placed]\nPos=300,200\nSize=420,260\n"), std::string::npos)
            << SettingsTextNow();
        EXPECT_NE(ReadAll(road.path).find("[Window][Placed]\nPos=300,200\nSize=420,260\n"), std::string::npos)
            << ReadAll(road.path);
    }
}

}  // namespace

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The line's reason is the latest try's, within about a second of the interface's clock of each change
// at the path: a link to nothing, then a FIFO in its place, then nothing, then this window's own save;
// and the engineer's file put back is read in once it has stood still two seconds, however long the
// link stood first.
TEST(SettingsReadBesideFrame, TheReasonIsTheLatestTrysAndTheMendedFileIsReadInOnceItHasStoodStill) {
    BesideFrameRoad road;
    const fs::path gone = road.folder / "elsewhere.ini";
    fs::create_symlink(gone, road.path);
    ::testing::internal::CaptureStderr();
    UseSettingsFile(road.path.string());
    const std::string linkReason = "It is a symbolic link to " +
                                   tavrin::engine::core::QuotedForSentence(gone.string(), 4096) +
                                   ", where there is no file: put the settings file there, or point the link at it.";
    EXPECT_TRUE(EndsWith(UnreadSettingsSentence(), linkReason)) << UnreadSettingsSentence();
    BesideFrameRoad::ClockSecondsUntil(40.0, [] { return false; });  // the link stands a while
    EXPECT_TRUE(EndsWith(UnreadSettingsSentence(), linkReason)) << UnreadSettingsSentence();

    struct Step { const char* name; void (*make)(const fs::path&); const char* reason; };
    const Step kSteps[] = {
        {"a FIFO in the link's place",
         [](const fs::path& path) {
             fs::remove(path);
             ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
         },
         "It is a FIFO, not a regular file."},
        {"nothing there", [](const fs::path& path) { fs::remove(path); }, "There is no file there now."},
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.name);
        ASSERT_NO_FATAL_FAILURE(step.make(road.path));
        const double seconds = BesideFrameRoad::ClockSecondsUntil(
            30.0, [&] { return EndsWith(UnreadSettingsSentence(), step.reason); });
        EXPECT_GE(seconds, 0.0) << UnreadSettingsSentence();
        EXPECT_LE(seconds, 1.5) << "said within about a second of the clock";
    }
    // A save meanwhile writes the window's own file, which pays nothing.
    SaveSettingsFileNow();
    ASSERT_TRUE(fs::is_regular_file(road.path));
    const double own = BesideFrameRoad::ClockSecondsUntil(
        30.0, [] { return EndsWith(UnreadSettingsSentence(), "The file there now is this window's own save."); });
    EXPECT_GE(own, 0.0) << UnreadSettingsSentence();

    std::ofstream(road.path, std::ios::binary | std::ios::trunc) << kFile;  // the engineer's file put back
    const double mended = BesideFrameRoad::ClockSecondsUntil(30.0, [] { return UnreadSettingsSentence().empty(); });
    ::testing::internal::GetCapturedStderr();
    EXPECT_GE(mended, 2.0) << "read in at last, once it stood still two seconds";
    EXPECT_LE(mended, 3.5) << "read in within about a second of the clock after that";
    EXPECT_NE(SettingsTextNow().find("[Window][Placed]\nPos=300,200\n"), std::string::npos) << SettingsTextNow();
}

}  // namespace

namespace {

// The engineer's file put back after the window's own save there, of the very size of that save (a
// different text): told from the window's own by its text, not its size alone, and read in once it
// has stood still two seconds.
TEST(SettingsReadBesideFrame, AMendedFileOfTheSizeOfTheWindowsOwnSaveIsReadIn) {
    BesideFrameRoad road;
    fs::create_directory(road.path);
    ::testing::internal::CaptureStderr();
    UseSettingsFile(road.path.string());
    fs::remove(road.path);
    BesideFrameRoad::Frames(2);
    SaveSettingsFileNow();  // the window's own save
    const std::string own = ReadAll(road.path);
    std::string mended = kFile;
    ASSERT_LE(mended.size(), own.size()) << own;
    mended.append(own.size() - mended.size(), '\n');
    ASSERT_EQ(mended.size(), own.size());
    ASSERT_NE(mended, own);
    const double ownSeen = BesideFrameRoad::ClockSecondsUntil(
        30.0, [] { return EndsWith(UnreadSettingsSentence(), "The file there now is this window's own save."); });
    EXPECT_GE(ownSeen, 0.0) << UnreadSettingsSentence();
    std::ofstream(road.path, std::ios::binary | std::ios::trunc) << mended;
    const double mendedIn = BesideFrameRoad::ClockSecondsUntil(30.0, [] { return UnreadSettingsSentence().empty(); });
    ::testing::internal::GetCapturedStderr();
    EXPECT_GE(mendedIn, 2.0) << "the mended file of the size of the window's own save was never read in";
    EXPECT_LE(mendedIn, 3.5);
    EXPECT_NE(SettingsTextNow().find("[Window][Placed]\nPos=300,200\n"), std::string::npos) << SettingsTextNow();
}

}  // namespace

namespace {

// A section of the test's own whose text changes at every save, so no two of the window's saves are
// alike (as a window moved or resized between saves writes).
int g_savesWritten = 0;
void* OpenCounted(ImGuiContext*, ImGuiSettingsHandler*, const char*) { return nullptr; }
void ReadCounted(ImGuiContext*, ImGuiSettingsHandler*, void*, const char*) {}
void WriteCounted(ImGuiContext*, ImGuiSettingsHandler*, ImGuiTextBuffer* out) {
    out->appendf("[TestSaves][Count]\nSaves=%d\n\n", ++g_savesWritten);
}

// A value of the window's own, in a section of the test's ("[TestValue][Data]", "Value=").
int g_besideValue = 0;
void* OpenBesideValue(ImGuiContext*, ImGuiSettingsHandler*, const char*) { return &g_besideValue; }
void ReadBesideValue(ImGuiContext*, ImGuiSettingsHandler*, void*, const char* line) {
    std::sscanf(line, "Value=%d", &g_besideValue);
}
void WriteBesideValue(ImGuiContext*, ImGuiSettingsHandler*, ImGuiTextBuffer* out) {
    out->appendf("[TestValue][Data]\nValue=%d\n\n", g_besideValue);
}

// The window changes a value while the file does not read (a folder stands there): its save writes
// nothing. The engineer's file put back (here an empty one, which the window's settings fill) is read
// in beside the frame, with no save and no change more: the change that waited is written then, as a
// save that read the file would have written it. Nothing else asks for a save here: the test's frames
// draw no window, and the file holds no section (the library asks for a save when it reads one in).
TEST(SettingsReadBesideFrame, WhatTheWindowsFailedSavesHeldIsWrittenOnceTheFileIsReadIn) {
    BesideFrameRoad road;
    ImGui::GetIO().IniSavingRate = 0.0001f;  // a change is saved at the next frame
    tavrin::ui::testing::AddSettingsHandlerOfTest("TestValue", OpenBesideValue, ReadBesideValue, WriteBesideValue);
    g_besideValue = 0;
    fs::create_directory(road.path);
    ::testing::internal::CaptureStderr();
    UseSettingsFile(road.path.string());
    g_besideValue = 7;
    ImGui::MarkIniSettingsDirty();
    for (int frame = 0; frame < 8; ++frame) {  // two seconds of the clock: the change's save fails
        BesideFrameRoad::Frames(1);
        WaitForSettingsSaveBesideFrame();
        WaitForSettingsReadBesideFrame();
    }
    const std::string failed = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(failed.find("could not be written"), std::string::npos) << failed;
    ASSERT_TRUE(fs::is_directory(road.path));

    ::testing::internal::CaptureStderr();
    fs::remove(road.path);
    std::ofstream(road.path, std::ios::binary).close();
    const double readIn = BesideFrameRoad::ClockSecondsUntil(30.0, [] { return UnreadSettingsSentence().empty(); });
    ASSERT_GE(readIn, 0.0) << "never read in";
    for (int frame = 0; frame < 4; ++frame) {
        BesideFrameRoad::Frames(1);
        WaitForSettingsSaveBesideFrame();
    }
    UseSettingsFile("");
    ::testing::internal::GetCapturedStderr();
    const std::string saved = ReadAll(road.path);
    EXPECT_NE(saved.find("[TestValue][Data]\nValue=7\n"), std::string::npos) << "the change that waited\n" << saved;
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The disk, full at the flush of the watched file's bytes while `g_diskFull` is set; the flushes it
// refused, counted.
std::atomic<bool> g_diskFull{false};
std::atomic<int> g_flushesRefused{0};
int FullDisk(const std::string& target, int error) {
    if (target != g_besideWatched || !g_diskFull.load()) return error;
    g_flushesRefused += 1;
    return ENOSPC;
}

// Frames, each after the work beside the frame before it was waited for, until `done` holds (a bounded
// number); true once it does.
template <typename Done>
bool FramesWaitingUntil(Done done) {
    for (int frame = 0; frame < 40; ++frame) {
        if (done()) return true;
        BesideFrameRoad::Frames(1);
        WaitForSettingsSaveBesideFrame();
        WaitForSettingsReadBesideFrame();
    }
    return done();
}

// A save fails on a full disk while the file is owed its read (nothing stands there: the save writes
// the window's own). The engineer's file put back is read in beside the frame, which asks for that save
// again and takes what was said of it down; the disk still full, the save fails for the same reason as
// before, and the screens say so again (the log, which said it once, does not).
TEST(SettingsReadBesideFrame, ASaveThatFailsAsBeforeAfterTheFileIsReadInIsSaidAgain) {
    BesideFrameRoad road;
    ImGui::GetIO().IniSavingRate = 0.0001f;  // a change is saved at the next frame
    tavrin::ui::testing::AddSettingsHandlerOfTest("TestValue", OpenBesideValue, ReadBesideValue, WriteBesideValue);
    g_besideValue = 0;
    fs::create_directory(road.path);
    ::testing::internal::CaptureStderr();
    UseSettingsFile(road.path.string());
    fs::remove(road.path);
    tavrin::platform::SetFileSyncObserver(FullDisk);
    g_diskFull = true;
    g_besideValue = 7;
    ImGui::MarkIniSettingsDirty();
    const bool refused = FramesWaitingUntil([] { return !UnsavedSettingsSentence().empty(); });
    const std::string full = UnsavedSettingsSentence();

    std::ofstream(road.path, std::ios::binary) << kFile;
    const double readIn = BesideFrameRoad::ClockSecondsUntil(30.0, [] { return UnreadSettingsSentence().empty(); });
    const int refusedBefore = g_flushesRefused.load();
    const bool saidAgain = FramesWaitingUntil([] { return !UnsavedSettingsSentence().empty() && !SettingsSaveOnItsWay(); });
    const int refusedAfterReadIn = g_flushesRefused.load() - refusedBefore;
    const std::string log = ::testing::internal::GetCapturedStderr();
    g_diskFull = false;
    tavrin::platform::SetFileSyncObserver(nullptr);
    ASSERT_TRUE(refused) << "the save on the full disk was never said";
    // The first save found no file there (the engineer's was taken away); the second, the one put back.
    EXPECT_TRUE(EndsWith(full, "could not be written; there was none there before, and none is there now. The disk is full."))
        << full;
    EXPECT_GE(readIn, 0.0) << "never read in";
    EXPECT_GT(refusedAfterReadIn, 0) << "no save was made again once the file was read in";
    EXPECT_TRUE(saidAgain) << "the save that failed again is not said on the screens";
    EXPECT_TRUE(EndsWith(UnsavedSettingsSentence(), "could not be written; the previous one is kept. The disk is full."))
        << UnsavedSettingsSentence();
    EXPECT_EQ(CountOf(log, full), 1u) << "said once in the log:\n" << log;
    EXPECT_EQ(ReadAll(road.path), kFile) << "nothing written over the engineer's file";
}

// The save's disk work runs on a thread of its own, as the read tried again beside the frame does: the
// save's thread is told from the read's by the lock it takes before its read.
thread_local bool t_savesUnderTheLock = false;
int NoteTheSavesThread(tavrin::platform::LockCall, const std::string&) {
    t_savesUnderTheLock = true;
    return 0;
}
std::atomic<int> g_besideReads{0};
int CountTheReadsBesideTheFrame(const char* path) {
    if (g_besideWatched == path && !t_savesUnderTheLock) g_besideReads += 1;
    return 0;
}

// Frames of the clock with a save asked for at every `every`th; after each the work beside the frame
// (the save's, the read's) is waited for, so the clock alone says when the next is tried. The frame
// (1 on) at which the read stopped being owed, or 0 when it stayed owed.
int FramesSaving(int count, int every) {
    for (int frame = 1; frame <= count; ++frame) {
        ImGui::NewFrame();
        if (frame % every == 0) ImGui::GetIO().WantSaveIniSettings = true;
        SaveSettingsFileIfDue();
        ImGui::EndFrame();
        WaitForSettingsSaveBesideFrame();
        WaitForSettingsReadBesideFrame();
        if (UnreadSettingsSentence().empty()) return frame;
    }
    return 0;
}

// Frames with no save asked for until the one on its way has landed and been taken in.
void FramesUntilSaved() {
    for (int frame = 0; frame < 8 && SettingsSaveOnItsWay(); ++frame) FramesSaving(1, 2);
}

// The start could not read the file (a folder stood there); the folder goes, and the window saves again
// and again while the read beside the frame is tried again. The two take turns, whichever comes due
// first: a read that is out when a save comes due is taken before the save starts, and a read due when
// a save lands starts after it, finding that save. None of the window's own saves pays the owed read:
// the engineer's file, put back after them, is still read in, and a save after that keeps its window
// places.
TEST(SettingsReadBesideFrame, NoneOfTheWindowsOwnSavesPaysTheOwedReadWhateverTheirOrder) {
    const struct { const char* name; int every; } kRows[] = {
        {"a save asked for at every frame", 1},
        {"a save asked for every third frame", 3},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        BesideFrameRoad road;
        tavrin::ui::testing::AddSettingsHandlerOfTest("TestSaves", OpenCounted, ReadCounted, WriteCounted);
        tavrin::files::SetWholeFileReadObserver(CountTheReadsBesideTheFrame);
        tavrin::platform::SetLockCallObserver(NoteTheSavesThread);
        g_besideReads = 0;
        fs::create_directory(road.path);
        ::testing::internal::CaptureStderr();
        UseSettingsFile(road.path.string());
        ASSERT_NE(UnreadSettingsSentence(), "");
        fs::remove(road.path);
        const int savesBefore = g_savesWritten;
        const int paidAt = FramesSaving(48, row.every);  // twelve seconds of the clock
        FramesUntilSaved();  // the last save lands before the engineer's file is put there
        EXPECT_EQ(paidAt, 0) << "the window's own save was taken for the engineer's file at frame " << paidAt;
        EXPECT_GE(g_savesWritten - savesBefore, 8) << "saves again and again";
        EXPECT_GE(g_besideReads.load(), 4) << "the read beside the frame was tried again meanwhile";

        // The engineer's file put back: read in, and the next save keeps its window.
        std::ofstream(road.path, std::ios::binary | std::ios::trunc)
            << "[Window][EngineersPanel]\nPos=310,220\nSize=400,250\nCollapsed=0\n\n";
        const int readIn = FramesSaving(24, 1);  // six seconds of the clock: it stands still two first
        FramesSaving(6, 1);  // a save after the read in
        UseSettingsFile("");
        ::testing::internal::GetCapturedStderr();
        tavrin::platform::SetLockCallObserver(nullptr);
        EXPECT_GT(readIn, 0) << "the engineer's file is read in";
        EXPECT_NE(ReadAll(road.path).find("[Window][EngineersPanel]\nPos=310,220\nSize=400,250\n"), std::string::npos)
            << ReadAll(road.path);
    }
}

}  // namespace

namespace {

// The lock's own clock, moved only by its waits: a wait for another window's lock costs no real time.
double g_lockNow = 0;
double LockNow() { return g_lockNow; }
void LockSleep(double seconds) { g_lockNow += seconds; }

// Every call the lock makes for the watched file, counted; `g_lockError` is the error each flock of the
// folder gives (0: none).
std::atomic<int> g_lockCalls{0};
int g_lockError = 0;
int CountLockCalls(tavrin::platform::LockCall call, const std::string& lockPath) {
    if (lockPath != g_besideWatched + ".lock") return 0;
    g_lockCalls += 1;
    return call == tavrin::platform::LockCall_FlockFolder ? g_lockError : 0;
}

struct LockedRoad : BesideFrameRoad {
    tavrin::platform::FileLock holder;  // another window's lock, when taken
    LockedRoad() {
        g_lockNow = 0;
        g_lockCalls = 0;
        g_lockError = 0;
        tavrin::platform::SetLockClock({LockNow, LockSleep});
        tavrin::platform::SetLockCallObserver(CountLockCalls);
    }
    ~LockedRoad() {
        tavrin::platform::UnlockFile(holder);
        tavrin::platform::SetLockCallObserver(nullptr);
        tavrin::platform::SetLockClock({});
    }
    void HoldTheLock() {
        std::string reason;
        ASSERT_TRUE(tavrin::platform::LockFileFor(path.string(), 0.0, holder, reason)) << reason;
        g_lockCalls = 0;
    }
    // Frames of the clock, a save asked for at the first only; the clock's time (from the first) of
    // the last frame that tried the lock, and how many frames did.
    struct Tries { double lastSeconds; int frames; };
    static Tries FramesAfterOneRequest(int count) {
        Tries tries{-1.0, 0};
        const double start = ImGui::GetTime();
        for (int frame = 0; frame < count; ++frame) {
            const int before = g_lockCalls.load();
            ImGui::NewFrame();
            if (frame == 0) ImGui::GetIO().WantSaveIniSettings = true;
            SaveSettingsFileIfDue();
            ImGui::EndFrame();
            WaitForSettingsSaveBesideFrame();  // its tries beside the frame are this frame's
            if (g_lockCalls.load() == before) continue;
            tries.lastSeconds = ImGui::GetTime() - start;
            tries.frames += 1;
        }
        return tries;
    }
};

// A save from the frame and another window's lock, or a lock that fails: each said once, at its
// time, and tried again only while it may yet land.
TEST(SettingsSaveLock, ALockKeptOrFailedIsTriedAgainOnlyWhileItMayPassAndSaidOnce) {
    // No file stood there: none is said kept.
    const char* const kSaid = "could not be written; there was none there before, and none is there now.";
    {
        SCOPED_TRACE("another window keeps the lock for good: tried at the frames of ten seconds, then said");
        LockedRoad road;
        UseSettingsFile(road.path.string());
        road.HoldTheLock();
        ::testing::internal::CaptureStderr();
        const LockedRoad::Tries tries = LockedRoad::FramesAfterOneRequest(60);  // fifteen seconds of the clock
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_GE(tries.frames, 30) << "tried again at later frames";
        EXPECT_GE(tries.lastSeconds, 9.5);
        EXPECT_LE(tries.lastSeconds, 10.75) << "no try once the lock was kept from it ten seconds";
        EXPECT_EQ(CountOf(said, kSaid), 1u) << said;
        EXPECT_NE(said.find("locked"), std::string::npos) << said;
        EXPECT_NE(said.find(UnsavedSettingsSentence()), std::string::npos)
            << "the screens say what the log said: " << UnsavedSettingsSentence();
        EXPECT_NE(UnsavedSettingsSentence().find("locked"), std::string::npos) << UnsavedSettingsSentence();
        EXPECT_FALSE(fs::exists(road.path));
    }
    {
        SCOPED_TRACE("the folder's flock fails with EIO: said at once, not tried again at every frame");
        LockedRoad road;
        UseSettingsFile(road.path.string());
        g_lockError = EIO;
        ::testing::internal::CaptureStderr();
        const LockedRoad::Tries tries = LockedRoad::FramesAfterOneRequest(12);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(tries.frames, 1) << "tried at the frame that asked for it only";
        EXPECT_EQ(CountOf(said, kSaid), 1u) << said;
        EXPECT_FALSE(fs::exists(road.path));
    }
    {
        SCOPED_TRACE("the save at exit waits out another window's lock: said, and not left owed to a frame");
        LockedRoad road;
        UseSettingsFile(road.path.string());
        road.HoldTheLock();
        ::testing::internal::CaptureStderr();
        SaveSettingsFileNow();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_GE(g_lockNow, tavrin::platform::kFileLockWaitSeconds) << "the whole wait";
        EXPECT_EQ(CountOf(said, kSaid), 1u) << said;
        const int before = g_lockCalls.load();
        BesideFrameRoad::Frames(4);
        EXPECT_EQ(g_lockCalls.load(), before) << "no frame tries a save nobody asked for";
    }
}

}  // namespace
