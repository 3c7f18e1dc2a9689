// Projection, scene extent, shape extent, terrain height and path frames of the shell.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "app/path_frame.h"
#include "app/scene_geometry.h"
#include "engine/core/physics_world.h"
#include "tests/app/perspective_view.h"

using namespace tavrin::app;
using tavrin::app::testing::PerspectiveView;
using tavrin::engine::core::CollisionShape;
using tavrin::engine::core::DisplacementMap;
using tavrin::engine::core::Quat;
using tavrin::engine::core::QuatFromAxisAngle;
using tavrin::engine::core::RigidBodyState;
using tavrin::engine::core::Vec3;
namespace scene = tavrin::engine::scene;
namespace render = tavrin::render;

namespace {

constexpr double kPi = std::numbers::pi;
// Quaternions are written scalar first, so the leading 1 is the real part and this turns nothing.
const Quat kIdentity{1.0, 0.0, 0.0, 0.0};

// [SECTION] Shape extent

CollisionShape Sphere(double r) { CollisionShape s{}; s.kind = 0; s.radius = r; s.localOrientation = kIdentity; return s; }
// The kind decides which size field matters: 0 goes with radius, 1 with halfExtents and 2 with
// semiAxes. A new kind needs its own helper here, with the matching field filled in.
CollisionShape Box(Vec3 h) { CollisionShape s{}; s.kind = 1; s.halfExtents = h; s.localOrientation = kIdentity; return s; }
// Of the three helpers, this one alone takes a local turn, which the cases below combine with the
// body's own orientation.
CollisionShape Ellipsoid(Vec3 a, Quat local = kIdentity) {
    CollisionShape s{}; s.kind = 2; s.semiAxes = a; s.localOrientation = local; return s;
}

// The distance is how far the shape reaches from its centre, measured along the direction. For a
// box that is the sum of each half extent times the size of the unit direction's component: (1, 2,
// 3) along (1, 1, 0) gives (1 + 2) / sqrt(2), about 2.12. For an ellipsoid the products are
// squared, summed and rooted: sqrt(0.5 x 1 + 0.5 x 4), about 1.58.
TEST(SceneGeometry, ShapeSupportDistance) {
    // This turn carries the shape's y axis onto world -x, so world x meets the size 2. Two such
    // turns make a half turn, which brings the x axis back into line with world x and the answer
    // back to 1.
    const Quat quarterAboutZ = QuatFromAxisAngle({0, 0, 1}, kPi / 2);
    struct Case { const char* name; CollisionShape shape; Quat orientation; Vec3 direction; double distance; };
    const Case kCases[] = {
        {"sphere, any direction", Sphere(2.5), kIdentity, {0.3, -1, 2}, 2.5},
        {"box along its z axis", Box({1, 2, 3}), kIdentity, {0, 0, -4}, 3.0},
        {"box along a diagonal", Box({1, 2, 3}), kIdentity, {1, 1, 0}, 3.0 / std::sqrt(2.0)},
        {"box turned a quarter: world x is its y", Box({1, 2, 3}), quarterAboutZ, {1, 0, 0}, 2.0},
        {"unnormalised orientation counts as its direction", Box({1, 2, 3}), {2, 0, 0, 0}, {0, 1, 0}, 2.0},
        {"zero orientation counts as identity", Box({1, 2, 3}), {0, 0, 0, 0}, {0, 1, 0}, 2.0},
        {"zero direction counts as +x", Box({1, 2, 3}), kIdentity, {0, 0, 0}, 1.0},
        {"ellipsoid along y", Ellipsoid({1, 2, 3}), kIdentity, {0, 5, 0}, 2.0},
        {"ellipsoid along a diagonal", Ellipsoid({1, 2, 3}), kIdentity, {1, 1, 0}, std::sqrt(0.5 + 2.0)},
        {"ellipsoid semi-axis not above 0 counts as 1", Ellipsoid({0, 2, 3}), kIdentity, {1, 0, 0}, 1.0},
        {"ellipsoid's own turn after the body's", Ellipsoid({1, 2, 3}, quarterAboutZ), kIdentity, {1, 0, 0}, 2.0},
        {"body and ellipsoid turns add up", Ellipsoid({1, 2, 3}, quarterAboutZ), quarterAboutZ, {1, 0, 0}, 1.0},
    };
    for (const Case& c : kCases) {
        RigidBodyState state{};
        // The position is far from the origin while the expected distances stay small, so a result
        // that let the body's place leak in would fail every row.
        state.position = {100, 200, 300};
        state.orientation = c.orientation;
        EXPECT_NEAR(ShapeSupportDistance(state, c.shape, c.direction), c.distance, 1e-12) << c.name;
    }
}

// [SECTION] Terrain height

// A 5 x 3 grid whose value is column + 10 x row.
DisplacementMap GradientMap() {
    // Values go in row by row, so column c of row r sits at index 5r + c. Row 0 is the north pole
    // and row 2 the south pole.
    auto heights = std::make_shared<std::vector<float>>();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col) heights->push_back(static_cast<float>(col + 10 * row));
    DisplacementMap map{};
    map.heights = heights;
    // Width times height must equal the 15 values stored; TerrainHeightAtPointWithoutData breaks
    // that match on purpose.
    map.width = 5;
    map.height = 3;
    // A sample becomes a height as (sample - bias) x strength x radius. With a radius of 200, the
    // sample 11 gives 10.5 x 0.01 x 200 = 21, and the sample 0 gives -1, below the reference
    // sphere.
    map.strength = 0.01f;
    map.bias = 0.5f;
    map.loaded = true;
    return map;
}

// The looked-up height must depend on the direction from the centre as seen in the body's own
// axes, and neither on the distance nor on where the body stands.
TEST(SceneGeometry, TerrainHeightAtPoint) {
    const Vec3 centre{1000, -50, 20};
    const double radius = 200.0;
    const double scale = 0.01 * radius;  // strength x radius
    // Longitude atan2(z, x) gives u = 1 - longitude / 2pi, so -z is a quarter of the way along the
    // grid (column 1 of columns 0..4) and +x the seam (column 0); the equator is row 1 of rows 0..2.
    struct Case { const char* name; Vec3 direction; Quat orientation; double sample; };
    // For -z the longitude is -90 degrees, so u is 1.25, which wraps to 0.25; over the 4 steps
    // between 5 columns that is column 1. In the halfway row u is 1.125, wrapped to 0.125, hence
    // column 0.5.
    const Case kCases[] = {
        {"equator at the seam", {1, 0, 0}, kIdentity, 10.0},
        {"equator a quarter along", {0, 0, -1}, kIdentity, 11.0},
        {"north pole", {0, 1, 0}, kIdentity, 0.0},
        {"south pole", {0, -1, 0}, kIdentity, 20.0},
        // Latitude 45 degrees, longitude -45 degrees: column 0.5, row 0.5, the mean of 0, 1, 10 and 11.
        {"halfway between rows and columns", {0.5, std::sqrt(0.5), -0.5}, kIdentity, 5.5},
        // The body turned a quarter about +y: its -z axis now points along world -x.
        {"turning body", {-1, 0, 0}, QuatFromAxisAngle({0, 1, 0}, kPi / 2), 11.0},
        {"unnormalised orientation", {0, 0, -1}, {3, 0, 0, 0}, 11.0},
    };
    const DisplacementMap map = GradientMap();
    for (const Case& c : kCases) {
        // The directions have unit length, so each point lies 250 from the centre, 50 above the
        // radius of 200. That surplus must not show in the result.
        const Vec3 point = centre + c.direction * 250.0;
        EXPECT_NEAR(TerrainHeightAtPoint(map, point, centre, c.orientation, radius), (c.sample - 0.5) * scale, 1e-4)
            << c.name;
    }
}

// A map that cannot be sampled reads as flat ground, height 0, and must not be indexed. The last
// of the three would otherwise be read past its end: 5 x 4 cells are claimed and 15 values held.
TEST(SceneGeometry, TerrainHeightAtPointWithoutData) {
    DisplacementMap notLoaded = GradientMap();
    notLoaded.loaded = false;
    DisplacementMap empty{};
    empty.loaded = true;
    DisplacementMap shortGrid = GradientMap();
    shortGrid.height = 4;  // claims more rows than it holds
    // The intact map would give 21 at this point, so a 0 here means that the map was refused, not
    // that the ground happens to be level.
    for (const DisplacementMap* map : {&notLoaded, &empty, &shortGrid})
        EXPECT_EQ(TerrainHeightAtPoint(*map, {0, 0, -250}, {0, 0, 0}, kIdentity, 200.0), 0.0);
}

// [SECTION] Projection

TEST(SceneGeometry, WorldToScreen) {
    // The viewport has an offset of its own, so its centre is (100 + 400, 50 + 300) = (500, 350).
    // Screen y grows downwards, which is why a point above the axis gets a smaller y.
    const ScreenViewport viewport{100.0f, 50.0f, 800.0f, 600.0f};
    // At 1e7 neighbouring floats are a whole unit apart. The eye has to be subtracted in double
    // precision before anything is narrowed, or the offsets of a few units would be lost.
    const Vec3 eye{1.0e7, -2.0e6, 3.0};
    struct Case { const char* name; Vec3 offset; bool inFront; float x, y, w; };
    // Offsets are divided by the depth w: (5, 5, -10) gives 0.5 on both axes, so x = 500 + 0.5 x
    // 400 = 700 and y = 350 - 0.5 x 300 = 200. A depth of 0 or less counts as not in front.
    const Case kCases[] = {
        {"straight ahead is the centre", {0, 0, -10}, true, 500.0f, 350.0f, 10.0f},
        {"up and right", {5, 5, -10}, true, 700.0f, 200.0f, 10.0f},
        {"down and left at the corner", {-2, -2, -2}, true, 100.0f, 650.0f, 2.0f},
        {"behind the camera", {0, 0, 10}, false, 0.0f, 0.0f, -10.0f},
        {"in the eye's plane", {3, 0, 0}, false, 0.0f, 0.0f, 0.0f},
    };
    const render::CameraView view = PerspectiveView(eye);
    for (const Case& c : kCases) {
        // The starting w matches no expected value, so a call that returned false without writing
        // w would be caught. On such a return x and y are left unchecked.
        float x = 0.0f, y = 0.0f, w = -1.0f;
        const Vec3 p = eye + c.offset;
        EXPECT_EQ(WorldToScreen(view, viewport, p.x, p.y, p.z, x, y, &w), c.inFront) << c.name;
        EXPECT_NEAR(w, c.w, 1e-4f) << c.name;
        if (c.inFront) {
            EXPECT_NEAR(x, c.x, 1e-3f) << c.name;
            EXPECT_NEAR(y, c.y, 1e-3f) << c.name;
        }
    }
}

// Joins the camera controller to the projection: whatever the orbit's starting angles, the target
// must land in the middle of the window. The last argument of WorldToScreen is left out, as
// callers with no use for the depth may do.
TEST(SceneGeometry, CameraTargetProjectsToTheViewportCentre) {
    render::CameraController camera{};
    render::InitCameraController(camera, 6.8e6, -1.2e5, 3.3e4, 40.0f);
    const render::CameraView view = render::ComputeCameraView(camera, 1280.0f / 720.0f, 60.0f, 0.0);
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(WorldToScreen(view, {0.0f, 0.0f, 1280.0f, 720.0f}, 6.8e6, -1.2e5, 3.3e4, x, y));
    EXPECT_NEAR(x, 640.0f, 0.05f);
    EXPECT_NEAR(y, 360.0f, 0.05f);
}

// [SECTION] Scene extent

TEST(SceneGeometry, SphereHidesPoint) {
    // A sphere of radius 2 at (0, 0, -20), seen from the origin.
    const Vec3 eye{0, 0, 0}, centre{0, 0, -20};
    struct Case { const char* name; Vec3 eye, point; bool hidden; };
    // The sight line grazes the sphere at an angle whose sine is 2 / 20, so at depth 30 the shadow
    // is about 3.02 wide from the axis: 2.5 falls inside it and 4 outside. The near surface is at
    // z = -18, which leaves -17.9 just in front.
    const Case cases[] = {
        {"right behind it", eye, {0, 0, -30}, true},
        {"behind it, off the axis but inside its shadow", eye, {2.5, 0, -30}, true},
        {"behind it, past the limb", eye, {4, 0, -30}, false},
        {"in front of it", eye, {0, 0, -10}, false},
        {"just above its near surface", eye, {0, 0, -17.9}, false},
        {"beside it at its own distance", eye, {3, 0, -20}, false},
        {"inside it", eye, {0, 0, -19}, false},
        {"seen from inside it", {0, 0, -19}, {0, 0, -40}, false},
        {"eye and point on one spot", {0, 0, -30}, {0, 0, -30}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(SphereHidesPoint(c.eye, c.point, centre, 2.0), c.hidden) << c.name;
    EXPECT_FALSE(SphereHidesPoint(eye, {0, 0, -30}, centre, 0.0));  // a point-sized body hides nothing
}

// The extent is the distance from the eye to the far side of the farthest body that counts, its
// radius enlarged by the largest scale, the relief and a margin of 1.1. Bodies pile up in the
// scene from one check to the next, so the order of the add calls matters.
TEST(SceneGeometry, RenderSceneExtent) {
    auto rs = std::make_unique<render::RenderScene>();
    render::ResetRenderScene(*rs);
    render::CameraView view{};
    EXPECT_EQ(RenderSceneExtent(*rs, view), 0.0) << "no views";

    auto add = [&](double x, float radius, bool visible, bool model, float relief, double sx, double sy, double sz) {
        render::BodyView& b = rs->bodies[rs->bodyCount++];
        b = render::BodyView{};
        b.position[0] = x;
        b.radius = radius;
        b.visible = visible;
        b.model.enabled = model;
        b.displacementStrength = relief;
        b.scale[0] = sx, b.scale[1] = sy, b.scale[2] = sz;
    };
    add(1.0e9, 50.0f, true, false, 0.0f, 1, 1, 1);      // too small, no model: does not count
    add(2.0e9, 1.0e6f, false, false, 0.0f, 1, 1, 1);    // hidden: does not count
    EXPECT_EQ(RenderSceneExtent(*rs, view), 0.0) << "nothing counts";
    add(1000.0, 6.0f, true, true, 0.0f, 0, -1, 2);      // a model counts whatever its size; 0 and -1 read as 1
    // The largest of the three scales is 2, so the reach is 1000 + 2 x 6 x 1.1 = 1013.2. The two
    // bodies added earlier are far more distant and would swamp this if either counted.
    EXPECT_NEAR(RenderSceneExtent(*rs, view), 1000.0 + 2.0 * 6.0 * 1.1, 1e-9);
    add(-4.0e8, 1.7e6f, true, false, -0.02f, 1, 1, 1);  // relief counts by its size
    EXPECT_NEAR(RenderSceneExtent(*rs, view), 4.0e8 + 1.02 * 1.7e6 * 1.1, 1.0);
    view.eye[0] = -4.0e8;  // the eye at the large body: the model is now the farthest
    // The large body now surrounds the eye and reaches about 1.9e6, while the model lies
    // 400,001,000 away. Distances are thus taken from the eye, not from the world's origin.
    EXPECT_NEAR(RenderSceneExtent(*rs, view), 4.0e8 + 1000.0 + 2.0 * 6.0 * 1.1, 1e-3);
}

// [SECTION] Path frames

// A reference body (id 1) that has since moved and turned, and a sample taken near it.
struct PathFixture {
    scene::SimulationScene scene;
    tavrin::engine::predict::PathSample sample;
};

// The sample holds one moment in three forms: its place in the world, its offset from the
// reference in world axes, and its offset in the reference's own turning axes. Their numbers
// differ, so a mix-up of the fields shows.
PathFixture MakePathFixture() {
    PathFixture f{scene::MakeSimulationScene(tavrin::engine::core::MakeDefaultWorld().settings), {}};
    scene::SceneBody reference = scene::MakeSceneBody(1);
    reference.position = {100, 0, 0};
    reference.orientation = QuatFromAxisAngle({0, 1, 0}, kPi / 2);  // +x turns to -z
    f.scene.bodies.push_back(reference);
    f.sample.position = {10, 20, 30};
    f.sample.relativePosition = {1, 2, 3};
    f.sample.rotatingPosition = {4, 5, 6};
    f.sample.centralBodyId = 1;
    f.sample.hasCentral = true;
    return f;
}

TEST(PathFrames, ToPathFrame) {
    struct Case { const char* name; bool hasReference; uint64_t referenceId; int32_t frame; Vec3 expected; };
    // The reference's present place and turn are applied, not those at the time of the sample.
    // Centred adds (1, 2, 3) to (100, 0, 0). Body-fixed first turns (4, 5, 6) into (6, 5, -4),
    // then adds the place, giving (106, 5, -4). Without a usable reference the world position is
    // kept.
    const Case kCases[] = {
        {"world frame", true, 1, PathFrame_World, {10, 20, 30}},
        {"centred on the reference", true, 1, PathFrame_Centred, {101, 2, 3}},
        {"fixed to the turning reference", true, 1, PathFrame_BodyFixed, {106, 5, -4}},
        {"no reference draws where it was", false, 1, PathFrame_BodyFixed, {10, 20, 30}},
        {"a reference gone from the scene", true, 9, PathFrame_Centred, {10, 20, 30}},
    };
    for (const Case& c : kCases) {
        PathFixture f = MakePathFixture();
        f.sample.hasCentral = c.hasReference;
        f.sample.centralBodyId = c.referenceId;
        const Vec3 p = ToPathFrame(f.sample, f.scene, c.frame);
        EXPECT_NEAR(p.x, c.expected.x, 1e-12) << c.name;
        EXPECT_NEAR(p.y, c.expected.y, 1e-12) << c.name;
        EXPECT_NEAR(p.z, c.expected.z, 1e-12) << c.name;
    }
}

// Extent is judged by distance from the first point, times the scale in metres per unit. The
// farthest point of the first set is 4 cm away, that of the second 6 cm; with the scale 1e-9 even
// the second shrinks to nothing.
TEST(PathFrames, TrailHasExtent) {
    const Vec3 still[] = {{5, 5, 5}, {5.04, 5, 5}, {5, 5, 4.97}};
    const Vec3 moved[] = {{5, 5, 5}, {5.04, 5, 5}, {5, 5.06, 5}};
    struct Case { const char* name; const Vec3* points; int32_t count; double scale; bool extent; };
    const Case kCases[] = {
        {"no points", still, 0, 1.0, false},
        {"one point", moved, 1, 1.0, false},
        {"within 5 cm of the first", still, 3, 1.0, false},
        {"6 cm from the first", moved, 3, 1.0, true},
        {"kilometre units: 6 cm of a unit is 60 m", moved, 3, 1000.0, true},
        {"a zero scale counts as 1e-9", moved, 3, 0.0, false},
    };
    for (const Case& c : kCases) EXPECT_EQ(TrailHasExtent(c.points, c.count, c.scale), c.extent) << c.name;
}

TEST(PathFrames, PrepareTrail) {
    PathFixture f = MakePathFixture();
    auto ring = std::make_unique<render::TrailRing>();
    *ring = render::TrailRing{};
    // A full ring whose oldest point is at the head, each sample resting at the same body-frame spot.
    ring->count = render::kTrailCapacity;
    // With the ring full, slot 17 is the oldest and slot 16, just before it, the newest, so the
    // trail runs across the end of the array.
    ring->head = 17;
    for (int32_t i = 0; i < render::kTrailCapacity; ++i) ring->samples[i] = f.sample;
    ring->samples[5].rotatingPosition = {4, 5, 6.01};  // 1 cm off: still no extent
    ring->liveSample = f.sample;
    ring->hasLivePoint = true;

    // The samples all coincide in this frame too, yet the trail stays drawable: lack of extent
    // hides a trail in the body-fixed frame, not here.
    PrepareTrail(*ring, f.scene, PathFrame_Centred, 1.0);
    EXPECT_TRUE(ring->drawable);
    EXPECT_DOUBLE_EQ(ring->points[17][0], 101.0);
    EXPECT_DOUBLE_EQ(ring->points[16][1], 2.0);
    EXPECT_DOUBLE_EQ(ring->livePoint[2], 3.0);

    PrepareTrail(*ring, f.scene, PathFrame_BodyFixed, 1.0);
    EXPECT_FALSE(ring->drawable) << "a body resting in the reference's frame shows no trail there";
    EXPECT_NEAR(ring->points[0][0], 106.0, 1e-12);
    EXPECT_NEAR(ring->livePoint[2], -4.0, 1e-12);

    // One differing sample in the newest slot is enough, so the extent check has to reach every
    // slot of a full ring.
    ring->samples[16].rotatingPosition = {4, 5, 7};  // the newest point moved a metre
    PrepareTrail(*ring, f.scene, PathFrame_BodyFixed, 1.0);
    EXPECT_TRUE(ring->drawable);

    ring->count = 1;
    // In a ring not yet full the head is the next slot to write, so the single sample is in slot
    // 0. Its point is still converted although the trail is not drawn.
    ring->head = 1;
    PrepareTrail(*ring, f.scene, PathFrame_World, 1.0);
    EXPECT_FALSE(ring->drawable) << "one point is not a trail";
    EXPECT_DOUBLE_EQ(ring->points[0][2], 30.0);
}

TEST(PathFrames, PreparePredictedPath) {
    PathFixture f = MakePathFixture();
    auto path = std::make_unique<render::PredictionView>();
    *path = render::PredictionView{};
    path->count = 3;
    for (int32_t i = 0; i < 3; ++i) path->samples[i] = f.sample;
    // Only the third sample differs, so a count of 2 leaves a path at rest and a count of 3 one
    // that moves by a metre.
    path->samples[2].relativePosition = {1, 2, 4};  // a metre on, in both reference frames
    path->samples[2].rotatingPosition = {4, 5, 7};
    struct Case { const char* name; int32_t count; int32_t frame; bool hasPath; Vec3 last; };
    const Case kCases[] = {
        {"world frame keeps where it was", 3, PathFrame_World, true, {10, 20, 30}},
        {"centred on the reference", 3, PathFrame_Centred, true, {101, 2, 4}},
        {"fixed to the turning reference", 3, PathFrame_BodyFixed, true, {107, 5, -4}},
        {"no extent in the body-fixed frame hides it", 2, PathFrame_BodyFixed, false, {106, 5, -4}},
        {"one point is not a path", 1, PathFrame_World, false, {10, 20, 30}},
    };
    for (const Case& c : kCases) {
        path->count = c.count;
        // The call clears this flag in place when the path should be hidden, so it is set again
        // for each row; otherwise one hidden path would carry over to the next.
        path->hasPath = true;
        PreparePredictedPath(*path, f.scene, c.frame, 1.0);
        EXPECT_EQ(path->hasPath, c.hasPath) << c.name;
        // The last point is checked for hidden paths as well: positions are filled in whether or
        // not the path is shown.
        const Vec3 last = path->positions[c.count - 1];
        EXPECT_NEAR(last.x, c.last.x, 1e-12) << c.name;
        EXPECT_NEAR(last.y, c.last.y, 1e-12) << c.name;
        EXPECT_NEAR(last.z, c.last.z, 1e-12) << c.name;
    }
}

}  // namespace
