// The [Layout] section of the settings file: reading lines into the UI state and writing it back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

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

// Reads a written section back line by line, skipping its header as the settings reader does.
void ReadSection(WorkspaceUiState& state, const std::string& text) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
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
    EXPECT_EQ(read.popouts[2].channel, -1);
    EXPECT_NE(text.find("Popout=Eccentricity:3:Sat%3A 1:100%25 Moon\n"), std::string::npos) << text;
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

}  // namespace

namespace {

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
    // The engineer pops out (or back in) the chart of a body of `mission`; a pop-out opened is drawn
    // once, which names its body.
    void Toggle(int32_t channel, uint64_t bodyId, const char* bodyName, const char* mission) {
        ASSERT_TRUE(TogglePopoutSlot(*ui, channel, bodyId, mission));
        const int32_t open = FindPopoutSlot(*ui, channel, bodyId, mission);
        if (open < 0) return;
        WorkspaceObjectRow row{};
        row.id = bodyId;
        std::snprintf(row.name, sizeof row.name, "%s", bodyName);
        WorkspaceSnapshot snapshot{};
        std::snprintf(snapshot.missionName, sizeof snapshot.missionName, "%s", mission);
        ASSERT_TRUE(KeepPopoutForMission(ui->popouts[open], &row, snapshot));
    }
};

int PopoutLines(const std::string& path, const std::string& line) {
    std::ifstream in(path, std::ios::binary);
    int count = 0;
    for (std::string read; std::getline(in, read);) count += read == line ? 1 : 0;
    return count;
}

}  // namespace

// Two windows of one settings file: window A pops out a chart and saves at its exit, window B (which
// changed no pop-out) saves at its exit after it, and the line stays; a line window B closes is dropped,
// whichever window saves last. Each window's own mission lines stay its own.
TEST_F(LayoutSettings, AnotherWindowsSaveKeepsAPopoutLineAndDropsOneClosed) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-layout-windows-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "tavrin_workspace.ini").string();
    const std::string lineX = "Popout=Altitude:3:Craft:Mission X";
    const std::string lineY = "Popout=Speed:4:Probe:Mission Y";
    {
        LayoutWindow a(path), b(path);
        ImGui::SetCurrentContext(b.context);
        b.Toggle(1, 4, "Probe", "Mission Y");
        b.Save(path);
        ImGui::SetCurrentContext(a.context);
        a.Toggle(0, 3, "Craft", "Mission X");
        a.Save(path);
        b.Save(path);
        EXPECT_EQ(PopoutLines(path, lineX), 1) << "window A's line, after window B's save";
        EXPECT_EQ(PopoutLines(path, lineY), 1) << "window B's own line";
        // Window B closes mission X's chart (taken in with the last save); window A saves in between.
        ImGui::SetCurrentContext(b.context);
        b.Toggle(0, 3, "Craft", "Mission X");
        a.Save(path);
        b.Save(path);
        EXPECT_EQ(PopoutLines(path, lineX), 0) << "closed in window B";
        a.Save(path);
        EXPECT_EQ(PopoutLines(path, lineX), 0) << "window A's later save does not bring it back";
        EXPECT_EQ(PopoutLines(path, lineY), 1);
    }
    fs::remove_all(folder);
}
