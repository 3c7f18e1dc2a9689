/*
 * Builds two ready-made missions: a close pass between two capsules with an avoidance burn, and a
 * cannonball shot over a turning Earth with fixed constants. Each fills a WorldSetup with views,
 * bodies and physics settings, turns it into a world with BuildWorldFromScenario and wraps that
 * with MakeMissionWorld. The views find their bodies by name, so a name must be changed in both
 * places. Only the close pass uses the caller's date.
 */
#include <cmath>

#include "mission/angles.h"
#include "mission/calendar_text.h"
#include "mission/example_missions.h"
#include "mission/mission_recipe.h"
#include "mission/placement.h"
#include "mission/epoch_anchor.h"
#include "mission/star_field.h"

namespace tavrin::mission {
namespace {

constexpr double kFootMeters = 0.3048;
// One turn in about 86164 s. It drives both the Earth's spin and the ball's starting velocity,
// which must agree or the shot would not start at the intended speed over the ground.
constexpr double kCheckCaseSpinRate = 7.292115e-5;  // rad/s, WGS-84

// Inclination and phase are in radians. Both capsules get the same 600 km circular orbit, at about
// 7.56 km/s, so only these two angles set them apart.
BodySpec MakeCapsule(const char* name, float red, float green, float blue, bool withEngine, double inclination,
                     double phase) {
    BodySpec capsule = MakeCatalogBody("vq-crew-capsule", name);
    BodyDescription& b = capsule.body;
    b.modelScale = static_cast<float>(8.1 / 3.319558695722826);
    b.color[0] = red; b.color[1] = green; b.color[2] = blue;
    const StateVector state = CircularOrbitState(5.972e24, 6.674e-11, 6371000.0, 600000.0, inclination, phase);
    b.initialPositionMeters = state.position;
    b.initialVelocity = state.velocity;
    // The catalog row's engine figures are cleared along with the flag, so that no thrust or
    // propellant stays behind on a passive craft.
    if (!withEngine) {
        b.hasEngine = false;
        b.maxThrustNewtons = b.specificImpulseSeconds = b.dryMassKg = b.propellantMassKg = 0.0;
    }
    return capsule;
}

}  // namespace

MissionWorld BuildConjunctionMission(const CalendarTime& date) {
    WorldSetup setup = MakeExampleSetup(1000000.0, true, "Craft", 15.0f);
    setup.views = {MakeViewRequest("Craft", 0.0000405f, true), MakeViewRequest("Target", 0.0000405f, false)};  // 40.5 m

    setup.bodies.push_back(MakeRecipeEarth());
    // The inclinations are 51.6 and 56.6 degrees, so the planes differ by 5 degrees. The target's
    // phase is 0.00115 rad ahead, about 8 km along an orbit of 6971 km radius.
    setup.bodies.push_back(MakeCapsule("Craft", 0.82f, 0.82f, 0.86f, true, 0.9005898940290741, kPi / 2.0));
    setup.bodies.push_back(MakeCapsule("Target", 0.95f, 0.55f, 0.20f, false, 0.9878563566287906, 1.5719463267948965));
    setup.bodies.push_back(MakeRecipeSun(1.25f, false));
    // The burn lasts from 90 s to 135 s. Its text says 45 s, so changing either time means
    // changing the text.
    setup.sequence = {
        PlanItem(60.0, 0, false, 0.0, "Turn to face along the orbit"),
        PlanItem(90.0, 0, true, 1.0, "Avoidance burn: full thrust for 45 s"),
        PlanItem(135.0, 0, false, 0.0, "Engine off: watch the miss distance grow"),
    };
    // Must follow the last push_back and precede the build, since it works on the setup as filled
    // so far.
    AnchorSetupAtEpoch(setup, date, true);
    BuiltWorld built = BuildWorldFromScenario(setup);
    // The demo carries no start date, although its Sun and Moon stand where they are today.
    built.dated = false;
    built.epoch = CalendarTime{2000, 1, 1, 0, 0, 0, 0.0};
    return MakeMissionWorld(std::move(built), Vec3{0.0, 0.0, 0.0}, setup.unitScale, kMissionStarCount);
}

MissionWorld BuildCannonballMission(const CalendarTime&) {
    WorldSetup setup = MakeExampleSetup(1000.0, true, "Cannonball", 0.05f);
    // Paired with the Earth's mass below: changing one without the other shifts G M.
    setup.gravitationalConstant = 6.6743e-11;
    setup.integrator = engine::core::IntegratorType::Fehlberg78;
    setup.views = {MakeViewRequest("Cannonball", 0.05f, false), MakeViewRequest("Earth", 15000.0f, false)};

    // A rotating WGS-84 Earth with J2 and the 1976 standard atmosphere, no Sun or Moon.
    BodySpec earth = MakeCatalogBody("earth", "Earth");
    BodyDescription& e = earth.body;
    e.visualRadiusMeters = 6378137.0f;
    // Without surface relief the drawn globe is a smooth sphere of the same radius that the
    // physics uses.
    e.displacementTexture = nullptr;
    e.displacementStrength = 0.0f;
    e.displacementBias = 0.5f;
    e.massKg = 5.972168494074286e24;  // G M = 3.986004418e14 with G = 6.6743e-11
    e.radiusMeters = 6378137.0;
    e.softeningMeters = 0.0;
    e.j2 = 1.08262998905e-3;
    e.j3 = e.j4 = 0.0;
    earth.spins = true;
    earth.spinAxis = Vec3{0.0, 1.0, 0.0};
    earth.spinRateRadPerSec = kCheckCaseSpinRate;
    setup.bodies.push_back(earth);

    // Fired from the equator at longitude 0: 1000 ft/s up and 1000 ft/s east over the turning ground.
    const Vec3 vertical = SurfaceDirection(0.0, 0.0);
    const Vec3 start = vertical * 6378137.0;
    const Vec3 relative = (vertical * 1000.0 + Vec3{0.0, 0.0, 1000.0}) * kFootMeters;
    // The cross product of the spin vector (0, rate, 0) and the start position; the zero factors
    // are the spin's x and z parts. On the equator its length is 6378137 x 7.292115e-5, about
    // 465.1 m/s.
    const Vec3 surfaceVelocity{start.z * kCheckCaseSpinRate - start.y * 0.0, start.x * 0.0 - start.z * 0.0,
                               start.y * 0.0 - start.x * kCheckCaseSpinRate};
    BodySpec ball{};
    ball.name = "Cannonball";
    // The ball points along its velocity over the ground, about 431 m/s, not along the larger sum
    // with the ground's own motion.
    ball.orientation = RotationFromUnitXTo(relative);
    BodyDescription& c = ball.body;
    c.hasVisual = true;
    c.visualRadiusMeters = 0.0762f;
    c.color[0] = 0.25f; c.color[1] = 0.25f; c.color[2] = 0.27f;
    c.rigidBody = true;
    c.rigidMassKg = 14.59390294;  // one slug
    // The same 0.0762 m radius is drawn above and squared in the drag area below; the three must
    // change together.
    c.sizeMeters = 0.0762;
    c.dragCoefficientTerms[0] = 0.1;
    c.dragAreaM2 = 0.01824146924750992;  // pi x 0.0762^2
    c.initialPositionMeters = start;
    c.initialVelocity = surfaceVelocity + relative;
    setup.bodies.push_back(ball);

    // With no Sun among the bodies, this one exists to light the scene.
    BodySpec light{};
    light.name = "Light";
    light.position = Vec3{-kSunDistanceMeters, 0.0, 0.0};
    light.body.lightSource = true;
    light.body.lightOffsetMeters = light.position;
    light.body.lightColor[0] = 1.0; light.body.lightColor[1] = 0.98; light.body.lightColor[2] = 0.92;
    light.body.lightIntensity = 1.25f;
    light.body.ambientIntensity = 0.05f;
    setup.bodies.push_back(light);

    return MakeMissionWorld(BuildWorldFromScenario(setup), Vec3{0.0, 0.0, 0.0}, setup.unitScale, kMissionStarCount);
}

}  // namespace tavrin::mission
