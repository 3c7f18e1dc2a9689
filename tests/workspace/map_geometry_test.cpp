// Ground-track and trajectory map geometry: projection, the track-segment rule, the night shade
// against the Sun's elevation worked out independently, map fitting and the plane projection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <memory>
#include <vector>

#include "workspace/overlays/orbit_overlays.h"
#include "workspace/overlays/view_labels.h"
#include "workspace/windows/map_geometry.h"

namespace tavrin::workspace {
namespace {

TEST(GroundTrackMap, EquirectangularCorners) {
    struct Case { const char* name; float lat, lon, x, y; };
    const Case cases[] = {
        {"north-west corner", 90, -180, 10, 20}, {"south-east corner", -90, 180, 370, 200},
        {"origin in the middle", 0, 0, 190, 110}, {"30 N 90 E", 30, 90, 280, 80},
    };
    for (const Case& c : cases) {
        const ImVec2 p = EquirectangularPoint(c.lat, c.lon, {10, 20}, {360, 180});
        EXPECT_FLOAT_EQ(p.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.name;
    }
}

TEST(GroundTrackMap, TrackSegmentRule) {
    struct Case { const char* name; int index; float from, to; bool dashed, drawn; };
    const Case cases[] = {
        {"ordinary step", 1, 10, 12, false, true},
        {"crossing +180 to -180", 5, 179, -179, false, false},
        {"crossing -180 to +180", 5, -179.5f, 179.5f, false, false},
        {"exactly 180 apart is still drawn", 1, -90, 90, false, true},
        {"dashed first segment", 1, 0, 1, true, true},
        {"dashed i=2 off", 2, 0, 1, true, false},
        {"dashed i=3 off", 3, 0, 1, true, false},
        {"dashed i=4 on", 4, 0, 1, true, true},
        {"dashed i=5 on", 5, 0, 1, true, true},
        {"dashed i=6 off", 6, 0, 1, true, false},
        {"dashed across the edge", 4, 170, -170, true, false},
        {"no segment before the first point", 0, 0, 0, false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(TrackSegmentDrawn(c.index, c.from, c.to, c.dashed), c.drawn) << c.name;
}

// Sun elevation (degrees) at a point, from the spherical law of cosines.
double SunElevation(double latitude, double longitude, double subLatitude, double subLongitude) {
    const double r = M_PI / 180.0;
    const double s = std::sin(latitude * r) * std::sin(subLatitude * r) +
                     std::cos(latitude * r) * std::cos(subLatitude * r) * std::cos((longitude - subLongitude) * r);
    return std::asin(std::clamp(s, -1.0, 1.0)) / r;
}

TEST(GroundTrackMap, NightShadeCoversTheDarkSide) {
    // Map of 360 x 180 pixels at the origin: one pixel per degree.
    struct Case { const char* name; float subLat, subLon; };
    const Case cases[] = {{"June solstice", 23.44f, -75}, {"December solstice", -23.44f, 120},
                          {"equinox", 0, 10}, {"high northern sun", 60, 179}};
    for (const Case& c : cases) {
        int checked = 0;
        for (int strip = 0; strip < kNightShadeStrips; ++strip) {
            const NightShadeStrip s = MakeNightShadeStrip(strip, {0, 0}, {360, 180}, c.subLat, c.subLon);
            EXPECT_FLOAT_EQ(s.x0, std::floor(strip * 3.0f)) << c.name;
            EXPECT_FLOAT_EQ(s.x1, std::floor((strip + 1) * 3.0f)) << c.name;
            const double longitude = (strip + 0.5) * 3.0 - 180.0;
            for (double latitude = -89.5; latitude < 90.0; latitude += 1.0) {
                const double y = 90.0 - latitude;
                const double elevation = SunElevation(latitude, longitude, c.subLat, c.subLon);
                if (std::fabs(elevation) < 0.6) continue;  // within a pixel of the boundary
                const bool shaded = y > s.yTop && y < s.yBottom;
                EXPECT_EQ(shaded, elevation < 0) << c.name << " strip " << strip << " lat " << latitude;
                ++checked;
            }
        }
        EXPECT_GT(checked, 20000) << c.name;
    }
}

// The latitude where the Sun stands on the horizon at one longitude, found by bisection on the
// elevation alone: the reference the shade's slanted edges are checked against.
double HorizonLatitude(double longitude, double subLatitude, double subLongitude) {
    double low = -90.0, high = 90.0;
    const double lowElevation = SunElevation(low, longitude, subLatitude, subLongitude);
    for (int i = 0; i < 60; ++i) {
        const double middle = 0.5 * (low + high);
        const bool sameSide = (SunElevation(middle, longitude, subLatitude, subLongitude) < 0) == (lowElevation < 0);
        (sameSide ? low : high) = middle;
    }
    return 0.5 * (low + high);
}

TEST(GroundTrackMap, NightShadeEdgeFollowsTheTerminatorAcrossEachStrip) {
    // Where the terminator is steep (some 90 degrees from the point under the Sun) a strip shaded
    // at its middle's latitude alone left steps of tens of pixels between neighbours: a staircase
    // over Africa and a lit block on Greenland's ice. The edge now meets the true boundary at both
    // sides of every strip, and neighbouring strips share their side's value.
    struct Case { const char* name; float subLat, subLon; };
    const Case cases[] = {{"December, Sun over the Andes", -23.0f, -75.0f}, {"June solstice", 23.44f, -75.0f},
                          {"low southern sun", -3.0f, 20.0f}, {"high northern sun", 60.0f, 179.0f}};
    for (const Case& c : cases) {
        float previousRight = -1.0f;
        float largestStep = 0.0f;
        for (int strip = 0; strip < kNightShadeStrips; ++strip) {
            const NightShadeStrip s = MakeNightShadeStrip(strip, {0, 0}, {360, 180}, c.subLat, c.subLon);
            EXPECT_EQ(s.shadeBelowEdge, c.subLat >= 0) << c.name;
            const double sides[2] = {strip * 3.0 - 180.0, (strip + 1) * 3.0 - 180.0};
            const float edges[2] = {s.edgeLeft, s.edgeRight};
            for (int k = 0; k < 2; ++k) {
                const double expected = 90.0 - HorizonLatitude(sides[k], c.subLat, c.subLon);
                EXPECT_NEAR(edges[k], expected, 0.05) << c.name << " strip " << strip << " side " << k;
            }
            if (strip > 0) {
                EXPECT_FLOAT_EQ(s.edgeLeft, previousRight) << c.name << " strip " << strip;
            }
            largestStep = std::max(largestStep, std::fabs(s.edgeRight - s.edgeLeft));
            previousRight = s.edgeRight;
        }
        EXPECT_GT(largestStep, 0.0f) << c.name;
    }
}

TEST(GroundTrackMap, EquinoxShadeIsAVerticalBoundary) {
    for (int strip = 0; strip < kNightShadeStrips; ++strip) {
        const NightShadeStrip s = MakeNightShadeStrip(strip, {0, 0}, {360, 180}, 0, 0);
        const float longitude = (strip + 0.5f) * 3.0f - 180.0f;
        if (std::fabs(longitude) < 90.0f) {
            EXPECT_LE(s.yBottom - s.yTop, 0.0f) << strip;
            EXPECT_FLOAT_EQ(s.edgeLeft, 180.0f) << strip;  // no slanted edge into a clear strip
            EXPECT_FLOAT_EQ(s.edgeRight, 180.0f) << strip;
        } else {
            EXPECT_FLOAT_EQ(s.edgeLeft, 0.0f) << strip;
            EXPECT_FLOAT_EQ(s.edgeRight, 0.0f) << strip;
            EXPECT_FLOAT_EQ(s.yTop, 0.0f) << strip;
            EXPECT_FLOAT_EQ(s.yBottom, 180.0f) << strip;
        }
    }
}

TEST(GroundTrackMap, MapBoxFitsTwoToOne) {
    struct Case { const char* name; float w, h, left, width, height; };
    const Case cases[] = {
        {"wide window: height bound", 1000, 326, 200, 600, 300},
        {"tall window: width bound", 400, 900, 0, 400, 200},
        {"narrow window keeps 120 x 60", 80, 500, 0, 120, 60},
        {"flat window keeps 120 x 60", 800, 40, 340, 120, 60},
    };
    for (const Case& c : cases) {
        const GroundTrackMapBox box = FitGroundTrackMap(c.w, c.h);
        EXPECT_FLOAT_EQ(box.leftOffset, c.left) << c.name;
        EXPECT_FLOAT_EQ(box.width, c.width) << c.name;
        EXPECT_FLOAT_EQ(box.height, c.height) << c.name;
    }
}

// A name of 100 x 14 pixels beside a mark of radius 9 on a map of 400 x 200 at the origin: 3 pixels
// between the ring and the text, 2 inside the map's edge, 2 of air around a box to keep clear of.
TEST(GroundTrackMap, CraftNamePlaces) {
    struct Case {
        const char* name;
        ImVec2 marker;
        std::vector<ScreenBox> keepOut;
        MapLabelPlace place;
    };
    const Case cases[] = {
        {"room on the right", {100, 100}, {}, {112, 212, 93, false, true}},
        {"by the right edge: left of the mark", {350, 100}, {}, {238, 338, 93, false, true}},
        {"the plate on the right: left of the mark", {200, 150}, {{215, 140, 300, 198}}, {88, 188, 143, false, true}},
        {"the Sun on the right, the left edge near: above", {100, 100}, {{116, 90, 136, 110}}, {50, 150, 74, false, true}},
        {"by the top edge: held inside the map", {200, 3}, {}, {212, 312, 2, false, true}},
        {"top right corner, the Sun left and below: cut to the room left of the mark", {390, 5}, {{330, 5, 350, 25}},
         {352, 378, 2, true, false}},
        {"hemmed in on the left: cut to the room on the right", {330, 100},
         {{200, 60, 316, 140}, {300, 60, 400, 85}, {300, 115, 400, 140}}, {342, 398, 93, false, false}},
    };
    for (const Case& c : cases) {
        const MapLabelPlace got = PlaceMapLabel(c.marker, 9.0f, 100.0f, 14.0f, {0, 0}, {400, 200}, c.keepOut.data(),
                                                static_cast<int32_t>(c.keepOut.size()));
        EXPECT_FLOAT_EQ(got.left, c.place.left) << c.name;
        EXPECT_FLOAT_EQ(got.right, c.place.right) << c.name;
        EXPECT_FLOAT_EQ(got.y, c.place.y) << c.name;
        EXPECT_EQ(got.alignRight, c.place.alignRight) << c.name;
        EXPECT_EQ(got.whole, c.place.whole) << c.name;
    }
}

TEST(GroundTrackMap, PositionLine) {
    struct Case { float lat, lon, alt; const char* text; };
    const Case cases[] = {
        {51.5f, -0.12f, 408.4f, "LAT 51.50\xC2\xB0 N    LON 0.12\xC2\xB0 W    ALT 408 km"},
        {-33.87f, 151.21f, 35786, "LAT 33.87\xC2\xB0 S    LON 151.21\xC2\xB0 E    ALT 35786 km"},
        {0, 0, 0, "LAT 0.00\xC2\xB0 N    LON 0.00\xC2\xB0 E    ALT 0 km"},
    };
    for (const Case& c : cases) {
        char text[96];
        FormatGroundTrackPosition(c.lat, c.lon, c.alt, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(TrajectoryMap, PlanesAndNames) {
    const engine::core::Vec3 p{1, 2, 3};
    struct Case { int plane; const char* name; float u, v; };
    const Case cases[] = {{0, "XZ", 1, 3}, {1, "XY", 1, 2}, {2, "YZ", 3, 2}, {7, "XZ", 1, 3}, {-1, "XZ", 1, 3}};
    for (const Case& c : cases) {
        float u = 0, v = 0;
        PlaneCoordinates(c.plane, p, u, v);
        EXPECT_STREQ(PlaneName(c.plane), c.name) << c.plane;
        EXPECT_EQ(u, c.u) << c.plane;
        EXPECT_EQ(v, c.v) << c.plane;
    }
}

TEST(TrajectoryMap, ZoomStopsAtItsLimits) {
    struct Case { const char* name; double zoom; float notches; double expected; };
    const Case cases[] = {
        {"one notch in", 1.0, 1, 1.18}, {"two notches out", 1.0, -2, 1.0 / (1.18 * 1.18)},
        {"stops at 0.05", 0.06, -5, 0.05}, {"stops at 40960", 40000, 3, 40960}, {"NaN resets", NAN, 0, 1.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(ZoomByWheel(c.zoom, c.notches), c.expected, 1e-12) << c.name;
}

TEST(TrajectoryMap, ColourPackingIsLimited) {
    const double over[3] = {2.0, -1.0, 0.5};
    const ImU32 packed = OverlayColourToU32(over, 1.5f);
    EXPECT_EQ(packed & 0xFF, 255u);               // red limited to 1
    EXPECT_EQ((packed >> 8) & 0xFF, 0u);          // green limited to 0
    EXPECT_EQ((packed >> 16) & 0xFF, 128u);       // blue 0.5
    EXPECT_EQ((packed >> 24) & 0xFF, 255u);       // alpha limited to 1
}

std::unique_ptr<OrbitOverlaySet> MakeSet(std::initializer_list<engine::core::Vec3> positions) {
    auto set = std::make_unique<OrbitOverlaySet>();
    ResetOrbitOverlaySet(*set);
    for (const engine::core::Vec3& p : positions) {
        OrbitOverlay& entry = set->entries[set->count];
        entry.object = 100 + static_cast<uint64_t>(set->count);
        entry.position = p;
        set->count += 1;
    }
    return set;
}

TEST(TrajectoryMap, CentreFollowsTheSelection) {
    auto set = MakeSet({{0, 0, 0}, {5, 0, 0}, {0, 0, 7}});
    EXPECT_EQ(TrajectoryMapCentreEntry(*set, 101), 1);
    EXPECT_EQ(TrajectoryMapCentreEntry(*set, 999), 0);
    set->count = 0;
    EXPECT_EQ(TrajectoryMapCentreEntry(*set, 101), -1);
}

TEST(TrajectoryMap, ScaleAndPlacement) {
    // Canvas 400 x 300 at (10, 20): half-size scale is 300 * 0.45 = 135 pixels per radius.
    struct Case { const char* name; int centre; int plane; double zoom; double radius; };
    const Case cases[] = {
        {"all at the centre: radius 1", -2, 0, 1.0, 1.0},
        {"farthest marker 10 units out in XZ", 0, 0, 1.0, 10.0},
        {"the same from the far body: 10 back", 1, 0, 2.0, 10.0},
        {"XY plane: x 6 beats y 4", 0, 1, 1.0, 6.0},
    };
    for (const Case& c : cases) {
        auto set = c.centre == -2 ? MakeSet({{3, 3, 3}, {3, 3, 3}}) : MakeSet({{0, 0, 0}, {6, 0, 8}, {0, 4, 0}});
        const int centre = c.centre == -2 ? 0 : c.centre;
        const TrajectoryMapFrame f = MakeTrajectoryMapFrame(*set, centre, c.plane, c.zoom, 0, 0, {10, 20}, {400, 300});
        EXPECT_DOUBLE_EQ(f.radius, c.radius) << c.name;
        EXPECT_DOUBLE_EQ(f.scale, c.zoom * 135.0 / c.radius) << c.name;
        const ImVec2 centrePoint = TrajectoryMapPoint(f, f.centreU, f.centreV);
        EXPECT_FLOAT_EQ(centrePoint.x, 210) << c.name;
        EXPECT_FLOAT_EQ(centrePoint.y, 170) << c.name;
    }
    // Up on the screen is +v; pan moves everything.
    auto set = MakeSet({{0, 0, 0}, {0, 0, 10}});
    const TrajectoryMapFrame f = MakeTrajectoryMapFrame(*set, 0, 0, 1.0, 5, -7, {0, 0}, {400, 300});
    const ImVec2 p = TrajectoryMapPoint(f, 0, 10);
    EXPECT_FLOAT_EQ(p.x, 205);
    EXPECT_FLOAT_EQ(p.y, 150 - 135 - 7);
}

TEST(TrajectoryMap, FitFramesTheCraftAndTheBodiesNearItNotTheSun) {
    // Kilometre world units. A craft 600 km up with its orbit, the Earth, the Moon and the Sun.
    const double kOrbit = 6971.0;
    auto set = MakeSet({{kOrbit, 0, 0}, {0, 0, 0}, {0, 0, 384400.0}, {1.496e8, 0, 0}});
    OrbitOverlay& craft = set->entries[0];
    for (int32_t j = 0; j < 64; ++j) {
        const double angle = j * 2.0 * 3.141592653589793 / 64.0;
        craft.path[j] = {kOrbit * std::cos(angle), 0, kOrbit * std::sin(angle)};
    }
    craft.pathCount = 64;
    craft.pathValid = true;
    // Centred on the craft: the far side of its orbit, 2 x 6971 km away, is the view's reach.
    const TrajectoryMapFrame onCraft = MakeTrajectoryMapFrame(*set, 0, 0, 1.0, 0, 0, {0, 0}, {400, 400});
    EXPECT_NEAR(onCraft.radius, 2.0 * kOrbit, 1.0);
    // Centred on the Earth: the craft and its orbit; the Moon and the Sun stay out.
    EXPECT_NEAR(MakeTrajectoryMapFrame(*set, 1, 0, 1.0, 0, 0, {0, 0}, {400, 400}).radius, kOrbit, 1.0);
    // A path that reaches the Moon brings it in.
    craft.path[63] = {0, 0, 384000.0};
    EXPECT_NEAR(MakeTrajectoryMapFrame(*set, 0, 0, 1.0, 0, 0, {0, 0}, {400, 400}).radius,
                std::hypot(kOrbit, 384400.0), 1.0);
    // Centred on the Sun the Earth's neighbourhood is all near by comparison: its far edge, the
    // craft's orbit on the far side, sets the view.
    EXPECT_NEAR(MakeTrajectoryMapFrame(*set, 3, 0, 1.0, 0, 0, {0, 0}, {400, 400}).radius, 1.496e8 + kOrbit, 1e3);
}

TEST(TrajectoryMap, PathPointsWidenTheView) {
    auto set = MakeSet({{0, 0, 0}});
    OrbitOverlay& e = set->entries[0];
    e.path[0] = {0, 0, 0};
    e.path[1] = {0, 0, -20};
    e.pathCount = 2;
    e.pathValid = true;
    EXPECT_DOUBLE_EQ(MakeTrajectoryMapFrame(*set, 0, 0, 1, 0, 0, {0, 0}, {100, 100}).radius, 20.0);
    e.pathValid = false;  // an invalid path does not count
    EXPECT_DOUBLE_EQ(MakeTrajectoryMapFrame(*set, 0, 0, 1, 0, 0, {0, 0}, {100, 100}).radius, 1.0);
}

}  // namespace
}  // namespace tavrin::workspace
