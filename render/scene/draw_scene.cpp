// One frame of the 3D view: shadow map, HDR target, stars, trails and predicted path, lit bodies
// and models (the light body first, far away at its apparent size), bloom, composite into the window.
// Everything is drawn relative to the eye: world positions lose the eye in doubles before they
// become floats, so planetary distances never reach single precision.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "render/scene/matrix4.h"
#include "render/scene/renderer.h"
#include "render/scene/uv_sphere.h"
#include "render/scene/shadow_reach.h"

namespace tavrin::render {

namespace {

constexpr double kStarSphereRadius = 5000.0;  // stars and the light body sit inside the far plane

std::string SlotPath(const TextureSlot& slot) {
    if (!slot.enabled) return std::string();
    return std::string(slot.path, strnlen(slot.path, sizeof slot.path));
}

GLint Location(uint32_t program, const char* name) { return glGetUniformLocation(program, name); }
void SetInt(uint32_t program, const char* name, int value) { glUniform1i(Location(program, name), value); }
void SetFloat(uint32_t program, const char* name, float value) { glUniform1f(Location(program, name), value); }
void SetVec3(uint32_t program, const char* name, double x, double y, double z) {
    glUniform3f(Location(program, name), static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}
void SetMat4(uint32_t program, const char* name, const float m[16]) { glUniformMatrix4fv(Location(program, name), 1, GL_FALSE, m); }
void BindUnit(uint32_t program, const char* sampler, int unit, uint32_t texture) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    SetInt(program, sampler, unit);
}

void DrawStars(Renderer& renderer, const RenderScene& scene, const CameraView& camera) {
    const int32_t count = std::clamp(scene.starCount, 0, kMaxStarPoints);
    if (count == 0) return;
    std::vector<float> vertices;
    vertices.reserve(static_cast<size_t>(count) * 8);
    for (int32_t i = 0; i < count; ++i) {
        const StarPoint& star = scene.stars[i];
        if (!star.visible) continue;
        const double d[3] = {star.position[0] - camera.eye[0], star.position[1] - camera.eye[1], star.position[2] - camera.eye[2]};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (length < 1e-9) continue;
        const float vertex[8] = {static_cast<float>(d[0] / length * kStarSphereRadius), static_cast<float>(d[1] / length * kStarSphereRadius),
                                 static_cast<float>(d[2] / length * kStarSphereRadius), static_cast<float>(star.color[0]),
                                 static_cast<float>(star.color[1]), static_cast<float>(star.color[2]), star.intensity, star.size};
        vertices.insert(vertices.end(), vertex, vertex + 8);
    }
    if (vertices.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glUseProgram(renderer.starProgram);
    SetMat4(renderer.starProgram, "uView", camera.view);
    SetMat4(renderer.starProgram, "uProj", camera.projection);
    glBindVertexArray(renderer.starVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, renderer.starBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data());
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(vertices.size() / 8));
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void DrawLineStrip(Renderer& renderer, const std::vector<float>& points, const double color[3]) {
    glBindVertexArray(renderer.lineVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, renderer.lineBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(points.size() * sizeof(float)), points.data());
    SetVec3(renderer.lineProgram, "uColor", color[0], color[1], color[2]);
    glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(points.size() / 3));
}

void AppendEyeRelative(std::vector<float>& out, const double point[3], const double eye[3]) {
    for (int k = 0; k < 3; ++k) out.push_back(static_cast<float>(point[k] - eye[k]));
}

void DrawLines(Renderer& renderer, const RenderScene& scene, const CameraView& camera) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const uint32_t program = renderer.lineProgram;
    glUseProgram(program);
    SetMat4(program, "uView", camera.view);
    SetMat4(program, "uProj", camera.projection);
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glUniform2f(Location(program, "uViewport"), static_cast<float>(std::max(1, viewport[2])), static_cast<float>(std::max(1, viewport[3])));
    const float lineScale = std::max(1.0f, static_cast<float>(viewport[3]) / 1080.0f);
    SetFloat(program, "uWidth", 3.0f * lineScale);
    std::vector<float> points;
    points.reserve(kLineBufferPoints * 3);
    if (!scene.trailsHidden) {
        const int32_t count = std::clamp(scene.bodyCount, 0, kMaxBodyViews);
        for (int32_t i = 0; i < count; ++i) {
            const TrailRing& trail = scene.trails[i];
            const int32_t stored = std::clamp(trail.count, 0, kTrailCapacity);
            if (!trail.drawable || stored < 2) continue;
            points.clear();
            const int32_t first = stored < kTrailCapacity ? 0 : ((trail.head % kTrailCapacity) + kTrailCapacity) % kTrailCapacity;
            for (int32_t k = 0; k < stored; ++k) AppendEyeRelative(points, trail.points[(first + k) % kTrailCapacity], camera.eye);
            if (trail.hasLivePoint) AppendEyeRelative(points, trail.livePoint, camera.eye);
            DrawLineStrip(renderer, points, trail.color);
        }
    }
    const PredictionView& prediction = scene.prediction;
    const int32_t predicted = std::clamp(prediction.count, 0, kMaxPredictionPoints);
    if (prediction.hasPath && predicted >= 2) {
        SetFloat(program, "uWidth", 2.5f * lineScale);
        points.clear();
        for (int32_t k = 0; k < predicted; ++k) {
            const double point[3] = {prediction.positions[k].x, prediction.positions[k].y, prediction.positions[k].z};
            AppendEyeRelative(points, point, camera.eye);
        }
        DrawLineStrip(renderer, points, prediction.pathColor);
    }
    glDisable(GL_BLEND);
}

void SetLitFrameUniforms(const Renderer& renderer, const RenderScene& scene, const CameraView& camera, const float lightViewProjection[16]) {
    const uint32_t p = renderer.litProgram;
    glUseProgram(p);
    SetMat4(p, "uView", camera.view);
    SetMat4(p, "uProj", camera.projection);
    SetVec3(p, "uCameraPos", camera.eye[0], camera.eye[1], camera.eye[2]);
    SetVec3(p, "uEye", 0, 0, 0);
    SetMat4(p, "uLightVP", lightViewProjection);
    SetVec3(p, "uLightPos", scene.lightPosition[0] - camera.eye[0], scene.lightPosition[1] - camera.eye[1],
            scene.lightPosition[2] - camera.eye[2]);
    SetVec3(p, "uLightColor", scene.lightColor[0], scene.lightColor[1], scene.lightColor[2]);
    SetFloat(p, "uLightIntensity", scene.hasLight ? scene.lightIntensity : 0.0f);
    SetFloat(p, "uAmbientIntensity", scene.ambientIntensity);
    SetFloat(p, "uMetresPerUnit", static_cast<float>(scene.metresPerUnit > 0.0 ? scene.metresPerUnit : 1.0));
    SetInt(p, "uUseInverseSquare", scene.useInverseSquare);
    BindUnit(p, "uShadowMap", 4, ShadowMapTexture(renderer.shadowPass));
}

// A material's texture: the model's own, or the file it names as the renderer's cache has it (0 until
// it has landed).
uint32_t MaterialTexture(Renderer& renderer, uint32_t own, const std::string& path) {
    return own != 0 || path.empty() ? own : GetTexture(&renderer, path.c_str(), true, 0);
}

void DrawModel(Renderer& renderer, const GpuModel& model) {
    const uint32_t p = renderer.litProgram;
    const char* off[] = {"uUseNormalTexture", "uUseSpecularTexture", "uUseNightTexture", "uUseCloudTexture", "uUseDisplacementTexture"};
    for (const char* name : off) SetInt(p, name, 0);
    const char* samplers[] = {"uNormalTex", "uSpecularTex", "uNightTex", "uCloudTex", "uDisplacementTex"};
    for (int k = 0; k < 5; ++k) BindUnit(p, samplers[k], 5 + k, 0);
    for (const GpuSubmesh& submesh : model.submeshes) {
        const GpuMaterial& material = model.materials[static_cast<size_t>(submesh.material)];
        SetVec3(p, "uColor", material.color[0], material.color[1], material.color[2]);
        // Both fetched before either is bound: a texture that lands binds itself on the active unit.
        const uint32_t albedo = MaterialTexture(renderer, material.baseColorTexture, material.baseColorPath);
        const uint32_t normal = MaterialTexture(renderer, material.normalTexture, material.normalPath);
        SetInt(p, "uUseAlbedoTexture", albedo != 0);
        BindUnit(p, "uAlbedoTex", 3, albedo);
        SetInt(p, "uUseNormalTexture", normal != 0);
        BindUnit(p, "uNormalTex", 5, normal);
        glBindVertexArray(submesh.vertexArray);
        glDrawArrays(GL_TRIANGLES, 0, submesh.vertexCount);
    }
}

void DrawSphereBody(Renderer& renderer, const BodyView& view, const CameraView& camera) {
    const uint32_t p = renderer.litProgram;
    struct Slot { const TextureSlot* slot; const char* flag; const char* sampler; int unit; bool mipmaps; int32_t limit; };
    const Slot slots[] = {{&view.albedo, "uUseAlbedoTexture", "uAlbedoTex", 3, true, 0},
                          {&view.normal, "uUseNormalTexture", "uNormalTex", 5, true, 0},
                          {&view.specular, "uUseSpecularTexture", "uSpecularTex", 6, true, 0},
                          {&view.night, "uUseNightTexture", "uNightTex", 7, false, 4096},
                          {&view.cloud, "uUseCloudTexture", "uCloudTex", 8, true, 0},
                          {&view.displacement, "uUseDisplacementTexture", "uDisplacementTex", 9, true, 0}};
    SetVec3(p, "uColor", view.color[0], view.color[1], view.color[2]);
    // Fetch every texture before binding any: a first load binds its new texture on the active unit.
    uint32_t textures[6];
    for (int k = 0; k < 6; ++k) {
        const std::string path = SlotPath(*slots[k].slot);
        textures[k] = path.empty() ? 0 : GetTexture(&renderer, path.c_str(), slots[k].mipmaps, slots[k].limit);
    }
    for (int k = 0; k < 6; ++k) {
        SetInt(p, slots[k].flag, textures[k] != 0);
        BindUnit(p, slots[k].sampler, slots[k].unit, textures[k]);
    }
    glBindVertexArray(renderer.sphereVertexArray);
    glDrawElements(GL_TRIANGLES, renderer.sphereIndexCount, GL_UNSIGNED_INT, nullptr);
    if (view.terrainStacks >= 1 && view.terrainSlices >= 1) {
        const int32_t stacks = std::max(1, view.terrainStacks), slices = std::max(3, view.terrainSlices);
        const TerrainTileStats stats = DrawProceduralSphere(&renderer, view, camera, stacks, slices);
        if (renderer.loggedTerrainBodies.insert(view.id).second)
            std::fprintf(stderr,
                         "[Renderer] Adaptive terrain body %llu max=%dx%d base=192x192 facing=%d inView=%d detail=%d overlay tiles=%d "
                         "full=%d step2=%d step4=%d step8=%d coarse=%d overlay=%lld vertices, %lld triangles.\n",
                         static_cast<unsigned long long>(view.id), slices, stacks, stats.facing, stats.inView, stats.detail,
                         stats.overlayTiles, stats.full, stats.step2, stats.step4, stats.step8, stats.coarse,
                         static_cast<long long>(stats.vertices), static_cast<long long>(stats.triangles));
    }
}

void DrawBody(Renderer& renderer, const RenderScene& scene, const BodyView& view, const CameraView& camera, bool receivesShadow) {
    const bool isLight = scene.hasLight && view.id == scene.lightBodyId;
    const GpuModel* model = nullptr;
    if (view.model.enabled) {
        const std::string path = SlotPath(view.model);
        model = GetMesh(&renderer, path.c_str());
    }
    double scale[3];
    if (model) {
        const double s = SanitizedScale(view.modelScale);
        scale[0] = scale[1] = scale[2] = s;
    } else {
        for (int k = 0; k < 3; ++k) scale[k] = view.radius * SanitizedScale(view.scale[k]);
    }
    double p[3] = {view.position[0] - camera.eye[0], view.position[1] - camera.eye[1], view.position[2] - camera.eye[2]};
    if (isLight) {
        // Far away at its apparent size: same direction and angular size, inside the far plane.
        const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (length > 1e-6) {
            const double factor = kStarSphereRadius / length;
            for (int k = 0; k < 3; ++k) { p[k] *= factor; scale[k] *= factor; }
        }
    }
    float rotation[16], modelMatrix[16];
    QuaternionToMatrix(view.orientation, rotation);
    Matrix4TranslateRotateScale(p, rotation, scale, modelMatrix);
    float normalMatrix[9];
    for (int c = 0; c < 3; ++c) {
        const double divisor = std::fabs(scale[c]) <= 1e-8 ? 1.0 : scale[c];
        for (int r = 0; r < 3; ++r) normalMatrix[c * 3 + r] = static_cast<float>(rotation[c * 4 + r] / divisor);
    }
    if (isLight) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    const uint32_t program = renderer.litProgram;
    SetMat4(program, "uModel", modelMatrix);
    glUniformMatrix3fv(Location(program, "uNormalMatrix"), 1, GL_FALSE, normalMatrix);
    SetFloat(program, "uEmissive", view.emissive);
    SetFloat(program, "uDisplacementStrength", view.displacementStrength);
    SetFloat(program, "uDisplacementBias", view.displacementBias);
    SetFloat(program, "uSpecularStrength", view.specularStrength);
    SetFloat(program, "uSpecularPower", view.specularPower);
    SetFloat(program, "uNightLightStrength", view.nightLightStrength);
    SetInt(program, "uUseProceduralSphere", 0);
    SetInt(program, "uCastShadows", receivesShadow);
    if (model) DrawModel(renderer, *model);
    else DrawSphereBody(renderer, view, camera);
    if (isLight) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }
}

// Where the picture goes in the window: the viewport clipped to the framebuffer (64-bit sums, so a
// hostile rectangle cannot wrap the clipping), or the whole framebuffer without a viewport.
struct TargetArea {
    int32_t x, bottom, width, height;
};

bool FindTargetArea(int32_t framebufferWidth, int32_t framebufferHeight, const SceneViewport* viewport, TargetArea& area) {
    if (viewport == nullptr) {
        area = {0, 0, framebufferWidth, framebufferHeight};
        return true;
    }
    if (!viewport->valid) return false;
    const int64_t x = std::clamp<int64_t>(viewport->x, 0, framebufferWidth);
    const int64_t top = std::clamp<int64_t>(viewport->y, 0, framebufferHeight);
    const int64_t w = std::clamp<int64_t>(viewport->width, 0, framebufferWidth - x);
    const int64_t h = std::clamp<int64_t>(viewport->height, 0, framebufferHeight - top);
    if (w <= 0 || h <= 0) return false;
    area = {static_cast<int32_t>(x), static_cast<int32_t>(framebufferHeight - top - h), static_cast<int32_t>(w), static_cast<int32_t>(h)};
    return true;
}

void ClearWindow(int32_t width, int32_t height, const SceneViewport& viewport) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(viewport.clearColor[0], viewport.clearColor[1], viewport.clearColor[2], viewport.clearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The HDR target is the size of the area it is shown in, so the composite copies it pixel for pixel
// and no pixel is drawn that the window does not show.
void FitPipeline(Renderer& renderer, int32_t width, int32_t height) {
    if (renderer.pipeline == nullptr) {
        renderer.pipeline = CreatePostPipeline(InitPipelineSettings(width, height));
    } else if (renderer.pipelineWidth != width || renderer.pipelineHeight != height) {
        ResizePipeline(renderer.pipeline, width, height);
    }
    renderer.pipelineWidth = width;
    renderer.pipelineHeight = height;
}

}  // namespace

void DrawScene(Renderer* renderer, const RenderScene& scene, const CameraView& camera, int32_t framebufferWidth,
               int32_t framebufferHeight, const SceneViewport* viewport) {
    if (renderer == nullptr || framebufferWidth < 1 || framebufferHeight < 1) return;
    TargetArea area{};
    const bool drawn = FindTargetArea(framebufferWidth, framebufferHeight, viewport, area);
    if (viewport != nullptr) ClearWindow(framebufferWidth, framebufferHeight, *viewport);
    if (!drawn) return;
    FitPipeline(*renderer, area.width, area.height);
    const int32_t bodyCount = std::clamp(scene.bodyCount, 0, kMaxBodyViews);
    std::map<int32_t, uint32_t> heightMaps;
    for (int32_t i = 0; i < bodyCount; ++i) {
        const std::string path = SlotPath(scene.bodies[i].displacement);
        if (path.empty()) continue;
        const uint32_t texture = GetTexture(renderer, path.c_str(), true, 0);
        if (texture) heightMaps[i] = texture;
    }
    // The map is drawn only when a shadow can fall on something in view, and read only by the bodies
    // a shadow can fall on.
    float lightViewProjection[16];
    bool shadowed[kMaxBodyViews];
    FindShadowedBodies(scene, shadowed);
    const bool shadows = scene.hasLight && scene.castShadows && ShadowReceiverInView(scene, camera, shadowed);
    if (shadows) {
        ResizeShadowMapPass(*renderer->shadowPass, ShadowMapSizeFor(area.width, area.height));
        RenderShadowMap(*renderer->shadowPass, scene, renderer->sphereVertexArray, renderer->sphereIndexCount, area.width,
                        area.height, heightMaps, lightViewProjection);
    } else {
        ComputeLightViewProjection(scene, lightViewProjection);
    }
    ClearHdrTarget(*renderer->pipeline);
    BindHdrTarget(*renderer->pipeline);
    glEnable(GL_DEPTH_TEST);
    DrawStars(*renderer, scene, camera);
    DrawLines(*renderer, scene, camera);
    SetLitFrameUniforms(*renderer, scene, camera, lightViewProjection);

    int32_t order[kMaxBodyViews];
    for (int32_t i = 0; i < bodyCount; ++i) order[i] = i;
    if (scene.hasLight)
        for (int32_t i = 0; i < bodyCount; ++i)
            if (scene.bodies[i].id == scene.lightBodyId) { std::swap(order[0], order[i]); break; }
    for (int32_t k = 0; k < bodyCount; ++k) {
        const BodyView& view = scene.bodies[order[k]];
        if (view.visible) DrawBody(*renderer, scene, view, camera, shadows && shadowed[order[k]]);
    }
    glBindVertexArray(0);
    BloomPass(*renderer->pipeline);
    CompositeInto(*renderer->pipeline, 0, area.x, area.bottom, area.width, area.height);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace tavrin::render
