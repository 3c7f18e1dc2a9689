#include "render/scene/uv_sphere.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "render/scene/matrix4.h"
#include "render/scene/renderer.h"

namespace tavrin::render {

constexpr double kPi = 3.14159265358979323846;

void BuildUvSphere(std::vector<float>& vertices, std::vector<uint32_t>& indices, int32_t stacks, int32_t slices) {
    vertices.clear();
    indices.clear();
    if (stacks < 1 || slices < 1) return;
    vertices.reserve(static_cast<size_t>(stacks + 1) * static_cast<size_t>(slices + 1) * 8);
    for (int32_t i = 0; i <= stacks; ++i) {
        const float phi = static_cast<float>(i) * static_cast<float>(kPi) / static_cast<float>(stacks);
        for (int32_t j = 0; j <= slices; ++j) {
            const float theta = static_cast<float>(j) * 2.0f * static_cast<float>(kPi) / static_cast<float>(slices);
            const float x = std::cos(theta) * std::sin(phi), y = std::cos(phi), z = std::sin(theta) * std::sin(phi);
            const float vertex[8] = {x, y, z, x, y, z, 1.0f - static_cast<float>(j) / static_cast<float>(slices),
                                     static_cast<float>(i) / static_cast<float>(stacks)};
            vertices.insert(vertices.end(), vertex, vertex + 8);
        }
    }
    indices.reserve(static_cast<size_t>(stacks) * static_cast<size_t>(slices) * 6);
    for (int32_t i = 0; i < stacks; ++i)
        for (int32_t j = 0; j < slices; ++j) {
            const uint32_t a = static_cast<uint32_t>(i * (slices + 1) + j);
            const uint32_t b = a + static_cast<uint32_t>(slices + 1);
            const uint32_t triangles[6] = {a, b, a + 1, b, b + 1, a + 1};
            indices.insert(indices.end(), triangles, triangles + 6);
        }
}

bool TileInView(const BodyView& view, const CameraView& camera, const TerrainTile& tile, int32_t stacks, int32_t slices) {
    const double radius = (std::fabs(view.displacementStrength) + 1.0) * view.radius;
    const double rows[3] = {static_cast<double>(tile.row0), static_cast<double>(tile.row1), (tile.row0 + tile.row1) * 0.5};
    const double columns[3] = {static_cast<double>(tile.col0), static_cast<double>(tile.col1), (tile.col0 + tile.col1) * 0.5};
    float viewProjection[16];
    Matrix4Multiply(camera.projection, camera.view, viewProjection);
    int outside[6] = {0, 0, 0, 0, 0, 0};
    for (double row : rows)
        for (double column : columns) {
            const double phi = row * kPi / std::max(1, stacks);
            const double theta = column * 2.0 * kPi / std::max(3, slices);
            const double point[3] = {radius * std::sin(phi) * std::cos(theta) + view.position[0] - camera.eye[0],
                                     radius * std::cos(phi) + view.position[1] - camera.eye[1],
                                     radius * std::sin(phi) * std::sin(theta) + view.position[2] - camera.eye[2]};
            double clip[4];
            Matrix4TransformPoint(viewProjection, point, clip);
            const double w = clip[3], m = 0.15 * std::fabs(w) + 1e-5;
            outside[0] += clip[0] < -w - m;
            outside[1] += clip[0] > w + m;
            outside[2] += clip[1] < -w - m;
            outside[3] += clip[1] > w + m;
            outside[4] += clip[2] < -w - m;
            outside[5] += clip[2] > w + m;
        }
    for (int plane : outside)
        if (plane == 9) return false;
    return true;
}

int32_t TerrainStripVertexCount(const TerrainStrip& patch) {
    const int32_t step = std::max(1, patch.step);
    const int32_t columns = (patch.col1 - patch.col0 + step - 1) / step;
    return 2 * std::max(1, columns) + 2;
}

TerrainTileStats PlanTerrainTiles(const BodyView& view, const CameraView& camera, int32_t stacks, int32_t slices,
                                  std::vector<TerrainStrip>& patches) {
    TerrainTileStats stats{};
    patches.clear();
    if (stacks <= 0 || slices <= 0) return stats;
    const double A = std::max(1, stacks), B = std::max(3, slices);
    const double R = view.radius;
    const double e[3] = {camera.eye[0] - view.position[0], camera.eye[1] - view.position[1], camera.eye[2] - view.position[2]};
    const double D = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    double d[3] = {1, 0, 0};
    if (D > 1e-12) for (int k = 0; k < 3; ++k) d[k] = e[k] / D;
    const double t1 = std::max(0.25, 0.01 * R), t2 = std::max(0.025 * R, t1), t4 = std::max(0.06 * R, t2);
    const double t8 = std::max(0.12 * R, t4), t16 = std::max(0.25 * R, t8);
    for (int32_t r0 = 0; r0 < stacks; r0 += kTerrainPatchCells) {
        const int32_t r1 = std::min(stacks, r0 + kTerrainPatchCells);
        const double phiCentre = (r0 + r1) / 2.0 * kPi / A, phiSpan = (r1 - r0) * kPi / A;
        for (int32_t c0 = 0; c0 < slices; c0 += kTerrainPatchCells) {
            const int32_t c1 = std::min(slices, c0 + kTerrainPatchCells);
            const double thetaCentre = (c0 + c1) / 2.0 * 2.0 * kPi / B, thetaSpan = (c1 - c0) * 2.0 * kPi / B;
            double c[3] = {std::sin(phiCentre) * std::cos(thetaCentre), std::cos(phiCentre), std::sin(phiCentre) * std::sin(thetaCentre)};
            const double cl = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            if (cl <= 1e-12) { c[0] = 1; c[1] = 0; c[2] = 0; } else for (double& v : c) v /= cl;
            const double beta = 0.5 * std::sqrt(thetaSpan * thetaSpan + phiSpan * phiSpan);
            const double facing = d[0] * c[0] + d[1] * c[1] + d[2] * c[2];
            if (D > 1e-9 && R > 0) {
                const double cosHorizon = D > R ? std::min(1.0, R / D) : -1.0;
                const double threshold = std::clamp(cosHorizon - 1.5 * std::sin(beta), -1.0, 1.0);
                if (facing < threshold) continue;
            }
            stats.facing += 1;
            if (!TileInView(view, camera, TerrainTile{r0, r1, c0, c1}, stacks, slices)) continue;
            stats.inView += 1;
            if (D <= 1e-9 || R <= 0) continue;
            const double alpha = std::acos(std::clamp(facing, -1.0, 1.0));
            const double above = std::max(D - R, 0.0), along = std::max(alpha - beta, 0.0) * R;
            const double s = std::sqrt(above * above + along * along);
            int32_t step;
            if (s <= t1) { step = 1; stats.full += 1; }
            else if (s <= t2) { step = 2; stats.step2 += 1; }
            else if (s <= t4) { step = 4; stats.step4 += 1; }
            else if (s <= t8) { step = 8; stats.step8 += 1; }
            else if (s <= t16) { step = 16; stats.coarse += 1; }
            else continue;
            stats.detail += 1;
            stats.overlayTiles += 1;
            patches.push_back(TerrainStrip{r0, r1, c0, c1, step});
            const int32_t vertices = TerrainStripVertexCount(patches.back());
            for (int32_t k = r0; k < r1; k = std::min(r1, k + step)) {
                stats.vertices += vertices;
                stats.triangles += vertices - 2;
            }
        }
    }
    return stats;
}

TerrainTileStats DrawProceduralSphere(Renderer* renderer, const BodyView& view, const CameraView& camera, int32_t stacks,
                                      int32_t slices) {
    if (renderer == nullptr || stacks <= 0 || slices <= 0) return TerrainTileStats{};
    std::vector<TerrainStrip> patches;
    const TerrainTileStats stats = PlanTerrainTiles(view, camera, stacks, slices, patches);
    const uint32_t program = renderer->litProgram;
    glUniform1i(glGetUniformLocation(program, "uUseProceduralSphere"), 1);
    glUniform1i(glGetUniformLocation(program, "uProceduralSphereStacks"), stacks);
    glUniform1i(glGetUniformLocation(program, "uProceduralSphereSlices"), slices);
    glBindVertexArray(renderer->proceduralVertexArray);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -1.0f);  // patches win the depth test against the base sphere beneath
    for (const TerrainStrip& patch : patches) {
        glUniform1i(glGetUniformLocation(program, "uProceduralSphereColStart"), patch.col0);
        glUniform1i(glGetUniformLocation(program, "uProceduralSphereColEnd"), patch.col1);
        glUniform1i(glGetUniformLocation(program, "uProceduralSphereColStep"), patch.step);
        const int32_t vertices = TerrainStripVertexCount(patch);
        for (int32_t k = patch.row0; k < patch.row1;) {
            const int32_t next = std::min(patch.row1, k + patch.step);
            glUniform1i(glGetUniformLocation(program, "uProceduralSphereRow0"), k);
            glUniform1i(glGetUniformLocation(program, "uProceduralSphereRow1"), next);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, vertices);
            k = next;
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glUniform1i(glGetUniformLocation(program, "uUseProceduralSphere"), 0);
    return stats;
}

}  // namespace tavrin::render
