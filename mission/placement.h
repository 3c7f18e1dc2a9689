// Placement formulas: circular orbits and surface points about a parent, and the small rotations the
// built-in missions use to stand and point their bodies. World axes (Y up), SI units, radians.
#pragma once

#include "engine/core/quat.h"
#include "engine/core/vec3.h"
#include "engine/ephemeris/orbital_elements.h"

namespace tavrin::mission {

using engine::core::Quat;
using engine::core::Vec3;
using engine::ephemeris::StateVector;

// Position and velocity, relative to the parent, of a circular orbit at `altitude` above a parent of
// `radius`, inclined by `inclination` and at angle `phase` along the orbit. With inclination 0 the
// orbit lies in the X-Z plane and turns about +Y.
StateVector CircularOrbitState(double parentMass, double gravitationalConstant, double radius,
                               double altitude, double inclination, double phase);

// Unit vector from a body's centre towards the surface point at latitude and longitude (east positive).
Vec3 SurfaceDirection(double latitude, double longitude);

// Rodrigues' rotation of v by `angle` about `axis`; the axis is not normalised (pass a unit vector).
Vec3 RotateVectorAboutAxis(Vec3 v, Vec3 axis, double angle);

// The point p turned by `angle` about the line through `centre` along the unit `axis`.
Vec3 RotateAboutAxis(Vec3 centre, Vec3 axis, double angle, Vec3 p);

// The rotation whose matrix has c0, c1, c2 as columns (taking body +X, +Y, +Z onto them). The caller
// passes an orthonormal right-handed triple; nothing is checked.
Quat QuatFromBasis(Vec3 c0, Vec3 c1, Vec3 c2);

// The shortest rotation that takes body +X (the thrust and length axis) onto `direction`; half a turn
// about +Y when the direction is (almost) -X. A direction of no length counts as +X.
Quat RotationFromUnitXTo(Vec3 direction);

}  // namespace tavrin::mission
