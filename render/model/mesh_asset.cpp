#include "render/model/mesh_asset.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/text_field.h"
#include "render/model/glb_container.h"
#include "render/model/gltf_mesh.h"
#include "render/model/model_manifest.h"
#include "render/model/stl_reader.h"

namespace tavrin::render {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text

bool LoadMeshAsset(const std::filesystem::path& path, MeshData& mesh) {
    const std::string extension = LowerExtension(path);
    if (extension == ".vqmodel") return ReadModelManifest(path, mesh);
    if (extension == ".glb") return LoadGlbMesh(path, mesh);
    if (extension == ".stl") {
        std::vector<StlTriangle> triangles;
        MeshBounds bounds;
        if (!ReadBinaryStl(path, triangles, bounds, &mesh.overBudget)) return false;
        return BuildStlSubmesh(triangles, bounds, StlOrientation_Identity, true, mesh);
    }
    std::fprintf(stderr, "[MeshAsset] Unsupported model format: %s\n", QuotedForSentence(path.string()).c_str());
    return false;
}

bool MeshExtent(const MeshData& mesh, float extent[3]) {
    extent[0] = extent[1] = extent[2] = 0.0f;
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

bool MeasureModel(const char* path, float extent[3], bool* overBudget) {
    extent[0] = extent[1] = extent[2] = 0.0f;
    if (overBudget != nullptr) *overBudget = false;
    if (path == nullptr || path[0] == '\0') return false;
    MeshData mesh;
    if (!LoadMeshAsset(std::filesystem::path(path), mesh)) {
        if (overBudget != nullptr) *overBudget = mesh.overBudget;
        return false;
    }
    return MeshExtent(mesh, extent);
}

bool LoadMeshAssetBytes(const std::vector<unsigned char>& bytes, const std::filesystem::path& name, MeshData& mesh) {
    const std::string extension = LowerExtension(name);
    const std::string label = name.string();
    if (extension == ".glb") {
        GlbDocument document;
        if (!ReadGlbBytes(bytes, label.c_str(), document)) return false;
        document.folder = name.parent_path();
        return BuildGltfMesh(document, mesh);
    }
    if (extension == ".stl") {
        std::vector<StlTriangle> triangles;
        MeshBounds bounds;
        if (!ReadBinaryStlBytes(bytes.data(), bytes.size(), label.c_str(), triangles, bounds, &mesh.overBudget)) return false;
        return BuildStlSubmesh(triangles, bounds, StlOrientation_Identity, true, mesh);
    }
    std::fprintf(stderr, "[MeshAsset] Unsupported model format: %s\n", QuotedForSentence(label).c_str());
    return false;
}

}  // namespace tavrin::render
