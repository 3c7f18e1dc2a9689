// The per-mission owner of every OpenGL object of the 3D scene: the lit, line and star programs,
// the unit sphere every body is drawn with, the streamed star and line buffers, the shadow pass,
// the post-processing pipeline (made by the first DrawScene) and two caches that load textures (beside
// the frame) and models on first use. Create after the window's context is current; destroy with the same context.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "render/camera/camera_controller.h"
#include "render/gl/post_pipeline.h"
#include "render/gl/shadow_pass.h"
#include "render/image/texture_beside_frame.h"
#include "render/model/gpu_model.h"
#include "render/scene/render_scene.h"

namespace tavrin::render {

constexpr int32_t kSphereStacks = 192;
constexpr int32_t kSphereSlices = 192;
constexpr int32_t kShadowMapSize = 2048;
constexpr int32_t kLineBufferPoints = kTrailCapacity + 1;  // a full trail plus the live point

struct Renderer {
    Pipeline* pipeline;                 // null until the first DrawScene
    uint32_t litProgram, lineProgram, starProgram;
    ShadowMapPass* shadowPass;
    uint32_t sphereVertexArray, sphereVertexBuffer, sphereIndexBuffer;
    int32_t sphereIndexCount;
    uint32_t proceduralVertexArray;     // no attributes: terrain tiles come from the vertex index
    uint32_t lineVertexArray, lineBuffer;
    uint32_t starVertexArray, starBuffer;
    // "path|mip|limit" -> its texture, read beside the frame; failures kept, never asked again
    std::map<std::string, TextureBesideFrame> textureCache;
    std::map<std::string, GpuModel> meshCache;     // path -> model; failures kept, never drawn
    std::set<uint64_t> loggedTerrainBodies;
    int32_t pipelineWidth, pipelineHeight;
};

Renderer* CreateRenderer();
void DestroyRenderer(Renderer* renderer);  // null does nothing
// The cached model of a path, loaded on first request; null when it failed or the path is empty.
const GpuModel* GetMesh(Renderer* renderer, const char* path);
// The cached texture of (path, mipmaps, limit), read beside the frame: 0 until it has landed (the
// first request starts its read; the frames draw without it meanwhile), and for good when it failed.
uint32_t GetTexture(Renderer* renderer, const char* path, bool mipmaps, int32_t limit);
// For tests and benchmarks, which may wait: every texture asked for has been read, and lands at its
// next GetTexture (the next DrawScene).
void WaitForRendererTextures(Renderer* renderer);
std::string TextureCacheKey(const char* path, bool mipmaps, int32_t limit);

// Draws one frame into the viewport's area (or the whole framebuffer when `viewport` is null).
void DrawScene(Renderer* renderer, const RenderScene& scene, const CameraView& camera, int32_t framebufferWidth,
               int32_t framebufferHeight, const SceneViewport* viewport);

}  // namespace tavrin::render
