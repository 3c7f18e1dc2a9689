#include "render/gl/post_pipeline.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>

#include "render/gl/scene_shaders.h"
#include "render/gl/shader_program.h"

namespace tavrin::render {

PipelineSettings InitPipelineSettings(int32_t width, int32_t height) {
    return PipelineSettings{width, height, 0.45f, 1.1f, 2, 0.35f, 1.35f};
}

int32_t BloomLevelSizes(int32_t width, int32_t height, int32_t levels, int32_t* levelWidth, int32_t* levelHeight) {
    const int32_t count = std::clamp(levels, 1, kMaxBloomLevels);
    int32_t w = std::max(1, width), h = std::max(1, height);
    for (int32_t i = 0; i < count; ++i) {
        w = std::max(1, (w + 1) / 2);
        h = std::max(1, (h + 1) / 2);
        levelWidth[i] = w;
        levelHeight[i] = h;
    }
    return count;
}

static uint32_t MakeColorTexture(uint32_t format, int32_t width, int32_t height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format == GL_RGBA16F ? GL_RGBA : GL_RGB, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

static bool AttachColor(uint32_t& framebuffer, uint32_t& texture, uint32_t format, int32_t width, int32_t height, uint32_t depth) {
    texture = MakeColorTexture(format, width, height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

static void ReleaseTargets(Pipeline& p) {
    auto drop = [](uint32_t& framebuffer, uint32_t& texture) {
        if (framebuffer) { glDeleteFramebuffers(1, &framebuffer); framebuffer = 0; }
        if (texture) { glDeleteTextures(1, &texture); texture = 0; }
    };
    drop(p.hdrFramebuffer, p.hdrColor);
    for (int32_t i = 0; i < kMaxBloomLevels; ++i) drop(p.levelFramebuffer[i], p.levelColor[i]);
    if (p.hdrDepth) { glDeleteRenderbuffers(1, &p.hdrDepth); p.hdrDepth = 0; }
    p.levelCount = 0;
}

static bool CreateTargetsWithFormat(Pipeline& p, uint32_t format) {
    const int32_t w = p.settings.width, h = p.settings.height;
    glGenRenderbuffers(1, &p.hdrDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, p.hdrDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    bool complete = AttachColor(p.hdrFramebuffer, p.hdrColor, format, w, h, p.hdrDepth);
    p.levelCount = BloomLevelSizes(w, h, p.settings.bloomLevels, p.levelWidth, p.levelHeight);
    for (int32_t i = 0; i < p.levelCount; ++i)
        complete = AttachColor(p.levelFramebuffer[i], p.levelColor[i], format, p.levelWidth[i], p.levelHeight[i], 0) && complete;
    return complete;
}

// RGB16F is not colour-renderable on every driver; RGBA16F is required to be.
static void CreateTargets(Pipeline& p) {
    p.colorFormat = GL_RGB16F;
    p.complete = CreateTargetsWithFormat(p, GL_RGB16F);
    if (!p.complete) {
        ReleaseTargets(p);
        p.colorFormat = GL_RGBA16F;
        p.complete = CreateTargetsWithFormat(p, GL_RGBA16F);
        if (p.complete) std::fprintf(stderr, "[Pipeline] RGB16F targets incomplete; using RGBA16F.\n");
    }
    if (!p.complete) std::fprintf(stderr, "[Pipeline] FBO incomplete.\n");
}

Pipeline* CreatePostPipeline(const PipelineSettings& settings) {
    Pipeline* p = new Pipeline{};
    p->settings = settings;
    p->brightProgram = LinkProgram(kFullScreenVertexShader, kBrightFragmentShader, nullptr, "[Pipeline]");
    p->downsampleProgram = LinkProgram(kFullScreenVertexShader, kDownsampleFragmentShader, nullptr, "[Pipeline]");
    p->upsampleProgram = LinkProgram(kFullScreenVertexShader, kUpsampleFragmentShader, nullptr, "[Pipeline]");
    p->compositeProgram = LinkProgram(kFullScreenVertexShader, kCompositeFragmentShader, nullptr, "[Pipeline]");
    glGenVertexArrays(1, &p->emptyVertexArray);
    CreateTargets(*p);
    return p;
}

void ResizePipeline(Pipeline* pipeline, int32_t width, int32_t height) {
    if (pipeline == nullptr || (pipeline->settings.width == width && pipeline->settings.height == height)) return;
    pipeline->settings.width = width;
    pipeline->settings.height = height;
    ReleaseTargets(*pipeline);
    CreateTargets(*pipeline);
}

void FreePipeline(Pipeline* pipeline) {
    if (pipeline == nullptr) return;
    ReleaseTargets(*pipeline);
    glDeleteVertexArrays(1, &pipeline->emptyVertexArray);
    glDeleteProgram(pipeline->brightProgram);
    glDeleteProgram(pipeline->downsampleProgram);
    glDeleteProgram(pipeline->upsampleProgram);
    glDeleteProgram(pipeline->compositeProgram);
    delete pipeline;
}

void ClearHdrTarget(const Pipeline& pipeline) {
    glBindFramebuffer(GL_FRAMEBUFFER, pipeline.hdrFramebuffer);
    glViewport(0, 0, pipeline.settings.width, pipeline.settings.height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

uint32_t BindHdrTarget(const Pipeline& pipeline) {
    glBindFramebuffer(GL_FRAMEBUFFER, pipeline.hdrFramebuffer);
    glViewport(0, 0, pipeline.settings.width, pipeline.settings.height);
    return pipeline.hdrFramebuffer;
}

static void DrawFullScreen() { glDrawArrays(GL_TRIANGLES, 0, 3); }

// Draws `program` into level `target` reading `source` (of `sourceWidth` x `sourceHeight`) on unit 0.
static void LevelPass(const Pipeline& p, uint32_t program, int32_t target, uint32_t source, int32_t sourceWidth, int32_t sourceHeight) {
    glBindFramebuffer(GL_FRAMEBUFFER, p.levelFramebuffer[target]);
    glViewport(0, 0, p.levelWidth[target], p.levelHeight[target]);
    glUseProgram(program);
    glBindTexture(GL_TEXTURE_2D, source);
    glUniform1i(glGetUniformLocation(program, "uTex"), 0);
    glUniform2f(glGetUniformLocation(program, "uTexelSize"), 1.0f / static_cast<float>(sourceWidth), 1.0f / static_cast<float>(sourceHeight));
    DrawFullScreen();
}

void BloomPass(const Pipeline& p) {
    if (p.levelCount < 1) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(p.emptyVertexArray);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, p.levelFramebuffer[0]);
    glViewport(0, 0, p.levelWidth[0], p.levelHeight[0]);
    glUseProgram(p.brightProgram);
    glBindTexture(GL_TEXTURE_2D, p.hdrColor);
    glUniform1i(glGetUniformLocation(p.brightProgram, "uHdrBuffer"), 0);
    glUniform1f(glGetUniformLocation(p.brightProgram, "uThreshold"), p.settings.threshold);
    DrawFullScreen();
    for (int32_t i = 1; i < p.levelCount; ++i)
        LevelPass(p, p.downsampleProgram, i, p.levelColor[i - 1], p.levelWidth[i - 1], p.levelHeight[i - 1]);
    glUseProgram(p.upsampleProgram);
    glUniform1f(glGetUniformLocation(p.upsampleProgram, "uRadius"), p.settings.upsampleRadius);
    for (int32_t i = p.levelCount - 2; i >= 0; --i)
        LevelPass(p, p.upsampleProgram, i, p.levelColor[i + 1], p.levelWidth[i + 1], p.levelHeight[i + 1]);
    glEnable(GL_DEPTH_TEST);
}

uint32_t BloomTexture(const Pipeline& pipeline) { return pipeline.levelCount > 0 ? pipeline.levelColor[0] : 0; }

void CompositePass(const Pipeline& p, uint32_t targetFramebuffer, int32_t x, int32_t y, int32_t width, int32_t height) {
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
    glViewport(x, y, width, height);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(p.compositeProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, p.hdrColor);
    glUniform1i(glGetUniformLocation(p.compositeProgram, "uHdrBuffer"), 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, BloomTexture(p));
    glUniform1i(glGetUniformLocation(p.compositeProgram, "uBloomBuffer"), 1);
    glUniform1f(glGetUniformLocation(p.compositeProgram, "uBloomStrength"), p.settings.bloomStrength);
    glUniform1f(glGetUniformLocation(p.compositeProgram, "uExposure"), p.settings.exposure);
    glBindVertexArray(p.emptyVertexArray);
    DrawFullScreen();
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
}

void CompositeFull(const Pipeline& p, uint32_t targetFramebuffer) {
    CompositePass(p, targetFramebuffer, 0, 0, p.settings.width, p.settings.height);
}

void CompositeInto(const Pipeline& p, uint32_t targetFramebuffer, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (width > 0 && height > 0) CompositePass(p, targetFramebuffer, x, y, width, height);
}

}  // namespace tavrin::render
