// A window whose start could not read the settings file (a folder stood there), and another program
// that then puts its file there line by line: the window takes the file in only once it has stood
// still for two seconds, writes nothing over it before, and at its end waits for it within the end's
// bound. Whatever the moment, every line the other program wrote is in the file at the end. The frames
// are the library's own, a sixtieth of a second each, on a clock of the test's that also times the
// window's end; the writer writes by the same clock. The file's own times play no part: a file server
// whose clock runs an hour ahead stamps them so, and such a file is read in as soon as any other.
#include "ui/settings_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "files/whole_file.h"
#include "tests/platform/bounded_wait.h"
#include "tests/ui/read_back.h"
#include "tests/ui/settings_handler_of_test.h"
#include "tests/ui/settings_slow_writer_of_test.h"
#include "tests/ui/settings_still_clock_of_test.h"
#include "ui/settings_late_read.h"

namespace fs = std::filesystem;
using namespace tavrin::ui;
using tavrin::ui::testing::ReadAll;
using tavrin::ui::testing::StillClockOfTest;

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

// The window's own setting, changed while the folder stood: the window's saves carry it.
int g_writerValue = 0;
void* OpenValue(ImGuiContext*, ImGuiSettingsHandler*, const char*) { return &g_writerValue; }
void ReadValue(ImGuiContext*, ImGuiSettingsHandler*, void*, const char* line) {
    std::sscanf(line, "Value=%d", &g_writerValue);
}
void WriteValue(ImGuiContext*, ImGuiSettingsHandler*, ImGuiTextBuffer* out) {
    out->appendf("[TestValue][Data]\nValue=%d\n\n", g_writerValue);
}
constexpr const char* kWindowsOwn = "[TestValue][Data]\nValue=7\n";
constexpr const char* kBeingPut = "A file is being put there: it is read in once it has stood still for 2 seconds.";

// The other program's file: the places of 24 windows, 120 lines.
std::vector<std::string> OtherProgramsSections() {
    std::vector<std::string> sections;
    for (int i = 0; i < 24; ++i) {
        char text[160];
        std::snprintf(text, sizeof text, "[Window][Panel %02d]\nPos=%d,%d\nSize=%d,%d\nCollapsed=0\n\n", i, 10 + 7 * i,
                      20 + 3 * i, 300 + i, 200 + 2 * i);
        sections.emplace_back(text);
    }
    return sections;
}

using tavrin::ui::testing::SlowWriterOfTest;
SlowWriterOfTest* g_writer = nullptr;  // writes on while the window's end sleeps
void WriteOnWhileTheEndSleeps() { g_writer->WriteDue(StillClockOfTest::Now()); }

struct SlowWriterRoad {
    fs::path folder, path;
    ImGuiContext* context = nullptr;
    StillClockOfTest clock;
    SlowWriterRoad() {
        folder = fs::temp_directory_path() / ("tavrin-settings-slow-writer-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = folder / "tavrin_workspace.ini";
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {640.0f, 480.0f};
        io.DeltaTime = kFrameSeconds;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        ImGuiContextHook step{};
        step.Type = ImGuiContextHookType_NewFramePre;
        step.Callback = [](ImGuiContext*, ImGuiContextHook*) { StillClockOfTest::Step(ImGui::GetIO().DeltaTime); };
        ImGui::AddContextHook(context, &step);
        tavrin::ui::testing::AddSettingsHandlerOfTest("TestValue", OpenValue, ReadValue, WriteValue);
        g_writerValue = 0;
    }
    ~SlowWriterRoad() {
        UseSettingsFile("");
        SetExitSaveSeconds(0);
        ImGui::DestroyContext(context);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // One frame that asks for a save (as a window moved at every frame would), its work beside the
    // frame waited for, so the clock alone says what happens when; then the writer writes what is due.
    static void Frame(SlowWriterOfTest& writer) {
        ImGui::NewFrame();
        ImGui::GetIO().WantSaveIniSettings = true;
        SaveSettingsFileIfDue();
        ImGui::EndFrame();
        WaitForSettingsSaveBesideFrame();
        WaitForSettingsReadBesideFrame();
        writer.WriteDue(StillClockOfTest::Now());
    }
};

// Where the window ends: after the writer is done and the file read in, while it writes, or while it
// writes past the end's bound.
enum Ending { Ending_AfterReadIn, Ending_MidWrite, Ending_PastTheBound };

struct WriterCase {
    const char* name;
    double lineSeconds;
    size_t pauseAfter;
    double pauseSeconds;
    double timesAheadSeconds;  // the file's times, stamped this far ahead of the wall clock at each write
    Ending ending;
    size_t endAtLine;  // the line written last when the window ends mid-write
};
const WriterCase kWriters[] = {
    {"line by line at 30 ms", 0.03, 0, 0.0, 0, Ending_AfterReadIn, 0},
    {"pausing 1.5 s mid-file", 0.03, 60, 1.5, 0, Ending_AfterReadIn, 0},
    {"pausing 1.9 s mid-file", 0.03, 60, 1.9, 0, Ending_AfterReadIn, 0},
    {"still writing when the window ends", 0.03, 0, 0.0, 0, Ending_MidWrite, 40},
    {"pausing 1.5 s when the window ends", 0.03, 60, 1.5, 0, Ending_MidWrite, 60},
    // A line every second and a half for three minutes: it never stands still within the end's 30 s,
    // which pass on the test's clock, not the wall's.
    {"still writing past the end's bound", 1.5, 0, 0.0, 0, Ending_PastTheBound, 10},
    // A file server's clock an hour ahead of this computer's: the file is read in two seconds after it
    // stands still, as any other, and not before.
    {"put whole at once, its times an hour ahead", 0.0, 0, 0.0, 3600, Ending_AfterReadIn, 0},
    {"line by line at 30 ms, its times an hour ahead", 0.03, 0, 0.0, 3600, Ending_AfterReadIn, 0},
    {"pausing 1.9 s mid-file, its times an hour ahead", 0.03, 60, 1.9, 3600, Ending_AfterReadIn, 0},
    {"still writing when the window ends, its times an hour ahead", 0.03, 0, 0.0, 3600, Ending_MidWrite, 40},
};

TEST(SettingsSlowWriter, EveryLineTheOtherProgramWroteIsInTheFileAtTheEnd) {
    const std::vector<std::string> sections = OtherProgramsSections();
    for (const WriterCase& row : kWriters) {
        SCOPED_TRACE(row.name);
        SlowWriterRoad road;
        fs::create_directory(road.path);
        ::testing::internal::CaptureStderr();
        UseSettingsFile(road.path.string());
        ASSERT_NE(UnreadSettingsSentence(), "");
        g_writerValue = 7;  // the window's own change, while the folder stands
        SlowWriterOfTest writer{tavrin::ui::testing::LinesOfSections(sections), row.lineSeconds, row.pauseAfter,
                                row.pauseSeconds, row.timesAheadSeconds};
        g_writer = &writer;
        StillClockOfTest::OnSleep(WriteOnWhileTheEndSleeps);
        ASSERT_NO_FATAL_FAILURE(writer.Start(road.path, StillClockOfTest::Now()));

        // While it writes, and until it has stood still two seconds: nothing read in, nothing written over.
        double readInAt = -1;
        bool saidBeingPut = false;
        const auto framesGoOn = [&] {
            return row.ending == Ending_AfterReadIn ? readInAt < 0 : writer.written < row.endAtLine;
        };
        for (int frame = 0; frame < 60 * 20 && framesGoOn(); ++frame) {  // twenty seconds of the clock at most
            SlowWriterRoad::Frame(writer);
            if (UnreadSettingsSentence().empty()) readInAt = StillClockOfTest::Now();
            if (!writer.Done()) {
                ASSERT_EQ(ReadAll(road.path), writer.Text()) << "written over while another program writes it";
                ASSERT_LT(readInAt, 0.0) << "read in while another program writes it";
            }
            saidBeingPut = saidBeingPut || UnreadSettingsSentence().find(kBeingPut) != std::string::npos;
        }
        EXPECT_TRUE(saidBeingPut) << "the line never said the file is being put there";
        if (row.ending == Ending_AfterReadIn) {
            ASSERT_GE(readInAt, 0.0) << "never read in";
            std::printf("[ READ IN  ] %s: %.2f s of the clock after its last line\n", row.name,
                        readInAt - writer.DoneAt());
            EXPECT_GE(readInAt - writer.DoneAt(), 2.0) << "read in before it stood still two seconds";
            EXPECT_LE(readInAt - writer.DoneAt(), 3.0) << "read in soon after it stood still";
            for (int frame = 0; frame < 6; ++frame) SlowWriterRoad::Frame(writer);  // the saves after it
        } else {
            ASSERT_LT(readInAt, 0.0) << "read in while it was still being written";
            ASSERT_FALSE(writer.Done());
        }
        SaveSettingsFileNow();
        StillClockOfTest::OnSleep(nullptr);
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (row.ending == Ending_PastTheBound) {
            EXPECT_FALSE(writer.Done()) << "the end outlasted its bound";
            EXPECT_NE(said.find("was not saved, so this window's layout and preferences are not kept: another program "
                                "is still writing it: it did not stand still for 2 seconds within 30 seconds, so it "
                                "is not written over."),
                      std::string::npos)
                << said;
            while (!writer.Done()) {
                StillClockOfTest::Step(row.lineSeconds);
                ASSERT_NO_FATAL_FAILURE(writer.WriteDue(StillClockOfTest::Now()));
            }
        }
        ASSERT_TRUE(writer.Done()) << said;
        const std::string atEnd = ReadAll(road.path);
        for (const std::string& lost : tavrin::ui::testing::LinesLost(writer.lines, atEnd))
            ADD_FAILURE() << "lost: " << lost;
        if (row.ending == Ending_PastTheBound) {
            EXPECT_EQ(atEnd, writer.Text()) << "nothing written over it";
        } else {
            EXPECT_NE(atEnd.find(kWindowsOwn), std::string::npos) << "the window's own change is saved\n" << atEnd;
            EXPECT_EQ(said.find("was not saved"), std::string::npos) << said;
        }
        g_writer = nullptr;
    }
}

}  // namespace

namespace {

// Reads of the watched file held after they have read it, while `g_hold` is set (kHangSeconds at most);
// `g_readsOut` counts those that have not returned.
std::string g_watched;
std::atomic<bool> g_hold{false};
std::atomic<int> g_readsOut{0}, g_readsHeld{0};
int HoldTheRead(const char* path) {
    if (g_watched != path) return 0;
    g_readsHeld += 1;
    tavrin::platform::testing::WaitUntil([] { return !g_hold.load(); }, tavrin::platform::testing::kHangSeconds);
    g_readsOut -= 1;
    return 0;
}

// The read of a file put in place hangs on the disk beside the frame; then the window ends, or changes
// its settings file. The wait for that read shares the end's bound: the window goes on (here: the call
// returns while the read still hangs), says that no save was tried, not that the disk did not finish
// one, and writes nothing over the file.
TEST(SettingsSlowWriter, TheEndWithTheSettingsReadHungIsBoundedAndSaysNoSaveWasTried) {
    const struct { const char* name; bool end; const char* said; } kRows[] = {
        {"the window's end", true,
         "was not saved, so this window's layout and preferences are not kept: a read of it did not come back within "
         "0.5 seconds, so no save was tried; the previous file stands."},
        {"the settings file changed", false, "did not come back within 0.5 seconds; it is left to finish on its own."},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        SlowWriterRoad road;
        fs::create_directory(road.path);
        ::testing::internal::CaptureStderr();
        UseSettingsFile(road.path.string());
        g_writerValue = 7;
        const std::string file = "[Window][Placed]\nPos=300,200\nSize=420,260\nCollapsed=0\n\n";
        fs::remove(road.path);
        std::ofstream(road.path, std::ios::binary) << file;
        g_watched = road.path.string();
        g_hold = true;
        g_readsHeld = 0;
        g_readsOut = 1;  // the one read the frames start
        tavrin::files::SetWholeFileReadObserver(HoldTheRead);
        for (int frame = 0; frame < 90; ++frame) {  // a second and a half of the clock: the read is tried again
            ImGui::NewFrame();
            SaveSettingsFileIfDue();
            ImGui::EndFrame();
        }
        const bool held = tavrin::platform::testing::WaitUntil([] { return g_readsHeld.load() == 1; },
                                                               tavrin::platform::testing::kHangSeconds);
        SetExitSaveSeconds(0.5);
        if (held && row.end) SaveSettingsFileNow();
        if (held && !row.end) UseSettingsFile("");
        const bool stillHung = g_readsOut.load() == 1;
        g_hold = false;
        EXPECT_TRUE(tavrin::platform::testing::WaitUntil([] { return g_readsOut.load() == 0; },
                                                         tavrin::platform::testing::kHangSeconds));
        tavrin::files::SetWholeFileReadObserver(nullptr);
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(held) << "the read beside the frame never started";
        EXPECT_TRUE(stillHung) << "the call waited for the read";
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
        EXPECT_EQ(said.find("had not finished the save"), std::string::npos) << said;
        EXPECT_EQ(ReadAll(road.path), file) << "nothing written over it";
    }
}

}  // namespace
