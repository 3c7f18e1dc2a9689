#include "render/model/mesh_records.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/text_field.h"

namespace tavrin::render {

void ExtendBounds(MeshBounds& bounds, const float point[3]) {
    if (!bounds.valid) {
        for (int axis = 0; axis < 3; ++axis) bounds.min[axis] = bounds.max[axis] = point[axis];
        bounds.valid = true;
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        bounds.min[axis] = std::min(bounds.min[axis], point[axis]);
        bounds.max[axis] = std::max(bounds.max[axis], point[axis]);
    }
}

bool FitsModelBudget(MeshData& mesh, int64_t built, int64_t more, const char* label) {
    if (more >= 0 && built >= 0 && more <= kMaxModelVertices - built) return true;
    mesh.overBudget = true;
    std::fprintf(stderr, "[MeshAsset] Model needs more than %lld vertices: %s\n", static_cast<long long>(kMaxModelVertices),
                 label != nullptr ? engine::core::QuotedForSentence(label).c_str() : "<memory>");
    return false;
}

const MeshImage* FindMeshImage(const MeshData& mesh, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= mesh.images.size()) return nullptr;
    return &mesh.images[static_cast<size_t>(index)];
}

}  // namespace tavrin::render
