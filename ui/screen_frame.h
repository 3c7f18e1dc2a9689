// The frame every full screen shares: the application menu bar, the screen
// window under it, the top bar (back button, title, UTC clock, tabs), the
// content area and the status line; plus the "more" popup, overlay windows,
// scroll areas and the page column layout.
//   band         y range
//   menu bar     0 .. MenuBarHeight()
//   top bar      38 .. 90
//   content      90 .. work height - 28
//   status line  work height - 28 .. work height
#pragma once
#include <cstdint>

#include <imgui.h>

#include "ui/help_about.h"
#include "ui/kit_controls.h"

namespace tavrin::ui {

// Menus in bar order: File, Edit, View, Insert, Mission, Analysis, Window, Help.
enum AppMenu : int32_t { AppMenu_File = 0, AppMenu_Edit, AppMenu_View, AppMenu_Insert, AppMenu_Mission,
                         AppMenu_Analysis, AppMenu_Window, AppMenu_Help, AppMenu_Count };
using AppMenuCallback = void (*)(void* userData);

struct AppMenuSet {
    AppMenuCallback menus[AppMenu_Count];  // each may be null
    void* userData;
    bool hideUnavailableMenus;             // leave out menus without a callback (View and Help always show)
    AboutBoxState* about;                  // the screen's About box (its record's); never null
};

struct TopBarResult {
    bool backRequested;
    int32_t tabClicked;  // -1 when none
};

// Page columns in screen pixels: left 304, right 304 + min(width - 52, 1056).
struct PageLayout { float left; float right; float top; float bottom; float width; };
PageLayout MakePageLayout(float availableWidth, float top, float bottom);

extern const char* const kAppMenuTitles[AppMenu_Count];
// Whether the bar shows a menu and whether it is enabled.
void AppMenuVisibility(const AppMenuSet& set, int32_t menu, bool& shown, bool& enabled);

float MenuBarHeight();
void DrawAppMenuBar(const AppMenuSet& set);
void BeginScreenWindow(const char* identifier);
void EndScreenWindow();
// `note` as for DrawScreenTopBar.
TopBarResult DrawScreenFrame(const char* title, const char* subtitle, const char* tag, const TopBarTab* tabs,
                             int32_t tabCount, const char* statusCaption, const char* statusText, const AppMenuSet& set,
                             const char* note = nullptr);
// `note` (may be null or empty) is said just left of the tabs in the danger colour: what the last use of
// one of them failed on. It takes its room before the subtitle and the tag, cut with "…" when it must be
// (whole when hovered).
TopBarResult DrawScreenTopBar(ImDrawList* drawList, float width, const char* title, const char* subtitle, const char* tag,
                              const TopBarTab* tabs, int32_t tabCount, bool escapeGoesBack, bool showBackButton,
                              const char* note = nullptr);
// The shortcuts the launcher and the workspace answer to, shown at the status line's right end.
inline constexpr const char* kScreenShortcutsHint = "F1 HELP   \xC2\xB7   CTRL+N NEW   \xC2\xB7   CTRL+O OPEN";
// `shortcuts` names only keys the screen answers to (null or empty: none shown). A text longer than
// the line's room is cut with an ellipsis and shown whole in a tooltip while the mouse is on the line.
void DrawScreenStatusLine(ImDrawList* drawList, float width, float height, const char* caption, const char* text,
                          const char* shortcuts = kScreenShortcutsHint);
float ScreenContentTop();
float ScreenContentBottom();

bool BeginMorePopup(const char* identifier, const char* title, const char* body);
void EndMorePopup();
// Closes the more popup it is called in (between BeginMorePopup and EndMorePopup): no request is left
// waiting for a popup of a later visit.
void RequestClosePopup();
void OpenPopupById(const char* identifier);

bool BeginOverlayWindow(const char* identifier, ImVec2 position, ImVec2 size, float backgroundAlpha, bool scrollable);
void EndOverlayWindow();
bool BeginScrollArea(const char* identifier, ImVec2 position, ImVec2 size, float contentHeight);
void EndScrollArea();

}  // namespace tavrin::ui
