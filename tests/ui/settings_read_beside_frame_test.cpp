// A start that did not read the settings file tries the read again beside the frame, about every second
// of the interface's clock, and reads the file in on a later frame as soon as it reads, with no save;
// the frames never wait for that read, however long the disk takes. No window is drawn: the frames are
// the library's own, and the clock is theirs (a quarter second a frame).
#include "ui/settings_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include <imgui.h>

#include "files/whole_file.h"
#include "engine/core/text_field.h"
#include "ui/settings_late_read.h"

namespace fs = std::filesystem;
using namespace tavrin::ui;

namespace {

constexpr const char* kFile = "[Window][Placed]\nPos=300,200\nSize=420,260\nCollapsed=0\n\n";

// Reads of the watched file from the thread beside the frame: counted, and held while `hold` is set.
std::string g_watched;
std::atomic<int> g_reads{0};
std::atomic<bool> g_hold{false};
int HoldTheRead(const char* path) {
    if (g_watched != path) return 0;
    g_reads += 1;
    while (g_hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct BesideFrameRoad {
    fs::path folder, path;
    ImGuiContext* context = nullptr;
    BesideFrameRoad() {
        folder = fs::temp_directory_path() / ("tavrin-settings-beside-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = folder / "tavrin_workspace.ini";
        g_watched = path.string();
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
        tavrin::files::SetWholeFileReadObserver(HoldTheRead);
    }
    ~BesideFrameRoad() {
        g_hold = false;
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
    // Frames until the file is read in, for at most a generous minute of the clock on the wall.
    static bool FramesUntilReadIn() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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
    g_hold = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (g_reads.load() == 0 && std::chrono::steady_clock::now() < until) BesideFrameRoad::Frames(1);
    ASSERT_EQ(g_reads.load(), 1) << "the read beside the frame started";
    BesideFrameRoad::Frames(40);  // ten seconds of the clock while the read hangs
    EXPECT_EQ(g_reads.load(), 1) << "no second read while the first is out";
    EXPECT_NE(UnreadSettingsSentence(), "") << "said while the read is out";
    g_hold = false;
    ASSERT_TRUE(BesideFrameRoad::FramesUntilReadIn());
    ::testing::internal::GetCapturedStderr();
    EXPECT_NE(SettingsTextNow().find("[Window][Placed]\nPos=300,200\n"), std::string::npos) << SettingsTextNow();
}

}  // namespace

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The line's reason is the latest try's, within about a second of the interface's clock of each change
// at the path: a link to nothing, then a FIFO in its place, then nothing, then this window's own save;
// and the engineer's file put back is read in as soon, however long the link stood first.
TEST(SettingsReadBesideFrame, TheReasonIsTheLatestTrysAndTheMendedFileIsReadInWithinASecondOfTheClock) {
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
    EXPECT_GE(mended, 0.0) << "read in at last";
    EXPECT_LE(mended, 1.5) << "read in within about a second of the clock";
    EXPECT_NE(SettingsTextNow().find("[Window][Placed]\nPos=300,200\n"), std::string::npos) << SettingsTextNow();
}

}  // namespace
