// The settings file is written by the program through the atomic writer, never in place by the
// interface library: a full disk keeps the previous file byte for byte, and an odd path (a pipe,
// a device) is neither read nor replaced.
#include "ui/settings_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "files/damaged_copy.h"
#include "files/whole_file.h"
#include "platform/atomic_target.h"
#include "tests/platform/small_disk.h"
#include "tests/ui/read_back.h"
#include "tests/ui/settings_handler_of_test.h"

namespace fs = std::filesystem;
using namespace tavrin::ui;
using tavrin::ui::testing::ReadAll;
using tavrin::platform::testing::RunOnSmallDisk;
using tavrin::platform::testing::SmallDisk;

namespace {

// A settings section of this test's own: "[TavrinTest][Data]" with one "Value=" line, and a "Pad="
// line of `g_padding` letters when above 0.
int g_value = 0;
size_t g_padding = 0;

void* OpenSection(ImGuiContext*, ImGuiSettingsHandler*, const char* name) {
    return std::strcmp(name, "Data") == 0 ? &g_value : nullptr;
}

void ReadLine(ImGuiContext*, ImGuiSettingsHandler*, void*, const char* line) { std::sscanf(line, "Value=%d", &g_value); }

void WriteSection(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    out->appendf("[%s][Data]\nValue=%d\n", handler->TypeName, g_value);
    if (g_padding == 0) return;
    const std::string pad = "Pad=" + std::string(g_padding, 'p') + "\n";
    out->append(pad.c_str(), pad.c_str() + pad.size());
}

struct TestContext {
    ImGuiContext* context;
    TestContext() {
        context = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        tavrin::ui::testing::AddSettingsHandlerOfTest("TavrinTest", OpenSection, ReadLine, WriteSection);
    }
    ~TestContext() {
        ImGui::DestroyContext(context);
        g_padding = 0;
    }
};

}  // namespace

TEST(SettingsFile, WrittenWholeAndReadBack) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-settings-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "tavrin_workspace.ini";
    TestContext test;
    g_value = 7;
    ImGui::GetIO().WantSaveIniSettings = true;
    std::string reason;
    ASSERT_TRUE(WriteSettingsFile(path.string(), reason)) << reason;
    EXPECT_FALSE(ImGui::GetIO().WantSaveIniSettings) << "the library's request is answered";
    EXPECT_NE(ReadAll(path).find("[TavrinTest][Data]\nValue=7\n"), std::string::npos);
    g_value = 0;
    ASSERT_TRUE(LoadSettingsFile(path.string(), reason)) << reason;
    EXPECT_EQ(g_value, 7);
    EXPECT_TRUE(LoadSettingsFile((folder / "none.ini").string(), reason)) << "a first start has no file yet";

    ASSERT_EQ(::mkfifo((folder / "pipe.ini").c_str(), 0600), 0);
    struct Case { const char* name; fs::path path; const char* reason; };
    const Case kOdd[] = {{"pipe", folder / "pipe.ini", "It is a FIFO, not a regular file."},
                         {"device", "/dev/zero", "It is a device, not a regular file."},
                         {"folder", folder, "It is a folder, not a regular file."}};
    for (const Case& c : kOdd) {
        EXPECT_FALSE(LoadSettingsFile(c.path.string(), reason)) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_FALSE(WriteSettingsFile(c.path.string(), reason)) << c.name;
        EXPECT_EQ(reason, "That path is not a regular file.") << c.name;
    }
    EXPECT_TRUE(fs::is_fifo(folder / "pipe.ini"));
    fs::remove_all(folder);
}

TEST(SettingsFile, AFullDiskKeepsThePreviousFile) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-settings-full-" + std::to_string(::getpid()));
    RunOnSmallDisk(folder, [&](const SmallDisk& disk) {
        const fs::path path = disk.path / "tavrin_workspace.ini";
        TestContext test;
        g_value = 1;
        std::string reason;
        ASSERT_TRUE(WriteSettingsFile(path.string(), reason)) << reason;
        const std::string before = ReadAll(path);
        ASSERT_TRUE(disk.Fill());
        g_value = 2;
        EXPECT_FALSE(WriteSettingsFile(path.string(), reason));
        EXPECT_EQ(reason, "The disk is full.");
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_TRUE(fs::exists(path.string() + ".lock"));
        EXPECT_EQ(std::distance(fs::directory_iterator(disk.path), fs::directory_iterator{}), 3)
            << "the file, the filler and the lock file: no temporary file";
    });
}

// Without the lock another window could read, merge and write between this write's read and its
// rename, and one of two saves that both said they were made would be lost: a lock file that cannot be
// used (a link, never followed: a dangling one would have the open make a file in another folder; a
// folder) writes nothing, says why, and leaves the file as it was. Once the lock can be had the
// settings are written.
TEST(SettingsFile, WithoutTheLockNothingIsWritten) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-settings-link-" + std::to_string(::getpid()));
    const fs::path elsewhere = folder / "elsewhere";
    const fs::path path = folder / "tavrin_workspace.ini";
    const std::string lockPath = path.string() + ".lock";
    struct Case {
        const char* name;
        void (*make)(const fs::path& lock, const fs::path& elsewhere);
        const char* why;
    };
    const Case kCases[] = {
        {"a dangling link", [](const fs::path& lock, const fs::path& to) { fs::create_symlink(to / "made", lock); },
         "is a link, so it was not used."},
        {"a folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); },
         "is not a regular file, so it was not used."},
    };
    for (const Case& c : kCases) {
        fs::remove_all(folder);
        fs::create_directories(elsewhere);
        const std::string before = "[TavrinTest][Data]\nValue=5\n";
        std::ofstream(path, std::ios::binary) << before;
        c.make(lockPath, elsewhere);
        TestContext test;
        g_value = 11;
        std::string reason;
        EXPECT_FALSE(WriteSettingsFile(path.string(), reason)) << c.name;
        EXPECT_EQ(reason, "The lock file \"" + lockPath + "\" " + c.why +
                              " The settings are not written without it, so that no other window's save is lost.")
            << c.name;
        EXPECT_EQ(ReadAll(path), before) << c.name;
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.name << ": nothing made through the link";
        fs::remove(lockPath);
        ASSERT_TRUE(WriteSettingsFile(path.string(), reason)) << c.name << ": " << reason;
        EXPECT_NE(ReadAll(path).find("[TavrinTest][Data]\nValue=11\n"), std::string::npos) << c.name;
    }
    fs::remove_all(folder);
}

// A cleaning tool moves the settings folder away while a save holds its lock, and another folder is
// made in its place: the save writes nothing there, beside a window that may lock the new one.
fs::path g_movedFolder;
bool MoveTheFolderAway(std::string_view, std::string&) {
    fs::rename(g_movedFolder, g_movedFolder.string() + ".away");
    fs::create_directory(g_movedFolder);
    return true;
}

TEST(SettingsFile, AFolderMovedAwayWhileLockedGetsNoWrite) {
    const fs::path top = fs::temp_directory_path() / ("tavrin-settings-moved-" + std::to_string(::getpid()));
    fs::remove_all(top);
    g_movedFolder = top / "settings";
    fs::create_directories(g_movedFolder);
    const fs::path path = g_movedFolder / "tavrin_workspace.ini";
    const std::string before = "[TavrinTest][Data]\nValue=5\n";
    std::ofstream(path, std::ios::binary) << before;
    TestContext test;
    g_value = 12;
    std::string reason;
    EXPECT_FALSE(WriteSettingsFile(path.string(), reason, {MoveTheFolderAway, nullptr, nullptr}));
    EXPECT_NE(reason, "");
    EXPECT_FALSE(fs::exists(path)) << "nothing written into the folder made in its place";
    EXPECT_EQ(ReadAll(top / "settings.away" / "tavrin_workspace.ini"), before);
    fs::remove_all(top);
}

// The writer never puts in place a file its reader would refuse: a text of the reader's limit is
// written and read back; one byte more is refused with the reason, the file before kept as it was.
TEST(SettingsFile, NothingPastTheReadersLimitIsWritten) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-settings-limit-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "tavrin_workspace.ini";
    TestContext test;
    g_value = 3;
    std::string reason;
    ASSERT_TRUE(WriteSettingsFile(path.string(), reason)) << reason;
    const size_t plain = fs::file_size(path);
    g_padding = tavrin::files::kMaxSettingsFileBytes - plain - std::string("Pad=\n").size();
    ASSERT_TRUE(WriteSettingsFile(path.string(), reason)) << reason;
    ASSERT_EQ(fs::file_size(path), tavrin::files::kMaxSettingsFileBytes);
    const std::string atTheLimit = ReadAll(path);
    g_value = 0;
    ASSERT_TRUE(LoadSettingsFile(path.string(), reason)) << reason;
    EXPECT_EQ(g_value, 3) << "the largest file written reads back";

    g_value = 4;
    g_padding += 1;
    EXPECT_FALSE(WriteSettingsFile(path.string(), reason));
    EXPECT_EQ(reason, "The settings came to 16777217 bytes, more than a settings file is read to (16 MB).");
    EXPECT_TRUE(ReadAll(path) == atTheLimit) << "the file before is kept";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 2)
        << "the file and the lock file: no temporary file";
    fs::remove_all(folder);
}

// A folder flush that fails after the rename leaves the new file in place: the write says it was
// written but not confirmed, and the window takes the new text as what the file holds (its merge
// would otherwise take its own entries for another window's), as after a confirmed write.
std::string g_noted;
void NoteOnDisk(std::string_view text) { g_noted.assign(text); }
int FailFolderFlush(const std::string&, int) { return EIO; }

TEST(SettingsFile, AWriteWhoseFolderFlushFailsIsKnownAsWhatTheFileHolds) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-settings-flush-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "tavrin_workspace.ini";
    TestContext test;
    SharedSettings shared{};
    shared.noteOnDisk = NoteOnDisk;
    g_value = 5;
    std::string reason;
    ASSERT_TRUE(WriteSettingsFile(path.string(), reason, shared)) << reason;
    EXPECT_EQ(reason, "");
    g_value = 6;
    g_noted.clear();
    tavrin::platform::SetFolderSyncObserver(FailFolderFlush);
    const bool written = WriteSettingsFile(path.string(), reason, shared);
    tavrin::platform::SetFolderSyncObserver(nullptr);
    EXPECT_TRUE(written) << "the new file is in place";
    EXPECT_NE(reason, "") << "the unconfirmed flush is said";
    EXPECT_NE(ReadAll(path).find("Value=6\n"), std::string::npos);
    EXPECT_EQ(g_noted, ReadAll(path)) << "the window knows what the file now holds";
    fs::remove_all(folder);
}

// A file that can be neither read whole (past its limit) nor kept aside (every name for a copy taken)
// is said once: the library's later requests (here one every few frames, as while a window is dragged)
// and the save at shutdown try again and fail the same way without a word more; once a name is free
// it is kept aside and the settings are written.
TEST(SettingsFile, AFileThatCanBeNeitherReadWholeNorKeptAsideIsSaidOnce) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-settings-stuck-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "tavrin_workspace.ini";
    {
        std::ofstream(path, std::ios::binary) << "[TavrinTest][Data]\nValue=5\n";
    }
    fs::resize_file(path, tavrin::files::kMaxSettingsFileBytes + 1);
    auto copyName = [&](int n) { return path.string() + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n)); };
    for (int n = 1; n <= tavrin::files::kMostDamagedCopies; ++n) std::ofstream(copyName(n), std::ios::binary) << "";

    TestContext test;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {640.0f, 480.0f};
    io.DeltaTime = 1.0f / 60.0f;
    io.IniSavingRate = 2.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    auto frames = [](int count) {
        for (int i = 0; i < count; ++i) {
            ImGui::NewFrame();
            SaveSettingsFileIfDue();
            ImGui::MarkIniSettingsDirty();
            ImGui::EndFrame();
            WaitForSettingsSaveBesideFrame();  // the next frame takes on the save beside this one
        }
    };
    g_value = 9;
    ::testing::internal::CaptureStderr();
    UseSettingsFile(path.string());
    frames(120);
    SaveSettingsFileNow();
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[Tavrin] The settings file \"" + path.string() +
                       "\" could not be read; the defaults stand. It is larger than 16 MB, more than such a file ever "
                       "holds.\n[Tavrin] The settings file \"" + path.string() +
                       "\" could not be written; the previous one is kept. The settings file there could not be read "
                       "whole (It is larger than 16 MB, more than such a file ever holds.) and could not be kept "
                       "aside. Every name for a kept copy is taken (1000 copies).\n");
    EXPECT_EQ(fs::file_size(path), tavrin::files::kMaxSettingsFileBytes + 1);

    fs::remove(copyName(500));
    ::testing::internal::CaptureStderr();
    frames(120);
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[Tavrin] The settings file \"" + path.string() + "\" could not be read whole; it was kept as \"" +
                       copyName(500) + "\". It is larger than 16 MB, more than such a file ever holds.\n");
    EXPECT_EQ(fs::file_size(copyName(500)), tavrin::files::kMaxSettingsFileBytes + 1);
    EXPECT_NE(ReadAll(path).find("[TavrinTest][Data]\nValue=9\n"), std::string::npos);
    UseSettingsFile("");  // this process writes no settings file after the test
    fs::remove_all(folder);
}

// A read that fails (an open or read error, as a network or FUSE home folder gives now and then) is
// no damage: the file there is neither kept aside nor written over, and the write says it could not
// be read; once the file reads again the settings are written.
int g_readError = 0;
int FailTheRead(const char*) { return g_readError; }

TEST(SettingsFile, AFileThatCannotBeReadIsNeitherKeptAsideNorWrittenOver) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-settings-unread-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "tavrin_workspace.ini";
    struct Case { const char* name; int error; const char* why; };
    const Case kCases[] = {
        {"an input or output error", EIO, "The disk reported an error."},
        {"a refused permission", EACCES, "It cannot be read with your permissions."},
        {"a file system that went away", ENOTCONN, "The system reported: Transport endpoint is not connected."},
    };
    for (const Case& c : kCases) {
        const std::string before = "[TavrinTest][Data]\nValue=5\n";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << before;
        TestContext test;
        g_value = 8;
        std::string reason;
        g_readError = c.error;
        tavrin::files::SetWholeFileReadObserver(FailTheRead);
        EXPECT_FALSE(LoadSettingsFile(path.string(), reason)) << c.name;
        EXPECT_EQ(reason, c.why) << c.name;
        EXPECT_EQ(g_value, 8) << c.name << ": nothing was read";
        EXPECT_FALSE(WriteSettingsFile(path.string(), reason)) << c.name;
        EXPECT_EQ(reason, std::string("The file there could not be read (") + c.why +
                              "), so it is not written over until it can be.")
            << c.name;
        tavrin::files::SetWholeFileReadObserver(nullptr);
        EXPECT_EQ(ReadAll(path), before) << c.name;
        EXPECT_FALSE(fs::exists(path.string() + ".damaged")) << c.name;
        ASSERT_TRUE(WriteSettingsFile(path.string(), reason)) << c.name << ": " << reason;
        EXPECT_NE(ReadAll(path).find("Value=8\n"), std::string::npos) << c.name;
    }
    fs::remove_all(folder);
}

// No writer of the file writes a zero byte (the library writes C strings), and the library's reading
// takes one for the end of its line: a file holding one is kept aside before it is written again.
TEST(SettingsFile, AZeroByteAnywhereIsDamage) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-settings-zero-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "tavrin_workspace.ini";
    const std::string before("[Window][Main]\nPos=1,1\0\n[TavrinTest][Data]\nValue=5\n", 51);
    std::ofstream(path, std::ios::binary) << before;
    TestContext test;
    std::string reason;
    ASSERT_TRUE(LoadSettingsFile(path.string(), reason)) << reason;
    EXPECT_EQ(g_value, 5);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(WriteSettingsFile(path.string(), reason)) << reason;
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[Tavrin] The settings file \"" + path.string() + "\" could not be read whole; it was kept as \"" +
                       path.string() + ".damaged\". It holds a zero byte.\n");
    EXPECT_EQ(ReadAll(path.string() + ".damaged"), before);
    EXPECT_EQ(ReadAll(path).find('\0'), std::string::npos);
    EXPECT_NE(ReadAll(path).find("Value=5\n"), std::string::npos);
    fs::remove_all(folder);
}
