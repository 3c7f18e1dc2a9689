#include "app/j2_toggle.h"

namespace tavrin::app {

using engine::scene::SceneBody;

J2State MakeJ2State(const engine::scene::SimulationScene& scene, uint64_t bodyId) {
    J2State state{false, false, bodyId};
    const SceneBody* body = engine::scene::FindSceneBody(scene, bodyId);
    if (body == nullptr || !body->gravitating || body->j2 == 0.0 || !(body->referenceRadius > 0.0)) return state;
    state.canToggle = true;
    state.on = body->zonalEnabled;
    return state;
}

bool ToggleJ2(J2State& state, engine::scene::SimulationScene& scene) {
    if (!state.canToggle) return false;
    state.on = !state.on;
    // The gravity sources are rebuilt from the bodies before every sub-step, so the
    // body's flag is all that needs to change.
    SceneBody* body = engine::scene::FindSceneBody(scene, state.bodyId);
    if (body != nullptr && body->gravitating) body->zonalEnabled = state.on;
    return true;
}

}  // namespace tavrin::app
