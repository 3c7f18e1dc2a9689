// A settings save the frame asks for does its disk work beside the frame: the frame that asks returns
// while the save's flush is held by the test (on the real save's road, at the file layer's seam), the
// frames go on meanwhile, and the file changes only once the flush lets go. The shared sections are
// merged on the window's thread while the save holds the lock, which it keeps until its rename; a save
// still on its way when the window closes is finished by the save at exit. No window is drawn: the
// frames are the library's own.
#include "ui/settings_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include <imgui.h>

#include "platform/atomic_target.h"
#include "platform/file_lock.h"
#include "tests/ui/settings_handler_of_test.h"
#include "tests/ui/settings_save_of_test.h"

namespace fs = std::filesystem;
using namespace tavrin::ui;

namespace {

// A section of the test's own: "[TavrinTest][Data]" with one "Value=" line.
int g_value = 0;
void* OpenSection(ImGuiContext*, ImGuiSettingsHandler*, const char*) { return &g_value; }
void ReadLine(ImGuiContext*, ImGuiSettingsHandler*, void*, const char* line) { std::sscanf(line, "Value=%d", &g_value); }
void WriteSection(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    out->appendf("[%s][Data]\nValue=%d\n\n", handler->TypeName, g_value);
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The watched file's flushes, held while `g_holdFlush` is set (for a minute at most, so a frame that
// waited for its flush would end the wait and be seen), and its renames, counted.
std::string g_watched;
std::atomic<bool> g_holdFlush{false}, g_flushGaveUp{false};
std::atomic<int> g_flushes{0}, g_renames{0};
int HoldTheFlush(const std::string& target, int error) {
    if (target == g_watched) tavrin::ui::testing::CountAndHoldTheFlush(g_flushes, g_holdFlush, g_flushGaveUp);
    return error;
}
int CountTheRename(const std::string& target) {
    if (target == g_watched) g_renames += 1;
    return 0;
}

// The shared sections' callbacks, as the program's: where they ran, and whether the settings lock was
// held by another holder (the save) while they did (a try of it with no wait from here fails).
std::thread::id g_windowThread;
int g_takenIn = 0, g_takenInElsewhere = 0, g_takenInUnlocked = 0;
std::string g_noted;
bool LockHeldByTheSave() {
    tavrin::platform::FileLock probe;
    std::string reason;
    const bool taken = tavrin::platform::LockFileFor(g_watched, 0.0, probe, reason);
    tavrin::platform::UnlockFile(probe);
    return !taken && probe.keptByAnother;
}
bool TakeIn(std::string_view, std::string&) {
    g_takenIn += 1;
    if (std::this_thread::get_id() != g_windowThread) g_takenInElsewhere += 1;
    if (!LockHeldByTheSave()) g_takenInUnlocked += 1;
    return true;
}
void NoteOnDisk(std::string_view text) { g_noted.assign(text); }
constexpr SharedSettings kShared{TakeIn, NoteOnDisk, nullptr};

struct SaveRoad {
    fs::path folder, path;
    ImGuiContext* context = nullptr;
    SaveRoad() {
        folder = fs::temp_directory_path() / ("tavrin-settings-save-beside-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = folder / "tavrin_workspace.ini";
        g_watched = path.string();
        g_holdFlush = g_flushGaveUp = false;
        g_flushes = g_renames = 0;
        g_windowThread = std::this_thread::get_id();
        g_takenIn = g_takenInElsewhere = g_takenInUnlocked = 0;
        g_noted.clear();
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {640.0f, 480.0f};
        io.DeltaTime = 0.25f;
        io.IniSavingRate = 1e9f;  // only the saves the test asks for
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        tavrin::ui::testing::AddSettingsHandlerOfTest("TavrinTest", OpenSection, ReadLine, WriteSection);
        tavrin::platform::SetFileSyncObserver(HoldTheFlush);
        tavrin::platform::SetRenameObserver(CountTheRename);
        std::ofstream(path, std::ios::binary) << "[TavrinTest][Data]\nValue=1\n\n";
        UseSettingsFile(path.string(), kShared);
    }
    ~SaveRoad() {
        g_holdFlush = false;
        UseSettingsFile("");  // a save still on its way lands first
        tavrin::platform::SetFileSyncObserver(nullptr);
        tavrin::platform::SetRenameObserver(nullptr);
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
    // Frames, with no wait between them, until the save's flush has been reached, for at most a minute
    // on the wall; the frames run meanwhile.
    static int FramesUntilTheFlush() {
        int frames = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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

// The flush held by the test: the frame that asks for the save returns, and so do the frames after
// it, while the file still holds what it held; the shared sections were merged on the window's thread
// with the lock held, and the lock stays held through the flush, so no other window writes between
// that read and this write. Once the flush lets go the save lands, and the window knows its text as the
// file's.
TEST(SettingsSaveBesideFrame, TheFrameThatAsksForASaveNeverWaitsForItsFlush) {
    SaveRoad road;
    const std::string before = ReadAll(road.path);
    g_value = 7;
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
    EXPECT_EQ(g_takenInUnlocked, 0) << "merged with the lock held";
    EXPECT_TRUE(LockHeldByTheSave()) << "the lock is let go before the write has landed";

    g_holdFlush = false;
    ASSERT_TRUE(SaveRoad::FramesUntilSaved());
    const std::string after = ReadAll(road.path);
    EXPECT_NE(after.find("[TavrinTest][Data]\nValue=7\n"), std::string::npos) << after;
    EXPECT_EQ(g_noted, after) << "the window knows what the file now holds";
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
        g_value = 7;
        SaveRoad::Frame(true);
        WaitForSettingsSaveBesideFrame();  // the read has landed and waits for the frame
        g_value = 9;                       // changed at the last moment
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
        g_value = 7;
        g_holdFlush = true;
        SaveRoad::Frame(true);
        SaveRoad::FramesUntilTheFlush();
        ASSERT_EQ(g_flushes.load(), 1);
        g_value = 9;
        g_holdFlush = false;
        SaveSettingsFileNow();
        EXPECT_NE(ReadAll(road.path).find("[TavrinTest][Data]\nValue=9\n"), std::string::npos) << ReadAll(road.path);
        EXPECT_EQ(g_renames.load(), 2) << "the save on its way landed, then the save at exit";
        EXPECT_EQ(g_takenInElsewhere, 0);
        EXPECT_FALSE(SettingsSaveOnItsWay());
        EXPECT_EQ(road.LeftBehind(), "");
    }
}

}  // namespace
