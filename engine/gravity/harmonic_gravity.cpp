// Acceleration of a spherical-harmonic field by Cunningham's recursion for the solid harmonics
// V_nm, W_nm (Montenbruck and Gill's formulation over un-normalised coefficients).
//
// Speed: the recursion runs row by row (degree outer, order inner), so the orders of one row are
// independent of each other and the processor overlaps them instead of waiting on one long chain
// per column; rows, coefficients (index n(n + 1)/2 + m) and the sums all walk memory in order, and
// the recursion's ratios come from a table built once instead of dividing in the loop.
#include <algorithm>
#include <cmath>

#include "engine/gravity/gravity_field.h"

namespace tavrin::engine::gravity {

namespace {

// Degree N needs rows and columns up to N + 1.
constexpr int32_t kTableSize = kMaxFieldDegree + 2;

// Work tables per thread: evaluations on different threads do not interfere and no call allocates.
struct HarmonicTables {
    double v[kTableSize][kTableSize];  // [n][m]
    double w[kTableSize][kTableSize];
};
thread_local HarmonicTables tHarmonicTables;

// V_nm = a_nm z0 V_(n-1)m - b_nm rho V_(n-2)m with a = (2n - 1)/(n - m), b = (n + m - 1)/(n - m),
// and the factors of the acceleration sums.
struct RecursionRatios {
    double a[kTableSize][kTableSize];  // [n][m]
    double b[kTableSize][kTableSize];
    double f[kTableSize][kTableSize];  // (n - m + 1)(n - m + 2) / 2
    double g[kTableSize][kTableSize];  // n - m + 1
};

RecursionRatios MakeRecursionRatios() {
    RecursionRatios ratios{};
    for (int32_t n = 0; n < kTableSize; ++n) {
        for (int32_t m = 0; m < n; ++m) {
            ratios.a[n][m] = (2.0 * n - 1.0) / (n - m);
            ratios.b[n][m] = (n + m - 1.0) / (n - m);
        }
        for (int32_t m = 0; m <= n; ++m) {
            ratios.f[n][m] = 0.5 * (n - m + 1) * (n - m + 2);
            ratios.g[n][m] = n - m + 1.0;
        }
    }
    return ratios;
}

const RecursionRatios& Ratios() {
    static const RecursionRatios ratios = MakeRecursionRatios();  // built once, read-only after
    return ratios;
}

// Rows 0 .. N + 1 of columns 0 .. M + 1 of the solid harmonics at (x0, y0, z0) = R r / r^2.
void FillHarmonicTables(HarmonicTables& tables, int32_t nMax, int32_t mMax, double v00, double x0, double y0,
                        double z0, double rho) {
    const RecursionRatios& ratios = Ratios();
    double (&v)[kTableSize][kTableSize] = tables.v;
    double (&w)[kTableSize][kTableSize] = tables.w;
    v[0][0] = v00;
    w[0][0] = 0.0;
    for (int32_t n = 1; n <= nMax + 1; ++n) {
        const int32_t mTop = std::min(n, mMax + 1);
        double* vn = v[n];
        double* wn = w[n];
        const double* v1 = v[n - 1];
        const double* w1 = w[n - 1];
        const double* a = ratios.a[n];
        const double* b = ratios.b[n];
        if (n >= 2) {
            const double* v2 = v[n - 2];
            const double* w2 = w[n - 2];
            const int32_t mGeneral = std::min(n - 2, mTop);
            for (int32_t m = 0; m <= mGeneral; ++m) {
                vn[m] = a[m] * z0 * v1[m] - b[m] * rho * v2[m];
                wn[m] = a[m] * z0 * w1[m] - b[m] * rho * w2[m];
            }
        }
        const int32_t sub = n - 1;  // V_(m+1)m = (2m + 1) z0 V_mm
        if (sub <= mTop) {
            vn[sub] = (2.0 * sub + 1.0) * z0 * v1[sub];
            wn[sub] = (2.0 * sub + 1.0) * z0 * w1[sub];
        }
        if (n <= mTop) {  // V_mm = (2m - 1)(x0 V_(m-1)(m-1) - y0 W_(m-1)(m-1))
            const double k = 2.0 * n - 1.0;
            vn[n] = k * (x0 * v1[n - 1] - y0 * w1[n - 1]);
            wn[n] = k * (x0 * w1[n - 1] + y0 * v1[n - 1]);
        }
    }
}

// The sums over degree 2..N and order 0..M (before the factor GM / R^2). The order-0 terms come
// first; the factors F = (n - m + 1)(n - m + 2)/2 and (n - m + 1) come from tables.
core::Vec3 SumHarmonicTerms(const HarmonicTables& tables, const GravityField& field, int32_t nMax, int32_t mMax) {
    const RecursionRatios& ratios = Ratios();
    double ax = 0.0, ay = 0.0, az = 0.0;
    for (int32_t n = 2; n <= nMax; ++n) {
        const double* vn = tables.v[n + 1];
        const double* wn = tables.w[n + 1];
        const double* c = field.c + FieldIndex(n, 0);
        const double* s = field.s + FieldIndex(n, 0);
        const double* f = ratios.f[n];
        const double* g = ratios.g[n];
        ax -= c[0] * vn[1];
        ay -= c[0] * wn[1];
        az -= g[0] * c[0] * vn[0];
        const int32_t mLast = std::min(n, mMax);
        for (int32_t m = 1; m <= mLast; ++m) {
            // ax: c (F V_(m-1) - V_(m+1)/2) + s (F W_(m-1) - W_(m+1)/2); ay likewise with the
            // roles of c and s exchanged; az: -(n - m + 1)(c V_m + s W_m).
            const double cm = c[m], sm = s[m];
            const double p = f[m] * vn[m - 1], q = 0.5 * vn[m + 1];
            const double r = f[m] * wn[m - 1], t = 0.5 * wn[m + 1];
            ax += cm * (p - q) + sm * (r - t);
            ay += sm * (p + q) - cm * (r + t);
            az -= g[m] * (cm * vn[m] + sm * wn[m]);
        }
    }
    return {ax, ay, az};
}

}  // namespace

core::Vec3 HarmonicGravity(const GravityField& field, int32_t degree, int32_t order, core::Vec3 position,
                           double gm, double referenceRadius) {
    const int32_t nMax = std::min({degree, field.maxDegree, kMaxFieldDegree});
    const int32_t mMax = std::clamp(order, 0, std::max(nMax, 0));
    const double r2 = core::LengthSquared(position);
    const double radius = referenceRadius;
    if (nMax < 2 || !(r2 > 0.0) || !(radius > 0.0)) return {0.0, 0.0, 0.0};
    FillHarmonicTables(tHarmonicTables, nMax, mMax, radius / std::sqrt(r2), radius * position.x / r2,
                       radius * position.y / r2, radius * position.z / r2, radius * radius / r2);
    return SumHarmonicTerms(tHarmonicTables, field, nMax, mMax) * (gm / (radius * radius));
}

}  // namespace tavrin::engine::gravity
