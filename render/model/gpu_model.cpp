#include "render/model/gpu_model.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <string>

#include "engine/core/text_field.h"
#include "render/image/texture_loader.h"
#include "render/model/mesh_asset.h"

namespace tavrin::render {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text

// One model image carried in the model's bytes, uploaded the first time a material uses it, under that
// material's label; embedded bytes win over a path. An image file is only named in `path`: the
// renderer reads it beside the frame. A failure leaves the material untextured.
static uint32_t LoadMaterialImage(const MeshData& mesh, int32_t index, const std::string& label, std::vector<int64_t>& uploaded,
                                  GpuModel& model, std::string& path) {
    const MeshImage* image = FindMeshImage(mesh, index);
    if (image == nullptr) return 0;
    if (image->bytes.empty()) {
        path = image->path;
        return 0;
    }
    int64_t& name = uploaded[static_cast<size_t>(index)];
    if (name >= 0) return static_cast<uint32_t>(name);
    const uint32_t texture = LoadTextureMemory(image->bytes.data(), image->bytes.size(), label.c_str(), true, 0);
    name = texture;
    if (texture != 0) model.textures.push_back(texture);
    return texture;
}

bool LoadModel(const char* path, GpuModel& model) {
    model.submeshes.clear();
    model.materials.clear();
    model.textures.clear();
    model.loaded = false;
    if (path == nullptr || path[0] == '\0') return false;
    MeshData mesh;
    if (!LoadMeshAsset(std::filesystem::path(path), mesh)) return false;
    std::vector<int64_t> uploaded(mesh.images.size(), -1);  // texture name per image; -1 until tried
    for (size_t i = 0; i < mesh.materials.size(); ++i) {
        const MeshMaterial& source = mesh.materials[i];
        GpuMaterial material;
        for (int k = 0; k < 4; ++k) material.color[k] = source.baseColor[k];
        // Labels follow the index of the first material that uses the image.
        material.baseColorTexture = LoadMaterialImage(mesh, source.baseColorImage, std::string(path) + "#image" + std::to_string(i),
                                                      uploaded, model, material.baseColorPath);
        material.hasBaseColorTexture = material.baseColorTexture != 0;
        material.normalTexture = LoadMaterialImage(mesh, source.normalImage, std::string(path) + "#normal" + std::to_string(i),
                                                   uploaded, model, material.normalPath);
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
    std::fprintf(stderr, "[MeshAsset] Loaded %s with %d submeshes and %d vertices\n", QuotedForSentence(path).c_str(), static_cast<int>(model.submeshes.size()),
                 static_cast<int>(totalVertices > INT32_MAX ? INT32_MAX : totalVertices));
    return model.loaded;
}

void FreeGpuModel(GpuModel& model) {
    for (GpuSubmesh& submesh : model.submeshes) {
        if (submesh.vertexArray) glDeleteVertexArrays(1, &submesh.vertexArray);
        if (submesh.buffer) glDeleteBuffers(1, &submesh.buffer);
    }
    for (uint32_t& texture : model.textures)
        if (texture) glDeleteTextures(1, &texture);
    model.submeshes.clear();
    model.materials.clear();
    model.textures.clear();
    model.loaded = false;
}

}  // namespace tavrin::render
