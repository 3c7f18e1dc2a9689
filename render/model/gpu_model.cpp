#include "render/model/gpu_model.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <string>

#include "render/image/texture_loader.h"
#include "render/model/mesh_asset.h"

namespace tavrin::render {

// One material image: embedded bytes win over a path; a failure leaves the material untextured.
static uint32_t LoadMaterialImage(const std::vector<unsigned char>& bytes, const std::string& path, const std::string& label) {
    if (!bytes.empty()) return LoadTextureMemory(bytes.data(), bytes.size(), label.c_str(), true, 0);
    if (!path.empty()) return LoadTextureFile(path.c_str(), true, 0);
    return 0;
}

bool LoadModel(const char* path, GpuModel& model) {
    model.submeshes.clear();
    model.materials.clear();
    model.loaded = false;
    if (path == nullptr || path[0] == '\0') return false;
    MeshData mesh;
    if (!LoadMeshAsset(std::filesystem::path(path), mesh)) return false;
    for (size_t i = 0; i < mesh.materials.size(); ++i) {
        const MeshMaterial& source = mesh.materials[i];
        GpuMaterial material;
        for (int k = 0; k < 4; ++k) material.color[k] = source.baseColor[k];
        // Labels follow the material index, not a count of images.
        material.baseColorTexture = LoadMaterialImage(source.baseColorImage, source.baseColorTexturePath,
                                                      std::string(path) + "#image" + std::to_string(i));
        material.hasBaseColorTexture = material.baseColorTexture != 0;
        material.normalTexture = LoadMaterialImage(source.normalImage, source.normalTexturePath,
                                                   std::string(path) + "#normal" + std::to_string(i));
        material.hasNormalTexture = material.normalTexture != 0;
        model.materials.push_back(material);
    }
    if (model.materials.empty()) model.materials.push_back(GpuMaterial{});
    int64_t totalVertices = 0;
    for (const MeshSubmesh& source : mesh.submeshes) {
        if (source.vertices.empty()) continue;
        const size_t byteSize = source.vertices.size() * sizeof(float);
        if (byteSize / 32 > static_cast<size_t>(INT32_MAX)) continue;  // too large to draw in one call
        GpuSubmesh submesh;
        submesh.material =
            source.material >= 0 && static_cast<size_t>(source.material) < model.materials.size() ? source.material : 0;
        glGenVertexArrays(1, &submesh.vertexArray);
        glGenBuffers(1, &submesh.buffer);
        glBindVertexArray(submesh.vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, submesh.buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(byteSize), source.vertices.data(), GL_STATIC_DRAW);
        const GLint components[3] = {3, 3, 2};
        const size_t offsets[3] = {0, 12, 24};
        for (GLuint location = 0; location < 3; ++location) {
            glVertexAttribPointer(location, components[location], GL_FLOAT, GL_FALSE, 32,
                                  reinterpret_cast<const void*>(offsets[location]));
            glEnableVertexAttribArray(location);
        }
        glBindVertexArray(0);
        submesh.vertexCount = static_cast<int32_t>(byteSize / 32);
        totalVertices += submesh.vertexCount;
        model.submeshes.push_back(submesh);
    }
    model.loaded = !model.submeshes.empty();
    std::fprintf(stderr, "[MeshAsset] Loaded %s with %d submeshes and %d vertices\n", path, static_cast<int>(model.submeshes.size()),
                 static_cast<int>(totalVertices > INT32_MAX ? INT32_MAX : totalVertices));
    return model.loaded;
}

void FreeGpuModel(GpuModel& model) {
    for (GpuSubmesh& submesh : model.submeshes) {
        if (submesh.vertexArray) glDeleteVertexArrays(1, &submesh.vertexArray);
        if (submesh.buffer) glDeleteBuffers(1, &submesh.buffer);
    }
    for (GpuMaterial& material : model.materials) {
        if (material.baseColorTexture) glDeleteTextures(1, &material.baseColorTexture);
        if (material.normalTexture) glDeleteTextures(1, &material.normalTexture);
    }
    model.submeshes.clear();
    model.materials.clear();
    model.loaded = false;
}

}  // namespace tavrin::render
