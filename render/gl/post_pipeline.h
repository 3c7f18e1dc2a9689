// The HDR post-processing pipeline: a floating-point target the scene is drawn into, a bloom chain
// at reduced resolution and a composite through exposure, the ACES filmic curve and a 2.2 gamma.
//
// The bloom keeps the look of a separable Gaussian blur of the bright parts (a spread of about
// 3.4 pixels) at a small part of its cost on a software rasteriser: the bright pass writes a
// half-resolution level (each of its pixels the mean of four thresholded scene pixels), each
// further level is a 13-tap downsample of the one above, and a 3 x 3 tent upsample carries the
// smallest level back up to the half-resolution one that the composite reads. Two levels give the
// spread of the full-resolution blur; more levels widen the glow.
//
// Colour targets are RGB16F, or RGBA16F where a driver cannot render to RGB16F. Messages carry the
// tag "[Pipeline]".
#pragma once
#include <cstdint>

namespace tavrin::render {

constexpr int32_t kMaxBloomLevels = 6;

struct PipelineSettings {
    int32_t width;
    int32_t height;
    float threshold;       // 0.45: luminance where bloom starts
    float bloomStrength;   // 1.1
    int32_t bloomLevels;   // 2: half and quarter resolution (1 .. kMaxBloomLevels)
    float upsampleRadius;  // 0.35: the tent's reach in texels of the smaller level
    float exposure;        // 1.35
};

struct Pipeline {
    PipelineSettings settings;
    uint32_t brightProgram, downsampleProgram, upsampleProgram, compositeProgram;
    uint32_t emptyVertexArray;  // full-screen triangles need no attributes
    uint32_t hdrFramebuffer, hdrColor, hdrDepth;
    // Level 0 is half the target's size (rounded up), each next level half the one before (at least 1).
    int32_t levelCount;
    int32_t levelWidth[kMaxBloomLevels], levelHeight[kMaxBloomLevels];
    uint32_t levelFramebuffer[kMaxBloomLevels], levelColor[kMaxBloomLevels];
    uint32_t colorFormat;       // GL_RGB16F, or GL_RGBA16F after the fallback
    bool complete;              // every framebuffer was complete at the last (re)creation
};

PipelineSettings InitPipelineSettings(int32_t width, int32_t height);
// The sizes of the bloom levels of a target; returns how many there are (`levels` clamped to 1 .. max).
int32_t BloomLevelSizes(int32_t width, int32_t height, int32_t levels, int32_t* levelWidth, int32_t* levelHeight);
Pipeline* CreatePostPipeline(const PipelineSettings& settings);
void ResizePipeline(Pipeline* pipeline, int32_t width, int32_t height);  // nothing when unchanged
void FreePipeline(Pipeline* pipeline);
void ClearHdrTarget(const Pipeline& pipeline);
uint32_t BindHdrTarget(const Pipeline& pipeline);
void BloomPass(const Pipeline& pipeline);
uint32_t BloomTexture(const Pipeline& pipeline);  // what the composite adds: level 0 after the upsample
void CompositePass(const Pipeline& pipeline, uint32_t targetFramebuffer, int32_t x, int32_t y, int32_t width, int32_t height);
void CompositeFull(const Pipeline& pipeline, uint32_t targetFramebuffer);
void CompositeInto(const Pipeline& pipeline, uint32_t targetFramebuffer, int32_t x, int32_t y, int32_t width, int32_t height);

}  // namespace tavrin::render
