// The Help menu's items and the About box.
#pragma once
#include <string>

namespace tavrin::ui {

inline constexpr const char* kAppVersionText = "0.1.1-alpha";
inline constexpr const char* kReleaseChannelText = "Early Access Alpha";
inline constexpr const char* kBuildDateText = __DATE__;

// A screen's About box: asked for from its Help menu, and whether the details were copied while it
// is open. Each screen keeps its own in its record, so nothing of one visit reaches the next.
struct AboutBoxState {
    bool requested;
    bool copied;
};

void DrawHelpMenu(AboutBoxState& about);
void DrawAboutBox(AboutBoxState& about);

// Opens an https:// link in the system browser; false for any other link.
bool OpenHttpsLink(const char* link);
void OpenUrl(const char* text);
void OpenVersionedLink(const char* text);

// "Tavrin OVL %s (%s), built %s", at most 191 bytes.
std::string AboutDetailsText();

}  // namespace tavrin::ui
