// Spherical-harmonic gravity field up to degree and order 70: the coefficient file, the loader
// that reads each path once per process and shares the result, and the acceleration of the terms
// of degree 2 and above (Cunningham's recursion over un-normalised coefficients).
//
// File: text, one coefficient per line, "n m Cbar Sbar [anything]" with fully normalised EGM96
// coefficients; "#" starts a comment line; lines of degree < 2 or > 70, order outside 0..n, with
// fewer than four values or with values that are not finite are skipped; a later line for the same
// (n, m) replaces an earlier one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/vec3.h"

namespace tavrin::engine::gravity {

constexpr int32_t kMaxFieldDegree = 70;
constexpr int32_t kFieldCoefficientCount = (kMaxFieldDegree + 1) * (kMaxFieldDegree + 2) / 2;  // 2556
constexpr double kEgm96ReferenceRadiusMetres = 6378136.3;

// Index of (n, m) in the coefficient arrays.
constexpr int32_t FieldIndex(int32_t n, int32_t m) { return n * (n + 1) / 2 + m; }

struct GravityField {
    int32_t maxDegree;                       // largest degree read (2..70)
    double referenceRadius;                  // metres, from the first caller that loaded the path
    double c[kFieldCoefficientCount];        // un-normalised Cnm at FieldIndex(n, m); 0 where not given
    double s[kFieldCoefficientCount];        // un-normalised Snm
};

// Fields by path, each read once; a failed path is remembered as none and never retried or
// reported again. The lock is held through a whole file read. Fields live as long as the cache.
struct GravityFieldCache {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<GravityField>, std::less<>> byPath;
};

// The one cache the running application uses (fields must outlive every world that refers to
// them, so it lives for the whole process).
GravityFieldCache& ProcessGravityFieldCache();

// The field of `path` (read on first use with `referenceRadiusMetres`), or null. An empty path
// gives null at once without touching the cache. On failure "[GravityField] Could not read %s"
// goes to standard error, once per path.
const GravityField* LoadGravityField(GravityFieldCache& cache, std::string_view path, double referenceRadiusMetres);
const GravityField* LoadGravityField(std::string_view path, double referenceRadiusMetres);  // process cache

// Coefficient files larger than this are not read (the full EGM2008 table to degree 2190 is about
// 200 MB; the reader keeps degrees up to 70 of whatever it is given).
constexpr uint64_t kMaxGravityFieldFileBytes = uint64_t{256} << 20;

// Reads a coefficient file into `field` without any cache. False when the file is not a regular
// file of at most kMaxGravityFieldFileBytes, or holds no accepted line of degree 2 or more.
bool ReadGravityFieldFile(const char* path, double referenceRadiusMetres, GravityField& field);

// Normalisation factor N with Cnm = N x Cbar_nm (k = 1 for m = 0, else 2).
double FieldNormalisation(int32_t n, int32_t m);

// Acceleration of the degree 2..N terms (N = min(degree, maxDegree), order cut to N) at `position`
// relative to the body's centre in the field's frame (Z along the pole), world units. gm in world
// units^3/s^2, reference radius in world units. Zero when N < 2, at the centre, or for a radius
// that is not positive. Thread-safe: work tables are per thread.
core::Vec3 HarmonicGravity(const GravityField& field, int32_t degree, int32_t order, core::Vec3 position,
                           double gm, double referenceRadius);

}  // namespace tavrin::engine::gravity
