#include <cmath>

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

constexpr double kPadLatitude = 0.4974188368183839;     // 28.5 degrees north
constexpr double kPadLongitude = -1.4067353771074296;   // 80.6 degrees west

}  // namespace

MissionWorld BuildSurfaceLaunchMission(const CalendarTime& date) {
    WorldSetup setup = MakeExampleSetup(1000.0, true, "Craft", 0.35f);
    setup.contactSlopMeters = 0.05;
    setup.views = {MakeViewRequest("Astronaut", 0.012f, true, Vec3{0.0, 0.0, 1.0}), MakeViewRequest("Craft", 0.35f, false),
                   MakeViewRequest("Earth", 15000.0f, false)};

    setup.attachments = {AttachmentRequest{"Craft", "Earth", true, true, true},
                         AttachmentRequest{"Astronaut", "Earth", false, false, false}};

    const Vec3 up = SurfaceDirection(kPadLatitude, kPadLongitude);  // the local vertical

    BodySpec earth = MakeRecipeEarth();
    earth.body.displacementTexture = "assets/textures/earth/earthbump10k.jpg";
    earth.body.sphereStacks = 5400;
    earth.body.sphereSlices = 10800;
    earth.body.softeningMeters = 63710.0;
    setup.bodies.push_back(earth);

    // The launch vehicle standing on its tail, nose up the local vertical, half its length above ground.
    BodySpec craft = MakeCatalogBody("vq1-launch-vehicle", "Craft");
    craft.orientation = RotationFromUnitXTo(up);
    craft.body.modelScale = static_cast<float>(70.0 / 812.8001403808594);
    craft.body.initialPositionMeters = up * (kEarthRadiusMeters + 35.0);
    craft.body.initialVelocity = Vec3{0.0, 0.0, 0.0};
    craft.body.velocityRelativeTo = "Earth";
    setup.bodies.push_back(craft);

    // The astronaut stands 5 m east of the vehicle, facing it.
    Vec3 east{up.z, 0.0, -up.x};
    if (Length(east) <= 1e-9) east = Vec3{-up.y, up.x, 0.0};
    east = Length(east) > 1e-12 ? east / Length(east) : Vec3{1.0, 0.0, 0.0};
    Vec3 south = Cross(up, -east);
    south = Length(south) > 1e-12 ? south / Length(south) : Vec3{1.0, 0.0, 0.0};
    BodySpec astronaut = MakeCatalogBody("astronaut", "Astronaut");
    astronaut.position = up * 6371000.95 + east * 5.0;
    astronaut.orientation = QuatFromBasis(south, up, -east);
    astronaut.body.modelScale = static_cast<float>(1.8 / 74.71685814857483);
    setup.bodies.push_back(astronaut);

    setup.bodies.push_back(MakeRecipeSun(0.625f, true));

    setup.sequence = {
        PlanItem(0.0, 5, false, 0.0, "Hold on the pad, nose straight up"),
        PlanItem(10.0, 5, true, 1.0, "Lift-off: full thrust straight up"),
        PlanItem(18.25, 0, true, 1.0, "Pitch-over: lean a few degrees east"),
        PlanItem(22.0, -1, true, 1.0, "Hold the lean while the velocity catches up"),
        PlanItem(30.0, 7, true, 1.0, "Gravity turn: nose-first through the air"),
        PlanItem(150.0, 0, true, 0.5, "Above the air: prograde at half thrust"),
        PlanItem(200.0, 0, true, 0.1, "Long, gentle burn to orbital speed at 10%"),
        PlanItem(446.0, 0, true, 0.03, "Final trim at 3%"),
        PlanItem(453.0, 0, false, 0.0, "Engine cut-off: in orbit, about 175 x 230 km"),
    };
    AnchorSetupAtEpoch(setup, date, true);
    return MakeMissionWorld(BuildWorldFromScenario(setup), Vec3{0.0, 0.0, 0.0}, setup.unitScale, kMissionStarCount);
}

}  // namespace tavrin::mission
