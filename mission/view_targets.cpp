#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/text_field.h"
#include "mission/scene_builder_context.h"

namespace tavrin::mission {

Vec3 SanitizeProportions(Vec3 p) {
    auto fix = [](double v) { return (std::isfinite(v) && v > 0.0) ? v : 1.0; };
    return Vec3{fix(p.x), fix(p.y), fix(p.z)};
}

double VisualExtent(const BodySpec& spec, double unitScale) {
    if (!spec.body.hasVisual || !(spec.body.visualRadiusMeters > 0.0f)) return 0.0;
    const Vec3 p = SanitizeProportions(spec.body.visualShape);
    const double radius = unitScale > 0.0 ? spec.body.visualRadiusMeters / unitScale : spec.body.visualRadiusMeters;
    return std::max({p.x, p.y, p.z}) * spec.body.visualRadiusScale * radius;
}

Vec3 RigidStartVelocity(const SceneBuildContext& context, const BodySpec& spec) {
    Vec3 velocity = ToWorldUnits(context, spec.body.initialVelocity);
    if (spec.body.velocityRelativeTo != nullptr) {
        const uint64_t id = BodyIdOfName(context, spec.body.velocityRelativeTo);
        if (const engine::scene::SceneBody* other = engine::scene::FindSceneBody(context.built.core, id))
            velocity += other->velocity;
    }
    return velocity;
}

void AddViewTarget(SceneBuildContext& context, const ViewRequest& request) {
    size_t index = 0;
    if (!BodyIndexOfName(context, request.bodyName, index)) return;
    const BodySpec& spec = context.setup.bodies[index];

    ViewTarget view{};
    view.bodyId = context.ids[index].second;
    const char* label = (request.label != nullptr && request.label[0] != '\0') ? request.label : spec.name;
    engine::core::CopyTextField(view.label, sizeof view.label, label != nullptr ? label : "");
    view.distance = (std::isfinite(request.distance) && request.distance > 0.0f)
                        ? request.distance
                        : context.built.defaultViewDistance;
    view.direction = request.direction;
    view.up = request.up;
    view.extent = spec.body.gravitating ? 0.0f : static_cast<float>(VisualExtent(spec, context.unitScale));
    if (spec.body.rigidBody) {
        view.position = ToWorldUnits(context, spec.body.initialPositionMeters);
        view.velocity = RigidStartVelocity(context, spec);
    } else {
        view.position = ToWorldUnits(context, spec.position);
        view.velocity = ToWorldUnits(context, spec.velocity);
    }
    if (request.makeCurrent) context.built.currentView = static_cast<int32_t>(context.built.views.size());
    context.built.views.push_back(view);
}

void AddSceneViews(SceneBuildContext& context) {
    for (const ViewRequest& request : context.setup.views) AddViewTarget(context, request);
    if (context.built.views.empty() && context.setup.controlledCraftName != nullptr) {
        ViewRequest craft{};
        craft.bodyName = context.setup.controlledCraftName;
        craft.label = context.setup.controlledCraftName;
        craft.distance = context.built.defaultViewDistance;
        craft.makeCurrent = true;
        AddViewTarget(context, craft);
    }
    // Every drawn body gets a view, at a distance suited to its size.
    std::unordered_set<uint64_t> viewed;
    for (const ViewTarget& view : context.built.views) viewed.insert(view.bodyId);
    for (size_t i = 0; i < context.setup.bodies.size(); ++i) {
        const BodySpec& spec = context.setup.bodies[i];
        if (!spec.body.hasVisual || spec.name == nullptr || spec.name[0] == '\0') continue;
        if (viewed.count(context.ids[i].second) != 0) continue;
        const double extent = VisualExtent(spec, context.unitScale);
        const double base = context.built.defaultViewDistance;
        ViewRequest request{};
        request.bodyName = spec.name;
        request.label = spec.name;
        request.distance = extent > 0.0 ? static_cast<float>(std::max({base * 0.02, 1e-4, 4.0 * extent}))
                                        : static_cast<float>(base);
        request.makeCurrent = context.built.views.empty();
        AddViewTarget(context, request);
        if (!context.built.views.empty()) viewed.insert(context.built.views.back().bodyId);
    }
}

}  // namespace tavrin::mission
