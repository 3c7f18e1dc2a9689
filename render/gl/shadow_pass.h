// The shadow map: the depth of the sphere-shaped bodies seen from the light, in a square depth
// texture, with the light's orthographic view-projection fitted to the casters each frame.
// Models cast no shadow. The map's size follows the viewport (ShadowMapSizeFor): a software
// rasteriser pays for every texel it clears, and the light's frustum spans all the casters, so a
// map larger than the picture adds cost and little detail. Messages carry the tag "[ShadowMapPass]".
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

constexpr int32_t kSmallestShadowMapSize = 512;
constexpr int32_t kLargestShadowMapSize = 2048;

ShadowMapPass* CreateShadowMapPass(int32_t size);
// The largest power of two not above the viewport's longer side, within [512, 2048].
int32_t ShadowMapSizeFor(int32_t width, int32_t height);
// Gives the depth texture a new size (nothing when unchanged or below 1).
void ResizeShadowMapPass(ShadowMapPass& pass, int32_t size);
// A visible body drawn as a sphere that is not the light.
bool CastsShadow(const RenderScene& scene, const BodyView& view);
void FreeShadowMapPass(ShadowMapPass* pass);
uint32_t ShadowMapTexture(const ShadowMapPass* pass);

// The centre of the shadow casters (their mean position) and the unit direction from it towards the
// light ((-0.4, -1, -0.2) normalised without a light): the frame the light's view is built on.
void ShadowLightFrame(const RenderScene& scene, float centre[3], float light[3]);
// The light's view-projection fitted to the shadow casters (views visible, no model, not the light).
void ComputeLightViewProjection(const RenderScene& scene, float out[16]);
// Draws the casters' depth when the scene casts shadows and returns the light view-projection.
// `heightMaps` maps a view index to its height-map texture.
void RenderShadowMap(ShadowMapPass& pass, const RenderScene& scene, uint32_t sphereVertexArray, int32_t sphereIndexCount,
                     int32_t framebufferWidth, int32_t framebufferHeight, const std::map<int32_t, uint32_t>& heightMaps,
                     float lightViewProjection[16]);

}  // namespace tavrin::render
