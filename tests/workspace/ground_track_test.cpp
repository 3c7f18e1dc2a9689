/*
 * Checks how a craft's present position, flown trail and predicted path become latitudes and
 * longitudes over the body it flies about. The tests of the whole track build a scene, add bodies
 * and a craft, and run ComputeGroundTrack on a track whose bytes start at zero. The order of
 * adding matters, because a craft's trail ring is found by how many drawn bodies come before it.
 * Path samples hold an offset from the central body they name, and those that name another body
 * are dropped. The present point, when there is one, ends the flown list.
 */
#include "workspace/overlays/ground_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "engine/core/vec3.h"
#include "tests/workspace/overlays_fixture.h"

namespace tavrin::workspace {
namespace {

using namespace testing;
using engine::core::Vec3;

// Longitudes either side of the antimeridian are the same place: compare them modulo 360.
double LongitudeGap(double a, double b) {
    // For 179.9999 and -179.9999 the plain difference is 359.9998; being over 180 it is taken the
    // short way round, which gives 0.0002.
    const double gap = std::fmod(std::fabs(a - b), 360.0);
    return gap > 180.0 ? 360.0 - gap : gap;
}

// Clears every byte after construction, so counts, flags and strings start at zero and a value
// seen later was written by the code under test. This relies on GroundTrack holding plain data: a
// member that owns memory would be broken by the memset.
std::unique_ptr<GroundTrack> FreshTrack() {
    auto track = std::make_unique<GroundTrack>();
    std::memset(static_cast<void*>(track.get()), 0, sizeof *track);
    return track;
}

// Zeroed in the same way, so hasPath is false and count is 0 until a test sets them. The same rule
// about plain data applies.
std::unique_ptr<engine::predict::TrajectoryPrediction> FreshPrediction() {
    auto prediction = std::make_unique<engine::predict::TrajectoryPrediction>();
    std::memset(static_cast<void*>(prediction.get()), 0, sizeof *prediction);
    return prediction;
}

TEST(GroundTrackLatitudeLongitude, CardinalDirectionsWorkedByHand) {
    // Longitude 0 lies along -X of the body frame and grows towards +Z (east); latitude towards +Y.
    struct Case { const char* name; Vec3 v; double latitude, longitude; };
    // With these axes latitude is the angle whose sine is y / |v|, and longitude is atan2(z, -x).
    // The vectors have different lengths because only direction counts. The last case is about
    // (-0.612, -0.5, 0.612): a sine of -0.5 gives 30 south, and equal -x and z give 45 east.
    const Case kCases[] = {
        {"prime meridian", {-7000, 0, 0}, 0, 0},
        {"ninety east", {0, 0, 7000}, 0, 90},
        {"ninety west", {0, 0, -7000}, 0, -90},
        {"antimeridian", {7000, 0, 0}, 0, 180},
        {"forty-five north on the meridian", {-1, 1, 0}, 45, 0},
        {"thirty south at forty-five east", {-std::cos(std::numbers::pi / 6) * std::cos(std::numbers::pi / 4),
                                             -0.5, std::cos(std::numbers::pi / 6) * std::sin(std::numbers::pi / 4)},
         -30, 45},
    };
    for (const Case& c : kCases) {
        // 99 is no case's answer, so an output that was left unwritten fails the comparison.
        float latitude = 99, longitude = 99;
        ASSERT_TRUE(LatitudeLongitudeOf(c.v, latitude, longitude)) << c.name;
        EXPECT_NEAR(latitude, c.latitude, 1e-4) << c.name;
        EXPECT_NEAR(longitude, c.longitude, 1e-4) << c.name;
    }
    float latitude = 0, longitude = 0;
    // Longitude has no meaning at a pole, so only the latitude is compared.
    ASSERT_TRUE(LatitudeLongitudeOf({0, 3, 0}, latitude, longitude));
    EXPECT_NEAR(latitude, 90.0, 1e-5) << "north pole";
    EXPECT_FALSE(LatitudeLongitudeOf({0, 0, 0}, latitude, longitude)) << "zero vector gives no point";
}

TEST(GroundTrackPresentPoint, EquatorialAndPolarOrbitsWorkedByHand) {
    // The planet stands away from the origin and is turned a quarter turn about +Y, so the track
    // must subtract its position and undo its rotation: body +X points along world -Z.
    const Vec3 centre = {1000.0, -200.0, 50.0};
    const double r = 7000.0;
    struct Case { const char* name; double spin; Vec3 offset; double latitude, longitude; };
    const double s30 = std::sin(std::numbers::pi / 6), c30 = std::cos(std::numbers::pi / 6);
    // In the quarter-turn cases the rotation has to be undone: world -Z goes back to body +X,
    // which is longitude 180, and world -X goes back to body -Z, which is 90 west. Applying the
    // turn instead of its inverse would swap the sides, giving 0 and 90 east.
    const Case kCases[] = {
        {"equatorial, unturned, prime meridian", 0.0, {-r, 0, 0}, 0, 0},
        {"equatorial, unturned, ninety east", 0.0, {0, 0, r}, 0, 90},
        {"equatorial, quarter turn, world -Z is the antimeridian", std::numbers::pi / 2, {0, 0, -r}, 0, 180},
        {"equatorial, quarter turn, world -X is ninety west", std::numbers::pi / 2, {-r, 0, 0}, 0, -90},
        {"polar, over the north pole", std::numbers::pi / 2, {0, r, 0}, 90, 0},
        {"polar, thirty south on the meridian", 0.0, {-r * c30, -r * s30, 0}, -30, 0},
    };
    for (const Case& c : kCases) {
        // One scene unit is 1000 m here, so positions and the radius are in kilometres. The track
        // must apply that scale when it works out the altitude.
        SimulationScene scene = MakeEmptyScene(1000.0);
        SceneBody& planet = AddPlanet(scene, 1, "Earth", centre, 5.97e24, 6378.137);
        planet.orientation = SpinAboutY(c.spin);
        AddCraft(scene, 2, "Craft", centre + c.offset);
        // The argument is the number of body views, one for the planet and one for the craft. The
        // trails are left empty, so the flown list can hold nothing but the present point.
        auto render = MakeRenderScene(2);
        auto track = FreshTrack();
        ComputeGroundTrack(scene, 2, *render, nullptr, *track);
        ASSERT_TRUE(track->valid) << c.name;
        ASSERT_TRUE(track->positionValid) << c.name;
        EXPECT_EQ(track->body, 1u);
        EXPECT_STREQ(track->bodyName, "Earth");
        EXPECT_STREQ(track->craftName, "Craft");
        // The polar case skips longitude, which rounding alone decides when x and z are close to
        // zero.
        if (std::fabs(c.latitude) < 89.0) {
            // The antimeridian may come out as 180 or -180, so a plain difference could be 360 for
            // a correct answer.
            EXPECT_LT(LongitudeGap(track->longitude, c.longitude), 1e-4) << c.name;
        }
        EXPECT_NEAR(track->latitude, c.latitude, 1e-4) << c.name;
        // 7000 - 6378.137 = 621.863 units above the surface; times 1000 m per unit and divided by
        // 1000 m per km, that is 621.863 km.
        EXPECT_NEAR(track->altitude, (7000.0 - 6378.137) * 1000.0 / 1000.0, 1e-3) << c.name << ": km";
        EXPECT_EQ(track->flownCount, 1) << c.name << ": only the present point without a trail";
    }
}

// ISS element set propagated with the Python sgp4 package (2.27): TEME position (m) and GMST (rad)
// at 0, 20 and 47.5 minutes after epoch; geocentric latitude and longitude (deg) and the height
// above a sphere of 6378.137 km computed with numpy after turning TEME by -GMST about its Z axis.
struct Sgp4Point { double x, y, z, gmst, latitude, longitude, altitudeKm; };
// The first row, traced: the position stands at atan2(-993632, 4083902) = -13.67 degrees about Z.
// Less the GMST of 186.18 degrees that is -199.86, which wraps to 160.14 east. Its length is about
// 6720.19 km, so the height is 342.05 km.
const Sgp4Point kIssPoints[] = {
    {4083902.463520656, -993631.9996058096, 5243603.665370765, 3.2494915806279465, 51.285870291939545,
     160.14322406741587, 342.0522296036165},
    {2951866.373696372, 6023560.765943932, 516902.49707102485, 3.336996971542831, 4.406391188239328,
     -127.30316343206808, 349.7146318849269},
    {-4328359.192302253, 243157.52949224235, -5160134.918280338, 3.457316884789762, -49.96537599567657,
     -21.305034899510005, 361.35936520357615},
};

TEST(GroundTrackPresentPoint, InclinedOrbitMatchesSgp4AndNumpy) {
    // The Earth's body frame has Greenwich along -X; the scene turns it by GMST + pi about +Y.
    for (const Sgp4Point& p : kIssPoints) {
        SimulationScene scene = MakeEmptyScene(1000.0);
        SceneBody& earth = AddPlanet(scene, 1, "Earth", {0, 0, 0}, 5.97e24, 6378.137);
        // The half turn is needed because the meridian lies along body -X: at a GMST of 0 it
        // brings that axis round to world +X. Without it each longitude would be 180 degrees out.
        earth.orientation = SpinAboutY(p.gmst + std::numbers::pi);
        // The table is in metres and the scene in units of 1000 m, hence the division; the radius
        // above is already in those units.
        AddCraft(scene, 2, "ISS", engine::core::EquatorialToWorld({p.x, p.y, p.z}) / 1000.0);
        auto render = MakeRenderScene(2);
        auto track = FreshTrack();
        ComputeGroundTrack(scene, 2, *render, nullptr, *track);
        ASSERT_TRUE(track->positionValid);
        // 1e-4 degrees is about 11 m on the ground, and 1e-3 km is 1 m of height. No expected
        // longitude is near 180, so a plain comparison is enough.
        EXPECT_NEAR(track->latitude, p.latitude, 1e-4);
        EXPECT_NEAR(track->longitude, p.longitude, 1e-4);
        EXPECT_NEAR(track->altitude, p.altitudeKm, 1e-3);
    }
}

TEST(GroundTrackEdges, NoTrackCases) {
    struct Case { const char* name; uint64_t craft; };
    // The ids fail for different reasons: 1 is the planet itself, 77 matches nothing in the scene,
    // and 0 is no body's id here.
    const Case kCases[] = {{"craft is gravitating", 1}, {"id names no body", 77}, {"id zero", 0}};
    for (const Case& c : kCases) {
        SimulationScene scene = MakeEmptyScene();
        AddPlanet(scene, 1, "Earth", {0, 0, 0}, 5.97e24, 6378137.0);
        AddCraft(scene, 2, "Craft", {7e6, 0, 0});
        auto render = MakeRenderScene(2);
        auto track = FreshTrack();
        // Old results are planted so that a call which gives up early without clearing them is
        // caught. The craft id must still be recorded, even when there is no track.
        track->valid = true;
        track->flownCount = 5;
        track->predictedCount = 3;
        ComputeGroundTrack(scene, c.craft, *render, nullptr, *track);
        EXPECT_FALSE(track->valid) << c.name;
        EXPECT_EQ(track->flownCount, 0) << c.name;
        EXPECT_EQ(track->predictedCount, 0) << c.name;
        EXPECT_EQ(track->craft, c.craft) << c.name;
    }
    // A craft with no gravitating body anywhere has no central body.
    SimulationScene lonely = MakeEmptyScene();
    // The id is good this time and the craft exists, but there is nothing for it to fly about.
    AddCraft(lonely, 2, "Craft", {1, 2, 3});
    auto render = MakeRenderScene(1);
    auto track = FreshTrack();
    ComputeGroundTrack(lonely, 2, *render, nullptr, *track);
    EXPECT_FALSE(track->valid);
}

TEST(GroundTrackEdges, CraftAtTheCentreHasNoPosition) {
    SimulationScene scene = MakeEmptyScene();
    AddPlanet(scene, 1, "Earth", {5, 5, 5}, 5.97e24, 6378137.0);
    // The craft's offset from the planet is the zero vector, which has no latitude or longitude.
    // The track stays valid because the central body is known; positionValid alone reports the
    // missing point, and no present point is added to the flown list.
    AddCraft(scene, 2, "Craft", {5, 5, 5});
    auto render = MakeRenderScene(2);
    auto track = FreshTrack();
    ComputeGroundTrack(scene, 2, *render, nullptr, *track);
    EXPECT_TRUE(track->valid);
    EXPECT_FALSE(track->positionValid);
    EXPECT_EQ(track->flownCount, 0);
}

TEST(GroundTrackFlown, TrailSamplesOverTheChosenBodyOnly) {
    SimulationScene scene = MakeEmptyScene();
    AddPlanet(scene, 1, "Earth", {0, 0, 0}, 5.97e24, 6378137.0);
    AddPlanet(scene, 3, "Moon", {3.84e8, 0, 0}, 7.3e22, 1737000.0);
    AddCraft(scene, 2, "Craft", {-7e6, 0, 0});
    // Drawn order decides the ring: Earth 0, Moon 1, craft 2. That the craft's id is also 2 is
    // chance; in a scene without the Moon its ring is 1.
    auto render = MakeRenderScene(3);
    render::TrailRing& trail = render->trails[2];  // the craft is the third drawn body
    PushTrail(trail, MakePathSample(1, {0, 0, 7e6}));            // 90 east
    PushTrail(trail, MakePathSample(3, {-2e6, 0, 0}));           // over the Moon: left out
    PushTrail(trail, MakePathSample(0, {1, 1, 1}));              // no central body: left out
    PushTrail(trail, MakePathSample(1, {-7e6, 7e6, 0}));         // 45 north
    auto track = FreshTrack();
    ComputeGroundTrack(scene, 2, *render, nullptr, *track);
    ASSERT_TRUE(track->valid);
    EXPECT_EQ(track->body, 1u) << "the craft flies about the Earth";
    // Of four samples the two that name the Earth stay, in the order they were pushed, and the
    // present point makes three. The dropped ones leave no hole, so the 45 north sample moves up
    // to index 1.
    ASSERT_EQ(track->flownCount, 3);
    EXPECT_NEAR(track->flown[0].longitude, 90.0, 1e-4);
    EXPECT_NEAR(track->flown[1].latitude, 45.0, 1e-4);
    EXPECT_NEAR(track->flown[2].latitude, 0.0, 1e-4) << "present point last";
    EXPECT_NEAR(track->flown[2].longitude, 0.0, 1e-4);
}

// The track is drawn over the body whose sphere of influence holds the craft now (the Moon's reaches
// about 66,000 km), whatever the trail's newest sample, taken a few frames ago, names.
TEST(GroundTrackFlown, CentralBodyIsTheSphereThatHoldsTheCraftNow) {
    struct Case { const char* name; uint64_t newestCentral; };
    const Case kCases[] = {
        {"newest sample without a central body", 0},
        {"newest sample still over the Earth", 1},
    };
    for (const Case& c : kCases) {
        SimulationScene scene = MakeEmptyScene();
        AddPlanet(scene, 1, "Earth", {0, 0, 0}, 5.97e24, 6378137.0);
        AddPlanet(scene, 3, "Moon", {3.84e8, 0, 0}, 7.3e22, 1737000.0);
        // 2,000 km from the Moon's centre, well inside its 66,000 km sphere, although the Earth is
        // far heavier.
        AddCraft(scene, 2, "Craft", {3.84e8 - 2e6, 0, 0});
        auto render = MakeRenderScene(3);
        render::TrailRing& trail = render->trails[2];
        // One sample over the Earth, one over the Moon, and a newest one that names either nothing
        // or the Earth. With the Moon as centre only the middle one is kept, so flown[0] is its
        // offset (0, 0, 2e6), at 90 east.
        PushTrail(trail, MakePathSample(1, {0, 0, 7e6}));
        PushTrail(trail, MakePathSample(3, {0, 0, 2e6}));
        PushTrail(trail, MakePathSample(c.newestCentral, {1, 1, 1}));
        auto track = FreshTrack();
        ComputeGroundTrack(scene, 2, *render, nullptr, *track);
        EXPECT_EQ(track->body, 3u) << c.name;
        EXPECT_STREQ(track->bodyName, "Moon") << c.name;
        ASSERT_EQ(track->flownCount, 2) << c.name << ": one trail sample over the Moon and the present point";
        EXPECT_NEAR(track->flown[0].longitude, 90.0, 1e-4) << c.name;
    }
}

TEST(GroundTrackFlown, FullTrailGivesOldestFirstPlusThePresent) {
    SimulationScene scene = MakeEmptyScene();
    AddPlanet(scene, 1, "Earth", {0, 0, 0}, 5.97e24, 6378137.0);
    AddCraft(scene, 2, "Craft", {-7e6, 0, 0});
    auto render = MakeRenderScene(2);
    render::TrailRing& trail = render->trails[1];
    // 8,192 + 100 samples of rising latitude: the ring keeps the newest 8,192, oldest at head.
    for (int32_t i = 0; i < render::kTrailCapacity + 100; ++i) {
        // Each step adds 80 / 8292, or about 0.0096 degrees, so latitude rises strictly and shows
        // the age of a sample. The first 100 are overwritten, so the oldest one left is i = 100,
        // at about 0.965 degrees.
        const double latitude = (i * 80.0 / (render::kTrailCapacity + 100)) * std::numbers::pi / 180.0;
        PushTrail(trail, MakePathSample(1, {-std::cos(latitude), std::sin(latitude), 0}));
    }
    auto track = FreshTrack();
    ComputeGroundTrack(scene, 2, *render, nullptr, *track);
    // The buffer must have room for a full ring and one more, 8,192 + 1 = 8,193 points, or the
    // present point would be lost when the trail is full.
    ASSERT_EQ(track->flownCount, kGroundTrackPoints);
    EXPECT_NEAR(track->flown[0].latitude, 100 * 80.0 / (render::kTrailCapacity + 100), 1e-4);
    // The loop stops short of the present point, which is at latitude 0 and would break the rising
    // order. ASSERT ends the test at the first pair out of order instead of reporting thousands.
    for (int32_t i = 1; i < render::kTrailCapacity; ++i)
        ASSERT_GT(track->flown[i].latitude, track->flown[i - 1].latitude) << "time order at " << i;
    EXPECT_NEAR(track->flown[kGroundTrackPoints - 1].latitude, 0.0, 1e-4);
}

TEST(GroundTrackFlown, CraftWithoutATrailKeepsPositionAndPrediction) {
    struct Case { const char* name; int32_t drawnBefore; int32_t bodyViews; bool craftDrawn; };
    // Each case leaves the craft without a usable ring: it is not drawn, its index 16 is past the
    // body views 0 to 15, or its index 3 is past the views 0 to 2.
    const Case kCases[] = {
        {"craft not drawn", 1, 16, false},
        {"sixteen drawn bodies before it", 16, 16, true},
        {"drawn index not below the body-view count", 3, 3, true},
    };
    for (const Case& c : kCases) {
        SimulationScene scene = MakeEmptyScene();
        AddPlanet(scene, 1, "Earth", {0, 0, 0}, 5.97e24, 6378137.0);
        // The count starts at 1 because the Earth is already the first drawn body. The rocks have
        // a mass of 1 and stand about 1e12 m away, so they fill drawn slots without becoming the
        // central body.
        for (int32_t i = 1; i < c.drawnBefore; ++i) AddPlanet(scene, 100 + i, "Rock", {1e12 + i, 0, 0}, 1.0, 1.0);
        AddCraft(scene, 2, "Craft", {-7e6, 0, 0}, c.craftDrawn);
        auto render = MakeRenderScene(c.bodyViews);
        // Fill every trail, so that reading any of them would show up in the count.
        for (render::TrailRing& trail : render->trails) PushTrail(trail, MakePathSample(1, {0, 0, 7e6}));
        auto prediction = FreshPrediction();
        prediction->hasPath = true;
        prediction->count = 3;
        prediction->samples[0] = MakePathSample(1, {0, 7e6, 0});
        // Names a body other than the Earth, so it is left out. The next sample takes its place as
        // predicted[1], at longitude 180.
        prediction->samples[1] = MakePathSample(3, {0, 7e6, 0});
        prediction->samples[2] = MakePathSample(1, {7e6, 0, 0});
        auto track = FreshTrack();
        ComputeGroundTrack(scene, 2, *render, prediction.get(), *track);
        EXPECT_TRUE(track->positionValid) << c.name;
        EXPECT_EQ(track->flownCount, 1) << c.name;
        ASSERT_EQ(track->predictedCount, 2) << c.name;
        EXPECT_LT(LongitudeGap(track->predicted[1].longitude, 180.0), 1e-4) << c.name;
    }
}

TEST(GroundTrackPredicted, InvalidPredictionAddsNothing) {
    SimulationScene scene = MakeEmptyScene();
    AddPlanet(scene, 1, "Earth", {0, 0, 0}, 5.97e24, 6378137.0);
    AddCraft(scene, 2, "Craft", {-7e6, 0, 0});
    auto render = MakeRenderScene(2);
    auto prediction = FreshPrediction();
    // Two usable samples are supplied but hasPath is still false from FreshPrediction. The flag
    // has to decide, not the count.
    prediction->count = 2;
    prediction->samples[0] = MakePathSample(1, {0, 7e6, 0});
    prediction->samples[1] = MakePathSample(1, {0, 7e6, 0});
    auto track = FreshTrack();
    ComputeGroundTrack(scene, 2, *render, prediction.get(), *track);
    EXPECT_EQ(track->predictedCount, 0);
}

TEST(GroundTrackSubSolar, Cases) {
    const double au = 1.496e11;
    struct Case { const char* name; bool sun; bool sunIsCentre; bool valid; double longitude; };
    const Case kCases[] = {
        {"sun along -X is over the prime meridian", true, false, true, 0.0},
        {"no light-emitting body", false, false, false, 0.0},
        {"the sun as the central body and no other light", true, true, false, 0.0},
    };
    for (const Case& c : kCases) {
        SimulationScene scene = MakeEmptyScene();
        if (c.sun && c.sunIsCentre) {
            SceneBody& sun = AddPlanet(scene, 9, "Sun", {0, 0, 0}, 2e30, 6.96e8);
            sun.emitsLight = true;
            AddCraft(scene, 2, "Probe", {-1e10, 0, 0});
        } else {
            // The Sun, when there is one, is at the origin and the Earth at +X, so seen from the
            // Earth it lies along -X: latitude 0, longitude 0.
            AddPlanet(scene, 1, "Earth", {au, 0, 0}, 5.97e24, 6378137.0);
            if (c.sun) AddPlanet(scene, 9, "Sun", {0, 0, 0}, 2e30, 6.96e8).emitsLight = true;
            AddCraft(scene, 2, "Craft", {au - 7e6, 0, 0});
        }
        // The ring index used below follows drawn order: Earth, Sun, craft gives 2, and 1 when
        // there is no Sun.
        auto render = MakeRenderScene(3);
        auto track = FreshTrack();
        // The Earth has a trail sample naming it, so the far heavier Sun is not picked as centre.
        if (!c.sunIsCentre) PushTrail(render->trails[c.sun ? 2 : 1], MakePathSample(1, {-7e6, 0, 0}));
        ComputeGroundTrack(scene, 2, *render, nullptr, *track);
        ASSERT_TRUE(track->valid) << c.name;
        // The track itself is valid in each case; only the sub-solar point depends on a light
        // other than the central body. A Sun that is the centre has no direction to itself, so it
        // gives no point.
        EXPECT_EQ(track->subSolarValid, c.valid) << c.name;
        if (c.valid) {
            EXPECT_NEAR(track->subSolarLatitude, 0.0, 1e-5) << c.name;
            EXPECT_NEAR(track->subSolarLongitude, c.longitude, 1e-5) << c.name;
        }
    }
}

TEST(GroundTrackTexture, ColourMapOfADrawnCentralBody) {
    struct Case { const char* name; bool drawn; bool present; const char* expected; };
    const Case kCases[] = {
        {"drawn with a colour map", true, true, "assets/textures/earth.jpg"},
        {"drawn without one", true, false, ""},
        {"not drawn", false, true, ""},
    };
    for (const Case& c : kCases) {
        SimulationScene scene = MakeEmptyScene();
        SceneBody& earth = AddPlanet(scene, 1, "Earth", {0, 0, 0}, 5.97e24, 6378137.0, c.drawn);
        // The path is filled in for each case, so an empty result has to come from the present
        // flag or from the body not being drawn.
        earth.textures[0].present = c.present;
        std::strcpy(earth.textures[0].path, "assets/textures/earth.jpg");
        AddCraft(scene, 2, "Craft", {-7e6, 0, 0});
        auto render = MakeRenderScene(2);
        auto track = FreshTrack();
        // With a leftover path in place, the two cases that expect an empty string fail unless the
        // call clears it.
        std::strcpy(track->mapTexturePath, "stale");
        ComputeGroundTrack(scene, 2, *render, nullptr, *track);
        EXPECT_STREQ(track->mapTexturePath, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace tavrin::workspace
