// What a saved session keeps of the run it was saved in: the run taken up with the mission goes on
// from these figures, so what it counts spans the flight its duration spans.
#pragma once

namespace tavrin::files {

struct RunSoFar {
    bool kept = false;              // false: none (a session written before sessions kept them)
    double startSeconds = 0;        // s, the clock the run counts from: 0, or where a mission saved
                                    // without them was taken up
    double firstPropellantKg = 0;   // kg, the craft's propellant as the run began
    double maxSpeed = 0;            // m/s, the highest so far
    bool hasClosestApproach = false;
    double closestApproach = 0;     // m, the smallest so far
};

}  // namespace tavrin::files
