// Acceleration of a spherical-harmonic field by Cunningham's recursion for the solid harmonics
// V_nm, W_nm (Montenbruck and Gill's formulation over un-normalised coefficients).
#include <algorithm>
#include <cmath>

#include "engine/gravity/gravity_field.h"

namespace tavrin::engine::gravity {

// Degree N needs rows and columns up to N + 1.
constexpr int32_t kTableSize = kMaxFieldDegree + 2;

// Work tables per thread: evaluations on different threads do not interfere and no call allocates.
struct HarmonicTables {
    double v[kTableSize][kTableSize];
    double w[kTableSize][kTableSize];
};
thread_local HarmonicTables tHarmonicTables;

core::Vec3 HarmonicGravity(const GravityField& field, int32_t degree, int32_t order, core::Vec3 position,
                           double gm, double referenceRadius) {
    const int32_t nMax = std::min({degree, field.maxDegree, kMaxFieldDegree});
    const int32_t mMax = std::clamp(order, 0, std::max(nMax, 0));
    const double r2 = core::LengthSquared(position);
    const double radius = referenceRadius;
    if (nMax < 2 || !(r2 > 0.0) || !(radius > 0.0)) return {0.0, 0.0, 0.0};

    double (&v)[kTableSize][kTableSize] = tHarmonicTables.v;
    double (&w)[kTableSize][kTableSize] = tHarmonicTables.w;
    const double x0 = radius * position.x / r2;
    const double y0 = radius * position.y / r2;
    const double z0 = radius * position.z / r2;
    const double rho = radius * radius / r2;

    // Zonal column.
    v[0][0] = radius / std::sqrt(r2);
    w[0][0] = 0.0;
    v[1][0] = z0 * v[0][0];
    w[1][0] = 0.0;
    for (int32_t n = 2; n <= nMax + 1; ++n) {
        v[n][0] = ((2 * n - 1) * z0 * v[n - 1][0] - (n - 1) * rho * v[n - 2][0]) / n;
        w[n][0] = 0.0;
    }
    // Tesseral and sectorial columns.
    for (int32_t m = 1; m <= mMax + 1; ++m) {
        v[m][m] = (2 * m - 1) * (x0 * v[m - 1][m - 1] - y0 * w[m - 1][m - 1]);
        w[m][m] = (2 * m - 1) * (x0 * w[m - 1][m - 1] + y0 * v[m - 1][m - 1]);
        if (m <= nMax) {
            v[m + 1][m] = (2 * m + 1) * z0 * v[m][m];
            w[m + 1][m] = (2 * m + 1) * z0 * w[m][m];
        }
        for (int32_t n = m + 2; n <= nMax + 1; ++n) {
            v[n][m] = ((2 * n - 1) * z0 * v[n - 1][m] - (n + m - 1) * rho * v[n - 2][m]) / (n - m);
            w[n][m] = ((2 * n - 1) * z0 * w[n - 1][m] - (n + m - 1) * rho * w[n - 2][m]) / (n - m);
        }
    }

    double ax = 0.0, ay = 0.0, az = 0.0;
    for (int32_t m = 0; m <= mMax; ++m) {
        for (int32_t n = std::max(2, m); n <= nMax; ++n) {
            const double c = field.c[FieldIndex(n, m)];
            const double s = field.s[FieldIndex(n, m)];
            if (m == 0) {
                ax -= c * v[n + 1][1];
                ay -= c * w[n + 1][1];
                az -= (n + 1) * c * v[n + 1][0];
            } else {
                const double f = 0.5 * (n - m + 1) * (n - m + 2);
                ax += 0.5 * (-c * v[n + 1][m + 1] - s * w[n + 1][m + 1]) +
                      f * (c * v[n + 1][m - 1] + s * w[n + 1][m - 1]);
                ay += 0.5 * (-c * w[n + 1][m + 1] + s * v[n + 1][m + 1]) +
                      f * (-c * w[n + 1][m - 1] + s * v[n + 1][m - 1]);
                az += (n - m + 1) * (-c * v[n + 1][m] - s * w[n + 1][m]);
            }
        }
    }
    const double k = gm / (radius * radius);
    return {k * ax, k * ay, k * az};
}

}  // namespace tavrin::engine::gravity
