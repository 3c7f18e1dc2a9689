// The Help menu's items and the About box.
#pragma once
#include <string>

#include "ui/web_links.h"

namespace tavrin::ui {

inline constexpr const char* kAppVersionText = "0.1.1-alpha";
inline constexpr const char* kReleaseChannelText = "Early Access Alpha";
inline constexpr const char* kBuildDateText = __DATE__;

// A screen's About box: asked for from its Help menu, and whether the details were copied while it
// is open; and the web link the screen last opened (its Help menu's, or a guide of its own), until the
// screen hears how its opener ended. Each screen keeps its own in its record, so nothing of one visit
// reaches the next.
struct AboutBoxState {
    bool requested;
    bool copied;
    WebLinkTicket link;
};

void DrawHelpMenu(AboutBoxState& about);
void DrawAboutBox(AboutBoxState& about);

// Opens an https:// link in the system browser, watched under `ticket` (OpenWebLink); false for any
// other link or when the browser's opener cannot start.
bool OpenHttpsLink(const char* link, WebLinkTicket& ticket);
// A page of the maker's site by its path, as is or with the application's version as a query.
void OpenUrl(const char* text, WebLinkTicket& ticket);
void OpenVersionedLink(const char* text, WebLinkTicket& ticket);

// "Tavrin OVL %s (%s), built %s", at most 191 bytes.
std::string AboutDetailsText();

}  // namespace tavrin::ui
