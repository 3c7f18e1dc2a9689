// The [Layout] section of the settings file: reading lines into the UI state and writing it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include "platform/atomic_target.h"
#include "ui/palette.h"
#include "ui/settings_file.h"
#include "workspace/core/layout_settings.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/windows/plots_logic.h"

using namespace tavrin;
using namespace tavrin::workspace;
namespace fs = std::filesystem;

namespace {

std::string Section(const WorkspaceUiState& state) {
    ImGuiTextBuffer buffer;
    AppendLayoutSection(state, buffer);
    return std::string(buffer.c_str());
}

// Reads a written section back line by line, skipping its header as the settings reader does: a line
// ends at a '\n' or a '\r', either.
void ReadSection(WorkspaceUiState& state, const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find_first_of("\n\r", start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '[') continue;
        ApplyLayoutLine(state, line.c_str());
    }
}

class LayoutSettings : public ::testing::Test {
protected:
    void SetUp() override { savedTheme = ui::DarkThemeEnabled; }
    void TearDown() override { ui::DarkThemeEnabled = savedTheme; }
    int32_t savedTheme = 0;
};

TEST_F(LayoutSettings, DefaultSectionText) {
    ui::DarkThemeEnabled = 0;
    const WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    EXPECT_EQ(Section(state),
              "[TavrinWorkspace][Layout]\n"
              "Explorer=1\nInspector=0\nTimeline=1\nPlaneMap=0\nMissionSequence=0\nValidationCenter=0\n"
              "EventLog=0\nPlots=0\nMissionAssist=0\nGraphics3D=1\nTrajectoryMap=1\nExportCenter=0\n"
              "Recording=0\nIterationWorkflow=0\n"
              "Channel_Altitude=1\nChannel_Speed=1\nChannel_DragAccel=0\nChannel_DragForce=0\nChannel_Thrust=0\n"
              "Channel_Throttle=0\nChannel_Propellant=0\nChannel_Mass=0\nChannel_Perigee=0\nChannel_Apogee=0\n"
              "Channel_Inclination=0\nChannel_Raan=0\nChannel_Eccentricity=0\n"
              "ViewBodyId=0\nTheme=0\nAssistRiskPolicy=0\nAssistActionOverrides=0\n\n");
}

TEST_F(LayoutSettings, RoundTrip) {
    WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    state.toolWindows[ToolWindow_Plots].open = true;
    state.toolWindows[ToolWindow_Plots].minimised = true;
    state.toolWindows[ToolWindow_Explorer].open = false;
    state.browserWidth = 312.5f;
    state.timelineHeight = 180.0f;
    state.channelShown[1] = false;
    state.channelShown[12] = true;
    state.viewBodyId = 18446744073709551615ull;
    state.assistRiskPolicy = 0x123456789abcdefull;
    state.assistActionOverrides = 77;
    state.popouts[2] = {4, 9, "Probe", "Relay Test", {}};
    state.popouts[5] = {12, 3, "Sat: 1", "100% Moon", {}};
    state.popouts[6] = {0, 0, {}, {}, {}};    // no body: not written
    state.popouts[9] = {1, 8, "Sat\r2", "Line\nBreaks\r", "/m/a\rb.json"};
    ui::DarkThemeEnabled = 1;
    const std::string text = Section(state);

    ui::DarkThemeEnabled = 0;
    WorkspaceUiState read = MakeDefaultWorkspaceUiState();
    ReadSection(read, text);
    EXPECT_EQ(ui::DarkThemeEnabled, 1);
    for (int32_t id = 0; id < kToolWindowCount; ++id) {
        EXPECT_EQ(read.toolWindows[id].open, state.toolWindows[id].open) << id;
        EXPECT_EQ(read.toolWindows[id].minimised, state.toolWindows[id].minimised) << id;
    }
    EXPECT_EQ(read.browserWidth, 312.5f);
    EXPECT_EQ(read.graphics2DWidth, 0.0f);
    EXPECT_EQ(read.timelineHeight, 180.0f);
    for (int32_t c = 0; c < kTelemetryChannelCount; ++c) EXPECT_EQ(read.channelShown[c], state.channelShown[c]) << c;
    EXPECT_EQ(read.viewBodyId, state.viewBodyId);
    EXPECT_EQ(read.assistRiskPolicy, state.assistRiskPolicy);
    EXPECT_EQ(read.assistActionOverrides, 77u);
    // Pop-outs come back into the first free slots, in the order written.
    EXPECT_EQ(read.popouts[0].channel, 4);
    EXPECT_EQ(read.popouts[0].bodyId, 9u);
    EXPECT_EQ(read.popouts[1].channel, 12);
    EXPECT_EQ(read.popouts[1].bodyId, 3u);
    EXPECT_STREQ(read.popouts[1].bodyName, "Sat: 1");      // a ':' and a '%' come back whole
    EXPECT_STREQ(read.popouts[1].missionName, "100% Moon");
    // Line breaks in a name, either kind, come back whole: the line is not split.
    EXPECT_EQ(read.popouts[2].channel, 1);
    EXPECT_EQ(read.popouts[2].bodyId, 8u);
    EXPECT_STREQ(read.popouts[2].bodyName, "Sat\r2");
    EXPECT_STREQ(read.popouts[2].missionName, "Line\nBreaks\r");
    EXPECT_STREQ(read.popouts[2].missionFile, "/m/a\rb.json");
    EXPECT_EQ(read.popouts[3].channel, -1);
    EXPECT_NE(text.find("Popout=Eccentricity:3:Sat%3A 1:100%25 Moon\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Popout=Speed:8:Sat%0D2:Line%0ABreaks%0D:/m/a%0Db.json\n"), std::string::npos) << text;
    EXPECT_EQ(Section(read), text);
}

TEST_F(LayoutSettings, Lines) {
    struct Case { const char* name; const char* line; bool (*check)(const WorkspaceUiState&); };
    const Case kCases[] = {
        {"browser opens minimised", "Explorer=3",
         [](const WorkspaceUiState& s) { return s.toolWindows[0].open && s.toolWindows[0].minimised; }},
        {"browser closed", "Explorer=0",
         [](const WorkspaceUiState& s) { return !s.toolWindows[0].open && !s.toolWindows[0].minimised; }},
        {"lowest byte only", "Plots=257",
         [](const WorkspaceUiState& s) { return s.toolWindows[7].open && !s.toolWindows[7].minimised; }},
        {"negative width kept as read", "BrowserWidth=-5", [](const WorkspaceUiState& s) { return s.browserWidth == -5.0f; }},
        {"width that is no number", "BrowserWidth=wide", [](const WorkspaceUiState& s) { return s.browserWidth == 0.0f; }},
        {"width nan refused", "BrowserWidth=nan", [](const WorkspaceUiState& s) { return s.browserWidth == 0.0f; }},
        {"width inf refused", "InspectorWidth=inf", [](const WorkspaceUiState& s) { return s.inspectorWidth == 0.0f; }},
        {"height -inf refused", "TimelineHeight=-inf", [](const WorkspaceUiState& s) { return s.timelineHeight == 0.0f; }},
        {"width infinity refused", "Graphics2DWidth=INFINITY", [](const WorkspaceUiState& s) { return s.graphics2DWidth == 0.0f; }},
        {"channel key in other case", "Channel_altitude=0", [](const WorkspaceUiState& s) { return s.channelShown[0]; }},
        {"unknown channel", "Channel_Colour=1", [](const WorkspaceUiState& s) { return !s.channelShown[2]; }},
        {"channel off", "Channel_Speed=0", [](const WorkspaceUiState& s) { return !s.channelShown[1]; }},
        {"pop-out without body", "Popout=Speed:0", [](const WorkspaceUiState& s) { return s.popouts[0].channel == -1; }},
        {"pop-out of unknown key", "Popout=Unknown:5", [](const WorkspaceUiState& s) { return s.popouts[0].channel == -1; }},
        {"pop-out", "Popout=Mass:5:Craft:Earth Orbit",
         [](const WorkspaceUiState& s) {
             return s.popouts[0].channel == 7 && s.popouts[0].bodyId == 5u &&
                    std::string(s.popouts[0].bodyName) == "Craft" && std::string(s.popouts[0].missionName) == "Earth Orbit";
         }},
        // A line that names no body and mission could open in any mission: it opens in none.
        {"pop-out without names", "Popout=Mass:5", [](const WorkspaceUiState& s) { return s.popouts[0].channel == -1; }},
        {"pop-out without mission", "Popout=Mass:5:Craft", [](const WorkspaceUiState& s) { return s.popouts[0].channel == -1; }},
        {"pop-out with empty names", "Popout=Mass:5::", [](const WorkspaceUiState& s) { return s.popouts[0].channel == -1; }},
        {"pop-out with a broken escape", "Popout=Mass:5:Cr%4:Earth", [](const WorkspaceUiState& s) { return s.popouts[0].channel == -1; }},
        {"pop-out with a third name", "Popout=Mass:5:Craft:Earth:More", [](const WorkspaceUiState& s) { return s.popouts[0].channel == -1; }},
        {"unknown key", "Zoom=4", [](const WorkspaceUiState& s) { return s.mapZoom == 1.0; }},
        {"window key in other case", "explorer=0", [](const WorkspaceUiState& s) { return s.toolWindows[0].open; }},
    };
    for (const Case& c : kCases) {
        WorkspaceUiState state = MakeDefaultWorkspaceUiState();
        ApplyLayoutLine(state, c.line);
        EXPECT_TRUE(c.check(state)) << c.name;
    }
}

TEST_F(LayoutSettings, ThemeAndLimits) {
    ui::DarkThemeEnabled = 0;
    WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    ApplyLayoutLine(state, "Theme=7");
    EXPECT_EQ(ui::DarkThemeEnabled, 1);
    EXPECT_NE(Section(state).find("\nTheme=1\n"), std::string::npos);
    ApplyLayoutLine(state, "Theme=0");
    EXPECT_EQ(ui::DarkThemeEnabled, 0);

    // A negative width is stored, but not written back; nor is a size that is no number at all.
    ApplyLayoutLine(state, "BrowserWidth=-5");
    EXPECT_EQ(Section(state).find("BrowserWidth"), std::string::npos);
    state.inspectorWidth = std::numeric_limits<float>::infinity();
    state.timelineHeight = std::numeric_limits<float>::quiet_NaN();
    const std::string written = Section(state);
    EXPECT_EQ(written.find("InspectorWidth"), std::string::npos) << written;
    EXPECT_EQ(written.find("TimelineHeight"), std::string::npos) << written;

    // Seventeen pop-out lines: the last finds no free slot.
    for (int i = 1; i <= 17; ++i) ApplyLayoutLine(state, ("Popout=Altitude:" + std::to_string(i) + ":Craft:Earth Orbit").c_str());
    EXPECT_EQ(state.popouts[15].bodyId, 16u);
    int used = 0;
    for (const PopoutSlot& slot : state.popouts) used += slot.channel >= 0 ? 1 : 0;
    EXPECT_EQ(used, 16);

    // A slot with a channel beyond the table is written as "Unknown" and not read back.
    WorkspaceUiState odd = MakeDefaultWorkspaceUiState();
    odd.popouts[0] = {20, 4, "Craft", "Earth Orbit", {}};
    const std::string text = Section(odd);
    EXPECT_NE(text.find("Popout=Unknown:4:Craft:Earth Orbit\n"), std::string::npos);
    WorkspaceUiState back = MakeDefaultWorkspaceUiState();
    ReadSection(back, text);
    EXPECT_EQ(back.popouts[0].channel, -1);
}

TEST_F(LayoutSettings, HandlerEntries) {
    WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    ImGuiSettingsHandler handler;
    handler.UserData = &state;
    EXPECT_EQ(OpenLayoutSection(nullptr, &handler, "Layout"), &state);
    EXPECT_EQ(OpenLayoutSection(nullptr, &handler, "Other"), nullptr);
    EXPECT_EQ(OpenLayoutSection(nullptr, &handler, "layout"), nullptr);
    // Lines of an entry the handler did not open are skipped.
    ReadLayoutLine(nullptr, &handler, nullptr, "Explorer=0");
    EXPECT_TRUE(state.toolWindows[0].open);

    EXPECT_EQ(FindChannelByKey("Eccentricity"), 12);
    EXPECT_EQ(FindChannelByKey("Raan"), 11);
    EXPECT_EQ(FindChannelByKey("RAAN"), -1);
    EXPECT_EQ(FindChannelByKey(""), -1);
    EXPECT_EQ(FindChannelByKey(nullptr), -1);
}

TEST_F(LayoutSettings, ThroughTheInterfaceLibrary) {
    // The library reads a whole settings text through the registered handler.
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing written beside the tests
    WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    RegisterLayoutSettings(state);
    const char* text =
        "[Window][Debug##Default]\nPos=60,60\n\n"
        "[TavrinWorkspace][Other]\nExplorer=0\n\n"
        "[TavrinWorkspace][Layout]\nExplorer=0\nPlots=1\nInspectorWidth=333.0\n\n";
    ImGui::LoadIniSettingsFromMemory(text);
    EXPECT_FALSE(state.toolWindows[ToolWindow_Explorer].open);
    EXPECT_TRUE(state.toolWindows[ToolWindow_Plots].open);
    EXPECT_EQ(state.inspectorWidth, 333.0f);
    size_t size = 0;
    const std::string saved = ImGui::SaveIniSettingsToMemory(&size);
    EXPECT_NE(saved.find("[TavrinWorkspace][Layout]\nExplorer=0\n"), std::string::npos);
    EXPECT_NE(saved.find("InspectorWidth=333.0\n"), std::string::npos);
    ImGui::DestroyContext(context);
}

// The missions of the pop-out table: two of their own names, and two of one name kept in two files.
struct TableMission { char letter; const char* name; const char* file; };
constexpr TableMission kTableMissions[] = {
    {'X', "Mission X", ""},
    {'Y', "Mission Y", ""},
    {'P', "Tavrin Mission Workspace", "/m/p.json"},
    {'Q', "Tavrin Mission Workspace", "/m/q.json"},
};

const TableMission* FindTableMission(char letter) {
    for (const TableMission& mission : kTableMissions)
        if (mission.letter == letter) return &mission;
    return nullptr;
}

// Chart n of a mission: channel n % 13 of body 3 + n / 13 ("Body<id>").
uint64_t ChartBody(int32_t n) { return 3u + static_cast<uint64_t>(n / kTelemetryChannelCount); }
int32_t ChartChannel(int32_t n) { return n % kTelemetryChannelCount; }

// A window of its own interface context, its layout section registered, reading and writing one
// settings file with the pop-out lines merged as the program merges them.
struct LayoutWindow {
    ImGuiContext* context = nullptr;
    std::unique_ptr<WorkspaceUiState> ui = std::make_unique<WorkspaceUiState>(MakeDefaultWorkspaceUiState());
    explicit LayoutWindow(const std::string& path) {
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        ImGui::GetIO().IniFilename = nullptr;
        RegisterLayoutSettings(*ui);
        std::string problem;
        EXPECT_TRUE(ui::LoadSettingsFile(path, problem, Shared())) << problem;
    }
    ~LayoutWindow() { ImGui::DestroyContext(context); }
    static ui::SharedSettings Shared() { return {TakeInLayoutFromSettings, NoteLayoutSettingsOnDisk, nullptr}; }
    void Save(const std::string& path) {
        ImGui::SetCurrentContext(context);
        std::string reason;
        EXPECT_TRUE(ui::WriteSettingsFile(path, reason, Shared())) << reason;
    }
    // A save the disk refuses (full at the flush of its bytes): it read the file and merged it, and
    // wrote nothing.
    void SaveRefused(const std::string& path) {
        ImGui::SetCurrentContext(context);
        platform::SetFileSyncObserver([](const std::string&, int) { return ENOSPC; });
        std::string reason;
        EXPECT_FALSE(ui::WriteSettingsFile(path, reason, Shared()));
        platform::SetFileSyncObserver(nullptr);
        EXPECT_EQ(reason, "The disk is full.");
    }
    // The engineer pops out (or back in) the chart of a body of `mission`; a pop-out opened is drawn
    // once, which names its body.
    void Toggle(int32_t channel, uint64_t bodyId, const char* bodyName, const char* mission, const char* file = "") {
        ImGui::SetCurrentContext(context);
        ASSERT_TRUE(TogglePopoutSlot(*ui, channel, bodyId, PopoutMission(mission, file)));
        const int32_t open = FindPopoutSlot(*ui, channel, bodyId, PopoutMission(mission, file));
        if (open < 0) return;
        WorkspaceObjectRow row{};
        row.id = bodyId;
        std::snprintf(row.name, sizeof row.name, "%s", bodyName);
        auto snapshot = std::make_unique<WorkspaceSnapshot>();
        std::snprintf(snapshot->missionName, sizeof snapshot->missionName, "%s", mission);
        std::snprintf(snapshot->missionFile, sizeof snapshot->missionFile, "%s", file);
        ASSERT_TRUE(KeepPopoutForMission(*ui, ui->popouts[open], &row, *snapshot));
    }
    // Chart n of the table's mission `letter`.
    void ToggleChart(int32_t n, char letter) {
        const TableMission* mission = FindTableMission(letter);
        ASSERT_NE(mission, nullptr) << letter;
        const std::string body = "Body" + std::to_string(ChartBody(n));
        Toggle(ChartChannel(n), ChartBody(n), body.c_str(), mission->name, mission->file);
    }
};

int PopoutLines(const std::string& path, const std::string& line) {
    std::ifstream in(path, std::ios::binary);
    int count = 0;
    for (std::string read; std::getline(in, read);) count += read == line ? 1 : 0;
    return count;
}

// "<n><letter>" of a pop-out line of the table ("0X", "12Y"), or "?" for a line of none of its missions.
std::string ChartToken(int32_t channel, uint64_t bodyId, const char* missionName, const char* missionFile) {
    for (const TableMission& mission : kTableMissions) {
        if (std::strcmp(mission.name, missionName) != 0 || std::strcmp(mission.file, missionFile) != 0) continue;
        return std::to_string(static_cast<int64_t>(bodyId - 3) * kTelemetryChannelCount + channel) + mission.letter;
    }
    return "?";
}

// The tokens of a set, sorted, space separated; "*11X" and "0-10X" stand for charts 0X to 10X.
std::string ExpandTokens(const std::string& spec, bool sorted = true) {
    std::vector<std::string> tokens;
    std::istringstream in(spec);
    for (std::string token; in >> token;) {
        const size_t dash = token.find('-');
        if (dash != std::string::npos) {
            for (int32_t n = std::stoi(token.substr(0, dash)); n <= std::stoi(token.substr(dash + 1)); ++n)
                tokens.push_back(std::to_string(n) + token.back());
            continue;
        }
        if (token[0] != '*') {
            tokens.push_back(token);
            continue;
        }
        const int32_t count = std::stoi(token.substr(1, token.size() - 2));
        for (int32_t n = 0; n < count; ++n) tokens.push_back(std::to_string(n) + token.back());
    }
    if (sorted) std::sort(tokens.begin(), tokens.end());
    std::string joined;
    for (const std::string& token : tokens) joined += (joined.empty() ? "" : " ") + token;
    return joined;
}

std::string ExpandTokensInOrder(const std::string& spec) { return ExpandTokens(spec, false); }

// A settings file's layout section holding the charts of `spec` (as ExpandTokens takes it), in its order.
std::string LayoutSectionOf(const std::string& spec) {
    std::string text = "[TavrinWorkspace][Layout]\n";
    std::istringstream in(spec);
    for (std::string group; in >> group;) {
        std::istringstream tokens(ExpandTokensInOrder(group));
        for (std::string token; tokens >> token;) {
            const TableMission* mission = FindTableMission(token.back());
            const int32_t n = std::stoi(token);
            text += std::string("Popout=") + ChannelKey(ChartChannel(n)) + ":" + std::to_string(ChartBody(n)) +
                    ":Body" + std::to_string(ChartBody(n)) + ":" + mission->name +
                    (mission->file[0] != '\0' ? std::string(":") + mission->file : std::string()) + "\n";
        }
    }
    return text + "\n";
}

// The pop-out lines of the file's layout section, as tokens; each line counts as often as it stands.
std::string FileCharts(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string tokens;
    bool layout = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[') layout = line == "[TavrinWorkspace][Layout]";
        if (!layout || line.rfind("Popout=", 0) != 0) continue;
        WorkspaceUiState read = MakeDefaultWorkspaceUiState();
        ApplyLayoutLine(read, line.c_str());
        const PopoutSlot& slot = read.popouts[0];
        tokens += " " + (slot.channel < 0 ? std::string("unread") : ChartToken(slot.channel, slot.bodyId,
                                                                               slot.missionName, slot.missionFile));
    }
    return ExpandTokens(tokens);
}

// The charts a window holds in its slots, as tokens.
std::string WindowCharts(const LayoutWindow& window) {
    std::string tokens;
    for (const PopoutSlot& slot : window.ui->popouts)
        if (slot.channel >= 0) tokens += " " + ChartToken(slot.channel, slot.bodyId, slot.missionName, slot.missionFile);
    return ExpandTokens(tokens);
}

// Windows of one settings file opening, closing and saving pop-outs, in the order each row gives
// ("A+0X": window A pops out chart 0 of mission X; "B-0X": window B closes it; "A*11X": window A pops
// out charts 0 to 10 of X; "A@X": mission X is on screen in window A, whose charts of it kept without a
// slot take one; "As": window A saves; "Af": window A's save is refused by the disk after its merge;
// "Ar": window A is closed and started again from the file; a file before them given as charts holds
// their lines in that order). Each window's opening and closing stands whichever saves last; a line of
// the file that no window closed stays; no window's chart is opened or closed by another window's lines, however many
// there are; and a window started from the file at the end shows them (as many as its slots hold) and
// writes them all back.
TEST_F(LayoutSettings, PopoutLinesOfManyWindowsAreMergedLineByLine) {
    struct Row {
        const char* name;
        const char* before;   // the file's text before the windows start ("" for none)
        const char* steps;
        const char* file;     // the file's pop-out lines after them
        const char* windowA;  // the charts each window holds
        const char* windowB;
    };
    const Row kRows[] = {
        {"late save: A opens early and saves last", "", "A+0X B+1X Bs As Bs As", "0X 1X", "0X", "1X"},
        {"late save, then B started again shows both", "", "A+0X B+1X Bs As Br Bs", "0X 1X", "0X", "0X 1X"},
        {"17 lines across two windows", "", "B*6Y A*11X Bs As Bs As Bs", "*11X *6Y", "*11X", "*6Y"},
        {"18 lines: B opens a 7th after both saved twice", "", "A*11X B*6Y As Bs As Bs B+6Y Bs As Bs As",
         "*11X *7Y", "*11X", "*7Y"},
        {"a line A closes goes, whoever saves last", "", "A+0X As B+1X Bs A-0X As Bs", "1X", "", "1X"},
        {"a line B closes goes, and A's chart of it stays open", "", "A+0X As Br B-0X Bs As Bs As", "", "0X", ""},
        {"a close after another window's save in between", "", "A+0X B+1Y Bs As Bs Br B-0X As Bs As", "1Y", "0X",
         "1Y"},
        {"a close whose write comes before the other's open", "", "A+0X As A-0X B+2X As Bs", "2X", "", "2X"},
        {"missions of one name: each window's own", "", "A+0P B+0Q As Bs As", "0P 0Q", "0P", "0Q"},
        {"missions of one name: A's close leaves B's", "", "A+0P As B+0Q Bs A-0P As Bs", "0Q", "", "0Q"},
        {"18 lines at a start: each mission on screen shows all its charts, and all are kept", "*11X *7Y",
         "A@Y As Bs A@X As", "*11X *7Y", "*11X 0-4Y", "*11X 0-4Y"},
        {"18 lines at a start: the other mission's charts step aside for the one on screen", "*11X *7Y", "A@Y As Bs",
         "*11X *7Y", "2-10X *7Y", "*11X 0-4Y"},
        {"a chart kept without a slot that another window closes is not shown", "*11X *7Y",
         "Br B@Y B-6Y Bs As A@Y As", "*11X *6Y", "1-10X *6Y", "2-10X *6Y"},
        {"a chart set aside by one of another mission comes back with its mission", "", "A*16X A+0Y As A@X As",
         "*16X 0Y", "*16X", ""},
        {"a chart B closes and opens again after A closed it is written, and stays", "",
         "A+0X As Br A-0X As B-0X B+0X Bs As Bs", "0X", "", "0X"},
        {"a close whose save the disk refuses stays closed at the next save", "", "A+0X As A-0X Af As", "", "",
         ""},
        {"a chart that came back with its mission is set aside again by one of another mission", "",
         "A*16X A+0Y A@X A+1Y As", "*16X 0Y 1Y", "1-15X 1Y", ""},
        {"a chart of another mission kept without a slot after one of the mission on screen stays kept",
         "*17X 0Y", "A-3X A@X As", "0-2X 4-16X 0Y", "0-2X 4-16X", "*16X"},
        {"a Popout line of another section is not the layout's",
         "[TavrinWorkspace][Other]\nPopout=Speed:3:Body3:Mission X\n\n[TavrinWorkspace][Layout]\n"
         "Popout=Altitude:3:Body3:Mission Y\n\n",
         "A+2X As Bs", "0Y 2X", "0Y 2X", "0Y"},
    };
    const fs::path folder = fs::temp_directory_path() / ("tavrin-layout-table-" + std::to_string(::getpid()));
    const std::string path = (folder / "tavrin_workspace.ini").string();
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        if (row.before[0] == '*') std::ofstream(path, std::ios::binary) << LayoutSectionOf(row.before);
        else if (row.before[0] != '\0') std::ofstream(path, std::ios::binary) << row.before;
        std::unique_ptr<LayoutWindow> windows[2];
        windows[0] = std::make_unique<LayoutWindow>(path);
        windows[1] = std::make_unique<LayoutWindow>(path);
        std::istringstream steps(row.steps);
        for (std::string step; steps >> step;) {
            SCOPED_TRACE(step);
            std::unique_ptr<LayoutWindow>& window = windows[step[0] - 'A'];
            const char op = step[1];
            if (op == 's') window->Save(path);
            if (op == 'f') window->SaveRefused(path);
            if (op == 'r') {
                window.reset();
                window = std::make_unique<LayoutWindow>(path);
            }
            if (op == '+' || op == '-') {
                window->context->SettingsDirtyTimer = 0.0f;
                ASSERT_NO_FATAL_FAILURE(window->ToggleChart(std::stoi(step.substr(2)), step.back()));
                EXPECT_GT(window->context->SettingsDirtyTimer, 0.0f) << "a save asked for, as a recent mission's change asks";
                const std::string chart = step.substr(2);
                const std::string held = " " + WindowCharts(*window) + " ";
                EXPECT_EQ(held.find(" " + chart + " ") != std::string::npos, op == '+') << held;
            }
            if (op == '@') {
                // Mission `letter` on screen: its charts kept without a slot take one.
                const TableMission* mission = FindTableMission(step.back());
                ASSERT_NE(mission, nullptr);
                TakeUpKeptPopouts(*window->ui, PopoutMission(mission->name, mission->file));
            }
            if (op == '*') {
                const int32_t count = std::stoi(step.substr(2, step.size() - 3));
                for (int32_t n = 0; n < count; ++n) ASSERT_NO_FATAL_FAILURE(window->ToggleChart(n, step.back()));
            }
        }
        EXPECT_EQ(FileCharts(path), ExpandTokens(row.file));
        EXPECT_EQ(WindowCharts(*windows[0]), ExpandTokens(row.windowA)) << "window A";
        EXPECT_EQ(WindowCharts(*windows[1]), ExpandTokens(row.windowB)) << "window B";
        windows[0].reset();
        windows[1].reset();
        // Started again from the file: it opens, shows its lines (as many as the slots hold) and keeps
        // every one of them at its saves.
        LayoutWindow restarted(path);
        const std::string lines = FileCharts(path);
        const size_t count = lines.empty() ? 0 : std::count(lines.begin(), lines.end(), ' ') + 1;
        const std::string shown = WindowCharts(restarted);
        const size_t shownCount = shown.empty() ? 0 : std::count(shown.begin(), shown.end(), ' ') + 1;
        EXPECT_EQ(shownCount, std::min<size_t>(count, kPopoutSlotCount)) << shown;
        restarted.Save(path);
        restarted.Save(path);
        EXPECT_EQ(FileCharts(path), lines) << "written back by a window started from it";
    }
    fs::remove_all(folder);
}

// Two windows of one settings file: window A pops out a chart and saves at its exit, window B (which
// changed no pop-out) saves at its exit after it, and the line stays; a line window B closes (one it
// holds since it started again from the file) is dropped, whichever window saves last.
TEST_F(LayoutSettings, AnotherWindowsSaveKeepsAPopoutLineAndDropsOneClosed) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-layout-windows-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "tavrin_workspace.ini").string();
    const std::string lineX = "Popout=Altitude:3:Craft:Mission X";
    const std::string lineY = "Popout=Speed:4:Probe:Mission Y";
    {
        auto a = std::make_unique<LayoutWindow>(path), b = std::make_unique<LayoutWindow>(path);
        b->Toggle(1, 4, "Probe", "Mission Y");
        b->Save(path);
        a->Toggle(0, 3, "Craft", "Mission X");
        a->Save(path);
        b->Save(path);
        EXPECT_EQ(PopoutLines(path, lineX), 1) << "window A's line, after window B's save";
        EXPECT_EQ(PopoutLines(path, lineY), 1) << "window B's own line";
        // Window B, started again, closes mission X's chart it now shows; window A saves in between.
        b.reset();
        b = std::make_unique<LayoutWindow>(path);
        b->Toggle(0, 3, "Craft", "Mission X");
        a->Save(path);
        b->Save(path);
        EXPECT_EQ(PopoutLines(path, lineX), 0) << "closed in window B";
        a->Save(path);
        EXPECT_EQ(PopoutLines(path, lineX), 0) << "window A's later save does not bring it back";
        EXPECT_EQ(PopoutLines(path, lineY), 1);
    }
    fs::remove_all(folder);
}

// A settings file of thousands of pop-out lines through every call the window's thread makes for them:
// window A's start read (which notes the file), then window B's, B opens a chart and saves, and A saves
// (each save merges the file, writes the text and notes it at landing). The longest of these calls,
// timed on the thread's own clock (the least of three rounds), grows with the number of lines: 8,000
// lines take a small multiple of eight times what 1,000 take, where a cost of the square would take
// sixty-four.
TEST_F(LayoutSettings, ThousandsOfPopoutLinesCostEachCallTimeInProportion) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-layout-many-" + std::to_string(::getpid()));
    const std::string path = (folder / "tavrin_workspace.ini").string();
    const auto threadSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    };
    const auto longestCall = [&](int32_t lines) {
        double longest = 0.0;
        const auto timed = [&](const auto& call) {
            const double start = threadSeconds();
            call();
            longest = std::max(longest, threadSeconds() - start);
        };
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(path, std::ios::binary) << LayoutSectionOf("*" + std::to_string(lines) + "X");
        std::unique_ptr<LayoutWindow> a, b;
        timed([&] { a = std::make_unique<LayoutWindow>(path); });
        timed([&] { b = std::make_unique<LayoutWindow>(path); });
        b->ToggleChart(0, 'Y');
        timed([&] { b->Save(path); });
        timed([&] { a->Save(path); });
        EXPECT_EQ(FileCharts(path), ExpandTokens("*" + std::to_string(lines) + "X 0Y")) << lines << " lines";
        return longest;
    };
    double shortest[2] = {1e9, 1e9};
    for (int round = 0; round < 3; ++round) {
        shortest[0] = std::min(shortest[0], longestCall(1000));
        shortest[1] = std::min(shortest[1], longestCall(8000));
    }
    std::printf("[ popouts ] the longest call: %.1f ms with 1,000 lines, %.1f ms with 8,000\n", shortest[0] * 1e3,
                shortest[1] * 1e3);
    EXPECT_LT(shortest[1], 24.0 * shortest[0]);
    fs::remove_all(folder);
}

}  // namespace
