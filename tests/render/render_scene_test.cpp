#include "render/scene/render_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/scene/uv_sphere.h"

using namespace tavrin::render;

TEST(RenderScene, DefaultsAndTrailThinning) {
    auto scene = std::make_unique<RenderScene>();
    ResetRenderScene(*scene);
    EXPECT_DOUBLE_EQ(scene->prediction.pathColor[1], 0.85);
    EXPECT_FLOAT_EQ(scene->lightIntensity, 1.2f);
    EXPECT_TRUE(scene->castShadows);
    EXPECT_TRUE(scene->useInverseSquare);

    TrailRing& trail = scene->trails[0];
    for (int i = 0; i < kTrailCapacity; ++i) {
        const double point[3] = {static_cast<double>(i), 0, 0};
        PathSample sample{};
        sample.time = i;
        PushTrailPoint(trail, sample, point);
    }
    EXPECT_EQ(trail.count, kTrailCapacity);
    EXPECT_EQ(trail.head, 0);
    const double next[3] = {8192, 0, 0};
    PathSample last{};
    last.time = 8192;
    PushTrailPoint(trail, last, next);  // the 8193rd due point thins first
    EXPECT_EQ(trail.count, 4097);
    EXPECT_EQ(trail.stride, 2);
    EXPECT_EQ(trail.points[0][0], 0.0);
    EXPECT_EQ(trail.points[1][0], 2.0);
    EXPECT_EQ(trail.points[4095][0], 8190.0);
    EXPECT_EQ(trail.points[4096][0], 8192.0);
    EXPECT_EQ(trail.samples[1].time, 2.0) << "samples thin with their points";
    EXPECT_EQ(trail.samples[4096].time, 8192.0);
    const double skipped[3] = {9999, 0, 0};
    PushTrailPoint(trail, PathSample{}, skipped);  // stride 2: every second due point is stored
    EXPECT_EQ(trail.count, 4097);
    PushTrailPoint(trail, PathSample{}, skipped);
    EXPECT_EQ(trail.count, 4098);
}

TEST(RenderScene, QuaternionToMatrix) {
    struct Case { const char* name; tavrin::engine::core::Quat q; float m[16]; };
    const Case kCases[] = {
        {"identity", {1, 0, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"90 degrees about z, unnormalised", {2, 0, 0, 2}, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        // Norm 1e-19: used undivided, so the matrix is the identity to within 1e-38.
        {"tiny norm used as it stands", {1e-19, 0, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : kCases) {
        float m[16];
        QuaternionToMatrix(c.q, m);
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(m[k], c.m[k], 1e-6) << c.name << " element " << k;
    }
}

TEST(UvSphere, Counts) {
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    BuildUvSphere(vertices, indices, 192, 192);
    EXPECT_EQ(vertices.size(), 37249u * 8);
    EXPECT_EQ(indices.size(), 221184u);
    // First and last column coincide in position and differ in u.
    const size_t last = 192 * 8;
    EXPECT_NEAR(vertices[8 * 97 * 193 + 0], vertices[8 * 97 * 193 + last + 0], 1e-5);
    EXPECT_FLOAT_EQ(vertices[6], 1.0f);
    EXPECT_FLOAT_EQ(vertices[last + 6], 0.0f);
}

namespace {
CameraView CameraAt(double x, double y, double z) {
    CameraController camera;
    InitCameraController(camera, 0, 0, 0, 1.0f);
    SetCameraFrame(camera, 0, 0, 0, 1, 0, 0, 0, 1, 0);
    const double d = std::sqrt(x * x + y * y + z * z);
    camera.orbitDistance = static_cast<float>(d);
    camera.orbitPitch = static_cast<float>(std::asin(y / d));
    camera.orbitYaw = static_cast<float>(std::atan2(x, z));
    return ComputeCameraView(camera, 1.0f, 60.0f, 0.0);
}
}  // namespace

TEST(TerrainTiles, PlanCases) {
    BodyView body{};
    body.radius = 100.0f;
    std::vector<TerrainStrip> patches;
    // Stacks 100 and slices 3: row blocks 0-64 and 64-100, one column block 0-3.
    TerrainTileStats stats = PlanTerrainTiles(body, CameraAt(0, 0, 101), 100, 3, patches);
    EXPECT_LE(stats.facing, 2);
    for (const TerrainStrip& patch : patches) {
        EXPECT_TRUE((patch.row0 == 0 && patch.row1 == 64) || (patch.row0 == 64 && patch.row1 == 100));
        EXPECT_EQ(patch.col0, 0);
        EXPECT_EQ(patch.col1, 3);
    }
    // An eye at the centre: patches may pass the tests but none is drawn.
    body.radius = 100.0f;
    CameraView centre = CameraAt(0, 0, 1);
    centre.eye[0] = centre.eye[1] = centre.eye[2] = 0.0;
    stats = PlanTerrainTiles(body, centre, 256, 256, patches);
    EXPECT_EQ(stats.detail, 0);
    EXPECT_GT(stats.facing, 0);
    // Radius 0 draws nothing.
    body.radius = 0.0f;
    stats = PlanTerrainTiles(body, CameraAt(0, 0, 10), 256, 256, patches);
    EXPECT_EQ(stats.detail, 0);
    // Close above the surface: the patch below is at full detail, far patches are coarse or absent.
    body.radius = 100.0f;
    stats = PlanTerrainTiles(body, CameraAt(0, 0, 100.2), 2048, 4096, patches);
    EXPECT_GT(stats.full, 0);
    EXPECT_EQ(stats.detail, stats.overlayTiles);
    EXPECT_EQ(stats.detail, stats.full + stats.step2 + stats.step4 + stats.step8 + stats.coarse);
    EXPECT_LT(stats.facing, 2048 / 64 * 4096 / 64) << "the far side fails the horizon test";
    EXPECT_GT(stats.triangles, 0);
}

TEST(TerrainTiles, StripArithmetic) {
    // A patch whose columns span 10 cells at step 4: 3 columns, 6 triangles, 8 vertices a strip.
    EXPECT_EQ(TerrainStripVertexCount(TerrainStrip{0, 64, 64, 74, 4}), 8);
    EXPECT_EQ(TerrainStripVertexCount(TerrainStrip{0, 64, 0, 64, 1}), 130);
    EXPECT_EQ(TerrainStripVertexCount(TerrainStrip{0, 64, 0, 3, 16}), 4) << "at least one column";
    // The eye 4 % of the radius above that patch's centre picks step 4 for it.
    BodyView body{};
    body.radius = 1000.0f;
    const double phi = 352.0 * M_PI / 640.0, theta = 69.0 * 2.0 * M_PI / 74.0;
    const double up[3] = {std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
    std::vector<TerrainStrip> patches;
    PlanTerrainTiles(body, CameraAt(1040 * up[0], 1040 * up[1], 1040 * up[2]), 640, 74, patches);
    bool found = false;
    for (const TerrainStrip& patch : patches)
        if (patch.row0 == 320 && patch.col0 == 64) {
            found = true;
            EXPECT_EQ(patch.col1, 74);
            EXPECT_EQ(patch.step, 4);
        }
    EXPECT_TRUE(found);
}

TEST(RenderScene, CopiesThePredictionsLeadingPart) {
    auto prediction = std::make_unique<tavrin::engine::predict::TrajectoryPrediction>();
    prediction->count = 3;
    prediction->positions[2] = {1, 2, 3};
    prediction->samples[2].time = 42.0;
    prediction->pathColor[0] = 0.5;
    prediction->hasPath = true;
    prediction->endTime = 99.0;
    prediction->fineCount = 2;
    auto scene = std::make_unique<RenderScene>();
    ResetRenderScene(*scene);
    CopyPredictionToScene(*prediction, scene->prediction);
    EXPECT_EQ(scene->prediction.count, 3);
    EXPECT_EQ(scene->prediction.positions[2].z, 3.0);
    EXPECT_EQ(scene->prediction.samples[2].time, 42.0);
    EXPECT_EQ(scene->prediction.pathColor[0], 0.5);
    EXPECT_TRUE(scene->prediction.hasPath);
    EXPECT_EQ(scene->prediction.endTime, 99.0);
    EXPECT_EQ(scene->prediction.fineCount, 2);
}
