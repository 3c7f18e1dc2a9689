// The Recent Missions page: the newest entry as a preview card, the older
// entries in a table searched by title, the open-file button, the launcher's
// notice and the note on where missions are saved. Opening and removing happen
// after the page is drawn, so the table never changes under its own drawing.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <imgui.h>

#include "screens/launcher/launcher_window.h"
#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/settings_file.h"

namespace tavrin::screens {

using namespace ui;

namespace {

// The search text lives for the process, so a search survives leaving the page.
char g_recentSearchText[64] = {};

// The field edits g_recentSearchText in place, the same buffer DrawOlderEntries filters by. The
// page draws this box before the table, so a keystroke narrows the rows in the same frame.
void DrawRecentSearchBox(ImVec2 position, ImVec2 size) {
    const UiFontSet& fonts = GetUiFonts();
    const bool pushed = PushFontSized(fonts.dense, 14.0f);
    const float textHeight = ImGui::GetFontSize();
    // Dear ImGui makes a field as tall as its font plus twice this padding, so the padding is
    // worked back from the wanted height: 36 px with a 14 px font gives 11 above and below. The
    // font must be pushed first, or the wrong size is measured. The max keeps the padding from
    // going negative in a low box.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {12, std::max((size.y - textHeight) / 2, 0.0f)});
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 3);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, GetKitColor(KitColor_Page));
    ImGui::PushStyleColor(ImGuiCol_Border, GetKitColor(KitColor_Border));
    ImGui::PushStyleColor(ImGuiCol_Text, GetKitColor(KitColor_StrongText));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, GetKitColor(KitColor_DisabledText));
    ImGui::SetCursorScreenPos(position);
    ImGui::SetNextItemWidth(size.x);
    KitInputText("##recent_search", g_recentSearchText, sizeof g_recentSearchText, 0, "Find a mission");
    // The counts must match the four colours and three style variables pushed above; a push added
    // there needs its pop here, or the style leaks into the rest of the page.
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar(3);
    PopUiFont(pushed);
}

// The card in the list's place while it holds no entry: empty, or not read yet (then it never says
// there is nothing: the settings file that lists the missions is still being read, or could not be).
float DrawEmptyCard(LauncherScreenState& screen, ImVec2 position, float width) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const UiFontSet& fonts = GetUiFonts();
    const char* title = "Nothing here yet";
    const char* text = "Launch a built-in mission, or save one of your own, and it is listed here to come back to.";
    // The default words stand only when both tests fail. A read under way is tested first, so its
    // wording wins if both hold.
    if (ui::SettingsFileBeingRead()) {
        title = "Reading your recent missions\xE2\x80\xA6";
        text = "They are listed here once the settings file is read.";
    } else if (RecentListNotYetRead()) {
        title = "Your recent missions are not read yet";
        text = "They are listed here once the settings file can be read; the status line says why it could not.";
    }
    DrawCardFrame(drawList, position, {position.x + width, position.y + 132});
    DrawTextAt({position.x + 24, position.y + 16}, title, GetKitColor(KitColor_StrongText), fonts.bold, 16.0f);
    DrawWrappedText({position.x + 24, position.y + 16 + ScaledLineHeight(16) + 4}, width - 48, text,
                    GetKitColor(KitColor_MutedText), fonts.dense, 14.0f, 1.35f);
    const float buttonWidth = MeasureChipWidth("BROWSE THE TEMPLATES", 0) + 24;
    // A click only records the next page in screen; the rest of this page is still drawn in this
    // frame.
    if (DrawStyledButton("##recent_browse", {position.x + 24, position.y + 132 - 16 - 36}, {buttonWidth, 36},
                         "BROWSE THE TEMPLATES", 0, true))
        screen.currentPage = LauncherPage_Templates;
    return 132;
}

// What the rows of one frame asked for. Both numbers are positions in state.entries, not table
// rows, and -1 means nothing was asked. DrawRecentMissions acts on them once drawing is over.
struct RowChoice { int32_t open = -1; int32_t remove = -1; };

// A row: opened by a click while it can be or while the look at it is on its way (the click then
// waits for it); removed by a click only once a look found nothing of it to open.
void DrawRecentRow(const RecentMission& entry, int32_t index, bool available, bool checking, float left, float right,
                   float top, const float (&columns)[5], RowChoice& choice) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const UiFontSet& fonts = GetUiFonts();
    // Each row uses the same "##recent_row" names, so the entry's index is what keeps their ids
    // apart.
    ImGui::PushID(index);
    const bool clicked = PlaceInvisibleButton("##recent_row", {left, top}, {right - left, 52});
    // IsItemHovered answers for the last item submitted, so it is asked before the menu can add
    // items of its own.
    const bool hovered = ImGui::IsItemHovered();
    if (KitBeginContextMenu("##recent_row_menu")) {
        if (DrawMenuItem("Remove from this list", nullptr, false, true)) choice.remove = index;
        ImGui::EndPopup();
    }
    // The fill goes into the draw list ahead of the row's texts; later it would cover them.
    if (hovered) {
        FillRect(drawList, {left, top}, {right, top + 52}, GetKitColor(KitColor_Popup), 0);
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    drawList->AddLine({left, top}, {right, top}, ToU32Color(GetKitColor(KitColor_Surface)), 1.0f);

    const float blockTop = top + (52 - ScaledLineHeight(14) - ScaledLineHeight(12)) / 2;
    std::string text;
    EllipsizeText(text, RecentTitle(entry).c_str(), columns[1] - columns[0] - 12, fonts.bold, 14.0f);
    // A row still being checked counts as one that opens: its click goes to choice.open, not to
    // removal, and its action reads "Open".
    const bool opens = available || checking;
    const bool lost = available && RecentSessionLost(entry);
    // Not looked at: the disk did not answer the look, which says nothing of the file.
    const bool unknown = available && (RecentSessionUnknown(entry) ||
                                       ((entry.sessionPath[0] == 0 || RecentSessionLost(entry)) &&
                                        LookedAtRecentFile(entry.scenarioPath) == RecentFileLook_CouldNotTell));
    DrawTextAt({columns[0], blockTop}, text.c_str(),
               GetKitColor(opens ? KitColor_StrongText : KitColor_DisabledText), fonts.bold, 14.0f);
    // The order decides which words win. An unknown session also makes unknown true, so it is
    // tested first to name the saved state rather than the file. Only an entry with no trouble
    // reaches the last case, where an empty scenarioPath marks a built-in template.
    const char* kind = checking   ? "Checking\xE2\x80\xA6"
                       : !available ? "File not found"
                       : RecentSessionUnknown(entry) ? "Saved state could not be looked at"
                       : unknown    ? "File could not be looked at"
                       : lost       ? "Saved state cannot be opened"
                                    : (entry.scenarioPath[0] ? "Your scenario" : "Built-in template");
    // Muted needs a row that opens and is neither lost nor unknown. Both of those require
    // available, so a row that is checking and not yet available stays muted instead of turning
    // red.
    DrawTextAt({columns[0], blockTop + ScaledLineHeight(14)}, kind,
               opens && !lost && !unknown ? GetKitColor(KitColor_MutedText) : DangerColor(1.0f), fonts.dense, 12.0f);

    const std::string start = RecentStartDateText(entry);
    const ImVec2 monoSize = TextSize(start.c_str(), fonts.mono, 12.0f);
    DrawTextAt({columns[1], top + (52 - monoSize.y) / 2}, start.c_str(), GetKitColor(KitColor_StrongText), fonts.mono,
               12.0f);

    // The craft names the mission was left with come first, then the count for an entry with a
    // scenario file, such as "3 spacecraft". A built-in template without a valid asLeft keeps the
    // dash.
    std::string craft = "-";
    if (entry.asLeftValid && entry.asLeft.craftNames[0]) craft = entry.asLeft.craftNames;
    else if (entry.scenarioPath[0] && entry.craftCount >= 1) craft = std::to_string(entry.craftCount) + " spacecraft";
    EllipsizeText(text, craft.c_str(), columns[3] - columns[2] - 12, fonts.dense, 14.0f);
    // Measured from a fixed "X", so the spacecraft and last-opened texts share one height whatever
    // they say.
    const float denseY = top + (52 - TextSize("X", fonts.dense, 14.0f).y) / 2;
    DrawTextAt({columns[2], denseY}, text.c_str(), GetKitColor(KitColor_StrongText), fonts.dense, 14.0f);
    EllipsizeText(text, FormatLastOpened(entry.time).c_str(), columns[4] - columns[3] - 12, fonts.dense, 14.0f);
    DrawTextAt({columns[3], denseY}, text.c_str(), GetKitColor(KitColor_MutedText), fonts.dense, 14.0f);

    // This label and the click handling at the end of the row both turn on opens and must stay in
    // step: "Remove" shows exactly when a click removes. "Run again" is for a built-in entry whose
    // saved state cannot be opened.
    const char* action = !opens ? "Remove" : lost && entry.scenarioPath[0] == 0 ? "Run again" : "Open";
    const ImVec2 actionSize = TextSize(action, fonts.bold, 14.0f);
    // The extra 22 px make room for the arrow at right - 30: "Open" ends 38 px from the edge,
    // while "Remove", which has no arrow, ends at 16.
    const float actionEnd = opens ? right - 16 - 22 : right - 16;
    DrawTextAt({actionEnd - actionSize.x, top + (52 - actionSize.y) / 2}, action, GetKitColor(KitColor_LinkGold),
               fonts.bold, 14.0f);
    if (opens) DrawArrowGlyph(drawList, {right - 30, top + 26}, ToU32Color(GetKitColor(KitColor_LinkGold)));
    if (clicked) {
        if (opens) choice.open = index;
        else choice.remove = index;
    }
    ImGui::PopID();
}

// Draws entries 1 and up, since entry 0 is the preview card, and returns the y where the footnote
// starts. The caller measures footnoteHeight beforehand so the table can leave room for it.
float DrawOlderEntries(const LauncherState& state, const PageLayout& layout, float y, float footnoteHeight,
                       RowChoice& choice) {
    const UiFontSet& fonts = GetUiFonts();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const float left = layout.left, right = layout.right, width = layout.width;
    DrawLabelAt(left, y, "EARLIER");
    const float tableTop = y + SpacingUnit() + 8;
    // The column widths below are meant for 1072 px between the side margins and shrink together
    // under that. A 568 px page gives s = 0.5, so the title column falls from 360 to 180; a page
    // of 1104 px or more keeps them in full.
    const float s = std::min((width - 32) / 1072, 1.0f);
    float columns[5];
    columns[0] = left + 16;
    columns[1] = columns[0] + 360 * s;
    columns[2] = columns[1] + 220 * s;
    columns[3] = columns[2] + 170 * s;
    columns[4] = columns[3] + 200 * s;

    // Holds positions in state.entries, so a filtered row still finds its own flags and reports
    // the right entry. If only entries 2 and 5 match, rows 0 and 1 carry 2 and 5.
    std::vector<int32_t> matches;
    for (int32_t i = 1; i < state.entryCount; ++i)
        if (ContainsIgnoringCase(RecentTitle(state.entries[i]).c_str(), g_recentSearchText)) matches.push_back(i);
    // With no match, one row's height remains for the message.
    const float fullHeight = static_cast<float>(std::max<size_t>(matches.size(), 1)) * 52;
    // What is left under the 34 px header after the footnote and two 16 px gaps, but at least two
    // rows. In a very short window the table therefore pushes the note down instead of closing up.
    const float room = std::max(layout.bottom - 16 - footnoteHeight - 16 - (tableTop + 34), 104.0f);
    // Cut to whole rows so none is sliced at the lower edge: a room of 300 shows 5 rows, 260 px,
    // while three matches need only 156.
    const float visible = std::min(fullHeight, 52 * std::floor(room / 52));

    FillRect(drawList, {left, tableTop}, {right, tableTop + 34 + visible}, GetKitColor(KitColor_Page), 3.0f);
    FillRect(drawList, {left, tableTop}, {right, tableTop + 34}, GetKitColor(KitColor_Window), 3.0f);
    const char* const headers[4] = {"MISSION", "MISSION START (UTC)", "SPACECRAFT", "LAST OPENED"};
    const float headerY = tableTop + (34 - TextSize("X", fonts.mono, 12.0f).y) / 2;
    for (int i = 0; i < 4; ++i)
        DrawTextAt({columns[i], headerY}, headers[i], GetKitColor(KitColor_MutedText), fonts.mono, 12.0f);

    const float rowsTop = tableTop + 34;
    BeginScrollArea("##recent_rows", {left, rowsTop}, {width, visible}, fullHeight);
    // Rows are placed from this value, read inside the scroll area, and not from rowsTop, which is
    // the fixed top of the view.
    const float origin = ContentOriginY();
    const bool* available = GetRecentStore().available;
    const bool* checking = GetRecentStore().checking;
    if (matches.empty()) {
        const ImVec2 size = TextSize("No mission of that name.", fonts.dense, 14.0f);
        DrawTextAt({columns[0], origin + (52 - size.y) / 2}, "No mission of that name.", GetKitColor(KitColor_MutedText),
                   fonts.dense, 14.0f);
    }
    for (size_t row = 0; row < matches.size(); ++row) {
        const int32_t i = matches[row];
        DrawRecentRow(state.entries[i], i, available[i], checking[i], left, right, origin + 52 * static_cast<float>(row),
                      columns, choice);
    }
    // Dear ImGui expects an item after a cursor move that is to extend the content, hence the
    // empty Dummy at the end of the last row.
    ImGui::SetCursorScreenPos({left, origin + fullHeight});
    ImGui::Dummy({0, 0});
    EndScrollArea();
    StrokeRect(drawList, {left, tableTop}, {right, tableTop + 34 + visible}, GetKitColor(KitColor_Border), 3.0f);
    return tableTop + 34 + visible + 16;
}

}  // namespace

// Lays the page out from the top with y as the running position and returns where the note ends.
// Rows only fill in choice; the entry is opened or removed at the end, when nothing more reads the
// list for this frame.
float DrawRecentMissions(GLFWwindow* window, LauncherState& state, LauncherScreenState& screen, const PageLayout& layout,
                         LauncherResult& result) {
    const UiFontSet& fonts = GetUiFonts();
    const float left = layout.left, right = layout.right, top = layout.top, width = layout.width;
    DrawPageHeading(layout, "RECENT MISSIONS", "Continue a mission", nullptr);
    float y = top + 112;

    const float titleEnd = left + MeasureSpacedText("Continue a mission", 24.0f) + 24;
    const float openWidth = MeasureChipWidth("OPEN SCENARIO FILE\xE2\x80\xA6", 1) + 24;
    const float openX = right - openWidth;
    // As the page narrows the search box goes first, then the button, so neither runs into the
    // title. With openX at 780 the box would start at 508; a title ending at 520 keeps the button
    // and drops the box.
    if (openX > titleEnd) {
        if (DrawStyledButton("##recent_open_file", {openX, top + 52}, {openWidth, 36},
                             "OPEN SCENARIO FILE\xE2\x80\xA6", 1, true))
            OpenScenarioDialog(window, screen);
        const float searchX = openX - 12 - 260;
        if (searchX > titleEnd) DrawRecentSearchBox({searchX, top + 52}, {260, 36});
    }

    const std::string& notice = screen.notice;
    if (!notice.empty())
        y += DrawWrappedText({left, y}, width, notice.c_str(), DangerColor(1.0f), fonts.dense, 14.0f, 1.35f) + 12;

    // Must come before the card and the table, which both read the store's available and checking
    // flags by entry index.
    RefreshRecentAvailability(state, false);
    RowChoice choice;
    if (state.entryCount > 0) {
        DrawMissionPreview(state.entries[0], GetRecentStore().available[0], GetRecentStore().checking[0], {left, y},
                           {width, 208}, screen, result);
        // The 208 px card and a 28 px gap.
        y += 236;
    } else {
        DrawEmptyCard(screen, {left, y}, width);
        // The 132 px that DrawEmptyCard draws and the same 28 px gap; a change to that card's
        // height has to be made here too.
        y += 160;
    }
    const std::string note = SavedMissionsNote();
    // Measured with the same width, font, size and line factor as the drawing below, so the space
    // the table leaves is the space the note takes.
    const float noteHeight = MeasureWrappedText(note.c_str(), width, fonts.dense, 12.0f, 1.35f);
    if (state.entryCount >= 2) y = DrawOlderEntries(state, layout, y, noteHeight, choice);
    const float bottom = y + DrawWrappedText({left, y}, width, note.c_str(), GetKitColor(KitColor_MutedText), fonts.dense,
                                             12.0f, 1.35f);

    if (choice.open >= 0) {
        // A copy, so the entry being opened does not depend on its slot in state.entries while the
        // call runs.
        const RecentMission entry = state.entries[choice.open];
        OpenRecentMission(screen, entry, result);
    } else if (choice.remove >= 0 && GetRecentStore().registered != nullptr) {
        // Its card is gone: what the start found of its last save is not said again.
        const std::string session = state.entries[choice.remove].sessionPath;
        // The index comes from state.entries but is applied to the registered list, so both must
        // hold the same entries in the same order. The session path is copied beforehand because
        // afterwards the index no longer stands for this entry. The flags go by index as well,
        // hence the refresh that follows.
        RemoveRecentMission(*GetRecentStore().registered, choice.remove);
        if (!session.empty()) ForgetRecentSaveNotLanded(session.c_str());
        RefreshRecentAvailability(state, true);
        MarkRecentSettingsDirty();
    }
    return bottom;
}

}  // namespace tavrin::screens
