// The HDR post-processing pipeline: a floating-point target the scene is drawn into, a bright
// pass, eight one-dimensional Gaussian blur passes and a composite through exposure, the ACES
// filmic curve and a 2.2 gamma. Colour targets are RGB16F, or RGBA16F where a driver cannot render
// to RGB16F. Messages carry the tag "[Pipeline]".
#pragma once
#include <cstdint>

namespace tavrin::render {

struct PipelineSettings {
    int32_t width;
    int32_t height;
    float threshold;       // 0.45: luminance where bloom starts
    float bloomStrength;   // 1.1
    int32_t blurPasses;    // 8, alternating horizontal and vertical
    float exposure;        // 1.35
};

struct Pipeline {
    PipelineSettings settings;
    uint32_t brightProgram, blurProgram, compositeProgram;
    uint32_t emptyVertexArray;  // full-screen triangles need no attributes
    uint32_t hdrFramebuffer, hdrColor, hdrDepth;
    uint32_t brightFramebuffer, brightColor;
    uint32_t blurFramebuffer[2], blurColor[2];
    uint32_t colorFormat;       // GL_RGB16F, or GL_RGBA16F after the fallback
    bool complete;              // every framebuffer was complete at the last (re)creation
};

PipelineSettings InitPipelineSettings(int32_t width, int32_t height);
Pipeline* CreatePostPipeline(const PipelineSettings& settings);
void ResizePipeline(Pipeline* pipeline, int32_t width, int32_t height);  // nothing when unchanged
void FreePipeline(Pipeline* pipeline);
void ClearHdrTarget(const Pipeline& pipeline);
uint32_t BindHdrTarget(const Pipeline& pipeline);
void BloomPass(const Pipeline& pipeline);
void CompositePass(const Pipeline& pipeline, uint32_t targetFramebuffer, int32_t x, int32_t y, int32_t width, int32_t height);
void CompositeFull(const Pipeline& pipeline, uint32_t targetFramebuffer);
void CompositeInto(const Pipeline& pipeline, uint32_t targetFramebuffer, int32_t x, int32_t y, int32_t width, int32_t height);

}  // namespace tavrin::render
