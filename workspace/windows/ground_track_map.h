// The ground-track map: the track of one craft over the central body's own picture in an
// equirectangular projection, with the night side shaded, the flown track solid, the predicted
// track dashed, the point under the Sun and the craft. Drawn by the "2D Graphics" window and by the
// presentation layout. Main thread, inside a user-interface frame (the body's picture is loaded on
// first use, so a GL context must be current).
#pragma once
#include <cstdint>

#include <imgui.h>

namespace tavrin::workspace {

struct GroundTrack;
struct GroundTrackPoint;
struct ToolWindowContext;

void DrawGroundTrackMap(ImDrawList* drawList, const GroundTrack& track, ImVec2 corner, ImVec2 size, bool withWordmark);
void DrawNightShade(ImDrawList* drawList, ImVec2 corner, ImVec2 size, float subSolarLatitude, float subSolarLongitude);
// Joins consecutive points except across the map's side edges; a dashed track leaves gaps.
void DrawTrackPolyline(ImDrawList* drawList, ImVec2 corner, ImVec2 size, const GroundTrackPoint* points, int32_t count,
                       ImU32 color, float thickness, bool dashed);

// Deletes the cached picture of the central body, and lets go of one still being read (never waits
// for the disk); call it while the GL context that loaded it is still current (before the window goes
// away).
void UnloadGroundTrackTexture();
// For tests, which may wait: the picture asked for has been read, and lands at the next frame.
void WaitForGroundTrackTexture();

// The "2D Graphics" tool window.
void DrawGroundTrackWindow(ToolWindowContext& context);

}  // namespace tavrin::workspace
