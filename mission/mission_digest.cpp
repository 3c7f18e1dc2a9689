#include "mission/mission_digest.h"

#include <cstdint>

#include "engine/core/sha256.h"
#include "engine/core/text_field.h"
#include "mission/catalog.h"
#include "mission/scenario_queries.h"

namespace tavrin::mission {
namespace {

using engine::core::Sha256;

// Every field goes in with its length or its width, so no two lists of fields give the same bytes.
void AddInteger(Sha256& hash, int64_t value) {
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    engine::core::AddSha256(hash, bytes, sizeof bytes);
}

void AddText(Sha256& hash, const char* text, size_t fieldBytes) {
    const size_t length = text != nullptr ? engine::core::TextFieldLength(text, fieldBytes) : 0;
    AddInteger(hash, static_cast<int64_t>(length));
    if (length > 0) engine::core::AddSha256(hash, text, length);
}

int64_t SceneIndexOf(const engine::scene::SimulationScene& scene, uint64_t id) {
    if (id == 0) return -1;
    for (size_t i = 0; i < scene.bodies.size(); ++i)
        if (scene.bodies[i].id == id) return static_cast<int64_t>(i);
    return -1;
}

}  // namespace

std::string MissionBodiesDigest(const ScenarioDescription& description, const engine::scene::SimulationScene& scene) {
    Sha256 hash;
    engine::core::InitSha256(hash);
    AddInteger(hash, static_cast<int64_t>(description.bodies.size()));
    for (size_t i = 0; i < description.bodies.size(); ++i) {
        const ScenarioBody& body = description.bodies[i];
        const CatalogEntry* row = body.catalog;
        AddText(hash, row != nullptr ? row->id : nullptr, SIZE_MAX);
        AddInteger(hash, row != nullptr ? row->kind : -1);
        AddText(hash, body.name, sizeof body.name);
        AddInteger(hash, ValidParentIndex(description, static_cast<int32_t>(i)));
    }
    AddInteger(hash, static_cast<int64_t>(scene.bodies.size()));
    for (const engine::scene::SceneBody& body : scene.bodies) {
        AddText(hash, body.name, sizeof body.name);
        AddInteger(hash, body.physicsLinked ? 1 : 0);
        AddInteger(hash, body.attached ? SceneIndexOf(scene, body.attachParentId) : -1);
        AddInteger(hash, body.onRails ? SceneIndexOf(scene, body.railsParentId) : -1);
    }
    return engine::core::FinishSha256Hex(hash);
}

}  // namespace tavrin::mission
