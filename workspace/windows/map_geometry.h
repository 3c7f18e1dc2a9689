// Geometry of the two flat maps, kept apart from drawing so it can be checked without a window:
// the equirectangular projection of the ground-track map with its track-segment rule and night
// shade, and the plane projection, scale and view settings of the trajectory map.
//
// Index
// - [SECTION] Ground-track map
// - [SECTION] Trajectory map
#pragma once
#include <cstddef>
#include <cstdint>

#include <imgui.h>

#include "engine/core/vec3.h"

namespace tavrin::workspace {

struct OrbitOverlaySet;
struct ScreenBox;

// [SECTION] Ground-track map
constexpr int32_t kNightShadeStrips = 120;

// Screen point of (latitude, longitude) in degrees on a map with corner (x0, y0) and size (w, h).
ImVec2 EquirectangularPoint(float latitudeDegrees, float longitudeDegrees, ImVec2 corner, ImVec2 size);

// Whether the segment from point i - 1 to point i (i >= 1) of a track is drawn: never across the
// map's left or right edge (longitudes more than 180 degrees apart); on a dashed track only where
// bit 1 of i is clear, giving one on, two off, two on, two off, ...
bool TrackSegmentDrawn(int32_t index, float previousLongitude, float longitude, bool dashed);

// One vertical strip of the night shade: its x span and the y span it fills at its middle (empty
// when the strip lies wholly in daylight, yBottom <= yTop). The shaded side's edge runs from
// `edgeLeft` at x0 to `edgeRight` at x1: the terminator's y at the strip's two sides (both the
// middle's with the Sun over the equator, where the terminator is a vertical step), so that the
// strips join into one slanted boundary instead of a staircase of 3-degree blocks where the
// terminator is steep.
struct NightShadeStrip {
    float x0, x1;
    float yTop, yBottom;
    float edgeLeft, edgeRight;
    bool shadeBelowEdge;           // the Sun over the north or the equator: night lies below the edge
};

// The latitude (degrees) of the day-night boundary at longitude offset `deltaLongitude` (radians,
// the strip's longitude less the sub-solar one) for the sub-solar latitude `subSolarLatitude`
// (radians), folded into -90..90.
float TerminatorLatitude(float deltaLongitude, float subSolarLatitude);
NightShadeStrip MakeNightShadeStrip(int32_t strip, ImVec2 corner, ImVec2 size, float subSolarLatitudeDegrees,
                                    float subSolarLongitudeDegrees);

// The ground-track window's map inside the available width and height: 2:1, at least 120 x 60,
// centred horizontally (leftOffset from the cursor).
struct GroundTrackMapBox {
    float leftOffset;
    float width, height;
};
GroundTrackMapBox FitGroundTrackMap(float availableWidth, float availableHeight);

// Where the craft's name goes on the ground-track map, beside its marker (a ring of `markerRadius`
// around `marker`): right of it, else left, else above, else below; the first place wholly inside the
// map that keeps clear of every `keepOut` box (the point under the Sun, the wordmark's plate). Where no
// place holds the whole name, right or left of the marker, whichever leaves more room inside the map
// and clear of the boxes; the caller cuts the name to that room with "…".
struct MapLabelPlace {
    float left, right;             // the room the text may take; the whole text when it fits
    float y;                       // the text's top
    bool alignRight;               // a cut text ends at `right` (left of the marker), else starts at `left`
    bool whole;                    // the whole text fits there
};
MapLabelPlace PlaceMapLabel(ImVec2 marker, float markerRadius, float textWidth, float textHeight, ImVec2 corner,
                            ImVec2 size, const ScreenBox* keepOut, int32_t keepOutCount);

// "LAT %.2f° %c    LON %.2f° %c    ALT %.0f km" of a position (degrees, kilometres).
void FormatGroundTrackPosition(float latitude, float longitude, float altitudeKilometres, char* buffer, size_t size);

// [SECTION] Trajectory map
enum MapPlane : int32_t { MapPlane_XZ = 0, MapPlane_XY = 1, MapPlane_YZ = 2 };
constexpr double kMinMapZoom = 0.05;
constexpr double kMaxMapZoom = 40960.0;
constexpr double kMapWheelFactor = 1.18;

// "XY" for 1, "YZ" for 2, "XZ" for anything else.
const char* PlaneName(int32_t plane);
// The plane's (right, up) coordinates of a world point (Y-up world), reduced to single precision.
void PlaneCoordinates(int32_t plane, const engine::core::Vec3& point, float& u, float& v);
double ClampMapZoom(double zoom);
// The zoom after v notches of the mouse wheel.
double ZoomByWheel(double zoom, float notches);

// Packed colour of an RGB triple and an alpha, each limited to 0..1.
ImU32 OverlayColourToU32(const double color[3], float alpha);

// The entry the map is centred on: the one whose object is `selectionSource`, else the first;
// -1 for an empty set.
int32_t TrajectoryMapCentreEntry(const OrbitOverlaySet& set, uint64_t selectionSource);

// Where world plane points land on the canvas.
struct TrajectoryMapFrame {
    float centreU, centreV;          // the centre entry's plane coordinates
    double radius;                   // the farthest plane distance from the centre of its own path and of
                                     // the entries near it (see MakeTrajectoryMapFrame), at least 1
    double scale;                    // pixels per world unit
    float canvasX, canvasY, canvasWidth, canvasHeight;
    double panX, panY;
};
TrajectoryMapFrame MakeTrajectoryMapFrame(const OrbitOverlaySet& set, int32_t centreEntry, int32_t plane, double zoom,
                                          double panX, double panY, ImVec2 canvasCorner, ImVec2 canvasSize);
ImVec2 TrajectoryMapPoint(const TrajectoryMapFrame& frame, float u, float v);

}  // namespace tavrin::workspace
