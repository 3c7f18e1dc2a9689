// The workspace's panel colours: the background of panels and the gaps between docked windows, the
// panel outline, and the title bar of tool windows. Each follows the global theme when called.
#pragma once
#include <imgui.h>

namespace tavrin::workspace {

ImVec4 PanelBackgroundColor();   // (0.10, 0.13, 0.16) dark, (0.902, 0.918, 0.929) white
ImVec4 PanelOutlineColor();
ImVec4 ChromeBarColor();         // a tool window's title bar
ImVec4 ChromeTextColor();
ImVec4 ChromeButtonHoverColor();

}  // namespace tavrin::workspace
