// Web links: only "https://" links are ever opened, the support pages carry the application's version
// as a query, and a link handed to the desktop is watched until its opener ends, so a link that did
// not open can be said where it was asked (the opener may find no browser after it started).
#pragma once
#include <cstdint>
#include <string>

namespace tavrin::ui {

// The maker's site; the paths below are fixed.
inline constexpr const char* kWebSiteHost = "https://tavrin.example.org";

// A screen's web link on its way to the browser, as a number its plain record can hold: 0 when none
// is. Opening another link under it replaces the one before.
using WebLinkTicket = uint32_t;

// Whether the link's first 8 bytes are exactly "https://" (so no leading spaces).
bool IsHttpsLink(const char* link);

// link + "?version=" (or "&version=" when it has a "?") + the version with
// every byte outside A-Z a-z 0-9 - . _ written as %XX (upper-case hex).
std::string AppendVersionQuery(const char* link, const char* version);

// "The web page <link> could not be opened: <reason>".
std::string WebLinkNotOpenedSentence(const char* link, const char* reason);

// Hands an https:// link to the desktop's opener (xdg-open, with an argument vector) and returns at
// once; true when the link was handed on. The opener is started beside the frame. A link refused is
// settled at once; an opener that cannot start, or fails, is settled when that lands. Either way
// TakeWebLinkEnd tells it under `ticket`. Main thread.
bool OpenWebLink(const char* link, WebLinkTicket& ticket);
// The frame's part: true once the link under `ticket` is settled (the ticket is then 0), with
// `sentence` saying why it did not open in plain words (no web browser set up to open it, ...), or empty
// when its opener ended with status 0. Never waits.
bool TakeWebLinkEnd(WebLinkTicket& ticket, std::string& sentence);
// The same, and `link` is the link that was settled (for the engineer to copy when it did not open).
bool TakeWebLinkEnd(WebLinkTicket& ticket, std::string& sentence, std::string& link);

}  // namespace tavrin::ui
