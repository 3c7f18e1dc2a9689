// Bodies on rails (ephemeris, circular orbit, spin) and bodies carried on another body.
#include <algorithm>
#include <cmath>

#include "engine/ephemeris/calendar_time.h"
#include "engine/ephemeris/ephemeris.h"
#include "engine/scene/simulation_scene.h"
#include "engine/scene/visit_marks.h"

namespace tavrin::engine::scene {
namespace {

bool IsOnRails(const SceneBody& body) { return body.onRails && body.railsEnabled; }

void WriteLinkedState(core::PhysicsWorld& world, const SceneBody& body) {
    if (!body.physicsLinked || !IsWorldBodyIndex(world, body.physicsIndex)) return;
    core::RigidBodyState& state = world.current[body.physicsIndex];
    state.position = body.position;
    state.orientation = body.orientation;
    state.velocity = body.velocity;
    state.angularVelocity = body.angularVelocity;
}

// Relative position and velocity of an ephemeris pair, from the memo when this moment was asked before.
bool RailsEphemeris(RailsEphemerisMemo& memo, int32_t body, int32_t centre, double julianDate, core::Vec3& position,
                    core::Vec3& velocity) {
    const int32_t count = std::clamp(memo.count, 0, RailsEphemerisMemo::kCapacity);
    for (int32_t i = 0; i < count; ++i) {
        const RailsEphemerisMemo::Entry& entry = memo.entries[i];
        if (entry.body == body && entry.centre == centre && entry.julianDate == julianDate) {
            position = entry.position;
            velocity = entry.velocity;
            return true;
        }
    }
    if (!ephemeris::RelativePosition(body, centre, julianDate, position) ||
        !ephemeris::RelativeVelocity(body, centre, julianDate, velocity))
        return false;
    int32_t slot = count;
    if (count < RailsEphemerisMemo::kCapacity) {
        memo.count = count + 1;
    } else {
        slot = std::clamp(memo.next, 0, RailsEphemerisMemo::kCapacity - 1);
        memo.next = (slot + 1) % RailsEphemerisMemo::kCapacity;
    }
    memo.entries[slot] = {body, centre, julianDate, position, velocity};
    return true;
}

void PlaceOnRails(SceneEnginePart& scene, double t, uint64_t id, VisitMarks& marks) {
    const int64_t index = FindBodyIndex(scene.bodies, id);
    if (index < 0 || marks[index] != VisitMark_None) return;
    if (!IsOnRails(scene.bodies[index])) {
        marks[index] = VisitMark_Finished;
        return;
    }
    marks[index] = VisitMark_Visiting;
    {
        const SceneBody& body = scene.bodies[index];
        if ((body.onCircularOrbit || body.ephemerisRails) && body.railsParentId != 0)
            PlaceOnRails(scene, t, body.railsParentId, marks);
    }

    PlaceBodyOnRails(scene, t, static_cast<size_t>(index));
    marks[index] = VisitMark_Finished;
}

bool EngineFires(const core::PhysicsWorld& world, const SceneBody& body) {
    if (!body.releaseWhenEngineFires || !body.engineLinked || !body.physicsLinked) return false;
    if (!IsWorldBodyIndex(world, body.engineIndex) || !world.hasEngine[body.engineIndex]) return false;
    const core::EngineState& engine = world.engines[body.engineIndex];
    return engine.engineOn && engine.throttle > 1e-4;
}

void Carry(SceneEnginePart& scene, uint64_t id, VisitMarks& marks) {
    const int64_t index = FindBodyIndex(scene.bodies, id);
    if (index < 0 || marks[index] != VisitMark_None) return;
    if (!IsCarried(scene.bodies[index])) {
        marks[index] = VisitMark_Finished;
        return;
    }
    marks[index] = VisitMark_Visiting;
    const uint64_t parentId = scene.bodies[index].attachParentId;
    if (parentId != 0) Carry(scene, parentId, marks);

    const int64_t parentIndex = FindBodyIndex(scene.bodies, parentId);
    if (parentIndex >= 0) {
        SceneBody& body = scene.bodies[index];
        const SceneBody parent = scene.bodies[parentIndex];  // a copy: the parent may be the body itself
        if (EngineFires(scene.world, body)) {
            body.released = true;
        } else {
            const core::Vec3 offset = core::RotateByQuat(parent.orientation, body.attachOffset);
            body.position = parent.position + offset;
            body.orientation = core::MultiplyQuat(parent.orientation, body.attachOrientation);
            body.velocity = parent.velocity + core::Cross(parent.angularVelocity, offset);
            body.angularVelocity = parent.angularVelocity;
            if (body.syncToPhysics) WriteLinkedState(scene.world, body);
        }
    }
    marks[index] = VisitMark_Finished;
}

}  // namespace

bool IsCarried(const SceneBody& body) { return body.attached && body.attachmentEnabled && !body.released; }

void PlaceBodyOnRails(SceneEnginePart& scene, double t, size_t index) {
    if (index >= scene.bodies.size() || !IsOnRails(scene.bodies[index])) return;
    SceneBody& body = scene.bodies[index];
    core::Vec3 velocity = body.velocity;
    core::Vec3 parentPosition{}, parentVelocity{};
    if (const SceneBody* parent = FindSceneBody(scene, body.railsParentId)) {
        parentPosition = parent->position;
        parentVelocity = parent->velocity;
    }
    if (body.ephemerisRails) {
        const double scale = core::LengthScale(scene.world.settings);
        const double julianDate = t / ephemeris::kSecondsPerDay + body.railsEpochJulianDate;
        core::Vec3 relativePosition{}, relativeVelocity{};
        if (RailsEphemeris(scene.railsMemo, body.ephemerisBody, body.ephemerisCentre, julianDate, relativePosition,
                           relativeVelocity)) {
            body.position = relativePosition / scale + parentPosition;
            velocity = relativeVelocity / scale + parentVelocity;
        }
    } else if (body.onCircularOrbit) {
        const double angle = body.orbitRate * t + body.orbitPhase;
        const core::Vec3 reference = body.orbitReferenceDirection;
        core::Vec3 side = core::Cross(body.orbitNormal, reference);
        const double sideLength = core::Length(side);
        side = sideLength <= core::kMinDirectionLength ? core::Vec3{0.0, 0.0, 1.0} : side / sideLength;
        const double c = std::cos(angle), s = std::sin(angle);
        body.position = parentPosition + body.orbitRadius * (c * reference + s * side);
        velocity = parentVelocity + body.orbitRadius * body.orbitRate * (c * side - s * reference);
    }
    if (body.spins) {
        core::Vec3 axis = body.spinAxis;
        const double axisLength = core::Length(axis);
        axis = axisLength <= core::kMinDirectionLength ? core::Vec3{0.0, 1.0, 0.0} : axis / axisLength;
        const core::Quat turn = core::QuatFromAxisAngle(axis, body.spinRate * t + body.spinPhase);
        body.orientation = core::MultiplyQuat(turn, body.spinBaseOrientation);
        body.angularVelocity = body.spinRate * body.spinAxis;
    }
    body.velocity = velocity;
    WriteLinkedState(scene.world, body);
}

void UpdateBodiesOnRails(SceneEnginePart& scene, double t) {
    VisitMarks marks(scene.bodies.size());
    for (size_t i = 0; i < scene.bodies.size(); ++i)
        if (IsOnRails(scene.bodies[i])) PlaceOnRails(scene, t, scene.bodies[i].id, marks);
}

void UpdateAttachedBodies(SceneEnginePart& scene) {
    VisitMarks marks(scene.bodies.size());
    for (size_t i = 0; i < scene.bodies.size(); ++i)
        if (scene.bodies[i].attached && scene.bodies[i].attachmentEnabled) Carry(scene, scene.bodies[i].id, marks);
}

bool AttachBody(SceneEnginePart& scene, uint64_t childId, uint64_t parentId, bool syncToPhysics,
                bool releaseWhenEngineFires) {
    if (childId == parentId) return false;
    SceneBody* child = FindSceneBody(scene, childId);
    const SceneBody* parent = FindSceneBody(scene, parentId);
    if (child == nullptr || parent == nullptr) return false;
    const core::Quat q = core::NormalizeQuat(parent->orientation);
    const core::Quat conjugate{q.w, -q.x, -q.y, -q.z};
    child->attached = true;
    child->attachmentEnabled = true;
    child->attachParentId = parentId;
    child->attachOffset = core::RotateByQuat(conjugate, child->position - parent->position);
    child->attachOrientation = core::MultiplyQuat(conjugate, child->orientation);
    child->syncToPhysics = syncToPhysics;
    child->releaseWhenEngineFires = releaseWhenEngineFires;
    child->released = false;
    UpdateAttachedBodies(scene);
    return true;
}

}  // namespace tavrin::engine::scene
