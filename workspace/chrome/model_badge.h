// The short text naming the integrator and the force models that presentation mode shows for the
// running mission, for example "DP 5(4)  ·  J2  ·  DRAG".
#pragma once
#include <string>

namespace tavrin::workspace {

struct WorkspaceSnapshot;

// The integrator text up to its first comma, shortened ("DP 5(4)", "RKF 7(8)", "Euler"; "-" when
// empty), then "  ·  EGM96" when a gravity field is on, else "  ·  J2" when J2 is on, then
// "  ·  DRAG" when drag is on.
std::string ModelBadgeText(const WorkspaceSnapshot& snapshot);

}  // namespace tavrin::workspace
