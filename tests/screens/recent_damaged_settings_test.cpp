// A settings file that cannot be read whole before a write (a damaged recent-missions entry, a file
// past its 16 MB limit) is kept aside beside it, as "tavrin_workspace.ini.damaged", "-2", ..., with a
// log line saying why and where, and the new file holds the entries that could be read merged with
// the window's own; a write that fails leaves the file where it was. Through the settings writer the
// program uses.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <imgui.h>

#include "files/whole_file.h"
#include "screens/launcher/launcher_window.h"
#include "screens/recent/recent_missions.h"
#include "tests/platform/small_disk.h"
#include "tests/screens/recent_shared_of_test.h"
#include "ui/settings_file.h"
#include "tests/ui/settings_save_of_test.h"

namespace fs = std::filesystem;
using namespace tavrin::screens;
using tavrin::screens::testing::kRecentShared;

namespace {

std::string ReadAll(const fs::path& path) {
    std::string bytes;
    tavrin::files::ReadWholeFile(path.c_str(), bytes, uint64_t{64} << 20);
    return bytes;
}

// "path-or-key@time/name" of each entry, newest first.
std::string DescribeWithNames(const LauncherState& state) {
    std::string text;
    for (int32_t i = 0; i < state.entryCount; ++i) {
        const RecentMission& e = state.entries[i];
        if (i) text += ",";
        text += std::string(e.key[0] ? e.key : e.scenarioPath) + "@" + std::to_string(e.time);
        if (e.name[0]) text += std::string("/") + e.name;
    }
    return text;
}

std::string ListInFile(const fs::path& path) {
    auto read = std::make_unique<LauncherState>();
    int32_t leftOut = 0;
    ReadRecentFromSettingsText(ReadAll(path), *read, leftOut);
    return DescribeWithNames(*read);
}

const std::string kSection = "[TavrinLauncher][Recent]\n";
const std::string kAlpha = "Mission=2000|1|-\nName=Alpha\nFile=/m/alpha.json\n";
const std::string kBeta = "Mission=1000|1|-\nName=Beta\nFile=/m/beta.json\n";

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A window of the program: a context of its own with the recent list registered, as at start-up.
// Each process has one list registered: Use() makes this window the one that acts.
struct Window {
    ImGuiContext* context;
    std::unique_ptr<LauncherState> list = std::make_unique<LauncherState>();
    Window() {
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        ImGui::GetIO().IniFilename = nullptr;
        InitLauncherState(*list);
        RegisterLauncherSettings(*list);
    }
    ~Window() {
        UnregisterLauncherSettings();
        ImGui::DestroyContext(context);
    }
    void Use() {
        ImGui::SetCurrentContext(context);
        RegisterLauncherSettings(*list);
    }
};

}  // namespace

TEST(RecentDamagedSettings, AFileThatCannotBeReadWholeIsKeptAsideAndTheEntriesWrittenBack) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-damaged-settings-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "tavrin_workspace.ini";
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    auto window = std::make_unique<LauncherState>();
    struct Case {
        const char* name;
        std::string text;        // the file before the write
        uint64_t sparseBytes;    // when above 0, the file is made this long (zeros after the text)
        const char* keptAs;      // "" when the file is read whole and written over
        std::string why;         // the reason the log line ends with
        const char* written;     // the list in the new file
    };
    const Case kCases[] = {
        {"an entry line that does not read, with its detail lines", "[Window][Main]\nPos=1,1\n\n" + kSection + kAlpha +
             "Mission=when|1|-\nName=Damaged\nFile=/m/damaged.json\n" + kBeta,
         0, ".damaged", "Its list of recent missions could not be read whole (3 lines or entries left out).",
         "earth-orbit@3000,/m/alpha.json@2000/Alpha,/m/beta.json@1000/Beta"},
        {"an entry of a relative path", kSection + kAlpha + "Mission=1500|1|-\nName=Gamma\nFile=gamma.json\n" + kBeta,
         0, ".damaged-2", "Its list of recent missions could not be read whole (2 lines or entries left out).",
         "earth-orbit@3000,/m/alpha.json@2000/Alpha,/m/beta.json@1000/Beta"},
        {"a second section that replaces the first", kSection + kAlpha + "\n" + kSection + kBeta, 0, ".damaged-3",
         "Its list of recent missions could not be read whole (1 line or entry left out).",
         "earth-orbit@3000,/m/beta.json@1000/Beta"},
        {"a file past 16 MB", kSection + kAlpha + kBeta + ";", (uint64_t{16} << 20) + 1, ".damaged-4",
         "It is larger than 16 MB, more than such a file ever holds.", "earth-orbit@3000"},
        {"a file read whole", kSection + kAlpha + kBeta, 0, "",
         "", "earth-orbit@3000,/m/alpha.json@2000/Alpha,/m/beta.json@1000/Beta"},
    };
    for (const Case& c : kCases) {
        {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        }
        if (c.sparseBytes > 0) fs::resize_file(path, c.sparseBytes);
        const std::string before = ReadAll(path);
        InitLauncherState(*window);
        RegisterLauncherSettings(*window);
        AddRecentByKey(*window, "earth-orbit", 3000);  // this window's own entry
        std::string reason;
        ::testing::internal::CaptureStderr();
        const bool written = tavrin::ui::WriteSettingsFile(path.string(), reason, kRecentShared);
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(written) << c.name << ": " << reason;
        EXPECT_EQ(ListInFile(path), c.written) << c.name;
        EXPECT_EQ(DescribeWithNames(*window), c.written) << c.name << ": the window's list";
        if (c.keptAs[0] == '\0') {
            EXPECT_EQ(log.find("could not be read whole"), std::string::npos) << c.name << log;
            EXPECT_FALSE(fs::exists(path.string() + ".damaged-5")) << c.name;
            continue;
        }
        const std::string aside = path.string() + c.keptAs;
        // Compared as a yes or no: a 16 MB text printed in full would drown the failure.
        EXPECT_TRUE(fs::exists(aside) && ReadAll(aside) == before) << c.name << ": the file as it was is kept as "
                                                                   << aside;
        EXPECT_NE(log.find("[Tavrin] The settings file \"" + path.string() + "\" could not be read whole; it was kept as \"" +
                           aside + "\". " + c.why + "\n"),
                  std::string::npos)
            << c.name << "\n" << log;
    }
    EXPECT_NE(ReadAll(path.string() + ".damaged").find("Name=Damaged"), std::string::npos)
        << "the first copy is never replaced";
    UnregisterLauncherSettings();
    ImGui::DestroyContext(context);
    fs::remove_all(folder);
}

// An entry line that does not read takes its detail lines with it: they never land on the entry
// before it, as they did when the list was read from the file at start-up.
TEST(RecentDamagedSettings, TheDetailsOfAnEntryThatDoesNotReadStayOffTheEntryBeforeIt) {
    const std::string text = kSection + kAlpha + "Mission=when|1|-\nName=Damaged\nFile=/m/damaged.json\n" +
                             "Recent=:x\nName=Also damaged\n" + kBeta;
    auto read = std::make_unique<LauncherState>();
    int32_t leftOut = 0;
    ASSERT_TRUE(ReadRecentFromSettingsText(text, *read, leftOut));
    EXPECT_EQ(DescribeWithNames(*read), "/m/alpha.json@2000/Alpha,/m/beta.json@1000/Beta");
    EXPECT_EQ(leftOut, 5);

    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    auto library = std::make_unique<LauncherState>();
    InitLauncherState(*library);
    RegisterLauncherSettings(*library);
    ImGui::LoadIniSettingsFromMemory(text.data(), text.size());
    EXPECT_EQ(DescribeWithNames(*library), DescribeWithNames(*read)) << "the settings library reads the same list";
    UnregisterLauncherSettings();
    ImGui::DestroyContext(context);
}

// Twelve missions and, among them, one line the reader cannot take. The window that reads it keeps it
// aside and then fails to write (a full disk): the file stays where it was, so the next start still
// lists all twelve, and once the disk has room its write keeps the same copy and leaves out only the
// line that could not be read.
TEST(RecentDamagedSettings, AWriteThatFailsAfterTheSetAsideLeavesEveryMissionForTheNextStart) {
    std::string text = "[Window][Main]\nPos=1,1\n\n" + kSection, twelve;
    for (int i = 11; i >= 0; --i) {
        const std::string n = std::to_string(i);
        text += "Mission=" + std::to_string(1000 + i) + "|1|-\nName=M" + n + "\nFile=/m/m" + n + ".json\n";
        if (i == 6) text += "Mission=when|1|-\n";
        twelve += (i == 11 ? "" : ",") + std::string("/m/m") + n + ".json@" + std::to_string(1000 + i) + "/M" + n;
    }
    const fs::path folder = fs::temp_directory_path() / ("tavrin-damaged-settings-full-" + std::to_string(::getpid()));
    tavrin::platform::testing::RunOnSmallDisk(folder, [&](const tavrin::platform::testing::SmallDisk& disk) {
        const fs::path path = disk.path / "tavrin_workspace.ini";
        const std::string aside = path.string() + ".damaged";
        WriteAll(path, text);
        std::string reason;
        {
            Window window;
            ASSERT_TRUE(tavrin::ui::LoadSettingsFile(path.string(), reason, kRecentShared)) << reason;
            EXPECT_EQ(DescribeWithNames(*window.list), twelve);
            AddRecentByKey(*window.list, "earth-orbit", 3000);  // a mission this window opened
            ASSERT_TRUE(disk.Fill());
            ::testing::internal::CaptureStderr();
            EXPECT_FALSE(tavrin::ui::WriteSettingsFile(path.string(), reason, kRecentShared));
            const std::string log = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(reason, "The disk is full.");
            EXPECT_NE(log.find("could not be read whole; it was kept as \"" + aside +
                               "\". Its list of recent missions could not be read whole (1 line or entry left out)."),
                      std::string::npos)
                << log;
            EXPECT_EQ(ReadAll(path), text) << "the file is where it was, as it was";
            EXPECT_TRUE(fs::equivalent(path, aside)) << "the copy is the same file under a second name";
        }
        {
            Window next;
            ASSERT_TRUE(tavrin::ui::LoadSettingsFile(path.string(), reason, kRecentShared)) << reason;
            EXPECT_EQ(DescribeWithNames(*next.list), twelve) << "the next start lists every mission";
            fs::remove(disk.path / "filler");
            ::testing::internal::CaptureStderr();
            const bool written = tavrin::ui::WriteSettingsFile(path.string(), reason, kRecentShared);
            const std::string log = ::testing::internal::GetCapturedStderr();
            ASSERT_TRUE(written) << reason;
            EXPECT_NE(log.find("it was kept as \"" + aside + "\"."), std::string::npos) << log;
            EXPECT_EQ(ListInFile(path), twelve);
            EXPECT_EQ(ReadAll(path).find("when"), std::string::npos) << "the line that could not be read is left out";
            EXPECT_EQ(ReadAll(aside), text);
            EXPECT_FALSE(fs::exists(aside + "-2")) << "a failed write leaves no second copy";
        }
    });
}

// A hand-made file of 850 tables of 512 columns around the recent list was once written back as
// 16.9 MB, which the reader then refused, and the list dropped out of the file. Now the tables are
// left out: the list is written, small, and read back whole.
TEST(RecentDamagedSettings, AFileOfManyWideTablesKeepsItsMissionsAndWritesSmall) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-wide-tables-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "tavrin_workspace.ini";
    std::string text;
    char table[96];
    for (int n = 1; n <= 850; ++n) {
        std::snprintf(table, sizeof table, "[Table][0x%08X,512]\nRefScale=13\nColumn 0  Width=100 Visible=1\n\n", n);
        text += table;
    }
    text += kSection + kAlpha + kBeta;
    WriteAll(path, text);
    std::string reason;
    {
        Window window;
        ASSERT_TRUE(tavrin::ui::LoadSettingsFile(path.string(), reason, kRecentShared)) << reason;
        ASSERT_TRUE(tavrin::ui::WriteSettingsFile(path.string(), reason, kRecentShared)) << reason;
    }
    const std::string written = ReadAll(path);
    EXPECT_LT(written.size(), 1024u) << "from " << text.size() << " bytes";
    EXPECT_EQ(ListInFile(path), "/m/alpha.json@2000/Alpha,/m/beta.json@1000/Beta");
    EXPECT_FALSE(fs::exists(path.string() + ".damaged"));
    Window next;
    ASSERT_TRUE(tavrin::ui::LoadSettingsFile(path.string(), reason, kRecentShared)) << reason;
    EXPECT_EQ(DescribeWithNames(*next.list), "/m/alpha.json@2000/Alpha,/m/beta.json@1000/Beta");
    fs::remove_all(folder);
}

namespace {

int g_readError = 0;
int FailTheRead(const char*) { return g_readError; }

// The read of the settings file fails with `error` while it lives, as a network or FUSE home folder
// fails one now and then.
struct FailedReads {
    explicit FailedReads(int error) {
        g_readError = error;
        tavrin::files::SetWholeFileReadObserver(FailTheRead);
    }
    ~FailedReads() { tavrin::files::SetWholeFileReadObserver(nullptr); }
};

struct Folder {
    fs::path path;
    explicit Folder(const char* name) : path(fs::temp_directory_path() / (name + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
};

int CopiesBeside(const fs::path& path) {
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        if (entry.path().filename().string().find(".damaged") != std::string::npos) copies += 1;
    return copies;
}

}  // namespace

// One window's save meets a read error (EIO): the file it would have merged says nothing of what it
// holds, so it is neither kept aside nor written over, and the other window's mission stays in it. The
// window's own mission waits in its list and goes into the file at its next save. A window whose read
// fails at start-up starts with the defaults, and its first save still merges every mission there.
TEST(RecentDamagedSettings, AReadThatFailsKeepsTheOtherWindowsMissionsInTheFile) {
    const Folder folder("tavrin-settings-read-fault-");
    const fs::path path = folder.path / "tavrin_workspace.ini";
    WriteAll(path, kSection + kBeta);
    std::string reason;
    Window mine;  // this process's window, which saves as the program does
    tavrin::ui::UseSettingsFile(path.string(), kRecentShared);
    {
        Window other;  // another window on the same file
        ASSERT_TRUE(tavrin::ui::LoadSettingsFile(path.string(), reason, kRecentShared)) << reason;
        AddRecentByPath(*other.list, "/m/alpha.json", "Alpha", "", 1, 2000);
        ASSERT_TRUE(tavrin::ui::WriteSettingsFile(path.string(), reason, kRecentShared)) << reason;
    }
    const std::string written = ReadAll(path);
    ASSERT_EQ(ListInFile(path), "/m/alpha.json@2000/Alpha,/m/beta.json@1000/Beta");

    mine.Use();
    AddRecentByPath(*mine.list, "/m/gamma.json", "Gamma", "", 1, 3000);
    ::testing::internal::CaptureStderr();
    {
        const FailedReads eio(EIO);
        tavrin::ui::SaveSettingsFileNow();
        ImGui::GetIO().WantSaveIniSettings = true;  // a later change: the library asks again
        tavrin::ui::testing::SaveFromTheFrameUntilLanded();
    }
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[Tavrin] The settings file \"" + path.string() +
                       "\" could not be written; the previous one is kept. The file there could not be read (The "
                       "disk reported an error.), so it is not written over until it can be.\n")
        << "said once for two saves";
    EXPECT_EQ(ReadAll(path), written) << "the other window's mission is still in the file";
    EXPECT_EQ(CopiesBeside(path), 0) << "a read that fails is no damage";
    EXPECT_EQ(DescribeWithNames(*mine.list), "/m/gamma.json@3000/Gamma,/m/beta.json@1000/Beta")
        << "held for the next save";

    ::testing::internal::CaptureStderr();
    tavrin::ui::SaveSettingsFileNow();
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "");
    const std::string all = "/m/gamma.json@3000/Gamma,/m/alpha.json@2000/Alpha,/m/beta.json@1000/Beta";
    EXPECT_EQ(ListInFile(path), all);

    Window late;  // starts while the read fails
    ::testing::internal::CaptureStderr();
    {
        const FailedReads eio(EIO);
        tavrin::ui::UseSettingsFile(path.string(), kRecentShared);
    }
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[Tavrin] The settings file \"" + path.string() +
                       "\" could not be read; the defaults stand. The disk reported an error.\n");
    EXPECT_EQ(late.list->entryCount, 0);
    AddRecentByKey(*late.list, "earth-orbit", 4000);
    tavrin::ui::SaveSettingsFileNow();
    EXPECT_EQ(ListInFile(path), "earth-orbit@4000," + all);
    EXPECT_EQ(CopiesBeside(path), 0);
    tavrin::ui::UseSettingsFile("");  // this process writes no settings file after the test
}

// A damaged file on a full disk that takes no second link (every inode taken) can be neither kept
// aside nor replaced: that is said once. Room is then made elsewhere on the disk, so neither the file
// nor its folder changes; the save at exit is made all the same, the file kept aside first, and the
// mission added while the disk refused it is in the file.
TEST(RecentDamagedSettings, ASaveTheFullDiskRefusedIsMadeOnceTheDiskHasRoom) {
    const std::string text = "[Window][Main]\nPos=1,1\n\n" + kSection + kAlpha + "Mission=when|1|-\n" + kBeta;
    const fs::path folder = fs::temp_directory_path() / ("tavrin-settings-no-inodes-" + std::to_string(::getpid()));
    // The root folder, the file, its lock file, a folder elsewhere and two files in it take all six.
    tavrin::platform::testing::RunOnSmallDisk(
        folder,
        [&](const tavrin::platform::testing::SmallDisk& disk) {
            const fs::path path = disk.path / "tavrin_workspace.ini";
            const fs::path elsewhere = disk.path / "elsewhere";
            WriteAll(path, text);
            WriteAll(path.string() + ".lock", "");
            fs::create_directories(elsewhere);
            WriteAll(elsewhere / "a", "a");
            WriteAll(elsewhere / "b", "b");
            ASSERT_NE(::link(path.c_str(), (disk.path / "probe").c_str()), 0);
            ASSERT_EQ(errno, ENOSPC) << "the disk takes no second link";

            Window window;
            tavrin::ui::UseSettingsFile(path.string(), kRecentShared);
            ASSERT_EQ(DescribeWithNames(*window.list), "/m/alpha.json@2000/Alpha,/m/beta.json@1000/Beta");
            AddRecentByKey(*window.list, "earth-orbit", 3000);
            ::testing::internal::CaptureStderr();
            for (int change = 0; change < 3; ++change) {
                ImGui::GetIO().WantSaveIniSettings = true;
                tavrin::ui::testing::SaveFromTheFrameUntilLanded();
            }
            std::string log = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(log, "[Tavrin] The settings file \"" + path.string() +
                               "\" could not be written; the previous one is kept. The settings file there could not "
                               "be read whole (Its list of recent missions could not be read whole (1 line or entry "
                               "left out).) and could not be kept aside. The disk is full.\n");
            EXPECT_EQ(ReadAll(path), text);

            struct stat before {}, after {};
            ASSERT_EQ(::stat(disk.path.c_str(), &before), 0);
            fs::remove(elsewhere / "a");
            fs::remove(elsewhere / "b");
            ASSERT_EQ(::stat(disk.path.c_str(), &after), 0);
            ASSERT_TRUE(before.st_mtim.tv_sec == after.st_mtim.tv_sec && before.st_mtim.tv_nsec == after.st_mtim.tv_nsec)
                << "the settings file's folder is as it was";
            ::testing::internal::CaptureStderr();
            tavrin::ui::SaveSettingsFileNow();
            log = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(log, "[Tavrin] The settings file \"" + path.string() + "\" could not be read whole; it was kept as \"" +
                               path.string() + ".damaged\". Its list of recent missions could not be read whole (1 "
                               "line or entry left out).\n");
            EXPECT_EQ(ListInFile(path), "earth-orbit@3000,/m/alpha.json@2000/Alpha,/m/beta.json@1000/Beta");
            EXPECT_EQ(ReadAll(path.string() + ".damaged"), text);
            tavrin::ui::UseSettingsFile("");
        },
        "size=64k,nr_inodes=6,mode=0755");
}

// A line holding a zero byte ends early where the settings library reads it: read so, Beta's entry
// line was an empty line, and Beta's name and file went to Alpha, which kept its own saved state. A
// line holding a zero or another control byte is damage like any line that does not read: nothing
// after it goes to the entry before it, the file is kept aside, and no entry takes another's lines.
TEST(RecentDamagedSettings, ALineHoldingAZeroOrControlByteEndsItsEntry) {
    const Folder folder("tavrin-settings-zero-byte-");
    const fs::path path = folder.path / "tavrin_workspace.ini";
    const std::string alpha =
        "Mission=2000|1|-\nName=Alpha\nFile=/m/alpha.json\nState=/s/alpha.session.json\n"
        "AsLeft=0|0.0|90.000|1|0|0.0|0|0.0|0.0|30.000\n";
    const std::string gamma = "Mission=500|1|-\nName=Gamma\nFile=/m/gamma.json\n";
    struct Case {
        const char* name;
        std::string betaEntryLine;
    };
    const Case kCases[] = {
        {"a zero byte before it", std::string("\0Mission=1000|1|-", 17)},
        {"a zero byte in it", std::string("Mission=1000|1|\0-", 17)},
        {"a control byte before it", "\x01Mission=1000|1|-"},
        {"an escape in it", "Mission=1000|1\x1b|-"},
    };
    int copies = 0;
    for (const Case& c : kCases) {
        const std::string text = kSection + alpha + c.betaEntryLine + "\nName=Beta\nFile=/m/beta.json\n" + gamma;
        const std::string kept = "/m/alpha.json@2000/Alpha,/m/gamma.json@500/Gamma";
        auto read = std::make_unique<LauncherState>();
        int32_t leftOut = 0;
        ASSERT_TRUE(ReadRecentFromSettingsText(text, *read, leftOut)) << c.name;
        EXPECT_EQ(DescribeWithNames(*read), kept) << c.name;
        EXPECT_EQ(leftOut, 3) << c.name << ": the damaged line and Beta's two";

        WriteAll(path, text);
        std::string reason;
        Window window;
        ASSERT_TRUE(tavrin::ui::LoadSettingsFile(path.string(), reason, kRecentShared)) << reason;
        EXPECT_EQ(DescribeWithNames(*window.list), kept) << c.name << ": as the window reads it at start-up";
        EXPECT_STREQ(window.list->entries[0].sessionPath, "/s/alpha.session.json") << c.name;
        EXPECT_EQ(AsLeftCaption(window.list->entries[0]), "SAVED AT  T+ 00:00:30") << c.name;

        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(tavrin::ui::WriteSettingsFile(path.string(), reason, kRecentShared)) << c.name << reason;
        const std::string log = ::testing::internal::GetCapturedStderr();
        copies += 1;
        const std::string aside = path.string() + ".damaged" + (copies == 1 ? "" : "-" + std::to_string(copies));
        EXPECT_NE(log.find("it was kept as \"" + aside +
                           "\". Its list of recent missions could not be read whole (3 lines or entries left out).\n"),
                  std::string::npos)
            << c.name << log;
        EXPECT_TRUE(ReadAll(aside) == text) << c.name << ": the file's own bytes are kept as " << aside;
        EXPECT_EQ(ListInFile(path), kept) << c.name;
        const std::string written = ReadAll(path);
        EXPECT_NE(written.find("Mission=2000|1|-\nName=Alpha\nFile=/m/alpha.json\nState=/s/alpha.session.json\n"),
                  std::string::npos)
            << c.name << ": Alpha keeps its own name and file\n" << written;
        EXPECT_EQ(written.find("Beta"), std::string::npos) << c.name << written;
    }
}

// A number of an entry that is no number, has a fraction where the field holds whole numbers, or lies
// outside its field's range is refused by name: the line is left out, the launcher never shows it
// (a saved time of not a number or -500 read as "T+ 00:00:00", one of 1e300 as "T+ 106751991167300d"),
// and the file's own bytes are kept aside before it is written again.
TEST(RecentDamagedSettings, NumbersOutsideTheirRangeAreRefusedByName) {
    const Folder folder("tavrin-settings-numbers-");
    const fs::path path = folder.path / "tavrin_workspace.ini";
    struct Case {
        const char* name;
        const char* time;     // the entry's "Mission=" time
        const char* elapsed;  // the as-left mission time
        const char* saved;    // the saved state's mission time
        const char* caption;  // what the launcher's card says of Alpha; "" when Alpha is left out
        const char* sentence; // the refusal, "" when nothing is refused
    };
    const std::string alphaIs = "The recent mission \"Alpha\"'s ";
    const Case kCases[] = {
        {"all in range", "2000", "90.000", "30.000", "SAVED AT  T+ 00:00:30", ""},
        {"a saved time of not a number", "2000", "90.000", "nan", "NOT RUN YET",
         "\"saved time\" is not a number, outside 0 to 1e+13."},
        {"a saved time of -500", "2000", "90.000", "-500", "NOT RUN YET", "\"saved time\" is -500, outside 0 to 1e+13."},
        {"a saved time of 1e300", "2000", "90.000", "1e300", "NOT RUN YET",
         "\"saved time\" is 1e+300, outside 0 to 1e+13."},
        {"a saved time past a double", "2000", "90.000", "1e999", "NOT RUN YET",
         "\"saved time\" is infinite, outside 0 to 1e+13."},
        {"a time left of -500", "2000", "-500", "30.000", "NOT RUN YET",
         "\"elapsed time\" is -500, outside 0 to 1e+13."},
        {"an entry's time of -5", "-5", "90.000", "30.000", "", "\"time\" is -5, outside 0 to 1e+13."},
        {"an entry's time with a fraction", "2000.5", "90.000", "30.000", "",
         "\"time\" is 2000.5, which is not a whole number."},
        {"an entry's time past its field", "99999999999999999999", "90.000", "30.000", "",
         "\"time\" is 1e+20, outside 0 to 1e+13."},
    };
    int copies = 0;
    for (const Case& c : kCases) {
        const std::string text = kSection + "Mission=" + c.time +
                                 "|1|-\nName=Alpha\nFile=/m/alpha.json\nState=/s/alpha.session.json\n"
                                 "AsLeft=0|0.0|" + c.elapsed + "|1|0|0.0|0|0.0|0.0|" + c.saved + "\n" + kBeta;
        WriteAll(path, text);
        std::string reason;
        Window window;
        ASSERT_TRUE(tavrin::ui::LoadSettingsFile(path.string(), reason, kRecentShared)) << reason;
        const bool alphaKept = c.caption[0] != '\0';
        const std::string list = alphaKept ? "/m/alpha.json@2000/Alpha,/m/beta.json@1000/Beta" : "/m/beta.json@1000/Beta";
        EXPECT_EQ(DescribeWithNames(*window.list), list) << c.name;
        if (alphaKept) {
            EXPECT_EQ(AsLeftCaption(window.list->entries[0]), c.caption) << c.name;
        }

        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(tavrin::ui::WriteSettingsFile(path.string(), reason, kRecentShared)) << c.name << reason;
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ListInFile(path), list) << c.name;
        if (c.sentence[0] == '\0') {
            EXPECT_EQ(log, "") << c.name;
            EXPECT_EQ(CopiesBeside(path), copies) << c.name;
            continue;
        }
        copies += 1;
        const std::string aside = path.string() + ".damaged" + (copies == 1 ? "" : "-" + std::to_string(copies));
        const std::string where = alphaKept ? alphaIs : "A recent mission's ";
        EXPECT_NE(log.find("it was kept as \"" + aside + "\". Its list of recent missions could not be read whole (" +
                           (alphaKept ? "1 line or entry" : "5 lines or entries") + " left out). " + where +
                           c.sentence + "\n"),
                  std::string::npos)
            << c.name << "\n" << log;
        EXPECT_EQ(ReadAll(aside), text) << c.name;
        Window next;
        ASSERT_TRUE(tavrin::ui::LoadSettingsFile(path.string(), reason, kRecentShared)) << reason;
        if (alphaKept) {
            EXPECT_EQ(AsLeftCaption(next.list->entries[0]), "NOT RUN YET") << c.name << ": nothing refused came back";
        }
    }
}
