// Web links of the Help menu: only "https://" links are ever opened, and the
// support pages carry the application's version as a query.
#pragma once
#include <string>

namespace tavrin::ui {

// The maker's site; the paths below are fixed.
inline constexpr const char* kWebSiteHost = "https://tavrin.example.org";

// Whether the link's first 8 bytes are exactly "https://" (so no leading spaces).
bool IsHttpsLink(const char* link);

// link + "?version=" (or "&version=" when it has a "?") + the version with
// every byte outside A-Z a-z 0-9 - . _ written as %XX (upper-case hex).
std::string AppendVersionQuery(const char* link, const char* version);

}  // namespace tavrin::ui
