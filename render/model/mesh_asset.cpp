#include "render/model/mesh_asset.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "render/model/gltf_mesh.h"
#include "render/model/model_manifest.h"
#include "render/model/stl_reader.h"

namespace tavrin::render {

bool LoadMeshAsset(const std::filesystem::path& path, MeshData& mesh) {
    std::string extension = path.extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (extension == ".vqmodel") return ReadModelManifest(path, mesh);
    if (extension == ".glb") return LoadGlbMesh(path, mesh);
    if (extension == ".stl") {
        std::vector<StlTriangle> triangles;
        MeshBounds bounds;
        if (!ReadBinaryStl(path, triangles, bounds, &mesh.overBudget)) return false;
        return BuildStlSubmesh(triangles, bounds, StlOrientation_Identity, true, mesh);
    }
    std::fprintf(stderr, "[MeshAsset] Unsupported model format: %s\n", path.string().c_str());
    return false;
}

bool MeasureModel(const char* path, float extent[3], bool* overBudget) {
    extent[0] = extent[1] = extent[2] = 0.0f;
    if (overBudget != nullptr) *overBudget = false;
    if (path == nullptr || path[0] == '\0') return false;
    MeshData mesh;
    if (!LoadMeshAsset(std::filesystem::path(path), mesh)) {
        if (overBudget != nullptr) *overBudget = mesh.overBudget;
        return false;
    }
    float low[3], high[3];
    bool any = false;
    for (const MeshSubmesh& submesh : mesh.submeshes)
        for (size_t i = 0; i + kMeshFloatsPerVertex <= submesh.vertices.size(); i += kMeshFloatsPerVertex)
            for (int axis = 0; axis < 3; ++axis) {
                const float value = submesh.vertices[i + static_cast<size_t>(axis)];
                if (!any) { low[0] = high[0] = submesh.vertices[i]; low[1] = high[1] = submesh.vertices[i + 1];
                            low[2] = high[2] = submesh.vertices[i + 2]; any = true; }
                low[axis] = std::min(low[axis], value);
                high[axis] = std::max(high[axis], value);
            }
    if (!any) return false;
    for (int axis = 0; axis < 3; ++axis) extent[axis] = high[axis] - low[axis];
    return true;
}

}  // namespace tavrin::render
