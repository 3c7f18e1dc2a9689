// The unit sphere every body is drawn with, and the adaptive terrain tiles drawn over it for bodies
// seen from close by: a finer virtual grid, never stored, split into patches of at most 64 x 64
// cells, culled by horizon and frustum, drawn as strips made from the vertex index alone.
// Grid line i of the rows lies at polar angle pi i / stacks from +Y, column j at azimuth 2 pi j / slices;
// the point is (sin phi cos theta, cos phi, sin phi sin theta) with uv (1 - j / slices, i / stacks).
#pragma once
#include <cstdint>
#include <vector>

#include "render/camera/camera_controller.h"
#include "render/scene/render_scene.h"

namespace tavrin::render {

struct Renderer;

constexpr int32_t kTerrainPatchCells = 64;

struct TerrainTileStats {
    int32_t facing;        // patches past the horizon test
    int32_t inView;        // of those, patches past the frustum test
    int32_t detail;        // patches drawn
    int32_t overlayTiles;  // patches drawn (equal to detail)
    int32_t full, step2, step4, step8, coarse;
    int64_t vertices;
    int64_t triangles;
};

struct TerrainTile {
    int32_t row0, row1, col0, col1;
};

// One patch to draw: rows row0..row1, columns col0..col1 at `step` cells, as strips of `stripVertices`.
struct TerrainStrip {
    int32_t row0, row1, col0, col1, step;
};

// Vertices of one strip of a patch: 2 max(1, ceil(columns / step)) triangles plus 2.
int32_t TerrainStripVertexCount(const TerrainStrip& patch);

void BuildUvSphere(std::vector<float>& vertices, std::vector<uint32_t>& indices, int32_t stacks, int32_t slices);
bool TileInView(const BodyView& view, const CameraView& camera, const TerrainTile& tile, int32_t stacks, int32_t slices);
// The patch selection without GL: fills `patches` and the statistics (vertices and triangles too).
TerrainTileStats PlanTerrainTiles(const BodyView& view, const CameraView& camera, int32_t stacks, int32_t slices,
                                  std::vector<TerrainStrip>& patches);
// Draws the planned patches; the lit program must be in use with the body's uniforms set.
TerrainTileStats DrawProceduralSphere(Renderer* renderer, const BodyView& view, const CameraView& camera, int32_t stacks,
                                      int32_t slices);

}  // namespace tavrin::render
