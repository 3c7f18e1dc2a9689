/*
 * Finds the bodies a draft is built around, keeps body indices right when one is erased, and holds
 * propagator settings to their ranges. Parents, primary, reference and selection are all positions
 * in draft.bodies, with -1 for none, so an erase has to renumber or clear each of them. The
 * queries check a stored index before using it and fall back without writing the fallback into the
 * draft.
 */
#include "screens/composer/composer_draft.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mission/scenario_limits.h"

namespace tavrin::screens::composer {

static bool IsRootBody(const ScenarioDescription& draft, int32_t index) {
    if (!IsDraftIndex(draft, index)) return false;
    const ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    return IsCelestialBody(body) && body.parentIndex == -1;
}

int32_t PrimaryBodyIndex(const ScenarioDescription& draft) {
    return IsRootBody(draft, draft.primaryBodyIndex) ? draft.primaryBodyIndex : FirstRootBodyIndex(draft);
}

// For example, a stored index of 7 in a draft of three bodies is passed over; if the first craft
// has parent 1, the result is 1.
int32_t ReferenceBodyIndex(const ScenarioDescription& draft) {
    const int32_t chosen = draft.referenceBodyIndex;
    if (IsDraftIndex(draft, chosen) && IsCelestialBody(draft.bodies[static_cast<size_t>(chosen)])) return chosen;
    for (const ScenarioBody& body : draft.bodies) {
        if (!IsCraftBody(body)) continue;
        if (IsDraftIndex(draft, body.parentIndex)) return body.parentIndex;
        break;  // only the first vehicle is asked
    }
    return FirstRootBodyIndex(draft);
}

int32_t FindDraftBodyByCatalog(const ScenarioDescription& draft, const CatalogEntry& entry) {
    if (entry.id == nullptr) return -1;
    for (size_t i = 0; i < draft.bodies.size(); ++i) {
        const CatalogEntry* row = draft.bodies[i].catalog;
        // Compares the id text, not the row's address, so equal ids match wherever the rows are
        // stored; bodies without a row or id are skipped.
        if (row && row->id && std::strcmp(row->id, entry.id) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t CountCelestialBodies(const ScenarioDescription& draft) {
    int32_t count = 0;
    for (const ScenarioBody& body : draft.bodies) count += IsCelestialBody(body) ? 1 : 0;
    return count;
}

// With body 2 removed, 4 becomes 3, 2 becomes -1, and 1 and -1 stay.
void ShiftIndexAfterRemoval(int32_t& index, int32_t removed) {
    if (index == removed) index = -1;
    else if (index > removed) index -= 1;
}

void RemoveDraftBody(ScenarioDescription& draft, int32_t index) {
    if (!IsDraftIndex(draft, index)) return;
    draft.bodies.erase(draft.bodies.begin() + index);
    // Runs after the erase, so just the remaining bodies are renumbered. Children of the erased
    // body are left with parent -1, which makes a celestial child a root body.
    for (ScenarioBody& body : draft.bodies) ShiftIndexAfterRemoval(body.parentIndex, index);
    ShiftIndexAfterRemoval(draft.primaryBodyIndex, index);
    ShiftIndexAfterRemoval(draft.referenceBodyIndex, index);
    draft.selectedBody = -1;
}

void ClampPropagatorInputs(ScenarioDescription& draft) {
    // The same ranges the scenario readers and committing a draft hold every scenario to. A value
    // that is no number (a typed "nan" or "inf") stays as typed: its field says why, and committing
    // the draft refuses it, rather than a default standing in for what the engineer typed.
    size_t count = 0;
    const mission::SettingRange* ranges = mission::SettingRanges(count);
    for (size_t i = 0; i < count; ++i) {
        if (ranges[i].field == nullptr) continue;
        double& value = draft.*ranges[i].field;
        if (std::isfinite(value)) value = std::clamp(value, ranges[i].lowest, ranges[i].highest);
    }
    // Read after the table's clamp, so the other steps are held to the corrected minimum. With a
    // minimum of 10, a maximum of 5 and an initial step of 2 both become 10.
    const double minimum = draft.propagatorMinStepSeconds;
    if (std::isfinite(minimum) && std::isfinite(draft.propagatorMaxStepSeconds))
        draft.propagatorMaxStepSeconds = std::max(draft.propagatorMaxStepSeconds, minimum);
    if (std::isfinite(minimum) && std::isfinite(draft.propagatorInitialStepSeconds))
        draft.propagatorInitialStepSeconds = std::max(draft.propagatorInitialStepSeconds, minimum);
    draft.propagatorMaxStepAttempts = std::clamp(draft.propagatorMaxStepAttempts, 1, mission::kMaxStepAttempts);
}

bool StepAttemptsFromTyped(double typed, int32_t& attempts) {
    if (!std::isfinite(typed)) return false;
    // Clamped before the cast, because converting a double too large for int32_t is undefined. 0.2
    // gives 1, 2.5 gives 3 and 1e12 gives kMaxStepAttempts.
    attempts = static_cast<int32_t>(std::round(std::clamp(typed, 1.0, static_cast<double>(mission::kMaxStepAttempts))));
    return true;
}

}  // namespace tavrin::screens::composer
