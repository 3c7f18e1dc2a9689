#include "render/scene/renderer.h"

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "render/gl/scene_shaders.h"
#include "render/gl/shader_program.h"
#include "render/image/texture_loader.h"
#include "render/scene/uv_sphere.h"

namespace tavrin::render {

static void SetFloatAttribute(GLuint location, GLint components, GLsizei stride, size_t offset) {
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    glEnableVertexAttribArray(location);
}

Renderer* CreateRenderer() {
    Renderer* renderer = new Renderer{};
    renderer->litProgram = LinkProgram(kLitVertexShader, kLitFragmentShader, nullptr);
    renderer->lineProgram = LinkProgram(kLineVertexShader, kLineFragmentShader, kLineGeometryShader);
    renderer->starProgram = LinkProgram(kStarVertexShader, kStarFragmentShader, nullptr);
    renderer->shadowPass = CreateShadowMapPass(kShadowMapSize);

    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    BuildUvSphere(vertices, indices, kSphereStacks, kSphereSlices);
    renderer->sphereIndexCount = static_cast<int32_t>(indices.size());
    glGenVertexArrays(1, &renderer->sphereVertexArray);
    glGenBuffers(1, &renderer->sphereVertexBuffer);
    glGenBuffers(1, &renderer->sphereIndexBuffer);
    glBindVertexArray(renderer->sphereVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, renderer->sphereVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, renderer->sphereIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    SetFloatAttribute(0, 3, 32, 0);
    SetFloatAttribute(1, 3, 32, 12);
    SetFloatAttribute(2, 2, 32, 24);
    glBindVertexArray(0);

    glGenVertexArrays(1, &renderer->proceduralVertexArray);

    glGenVertexArrays(1, &renderer->lineVertexArray);
    glGenBuffers(1, &renderer->lineBuffer);
    glBindVertexArray(renderer->lineVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, renderer->lineBuffer);
    glBufferData(GL_ARRAY_BUFFER, kLineBufferPoints * 3 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    SetFloatAttribute(0, 3, 12, 0);

    glGenVertexArrays(1, &renderer->starVertexArray);
    glGenBuffers(1, &renderer->starBuffer);
    glBindVertexArray(renderer->starVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, renderer->starBuffer);
    glBufferData(GL_ARRAY_BUFFER, kMaxStarPoints * 32, nullptr, GL_DYNAMIC_DRAW);
    SetFloatAttribute(0, 3, 32, 0);
    SetFloatAttribute(1, 3, 32, 12);
    SetFloatAttribute(2, 1, 32, 24);
    SetFloatAttribute(3, 1, 32, 28);
    glBindVertexArray(0);
    return renderer;
}

void DestroyRenderer(Renderer* renderer) {
    if (renderer == nullptr) return;
    FreePipeline(renderer->pipeline);
    FreeShadowMapPass(renderer->shadowPass);
    const GLuint arrays[] = {renderer->sphereVertexArray, renderer->proceduralVertexArray, renderer->lineVertexArray,
                             renderer->starVertexArray};
    const GLuint buffers[] = {renderer->sphereVertexBuffer, renderer->sphereIndexBuffer, renderer->lineBuffer, renderer->starBuffer};
    glDeleteVertexArrays(4, arrays);
    glDeleteBuffers(4, buffers);
    // A texture still being read is let go, never waited for: the disk may not answer.
    for (auto& [key, texture] : renderer->textureCache) UnloadTextureBesideFrame(texture);
    for (auto& [path, model] : renderer->meshCache) FreeGpuModel(model);
    glDeleteProgram(renderer->litProgram);
    glDeleteProgram(renderer->lineProgram);
    glDeleteProgram(renderer->starProgram);
    delete renderer;
}

const GpuModel* GetMesh(Renderer* renderer, const char* path) {
    if (renderer == nullptr || path == nullptr || path[0] == '\0') return nullptr;
    auto found = renderer->meshCache.find(path);
    if (found == renderer->meshCache.end()) {
        // A failed model stays in the cache so it is not read again every frame.
        found = renderer->meshCache.emplace(path, GpuModel{}).first;
        LoadModel(path, found->second);
    }
    return found->second.loaded ? &found->second : nullptr;
}

std::string TextureCacheKey(const char* path, bool mipmaps, int32_t limit) {
    return std::string(path) + (mipmaps ? "|mip" : "|base") + "|" + std::to_string(limit);
}

uint32_t GetTexture(Renderer* renderer, const char* path, bool mipmaps, int32_t limit) {
    if (renderer == nullptr || path == nullptr || path[0] == '\0') return 0;
    TextureBesideFrame& texture = renderer->textureCache[TextureCacheKey(path, mipmaps, limit)];
    return TakeTextureBesideFrame(texture, path, mipmaps, limit);
}

void WaitForRendererTextures(Renderer* renderer) {
    if (renderer == nullptr) return;
    for (auto& [key, texture] : renderer->textureCache) WaitForTextureBesideFrame(texture);
}

}  // namespace tavrin::render
