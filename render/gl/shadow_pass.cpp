#include "render/gl/shadow_pass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/gl/scene_shaders.h"
#include "render/gl/shader_program.h"
#include "render/scene/matrix4.h"

namespace tavrin::render {

ShadowMapPass* CreateShadowMapPass(int32_t size) {
    ShadowMapPass* pass = new ShadowMapPass{};
    pass->program = LinkProgram(kShadowVertexShader, kShadowFragmentShader, nullptr, "[ShadowMapPass]");
    pass->size = size;
    glGenFramebuffers(1, &pass->framebuffer);
    glGenTextures(1, &pass->depthTexture);
    glBindTexture(GL_TEXTURE_2D, pass->depthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glBindFramebuffer(GL_FRAMEBUFFER, pass->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, pass->depthTexture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        std::fprintf(stderr, "[ShadowMapPass] FBO incomplete.\n");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pass;
}

int32_t ShadowMapSizeFor(int32_t width, int32_t height) {
    const int32_t longest = std::max(width, height);
    int32_t size = kSmallestShadowMapSize;
    while (size < kLargestShadowMapSize && size * 2 <= longest) size *= 2;
    return size;
}

void ResizeShadowMapPass(ShadowMapPass& pass, int32_t size) {
    if (size < 1 || size == pass.size) return;
    pass.size = size;
    glBindTexture(GL_TEXTURE_2D, pass.depthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, pass.framebuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        std::fprintf(stderr, "[ShadowMapPass] FBO incomplete.\n");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FreeShadowMapPass(ShadowMapPass* pass) {
    if (pass == nullptr) return;
    glDeleteFramebuffers(1, &pass->framebuffer);
    glDeleteTextures(1, &pass->depthTexture);
    glDeleteProgram(pass->program);
    delete pass;
}

uint32_t ShadowMapTexture(const ShadowMapPass* pass) { return pass ? pass->depthTexture : 0; }

bool CastsShadow(const RenderScene& scene, const BodyView& view) {
    return view.visible && !view.model.enabled && (scene.lightBodyId == 0 || view.id != scene.lightBodyId);
}

void ShadowLightFrame(const RenderScene& scene, float centre[3], float light[3]) {
    const int32_t count = std::clamp(scene.bodyCount, 0, kMaxBodyViews);
    for (int k = 0; k < 3; ++k) centre[k] = 0.0f;
    int casters = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!CastsShadow(scene, scene.bodies[i])) continue;
        for (int k = 0; k < 3; ++k) centre[k] += static_cast<float>(scene.bodies[i].position[k]);
        ++casters;
    }
    if (casters > 0) for (int k = 0; k < 3; ++k) centre[k] /= static_cast<float>(casters);
    const float fallback[3] = {-0.4f, -1.0f, -0.2f};
    for (int k = 0; k < 3; ++k) light[k] = scene.hasLight ? static_cast<float>(scene.lightPosition[k]) - centre[k] : fallback[k];
    const float lightLength = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    if (lightLength > 1e-6f) for (int k = 0; k < 3; ++k) light[k] /= lightLength;
}

void ComputeLightViewProjection(const RenderScene& scene, float out[16]) {
    const int32_t count = std::clamp(scene.bodyCount, 0, kMaxBodyViews);
    float centre[3], light[3];
    ShadowLightFrame(scene, centre, light);
    float extent = 1.0f;
    for (int32_t i = 0; i < count; ++i) {
        const BodyView& view = scene.bodies[i];
        if (!CastsShadow(scene, view)) continue;
        const float largest = static_cast<float>(
            std::max({SanitizedScale(view.scale[0]), SanitizedScale(view.scale[1]), SanitizedScale(view.scale[2])}));
        float d[3];
        for (int k = 0; k < 3; ++k) d[k] = static_cast<float>(view.position[k]) - centre[k];
        extent = std::max(extent, largest * view.radius + std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    }
    const float eye[3] = {centre[0] + 2.5f * extent * light[0], centre[1] + 2.5f * extent * light[1], centre[2] + 2.5f * extent * light[2]};
    const float up[3] = {0, 1, 0};
    float view[16], projection[16];
    LookAtMatrix(eye, centre, up, view);
    Matrix4Identity(projection);
    if (std::fabs(3.2f * extent) >= 1e-9f && std::fabs(8.0f * extent) >= 1e-9f) {
        projection[0] = 1.0f / (1.6f * extent);
        projection[5] = 1.0f / (1.6f * extent);
        projection[10] = -1.0f / (4.0f * extent);
    }
    Matrix4Multiply(projection, view, out);
}

void RenderShadowMap(ShadowMapPass& pass, const RenderScene& scene, uint32_t sphereVertexArray, int32_t sphereIndexCount,
                     int32_t framebufferWidth, int32_t framebufferHeight, const std::map<int32_t, uint32_t>& heightMaps,
                     float lightViewProjection[16]) {
    ComputeLightViewProjection(scene, lightViewProjection);
    if (!scene.castShadows) {
        glViewport(0, 0, framebufferWidth, framebufferHeight);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, pass.framebuffer);
    glViewport(0, 0, pass.size, pass.size);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glUseProgram(pass.program);
    glUniformMatrix4fv(glGetUniformLocation(pass.program, "uLightVP"), 1, GL_FALSE, lightViewProjection);
    glBindVertexArray(sphereVertexArray);
    const int32_t count = std::clamp(scene.bodyCount, 0, kMaxBodyViews);
    for (int32_t i = 0; i < count; ++i) {
        const BodyView& view = scene.bodies[i];
        if (!CastsShadow(scene, view)) continue;
        const double scale[3] = {view.radius * SanitizedScale(view.scale[0]), view.radius * SanitizedScale(view.scale[1]),
                                 view.radius * SanitizedScale(view.scale[2])};
        float rotation[16], model[16];
        QuaternionToMatrix(view.orientation, rotation);
        Matrix4TranslateRotateScale(view.position, rotation, scale, model);
        glUniformMatrix4fv(glGetUniformLocation(pass.program, "uModel"), 1, GL_FALSE, model);
        const auto map = heightMaps.find(i);
        glUniform1i(glGetUniformLocation(pass.program, "uUseDisplacementTexture"), map != heightMaps.end() ? 1 : 0);
        if (map != heightMaps.end()) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, map->second);
            glUniform1i(glGetUniformLocation(pass.program, "uDisplacementTex"), 0);
        }
        glUniform1f(glGetUniformLocation(pass.program, "uDisplacementStrength"), view.displacementStrength);
        glUniform1f(glGetUniformLocation(pass.program, "uDisplacementBias"), view.displacementBias);
        glDrawElements(GL_TRIANGLES, sphereIndexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, framebufferWidth, framebufferHeight);
}

}  // namespace tavrin::render
