// The second step of the snapshot: the summary's values as fixed texts, the four workspace objects
// and one row per scene body.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/contacts.h"
#include "engine/core/text_field.h"
#include "engine/ephemeris/orbital_elements.h"
#include "engine/scene/flight_parent.h"
#include "workspace/core/angle_units.h"
#include "workspace/core/craft_description.h"
#include "workspace/core/snapshot.h"

namespace tavrin::workspace {

namespace {

using engine::core::CopyTextField;
using engine::core::Vec3;
using engine::scene::SceneBody;
using engine::scene::SimulationScene;

// Null and empty text both give the fallback. The field's size is taken from the array type, so a
// plain char pointer does not compile here.
template <size_t N>
void CopyTextOr(char (&field)[N], const char* text, const char* fallback) {
    CopyTextField(field, text != nullptr && text[0] != '\0' ? text : fallback);
}

// The switch counts only where the body has J2: false with true still gives "point-mass".
const char* ModelDescription(bool j2Available, bool j2On) {
    if (j2Available && j2On) return "J2 perturbation";
    if (j2Available) return "point-mass (J2 available, disabled)";
    return "point-mass";
}

// The accuracy appears only in the two error-controlled texts, where 1e-10 prints as "1e-10". An
// integrator without a case of its own is shown as semi-implicit Euler, so a new type needs a case
// here.
void FillIntegratorText(const SimulationScene& scene, char (&out)[96]) {
    const double tolerance = scene.world.propagator.accuracy;
    switch (scene.world.settings.integrator) {
    case engine::core::IntegratorType::Rk4: CopyTextField(out, "RK4, fixed step"); break;
    case engine::core::IntegratorType::DormandPrince54:
        std::snprintf(out, sizeof out, "Dormand-Prince 5(4), error-controlled to %.0e", tolerance);
        break;
    case engine::core::IntegratorType::Fehlberg78:
        std::snprintf(out, sizeof out, "Fehlberg 7(8), error-controlled to %.0e", tolerance);
        break;
    default: CopyTextField(out, "Semi-implicit Euler, fixed step"); break;
    }
}

void FillGravityFieldText(const SimulationScene& scene, char (&out)[48]) {
    // The first gravitating body that holds a field supplies the text; a second such body is not
    // shown.
    for (const SceneBody& body : scene.bodies) {
        if (body.gravitating && body.gravityField != nullptr) {
            std::snprintf(out, sizeof out, "EGM96 to degree %d, order %d", body.fieldDegree, body.fieldOrder);
            return;
        }
    }
    CopyTextField(out, "Off");
}

void FillForceListText(const SimulationScene& scene, char (&out)[128]) {
    static const char* const kEphemerisNames[10] = {"Sun",  "Mercury", "Venus",  "Earth",  "Moon",
                                                    "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"};
    std::string text;
    std::string masses;
    for (int32_t i = 0; i < 10; ++i) {
        // Bit i of the mask selects name i, so the names must stay in the order of the mask's
        // bits. A mask of 0x18 has bits 3 and 4 set and gives "Point masses: Earth, Moon".
        if ((scene.ephemerisMask & (1u << i)) == 0) continue;
        if (!masses.empty()) masses += ", ";
        masses += kEphemerisNames[i];
    }
    if (!masses.empty()) text = "Point masses: " + masses;
    // The separator is added only after earlier text. The Sun's bit with radiation pressure gives
    // "Point masses: Sun; solar radiation pressure"; without any mass the list starts at the force
    // itself.
    auto append = [&text](const char* part) {
        if (!text.empty()) text += "; ";
        text += part;
    };
    if (scene.world.settings.solarRadiationPressure) append("solar radiation pressure");
    if (scene.world.settings.relativisticCorrection) append("relativistic correction");
    CopyTextField(out, text.empty() ? "None" : text.c_str());
}

// Claims the next row, cleared, and raises the count, so a caller that gets a row must fill it.
// Null means all 96 are taken. Rows live in the snapshot's own array and do not move when later
// ones are added.
WorkspaceObjectRow* NextRow(WorkspaceSnapshot& snapshot) {
    if (snapshot.objectCount >= kMaxObjectRows) return nullptr;
    WorkspaceObjectRow* row = &snapshot.objects[snapshot.objectCount];
    *row = WorkspaceObjectRow{};
    snapshot.objectCount += 1;
    return row;
}

// Fills what the four workspace rows share. The body flag stays false from NextRow's clearing,
// which sets these rows apart from scene bodies; sourceId names the body the row speaks for and
// may be 0.
void FillWorkspaceObject(WorkspaceObjectRow& row, uint64_t id, uint64_t sourceId, int32_t category, const char* name,
                         const char* missionName, const char* state, const char* frame, uint64_t selectionId) {
    row.id = id;
    row.sourceId = sourceId;
    row.category = category;
    CopyTextField(row.name, name);
    CopyTextField(row.group, ObjectGroupName(category));
    CopyTextOr(row.parentName, missionName, "Mission");
    CopyTextField(row.stateText, state);
    CopyTextField(row.frameText, frame);
    CopyTextField(row.referenceName, "Workspace");
    row.selected = id == selectionId;
}

// Runs before the body rows, so these four take indices 0 to 3 and the mission is the row selected
// when nothing else matches. It reads labels from the snapshot, not the summary, so those must
// already be copied with their fallbacks.
void AddWorkspaceObjects(const WorkspaceSummary& summary, WorkspaceSnapshot& snapshot, uint64_t selectionId) {
    const char* missionName = summary.missionName;
    if (WorkspaceObjectRow* row = NextRow(snapshot)) {
        // Without a mission name the row itself is called "Workspace Object", while its parent
        // text falls back to "Mission".
        FillWorkspaceObject(*row, kMissionObjectId, summary.craftId, ObjectCategory_Mission,
                            missionName != nullptr && missionName[0] != '\0' ? missionName : "Workspace Object",
                            missionName, summary.paused ? "Paused" : "Running", "Workspace", selectionId);
        CopyTextField(row->description,
                 "Runnable mission configuration with shared selection, views, models, and evidence state.");
    }
    if (WorkspaceObjectRow* row = NextRow(snapshot)) {
        FillWorkspaceObject(*row, kGravityModelObjectId, summary.primaryBodyId, ObjectCategory_Environment,
                            "Gravity Model", missionName, snapshot.modelLabel, "Central-body model", selectionId);
        // Whether J2 is offered is asked first, so a switch left on in a scenario that does not
        // offer it still reads "not available".
        const char* j2 = summary.j2Offered ? (summary.j2Enabled ? "active" : "available but off") : "not available";
        std::snprintf(row->description, sizeof row->description, "%s. J2 perturbation is %s for this scenario.",
                      snapshot.modelLabel, j2);
        row->gravitySource = true;
        row->j2Available = summary.j2Offered;
        row->j2Enabled = summary.j2Enabled;
    }
    if (WorkspaceObjectRow* row = NextRow(snapshot)) {
        FillWorkspaceObject(*row, kPredictedTrajectoryObjectId, summary.craftId, ObjectCategory_Trajectory,
                            "Predicted Trajectory", missionName,
                            summary.trajectoryShown ? snapshot.trajectoryStatusName : "Inactive", "Scenario inertial",
                            selectionId);
        // With no mode or status name and zero counts this reads "Coast. Not generated after 0 s,
        // horizon sample count 0."
        std::snprintf(row->description, sizeof row->description, "%s. %s after %.0f s, horizon sample count %d.",
                      snapshot.trajectoryModeName, snapshot.trajectoryStatusName, summary.predictionSpan,
                      summary.trajectorySampleCount);
    }
    if (WorkspaceObjectRow* row = NextRow(snapshot)) {
        // The row speaks for the craft, or for the primary body in a mission without one.
        FillWorkspaceObject(*row, kValidationScopeObjectId, summary.craftId != 0 ? summary.craftId : summary.primaryBodyId,
                            ObjectCategory_Validation, "Validation Scope", missionName, snapshot.evidenceBadge,
                            "Run evidence", selectionId);
        // One sign of thrust is enough. The limits keep tiny remainders from counting: 0.4 percent
        // throttle with 0.0005 MN and no latch reads "inactive", while 0.002 MN alone reads
        // "active".
        const bool thrusting = summary.engineLatched || summary.throttlePercent > 0.5 || summary.thrustMeganewtons > 0.001;
        // The levels are read by position: 0 gravity, 1 J2, 4 drag, 5 thrust. Reordering the
        // summary's array without changing these indices would put the wrong level beside a name.
        std::snprintf(row->description, sizeof row->description,
                      "Gravity is %s; J2 is %s. Drag is %s (%s); thrust is %s (%s).",
                      CapabilityLevelName(snapshot.capabilityLevels[0]), CapabilityLevelName(snapshot.capabilityLevels[1]),
                      summary.dragEnabled ? "active" : "inactive", CapabilityLevelName(snapshot.capabilityLevels[4]),
                      thrusting ? "active" : "inactive", CapabilityLevelName(snapshot.capabilityLevels[5]));
    }
}

// A body with none of these six traits gets no row, so it cannot be selected through the object
// table.
bool QualifiesAsObject(const SceneBody& body) {
    return body.hasVisual || body.gravitating || body.physicsLinked || body.engineLinked || body.emitsLight ||
           body.onRails;
}

// The first match wins, so a star that both gravitates and emits light is a celestial body, and a
// craft with a visual is a spacecraft. A body that is merely on rails passes QualifiesAsObject but
// matches nothing here and gets None.
int32_t BodyCategory(const SceneBody& body) {
    if (body.gravitating) return ObjectCategory_CelestialBody;
    if (body.physicsLinked || body.engineLinked) return ObjectCategory_Spacecraft;
    if (body.emitsLight) return ObjectCategory_Environment;
    if (body.hasVisual) return ObjectCategory_Vehicle;
    return ObjectCategory_None;
}

// The order differs from BodyCategory: an engine comes before gravity. A gravitating body without
// J2 falls through to the later tests, so a star with no J2 that emits light reads "Light".
const char* BodyStateText(const SceneBody& body) {
    if (body.engineLinked) return "Propulsion";
    if (body.gravitating && body.j2 != 0.0) {
        // J3 or J4 alone is enough for the longer label, but neither is looked at when J2 is zero.
        if (body.j3 != 0.0 || body.j4 != 0.0) return body.zonalEnabled ? "J2-J4 active" : "J2-J4 off";
        return body.zonalEnabled ? "J2 active" : "J2 off";
    }
    if (body.emitsLight) return "Light";
    if (body.onRails) return "Motion";
    if (body.hasVisual) return "Visible";
    return "";
}

// Fills the row's numbers in SI units; scale is metres per world unit. Motion is filled for every
// body, drag for bodies in the physics world, altitude against a gravitating reference, and an
// orbit for physics bodies alone. The early returns leave hasAltitude or hasOrbit false, as
// NextRow cleared them, so readers must test those flags before using the values.
void FillKinematics(const SimulationScene& scene, const SceneBody& body, const SceneBody* reference, double scale,
                    WorkspaceObjectRow& row) {
    const Vec3 position = body.position * scale;
    const Vec3 velocity = body.velocity * scale;
    // Without a reference both the relative and the ground velocity remain the inertial one.
    Vec3 relative = velocity;
    Vec3 ground = velocity;
    if (reference != nullptr) {
        relative = velocity - reference->velocity * scale;
        const Vec3 offset = position - reference->position * scale;
        // Takes away the speed of the reference's spin at this place. The angular velocity holds
        // no length, so it is not scaled. At offset (6378137, 0, 0) m and spin (0, 0, 7.292e-5)
        // rad/s the product is (0, 465.1, 0) m/s, so a body moving with the surface gets ground
        // speed 0.
        ground = relative - engine::core::Cross(reference->angularVelocity, offset);
    }
    row.positionX = position.x, row.positionY = position.y, row.positionZ = position.z;
    row.velocityX = velocity.x, row.velocityY = velocity.y, row.velocityZ = velocity.z;
    row.relativeVelocityX = relative.x, row.relativeVelocityY = relative.y, row.relativeVelocityZ = relative.z;
    row.groundVelocityX = ground.x, row.groundVelocityY = ground.y, row.groundVelocityZ = ground.z;
    row.inertialSpeed = engine::core::Length(velocity);
    row.relativeSpeed = engine::core::Length(relative);
    row.groundSpeed = engine::core::Length(ground);
    row.mass = body.mass;
    // A gravity source shows its physical radius, another body the size it is drawn at; a body
    // with neither keeps 0.
    if (body.gravitating) row.radius = body.radius * scale;
    else if (body.hasVisual) row.radius = static_cast<double>(body.drawnRadius) * scale;

    // The link flag alone does not prove the index valid, so it is checked before the world's
    // arrays are read with it.
    if (body.physicsLinked && engine::scene::IsWorldBodyIndex(scene.world, body.physicsIndex)) {
        const engine::core::RigidBodyProperties& properties = scene.world.properties[body.physicsIndex];
        row.pressureDragCoefficient = properties.pressureDragCoefficient;
        row.skinFrictionCoefficient = properties.skinFrictionCoefficient;
        row.frontalArea = properties.crossSectionArea;
        // Drag needs an area and at least one of three coefficients. The plain drag coefficient
        // counts here although the row has no field for it.
        row.dragCapable = properties.crossSectionArea > 0.0 &&
                          (properties.dragCoefficient > 0.0 || properties.pressureDragCoefficient > 0.0 ||
                           properties.skinFrictionCoefficient > 0.0);
        // The engine keeps the drag acceleration in SI units already.
        row.dragAcceleration = engine::core::Length(scene.world.current[body.physicsIndex].dragAcceleration);
        // Mass is not scaled: 0.02 m/s² on 5000 kg gives 100 N.
        row.dragForce = row.dragAcceleration * body.mass;
    }

    // A craft docked to another craft stops here, because its reference does not gravitate.
    if (reference == nullptr || !reference->gravitating) return;
    const Vec3 offset = (body.position - reference->position) * scale;
    const double referenceRadius = reference->radius * scale;
    row.hasAltitude = true;
    // Height above a sphere of the reference's radius, not above terrain, so it can be negative.
    row.altitude = engine::core::Length(offset) - referenceRadius;
    // The negated comparison turns away a mass that is not a number as well as zero and negative
    // ones, before it can reach mu.
    if (!body.physicsLinked || !(reference->mass > 0.0)) return;
    // G is kept in world units (m^3 / kg / s^2 divided by the cube of the scale).
    const double mu = scene.world.settings.gravitationalConstant * scale * scale * scale * reference->mass;
    engine::ephemeris::OrbitalElements elements{};
    // The state is relative to the reference and in metres, to match mu. When no elements can be
    // found the altitude already written stays valid.
    if (!engine::ephemeris::StateToElements(offset, relative, mu, elements)) return;
    row.hasOrbit = true;
    // Apsides are radii from the reference's centre, shown here as heights: a periapsis of 6778 km
    // about a body of 6378 km gives 400 km. A path that cuts the surface gives a negative height.
    row.periapsisAltitude = engine::ephemeris::PeriapsisRadius(elements) - referenceRadius;
    row.apoapsisAltitude = engine::ephemeris::ApoapsisRadius(elements) - referenceRadius;
    row.period = engine::ephemeris::OrbitalPeriod(elements, mu);
    row.semiMajorAxis = elements.semiMajorAxis;
    row.eccentricity = elements.eccentricity;
    // The elements come in radians, the row holds degrees.
    row.inclination = elements.inclination * kDegreesPerRadian;
    row.raan = elements.raan * kDegreesPerRadian;
    row.argumentOfPeriapsis = elements.argumentOfPeriapsis * kDegreesPerRadian;
    row.trueAnomaly = elements.trueAnomaly * kDegreesPerRadian;
}

// How far the craft reaches from its centre: the larger of its drawn size and its collision shape.
// A craft standing on the ground has its centre this high up.
double CraftExtent(const SimulationScene& scene, const SceneBody& body, double scale, const WorkspaceObjectRow& row) {
    // The row's radius is already in metres, so FillKinematics must have run; the collision shape
    // is in world units and is scaled before the two are compared.
    double extent = row.radius;
    if (body.physicsLinked && engine::scene::IsWorldBodyIndex(scene.world, body.physicsIndex))
        extent = std::max(extent, engine::core::ShapeBoundingRadius(scene.world.shapes[body.physicsIndex]) * scale);
    return extent;
}

// Riding on the body it is described against (an astronaut on the Earth's surface); a craft docked
// to another craft is carried too, but not on a surface.
bool CarriedByReference(const SceneBody& body, const SceneBody* reference) {
    // Both tests matter: a body carried by one parent but described against another is not riding
    // on the reference.
    return reference != nullptr && engine::scene::IsCarried(body) && body.attachParentId == reference->id;
}

// A gravity source goes round the body it is described against only when it is the lighter of the two
// and its path about it is closed and clears its surface, the rule every description follows: the Sun
// seen from the Earth orbits nothing. Its row holds no orbit (that is worked out for physics bodies),
// so the path is worked out here.
bool GravitySourceInOrbit(const SimulationScene& scene, const SceneBody& body, const SceneBody& reference, double scale) {
    // Of two equal masses neither counts as orbiting the other. A reference without mass is
    // refused before it can give a mu of zero.
    if (!(reference.mass > 0.0) || !(body.mass < reference.mass)) return false;
    // With 1000 m per world unit, G is stored as 6.674e-20; the cube of the scale, 1e9, brings it
    // back to 6.674e-11 before the mass is applied.
    const double mu = scene.world.settings.gravitationalConstant * scale * scale * scale * reference.mass;
    engine::ephemeris::OrbitalElements elements{};
    if (!engine::ephemeris::StateToElements((body.position - reference.position) * scale,
                                            (body.velocity - reference.velocity) * scale, mu, elements))
        return false;
    // The second argument is the periapsis height above the reference's radius in metres, negative
    // when the path dips below it.
    return InOrbitAbove(true, engine::ephemeris::PeriapsisRadius(elements) - reference.radius * scale);
}

// The body a row names as its parent and its description says it goes round: the body it is described
// against, but a gravity source only while it goes round that body (GravitySourceInOrbit); null for a
// body that orbits nothing of the scenario, the Sun seen from the Earth or the Earth from the Moon.
const SceneBody* OrbitedBody(const SimulationScene& scene, const SceneBody& body, const SceneBody* reference,
                             double scale) {
    // A body that is no gravity source keeps its reference as parent whatever its path, so an
    // escaping craft still names the body it is leaving.
    if (reference == nullptr || !body.gravitating) return reference;
    return GravitySourceInOrbit(scene, body, *reference, scale) ? reference : nullptr;
}

// Chooses the sentence by the row's category and builds it from fields already in the row: the J2
// flags, the radius, the altitude and the orbit. It must therefore come last, after AddBodyRows
// has set the flags and FillKinematics the numbers.
void FillBodyDescription(const SimulationScene& scene, const SceneBody& body, const SceneBody* reference,
                         const SceneBody* orbited, double scale, WorkspaceObjectRow& row) {
    const bool namedReference = reference != nullptr && reference->name[0] != '\0';
    switch (row.category) {
    case ObjectCategory_CelestialBody: {
        const char* model = ModelDescription(row.j2Available, row.j2Enabled);
        // The Moon on a closed path about a heavier Earth reads "Gravity source orbiting Earth."
        if (orbited != nullptr && orbited->name[0] != '\0') {
            std::snprintf(row.description, sizeof row.description, "Gravity source orbiting %s. %s gravity field.",
                          orbited->name, model);
        } else if (reference != nullptr) {
            // A reference exists, but OrbitedBody turned it down, as for the Earth described
            // against the Moon.
            std::snprintf(row.description, sizeof row.description,
                          "Gravity source orbiting no body of this scenario. %s gravity field.", model);
        } else {
            // No reference at all: a free gravity source, for which FindReferenceBody normally
            // gives 0.
            std::snprintf(row.description, sizeof row.description,
                          "Central gravity body for this scenario. %s gravity field.", model);
        }
        break;
    }
    case ObjectCategory_Spacecraft:
        DescribeSpacecraftRow(row, body.engineLinked ? "Powered spacecraft" : "Uncontrolled physics body",
                              CraftExtent(scene, body, scale, row), CarriedByReference(body, reference),
                              row.description, sizeof row.description);
        break;
    case ObjectCategory_Vehicle:
        // Where it is, by the same rules as a spacecraft: a vehicle on the pad stands on the surface.
        if (namedReference) {
            DescribeSpacecraftRow(row, "Tracked vehicle body", CraftExtent(scene, body, scale, row),
                                  CarriedByReference(body, reference), row.description, sizeof row.description);
        } else {
            // With no named reference there is nothing to place the vehicle against, so the
            // sentence says no more than what it is.
            CopyTextField(row.description, "Tracked vehicle body.");
        }
        break;
    case ObjectCategory_Environment: CopyTextField(row.description, "Directional light source for the scene."); break;
    default: CopyTextField(row.description, "Unclassified simulation entity."); break;
    }
}

// Adds the scene's bodies in scene order behind the workspace objects. The scene must not be null;
// BuildWorkspaceSnapshot checks that before the call.
void AddBodyRows(const WorkspaceSummary& summary, WorkspaceSnapshot& snapshot, uint64_t selectionId) {
    const SimulationScene& scene = *summary.scene;
    const double scale = engine::core::LengthScale(scene.world.settings);
    for (const SceneBody& body : scene.bodies) {
        if (!QualifiesAsObject(body)) continue;
        WorkspaceObjectRow* row = NextRow(snapshot);
        // Once the table is full no later body can fit, so the loop ends. Four rows are already
        // taken, which leaves room for 92 bodies; the rest are dropped without notice.
        if (row == nullptr) break;
        row->id = body.id;
        row->sourceId = body.id;
        row->category = BodyCategory(body);
        CopyTextOr(row->name, body.name, "Unnamed");
        CopyTextField(row->group, ObjectGroupName(row->category));
        CopyTextField(row->frameText, "Scenario inertial");
        CopyTextField(row->stateText, BodyStateText(body));
        row->selected = body.id == selectionId;
        row->body = true;
        row->renderBody = body.hasVisual;
        row->gravitySource = body.gravitating;
        row->physicsBody = body.physicsLinked;
        row->propulsion = body.engineLinked;
        row->lightSource = body.emitsLight;
        // Stricter than the body's own flag: rails without a parent do not count here, though
        // BodyStateText may still say "Motion".
        row->onRails = body.onRails && body.railsParentId != 0;
        row->j2Available = body.gravitating && body.j2 != 0.0;
        // This follows the body's own switch, whereas the Gravity Model row follows the summary's
        // J2 setting.
        row->j2Enabled = row->j2Available && body.zonalEnabled;
        row->displacementSurface =
            body.hasVisual && body.textures[engine::scene::SceneTextureSlot_Displacement].present;

        // The craft is passed as fallback owner, so it is still described against the primary body
        // when no carrier or flight parent is found. Another body in that position gets 0 and
        // shows "Scene root".
        row->referenceId = FindReferenceBody(scene, body.id, summary.craftId, summary.primaryBodyId);
        const SceneBody* reference =
            row->referenceId != 0 ? engine::scene::FindSceneBody(scene, row->referenceId) : nullptr;
        if (reference != nullptr) CopyTextOr(row->referenceName, reference->name, "Parent body");
        else CopyTextField(row->referenceName, "Scene root");
        // The parent shown is the body the description says it orbits, so the two never disagree.
        const SceneBody* orbited = OrbitedBody(scene, body, reference, scale);
        // With no orbited body the parent name stays empty from NextRow's clearing, even when
        // referenceName holds a name.
        if (orbited != nullptr) CopyTextField(row->parentName, orbited->name);
        FillKinematics(scene, body, reference, scale, *row);
        FillBodyDescription(scene, body, reference, orbited, scale, *row);
    }
}

// Clears the whole record as bytes, which is allowed because the snapshot is trivially copyable; a
// member with a constructor or heap memory would break this. Index 0 is a real row, so the "none"
// indices are set to -1 afterwards.
void ResetSnapshot(WorkspaceSnapshot& snapshot) {
    std::memset(static_cast<void*>(&snapshot), 0, sizeof snapshot);
    snapshot.selectedRow = -1;
    snapshot.markedEvent = -1;
    for (TimelineEntry& entry : snapshot.events) {
        entry.event = true;
        entry.sequenceIndex = -1;
    }
    for (TimelineEntry& entry : snapshot.steps) {
        entry.event = true;
        entry.sequenceIndex = -1;
    }
}

}  // namespace

// Tries the strongest tie first: rails parent or carrier, then flight parent, then the fallback. A
// docked craft is therefore referred to its carrier, not to the planet both fly about.
uint64_t FindReferenceBody(const SimulationScene& scene, uint64_t bodyId, uint64_t fallbackOwnerId,
                           uint64_t fallbackBodyId) {
    const SceneBody* body = engine::scene::FindSceneBody(scene, bodyId);
    if (body == nullptr) return 0;
    if (const SceneBody* held = engine::scene::FindRailsOrCarrier(scene, *body)) return held->id;
    // A free gravity source is the centre of its own row; any other free body flies about the body
    // whose sphere of influence holds it, the rule every view names the craft's body by.
    if (!body->gravitating)
        if (const SceneBody* parent = engine::scene::FindFlightParent(scene, *body)) return parent->id;
    // Only the fallback owner gets the fallback body; 0 tells the caller that this body has no
    // reference.
    return bodyId == fallbackOwnerId ? fallbackBodyId : 0;
}

// Clears the snapshot, copies the summary's values, then adds the rows and entries and settles the
// selection last. The summary's texts must not point into this same snapshot, since the reset
// would wipe them before they are copied.
void BuildWorkspaceSnapshot(const WorkspaceSummary& summary, WorkspaceSnapshot& snapshot) {
    ResetSnapshot(snapshot);
    CopyTextOr(snapshot.missionName, summary.missionName, "Tavrin Mission");
    engine::core::CopyTextField(snapshot.missionFile, summary.missionFile);
    CopyTextOr(snapshot.clockText, summary.clockText, "0:00:00:00");
    CopyTextField(snapshot.utcText, summary.utcText);
    snapshot.hasStartDate = summary.hasStartDate;
    CopyTextOr(snapshot.modelLabel, summary.modelLabel, "Dev Model");
    CopyTextOr(snapshot.evidenceBadge, summary.evidenceBadge, "Unvalidated");
    std::memcpy(snapshot.capabilityLevels, summary.capabilityLevels, sizeof snapshot.capabilityLevels);
    snapshot.realWorldDefaults = summary.realWorldDefaults;
    CopyTextField(snapshot.realismNote, summary.realismNote);
    snapshot.canSaveScenario = summary.canSaveScenario;
    snapshot.paused = summary.paused;
    snapshot.missionTime = summary.missionTime;
    snapshot.frameRate = summary.frameRate;
    snapshot.timeWarp = summary.timeWarp;
    snapshot.flownWarp = summary.flownWarp;
    snapshot.cameraMode = summary.cameraMode;
    snapshot.trajectoryShown = summary.trajectoryShown;
    snapshot.trajectorySampleCount = summary.trajectorySampleCount;
    snapshot.holdsBurn = summary.holdsBurn;
    CopyTextOr(snapshot.trajectoryModeName, summary.trajectoryModeName, "Coast");
    CopyTextOr(snapshot.trajectoryStatusName, summary.trajectoryStatusName, "Not generated");
    snapshot.contactIndex = summary.contactIndex;
    snapshot.predictionStartTime = summary.predictionStartTime;
    snapshot.predictionSpan = summary.predictionSpan;
    snapshot.horizon = summary.horizon;
    snapshot.j2Offered = summary.j2Offered;
    snapshot.j2Enabled = summary.j2Enabled;
    snapshot.dragEnabled = summary.dragEnabled;
    CopyTextOr(snapshot.closestApproachStatusName, summary.closestApproachStatusName, "Not generated");
    snapshot.closestApproachHasResult = summary.closestApproachHasResult;
    snapshot.otherVehicleId = summary.otherVehicleId;
    CopyTextField(snapshot.otherVehicleName, summary.otherVehicleName);
    snapshot.missDistance = summary.missDistance;
    snapshot.closestApproachTime = summary.closestApproachTime;
    snapshot.relativeSpeed = summary.relativeSpeed;
    snapshot.searchStartTime = summary.searchStartTime;
    snapshot.engineLatched = summary.engineLatched;
    snapshot.engineOn = summary.engineOn;
    snapshot.throttlePercent = summary.throttlePercent;
    snapshot.propellantPercent = summary.propellantPercent;
    snapshot.thrustMeganewtons = summary.thrustMeganewtons;
    snapshot.craftSpeed = summary.craftSpeed;
    snapshot.surfaceClearance = summary.surfaceClearance;
    snapshot.propellantRemaining = summary.propellantRemaining;
    snapshot.propellantCapacity = summary.propellantCapacity;
    snapshot.dryMass = summary.dryMass;
    snapshot.specificImpulse = summary.specificImpulse;
    snapshot.maxThrust = summary.maxThrust;
    snapshot.recordingOn = summary.recordingOn;
    snapshot.furthestTime = summary.furthestTime;
    snapshot.recordedSamples = summary.recordedSamples;
    snapshot.recordingFill = summary.recordingFill;
    snapshot.plotBodyId = summary.plotBodyId;
    snapshot.hasRecording = summary.hasRecording;
    // From here to the mission sequence only addresses are copied, so what they point to must
    // outlive the use of the snapshot.
    snapshot.orbitOverlays = summary.orbitOverlays;
    snapshot.groundTrack = summary.groundTrack;
    snapshot.recording = summary.recording;
    snapshot.overlayItems = summary.overlayItems;
    snapshot.runStore = summary.runStore;
    snapshot.missionSequence = summary.missionSequence;
    // Without a scene the three texts still get values, the same ones the fill functions use as
    // their defaults.
    if (summary.scene != nullptr) {
        FillIntegratorText(*summary.scene, snapshot.integratorText);
        FillGravityFieldText(*summary.scene, snapshot.gravityFieldText);
        FillForceListText(*summary.scene, snapshot.forceListText);
    } else {
        CopyTextField(snapshot.integratorText, "Semi-implicit Euler, fixed step");
        CopyTextField(snapshot.gravityFieldText, "Off");
        CopyTextField(snapshot.forceListText, "None");
    }

    // With nothing selected the craft stands in. If there is no craft either the id is 0, and the
    // search below settles on a row.
    const uint64_t selectionId = summary.selectedObjectId != 0 ? summary.selectedObjectId : summary.craftId;
    snapshot.selectedObjectId = selectionId;
    AddWorkspaceObjects(summary, snapshot, selectionId);
    AddWorkspaceEvents(summary, snapshot);
    AddSequenceSteps(summary, snapshot);
    // Bodies come last, so a scene with too many of them cannot push out the workspace objects.
    if (summary.scene != nullptr) AddBodyRows(summary, snapshot, selectionId);

    snapshot.selectedRow = -1;
    for (int32_t i = 0; i < snapshot.objectCount; ++i) {
        if (snapshot.objects[i].selected) {
            snapshot.selectedRow = i;
            break;
        }
    }
    // Reached when the selected id has no row, for example a body that was left out of the table.
    // The mission row is taken instead, and its flag and id are rewritten with it so that
    // selectedRow, selected and selectedObjectId agree.
    if (snapshot.selectedRow < 0 && snapshot.objectCount > 0) {
        snapshot.selectedRow = 0;
        snapshot.objects[0].selected = true;
        snapshot.selectedObjectId = snapshot.objects[0].id;
    }
}

}  // namespace tavrin::workspace
