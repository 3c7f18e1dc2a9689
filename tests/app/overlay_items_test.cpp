// The 3D view's screen items on a hand-built scene seen through a known perspective: the eye at
// the origin looking down -z, 90 degrees across, into an 800 x 600 viewport at (100, 50).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/overlay_items.h"
#include "engine/core/text_field.h"
#include "tests/app/perspective_view.h"

using namespace tavrin;
using namespace tavrin::app;
using tavrin::app::testing::PerspectiveView;
using engine::core::Vec3;
using engine::scene::SceneBody;

namespace {

SceneBody Body(uint64_t id, const char* name, Vec3 position, bool vehicle) {
    SceneBody body = engine::scene::MakeSceneBody(id);
    engine::core::CopyTextField(body.name, sizeof body.name, name);
    body.position = position;
    body.hasVisual = true;
    body.physicsLinked = vehicle;
    body.gravitating = !vehicle;
    return body;
}

struct Fixture {
    engine::scene::SimulationScene scene;
    render::RenderScene* renderScene = new render::RenderScene{};
    EventRing events{};
    ~Fixture() { delete renderScene; }

    Fixture() {
        scene.world.settings.gravitationalConstant = 1.0;
        SceneBody earth = Body(1, "Earth", {0, 0, -20}, false);
        earth.mass = 16.0;
        scene.bodies.push_back(earth);
        scene.bodies.push_back(Body(2, "Craft", {0, 0, -10}, true));
        scene.bodies.push_back(Body(3, "Undrawn", {1, 1, -10}, true));   // no body view this frame
        scene.bodies.push_back(Body(4, "Second", {5, 5, -10}, true));
        SceneBody moon = Body(5, "Moon", {4, 0, -20}, false);           // circular rails around the Earth
        moon.onRails = true;
        moon.railsParentId = 1;
        moon.velocity = {0, 1, 0};
        scene.bodies.push_back(moon);
        SceneBody comet = Body(6, "Comet", {-4, 0, -20}, false);        // faster than escape: no outline
        comet.onRails = true;
        comet.ephemerisRails = true;
        comet.railsParentId = 1;
        comet.velocity = {0, 3, 0};
        scene.bodies.push_back(comet);
        const struct { uint64_t id; float radius; } kViews[] = {{1, 2.0f}, {2, 0.1f}, {4, 0.1f}, {5, 1.0f}, {6, 0.5f}};
        for (const auto& v : kViews) {
            render::BodyView& view = renderScene->bodies[renderScene->bodyCount++];
            const SceneBody* body = engine::scene::FindSceneBody(scene, v.id);
            view.id = v.id;
            view.position[0] = body->position.x, view.position[1] = body->position.y, view.position[2] = body->position.z;
            view.radius = v.radius;
            view.visible = true;
        }
    }

    void PushEvent(uint64_t bodyId, Vec3 at) {
        engine::predict::PathSample sample{};
        sample.position = at;
        app::PushEvent(events, bodyId, sample);
    }
};

const ScreenViewport kViewport{100.0f, 50.0f, 800.0f, 600.0f};

TEST(OverlayItems, LabelsMarkersAndOutlines) {
    Fixture f;
    f.PushEvent(2, {0, 0, -10});     // the first vehicle: its colour
    f.PushEvent(1, {0, 0, -20});     // not a vehicle: no marker
    f.PushEvent(3, {2, -2, -10});    // third drawn vehicle counted, second colour
    f.PushEvent(2, {0, 0, 10});      // behind the eye
    workspace::ViewOverlayItems items{};
    BuildOverlayItems(f.scene, *f.renderScene, PerspectiveView(), f.events, 0, kViewport, items);
    ASSERT_TRUE(items.valid);
    EXPECT_EQ(items.viewWidth, 800.0f);

    // Vehicles up and to the right of their point; bodies below and right, clear of their disc
    // (radius 0.7 x focal 1 x half height 300 / w, plus 10).
    struct Label { const char* text; float x, y; double red; bool emphasised; };
    const Label kLabels[] = {
        {"Earth", 531.0f, 385.0f, 0.62, false},
        {"Craft", 510.0f, 340.0f, 1.0, true},
        {"Second", 710.0f, 190.0f, 0.98, true},   // the third vehicle's colour: the undrawn one counted
        {"Moon", 600.5f, 374.5f, 0.62, false},
        {"Comet", 435.25f, 369.25f, 0.62, false},
    };
    ASSERT_EQ(items.labelCount, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(items.labels[i].text, kLabels[i].text);
        EXPECT_NEAR(items.labels[i].x, kLabels[i].x, 1e-3f) << kLabels[i].text;
        EXPECT_NEAR(items.labels[i].y, kLabels[i].y, 1e-3f) << kLabels[i].text;
        EXPECT_DOUBLE_EQ(items.labels[i].color[0], kLabels[i].red) << kLabels[i].text;
        EXPECT_EQ(items.labels[i].emphasised, kLabels[i].emphasised) << kLabels[i].text;
    }

    ASSERT_EQ(items.markerCount, 2);
    EXPECT_NEAR(items.markers[0].x, 500.0f, 1e-3f);
    EXPECT_NEAR(items.markers[0].y, 350.0f, 1e-3f);
    EXPECT_DOUBLE_EQ(items.markers[0].color[0], 1.0);
    EXPECT_DOUBLE_EQ(items.markers[1].color[0], 0.36);
    EXPECT_NEAR(items.markers[1].x, 580.0f, 1e-3f);

    // The Moon's circle of radius 4 around the Earth, starting at the Moon, turning towards +y.
    ASSERT_EQ(items.ringCount, 1);
    const workspace::ViewRing& ring = items.rings[0];
    ASSERT_EQ(ring.pointCount, 160);
    EXPECT_NEAR(ring.x[0], 580.0f, 1e-3f);
    EXPECT_NEAR(ring.y[0], 350.0f, 1e-3f);
    EXPECT_NEAR(ring.x[40], 500.0f, 1e-2f);
    EXPECT_NEAR(ring.y[40], 290.0f, 1e-2f);
    EXPECT_TRUE(ring.visible[80]);
    EXPECT_DOUBLE_EQ(ring.color[1], 0.62);
}

TEST(OverlayItems, NoLabelForABodyBehindAPlanet) {
    // A craft on the far side of its orbit, seen through the Earth, once had its label over the
    // Earth's face, far from its trail and path, which go behind the limb.
    Fixture f;
    f.scene.bodies.push_back(Body(7, "Behind", {0.5, 0, -30}, true));
    f.scene.bodies.push_back(Body(8, "Beside", {4, 0, -30}, true));  // past the limb: seen
    for (uint64_t id : {7u, 8u}) {
        render::BodyView& view = f.renderScene->bodies[f.renderScene->bodyCount++];
        const SceneBody* body = engine::scene::FindSceneBody(f.scene, id);
        view.id = id;
        view.position[0] = body->position.x, view.position[1] = body->position.y, view.position[2] = body->position.z;
        view.radius = 0.1f;
        view.visible = true;
    }
    workspace::ViewOverlayItems items{};
    BuildOverlayItems(f.scene, *f.renderScene, PerspectiveView(), f.events, 0, kViewport, items);
    bool behind = false, beside = false;
    for (int i = 0; i < items.labelCount; ++i) {
        behind = behind || std::strcmp(items.labels[i].text, "Behind") == 0;
        beside = beside || std::strcmp(items.labels[i].text, "Beside") == 0;
    }
    EXPECT_FALSE(behind);
    EXPECT_TRUE(beside);
    EXPECT_EQ(items.labelCount, 6);

    // From between the Earth and the craft, looking away from the Earth: the label is there again.
    BuildOverlayItems(f.scene, *f.renderScene, PerspectiveView({0.5, 0, -25}), f.events, 0, kViewport, items);
    bool seen = false;
    for (int i = 0; i < items.labelCount; ++i) seen = seen || std::strcmp(items.labels[i].text, "Behind") == 0;
    EXPECT_TRUE(seen);
}

TEST(OverlayItems, EmptyViewportAndFullEventRing) {
    Fixture f;
    workspace::ViewOverlayItems items{};
    BuildOverlayItems(f.scene, *f.renderScene, PerspectiveView(), f.events, 0, {0, 0, 0, 600}, items);
    EXPECT_FALSE(items.valid);
    EXPECT_EQ(items.labelCount + items.markerCount + items.ringCount, 0);

    // Fifty events: the ring keeps the last 48, read oldest first from its head.
    for (int i = 0; i < 50; ++i) f.PushEvent(2, {0.01 * i, 0, -10});
    BuildOverlayItems(f.scene, *f.renderScene, PerspectiveView(), f.events, 0, kViewport, items);
    ASSERT_EQ(items.markerCount, 48);
    EXPECT_NEAR(items.markers[0].x, 500.0f + 0.02f * 40.0f, 1e-3f);
    EXPECT_NEAR(items.markers[47].x, 500.0f + 0.49f * 40.0f, 1e-3f);
}

}  // namespace
