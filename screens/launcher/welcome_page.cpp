// The Welcome page: the live Earth card, then three start cards (continue the
// newest mission or fly a first orbit, import a satellite's TLE, featured
// templates), then the validation proof points. The parts are sized to the
// content area's height so that, where it can, everything fits unscrolled.
#include <algorithm>
#include <cstdio>
#include <string>

#include <imgui.h>

#include "mission/templates.h"
#include "screens/launcher/launcher_window.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/settings_file.h"

namespace tavrin::screens {

using namespace ui;

namespace {

// The SGP4 line is the ISS benchmark's own figure (measured when the program starts), so it cannot
// drift from what the Validation Center shows.
constexpr const char* kProofLabels[3] = {"VALIDATED", "AGAINST SGP4", "IN THE OPEN"};
constexpr const char* kValidatedProof = "Point-mass gravity and Earth J2, checked against reference results on every build.";
constexpr const char* kOpenProof = "Every model shows its status: validated, implemented or not yet built.";

struct FeaturedRow { const char* id; const char* caption; };
const FeaturedRow kFeaturedRows[3] = {
    {"earth-orbit", "600 km at 51.6\xC2\xB0"},
    {"conjunction-demo", "plan an avoidance burn"},
    {"earth-surface-launch", "from Cape Canaveral"},
};

// The start cards' header (eyebrow and title) and the room of their button below the text, in pixels.
float StartCardHeaderHeight() { return 16 + ScaledLineHeight(12) + 4 + ScaledLineHeight(16) + 8; }
constexpr float kStartCardButtonRoom = 8 + 36 + 16;

// The card frame with its eyebrow and title; returns the y below the title.
float DrawStartCardFrame(ImVec2 position, ImVec2 size, const char* eyebrow, const char* title) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const UiFontSet& fonts = GetUiFonts();
    DrawCardFrame(drawList, position, AddVec2(position, size));
    DrawTextAt({position.x + 16, position.y + 16}, eyebrow, GetKitColor(KitColor_LinkGold), fonts.mono, 12.0f);
    const float titleY = position.y + 16 + ScaledLineHeight(12) + 4;
    std::string shortened;
    EllipsizeText(shortened, title, size.x - 32, fonts.bold, 16.0f);
    DrawTextAt({position.x + 16, titleY}, shortened.c_str(), GetKitColor(KitColor_StrongText), fonts.bold, 16.0f);
    return position.y + StartCardHeaderHeight();
}

// The entry to continue is the newest one that can be opened, or whose look has not landed (a click
// then waits for it). While the list itself is still being read the card offers nothing: a first flight
// offered then could stand in the place of a saved mission not read yet.
void DrawContinueCard(LauncherState& state, LauncherScreenState& screen, ImVec2 position, ImVec2 size,
                      LauncherResult& result) {
    RefreshRecentAvailability(state, false);
    const UiFontSet& fonts = GetUiFonts();
    const RecentStore& store = GetRecentStore();
    const RecentMission* entry = nullptr;
    bool checking = false;
    for (int32_t i = 0; i < state.entryCount && entry == nullptr; ++i)
        if (store.available[i] || store.checking[i]) {
            entry = &state.entries[i];
            checking = store.checking[i];
        }
    const bool unread = entry == nullptr && RecentListNotYetRead();
    const char* waitingTitle = ui::SettingsFileBeingRead() ? "Reading your recent missions\xE2\x80\xA6"
                                                           : "Your recent missions are not read yet";
    const std::string title = entry ? RecentTitle(*entry) : unread ? waitingTitle : "Fly your first orbit";
    float y = DrawStartCardFrame(position, size, entry || unread ? "CONTINUE" : "FIRST FLIGHT", title.c_str());
    const float x = position.x + 16, textWidth = size.x - 32;
    if (entry != nullptr) {
        const std::string opened = "Last opened " + FormatUtcStamp(entry->time);
        DrawTextAt({x, y}, opened.c_str(), GetKitColor(KitColor_MutedText), fonts.dense, 14.0f);
        y += ScaledLineHeight(14) + 4;
        bool warning = false;
        const std::string word = RecentEntryStateLine(screen, *entry, checking, warning);
        std::string detail;
        if (!word.empty()) {
            detail = word;
        } else if (entry->scenarioPath[0] != 0) {
            // Whole, however long the file's name: the line is ellipsized to its width below.
            detail = std::to_string(entry->craftCount) + " SPACECRAFT  \xC2\xB7  " + PathFileName(entry->scenarioPath);
        } else {
            const auto& templates = mission::ScenarioTemplates();
            const size_t position = FindTemplatePosition(entry->key);
            if (position < templates.size()) detail = FormatKicker(templates[position].features);
        }
        if (!word.empty()) {
            DrawWrappedText({x, y}, textWidth, detail.c_str(),
                            warning ? DangerColor(1.0f) : GetKitColor(KitColor_MutedText), fonts.dense, 14.0f, 1.35f);
        } else {
            std::string shortened;
            EllipsizeText(shortened, detail.c_str(), textWidth, fonts.mono, 12.0f);
            DrawTextAt({x, y}, shortened.c_str(), GetKitColor(KitColor_DisabledText), fonts.mono, 12.0f);
        }
    } else {
        DrawWrappedText({x, y}, textWidth,
                        unread ? "Your saved missions are offered here once the settings file is read."
                               : "A spacecraft 600 km up, under today's Sun and Moon. Run it, speed time up and watch "
                                 "the orbit turn.",
                        GetKitColor(KitColor_MutedText), fonts.dense, 14.0f, 1.35f);
    }
    const float bottom = position.y + size.y;
    // A mission never saved continues by starting again, as it always did; one with a saved state says
    // what its button does once a look has found that state gone.
    const char* label = entry == nullptr ? (unread ? "CONTINUE MISSION" : "START EARTH ORBIT")
                        : entry->sessionPath[0] != 0 ? RecentOpenLabel(*entry)
                                                     : "CONTINUE MISSION";
    if (DrawStyledButton("##start_continue", {x, bottom - 16 - 36}, {textWidth, 36}, label, 0, !unread)) {
        if (entry != nullptr) {
            OpenRecentMission(screen, *entry, result);
        } else {
            result.startTemplate = true;
            result.templateIndex = TemplatePositionOr("earth-orbit", nullptr);
        }
    }
}

// The height the satellite card needs to say a failed import whole: the sentence is why nothing
// happened, so it is never cut nor left to scroll. 0 when there is no failure to say.
float FailedImportCardHeight(const LauncherScreenState& screen, float cardWidth) {
    if (!screen.tleImportFailed || screen.tleImportNotice.empty()) return 0;
    return StartCardHeaderHeight() +
           MeasureWrappedText(screen.tleImportNotice.c_str(), cardWidth - 32, GetUiFonts().dense, 14.0f, 1.35f) +
           kStartCardButtonRoom;
}

void DrawSatelliteCard(GLFWwindow* window, LauncherScreenState& screen, ImVec2 position, ImVec2 size) {
    const UiFontSet& fonts = GetUiFonts();
    const float y = DrawStartCardFrame(position, size, "YOUR SATELLITE", "Fly your own satellite");
    const std::string& notice = screen.tleImportNotice;
    const float buttonTop = position.y + size.y - 16 - 36;
    if (screen.tleImportFailed && !notice.empty()) {
        // The card was made tall enough for it (FailedImportCardHeight).
        DrawWrappedText({position.x + 16, y}, size.x - 32, notice.c_str(), DangerColor(1.0f), fonts.dense, 14.0f, 1.35f);
    } else if (!notice.empty()) {
        // The notice may name several sets of the file, each with its reason: it scrolls in the room
        // above the button rather than run under it.
        ImGui::SetCursorScreenPos({position.x + 16, y});
        if (ImGui::BeginChild("##tle_import_notice", {size.x - 32, std::max(buttonTop - 8 - y, 1.0f)},
                              ImGuiChildFlags_None, ImGuiWindowFlags_NoBackground))
            DrawWrappedText(ImGui::GetCursorScreenPos(), ImGui::GetContentRegionAvail().x, notice.c_str(),
                            DangerColor(1.0f), fonts.dense, 14.0f, 1.35f);
        ImGui::EndChild();
    } else {
        DrawWrappedText({position.x + 16, y}, size.x - 32,
                        "Import its TLE. Tavrin places it where it is, on its date, with its drag.",
                        GetKitColor(KitColor_MutedText), fonts.dense, 14.0f, 1.35f);
    }
    if (DrawStyledButton("##start_import_tle", {position.x + 16, buttonTop}, {size.x - 32, 36},
                         "IMPORT A TLE...", 1, true))
        ImportTleMission(window, screen);
    ShowTooltip("A TLE file from CelesTrak or Space-Track. Opens in the Scenario Composer.");
}

void DrawFeaturedTemplatesCard(LauncherScreenState& screen, ImVec2 position, ImVec2 size, LauncherResult& result) {
    const UiFontSet& fonts = GetUiFonts();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    float y = DrawStartCardFrame(position, size, "TEMPLATES", "Start from a mission");
    const auto& templates = mission::ScenarioTemplates();
    const float rowHeight = ScaledLineHeight(14) + 4;
    for (int32_t row = 0; row < 3; ++row) {
        const size_t index = FindTemplatePosition(kFeaturedRows[row].id);
        if (index >= templates.size()) continue;
        ImGui::PushID(row);
        const bool clicked = PlaceInvisibleButton("##start_template", {position.x + 12, y}, {size.x - 24, rowHeight});
        if (ImGui::IsItemHovered()) {
            FillRect(drawList, {position.x + 12, y}, {position.x + size.x - 12, y + rowHeight},
                     GetKitColor(KitColor_Surface), 3.0f);
            ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        }
        std::string title;
        EllipsizeText(title, NonEmptyOr(templates[index].title, ""), size.x - 32, fonts.bold, 12.0f);
        const ImVec2 titleSize = TextSize(title.c_str(), fonts.bold, 12.0f);
        DrawTextAt({position.x + 16, y + (rowHeight - titleSize.y) / 2}, title.c_str(), GetKitColor(KitColor_StrongText),
                   fonts.bold, 12.0f);
        const float room = std::max(size.x - 32 - titleSize.x - 12, 0.0f);
        if (kFeaturedRows[row].caption[0] && room > 40) {
            std::string caption;
            EllipsizeText(caption, kFeaturedRows[row].caption, room, fonts.dense, 12.0f);
            const ImVec2 captionSize = TextSize(caption.c_str(), fonts.dense, 12.0f);
            DrawTextAt({position.x + size.x - 16 - captionSize.x, y + (rowHeight - captionSize.y) / 2}, caption.c_str(),
                       GetKitColor(KitColor_MutedText), fonts.dense, 12.0f);
        }
        if (clicked) {
            result.startTemplate = true;
            result.templateIndex = index;
        }
        ImGui::PopID();
        y += rowHeight;
    }
    char all[48];
    std::snprintf(all, sizeof all, "All %d templates", static_cast<int>(templates.size()));
    const float linkHeight = TextSize(all, fonts.dense, 14.0f).y;
    if (DrawTextLink("##start_all_templates", {position.x + 16, position.y + size.y - 16 - linkHeight}, all, 14.0f))
        screen.currentPage = LauncherPage_Templates;
}

// Returns the panel's height; draws only when asked.
float DrawProofPanel(const PageLayout& layout, float top, const std::string& sgp4Proof, LauncherResult& result,
                     bool draw, bool compact) {
    const char* const texts[3] = {kValidatedProof, sgp4Proof.c_str(), kOpenProof};
    const UiFontSet& fonts = GetUiFonts();
    const float width = layout.width;
    const bool narrow = width < 760;
    const float labelLine = ScaledLineHeight(12) + 4;
    const float textWidth = narrow ? width - 40 : (width - 104) / 3;
    float heights[3];
    float content = 0;
    for (int i = 0; i < 3; ++i) {
        heights[i] = MeasureWrappedText(texts[i], textWidth, fonts.dense, 14.0f, 1.35f);
        content = narrow ? content + labelLine + heights[i] + (i > 0 ? 12 : 0) : std::max(content, heights[i]);
    }
    if (!narrow) content += labelLine;
    const float linkLine = TextSize("X", fonts.dense, 14.0f).y;
    const float height = content + 28 + (compact ? 0 : linkLine + 8);
    if (!draw) return height;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, {layout.left, top}, {layout.left + width, top + height}, GetKitColor(KitColor_Window), 3.0f);
    float x = layout.left + 20, y = top + 14;
    for (int i = 0; i < 3; ++i) {
        DrawTextAt({x, y}, kProofLabels[i], GetKitColor(KitColor_LinkGold), fonts.mono, 12.0f);
        DrawWrappedText({x, y + labelLine}, textWidth, texts[i], GetKitColor(KitColor_StrongText), fonts.dense, 14.0f,
                        1.35f);
        if (narrow) y += labelLine + heights[i] + 12;
        else x += textWidth + 32;
    }
    if (!compact &&
        DrawTextLink("##proof_validation_center", {layout.left + 20, top + height - 14 - linkLine},
                     "See the evidence in the Validation Center", 14.0f))
        result.openValidationCenter = true;
    return height;
}

}  // namespace

float DrawWelcomePage(GLFWwindow* window, LauncherState& state, LauncherScreenState& screen, const PageLayout& layout,
                      LauncherResult& result) {
    const float available = layout.bottom - layout.top - 16;
    const std::string sgp4Proof = Sgp4ProofSentence(state.sgp4ProofMetres);
    const float gap = available < 720 ? 16.0f : 24.0f;
    const float fullProof = DrawProofPanel(layout, 0, sgp4Proof, result, false, false);
    const bool compact = fullProof + 3 * gap + 184 + 276 > available;
    const bool narrow = layout.width < 760;
    const float cardWidth = narrow ? layout.width : (layout.width - 48) / 3;
    const float cardHeight = std::max(compact ? 176.0f : 184.0f, FailedImportCardHeight(screen, cardWidth));
    const float cardBlock = narrow ? 3 * cardHeight + 24 : cardHeight;
    const float proof = DrawProofPanel(layout, 0, sgp4Proof, result, false, compact);
    const float liveHeight = std::clamp(available - 3 * gap - cardBlock - proof, 232.0f, 372.0f);
    const float liveTop = layout.top + gap;
    DrawLiveEarthCard(layout, liveTop, liveHeight, result);

    const float cardsTop = liveTop + liveHeight + gap;
    const ImVec2 cardSize = {cardWidth, cardHeight};
    ImVec2 positions[3];
    for (int i = 0; i < 3; ++i)
        positions[i] = narrow ? ImVec2(layout.left, cardsTop + i * (cardHeight + 12))
                              : ImVec2(layout.left + i * (cardSize.x + 24), cardsTop);
    DrawContinueCard(state, screen, positions[0], cardSize, result);
    DrawSatelliteCard(window, screen, positions[1], cardSize);
    DrawFeaturedTemplatesCard(screen, positions[2], cardSize, result);

    const float proofTop = cardsTop + cardBlock + gap;
    return proofTop + DrawProofPanel(layout, proofTop, sgp4Proof, result, true, compact);
}

}  // namespace tavrin::screens
