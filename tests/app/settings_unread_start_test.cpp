// Starts whose read of the settings file did not read it: a folder, a FIFO, or a symbolic link that leads
// to no regular file at the file's path (and the read error of settings_file_road_test.cpp). Each is said on the launcher's
// status line, nothing is written over the file until it has been read in, and it is read in as soon
// as it reads: a save then keeps every section the engineer's file held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "tests/app/settings_road_fixture.h"
#include "tests/ui/settings_slow_writer_of_test.h"

namespace {

using namespace tavrin;
using namespace tavrin::app::testing;

// A settings file as a user's window leaves it: the places of four windows, the Inspector, Event Log
// and Plots open, the dark theme, a browser width and a recent mission.
const std::string kFourWindowsFile = std::string("[Window][") + kRoadWindowName +
                                     "]\nPos=300,200\nSize=420,260\nCollapsed=0\n\n"
                                     "[Window][Inspector]\nPos=900,60\nSize=300,560\nCollapsed=0\n\n"
                                     "[Window][Event Log]\nPos=80,420\nSize=500,300\nCollapsed=0\n\n"
                                     "[Window][Plots]\nPos=620,300\nSize=560,480\nCollapsed=0\n\n"
                                     "[TavrinWorkspace][Layout]\nExplorer=0\nInspector=1\nEventLog=1\nPlots=1\n"
                                     "BrowserWidth=333.0\nTheme=1\n\n"
                                     "[TavrinLauncher][Recent]\nMission=1000|1|earth-orbit\n\n";

// The section headers of a settings text, in order.
std::vector<std::string> Sections(const std::string& text) {
    std::vector<std::string> headers;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start && text[start] == '[') headers.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return headers;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "" : " ") + line;
    return out;
}

// What takes the settings file's place at start-up, and what the sentence gives as its reason (a link
// leads to `kept` made unusable: gone, or a FIFO).
enum Standing { Standing_Folder, Standing_DanglingLink, Standing_Fifo, Standing_LinkToFifo };
struct StandingCase {
    const char* name;
    Standing standing;
};
const StandingCase kStandings[] = {
    {"a folder", Standing_Folder},
    {"a link to nothing", Standing_DanglingLink},
    {"a FIFO", Standing_Fifo},
    {"a link to a FIFO", Standing_LinkToFifo},
};
std::string ReasonOf(Standing standing, const fs::path& kept) {
    switch (standing) {
    case Standing_Folder: return "It is a folder, not a regular file.";
    case Standing_DanglingLink:
        return "It is a symbolic link to \"" + kept.string() +
               ".gone\", where there is no file: put the settings file there, or point the link at it.";
    case Standing_Fifo: return "It is a FIFO, not a regular file.";
    case Standing_LinkToFifo:
        return "It is a symbolic link to \"" + kept.string() +
               ".fifo\", which leads to a FIFO, not a regular file: point the link at the settings file.";
    }
    return "";
}

// Puts `standing` at `path`; the engineer's file, where one is kept, lies at `kept`.
void PutInPlace(Standing standing, const fs::path& path, const fs::path& kept) {
    switch (standing) {
    case Standing_Folder: fs::create_directory(path); break;
    case Standing_DanglingLink: fs::create_symlink(kept.string() + ".gone", path); break;
    case Standing_Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case Standing_LinkToFifo:
        ASSERT_EQ(::mkfifo((kept.string() + ".fifo").c_str(), 0600), 0);
        fs::create_symlink(kept.string() + ".fifo", path);
        break;
    }
}

// Takes `standing` away from `path` (and the FIFO a link led to).
void TakeAway(Standing standing, const fs::path& path, const fs::path& kept) {
    fs::remove(path);
    if (standing == Standing_LinkToFifo) fs::remove(kept.string() + ".fifo");
}

// A folder at the settings file's path when the window starts, the engineer's file
// put back while it runs, then a change saved. Every section of the file is still there after the
// save, with the windows it had open, and the mission this run added joins the one it held.
TEST_F(SettingsFileRoad, AFolderAtStartThenTheFilePutBackKeepsEverySectionThroughTheFirstSave) {
    const fs::path kept = folder / "kept-aside.ini";
    std::ofstream(kept, std::ios::binary) << kFourWindowsFile;
    const std::vector<std::string> before = Sections(kFourWindowsFile);
    fs::create_directory(path);
    ::testing::internal::CaptureStderr();
    ui::UseSettingsFile(path.string(), kRoadShared);
    LauncherFrames(3);
    PictureLauncher(shell.window, "launcher_settings_folder.png");
    const LauncherStatusLine line = ReadLauncherStatusLine();
    EXPECT_NE(line.caption.find("NOTREAD"), std::string::npos) << line.caption;
    EXPECT_EQ(line.caption.find("READY"), std::string::npos) << line.caption;
    EXPECT_EQ(line.text.rfind("Thesettingsfile", 0), 0u) << line.text;

    // This run's own change, made while the folder stands: a save that writes nothing.
    screens::AddRecentByKey(*launcher, "lunar-transfer", 2000);
    Change();
    EXPECT_TRUE(fs::is_directory(path)) << "nothing is written in the folder's place";

    fs::remove(path);
    fs::rename(kept, path);
    Change();  // its save writes nothing over the file before it has stood still, and read it in
    EXPECT_TRUE(FramesUntilReadIn());
    FramesUntilSaved();
    ::testing::internal::GetCapturedStderr();
    const std::string saved = ReadAll(path);
    const std::vector<std::string> after = Sections(saved);
    std::printf("[ SECTIONS ] in the file before: %s\n[ SECTIONS ] after the first save: %s\n", Joined(before).c_str(),
                Joined(after).c_str());
    for (const std::string& section : before)
        EXPECT_NE(std::find(after.begin(), after.end(), section), after.end()) << section << " dropped:\n" << saved;
    struct Line { const char* name; const char* line; };
    const Line kKept[] = {
        {"the Inspector open", "\nInspector=1\n"},  {"the Event Log open", "\nEventLog=1\n"},
        {"the Plots open", "\nPlots=1\n"},          {"the theme", "\nTheme=1\n"},
        {"a closed window", "\nExplorer=0\n"},      {"a width", "\nBrowserWidth=333.0\n"},
        {"the file's mission", "\nMission=1000|1|earth-orbit\n"},
        {"this run's mission", "\nMission=2000|0|lunar-transfer\n"},
        {"a window's place", "[Window][Event Log]\nPos=80,420\nSize=500,300\n"},
    };
    for (const Line& l : kKept) EXPECT_NE(saved.find(l.line), std::string::npos) << l.name << "\n" << saved;
    EXPECT_EQ(ui::UnreadSettingsSentence(), "");
}

// A path is outside text: a settings file in a folder named with an escape sequence and C1 controls
// (U+0085; U+009B, the one-byte start of a terminal command), with a folder standing in its place, is
// said on the launcher and in the log with each control as its escape, never raw.
TEST_F(SettingsFileRoad, ASettingsPathWithControlCharactersIsSaidEscaped) {
    const fs::path odd = folder / "ctl\x1b[31mRED\xC2\x85x\xC2\x9B";
    fs::create_directories(odd / "tavrin_workspace.ini");  // a folder in the file's place: the read is owed
    Watch(odd / "tavrin_workspace.ini");
    const std::string shown = "\"" + folder.string() + "/ctl\\u001b[31mRED\\u0085x\\u009b/tavrin_workspace.ini\"";
    ::testing::internal::CaptureStderr();
    ui::UseSettingsFile(path.string(), kRoadShared);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ui::UnreadSettingsSentence(),
              "The settings file " + shown +
                  " could not be read: the saved layout and preferences will be read in once it can be. It is a "
                  "folder, not a regular file.");
    EXPECT_NE(log.find("[Tavrin] The settings file " + shown + " could not be read; the defaults stand. It is a folder, "
                       "not a regular file.\n"),
              std::string::npos)
        << log;
    for (const char* raw : {"\x1b", "\xC2\x85", "\xC2\x9B"}) {
        EXPECT_EQ(log.find(raw), std::string::npos) << log;
        EXPECT_EQ(ui::UnreadSettingsSentence().find(raw), std::string::npos);
    }
    ui::UseSettingsFile("");
}

// Each start that did not read the file says so on the launcher, with its reason, and writes nothing
// over what stands there (a link's file keeps its bytes, the link stays a link); a first start, with
// no file yet, is no failure: the launcher is ready and the first save makes the file.
TEST_F(SettingsFileRoad, TheLauncherSaysEachStartThatDidNotReadTheFile) {
    for (const StandingCase& c : kStandings) {
        SCOPED_TRACE(c.name);
        const fs::path kept = folder / "engineers.ini";
        std::ofstream(kept, std::ios::binary) << kFourWindowsFile;
        ASSERT_NO_FATAL_FAILURE(PutInPlace(c.standing, path, kept));
        ::testing::internal::CaptureStderr();
        ui::UseSettingsFile(path.string(), kRoadShared);
        EXPECT_EQ(ui::UnreadSettingsSentence(),
                  "The settings file \"" + path.string() +
                      "\" could not be read: the saved layout and preferences will be read in once it can be. " +
                      ReasonOf(c.standing, kept));
        LauncherFrames(3);
        const LauncherStatusLine line = ReadLauncherStatusLine();
        EXPECT_NE(line.caption.find("NOTREAD"), std::string::npos) << line.caption;
        EXPECT_EQ(line.text.rfind("Thesettingsfile", 0), 0u) << line.text;
        if (c.standing == Standing_DanglingLink) PictureLauncher(shell.window, "launcher_settings_dangling_link.png");
        if (c.standing == Standing_Fifo) PictureLauncher(shell.window, "launcher_settings_fifo.png");
        g_road.renames = 0;
        Change();
        ui::SaveSettingsFileNow();
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_road.renames, 0) << "nothing is written over what stands there";
        EXPECT_EQ(ReadAll(kept), kFourWindowsFile);
        EXPECT_FALSE(fs::exists(kept.string() + ".gone"));
        const fs::file_status standing = fs::symlink_status(path);
        EXPECT_EQ(standing.type(), c.standing == Standing_Folder ? fs::file_type::directory
                                   : c.standing == Standing_Fifo ? fs::file_type::fifo
                                                                 : fs::file_type::symlink);
        ui::UseSettingsFile("");
        TakeAway(c.standing, path, kept);
        fs::remove(kept);
    }

    ui::UseSettingsFile(path.string(), kRoadShared);  // no file yet: a first start
    EXPECT_EQ(ui::UnreadSettingsSentence(), "");
    LauncherFrames(3);
    EXPECT_NE(ReadLauncherStatusLine().caption.find("READY"), std::string::npos);
    Change();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << "the first save makes the file";
}

// The line goes once the file is read in, without waiting for a save: the file put in place of a
// folder, a link or a FIFO is read in within a few seconds of frames, before anything is written, and
// what it holds (the theme, the windows open) is the window's.
TEST_F(SettingsFileRoad, TheLineGoesOnceTheFileIsReadInWithoutASave) {
    for (const StandingCase& c : kStandings) {
        SCOPED_TRACE(c.name);
        ui::DarkThemeEnabled = 0;
        const fs::path kept = folder / "engineers.ini";
        std::ofstream(kept, std::ios::binary) << kFourWindowsFile;
        ASSERT_NO_FATAL_FAILURE(PutInPlace(c.standing, path, kept));
        ::testing::internal::CaptureStderr();
        ui::UseSettingsFile(path.string(), kRoadShared);
        LauncherFrames(3);
        EXPECT_NE(ui::UnreadSettingsSentence(), "");
        LauncherFramesUntilSaved();  // no save of the first frames reads the file put back
        TakeAway(c.standing, path, kept);
        fs::rename(kept, path);
        g_road.renames = 0;
        EXPECT_TRUE(LauncherFramesUntilReadIn()) << "read in at last";
        EXPECT_EQ(g_road.renames, 0) << "read in by no save";
        EXPECT_EQ(ReadAll(path), kFourWindowsFile);
        EXPECT_EQ(ui::DarkThemeEnabled, 1) << "the engineer's theme was read in";
        EXPECT_TRUE(layout->toolWindows[workspace::ToolWindow_Plots].open);
        LauncherFrames(2);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("could be read now; what it holds is taken in."), std::string::npos) << log;
        const LauncherStatusLine line = ReadLauncherStatusLine();
        EXPECT_NE(line.caption.find("READY"), std::string::npos) << line.caption;
        EXPECT_EQ(line.text.find("settingsfile"), std::string::npos) << line.text;
        // What the window's failed saves held is written now, over the file read in, not in its place.
        // The file's recent missions were merged when it was read in: the next save keeps them beside
        // this run's own.
        screens::AddRecentByKey(*launcher, "lunar-transfer", 2000);
        Change();
        const std::string saved = ReadAll(path);
        for (const std::string& section : Sections(kFourWindowsFile))
            EXPECT_NE(saved.find(section), std::string::npos) << section << " dropped:\n" << saved;
        EXPECT_NE(saved.find("\nMission=1000|1|earth-orbit\n"), std::string::npos) << "the file's mission\n" << saved;
        EXPECT_NE(saved.find("\nMission=2000|0|lunar-transfer\n"), std::string::npos) << "this run's\n" << saved;
        ui::UseSettingsFile("");
        fs::remove(path);
    }
}

// A file too large to be read whole put in the folder's place is damage, not a file that could not be
// read: the next save keeps it aside whole and writes the window's own, and the owed read is over. The
// launcher is ready again; nothing says the settings could not be read.
TEST_F(SettingsFileRoad, AFileTooLargePutInTheFoldersPlaceIsKeptAsideAndTheLineGoes) {
    fs::create_directory(path);
    ::testing::internal::CaptureStderr();
    ui::UseSettingsFile(path.string(), kRoadShared);
    LauncherFrames(3);
    EXPECT_NE(ReadLauncherStatusLine().caption.find("NOTREAD"), std::string::npos);
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << kEngineersFile;
    fs::resize_file(path, files::kMaxSettingsFileBytes + 1);
    screens::AddRecentByKey(*launcher, "lunar-transfer", 2000);
    Change();
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(fs::exists(path.string() + ".damaged")) << log;
    EXPECT_EQ(fs::file_size(path.string() + ".damaged"), files::kMaxSettingsFileBytes + 1);
    EXPECT_NE(ReadAll(path).find("\nMission=2000|0|lunar-transfer\n"), std::string::npos) << ReadAll(path);
    EXPECT_EQ(ui::UnreadSettingsSentence(), "");
    LauncherFrames(3);
    const LauncherStatusLine line = ReadLauncherStatusLine();
    EXPECT_NE(line.caption.find("READY"), std::string::npos) << line.caption << " " << line.text;
}

// The owed read outlasts a moment with nothing at the path and a save meanwhile: the save writes the
// window's own file there, which pays nothing, and the engineer's file put back afterwards is read in
// by the next save, every section kept.
TEST_F(SettingsFileRoad, NothingThereAndASaveMeanwhileLeaveTheFileOwedItsRead) {
    for (const StandingCase& c : kStandings) {
        SCOPED_TRACE(c.name);
        ui::DarkThemeEnabled = 0;
        const fs::path kept = folder / "engineers.ini";
        std::ofstream(kept, std::ios::binary) << kFourWindowsFile;
        ASSERT_NO_FATAL_FAILURE(PutInPlace(c.standing, path, kept));
        ::testing::internal::CaptureStderr();
        ui::UseSettingsFile(path.string(), kRoadShared);
        LauncherFrames(3);
        TakeAway(c.standing, path, kept);
        screens::AddRecentByKey(*launcher, "lunar-transfer", 2000);
        Change();  // nothing there: the window's own is written
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(ReadAll(path).find("earth-orbit"), std::string::npos) << "the window's own file";
        LauncherFrames(3);
        EXPECT_NE(ui::UnreadSettingsSentence(), "") << "still owed";
        EXPECT_NE(ReadLauncherStatusLine().caption.find("NOTREAD"), std::string::npos);

        fs::rename(kept, path);  // the engineer's file put back
        Change();
        EXPECT_TRUE(FramesUntilReadIn());
        FramesUntilSaved();
        ::testing::internal::GetCapturedStderr();
        const std::string saved = ReadAll(path);
        for (const std::string& section : Sections(kFourWindowsFile))
            EXPECT_NE(saved.find(section), std::string::npos) << section << " dropped:\n" << saved;
        struct Line { const char* name; const char* line; };
        const Line kKept[] = {
            {"the theme", "\nTheme=1\n"},
            {"the Plots open", "\nPlots=1\n"},
            {"a width", "\nBrowserWidth=333.0\n"},
            {"the file's mission", "\nMission=1000|1|earth-orbit\n"},
            {"this run's mission", "\nMission=2000|0|lunar-transfer\n"},
            {"a window's place", "[Window][Event Log]\nPos=80,420\nSize=500,300\n"},
        };
        for (const Line& l : kKept) EXPECT_NE(saved.find(l.line), std::string::npos) << l.name << "\n" << saved;
        EXPECT_EQ(ui::UnreadSettingsSentence(), "");
        ui::UseSettingsFile("");
        fs::remove(path);
        screens::InitLauncherState(*launcher);
    }
}

// Another program's settings file of 122 lines, as a user's window leaves it: the places of 22
// windows, the dark theme and five pop-out charts of other missions, and two recent missions.
std::vector<std::string> OtherProgramsFile() {
    std::vector<std::string> sections;
    for (int i = 0; i < 22; ++i) {
        char text[128];
        std::snprintf(text, sizeof text, "[Window][Panel %d]\nPos=%d,%d\nSize=%d,%d\nCollapsed=0\n\n", i, 10 + 7 * i,
                      20 + 3 * i, 300 + i, 200 + 2 * i);
        sections.emplace_back(text);
    }
    sections.emplace_back("[TavrinWorkspace][Layout]\nTheme=1\nPopout=Altitude:301:Earth:Survey One\n"
                          "Popout=Speed:302:Earth:Survey Two\nPopout=Altitude:303:Moon:Survey Three\n"
                          "Popout=Speed:304:Moon:Survey Four\nPopout=Altitude:305:Mars:Survey Five\n\n");
    sections.emplace_back("[TavrinLauncher][Recent]\nMission=1000|1|earth-orbit\nMission=1100|0|earth-moon\n\n");
    return ui::testing::LinesOfSections(sections);
}

ui::testing::SlowWriterOfTest* g_roadWriter = nullptr;  // writes on while the window's end sleeps
void RoadWriterWritesOn() { g_roadWriter->WriteDue(ui::testing::StillClockOfTest::Now()); }

// The start found a folder in the file's place; another program then puts its file there, a line every
// 30 ms of the clock, and the window ends while it writes (or just after, before the file has stood
// still). The frames meanwhile ask for saves: none writes over the file, and nothing of it is read in.
// The end waits for the file to stand still two seconds, reads it in and saves: every line the other
// program wrote is in the file, and so is this run's own mission.
TEST_F(SettingsFileRoad, AFileAnotherProgramStillWritesWhenTheWindowEndsLosesNoLine) {
    const std::vector<std::string> lines = OtherProgramsFile();
    ASSERT_EQ(lines.size(), 122u);
    // `timesAheadSeconds`: the file's times as a file server whose clock runs that far ahead stamps them.
    const struct { const char* name; size_t endAt; double timesAheadSeconds; } kRows[] = {
        {"closed early in the write", 15, 0},
        {"closed mid-file", 70, 0},
        {"closed in its last lines", 118, 0},
        {"closed as its last line is written", 122, 0},
        {"closed mid-file, its times an hour ahead", 70, 3600},
        {"closed as its last line is written, its times an hour ahead", 122, 3600},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        fs::create_directory(path);
        ::testing::internal::CaptureStderr();
        ui::UseSettingsFile(path.string(), kRoadShared);
        LauncherFrames(3);
        screens::AddRecentByKey(*launcher, "lunar-transfer", 2000);  // this run's own
        ImGui::MarkIniSettingsDirty();
        ui::testing::SlowWriterOfTest writer{lines, 0.03, 0, 0, row.timesAheadSeconds};
        g_roadWriter = &writer;
        ui::testing::StillClockOfTest::OnSleep(RoadWriterWritesOn);
        ASSERT_NO_FATAL_FAILURE(writer.Start(path, ui::testing::StillClockOfTest::Now()));
        while (writer.written < row.endAt) {
            LauncherFrames(1);
            ui::WaitForSettingsSaveBesideFrame();
            ui::WaitForSettingsReadBesideFrame();
            ASSERT_NO_FATAL_FAILURE(writer.WriteDue(ui::testing::StillClockOfTest::Now()));
            ASSERT_EQ(ReadAll(path), writer.Text()) << "written over while another program writes it";
            ASSERT_NE(ui::UnreadSettingsSentence(), "") << "read in while another program writes it";
        }
        ui::SaveSettingsFileNow();
        ui::testing::StillClockOfTest::OnSleep(nullptr);
        g_roadWriter = nullptr;
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(writer.Done()) << said;
        const std::string saved = ReadAll(path);
        for (const std::string& lost : ui::testing::LinesLost(lines, saved)) ADD_FAILURE() << "lost: " << lost;
        EXPECT_NE(saved.find("\nMission=2000|0|lunar-transfer\n"), std::string::npos) << "this run's own\n" << saved;
        EXPECT_NE(said.find("could be read now; what it holds is taken in."), std::string::npos) << said;
        EXPECT_EQ(said.find("was not saved"), std::string::npos) << said;
        ui::UseSettingsFile("");
        fs::remove(path);
        screens::InitLauncherState(*launcher);
    }
}

}  // namespace
