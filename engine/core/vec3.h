// The engine's 3-vector and the one pair of axis conversions.
// World axes are Y-up: +Y is the reference body's north pole, X and Z span its equator. The
// ephemeris, orbital elements, TLE and SGP4 states use equatorial Z-up axes; they cross into
// the world only through EquatorialToWorld / WorldToEquatorial.
#pragma once

#include <cmath>

namespace tavrin::engine::core {

// A vector shorter than this has no direction (NormalizeOrZero, NormalizeOrUnitX and the
// steering and contact code all use the same threshold).
constexpr double kMinDirectionLength = 1e-12;

struct Vec3 {
    double x;
    double y;
    double z;
};

// [SECTION] Arithmetic (inline: these sit in every inner loop of the integrators)
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline Vec3 operator*(double k, Vec3 a) { return {a.x * k, a.y * k, a.z * k}; }
inline Vec3 operator/(Vec3 a, double k) { return {a.x / k, a.y / k, a.z / k}; }
inline Vec3& operator+=(Vec3& a, Vec3 b) { a = a + b; return a; }
inline Vec3& operator-=(Vec3& a, Vec3 b) { a = a - b; return a; }
inline Vec3& operator*=(Vec3& a, double k) { a = a * k; return a; }
inline bool operator==(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double LengthSquared(Vec3 a) { return Dot(a, a); }
inline double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline bool IsFinite(Vec3 a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// [SECTION] Guarded normalisations
Vec3 NormalizeOrUnitX(Vec3 v);  // v / |v|, or (1, 0, 0) when |v| <= 1e-12
Vec3 NormalizeOrZero(Vec3 v);   // v / |v|, or (0, 0, 0) when |v| <= 1e-12

// [SECTION] Axis pair: exact inverses of each other
Vec3 EquatorialToWorld(Vec3 e);  // (e.x, e.z, -e.y): equatorial +Z pole becomes world +Y
Vec3 WorldToEquatorial(Vec3 w);  // (w.x, -w.z, w.y)

}  // namespace tavrin::engine::core
