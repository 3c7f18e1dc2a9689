#include "workspace/telemetry/telemetry_sampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/text_field.h"
#include "engine/core/vec3.h"
#include "tests/workspace/overlays_fixture.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"

namespace tavrin::workspace {
namespace {

using namespace testing;
using engine::core::Vec3;

constexpr double kEarthMu = 3.986004418e14;       // m^3/s^2
constexpr double kEarthRadius = 6378137.0;        // m

// A scene in kilometre world units: the Earth at the origin and one physics craft (index 0) with an
// engine, so the sampler has to convert every length.
struct SamplerFixture {
    SimulationScene scene = MakeEmptyScene(1000.0);
    RecordingBufferPtr buffer = AllocateRecordingBuffer();
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();

    SamplerFixture() {
        const double g = scene.world.settings.gravitationalConstant;   // SI value per cubic kilometre
        AddPlanet(scene, 1, "Earth", {0, 0, 0}, kEarthMu / (g * 1e9), kEarthRadius / 1000.0);
        SceneBody& craft = AddCraft(scene, 2, "Craft", {-6778.137, 0, 0});
        craft.physicsIndex = 0;
        craft.engineLinked = true;
        craft.engineIndex = 0;
        scene.world.bodyCount = 1;
        scene.world.hasEngine[0] = true;
        scene.world.properties[0].mass = 1000.0;
    }
    SceneBody& Craft() { return scene.bodies[1]; }
    TelemetrySamplerInputs Inputs() { return {buffer.get(), &scene, &ui, 2, 1, 1, 0, nullptr}; }
    TelemetrySample Sample() { return MakeTelemetrySample(scene, Craft(), 1); }
};

TEST(TelemetrySampleValues, CircularEquatorialAndPolarOrbitsByHand) {
    // 400 km circular orbit: v = sqrt(mu / r). World Y is the pole, so a velocity along -Z (east of
    // -X) is equatorial and prograde, one along +Y is polar.
    const double r = kEarthRadius + 400000.0;
    const double v = std::sqrt(kEarthMu / r);
    struct Case { const char* name; Vec3 velocity; double inclination; };
    const Case kCases[] = {
        {"equatorial", {0, 0, v / 1000.0}, 0.0},
        {"polar", {0, v / 1000.0, 0}, 90.0},
        {"retrograde equatorial", {0, 0, -v / 1000.0}, 180.0},
    };
    for (const Case& c : kCases) {
        SamplerFixture f;
        f.Craft().velocity = c.velocity;
        const TelemetrySample s = f.Sample();
        EXPECT_NEAR(s.altitude, 400000.0, 1e-6) << c.name;
        EXPECT_NEAR(s.speed, v, 1e-9) << c.name;
        EXPECT_NEAR(s.positionX, -r, 1e-6) << c.name;
        ASSERT_TRUE(s.hasOrbit) << c.name;
        EXPECT_NEAR(s.periapsisAltitude, 400000.0f, 1.0f) << c.name;
        EXPECT_NEAR(s.apoapsisAltitude, 400000.0f, 1.0f) << c.name;
        EXPECT_NEAR(s.eccentricity, 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(s.inclination, c.inclination, 1e-4) << c.name;
    }
}

TEST(TelemetrySampleValues, InclinedOrbitMatchesSgp4AndNumpy) {
    // The ISS state at its element set's epoch from the Python sgp4 package (2.27), and its
    // osculating elements from numpy (h = r x v, node from z x h, eccentricity vector) with the same
    // gravitational parameter: i 51.62165 deg, RAAN 247.45773 deg, e 0.000833, perigee 341.809 km
    // and apogee 353.013 km above 6378.137 km.
    SamplerFixture f;
    const Vec3 r = {4083902.463520656, -993631.9996058096, 5243603.665370765};
    const Vec3 v = {2512.837295156162, 7259.888524980963, -583.7785365057587};
    f.Craft().position = engine::core::EquatorialToWorld(r) / 1000.0;
    f.Craft().velocity = engine::core::EquatorialToWorld(v) / 1000.0;
    const TelemetrySample s = f.Sample();
    ASSERT_TRUE(s.hasOrbit);
    EXPECT_NEAR(s.inclination, 51.62165301523476, 1e-4);
    EXPECT_NEAR(s.raan, 247.45772739615234, 1e-4);
    EXPECT_NEAR(s.eccentricity, 0.000832964054262832, 1e-7);
    EXPECT_NEAR(s.periapsisAltitude, 341808.6718590716, 0.1);
    EXPECT_NEAR(s.apoapsisAltitude, 353012.951003368, 0.1);
    EXPECT_NEAR(ChannelValue(s, 8), 341.8086718590716, 1e-4) << "perigee channel in km";
}

TEST(TelemetrySampleValues, OpenPathAndMissingOrbitLeaveOrbitChannelsAtZero) {
    struct Case { const char* name; double speedFactor; bool physics; };
    const Case kCases[] = {
        {"hyperbolic", 1.6, true},
        {"not a body of the physics world", 1.0, false},
    };
    for (const Case& c : kCases) {
        SamplerFixture f;
        const double r = kEarthRadius + 400000.0;
        f.Craft().velocity = {0, 0, c.speedFactor * std::sqrt(kEarthMu / r) / 1000.0};
        f.Craft().physicsLinked = c.physics;
        const TelemetrySample s = f.Sample();
        EXPECT_FALSE(s.hasOrbit) << c.name;
        for (int32_t channel = 8; channel <= 12; ++channel) EXPECT_EQ(ChannelValue(s, channel), 0.0) << c.name;
        EXPECT_NEAR(s.altitude, 400000.0, 1e-6) << c.name << ": altitude needs no orbit";
    }
}

TEST(TelemetrySampleValues, DragAndEngine) {
    SamplerFixture f;
    f.scene.world.current[0].dragAcceleration = {3e-6, 0, -4e-6};
    f.scene.world.engines[0].thrustNewtons = 450.0;
    f.scene.world.engines[0].throttle = 0.75;
    f.scene.world.engines[0].propellantKg = 150.0;
    f.scene.world.engineSpecs[0].propellantCapacityKg = 600.0;
    TelemetrySample s = f.Sample();
    EXPECT_NEAR(s.dragAcceleration, 5e-6, 1e-18);
    EXPECT_NEAR(s.dragForce, 5e-3, 1e-15);
    EXPECT_EQ(s.thrust, 450.0);
    EXPECT_EQ(s.throttle, 0.75);
    EXPECT_EQ(s.propellantFraction, 0.25);

    f.scene.world.engineSpecs[0].propellantCapacityKg = 0.0;
    EXPECT_EQ(f.Sample().propellantFraction, 0.0) << "no capacity";
    f.scene.world.hasEngine[0] = false;
    s = f.Sample();
    EXPECT_EQ(s.thrust, 0.0) << "the world marks no engine";
    EXPECT_EQ(s.throttle, 0.0);
    f.Craft().physicsIndex = 5;   // past the world's body count
    EXPECT_EQ(f.Sample().dragAcceleration, 0.0);
}

TEST(TelemetrySampler, SamplesFallOnWholeSecondsAtWarpOne) {
    SamplerFixture f;
    StartRecording(*f.buffer, 0.0);
    // The clock as ticks of 1/120 s add it up: a sum that falls a hair short of a whole second
    // still takes that second's sample, so samples never creep later by a tick each second.
    const double tick = 1.0 / 120.0;
    double clock = 0.0;
    for (int32_t i = 0; i <= 120 * 10; ++i) {
        f.scene.world.settings.time = clock;
        SampleTelemetry(f.Inputs());
        clock += tick;
    }
    const RecordingRing* ring = FindRecordingRing(*f.buffer, 2);
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->count, 11);
    for (int32_t k = 0; k < ring->count; ++k) EXPECT_NEAR(RecordingSampleAt(*ring, k).time, k, 1e-9) << k;
    EXPECT_STREQ(ring->bodyName, "Craft");
}

TEST(TelemetrySampler, NextSampleIsTheNextWholeSecond) {
    struct Case { double time, interval, next; };
    const Case kCases[] = {
        {0.0, 1.0, 1.0}, {0.0083, 1.0, 1.0}, {0.9999999999, 1.0, 2.0}, {1.0, 1.0, 2.0},
        {42.0 + 1.0 / 120.0, 1.0, 43.0}, {7510.6, 1.0, 7511.0}, {3.0, 0.5, 3.5}, {-0.25, 1.0, 0.0},
    };
    for (const Case& c : kCases) EXPECT_DOUBLE_EQ(NextWholeSampleTime(c.time, c.interval), c.next) << c.time;
    SamplerFixture f;
    RecordingBuffer& buffer = *f.buffer;
    EXPECT_TRUE(std::isinf(NextSampleDue(buffer)));   // recording off: no boundary
    StartRecording(buffer, 12.0);
    EXPECT_EQ(NextSampleDue(buffer), 12.0);
}

TEST(TelemetrySampler, OneSamplePerTickWhenATickCoversMoreThanASecond) {
    SamplerFixture f;
    StartRecording(*f.buffer, 0.0);
    for (int32_t i = 1; i <= 50; ++i) {
        f.scene.world.settings.time = i * (1000.0 / 120.0);   // time warp 1000
        SampleTelemetry(f.Inputs());
    }
    EXPECT_EQ(FindRecordingRing(*f.buffer, 2)->count, 50);
}

TEST(TelemetrySampler, NothingWhileOffOrPausedAndStartTakesTheNextTick) {
    SamplerFixture f;
    f.scene.world.settings.time = 42.0;
    SampleTelemetry(f.Inputs());
    EXPECT_EQ(f.buffer->ringCount, 0) << "recording off";
    StartRecording(*f.buffer, 42.0);
    // Paused: no tick runs, so nothing calls the sampler and nothing is taken.
    EXPECT_EQ(f.buffer->ringCount, 0);
    f.scene.world.settings.time = 42.0 + 1.0 / 120.0;
    SampleTelemetry(f.Inputs());
    ASSERT_EQ(f.buffer->ringCount, 1);
    EXPECT_EQ(f.buffer->rings[0].count, 1);
    EXPECT_DOUBLE_EQ(f.buffer->nextSampleTime, 43.0);
}

TEST(TelemetrySampler, GathersEachBodyOnceAndNeverANinth) {
    SamplerFixture f;
    for (uint64_t id = 10; id < 20; ++id) AddCraft(f.scene, id, "Extra", {-7000.0 - id, 0, 0});
    // The controlled craft (2) and the other vehicle of its closest approach are recorded whatever is
    // looked at, after the bodies looked at.
    struct Case { const char* name; uint64_t selected, plot; uint64_t popouts[3]; uint64_t other; std::vector<uint64_t> rings; };
    const Case kCases[] = {
        {"selection, plot body and pop-out the same", 2, 2, {2, 0, 0}, 0, {2}},
        {"nothing selected resolves to the craft", 0, 10, {11, 0, 0}, 0, {2, 10, 11}},
        {"gravity model resolves to the primary body; the craft is recorded too", kGravityModelObjectId, 0, {0, 0, 0}, 0,
         {1, 2}},
        {"body missing from the scene is skipped", 2, 99, {0, 0, 0}, 0, {2}},
        {"the other vehicle of a conjunction, never looked at", 2, 0, {0, 0, 0}, 12, {2, 12}},
        {"the planet looked at, then both vehicles", 1, 0, {0, 0, 0}, 12, {1, 2, 12}},
    };
    for (const Case& c : kCases) {
        f.buffer = AllocateRecordingBuffer();
        f.ui = MakeDefaultWorkspaceUiState();
        f.ui.selectedObjectId = c.selected;
        f.ui.viewBodyId = c.plot;
        for (int32_t i = 0; i < 3; ++i) f.ui.popouts[i] = {c.popouts[i] != 0 ? 1 : -1, c.popouts[i], {}, {}, {}};
        StartRecording(*f.buffer, 0.0);
        TelemetrySamplerInputs inputs = f.Inputs();
        inputs.otherVehicleId = c.other;
        SampleTelemetry(inputs);
        std::vector<uint64_t> rings;
        for (int32_t i = 0; i < f.buffer->ringCount; ++i) rings.push_back(f.buffer->rings[i].bodyId);
        EXPECT_EQ(rings, c.rings) << c.name;
    }

    // A pop-out kept for another mission names a body of that one: body 11 here is not it. One of
    // this mission (its name as the workspace shows it) is recorded.
    for (const char* mission : {"Earth-Moon Mission", MissionNameOfScene(&f.scene)}) {
        f.buffer = AllocateRecordingBuffer();
        f.ui = MakeDefaultWorkspaceUiState();
        f.ui.viewBodyId = 2;
        f.ui.popouts[0] = {1, 11, "Extra", {}, {}};
        engine::core::CopyTextField(f.ui.popouts[0].missionName, mission);
        StartRecording(*f.buffer, 0.0);
        SampleTelemetry(f.Inputs());
        EXPECT_EQ(FindRecordingRing(*f.buffer, 11) != nullptr, mission == MissionNameOfScene(&f.scene)) << mission;
    }

    // Eight rings claimed by the craft and seven extras; a pop-out of a ninth body records nothing.
    f.buffer = AllocateRecordingBuffer();
    for (uint64_t id = 10; id < 17; ++id) ClaimRecordingRing(*f.buffer, id, "Extra");
    ClaimRecordingRing(*f.buffer, 2, "Craft");
    f.ui = MakeDefaultWorkspaceUiState();
    f.ui.popouts[0] = {1, 18, {}, {}, {}};
    StartRecording(*f.buffer, 0.0);
    SampleTelemetry(f.Inputs());
    EXPECT_EQ(f.buffer->ringCount, 8);
    EXPECT_EQ(FindRecordingRing(*f.buffer, 18), nullptr);
    EXPECT_EQ(FindRecordingRing(*f.buffer, 2)->count, 1);
}


// Each sample keeps the flight it was taken in; the run history's number for that flight is kept
// beside it, whole, the newest one given winning: a flight renumbered mid-flight (another window's
// runs landed first) stays one flight. A reset or restart begins the next flight, counted round.
TEST(TelemetrySampler, EachSampleKeepsItsFlightAndTheFlightItsNumberNow) {
    struct Case { const char* name; std::vector<int32_t> numbers; int32_t kept; };
    const Case kCases[] = {{"first run", {1}, 1},
                           {"a later run", {7}, 7},
                           {"not known", {0}, 0},
                           {"negative", {-3}, 0},
                           {"beyond what a sample's padding holds", {70000}, 70000},
                           {"renumbered mid-flight", {1, 1, 2, 2}, 2}};
    for (const Case& c : kCases) {
        SamplerFixture f;
        StartRecording(*f.buffer, 0.0);
        for (const int32_t number : c.numbers) {
            TelemetrySamplerInputs inputs = f.Inputs();
            inputs.runNumber = number;
            SampleTelemetry(inputs);
            f.buffer->nextSampleTime = 0.0;  // due again
        }
        const RecordingRing* ring = FindRecordingRing(*f.buffer, 2);
        ASSERT_NE(ring, nullptr) << c.name;
        ASSERT_EQ(ring->count, static_cast<int32_t>(c.numbers.size())) << c.name;
        for (int32_t k = 0; k < ring->count; ++k) EXPECT_EQ(ring->samples[k].run, 0) << c.name;
        EXPECT_EQ(ring->newestRunCount, ring->count) << c.name << ": one flight, one run";
        EXPECT_EQ(files::RecordedFlightRunNumber(*f.buffer, 0), c.kept) << c.name;
    }

    // Flights counted round: the flight after 65535 is 0 again, numbered afresh when it is flown.
    SamplerFixture f;
    StartRecording(*f.buffer, 0.0);
    f.buffer->flight = 65535;
    TelemetrySamplerInputs inputs = f.Inputs();
    inputs.runNumber = 9;
    SampleTelemetry(inputs);
    files::BeginRecordedFlight(*f.buffer);
    EXPECT_EQ(f.buffer->flight, 0);
    EXPECT_EQ(files::RecordedFlightRunNumber(*f.buffer, 0), 0) << "a number from before the count went round";
    f.buffer->nextSampleTime = 0.0;
    inputs.runNumber = 10;
    SampleTelemetry(inputs);
    const RecordingRing* ring = FindRecordingRing(*f.buffer, 2);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->samples[0].run, 65535);
    EXPECT_EQ(ring->samples[1].run, 0);
    EXPECT_EQ(ring->newestRunCount, 1) << "two flights, two runs";
    EXPECT_EQ(files::RecordedFlightRunNumber(*f.buffer, 65535), 9);
    EXPECT_EQ(files::RecordedFlightRunNumber(*f.buffer, 0), 10);
}

}  // namespace
}  // namespace tavrin::workspace

