/*
 * Turns a filled spacecraft row into one sentence saying where the craft is. DescribeSpacecraftRow
 * tries its cases in a fixed order (no altitude, resting, below the surface, in orbit, in flight),
 * and the first that fits chooses the wording. The sentence is built in a local buffer, then
 * CopyTextField moves it to the caller's field.
 */
#include "workspace/core/craft_description.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/text_field.h"
#include "workspace/core/snapshot.h"

namespace tavrin::workspace {

namespace {

// Altitude is in metres and each limit belongs to the higher class: exactly 2000000 is already
// "medium orbit".
const char* OrbitRegime(double altitude) {
    return altitude < 2000000.0 ? "low orbit" : altitude < 35000000.0 ? "medium orbit" : "high orbit";
}

}  // namespace

// The unit is chosen by magnitude, so depths read like heights: -1500 gives "-1.50 km".
void FormatShortDistance(double metres, char (&out)[32]) {
    if (std::fabs(metres) < 1000.0) std::snprintf(out, sizeof out, "%.1f m", metres);
    else std::snprintf(out, sizeof out, "%.2f km", metres / 1000.0);
}

void DescribeSpacecraftRow(const WorkspaceObjectRow& row, const char* kind, double extentMetres, bool carried,
                           char* out, size_t size) {
    char text[256];  // cut to the caller's field on a whole character
    if (!row.hasAltitude) {
        std::snprintf(text, sizeof text, "%s.", kind);
        engine::core::CopyTextField(out, size, text);
        return;
    }
    char reference[sizeof row.referenceName];
    std::memcpy(reference, row.referenceName, sizeof reference);
    // Ends the copy even when the name fills its whole field, so %s cannot run past it.
    reference[sizeof reference - 1] = '\0';
    // A NaN, infinite or negative extent counts as zero.
    const double extent = std::isfinite(extentMetres) && extentMetres > 0.0 ? extentMetres : 0.0;
    // Still over the ground, or held still while the body turns under it (a vehicle on the pad of a
    // mission that gives it no velocity of its own).
    const bool still = std::min(row.groundSpeed, row.relativeSpeed) < kRestingSpeed;
    // With an extent of 10 m, 14.9 m can rest but 15 m cannot.
    const bool resting = row.altitude < extent + kSurfaceBandMetres && (still || carried);
    char altitude[32];
    FormatShortDistance(row.altitude, altitude);
    if (resting) {
        std::snprintf(text, sizeof text, "%s on the surface of %s.", kind, reference);
    } else if (row.altitude < 0.0) {
        std::snprintf(text, sizeof text, "%s below the surface of %s, %s altitude.", kind, reference, altitude);
    } else if (InOrbitAbove(row.hasOrbit, row.periapsisAltitude)) {
        std::snprintf(text, sizeof text, "%s in %s around %s, about %s altitude.", kind, OrbitRegime(row.altitude),
                      reference, altitude);
    } else {
        std::snprintf(text, sizeof text, "%s in flight at %s above %s.", kind, altitude, reference);
    }
    engine::core::CopyTextField(out, size, text);
}

}  // namespace tavrin::workspace
