// The 3D view's screen-space items: labels, cross markers and projected orbit rings drawn over the
// rendered scene. One record per mission; the shell fills it every frame after the camera is set and
// the workspace snapshot carries it to the 3D view window and the presentation layout.
//
// Everything is in screen pixels of the main viewport. Nothing is drawn while `valid` is false.
#pragma once
#include <cstdint>
#include <type_traits>

namespace tavrin::workspace {

constexpr int32_t kMaxViewLabels = 16;
constexpr int32_t kMaxViewMarkers = 48;
constexpr int32_t kMaxViewRings = 3;
constexpr int32_t kViewRingPoints = 160;
constexpr int32_t kViewLabelTextBytes = 48;

struct ViewLabel {
    char text[kViewLabelTextBytes];  // UTF-8, zero-terminated
    float x, y;                      // the text's left end and vertical middle
    double color[3];                 // red, green, blue, 0 to 1
    bool emphasised;                 // bold at 15 px instead of regular at 14 px
};

struct ViewMarker {
    float x, y;                      // the cross's centre
    double color[3];
};

// A closed ring of projected points; a point behind the camera or off the view is not visible, and
// both segments touching it are left out.
struct ViewRing {
    float x[kViewRingPoints];
    float y[kViewRingPoints];
    bool visible[kViewRingPoints];
    int32_t pointCount;              // 0 to 160
    double color[3];
};

struct ViewOverlayItems {
    bool valid;
    float viewX, viewY, viewWidth, viewHeight;  // the 3D view's rectangle
    ViewLabel labels[kMaxViewLabels];
    int32_t labelCount;              // 0 to 16
    ViewMarker markers[kMaxViewMarkers];
    int32_t markerCount;             // 0 to 48
    ViewRing rings[kMaxViewRings];
    int32_t ringCount;               // 0 to 3
};

static_assert(std::is_trivially_copyable_v<ViewOverlayItems>);

// Clears the record (not valid, no items). A record cleared with {} is the same.
inline void ClearViewOverlayItems(ViewOverlayItems& items) { items = {}; }

// Appenders for the shell; each copies what fits and returns false when the list is full
// (the text is cut on a whole UTF-8 character).
bool AddViewLabel(ViewOverlayItems& items, const char* text, float x, float y, const double color[3], bool emphasised);
bool AddViewMarker(ViewOverlayItems& items, float x, float y, const double color[3]);
// A ring is opened empty; points are then added to it with AddViewRingPoint.
ViewRing* AddViewRing(ViewOverlayItems& items, const double color[3]);
bool AddViewRingPoint(ViewRing& ring, float x, float y, bool visible);

}  // namespace tavrin::workspace
