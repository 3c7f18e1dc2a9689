// The mission preview card: the newest recent mission with a globe of where it
// was left, when it was opened, its name and description, a row of facts, and
// the two actions that matter most. It reads only the entry and checks that
// its session and report files open; it reads neither file.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "engine/ephemeris/ephemeris.h"
#include "screens/launcher/launcher_globe.h"
#include "screens/launcher/launcher_window.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::screens {

using namespace ui;

namespace {

void DrawAsLeftCard(const RecentMission& entry, ImVec2 position, ImVec2 size) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, position, AddVec2(position, size), kNightPanel, 0);
    const AsLeftRecord& left = entry.asLeft;
    const bool dated = entry.asLeftValid && left.dated;
    const bool useGround = dated && left.groundPositionValid;
    const double julianDate = dated ? left.startJulianDate + left.elapsedSeconds / 86400.0
                                    : static_cast<double>(entry.time) / 86400.0 + 2440587.5;
    double sunLatitude = 0, sunLongitude = 0;
    if (engine::ephemeris::SubBodyPoint(0, julianDate, sunLatitude, sunLongitude)) {
        const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
        const int32_t width = PicturePixels(size.x, scale.x), height = PicturePixels(size.y, scale.y);
        const GlobeView view{sunLatitude,
                             sunLongitude,
                             useGround ? left.latitudeDegrees : 14.0,
                             useGround ? left.longitudeDegrees : sunLongitude + 58.0,
                             0.6f * static_cast<float>(width),
                             0.58f * static_cast<float>(height),
                             0.72f * static_cast<float>(height)};
        if (const uint32_t texture = RenderLauncherGlobe(width, height, view)) {
            drawList->AddImage(static_cast<ImTextureID>(texture), position, AddVec2(position, size), {0, 1}, {1, 0});
            if (useGround) {
                const ImVec2 craft = {position.x + 0.6f * size.x, position.y + 0.58f * size.y};
                const ImU32 gold = ToU32Color(kGold);
                drawList->AddCircle(craft, 7.0f, gold, 24, 1.5f);
                drawList->AddCircleFilled(craft, 2.5f, gold, 12);
            }
        }
    }
    // The time named first is the one CONTINUE resumes; a later leave without saving is said under it.
    // Until the session's own time is read, the card says so and names none.
    std::string caption;
    const RecentMission shown = RecentEntryOnCard(entry, caption);
    if (!caption.empty()) {
        DrawTextAt({position.x + 16, position.y + 14}, caption.c_str(), kGold, GetUiFonts().mono, 12.0f);
        return;
    }
    caption = AsLeftCaption(shown);
    DrawTextAt({position.x + 16, position.y + 14}, caption.c_str(), kGold, GetUiFonts().mono, 12.0f);
    // A later flight left unsaved is of another start: said beside the saved one, with its own.
    float y = position.y + 14;
    for (const std::string& line : {LeftUnsavedSinceCaption(shown), LaterFlightStartCaption(shown)}) {
        if (line.empty()) continue;
        y += ScaledLineHeight(12) + 4;
        DrawTextAt({position.x + 16, y}, line.c_str(), kGold, GetUiFonts().mono, 12.0f);
    }
}

struct Fact { const char* label; std::string value; };

std::vector<Fact> PreviewFacts(const RecentMission& entry) {
    std::vector<Fact> facts;
    std::string start = RecentStartDateText(entry);
    if (start != "-") start += " UTC";
    facts.push_back({"MISSION START", start});
    const int32_t craft = entry.asLeftValid ? entry.asLeft.craftCount : entry.craftCount;
    facts.push_back({"SPACECRAFT", craft < 1 ? std::string("-") : std::to_string(craft)});
    if (entry.asLeftValid && entry.asLeft.conjunctionFound)
        facts.push_back({"CLOSEST APPROACH", FormatMissDistance(entry.asLeft.missDistanceKm)});
    std::string from = entry.scenarioPath[0] ? "Your scenario" : "Built-in template";
    if (entry.asLeftValid && entry.asLeft.origin[0]) from = entry.asLeft.origin;
    facts.push_back({"FROM", from});
    return facts;
}

}  // namespace

void DrawMissionPreview(const RecentMission& entry, bool available, bool checking, ImVec2 position, ImVec2 size,
                        LauncherScreenState& screen, LauncherResult& result) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const UiFontSet& fonts = GetUiFonts();
    DrawCardFrame(drawList, position, AddVec2(position, size));
    const bool withGlobe = size.x >= 760;
    if (withGlobe) DrawAsLeftCard(entry, position, {372, size.y});
    const float x = withGlobe ? position.x + 372 + 20 : position.x + 20;
    const float columnWidth = position.x + size.x - 20 - x;
    float y = position.y + 20;

    std::string stamp = FormatUtcStamp(entry.time);
    for (char& c : stamp)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    DrawTextAt({x, y}, ("LAST OPENED  \xC2\xB7  " + stamp).c_str(), GetKitColor(KitColor_LinkGold), fonts.mono, 12.0f);
    y += ScaledLineHeight(12) + 4;
    std::string title;
    EllipsizeText(title, RecentTitle(entry).c_str(), columnWidth, fonts.bold, 22.0f);
    DrawTextAt({x, y}, title.c_str(), GetKitColor(KitColor_StrongText), fonts.bold, 22.0f);
    y += ScaledLineHeight(22) + 4;
    bool warning = false;
    std::string line = RecentEntryStateLine(screen, entry, checking, warning);
    // The start found its last save not landed: said before what the mission is.
    if (line.empty()) {
        std::string pending;
        line = SaveNotLandedLine(RecentEntryOnCard(entry, pending));
        warning = !line.empty();
    }
    if (line.empty() && available) line = RecentSubtitle(entry);
    else if (line.empty()) {
        line = "This file is no longer where it was.";
        warning = true;
    }
    std::string shown;
    EllipsizeText(shown, line.c_str(), columnWidth, fonts.dense, 14.0f);
    DrawTextAt({x, y}, shown.c_str(), warning ? DangerColor(1.0f) : GetKitColor(KitColor_MutedText), fonts.dense, 14.0f);
    y += ScaledLineHeight(14) + 12;

    float factX = x;
    bool first = true;
    for (const Fact& fact : PreviewFacts(entry)) {
        const float wide = std::max(TextSize(fact.label, fonts.mono, 12.0f).x,
                                    TextSize(fact.value.c_str(), fonts.mono, 14.0f).x);
        if (!first && factX + wide > x + columnWidth) break;
        DrawTextAt({factX, y}, fact.label, kFactLabelColor, fonts.mono, 12.0f);
        DrawTextAt({factX, y + ScaledLineHeight(12) + 3}, fact.value.c_str(), GetKitColor(KitColor_StrongText),
                   fonts.mono, 14.0f);
        factX += wide + 36;
        first = false;
    }

    const float buttonY = position.y + size.y - 20 - 36;
    // A saved state no look has found gone is continued: while its look is on its way, a click waits for it.
    const char* label = RecentOpenLabel(entry);
    const char* tooltip = std::string_view(label) == "CONTINUE MISSION"
                              ? "Takes the mission up at the instant it was saved, paused."
                          : entry.scenarioPath[0] ? "Opens in the Scenario Composer, ready to launch."
                                                  : "Starts the mission from the beginning, at the current time.";
    const float mainWidth = MeasureChipWidth("CONTINUE MISSION", 0) + 16;
    if (DrawStyledButton("##last_open", {x, buttonY}, {mainWidth, 36}, label, 0, available || checking))
        OpenRecentMission(screen, entry, result);
    ShowTooltip(tooltip);
    // Only a report of a kind the program writes goes to the desktop: the path comes from the
    // settings file, which anything could have written. One not looked at yet may be asked for: the
    // hand-off looks at it beside the frame before anything opens it.
    const bool hasReport = LookedAtRecentReport(entry.reportPath) != RecentFileLook_NotThere;
    const float reportWidth = MeasureChipWidth("OPEN LAST REPORT", 1) + 16;
    if (DrawStyledButton("##last_report", {x + mainWidth + 12, buttonY}, {reportWidth, 36}, "OPEN LAST REPORT", 1,
                         hasReport))
        OpenRecentReport(screen, entry.reportPath);
    // Why it cannot be opened: only while the tooltip is wanted.
    if (hasReport) ShowTooltip(entry.reportPath);
    else if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) ShowTooltip(LastReportMissingNote(entry).c_str());
}

}  // namespace tavrin::screens
