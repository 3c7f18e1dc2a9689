// Which body a body flies about: the one rule every view names the craft's body by (the Inspector
// and the object rows, the recording's altitude and orbit, the ground track, the trails and the
// predicted path, the report, the assistant's context).
//
// Spheres of influence. Every gravitating body of positive mass has a sphere: the Laplace radius
// a * (m / M)^(2/5), where m is its mass, M the mass of the body it orbits (its parent) and a its
// present distance from that parent. The most massive gravitating body is the root: it has no parent
// and its sphere holds everything. A gravitating body's parent is its rails parent when it rides
// rails (or is carried) about a more massive body; otherwise the more massive body of the smallest
// sphere that holds it. So the Earth (not on rails) orbits the Sun, and the Moon on rails about the
// Earth orbits the Earth, even when an ephemeris has put the Sun itself on rails about the Earth.
//
// A body flies about: the body it rides rails about or is carried by; else, for a gravitating body
// of positive mass, its parent among the spheres; else the body of the smallest sphere that holds
// it. A craft between the Earth and the Moon therefore flies about the Earth until it enters the
// Moon's sphere (about 66,000 km), and about the Sun only outside the Earth's (about 925,000 km).
//
// Cost: each question looks at every body a few times, and at every gravitating body once more for
// each of the few bodies not on rails (the Sun and the Earth of a dated mission); room for a usual
// mission is on the stack (nothing is allocated up to 256 bodies).
#pragma once

#include <cstdint>

#include "engine/core/vec3.h"
#include "engine/scene/simulation_scene.h"

namespace tavrin::engine::scene {

// a * (m / M)^(2/5); 0 unless the distance is finite and at least 0 and both masses finite and
// above 0.
double LaplaceRadius(double distance, double mass, double parentMass);

// The body `body` rides rails about (on rails, rails enabled, a parent id that names a body) or is
// carried by (attached, the attachment enabled and not released, a parent that exists); null when it
// moves freely. A craft released from its pad moves freely.
const SceneBody* FindRailsOrCarrier(const SceneEnginePart& scene, const SceneBody& body);

// The body of the smallest sphere of influence that holds `position` (world units), the body with
// `excludedId` left out (0 leaves none out); null when no gravitating body has a positive mass.
const SceneBody* FindSphereBody(const SceneEnginePart& scene, const core::Vec3& position, uint64_t excludedId);

// The body `body` flies about, by the rule above; null for the root and in a scene without
// gravitating bodies of positive mass.
const SceneBody* FindFlightParent(const SceneEnginePart& scene, const SceneBody& body);

// The radius (world units) of the sphere of influence of the body with this id: infinity for the
// root, 0 for a body that is no sphere (no such body, not gravitating, mass 0 or less).
double SphereOfInfluenceRadius(const SceneEnginePart& scene, uint64_t bodyId);

}  // namespace tavrin::engine::scene
