// A settings file reaches the interface library only as far as the program uses it: what the file's
// window and table sections hold reads as the library itself reads it, while a hand-made file of
// more windows or tables than the program keeps, of tables wider than its widest, or of docks while
// docking is off, neither swells what is written nor makes the library walk all it holds per section.
// Through the settings reader and writer the program uses, with the library's own handlers.
#include "ui/settings_sections.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "files/whole_file.h"
#include "tests/files/file_test_helpers.h"
#include "tests/ui/read_back.h"
#include "tests/ui/settings_handler_of_test.h"
#include "ui/settings_file.h"
#include "ui/table_limits.h"

namespace fs = std::filesystem;
using namespace tavrin::ui;
using tavrin::ui::testing::ReadAll;
using tavrin::files::testing::TempFolder;

namespace {

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct Context {
    ImGuiContext* context;
    explicit Context(bool docking = false) {
        context = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        if (docking) ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_DockingEnable;
    }
    ~Context() { ImGui::DestroyContext(context); }
};

std::string Saved() {
    size_t size = 0;
    const char* text = ImGui::SaveIniSettingsToMemory(&size);
    return std::string(text, size);
}

int32_t WindowsHeld() {
    int32_t count = 0;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (ImGuiWindowSettings* s = g.SettingsWindows.begin(); s != nullptr; s = g.SettingsWindows.next_chunk(s)) ++count;
    return count;
}

int32_t TablesHeld() {
    int32_t count = 0;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (ImGuiTableSettings* s = g.SettingsTables.begin(); s != nullptr; s = g.SettingsTables.next_chunk(s))
        if (s->ID != 0) ++count;
    return count;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

std::string Hex(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(n));
    return text;
}

template <typename Make>
std::string Repeat(int count, Make make) {
    std::string text;
    for (int n = 1; n <= count; ++n) text += make(n);
    return text;
}

}  // namespace

// Within what the program keeps, the library ends up holding just what its own reading of the file
// gives: the same windows (a window met twice keeps its first name and its last lines), the same
// tables, comments and odd headers skipped alike, each line ending alike.
TEST(SettingsSections, WhatTheProgramKeepsReadsAsTheLibraryReadsIt) {
    const std::string text =
        "; made by hand\n"
        "stray line before any section\n"
        "[Window][Main]\nPos=10,20\nSize=300,200\nCollapsed=1\n\n"
        "[Window][Tools###tools]\r\nPos=1,1\r\nSize=50,60\r\n"
        "[Unknown][Main]\nPos=7,7\n"
        "[Window][Main]\nPos=30,40\nSize=100,100\n"
        "[Window][Other title###tools]\nPos=2,2\n"
        "[Window][with [brackets] inside]\nPos=5,5\n[no second part]\nSize=8,8\n[Window]not a header\n"
        "[Table][0x0000ABCD,3]\nRefScale=13\nColumn 0  Width=40 Visible=1\nColumn 2  Width=50\n"
        "[Table][nonsense]\nColumn 0  Width=1\n"
        "[Table][0x00001234,2]\nColumn 1  Weight=0.5000 Sort=0v\n"
        "[Table][0x0000ABCD,2]\nColumn 1  Weight=1.0000\n\n"
        "[Docking][Data]\nDockNode ID=0x00000001 Pos=10,10 Size=200,200\n";
    for (const bool docking : {false, true}) {
        std::string direct;
        {
            Context library(docking);
            ImGui::LoadIniSettingsFromMemory(text.data(), text.size());
            direct = Saved();
        }
        Context ours(docking);
        const UsedSettings used = KeepUsedSettings(text);
        EXPECT_EQ(used.windowsLeftOut + used.tablesLeftOut + used.dockNodesLeftOut, 0);
        ImGui::LoadIniSettingsFromMemory(used.text.data(), used.text.size());
        EXPECT_EQ(Saved(), direct) << (docking ? "docking on" : "docking off");
        EXPECT_LE(used.text.size(), text.size());
    }
}

// Hand-made files the library alone would take whole: through the program's reader and writer the
// library holds no more than the program keeps, what is written stays small, and it reads back as
// it was written. The 850 tables of 512 columns were once read from 57 KB and written as 16.9 MB.
TEST(SettingsSections, AHandMadeFileCannotSwellWhatIsWritten) {
    const TempFolder folder("tavrin-settings-sections");
    const fs::path path = folder.path / "tavrin_workspace.ini";
    const std::string longName(kLongestWindowName + 1, 'w');
    const auto wideTable = [](int n) { return "[Table][" + Hex(n) + ",512]\nColumn 0 Visible=1\n\n"; };
    const auto widestTable = [](int n) { return "[Table][" + Hex(n) + ",64]\nColumn 63 Visible=1\n\n"; };
    const auto table = [](int n) { return "[Table][" + Hex(n) + ",4]\nColumn 0  Width=80\n"; };
    const auto window = [](int n) { return "[Window][Panel " + std::to_string(n) + "]\nPos=9,0\n"; };
    const auto dockNode = [](int n) { return "DockNode ID=" + Hex(n) + " Pos=9,0 Size=9,9\n"; };
    const auto dockSection = [&](int n) { return "[Docking][Data]\n" + dockNode(n); };
    struct Case {
        const char* name;
        std::string text;
        bool docking;
        int32_t windowsHeld, tablesHeld;  // in the library after the read (its own "Debug##Default" not yet made)
        const char* logged;               // what the read's log line says was left out; "" for no line
        size_t mostWritten;
    };
    const Case kCases[] = {
        {"850 tables of 512 columns", Repeat(850, wideTable), false, 0, 0, "(850 table sections)", 16},
        {"a table of fewer than no columns", "[Table][0x00000001,-5]\nColumn 0  Width=3\n", false, 0, 0,
         "(1 table section)", 16},
        {"tables of the widest width and one wider",
         Repeat(2, widestTable) + "[Table][0x00000009,65]\nColumn 0  Width=9\n", false, 0, 2, "(1 table section)",
         2 * 64 * 24},
        {"more tables than the program keeps", Repeat(kMostTableSettings + 36, table), false, 0, kMostTableSettings,
         "(36 table sections)", kMostTableSettings * 128},
        {"more windows than the program keeps", Repeat(kMostWindowSettings + 200, window), false, kMostWindowSettings, 0,
         "(200 window sections)", kMostWindowSettings * 48},
        {"a window of a name longer than any of the program's",
         "[Window][" + longName + "]\nPos=1,1\n[Window][Kept]\nPos=2,2\n", false, 1, 0, "(1 window section)", 64},
        {"docks while docking is off", Repeat(3000, dockSection), false, 0, 0, "", 16},
        {"more docks than the program keeps", "[Docking][Data]\n" + Repeat(kMostDockNodes + 5, dockNode), true, 0, 0,
         "(5 dock nodes)", kMostDockNodes * 60},
    };
    for (const Case& c : kCases) {
        Context context(c.docking);
        WriteAll(path, c.text);
        std::string reason;
        ::testing::internal::CaptureStderr();
        const bool read = LoadSettingsFile(path.string(), reason);
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(read) << c.name << ": " << reason;
        EXPECT_EQ(WindowsHeld(), c.windowsHeld) << c.name;
        EXPECT_EQ(TablesHeld(), c.tablesHeld) << c.name;
        if (c.logged[0] == '\0') {
            EXPECT_EQ(log, "") << c.name;
        } else {
            EXPECT_EQ(log, "[Tavrin] The settings file \"" + path.string() + "\" holds what the program does not use " +
                               c.logged + "; it is left out.\n")
                << c.name;
        }
        if (c.docking) {
            EXPECT_LE(ImGui::GetCurrentContext()->DockContext.NodesSettings.Size, kMostDockNodes) << c.name;
        }
        ASSERT_TRUE(WriteSettingsFile(path.string(), reason)) << c.name << ": " << reason;
        const std::string written = ReadAll(path);
        EXPECT_LE(written.size(), c.mostWritten) << c.name;
        EXPECT_EQ(Count(written, "[Table]"), static_cast<size_t>(c.tablesHeld)) << c.name;
        Context next(c.docking);
        ASSERT_TRUE(LoadSettingsFile(path.string(), reason)) << c.name << ": " << reason;
        EXPECT_EQ(Saved(), written) << c.name << ": the written file reads back as it was written";
    }
}

// The most the program keeps, each window named as long as it may be and each table as wide, every
// column holding every field the library reads back: still a small file, read back whole as it was
// written. (A column's "UserID" the library writes in a form its own reader does not take.)
TEST(SettingsSections, TheLargestFileTheWriterProducesReadsBackWhole) {
    const TempFolder folder("tavrin-settings-largest");
    const fs::path path = folder.path / "tavrin_workspace.ini";
    std::string text;
    for (int n = 0; n < kMostWindowSettings; ++n) {
        std::string name = std::to_string(n) + "-";
        name += std::string(kLongestWindowName - name.size(), 'n');
        text += "[Window][" + name + "]\nPos=-30000,-30000\nSize=30000,30000\nViewportPos=-30000,-30000\n" +
                "ViewportId=0xFFFFFFFF\nDockId=0xFFFFFFFF,999\nClassId=0xFFFFFFFF\nCollapsed=1\n";
    }
    char line[160];
    for (int t = 0; t < kMostTableSettings; ++t) {
        std::snprintf(line, sizeof line, "[Table][0x%08X,%d]\nRefScale=123456.7\n", t + 1, kMostTableColumns);
        text += line;
        for (int c = 0; c < kMostTableColumns; ++c) {
            std::snprintf(line, sizeof line, "Column %d Width=99999 Visible=1 Order=%d Sort=%dv\n", c,
                          c, c);
            text += line;
        }
    }
    WriteAll(path, text);
    std::string reason, written;
    {
        Context context;
        ASSERT_TRUE(LoadSettingsFile(path.string(), reason)) << reason;
        ASSERT_TRUE(WriteSettingsFile(path.string(), reason)) << reason;
        written = ReadAll(path);
    }
    EXPECT_LT(written.size(), tavrin::files::kMaxSettingsFileBytes / 4);
    EXPECT_EQ(Count(written, "[Window]"), static_cast<size_t>(kMostWindowSettings));
    EXPECT_EQ(Count(written, "[Table]"), static_cast<size_t>(kMostTableSettings));
    Context next;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(LoadSettingsFile(path.string(), reason)) << reason;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing of it is left out";
    EXPECT_TRUE(Saved() == written) << "Compared as a yes or no: the text is some megabytes";
}

namespace {

// A section of the program's own, whose reader keeps every line the library hands it, whole as a C
// string.
std::vector<std::string> g_linesRead;
void* OpenLines(ImGuiContext*, ImGuiSettingsHandler*, const char*) { return &g_linesRead; }
void ReadLines(ImGuiContext*, ImGuiSettingsHandler*, void*, const char* line) { g_linesRead.emplace_back(line); }
void WriteNoLines(ImGuiContext*, ImGuiSettingsHandler*, ImGuiTextBuffer*) {}

}  // namespace

// The library ends a line at a zero byte and hands a section's reader the part before it as if it
// were the whole line: a line of nothing, or the front of another's. In the program's own sections
// the zero comes through as a control byte, which the reader refuses; the library's own sections
// read as the library reads them.
TEST(SettingsSections, AZeroByteReachesTheProgramsOwnReaderAsAControlByte) {
    const std::string text = std::string("[TavrinLines][Data]\nName=Al\0pha\n\0Mission=1\nPlain\n"
                                         "[Window][Main]\nPos=10,20\0junk\nSize=300,200\n",
                                         92);
    ASSERT_EQ(text.back(), '\n');
    std::string direct;
    {
        Context library;
        ImGui::LoadIniSettingsFromMemory(text.data(), text.size());
        direct = Saved();
    }
    Context ours;
    tavrin::ui::testing::AddSettingsHandlerOfTest("TavrinLines", OpenLines, ReadLines, WriteNoLines);
    g_linesRead.clear();
    const UsedSettings used = KeepUsedSettings(text);
    ImGui::LoadIniSettingsFromMemory(used.text.data(), used.text.size());
    const std::vector<std::string> expected = {"Name=Al\x1Apha", "\x1AMission=1", "Plain"};
    EXPECT_EQ(g_linesRead, expected);
    EXPECT_EQ(Saved(), direct) << "the window section reads as the library reads it";
}
