#include <cmath>

#include "engine/ephemeris/ephemeris.h"
#include "mission/angles.h"
#include "mission/calendar_text.h"
#include "mission/example_missions.h"
#include "mission/mission_recipe.h"
#include "mission/placement.h"
#include "mission/epoch_anchor.h"
#include "mission/star_field.h"

namespace tavrin::mission {
namespace {

using engine::core::Cross;
using engine::core::Length;

constexpr double kEarthMassKg = 5.972e24;
constexpr double kG = 6.674e-11;
constexpr double kStationInclination = 0.9005898940290741;  // 51.6 degrees

}  // namespace

MissionWorld BuildEarthOrbitMission(const CalendarTime& date) {
    WorldSetup setup = MakeExampleSetup(1000000.0, true, "Craft", 15.0f);
    setup.views.push_back(MakeViewRequest("Craft", 0.000545f, true));  // 545 m

    setup.bodies.push_back(MakeRecipeEarth());
    // The crew capsule's physics carrying the station's model.
    BodySpec craft = MakeCatalogBody("vq-crew-capsule", "Craft");
    craft.body.visualRadiusMeters = 54.5f;
    craft.body.modelPath = "assets/models/international-space-station/international_space_station_-_iss.glb";
    craft.body.modelScale = static_cast<float>(54.5 / 56.0);
    const StateVector state =
        CircularOrbitState(kEarthMassKg, kG, kEarthRadiusMeters, 600000.0, kStationInclination, kPi / 2.0);
    craft.body.initialPositionMeters = state.position;
    craft.body.initialVelocity = state.velocity;
    setup.bodies.push_back(craft);
    setup.bodies.push_back(MakeRecipeSun(1.25f, false));

    setup.sequence = {
        PlanItem(30.0, 0, false, 0.0, "Turn to face along the orbit"),
        PlanItem(60.0, 0, true, 1.0, "Burn 1: raise the far side to 740 km"),
        PlanItem(70.0, 0, false, 0.0, "Coast half an orbit to the far side"),
        PlanItem(2997.0, 0, true, 1.0, "Burn 2: raise the near side to match"),
        PlanItem(3007.0, 0, false, 0.0, "Engine off: circular at about 740 km"),
    };
    AnchorSetupAtEpoch(setup, date, true);
    return MakeMissionWorld(BuildWorldFromScenario(setup), Vec3{0.0, 0.0, 0.0}, setup.unitScale, kMissionStarCount);
}

MissionWorld BuildEarthMoonMission(const CalendarTime& date) {
    const Vec3 earthPosition{-192200000.0, 0.0, 0.0};
    WorldSetup setup = MakeExampleSetup(1000000.0, false, "Craft", 54.168f);

    BodySpec earth = MakeRecipeEarth();
    earth.position = earthPosition;
    earth.body.j2Enabled = false;
    earth.body.j2 = earth.body.j3 = earth.body.j4 = 0.0;
    earth.body.harmonicRadiusMeters = 0.0;
    earth.body.atmosphereEnabled = false;
    earth.body.atmosphereHeightMeters = 0.0;
    setup.bodies.push_back(earth);

    BodySpec moon = MakeCatalogBody("moon", "Moon");
    moon.position = Vec3{192200000.0, 0.0, 0.0};
    moon.spins = true;
    moon.spinAxis = Vec3{0.0, 1.0, 0.0};
    moon.siderealPeriodSeconds = 2360591.5104;
    setup.bodies.push_back(moon);

    // Transfer geometry: a 400 km orbit in the Moon's orbital plane, phased so that the craft reaches
    // 240 degrees from the Moon's direction 11700 s after the start, tilted by one degree.
    const double orbitRadius = 6771000.0;
    const double speed = std::sqrt(kG * kEarthMassKg / orbitRadius);
    const double jd = engine::ephemeris::CalendarToJulianDate(date);
    Vec3 p{384400000.0, 0.0, 0.0};
    Vec3 w{0.0, 0.0, 1000.0};
    engine::ephemeris::RelativePosition(engine::ephemeris::EphemerisBody_Moon, engine::ephemeris::EphemerisBody_Earth,
                                        jd, p);
    engine::ephemeris::RelativeVelocity(engine::ephemeris::EphemerisBody_Moon, engine::ephemeris::EphemerisBody_Earth,
                                        jd, w);
    const Vec3 radial = Length(p) > 0.0 ? p / Length(p) : p;
    Vec3 normal = Cross(p, w);
    if (Length(normal) > 0.0) normal = normal / Length(normal);
    const Vec3 ahead = Cross(normal, radial);
    const double theta = 4.0 * kPi / 3.0 - (speed / orbitRadius) * 11700.0;
    Vec3 position = (radial * std::cos(theta) + ahead * std::sin(theta)) * orbitRadius;
    Vec3 velocity = (ahead * std::cos(theta) - radial * std::sin(theta)) * speed;
    const Vec3 tiltAxis = ahead * std::cos(kPi / 3.0) - radial * std::sin(kPi / 3.0);
    position = RotateVectorAboutAxis(position, tiltAxis, kPi / 180.0);
    velocity = RotateVectorAboutAxis(velocity, tiltAxis, kPi / 180.0);

    // The generic craft, heavier and without drag.
    BodySpec craft = MakeCatalogBody("generic-craft", "Craft");
    BodyDescription& b = craft.body;
    b.rigidMassKg = 1220000.0;
    b.dragCoefficientTerms[0] = b.dragCoefficientTerms[1] = 0.0;
    b.dragAreaM2 = 0.0;
    b.initialPositionMeters = position + earthPosition;
    b.initialVelocity = velocity;
    b.velocityRelativeTo = "Earth";
    b.dryMassKg = 420000.0;
    b.propellantMassKg = 800000.0;
    setup.bodies.push_back(craft);

    BodySpec sun = MakeRecipeSun(1.25f, true);
    sun.position = Vec3{earthPosition.x - kSunDistanceMeters, 0.0, 0.0};
    sun.body.lightOffsetMeters = sun.position;
    setup.bodies.push_back(sun);

    setup.sequence = {
        PlanItem(0.0, 0, false, 0.0, "Turn to face along the orbit"),
        PlanItem(300.0, 0, true, 1.0, "Transfer burn, part 1"),
        PlanItem(900.0, 0, false, 0.0, "Coast once round the Earth"),
        PlanItem(8310.0, 0, true, 1.0, "Transfer burn, part 2 at perigee"),
        PlanItem(9280.0, 0, true, 0.2, "Fine trim toward the Moon at 20%"),
        PlanItem(9432.0, 0, false, 0.0, "Engine off: coast to the Moon, ~4 days"),
    };
    AnchorSetupAtEpoch(setup, date, true);
    return MakeMissionWorld(BuildWorldFromScenario(setup), earthPosition / setup.unitScale, setup.unitScale,
                            kMissionStarCount);
}

}  // namespace tavrin::mission
