// A settings file that cannot be read whole before a write (a damaged recent-missions entry, a file
// past its 16 MB limit) is never written over: it is kept aside beside it, as "tavrin_workspace.ini
// .damaged", "-2", ..., with a log line saying why and where, and the new file holds the entries that
// could be read merged with the window's own. Through the settings writer the program uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include <imgui.h>

#include "files/whole_file.h"
#include "screens/recent/recent_missions.h"
#include "ui/settings_file.h"

namespace fs = std::filesystem;
using namespace tavrin::screens;

namespace {

constexpr tavrin::ui::SharedSettings kRecentShared{TakeInRecentFromSettings, NoteRecentSettingsOnDisk};

std::string ReadAll(const fs::path& path) {
    std::string bytes;
    tavrin::files::ReadWholeFile(path.c_str(), bytes, uint64_t{64} << 20);
    return bytes;
}

// "path-or-key@time/name" of each entry, newest first.
std::string Describe(const LauncherState& state) {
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
    return Describe(*read);
}

const std::string kSection = "[TavrinLauncher][Recent]\n";
const std::string kAlpha = "Mission=2000|1|-\nName=Alpha\nFile=/m/alpha.json\n";
const std::string kBeta = "Mission=1000|1|-\nName=Beta\nFile=/m/beta.json\n";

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
        EXPECT_EQ(Describe(*window), c.written) << c.name << ": the window's list";
        if (c.keptAs[0] == '\0') {
            EXPECT_EQ(log.find("could not be read whole"), std::string::npos) << c.name << log;
            EXPECT_FALSE(fs::exists(path.string() + ".damaged-5")) << c.name;
            continue;
        }
        const std::string aside = path.string() + c.keptAs;
        // Compared as a yes or no: a 16 MB text printed in full would drown the failure.
        EXPECT_TRUE(fs::exists(aside) && ReadAll(aside) == before) << c.name << ": the file as it was is kept as "
                                                                   << aside;
        EXPECT_NE(log.find("[Tavrin] The settings file " + path.string() + " could not be read whole; it was kept as " +
                           aside + ". " + c.why + "\n"),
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
    EXPECT_EQ(Describe(*read), "/m/alpha.json@2000/Alpha,/m/beta.json@1000/Beta");
    EXPECT_EQ(leftOut, 5);

    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    auto library = std::make_unique<LauncherState>();
    InitLauncherState(*library);
    RegisterLauncherSettings(*library);
    ImGui::LoadIniSettingsFromMemory(text.data(), text.size());
    EXPECT_EQ(Describe(*library), Describe(*read)) << "the settings library reads the same list";
    UnregisterLauncherSettings();
    ImGui::DestroyContext(context);
}
