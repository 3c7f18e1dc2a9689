#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/gravity/forces.h"
#include "engine/gravity/gravity_field.h"
#include "tests/engine/engine_test_support.h"

using namespace tavrin::engine::gravity;
using tavrin::engine::core::Vec3;

namespace {

constexpr double kEgm96Gm = 3.986004415e14;
constexpr double kEgm96Radius = 6378136.3;

// A file in a folder of this process's own (copies of the test program run at once).
std::string WriteTempFile(const char* name, const std::string& text) {
    static const tavrin::engine::testing::Scratch folder("tavrin_gravity_field");
    const std::string path = (folder.path / name).string();
    std::ofstream(path) << text;
    return path;
}

std::string Egm96Path() { return std::string(TAVRIN_DATA_DIR) + "/gravity/EGM96_70.txt"; }

// Independent reference: the potential's gradient in spherical coordinates from fully normalised
// associated Legendre functions (standard forward-column recursion), with normalised
// coefficients read straight from the file. Nothing here shares code with the engine.
struct NormalisedCoefficients {
    double c[71][71] = {};
    double s[71][71] = {};
};

NormalisedCoefficients ReadNormalised(const std::string& path) {
    NormalisedCoefficients k;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        int n, m;
        double c, s;
        if (line.empty() || line[0] == '#' || std::sscanf(line.c_str(), "%d %d %lf %lf", &n, &m, &c, &s) != 4) continue;
        if (n < 2 || n > 70 || m < 0 || m > n) continue;
        k.c[n][m] = c;
        k.s[n][m] = s;
    }
    return k;
}

Vec3 ReferenceAcceleration(const NormalisedCoefficients& k, int degree, Vec3 p, double gm, double radius) {
    const double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    const double lat = std::asin(p.z / r), lon = std::atan2(p.y, p.x);
    const double t = std::sin(lat), u = std::cos(lat);
    // P[n][m] fully normalised, with P[n][n+1] = 0 for the derivative.
    std::vector<std::vector<double>> P(degree + 2, std::vector<double>(degree + 3, 0.0));
    P[0][0] = 1.0;
    for (int m = 1; m <= degree; ++m)
        P[m][m] = u * std::sqrt((m == 1 ? 3.0 : (2.0 * m + 1.0) / (2.0 * m))) * (m == 1 ? 1.0 : P[m - 1][m - 1]);
    for (int m = 0; m <= degree; ++m) {
        if (m + 1 <= degree) P[m + 1][m] = std::sqrt(2.0 * m + 3.0) * t * P[m][m];
        for (int n = m + 2; n <= degree; ++n) {
            const double a = std::sqrt((2.0 * n - 1) * (2.0 * n + 1) / ((n - m) * double(n + m)));
            const double b = std::sqrt((2.0 * n + 1) * (n + m - 1.0) * (n - m - 1.0) / ((n - m) * double(n + m) * (2.0 * n - 3)));
            P[n][m] = a * t * P[n - 1][m] - b * P[n - 2][m];
        }
    }
    double dr = 0, dlat = 0, dlon = 0;
    for (int n = 2; n <= degree; ++n) {
        const double q = std::pow(radius / r, n);
        for (int m = 0; m <= n; ++m) {
            const double cm = std::cos(m * lon), sm = std::sin(m * lon);
            const double trig = k.c[n][m] * cm + k.s[n][m] * sm;
            const double dP = std::sqrt((n - m) * (n + m + 1.0) / (m == 0 ? 2.0 : 1.0)) * P[n][m + 1] - m * t / u * P[n][m];
            dr += -(n + 1) * q * P[n][m] * trig;
            dlat += q * dP * trig;
            dlon += q * m * P[n][m] * (k.s[n][m] * cm - k.c[n][m] * sm);
        }
    }
    dr *= gm / (r * r);
    dlat *= gm / r;
    dlon *= gm / r;
    const Vec3 er{u * std::cos(lon), u * std::sin(lon), t};
    const Vec3 elat{-t * std::cos(lon), -t * std::sin(lon), u};
    const Vec3 elon{-std::sin(lon), std::cos(lon), 0.0};
    return er * dr + elat * (dlat / r) + elon * (dlon / (r * u));
}

}  // namespace

TEST(GravityField, Egm96Degree70AgreesWithIndependentSum) {
    GravityFieldCache cache;
    const GravityField* field = LoadGravityField(cache, Egm96Path(), kEgm96Radius);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->maxDegree, 70);
    const NormalisedCoefficients reference = ReadNormalised(Egm96Path());
    struct Case { const char* name; double latDeg, lonDeg, radius; int degree; };
    const Case kCases[] = {
        {"LEO 400 km, 30N 45E", 30, 45, kEgm96Radius + 400e3, 70},
        {"LEO 250 km, 51.6S 200E", -51.6, 200, kEgm96Radius + 250e3, 70},
        {"equator 0E at 7000 km", 0, 0, 7000e3, 70},
        {"high latitude 80N", 80, -120, 7200e3, 70},
        {"GEO", 5, 75, 42164e3, 70},
        {"degree 8 only", 20, 10, 6800e3, 8},
    };
    for (const Case& c : kCases) {
        const double lat = c.latDeg * M_PI / 180, lon = c.lonDeg * M_PI / 180;
        const Vec3 p{c.radius * std::cos(lat) * std::cos(lon), c.radius * std::cos(lat) * std::sin(lon),
                     c.radius * std::sin(lat)};
        const Vec3 a = HarmonicGravity(*field, c.degree, c.degree, p, kEgm96Gm, kEgm96Radius);
        const Vec3 expected = ReferenceAcceleration(reference, c.degree, p, kEgm96Gm, kEgm96Radius);
        EXPECT_LT(tavrin::engine::core::Length(a - expected) / tavrin::engine::core::Length(expected), 1e-12) << c.name;
    }
    // The centre and a radius that is not positive give zero.
    EXPECT_TRUE(HarmonicGravity(*field, 70, 70, {0, 0, 0}, kEgm96Gm, kEgm96Radius) == (Vec3{0, 0, 0}));
    EXPECT_TRUE(HarmonicGravity(*field, 70, 70, {7e6, 0, 0}, kEgm96Gm, 0.0) == (Vec3{0, 0, 0}));
    EXPECT_TRUE(HarmonicGravity(*field, 1, 1, {7e6, 0, 0}, kEgm96Gm, kEgm96Radius) == (Vec3{0, 0, 0}));
}

// A field of C20 alone must act exactly like the zonal J2 term with J2 = -sqrt(5) C20, through the
// force model's axis map (world +Y is the pole).
TEST(GravityField, C20AloneMatchesJ2) {
    const double c20 = -4.841653717360E-04;
    GravityFieldCache cache;
    const std::string path = WriteTempFile("c20_only.txt", "2 0 -4.841653717360E-04 0.0\n");
    const GravityField* field = LoadGravityField(cache, path, kEgm96Radius);
    ASSERT_NE(field, nullptr);
    tavrin::engine::core::WorldSettings settings{};
    settings.metresPerUnit = 1.0;
    GravitySource withField = MakeGravitySource(1, {0, 0, 0}, 5.972e24, kEgm96Radius, 0, settings);
    withField.gm = kEgm96Gm;
    withField.gravityField = field;
    withField.fieldDegree = withField.fieldOrder = 2;
    withField.zonalEnabled = true;  // ignored: the field takes over
    withField.j2 = 1.0;
    GravitySource zonal = withField;
    zonal.gravityField = nullptr;
    zonal.fieldDegree = 0;
    zonal.j2 = -std::sqrt(5.0) * c20;
    tavrin::engine::core::RigidBodyProperties props{};
    props.mass = 1.0;
    const Vec3 kPoints[] = {{7e6, 0, 0}, {0, 0, 7e6}, {-5e6, 0, 5e6}, {0, 7e6, 0}, {0, -6.9e6, 0}, {3e6, 4e6, 5e6}};
    for (const Vec3& p : kPoints) {
        tavrin::engine::core::RigidBodyState a{}, b{};
        a.position = b.position = p;
        HarmonicFieldForce(a, props, settings, withField);
        ZonalGravity(b, props, zonal);
        EXPECT_LT(tavrin::engine::core::Length(a.force - b.force), 1e-12 * tavrin::engine::core::Length(b.force))
            << p.x << " " << p.y << " " << p.z;
        EXPECT_GT(tavrin::engine::core::Length(b.force), 1e-3);
        // Through ComputeForces the field replaces the zonal terms (here an absurd J2 of 1).
        tavrin::engine::core::RigidBodyState all{}, pointOnly{};
        all.position = pointOnly.position = p;
        ComputeForces(all, props, settings, &withField, 1, 0.0);
        PointMassGravity(pointOnly, props, withField);
        EXPECT_LT(tavrin::engine::core::Length(all.force - pointOnly.force - a.force),
                  1e-9 * tavrin::engine::core::Length(a.force));
    }
}

TEST(GravityField, FileCases) {
    const std::string longLine = "# " + std::string(300, 'x') + " 3 0 1.0 0.0\n";  // tail must not parse
    struct Case {
        const char* name;
        const char* text;
        bool loads;
        int maxDegree;
        int n, m;
        double expectedNormalisedC;
    };
    const Case kCases[] = {
        {"degrees 0 and 1 only", "0 0 1.0 0.0\n1 0 0.0 0.0\n1 1 0.0 0.0\n", false, 0, 0, 0, 0},
        {"empty file", "", false, 0, 0, 0, 0},
        {"comment with four numbers skipped", "#2 0 5.0 0.0\n3 0 1e-6 0\n", true, 3, 2, 0, 0.0},
        {"degree 71 skipped", "71 0 1.0 0.0\n12 3 2.0E-07 1.0E-07\n", true, 12, 12, 3, 2.0e-7},
        {"exponent notation", "2 2 +2.439143523980E-06 -1.400166836540E-06 1E-10 1E-10\n", true, 2, 2, 2, 2.43914352398e-6},
        {"later line replaces", "2 0 1.0 0.0\n2 0 3.0 0.0\n", true, 2, 2, 0, 3.0},
        {"order above degree skipped", "2 3 1.0 0.0\n2 1 0.5 0.5\n", true, 2, 2, 1, 0.5},
        {"non-finite values skipped", "2 0 nan 0.0\n2 0 -4.8E-04 0.0\n2 1 inf 0\n", true, 2, 2, 1, 0.0},
        {"overflow when un-normalised skipped", "3 0 1e308 0\n3 0 1e-7 0\n3 1 1.7e308 0\n", true, 3, 3, 1, 0.0},
        {"heading and blank lines", "n m C S\n\n  \n4 4 1.5 0\n", true, 4, 4, 4, 1.5},
    };
    for (const Case& c : kCases) {
        GravityFieldCache cache;
        const std::string path = WriteTempFile("field_case.txt", c.text);
        const GravityField* field = LoadGravityField(cache, path, 1.0);
        ASSERT_EQ(field != nullptr, c.loads) << c.name;
        if (!field) continue;
        EXPECT_EQ(field->maxDegree, c.maxDegree) << c.name;
        EXPECT_DOUBLE_EQ(field->c[FieldIndex(c.n, c.m)], c.expectedNormalisedC * FieldNormalisation(c.n, c.m)) << c.name;
    }
    // An over-long comment line: its tail is dropped, not read as a data line of degree 3.
    GravityFieldCache cache;
    const GravityField* field = LoadGravityField(cache, WriteTempFile("long_line.txt", longLine + "2 0 1.0 0.0\n"), 1.0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->maxDegree, 2);
    EXPECT_EQ(field->c[FieldIndex(3, 0)], 0.0);
}

TEST(GravityField, CacheAndDegreeLimits) {
    GravityFieldCache cache;
    const std::string path = WriteTempFile("degree12.txt", "12 12 1.0E-7 2.0E-7\n2 0 -4.84E-04 0\n");
    const GravityField* first = LoadGravityField(cache, path, 6378136.3);
    const GravityField* second = LoadGravityField(cache, path, 1.0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->referenceRadius, 6378136.3);
    EXPECT_EQ(first->maxDegree, 12);
    const Vec3 p{5e6, 3e6, 4e6};
    const Vec3 at70 = HarmonicGravity(*first, 70, 99, p, kEgm96Gm, 6378136.3);
    const Vec3 at12 = HarmonicGravity(*first, 12, 12, p, kEgm96Gm, 6378136.3);
    EXPECT_TRUE(at70 == at12);
    EXPECT_EQ(LoadGravityField(cache, "", 1.0), nullptr);
    EXPECT_TRUE(cache.byPath.size() == 1);
    const std::string missing = std::string(TAVRIN_BINARY_DIR) + "/no_such_field.txt";
    EXPECT_EQ(LoadGravityField(cache, missing, 1.0), nullptr);
    EXPECT_EQ(LoadGravityField(cache, missing, 1.0), nullptr);  // remembered, not retried
    EXPECT_EQ(cache.byPath.size(), 2u);
    // Normalisation of C20: sqrt(5).
    EXPECT_DOUBLE_EQ(FieldNormalisation(2, 0), std::sqrt(5.0));
    EXPECT_DOUBLE_EQ(FieldNormalisation(2, 2), std::sqrt(5.0 * 2.0 / 24.0));
}

// Loads and evaluations from several threads at once: one field per path, and each thread's
// results equal the single-threaded ones (the work tables are per thread).
TEST(GravityField, ConcurrentUse) {
    GravityFieldCache cache;
    const GravityField* fields[4] = {};
    Vec3 results[4][3] = {};
    const Vec3 kPoints[3] = {{4.1e6, 3.3e6, 4.2e6}, {-6.9e6, 1e5, 2e5}, {1e6, -2e6, 6.5e6}};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            fields[t] = LoadGravityField(cache, Egm96Path(), kEgm96Radius);
            if (fields[t] == nullptr) return;
            for (int repeat = 0; repeat < 20; ++repeat) {
                for (int p = 0; p < 3; ++p) results[t][p] = HarmonicGravity(*fields[t], 70, 70, kPoints[p], kEgm96Gm, kEgm96Radius);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_NE(fields[0], nullptr);
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(fields[t], fields[0]);
        for (int p = 0; p < 3; ++p) {
            EXPECT_TRUE(results[t][p] == HarmonicGravity(*fields[0], 70, 70, kPoints[p], kEgm96Gm, kEgm96Radius)) << t;
        }
    }
}

// The field is fixed in the body: turning the source turns its acceleration with it.
TEST(GravityField, FieldTurnsWithTheBody) {
    GravityFieldCache cache;
    const GravityField* field = LoadGravityField(cache, Egm96Path(), kEgm96Radius);
    ASSERT_NE(field, nullptr);
    tavrin::engine::core::WorldSettings settings{};
    settings.metresPerUnit = 1.0;
    GravitySource fixed = MakeGravitySource(1, {0, 0, 0}, 0.0, kEgm96Radius, 0, settings);
    fixed.gm = kEgm96Gm;
    fixed.gravityField = field;
    fixed.fieldDegree = fixed.fieldOrder = 12;
    GravitySource turned = fixed;
    const tavrin::engine::core::Quat spin = tavrin::engine::core::QuatFromAxisAngle({0, 1, 0}, 1.1);
    turned.orientation = spin;
    tavrin::engine::core::RigidBodyProperties props{};
    props.mass = 1.0;
    const Vec3 p{5.1e6, 2.2e6, -4.3e6};
    tavrin::engine::core::RigidBodyState inTurned{}, inFixed{};
    inTurned.position = p;
    inFixed.position = tavrin::engine::core::InverseRotateByQuat(spin, p);
    HarmonicFieldForce(inTurned, props, settings, turned);
    HarmonicFieldForce(inFixed, props, settings, fixed);
    const Vec3 expected = tavrin::engine::core::RotateByQuat(spin, inFixed.force);
    EXPECT_LT(tavrin::engine::core::Length(inTurned.force - expected), 1e-12 * tavrin::engine::core::Length(expected));
    // Non-axisymmetric terms are present, so the turn really matters.
    EXPECT_GT(tavrin::engine::core::Length(inFixed.force - inTurned.force), 1e-6 * tavrin::engine::core::Length(expected));
    // A world in kilometres gives the same acceleration, scaled.
    tavrin::engine::core::WorldSettings km = settings;
    km.metresPerUnit = 1000.0;
    GravitySource fixedKm = fixed;
    fixedKm.gm = kEgm96Gm / 1e9;
    tavrin::engine::core::RigidBodyState inKm{};
    inKm.position = inFixed.position / 1000.0;
    HarmonicFieldForce(inKm, props, km, fixedKm);
    EXPECT_LT(tavrin::engine::core::Length(inKm.force * 1000.0 - inFixed.force), 1e-12 * tavrin::engine::core::Length(inFixed.force));
}
