/*
 * Appends labels, markers, rings and ring points to fixed arrays inside a record the caller owns.
 * An append is refused when the count is negative or at capacity, which leaves the list as it was.
 */
#include "workspace/overlays/view_overlay_items.h"

#include "engine/core/text_field.h"

namespace tavrin::workspace {

static void CopyColor(double (&out)[3], const double color[3]) {
    // A null colour becomes white.
    for (int i = 0; i < 3; ++i) out[i] = color ? color[i] : 1.0;
}

bool AddViewLabel(ViewOverlayItems& items, const char* text, float x, float y, const double color[3], bool emphasised) {
    if (items.labelCount < 0 || items.labelCount >= kMaxViewLabels) return false;
    ViewLabel& label = items.labels[items.labelCount++];
    // The slot is wiped first, so no text or colour of an earlier use remains.
    label = {};
    engine::core::CopyTextField(label.text, sizeof label.text, text ? text : "");
    label.x = x;
    label.y = y;
    CopyColor(label.color, color);
    label.emphasised = emphasised;
    return true;
}

bool AddViewMarker(ViewOverlayItems& items, float x, float y, const double color[3]) {
    if (items.markerCount < 0 || items.markerCount >= kMaxViewMarkers) return false;
    ViewMarker& marker = items.markers[items.markerCount++];
    marker = {};
    marker.x = x;
    marker.y = y;
    CopyColor(marker.color, color);
    return true;
}

// The pointer leads into items.rings, so clearing the record also empties the ring it points to.
ViewRing* AddViewRing(ViewOverlayItems& items, const double color[3]) {
    if (items.ringCount < 0 || items.ringCount >= kMaxViewRings) return nullptr;
    ViewRing& ring = items.rings[items.ringCount++];
    ring = {};
    CopyColor(ring.color, color);
    return &ring;
}

// Hidden points have to be added too: segments join neighbours by index, so skipping one would
// draw a line across the gap.
bool AddViewRingPoint(ViewRing& ring, float x, float y, bool visible) {
    if (ring.pointCount < 0 || ring.pointCount >= kViewRingPoints) return false;
    ring.x[ring.pointCount] = x;
    ring.y[ring.pointCount] = y;
    ring.visible[ring.pointCount] = visible;
    ring.pointCount += 1;
    return true;
}

}  // namespace tavrin::workspace
