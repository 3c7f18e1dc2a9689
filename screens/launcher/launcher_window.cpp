// The launcher window around the current page: menu bar, keyboard, navigation
// column, scrolling content area, top bar and status line.
#include "screens/launcher/launcher_window.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <imgui.h>

#include "engine/core/text_field.h"
#include "mission/calendar_text.h"
#include "render/image/texture_beside_frame.h"
#include "screens/launcher/launcher_globe.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/settings_file.h"

namespace tavrin::screens {

using namespace ui;

namespace {

// Draws one launcher frame and gathers what the user chose. DrawLauncher clears the result, then
// the menus, shortcuts, navigation column, page and top bar either set a flag in it, change the
// current page or start a file dialog. The page is drawn in a scroll area sized by the height
// measured when it was last drawn. After the drawing, work done beside the frames is taken up, and
// the status line shows the one message that ranks highest. The logo textures are process-wide and
// stay until UnloadLauncherTextures is called.
struct LauncherPageRow { const char* id; const char* label; const char* subtitle; int32_t page; };
// Rows appear in this order, and each carries its own page value, so the order need not follow the
// enum. A new page without a row would leave a zeroed one with null texts.
const LauncherPageRow kLauncherPages[LauncherPage_Count] = {
    {"##nav_welcome", "Welcome", "Overview and next steps", LauncherPage_Welcome},
    {"##nav_recent", "Recent Missions", "Open a saved scenario", LauncherPage_Recent},
    {"##nav_templates", "Scenario Templates", "Start from a guided mission", LauncherPage_Templates},
    {"##nav_docs", "Documentation", "Learn Tavrin concepts", LauncherPage_Docs},
};

// The top bar's logo for each theme, read beside the frame at most once (0 until it lands, and when
// missing). Main thread only (the GL context belongs to it).
struct LogoTextures { render::TextureBesideFrame texture[2]; };
LogoTextures g_logos{};

// The index picks both the texture slot and the path, so kLauncherLogoPaths must hold the light
// logo first and the dark one second. Callers have to allow for 0.
uint32_t LogoTexture(bool dark) {
    const int index = dark ? 1 : 0;
    return render::TakeTextureBesideFrame(g_logos.texture[index], kLauncherLogoPaths[index], true, 0);
}

}  // namespace

// Call on the main thread while the GL context still exists. Both themes' logos are released,
// since switching theme may have loaded both.
void UnloadLauncherTextures() {
    for (render::TextureBesideFrame& logo : g_logos.texture) render::UnloadTextureBesideFrame(logo);
    UnloadLauncherGlobe();
}

namespace {

// The menu callbacks get the LauncherMenuData that DrawLauncher keeps on its stack, so they must
// not keep the pointer. Choosing New Scenario only sets a flag, which the caller acts on after the
// frame.
void DrawLauncherFileMenu(void* userData) {
    auto* data = static_cast<LauncherMenuData*>(userData);
    if (DrawMenuItem("New Scenario", "Ctrl+N", false, true)) data->result->openComposer = true;
    if (DrawMenuItem("Open Scenario File...", "Ctrl+O", false, true)) OpenScenarioDialog(data->window, *data->screen);
}

void DrawLauncherAnalysisMenu(void* userData) {
    auto* data = static_cast<LauncherMenuData*>(userData);
    if (DrawMenuItem("Validation Center", nullptr, false, true)) data->result->openValidationCenter = true;
}

void DrawLauncherHelpMenu(void* userData) {
    auto* data = static_cast<LauncherMenuData*>(userData);
    if (DrawMenuItem("Documentation", "F1", false, true)) data->screen->currentPage = LauncherPage_Docs;
}

// The status line's shortcuts, or none when a sentence needs the whole line: a notice is never run
// under them.
const char* StatusShortcuts(const char* caption, const std::string& sentence) {
    const UiFontSet& fonts = GetUiFonts();
    // The 28 is the same gap that DrawLauncherStatusNotice puts between caption and sentence;
    // change both together. For example, on a 1000 wide line, 700 used and a hint of 200 fit,
    // while 850 used hides the shortcuts.
    const float used = TextSize(caption, fonts.regular, 14.0f).x + 28 + TextSize(sentence.c_str(), fonts.regular, 14.0f).x;
    const float hint = 16 + TextSize(kScreenShortcutsHint, fonts.mono, 12.0f).x + 12;
    return used + hint <= ImGui::GetMainViewport()->WorkSize.x ? kScreenShortcutsHint : "";
}

// A notice on the status line: the caption, then the sentence, whole where it fits, else cut with an
// ellipsis and whole in a tooltip over the line; a link that did not open is offered to copy at the
// line's right end.
void DrawLauncherStatusNotice(ImDrawList* drawList, float width, float bottom, const char* caption,
                              const std::string& sentence, LauncherLinkNotice* copy) {
    const UiFontSet& fonts = GetUiFonts();
    const float textX = TextSize(caption, fonts.regular, 14.0f).x + 28;
    // The sentence may run up to here. At a width of 1000 that is 988, and a copy label 60 wide
    // moves it to 912, so the sentence never runs under the label.
    float right = width - 12;
    float copyWidth = 0;
    // Picks the same label that DrawLinkCopy will draw for this state, so the space kept matches
    // the text.
    const char* copyLabel = copy == nullptr ? nullptr : copy->copied ? kLinkCopiedLabel : kCopyLinkLabel;
    if (copyLabel != nullptr) {
        copyWidth = TextSize(copyLabel, fonts.dense, 14.0f).x;
        right -= copyWidth + 16;
    }
    const bool whole = TextSize(sentence.c_str(), fonts.regular, 14.0f).x <= right - textX;
    std::string shown;
    if (whole) shown = sentence;
    else EllipsizeText(shown, sentence.c_str(), std::max(right - textX, 0.0f), fonts.regular, 14.0f);
    DrawScreenStatusLine(drawList, width, bottom, caption, shown.c_str(),
                         whole && copy == nullptr ? StatusShortcuts(caption, sentence) : "");
    // Gets both the shown and the full text, over the sentence's part of the line only, so that
    // the copy link keeps its own tooltip.
    ShowWholeOnHover({textX, bottom - 28}, {right, bottom}, shown, sentence.c_str());
    if (copy != nullptr) {
        const float height = TextSize(copyLabel, fonts.dense, 14.0f).y;
        // Centres the label in the 28 high line: a 16 high label starts 6 below the line's top.
        DrawLinkCopy("##status_copy_link", {width - 12 - copyWidth, bottom - 28 + (28 - height) / 2}, *copy);
    }
}

void DrawLauncherNavigation(LauncherScreenState& screen, ImVec2 origin, float top, float height) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const UiFontSet& fonts = GetUiFonts();
    const float x0 = origin.x, bottom = top + height;
    FillRect(drawList, {x0, top}, {x0 + 272, bottom}, GetKitColor(KitColor_Window), 0);
    drawList->AddLine({x0 + 272, top}, {x0 + 272, bottom}, ToU32Color(GetKitColor(KitColor_Border)), 1.0f);
    AddSizedText(drawList, {x0 + 16, top + 16}, "START", GetKitColor(KitColor_StrongText), 16.0f);
    float y = top + 16 + ScaledLineHeight(16) + 12;
    // The height returned depends on how the text wraps, so everything below is placed from y and
    // not at fixed offsets.
    y += DrawWrappedText({x0 + 16, y}, 240, "Begin with a scenario, open an existing mission, or learn the workspace.",
                         GetKitColor(KitColor_MutedText), fonts.dense, 12.0f, 1.35f);
    y += 12;
    DrawDivider(drawList, x0 + 16, x0 + 256, y);
    y += 13;
    float rowsBottom = y;
    for (const LauncherPageRow& row : kLauncherPages) {
        // Runs before DrawLauncher fixes the page for the frame, so a click here shows its page at
        // once.
        if (DrawOptionRow(row.id, {x0 + 16, y}, 240, nullptr, row.label, row.subtitle, screen.currentPage == row.page))
            screen.currentPage = row.page;
        // A row is 52 high and the step is 64, so this leaves out the 12 gap after the last row.
        rowsBottom = y + 52;
        y += 64;
    }
    const std::string build = LauncherBuildLine(kLauncherVersionText);
    char line[96];
    std::snprintf(line, sizeof line, "Tavrin OVL  \xC2\xB7  %s", build.c_str());
    // The build line keeps to the bottom of the column, but in a low window it stops at the end of
    // the rows. With bottom at 700 it sits at 667.8; if the rows end at 690, it sits at 690.
    const float buildY = std::max(bottom - 16 - 16.2f, rowsBottom);
    DrawDivider(drawList, x0 + 16, x0 + 256, buildY - 12);
    DrawTextAt({x0 + 16, buildY}, line, GetKitColor(KitColor_StrongText), fonts.mono, 12.0f);
}

// The width is the label plus 28. DrawLauncherTopBar repeats that sum to place the next button, so
// the padding must change in both places. The primary button is gold in both themes; the others
// are dark on a light bar and light on a dark one.
bool DrawTopBarButton(const char* id, ImVec2 position, const char* label, bool primary, bool dark) {
    const ImVec2 labelSize = TextSize(label, GetUiFonts().bold, 12.0f);
    const ImVec2 size = {labelSize.x + 28, 32};
    const bool clicked = PlaceInvisibleButton(id, position, size);
    // Dear ImGui answers for the last item submitted, so this has to follow the invisible button
    // directly.
    const bool hovered = ImGui::IsItemHovered();
    ImVec4 fill, text;
    if (primary) {
        fill = hovered ? kGoldHovered : kGold;
        text = kInk;
    } else if (!dark) {
        fill = hovered ? kInkHovered : kInk;
        text = kPaper;
    } else {
        fill = hovered ? kPaperHovered : kPaper;
        text = kInk;
    }
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, position, AddVec2(position, size), fill, 10.0f);
    DrawCenteredText(position, size, label, text, GetUiFonts().bold, 12.0f);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return clicked;
}

void DrawLauncherTopBar(GLFWwindow* window, LauncherScreenState& screen, ImDrawList* drawList, ImVec2 origin, float width,
                        LauncherResult& result) {
    const bool dark = IsDarkTheme();
    const UiFontSet& fonts = GetUiFonts();
    // The bar runs from 38 to 90 below the origin, which puts its middle at 64; buttons 32 high
    // therefore start at 48. DrawLauncher starts the content at the same 90.
    const float x0 = origin.x, y0 = origin.y, mid = y0 + 64;
    const ImVec4 barFill = dark ? ImVec4(0.031f, 0.031f, 0.031f, 1) : ImVec4(1, 1, 1, 1);
    const ImVec4 barBorder = dark ? ImVec4(0.227f, 0.227f, 0.212f, 1) : ImVec4(0.753f, 0.78f, 0.8f, 1);
    const ImVec4 nameColor = dark ? ImVec4(1, 1, 1, 1) : ImVec4(0.031f, 0.031f, 0.031f, 1);
    const ImVec4 clockColor = dark ? ImVec4(0.788f, 0.808f, 0.839f, 1) : ImVec4(0.227f, 0.227f, 0.212f, 1);
    FillRect(drawList, {x0, y0 + 38}, {x0 + width, y0 + 90}, barFill, 0);
    drawList->AddLine({x0, y0 + 89}, {x0 + width, y0 + 89}, ToU32Color(barBorder), 1.0f);
    // The logo's place is kept while its picture is still being read: the buttons after it must not
    // move under the engineer's pointer on the frame the picture lands.
    if (const uint32_t logo = LogoTexture(dark))
        drawList->AddImage(static_cast<ImTextureID>(logo), {x0 + 16, y0 + 53}, {x0 + 38, y0 + 75});
    float x = x0 + 48;
    const ImVec2 nameSize = TextSize("Tavrin OVL", fonts.bold, 16.0f);
    DrawTextAt({x, mid - nameSize.y / 2}, "Tavrin OVL", nameColor, fonts.bold, 16.0f);
    x += nameSize.x + 12;
    drawList->AddLine({x, y0 + 52}, {x, y0 + 76}, ToU32Color(barBorder), 1.0f);
    x += 13;

    if (DrawTopBarButton("##bar_new", {x, y0 + 48}, "+  NEW MISSION", true, dark)) result.openComposer = true;
    ShowTooltip("Build a mission from scratch in the Scenario Composer.  (CTRL+N)");
    // Moves past the button just drawn: its label, 28 of padding and a gap of 12. The label here
    // must be the same text as in the button, or the next one overlaps or drifts.
    x += TextSize("+  NEW MISSION", fonts.bold, 12.0f).x + 28 + 12;
    if (DrawTopBarButton("##bar_open", {x, y0 + 48}, "OPEN\xE2\x80\xA6", false, dark)) OpenScenarioDialog(window, screen);
    ShowTooltip("Open a mission file you saved.  (CTRL+O)");
    x += TextSize("OPEN\xE2\x80\xA6", fonts.bold, 12.0f).x + 28 + 12;
    if (DrawTopBarButton("##bar_import_tle", {x, y0 + 48}, "IMPORT A TLE\xE2\x80\xA6", false, dark)) {
        ImportTleMission(window, screen);
    }
    ShowTooltip("Start a mission from a satellite's TLE file.");
    x += TextSize("IMPORT A TLE\xE2\x80\xA6", fonts.bold, 12.0f).x + 28 + 12;
    drawList->AddLine({x, y0 + 52}, {x, y0 + 76}, ToU32Color(barBorder), 1.0f);
    x += 13;
    if (DrawTopBarButton("##bar_validation", {x, y0 + 48}, "VALIDATION CENTER", false, dark))
        result.openValidationCenter = true;
    ShowTooltip("Import a TLE history and compare Tavrin against SGP4.");
    x += TextSize("VALIDATION CENTER", fonts.bold, 12.0f).x + 28;

    const mission::CalendarTime now = mission::CurrentUtcDate();
    char clock[32];
    // The cast drops the fraction, so 59.9 seconds shows as 59 and the clock never reads 60 by
    // rounding.
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d UTC", now.hour, now.minute, static_cast<int>(now.second));
    // Measured from a fixed text, so the clock's left edge stays put as the digits change.
    const ImVec2 clockSize = TextSize("00:00:00 UTC", fonts.mono, 12.0f);
    const float clockX = x0 + width - 16 - clockSize.x;
    // In a narrow window the clock is left out when it would come within 12 of the last button.
    if (clockX > x + 12) DrawTextAt({clockX, mid - clockSize.y / 2}, clock, clockColor, fonts.mono, 12.0f);
}

}  // namespace

// Call once per frame, between BeginLauncherVisit and the handling of the result. The result is
// cleared first, so a choice lasts for this frame only and must be acted on before the next call.
void DrawLauncher(GLFWwindow* window, LauncherState& state, LauncherScreenState& screen, LauncherResult& result) {
    InitLauncherResult(result);
    LauncherMenuData menuData{window, &state, &screen, &result};
    AppMenuSet menus{};
    menus.menus[AppMenu_File] = DrawLauncherFileMenu;
    menus.menus[AppMenu_View] = DrawLauncherPageMenu;
    menus.menus[AppMenu_Analysis] = DrawLauncherAnalysisMenu;
    menus.menus[AppMenu_Help] = DrawLauncherHelpMenu;
    menus.userData = &menuData;
    menus.hideUnavailableMenus = true;
    menus.about = &screen.about;
    // A link opened this frame (the Help menu's or a guide's) is an action: what was said before goes.
    const ui::WebLinkTicket menuLinkBefore = screen.about.link, docsLinkBefore = screen.docsLink;
    DrawAppMenuBar(menus);

    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 origin = viewport ? viewport->WorkPos : ImVec2(0, 0);
    const ImVec2 work = viewport ? viewport->WorkSize : ImGui::GetIO().DisplaySize;
    const float top = origin.y + 90;
    // With 90 above and 28 below, a work area lower than 118 would turn the content upside down;
    // the clamp gives it a height of zero instead.
    const float bottom = std::max(origin.y + work.y - 28, top);
    BeginScreenWindow("##tavrin_mission_launcher");
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, {origin.x, top}, {origin.x + work.x, bottom}, GetKitColor(KitColor_Page), 0);

    const ImGuiIO& io = ImGui::GetIO();
    // Passing false turns off key repeat, so holding the keys acts once; for Ctrl+O that means a
    // single request for a dialog.
    if (io.KeyCtrl && ImGui::IsKeyPressed(ImGuiKey_N, false)) result.openComposer = true;
    if (io.KeyCtrl && ImGui::IsKeyPressed(ImGuiKey_O, false)) OpenScenarioDialog(window, screen);
    if (ImGui::IsKeyPressed(ImGuiKey_F1, false)) screen.currentPage = LauncherPage_Docs;

    DrawLauncherNavigation(screen, origin, top, bottom - top);

    // The page number indexes pageContentHeights, so it is brought into range after the last
    // control that may change it before the page is drawn.
    screen.currentPage = std::clamp(screen.currentPage, 0, LauncherPage_Count - 1);
    // Kept for the rest of the frame: a page may change currentPage while it draws, and the
    // measured height must still go to the page that was drawn.
    const int32_t page = screen.currentPage;
    // The height has to be given before the content is drawn, so it is the one stored when this
    // page was last shown.
    BeginScrollArea("##tavrin_launcher_content", {origin.x + 272, top}, {work.x - 272, bottom - top},
                    screen.pageContentHeights[page]);
    if (page != screen.lastShownPage) {
        // Acts on the current window, so it has to stay between BeginScrollArea and EndScrollArea.
        // BeginLauncherVisit sets lastShownPage to -1 to force this on a new visit.
        ImGui::SetScrollY(0.0f);
        screen.lastShownPage = page;
    }
    const float contentTop = ContentOriginY();
    PageLayout layout = MakePageLayout(work.x - 286, contentTop, contentTop + (bottom - top));
    layout.left = origin.x + 304;
    // Leaves 32 after the 272 wide column and 34 at the right edge. A 1280 wide window gives 942,
    // while a 1600 wide one would give 1262 and is held to 1056.
    layout.width = std::min(work.x - 338, 1056.0f);
    layout.right = layout.left + layout.width;
    float pageBottom = contentTop;
    switch (page) {
        case LauncherPage_Welcome: pageBottom = DrawWelcomePage(window, state, screen, layout, result); break;
        case LauncherPage_Recent: pageBottom = DrawRecentMissions(window, state, screen, layout, result); break;
        case LauncherPage_Templates: pageBottom = DrawTemplates(screen, layout, result); break;
        default: pageBottom = DrawDocumentation(screen, layout); break;
    }
    EndScrollArea();
    // Never less than the visible height: with 600 visible, content of 500 stores 600 and content
    // of 900 stores 916.
    screen.pageContentHeights[page] = std::max(bottom - top, pageBottom - contentTop + 16);

    DrawLauncherTopBar(window, screen, drawList, origin, work.x, result);
    // A ticket counts as a new action only if it is not zero and differs from the one before the
    // frame; one that merely ended leaves the notices alone. Clearing happens before the Take
    // calls below, so a notice they set in this same frame is kept.
    if ((screen.about.link != 0 && screen.about.link != menuLinkBefore) ||
        (screen.docsLink != 0 && screen.docsLink != docsLinkBefore))
        BeginLauncherAction(screen);
    TakeRecentMissionOpen(screen, state, result);  // a saved mission's look and read, once landed
    TakeLauncherChooser(screen);        // the chooser's answer, once it has come, starts its file's read
    TakeScenarioOpen(screen, result);  // a file read beside the frames lands once its read is done
    TakeTleImport(screen, result);      // and so does a file of TLEs
    TakeReportOpenerEnd(screen);
    TakeLauncherLinkEnd(screen);
    // The newest failure of a file, an import or a Help menu page is said on every page, until the next
    // action; a guide of the Documentation page is said on that page alone. A settings file that could
    // not be read at start-up is said while it stands (while its read is on its way, that it is being
    // read), when nothing newer is; then a save of it that failed, until one writes it.
    const float statusY = origin.y + work.y;
    // The first match wins: work under way comes before any notice. The notice kinds also check
    // statusNotice, so when an older failure's text is still stored beside a newer one, only the
    // kind named last is shown. A kind whose text is empty falls through to the settings messages
    // and then to READY.
    const int32_t said = screen.statusNotice;
    if (screen.opening)
        DrawScreenStatusLine(drawList, work.x, statusY, "OPENING", PathFileName(screen.opening->path.c_str()));
    else if (screen.resuming)
        DrawScreenStatusLine(drawList, work.x, statusY, "OPENING", screen.resumingTitle.c_str());
    else if (screen.continueHeld)
        DrawLauncherStatusNotice(drawList, work.x, statusY, "CHECKING",
                                 "Looking for the saved state of " +
                                     engine::core::QuotedForSentence(RecentTitle(*screen.continueHeld)) +
                                     ": the mission is continued once it is found.",
                                 nullptr);
    else if (screen.tleImporting)
        DrawScreenStatusLine(drawList, work.x, statusY, "IMPORTING", PathFileName(screen.tleImporting->path.c_str()));
    else if (said == LauncherStatusNotice_NotOpened && !screen.notice.empty())
        DrawLauncherStatusNotice(drawList, work.x, statusY, "NOT OPENED", screen.notice, nullptr);
    else if (said == LauncherStatusNotice_NotImported && screen.tleImportFailed)
        DrawLauncherStatusNotice(drawList, work.x, statusY, "NOT IMPORTED", screen.tleImportNotice, nullptr);
    else if (said == LauncherStatusNotice_LinkNotOpened && !screen.menuLinkNotice.sentence.empty())
        DrawLauncherStatusNotice(drawList, work.x, statusY, "NOT OPENED", screen.menuLinkNotice.sentence,
                                 &screen.menuLinkNotice);
    else if (ui::SettingsFileBeingRead())
        DrawLauncherStatusNotice(drawList, work.x, statusY, "READING", ui::UnreadSettingsSentence(), nullptr);
    else if (!ui::UnreadSettingsSentence().empty())
        DrawLauncherStatusNotice(drawList, work.x, statusY, "NOT READ", ui::UnreadSettingsSentence(), nullptr);
    else if (!ui::UnsavedSettingsSentence().empty())
        DrawLauncherStatusNotice(drawList, work.x, statusY, "NOT SAVED", ui::UnsavedSettingsSentence(), nullptr);
    else DrawScreenStatusLine(drawList, work.x, statusY, "READY", "Select an action to begin.");
    EndScreenWindow();
}

// [SECTION] Shared drawing

void DrawArrowGlyph(ImDrawList* drawList, ImVec2 position, ImU32 color) {
    // The position is the tail of the shaft at mid-height, not a corner: the arrow reaches 14 to
    // the right and 4.5 above and below.
    const float x = position.x, y = position.y;
    drawList->AddLine({x, y}, {x + 14, y}, color, 1.5f);
    drawList->AddLine({x + 9, y - 4.5f}, {x + 14, y}, color, 1.5f);
    drawList->AddLine({x + 9, y + 4.5f}, {x + 14, y}, color, 1.5f);
}

void DrawCardFrame(ImDrawList* drawList, ImVec2 min, ImVec2 max) {
    // Filled before it is stroked, so the border is not covered by the fill.
    FillRect(drawList, min, max, GetKitColor(KitColor_Popup), 3.0f);
    StrokeRect(drawList, min, max, GetKitColor(KitColor_Border), 3.0f);
}

// Returns the height of the label drawn, so a caller can place what follows. After a click the
// link gives way to the confirmation until the notice is reset, which BeginLauncherAction does for
// the Help menu's and the guides' notices.
float DrawLinkCopy(const char* identifier, ImVec2 position, LauncherLinkNotice& notice) {
    const UiFontSet& fonts = GetUiFonts();
    if (notice.copied) {
        DrawTextAt(position, kLinkCopiedLabel, SuccessColor(1.0f), fonts.dense, 14.0f);
        return TextSize(kLinkCopiedLabel, fonts.dense, 14.0f).y;
    }
    if (DrawTextLink(identifier, position, kCopyLinkLabel, 14.0f)) {
        ImGui::SetClipboardText(notice.link.c_str());
        notice.copied = true;
    }
    ShowTooltip(notice.link.c_str());
    return TextSize(kCopyLinkLabel, fonts.dense, 14.0f).y;
}

// Returns the size by value, so that widths can be summed inside an expression, as the top bar and
// the status line do.
ImVec2 TextSize(const char* text, ImFont* font, float size) {
    ImVec2 out{};
    MeasureText(out, text, font, size);
    return out;
}

}  // namespace tavrin::screens
