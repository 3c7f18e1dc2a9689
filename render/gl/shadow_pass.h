// The shadow map: the depth of the sphere-shaped bodies seen from the light, in a square depth
// texture, with the light's orthographic view-projection fitted to the casters each frame.
// Models cast no shadow. Messages carry the tag "[ShadowMapPass]".
#pragma once
#include <cstdint>
#include <map>

#include "render/scene/render_scene.h"

namespace tavrin::render {

struct ShadowMapPass {
    uint32_t program;
    uint32_t framebuffer;
    uint32_t depthTexture;  // sampled as an ordinary texture; border 1 gives no shadow outside
    int32_t size;
};

ShadowMapPass* CreateShadowMapPass(int32_t size);
void FreeShadowMapPass(ShadowMapPass* pass);
uint32_t ShadowMapTexture(const ShadowMapPass* pass);

// The light's view-projection fitted to the shadow casters (views visible, no model, not the light).
void ComputeLightViewProjection(const RenderScene& scene, float out[16]);
// Draws the casters' depth when the scene casts shadows and returns the light view-projection.
// `heightMaps` maps a view index to its height-map texture.
void RenderShadowMap(ShadowMapPass& pass, const RenderScene& scene, uint32_t sphereVertexArray, int32_t sphereIndexCount,
                     int32_t framebufferWidth, int32_t framebufferHeight, const std::map<int32_t, uint32_t>& heightMaps,
                     float lightViewProjection[16]);

}  // namespace tavrin::render
