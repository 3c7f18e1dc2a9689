// The launcher window and its pages: the menu bar, the top bar, the page
// navigation column, the scrolling content area with the current page, and the
// drawing helpers the pages share. Everything here runs inside a frame and
// writes the engineer's choice into the frame's LauncherResult.
#pragma once
#include <cstdint>
#include <string>

#include <imgui.h>

#include "screens/launcher/launcher.h"
#include "ui/screen_frame.h"

struct GLFWwindow;

namespace tavrin::screens {

// The launcher's own colour: the fixed dark ground of the globe pictures, the
// template art and the support panel, the same in both themes.
inline constexpr ImVec4 kNightPanel = {5.0f / 255, 7.0f / 255, 11.0f / 255, 1.0f};
inline constexpr ImVec4 kFactLabelColor = {0.549f, 0.612f, 0.667f, 1.0f};
inline constexpr ImVec4 kNightText = {0.788f, 0.808f, 0.839f, 1.0f};

// The top bar's logo in the white theme and in the dark theme (made by the set-up).
inline constexpr const char* kLauncherLogoPaths[2] = {
    "assets/brand/logo/logo-round-bg-white/png/logo-round-bg-white-2x.png",
    "assets/brand/logo/logo-round-bg-black/png/logo-round-bg-black-2x.png"};

// One frame of the launcher; `result` is started afresh and filled by the choice made.
void DrawLauncher(GLFWwindow* window, LauncherState& state, LauncherScreenState& screen, LauncherResult& result);

// The pictures and GL objects the launcher keeps (its logos, the globe's maps, program and offscreen
// texture) belong to the window's context: deleted before it goes, and any picture still being read let
// go without waiting for the disk. A launcher in a later context makes its own.
void UnloadLauncherTextures();

// The pages: each draws into the content area and returns the bottom y of what it drew.
float DrawWelcomePage(GLFWwindow* window, LauncherState& state, LauncherScreenState& screen,
                      const ui::PageLayout& layout, LauncherResult& result);
float DrawRecentMissions(GLFWwindow* window, LauncherState& state, LauncherScreenState& screen,
                         const ui::PageLayout& layout, LauncherResult& result);
float DrawTemplates(LauncherScreenState& screen, const ui::PageLayout& layout, LauncherResult& result);
float DrawDocumentation(LauncherScreenState& screen, const ui::PageLayout& layout);

// The live Earth card at the top of the Welcome page; returns the height it was given.
float DrawLiveEarthCard(const ui::PageLayout& layout, float top, float height, LauncherResult& result);
// The newest recent mission as a card with the globe of where it was left; `checking`: the look its
// answer depends on has not landed (its button then holds a click until it does).
void DrawMissionPreview(const RecentMission& entry, bool available, bool checking, ImVec2 position, ImVec2 size,
                        LauncherScreenState& screen, LauncherResult& result);

// [SECTION] Shared drawing
// Where a web page that did not open is said: the link offered to copy (by hand into a browser), and
// once copied, said so. Returns the line's height.
inline constexpr const char* kCopyLinkLabel = "Copy the link";
inline constexpr const char* kLinkCopiedLabel = "Link copied.";
float DrawLinkCopy(const char* identifier, ImVec2 position, LauncherLinkNotice& notice);
// A right-pointing arrow 14 px long ending at (x + 14, y).
void DrawArrowGlyph(ImDrawList* drawList, ImVec2 position, ImU32 color);
// A card: popup fill and border outline, rounding 3.
void DrawCardFrame(ImDrawList* drawList, ImVec2 min, ImVec2 max);
// Width and height of a text in a font at a nominal size.
ImVec2 TextSize(const char* text, ImFont* font, float size);
// The template list's position of an id, else of the fallback id, else the default template.
uint64_t TemplatePositionOr(const char* id, const char* fallbackId);
// The elapsed mission time as "%02lld:%02lld:%02lld", or "%lldd %02lld:%02lld:%02lld" from one day on.
std::string FormatMissionElapsed(double seconds);
// The as-left card's caption: "SAVED AT  T+ " and the time of the saved state CONTINUE resumes,
// "LEFT UNSAVED AT  T+ " and the as-left time for a mission with no saved state, "LEFT AT  T+ " and the
// as-left time when the saved state's time was not recorded (an earlier version's entry), "NOT RUN
// YET" without an as-left record (but for a saved state of known time: "SAVED AT").
std::string AsLeftCaption(const RecentMission& entry);
// Said beside a saved state when the mission was flown on from it and left without saving:
// "LEFT UNSAVED AT  T+ " and the as-left time; when a later flight than the saved one was left without
// saving, "LATER FLIGHT LEFT UNSAVED AT  T+ " and its own time; empty when the mission was left where
// it was saved. A saved state not yet left is named by AsLeftCaption as saved.
std::string LeftUnsavedSinceCaption(const RecentMission& entry);
// Under it, a dated later flight's start: "  STARTED %04d-%02d-%02d %02d:%02d UTC"; else empty.
std::string LaterFlightStartCaption(const RecentMission& entry);
// The entry as its card shows it. The time of its saved state is the one its session file holds, as
// the look beside the frame read it (LookedAtRecentSession), never the settings' line: a kill between
// the session's save and the settings' save leaves that line older. Where the mission was left is said
// only from a line of that very saved state (its time as the session holds it), and no later flight
// where the start found the last save not landed: the settings' save, which writes that line, was held
// or killed with it. `caption`: what the card says in place of the saved time while it is not known
// (being read, refused by CONTINUE's read, or not looked at); empty otherwise.
RecentMission RecentEntryOnCard(const RecentMission& entry, std::string& caption);
// Said on the card when the start found the entry's last save not landed (RecentSaveNotLanded): that
// it did not land, and which saved state CONTINUE opens; empty when nothing was found.
std::string SaveNotLandedLine(const RecentMission& entry);
// OPEN LAST REPORT's tooltip while the entry's report cannot be opened: the report moved (or is no
// report this program writes), else how to write one.
std::string LastReportMissingNote(const RecentMission& entry);
// The Welcome page's SGP4 proof line from the ISS benchmark's largest difference (m), rounded up:
// "The ISS stays within 2.7 km of SGP4 over 72 hours."; below 1 km in whole tens of metres. Without a
// measured figure (0, negative or not a number) it claims no distance.
std::string Sgp4ProofSentence(double largestMetres);
// A closest approach's miss distance: one decimal below 100 km, none from there on.
std::string FormatMissDistance(double kilometres);
// A picture side in framebuffer pixels: length x scale truncated, 0 for anything
// not finite or not positive, at most 16384.
int32_t PicturePixels(float length, float scale);
// "%.1f° %c   %.1f° %c" for a point on the Earth.
std::string FormatSubPoint(double latitudeDegrees, double longitudeDegrees);

}  // namespace tavrin::screens
