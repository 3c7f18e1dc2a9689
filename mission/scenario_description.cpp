#include "mission/scenario_description.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>

#include "engine/core/text_field.h"
#include "mission/catalog.h"

namespace tavrin::mission {

using engine::core::CopyTextField;
using engine::core::TextFieldLength;
using engine::core::Utf8CutLength;

namespace {

bool NameTakenByOther(const ScenarioDescription& description, std::string_view name, int32_t ignore) {
    for (size_t i = 0; i < description.bodies.size(); ++i) {
        if (static_cast<int32_t>(i) == ignore) continue;
        const ScenarioBody& body = description.bodies[i];
        if (std::string_view(body.name, TextFieldLength(body.name, sizeof body.name)) == name) return true;
    }
    return false;
}

// The base without a trailing " <digits>" counter.
std::string_view CounterStem(std::string_view base) {
    const size_t space = base.rfind(' ');
    if (space == std::string_view::npos || space + 1 >= base.size()) return base;
    for (size_t i = space + 1; i < base.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(base[i]))) return base;
    }
    return base.substr(0, space);
}

}  // namespace

void InitScenarioDescription(ScenarioDescription& description) { description = ScenarioDescription{}; }

void CopyScenarioDescription(ScenarioDescription& destination, const ScenarioDescription& source) {
    destination = source;
}

void AssignScenarioDescription(ScenarioDescription& destination, const ScenarioDescription& source) {
    if (&destination != &source) destination = source;
}

void MoveScenarioDescription(ScenarioDescription& destination, ScenarioDescription&& source) {
    if (&destination == &source) return;
    destination = std::move(source);
    source.bodies.clear();
    source.missionSequence.clear();
}

void SetBodyRelativeState(ScenarioBody& body, engine::core::Vec3 position, engine::core::Vec3 velocity) {
    body.positionXMeters = position.x;
    body.positionYMeters = position.y;
    body.positionZMeters = position.z;
    body.velocityXMetersPerSec = velocity.x;
    body.velocityYMetersPerSec = velocity.y;
    body.velocityZMetersPerSec = velocity.z;
}

ScenarioBody MakeScenarioBody(const CatalogEntry& entry, const ScenarioDescription& description) {
    ScenarioBody body{};
    body.catalog = &entry;
    CopyTextField(body.name, sizeof body.name, entry.displayName ? entry.displayName : "");
    body.parentIndex = -1;
    body.useOrbitPlacement = true;
    body.altitudeMeters = 200000.0;
    body.phaseDegrees = entry.kind == CatalogKind_Celestial ? 0.0 : 90.0;
    body.latitudeDegrees = 28.5;
    body.longitudeDegrees = -80.6;
    body.orbitEntry = OrbitEntry_Circular;
    body.perigeeAltitudeMeters = 400000.0;
    body.apogeeAltitudeMeters = 400000.0;
    body.massKg = entry.body.massKg;
    body.radiusMeters = entry.body.radiusMeters;
    body.j2Enabled = entry.body.j2Enabled;
    body.j2Coefficient = entry.body.j2;
    body.atmosphereEnabled = entry.body.atmosphereEnabled;
    body.dryMassKg = entry.body.dryMassKg;
    body.propellantMassKg = entry.body.propellantMassKg;
    body.maxThrustNewtons = entry.body.maxThrustNewtons;
    body.specificImpulseSeconds = entry.body.specificImpulseSeconds;
    body.maxTurnRateDegPerSec = entry.body.maxTurnRateDegPerSec;

    if (entry.parentId == nullptr) {
        if (entry.id != nullptr && std::strcmp(entry.id, "sun") == 0) body.positionXMeters = -149597870700.0;
        return body;
    }
    if (entry.parentId[0] != '\0') {
        for (size_t i = 0; i < description.bodies.size(); ++i) {
            const CatalogEntry* row = description.bodies[i].catalog;
            if (row != nullptr && row->id != nullptr && std::strcmp(row->id, entry.parentId) == 0) {
                body.parentIndex = static_cast<int32_t>(i);
                body.altitudeMeters = entry.orbitDistanceMeters;
                return body;
            }
        }
    }
    // No body of the parent's row: orbit the first free-standing celestial body, far enough out.
    for (size_t i = 0; i < description.bodies.size(); ++i) {
        const ScenarioBody& candidate = description.bodies[i];
        if (candidate.catalog != nullptr && candidate.catalog->kind == CatalogKind_Celestial &&
            candidate.parentIndex == -1) {
            body.parentIndex = static_cast<int32_t>(i);
            body.altitudeMeters = 60.0 * candidate.radiusMeters;
            return body;
        }
    }
    return body;
}

void UniqueBodyName(const ScenarioDescription& description, const char* base, int32_t ignore, char* out,
                    size_t outSize) {
    std::string_view wanted = (base != nullptr && base[0] != '\0') ? std::string_view(base) : "Body";
    if (!NameTakenByOther(description, wanted, ignore)) {
        CopyTextField(out, outSize, wanted);
        return;
    }
    std::string_view stem = CounterStem(wanted);
    stem = stem.substr(0, Utf8CutLength(stem, 58));  // leaves room for " " and a counter in 64 bytes
    std::string candidate;
    for (long n = 2;; ++n) {
        candidate.assign(stem);
        candidate += ' ';
        candidate += std::to_string(n);
        if (!NameTakenByOther(description, candidate, ignore)) break;
    }
    CopyTextField(out, outSize, candidate);
}

void MakeBodyNamesUnique(ScenarioDescription& description) {
    // The names of the earlier bodies as they now stand: comparing each body with every earlier one
    // made committing thousands of bodies quadratic.
    std::unordered_set<std::string> earlier;
    earlier.reserve(description.bodies.size());
    for (size_t i = 0; i < description.bodies.size(); ++i) {
        ScenarioBody& body = description.bodies[i];
        const std::string own(body.name, TextFieldLength(body.name, sizeof body.name));
        if (!own.empty() && earlier.insert(own).second) continue;
        std::string base(own);
        if (base.empty()) base = (body.catalog && body.catalog->displayName) ? body.catalog->displayName : "Body";
        char unique[64];
        UniqueBodyName(description, base.c_str(), static_cast<int32_t>(i), unique, sizeof unique);
        CopyTextField(body.name, sizeof body.name, unique);
        earlier.insert(std::string(body.name, TextFieldLength(body.name, sizeof body.name)));
    }
}

}  // namespace tavrin::mission
