// Where a body is, in the words of the Inspector and of the assistant's mission context alike: resting
// on its reference body's surface, in flight over it on a path that comes down again, or in orbit.
#pragma once
#include <cstddef>

#include "engine/ephemeris/orbital_elements.h"

namespace tavrin::workspace {

struct WorkspaceObjectRow;

// A craft that barely moves (over the ground or over the body's centre) and whose centre is no higher than this above its extent
// rests on the surface: contacts keep a resting body a little above or below the exact height.
inline constexpr double kSurfaceBandMetres = 5.0;
inline constexpr double kRestingSpeed = 1.0;  // m/s

// The one rule of "in orbit" for every body's description: a closed path about the reference body
// (`closedPath`) whose lowest point is above its surface. It lives with the orbital elements so the
// reports below the workspace follow it too.
using engine::ephemeris::InOrbitAbove;

// A height or clearance in the workspace's sentences: "%.1f m" below a kilometre, else "%.2f km".
void FormatShortDistance(double metres, char (&out)[32]);

// One sentence for a spacecraft row whose altitude, orbit and speeds are filled; `kind` opens it
// ("Powered spacecraft"); `extentMetres` is how far the craft reaches from its centre; `carried` says
// it is fixed to the body it is described against, so near the ground it rests however it moves. Without an altitude the sentence is the kind alone. An orbit counts
// only when its periapsis is above the surface; below that the craft is in flight.
void DescribeSpacecraftRow(const WorkspaceObjectRow& row, const char* kind, double extentMetres, bool carried,
                           char* out, size_t size);

}  // namespace tavrin::workspace
