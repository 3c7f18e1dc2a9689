/*
 * Draws the frame around a full-screen page and supplies the popups, overlays and scroll areas
 * used on it. DrawScreenFrame draws the menu bar in its own window, then opens a borderless window
 * below it and paints the page background, top bar and status line there at fixed coordinates. The
 * top bar occupies 38 to 90 and the status line the last 28, and ScreenContentTop and
 * ScreenContentBottom report the space between. Clicks return in a TopBarResult, while menu
 * choices run callbacks directly. Begin and End helpers work in pairs, and some leave styles
 * pushed until their End.
 */
#include "ui/screen_frame.h"

#include <algorithm>
#include <ctime>
#include <string>

#include <imgui_internal.h>

#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/help_about.h"
#include "ui/icons.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/theme.h"

namespace tavrin::ui {

const char* const kAppMenuTitles[AppMenu_Count] = {"File", "Edit", "View", "Insert", "Mission", "Analysis", "Window", "Help"};

// The column starts at 304 and takes the available width less 52, capped at 1056. With 1000
// available it is 948 wide and ends at 1252; with 1400 it is 1056 wide and ends at 1360. Callers
// need at least 52 available for a width that is not negative.
PageLayout MakePageLayout(float availableWidth, float top, float bottom) {
    PageLayout layout{};
    layout.left = 304.0f;
    layout.right = 304.0f + ImMin(availableWidth - 52.0f, 1056.0f);
    layout.width = layout.right - 304.0f;
    layout.top = top;
    layout.bottom = bottom;
    return layout;
}

// View and Help stay usable without a callback because DrawOneMenu adds items of its own to them.
// Another menu without one is shown disabled, or left out when hideUnavailableMenus is set. `menu`
// indexes the array unchecked and must lie below AppMenu_Count.
void AppMenuVisibility(const AppMenuSet& set, int32_t menu, bool& shown, bool& enabled) {
    const bool always = menu == AppMenu_View || menu == AppMenu_Help;
    const bool hasCallback = set.menus[menu] != nullptr;
    shown = always || hasCallback || !set.hideUnavailableMenus;
    enabled = always || hasCallback;
}

// Stays at 38 until the font passes 36; a font of 40 gives 42.
float MenuBarHeight() { return ImMax(38.0f, ImGui::GetFontSize() + 2.0f); }

// Leaves three style variables and five colours pushed for DrawAppMenuBar to pop, so a push added
// here needs its count changed there.
static void PushPopupLook(float fontSize) {
    const bool dark = IsDarkTheme();
    // Half of what a text line lacks to make a 28 high row: a font of 16 gives 6. DrawOneMenu uses
    // twice this as item spacing, 16 + 12 = 28, and the popup padding adds 4 more at top and
    // bottom.
    const float m = ImMax(0.0f, (28.0f - fontSize) * 0.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {8, m + 4});
    ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, 3);
    ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 1);
    ImGui::PushStyleColor(ImGuiCol_PopupBg, GetKitColor(KitColor_Popup));
    ImGui::PushStyleColor(ImGuiCol_Border, GetKitColor(KitColor_Rule));
    ImGui::PushStyleColor(ImGuiCol_Header, dark ? ImVec4(0.13f, 0.17f, 0.21f, 1) : ImVec4(0.86f, 0.885f, 0.905f, 1));
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, dark ? ImVec4(0.18f, 0.24f, 0.3f, 1) : ImVec4(0.815f, 0.845f, 0.87f, 1));
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, dark ? ImVec4(0.22f, 0.31f, 0.38f, 1) : ImVec4(0.76f, 0.795f, 0.825f, 1));
}

static void DrawOneMenu(const AppMenuSet& set, int32_t menu, float checkWidth, float fontSize) {
    bool shown = false, enabled = false;
    AppMenuVisibility(set, menu, shown, enabled);
    // EndMenu below may run only after the menu really opened, so both refusals leave before
    // anything is pushed.
    if (!shown || !KitBeginMenu(kAppMenuTitles[menu], enabled)) return;
    const float m = ImMax(0.0f, (28.0f - fontSize) * 0.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 2 * m});
    // Reserves the icon column for a check mark and at least 160 for labels before the first item,
    // so labels line up whether or not an item is ticked.
    ImGui::GetCurrentWindow()->DC.MenuColumns.DeclColumns(checkWidth, 160.0f, 0.0f, 0.0f);
    if (set.menus[menu]) set.menus[menu](set.userData);
    if (menu == AppMenu_View) {
        if (set.menus[menu]) ImGui::Separator();
        // The label names the theme a click switches to, not the current one. The flag flips in
        // the middle of the frame: what is already drawn keeps its old colours, and later code in
        // the same frame reads the new theme.
        if (DrawMenuItem(IsDarkTheme() ? "White Theme" : "Dark Theme", nullptr, false, true)) {
            DarkThemeEnabled = IsDarkTheme() ? 0 : 1;
            ApplyTheme();
        }
    } else if (menu == AppMenu_Help) {
        if (set.menus[menu]) ImGui::Separator();
        DrawHelpMenu(*set.about);
    }
    ImGui::PopStyleVar();
    ImGui::EndMenu();
}

void DrawAppMenuBar(const AppMenuSet& set) {
    const float fontSize = ImGui::GetFontSize();
    const float h = MenuBarHeight();
    // Frame padding that centres the text in the bar: (38 - 16) / 2 = 11 for a font of 16.
    const float p = (h - fontSize) * 0.5f;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos, ImGuiCond_Always);
    ImGui::SetNextWindowSize({viewport->WorkSize.x, h}, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {8, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {8, p});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, GetKitColor(KitColor_Page));
    ImGui::PushStyleColor(ImGuiCol_MenuBarBg, GetKitColor(KitColor_Page));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                   ImGuiWindowFlags_NoNavFocus;
    const bool visible = ImGui::Begin("##tavrin_menu_bar", nullptr, flags);
    // Pushed after Begin so the bar keeps its own zero padding and only the menus get the popup
    // look. It runs even when the window is not visible, which keeps the pops below unconditional.
    PushPopupLook(fontSize);
    if (visible && ImGui::BeginMenuBar()) {
        const float checkWidth = ImGui::CalcTextSize(TAVRIN_ICON_CHECK).x;
        for (int32_t menu = 0; menu < AppMenu_Count; ++menu) DrawOneMenu(set, menu, checkWidth, fontSize);
        ImGui::EndMenuBar();
    }
    // Undoes PushPopupLook first, then after End the bar's own two colours and four variables.
    // ImGui's style stacks are last in, first out, so the order and the counts must both match.
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar(3);
    ImGui::End();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(4);
    // `about` is dereferenced on each call, with the Help menu closed too, so it must not be null.
    // Drawing the box after the pops keeps the bar's styles out of it.
    DrawAboutBox(*set.about);
}

// The three style variables stay pushed until EndScreenWindow, so the two must be paired. Begin's
// result is not returned, and ImGui wants End called whatever it was.
void BeginScreenWindow(const char* identifier) {
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos({viewport->WorkPos.x, viewport->WorkPos.y + 38}, ImGuiCond_Always);
    ImGui::SetNextWindowSize({viewport->WorkSize.x, viewport->WorkSize.y - 38}, ImGuiCond_Always);
    ImGui::Begin(identifier, nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
}

void EndScreenWindow() {
    ImGui::End();
    ImGui::PopStyleVar(3);
}

TopBarResult DrawScreenFrame(const char* title, const char* subtitle, const char* tag, const TopBarTab* tabs,
                             int32_t tabCount, const char* statusCaption, const char* statusText, const AppMenuSet& set,
                             const char* note) {
    DrawAppMenuBar(set);
    BeginScreenWindow("##tavrin_screen_frame");
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 work = ImGui::GetMainViewport()->WorkSize;
    FillRect(drawList, {0, 90}, {work.x, work.y - 28}, GetKitColor(KitColor_Page), 0);
    const TopBarResult result = DrawScreenTopBar(drawList, work.x, title, subtitle, tag, tabs, tabCount, true, true, note);
    DrawScreenStatusLine(drawList, work.x, work.y, statusCaption, statusText);
    EndScreenWindow();
    return result;
}

// Lays the bar out with two cursors: `x` moves right past the back button and title, `r` moves
// left past the clock, tabs and note. Subtitle and tag then share what remains between them. The
// order of the blocks is therefore their priority, and moving one changes what gets dropped or
// shortened in a narrow window.
TopBarResult DrawScreenTopBar(ImDrawList* drawList, float width, const char* title, const char* subtitle, const char* tag,
                              const TopBarTab* tabs, int32_t tabCount, bool escapeGoesBack, bool showBackButton,
                              const char* note) {
    TopBarResult result{false, -1};
    const bool dark = IsDarkTheme();
    const UiFontSet& fonts = GetKitFonts();
    const ImVec4 background = dark ? kPaper : kInk;
    const ImVec4 titleColor = dark ? kInk : kPaper;
    const ImVec4 secondary = dark ? ImVec4(0.227f, 0.227f, 0.212f, 1) : ImVec4(0.788f, 0.808f, 0.839f, 1);
    const ImVec4 separator = dark ? kPaperPressed : kInkPressed;
    FillRect(drawList, {0, 38}, {width, 90}, background, 0);
    if (dark) drawList->AddLine({0, 89}, {width, 89}, ToU32Color(separator), 1.0f);

    float x = 16;
    if (showBackButton) {
        ImVec2 labelSize;
        MeasureText(labelSize, "LAUNCHER", fonts.bold, 12.0f);
        const float pill = labelSize.x + 28 + 19;
        result.backRequested = DrawPillButton("##screen_back", {16, 48}, pill, "LAUNCHER", false, true, !dark, true);
        ShowTooltipAbove({16, 48}, {16 + pill, 80}, "Back to the Mission Launcher.  (ESC)");
        // The button starts at 16 and ends at 16 + pill, so the separator stands 12 beyond it and
        // the title 13 further on. A pill of 113 puts them at 141 and 154.
        x = pill + 28;
        drawList->AddLine({x, 52}, {x, 76}, ToU32Color(separator), 1.0f);
        x += 13;
    }
    // Key repeat is off, so holding Escape asks only once. With a popup open or a text field
    // taking input the key belongs to that, and must not leave the page as well.
    if (escapeGoesBack && ImGui::IsKeyPressed(ImGuiKey_Escape, false) &&
        !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) && !ImGui::GetIO().WantTextInput)
        result.backRequested = true;

    if (title && *title) {
        ImVec2 size;
        MeasureText(size, title, fonts.bold, 16.0f);
        DrawTextAt({x, 64 - size.y / 2}, title, titleColor, fonts.bold, 16.0f);
        x += size.x + 24;
    }

    float r = width - 16;
    {
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        char clock[32];
        std::snprintf(clock, sizeof clock, "%02d:%02d:%02d UTC", utc.tm_hour, utc.tm_min, utc.tm_sec);
        ImVec2 size;
        // Measures a fixed string rather than the current time, so the clock and everything placed
        // left of it keep still from second to second.
        MeasureText(size, "00:00:00 UTC", fonts.mono, 12.0f);
        DrawTextAt({r - size.x, 64 - size.y / 2}, clock, secondary, fonts.mono, 12.0f);
        r -= size.x + 12;
        drawList->AddLine({r, 52}, {r, 76}, ToU32Color(separator), 1.0f);
        r -= 12;
    }
    // Runs backwards so the last tab lands rightmost while tabClicked still reports the array
    // index. The first tab that does not fit ends the loop, dropping it and those before it in the
    // array, even narrower ones.
    for (int32_t i = tabCount - 1; tabs && i >= 0; --i) {
        ImVec2 size;
        MeasureText(size, tabs[i].label, fonts.bold, 12.0f);
        const float pill = size.x + 28;
        if (x > r - pill) break;
        if (DrawPillButton(tabs[i].identifier, {r - pill, 48}, pill, tabs[i].label, tabs[i].selected, tabs[i].enabled,
                           !dark, false))
            result.tabClicked = i;
        // Over the whole pill, not only its label (the label is the last item the pill draws); above the
        // bar, clear of its titles and of the page's heading under it.
        if (tabs[i].tooltip) ShowTooltipAbove({r - pill, 48}, {r, 80}, tabs[i].tooltip);
        r -= pill + 12;
    }
    if (note && *note && r - 12 > x) {
        // The note comes first; the subtitle keeps what it needs of the bar, up to a third of it.
        float subtitleWidth = 0.0f;
        if (subtitle && *subtitle) {
            ImVec2 size;
            MeasureText(size, subtitle, fonts.dense, 14.0f);
            subtitleWidth = size.x + 24;
        }
        // With 600 between the cursors, a subtitle needing 174 leaves the note 426; one needing
        // 424 is held to 200 and leaves 400.
        const float room = (r - 12 - x) - ImMin(subtitleWidth, (r - 12 - x) / 3.0f);
        std::string shown;
        EllipsizeText(shown, note, room, fonts.dense, 14.0f);
        ImVec2 size;
        MeasureText(size, shown.c_str(), fonts.dense, 14.0f);
        const ImVec2 at = {r - 12 - size.x, 64 - size.y / 2};
        // The bar is light in the dark theme and dark in the light one: the red made for its ground.
        DrawTextAt(at, shown.c_str(), StatusToneColorFor(4, 1.0f, !dark), fonts.dense, 14.0f);
        // Compares contents, so the tooltip appears only when the note was cut.
        if (shown != note) ShowTooltipOver(at, {at.x + size.x, at.y + size.y}, note);
        r = at.x - 12;
    }
    if (subtitle && *subtitle) {
        std::string shortened;
        // A long title can push `x` past `r`, and the clamp keeps the room from going negative.
        EllipsizeText(shortened, subtitle, ImMax(r - x, 0.0f), fonts.dense, 14.0f);
        ImVec2 size;
        MeasureText(size, shortened.c_str(), fonts.dense, 14.0f);
        DrawTextAt({x, 64 - size.y / 2}, shortened.c_str(), secondary, fonts.dense, 14.0f);
        x += size.x + 24;
    }
    if (tag && *tag) {
        ImVec2 size;
        MeasureText(size, tag, fonts.mono, 12.0f);
        // The tag is drawn whole or not at all, never shortened.
        if (x + size.x < r) DrawTextAt({x, 64 - size.y / 2}, tag, kGold, fonts.mono, 12.0f);
    }
    return result;
}

void DrawScreenStatusLine(ImDrawList* drawList, float width, float height, const char* caption, const char* text,
                          const char* shortcuts) {
    const bool dark = IsDarkTheme();
    const UiFontSet& fonts = GetKitFonts();
    FillRect(drawList, {0, height - 28}, {width, height}, dark ? ImVec4(0.012f, 0.018f, 0.024f, 1) : kInk, 0);
    // One height, taken from "X", places caption and text on the same line whatever characters
    // they hold.
    ImVec2 x;
    MeasureText(x, "X", fonts.regular, 14.0f);
    const float y = height - 28 + (28 - x.y) * 0.5f;
    const ImVec4 textColor = dark ? ImVec4(0.88f, 0.93f, 0.96f, 0.82f) : ImVec4(0.957f, 0.949f, 0.933f, 0.82f);
    float textX = 12;
    if (caption && *caption) {
        ImVec2 size;
        MeasureText(size, caption, fonts.regular, 14.0f);
        DrawTextAt({12, y}, caption, kGold, fonts.regular, 14.0f);
        textX = size.x + 28;
    }
    // The shortcuts are measured before the text because they set its room: at width 1280 without
    // a caption, a hint 200 wide leaves 1280 - 12 - 200 - 16 - 12 = 1040.
    const bool withHint = shortcuts != nullptr && shortcuts[0] != '\0';
    ImVec2 hintSize{};
    if (withHint) MeasureText(hintSize, shortcuts, fonts.mono, 12.0f);
    // A sentence longer than its room is cut with an ellipsis there and shown whole over the line while
    // the mouse is on it: the line never runs under the shortcuts or off the window.
    const float room = std::max((withHint ? width - 12 - hintSize.x - 16 : width - 12) - textX, 0.0f);
    const char* said = text ? text : "";
    ImVec2 textSize;
    MeasureText(textSize, said, fonts.regular, 14.0f);
    if (textSize.x <= room) {
        DrawTextAt({textX, y}, said, textColor, fonts.regular, 14.0f);
    } else {
        std::string shown;
        EllipsizeText(shown, said, room, fonts.regular, 14.0f);
        DrawTextAt({textX, y}, shown.c_str(), textColor, fonts.regular, 14.0f);
        // The hover area is the full height of the line across the text's room, not just the
        // letters.
        ShowWholeOnHover({textX, height - 28}, {textX + room, height}, shown, said);
    }
    if (!withHint) return;
    ImVec4 hintColor = textColor;
    hintColor.w = 0.72f;
    DrawTextAt({width - 12 - hintSize.x, height - 28 + (28 - hintSize.y) * 0.5f}, shortcuts, hintColor, fonts.mono,
               12.0f);
}

// 90 is the 38 of the menu bar plus the 52 of the top bar; change it together with the coordinates
// in DrawScreenTopBar.
float ScreenContentTop() { return ImGui::GetMainViewport()->WorkPos.y + 90; }
float ScreenContentBottom() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    return viewport->WorkPos.y + viewport->WorkSize.y - 28;
}

// Returns true only while the popup is open, and only then may the caller add rows and call
// EndMorePopup. On false everything pushed here has already been popped.
bool BeginMorePopup(const char* identifier, const char* title, const char* body) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // At most 80% of the work area: 1000 by 600 gives 720 by 480, the width held by its cap.
    const ImVec2 size = {ImMin(0.8f * viewport->WorkSize.x, 720.0f), ImMin(0.8f * viewport->WorkSize.y, 560.0f)};
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    ImGui::SetNextWindowPos(viewport->GetWorkCenter(), ImGuiCond_Always, {0.5f, 0.5f});
    const bool dark = IsDarkTheme();
    ImGui::PushStyleColor(ImGuiCol_ModalWindowDimBg, dark ? ImVec4(0, 0, 0, 0.55f) : ImVec4(0.3f, 0.34f, 0.38f, 0.45f));
    ImGui::PushStyleColor(ImGuiCol_PopupBg, GetKitColor(KitColor_Page));
    ImGui::PushStyleColor(ImGuiCol_Border, GetKitColor(KitColor_Border));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 3);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
    const bool open = ImGui::BeginPopupModal(identifier, nullptr,
                                             ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                                 ImGuiWindowFlags_NoSavedSettings);
    // Popped before the early return so both paths balance, and so the zero padding does not reach
    // the rows inside.
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(3);
    if (!open) return false;
    // Closing does not cut the frame short: the function still draws, opens the child and returns
    // true, so EndMorePopup is due in this frame too.
    if (ImGui::IsKeyPressed(ImGuiKey_Escape, true)) ImGui::CloseCurrentPopup();
    const ImVec2 at = ImGui::GetWindowPos();
    const ImVec2 box = ImGui::GetWindowSize();
    const UiFontSet& fonts = GetKitFonts();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    if (title && *title) DrawTextAt({at.x + 20, at.y + 20}, title, GetKitColor(KitColor_StrongText), fonts.bold, 16.0f);
    ImVec2 closeSize;
    MeasureText(closeSize, "CLOSE", fonts.bold, 12.0f);
    const float buttonWidth = closeSize.x + 38;
    if (DrawStyledButton("##more_close", {at.x + box.x - 20 - buttonWidth, at.y + 16}, {buttonWidth, 28}, "CLOSE", 1, true))
        ImGui::CloseCurrentPopup();
    float y = at.y + 20 + SpacingUnit();
    if (body && *body) {
        // The wrap width leaves out the 20 margins and the CLOSE button, so the body never runs
        // under it. The returned height moves the rule and the rows down.
        y += DrawWrappedText({at.x + 20, y}, box.x - 40 - buttonWidth, body, GetKitColor(KitColor_MutedText), fonts.dense,
                             14.0f, 1.35f);
        y += 12;
    }
    drawList->AddLine({at.x, y}, {at.x + box.x, y}, ToU32Color(GetKitColor(KitColor_Border)), 1.0f);
    ImGui::SetCursorScreenPos({at.x + 1, y + 1});
    // Starts 1 inside the left edge and ends 1 short of the right and bottom, leaving the popup's
    // border uncovered.
    ImGui::BeginChild("##more_rows", {box.x - 2, at.y + box.y - y - 2});
    return true;
}

void EndMorePopup() {
    ImGui::EndChild();
    ImGui::EndPopup();
}

// Acts on the popup being built, so call it between that popup's Begin and End.
void RequestClosePopup() { ImGui::CloseCurrentPopup(); }
// ImGui hashes the identifier with the current ID stack, so open at the same stack level as the
// matching BeginMorePopup.
void OpenPopupById(const char* identifier) { ImGui::OpenPopup(identifier); }

// Call EndOverlayWindow even when this returns false, as ImGui requires for Begin; the result only
// says whether drawing the contents is worthwhile.
bool BeginOverlayWindow(const char* identifier, ImVec2 position, ImVec2 size, float backgroundAlpha, bool scrollable) {
    ImGui::SetNextWindowPos(position, ImGuiCond_Always);
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(backgroundAlpha);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    if (!scrollable) flags |= ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    return ImGui::Begin(identifier, nullptr, flags);
}

void EndOverlayWindow() { ImGui::End(); }

bool BeginScrollArea(const char* identifier, ImVec2 position, ImVec2 size, float contentHeight) {
    ImGui::SetCursorScreenPos(position);
    // Tells ImGui the full height up front, so the scroll range does not depend on which rows are
    // submitted. The 0 leaves the width automatic.
    ImGui::SetNextWindowContentSize({0, contentHeight});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoBackground;
    // Half a pixel of tolerance: content of 400.4 in an area of 400 counts as fitting, so rounding
    // does not bring up a scrollbar.
    if (size.y + 0.5f >= contentHeight) flags |= ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    return ImGui::BeginChild(identifier, size, ImGuiChildFlags_None, flags);
}

// Also needed when BeginScrollArea returned false, since the child and both pushed styles are open
// either way.
void EndScrollArea() {
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

}  // namespace tavrin::ui
