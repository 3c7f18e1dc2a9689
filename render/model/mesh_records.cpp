#include "render/model/mesh_records.h"

#include <algorithm>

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

}  // namespace tavrin::render
