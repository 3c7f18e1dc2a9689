// The renderer on a real GL 3.3 context (Mesa llvmpipe under Xvfb): programs, framebuffers, a lit
// sphere against an independent ray-traced expectation, viewport clipping, trails and paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "render/gl/shader_program.h"
#include "render/scene/renderer.h"
#include "tests/render/gl_test_context.h"

using namespace tavrin::render;
using namespace tavrin::render::testing;

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 96;

std::unique_ptr<RenderScene> NewScene() {
    auto scene = std::make_unique<RenderScene>();
    ResetRenderScene(*scene);
    scene->metresPerUnit = 1.0;
    return scene;
}

BodyView Sphere(uint64_t id, double x, double y, double z, float radius, double r, double g, double b) {
    BodyView view{};
    view.id = id;
    view.position[0] = x; view.position[1] = y; view.position[2] = z;
    view.orientation = {1, 0, 0, 0};
    view.radius = radius;
    view.scale[0] = view.scale[1] = view.scale[2] = 1;
    view.color[0] = r; view.color[1] = g; view.color[2] = b;
    view.specularStrength = 1;
    view.specularPower = 64;
    view.displacementBias = 0.5f;
    view.modelScale = 1;
    view.visible = true;
    return view;
}

// A camera at (0, 0, distance) looking at the origin, 60 degree field of view.
CameraView LookFromZ(double distance, float aspect) {
    CameraController camera;
    InitCameraController(camera, 0, 0, 0, static_cast<float>(distance));
    camera.orbitYaw = 0;
    camera.orbitPitch = 0;
    return ComputeCameraView(camera, aspect, 60.0f, 0.0);
}

// What the composite makes of a uniform HDR colour (the bloom of a flat region is its bright pass):
// soft knee on the BT.709 luminance, bloom x 1.1, exposure 1.35, ACES fit, gamma 2.2.
double DisplayValue(const double hdr[3], int channel) {
    const double threshold = 0.45;
    const double luminance = 0.2126 * hdr[0] + 0.7152 * hdr[1] + 0.0722 * hdr[2];
    const double soft = std::clamp((luminance - threshold) / (threshold * 0.5), 0.0, 1.0);
    double c = (hdr[channel] + hdr[channel] * soft * 1.1) * 1.35;
    c = std::clamp(c * (2.51 * c + 0.03) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
    return std::pow(c, 1.0 / 2.2) * 255.0;
}

class RendererGl : public ::testing::Test {
protected:
    void SetUp() override {
        context = std::make_unique<GlTestContext>(kWidth, kHeight);
        ASSERT_TRUE(context->ok()) << "no GL 3.3 context: run under Xvfb (tools/test.sh sets DISPLAY)";
        renderer = CreateRenderer();
    }
    void TearDown() override {
        DestroyRenderer(renderer);
        context.reset();
    }
    std::unique_ptr<GlTestContext> context;
    Renderer* renderer = nullptr;
};

TEST_F(RendererGl, ProgramsLinkAndFramebuffersAreComplete) {
    EXPECT_TRUE(ProgramLinked(renderer->litProgram));
    EXPECT_TRUE(ProgramLinked(renderer->lineProgram));
    EXPECT_TRUE(ProgramLinked(renderer->starProgram));
    EXPECT_TRUE(ProgramLinked(renderer->shadowPass->program));
    glBindFramebuffer(GL_FRAMEBUFFER, renderer->shadowPass->framebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(renderer->sphereIndexCount, 221184);

    auto scene = NewScene();
    DrawScene(renderer, *scene, LookFromZ(5, 4.0f / 3.0f), kWidth, kHeight, nullptr);
    ASSERT_NE(renderer->pipeline, nullptr);
    EXPECT_TRUE(ProgramLinked(renderer->pipeline->brightProgram));
    EXPECT_TRUE(ProgramLinked(renderer->pipeline->downsampleProgram));
    EXPECT_TRUE(ProgramLinked(renderer->pipeline->upsampleProgram));
    EXPECT_TRUE(ProgramLinked(renderer->pipeline->compositeProgram));
    EXPECT_TRUE(renderer->pipeline->complete);
    ASSERT_EQ(renderer->pipeline->levelCount, 2);
    EXPECT_EQ(renderer->pipeline->levelWidth[0], kWidth / 2);
    EXPECT_EQ(renderer->pipeline->levelHeight[1], kHeight / 4);
    const uint32_t framebuffers[] = {renderer->pipeline->hdrFramebuffer, renderer->pipeline->levelFramebuffer[0],
                                     renderer->pipeline->levelFramebuffer[1]};
    for (uint32_t framebuffer : framebuffers) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A new size rebuilds the targets; the same size twice rebuilds nothing.
    DrawScene(renderer, *scene, LookFromZ(5, 1.0f), 64, 64, nullptr);
    const uint32_t hdr = renderer->pipeline->hdrColor;
    DrawScene(renderer, *scene, LookFromZ(5, 1.0f), 64, 64, nullptr);
    EXPECT_EQ(renderer->pipeline->hdrColor, hdr);
    EXPECT_EQ(renderer->pipeline->settings.width, 64);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RendererGl, LitSphereMatchesARayTracedExpectation) {
    auto scene = NewScene();
    scene->bodies[0] = Sphere(1, 0, 0, 0, 1.0f, 1.0, 0.5, 0.25);
    scene->bodyCount = 1;
    scene->hasLight = true;
    scene->lightBodyId = 99;  // a light with no drawn body
    scene->lightPosition[0] = 0; scene->lightPosition[1] = 0; scene->lightPosition[2] = 1e7;
    scene->lightColor[0] = scene->lightColor[1] = scene->lightColor[2] = 1.0;
    scene->lightIntensity = 1.2f;
    scene->useInverseSquare = false;
    scene->castShadows = false;
    const float aspect = static_cast<float>(kWidth) / kHeight;
    DrawScene(renderer, *scene, LookFromZ(5, aspect), kWidth, kHeight, nullptr);
    const std::vector<unsigned char> pixels = ReadPixels(kWidth, kHeight);

    // Ray through each chosen pixel centre from the eye (0, 0, 5); the light is straight behind the
    // eye, so ndl = n.z at the hit point and the HDR value is colour x 1.2 x n.z.
    const double t = std::tan(30.0 * M_PI / 180.0);
    struct Case { const char* name; int x, y; bool hit; };
    const Case kCases[] = {{"centre", 64, 48, true}, {"right of centre", 72, 48, true}, {"above centre", 64, 40, true},
                           {"corner is space", 2, 2, false}, {"far left is space", 4, 48, false}};
    for (const Case& c : kCases) {
        const double ndcX = ((c.x + 0.5) / kWidth) * 2 - 1, ndcY = 1 - ((c.y + 0.5) / kHeight) * 2;
        double dir[3] = {ndcX * t * aspect, ndcY * t, -1};
        const double length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (double& v : dir) v /= length;
        const double b = 5 * dir[2], disc = b * b - (25 - 1);
        const unsigned char* pixel = PixelAt(pixels, kWidth, kHeight, c.x, c.y);
        ASSERT_EQ(disc > 0, c.hit) << c.name;
        if (!c.hit) {
            for (int k = 0; k < 3; ++k) EXPECT_LE(pixel[k], 3) << c.name;
            continue;
        }
        const double s = -b - std::sqrt(disc);
        const double nz = 5 + s * dir[2];
        const double hdr[3] = {1.0 * 1.2 * nz, 0.5 * 1.2 * nz, 0.25 * 1.2 * nz};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(pixel[k], DisplayValue(hdr, k), 6.0) << c.name << " channel " << k;
    }
}

TEST_F(RendererGl, SmallSphereShadowsTheLargeOne) {
    auto scene = NewScene();
    scene->bodies[0] = Sphere(1, 0, 0, 0, 1.0f, 1, 1, 1);
    scene->bodies[1] = Sphere(2, 0, 0, 2.0, 0.5f, 1, 1, 1);  // between the light and the big sphere
    scene->bodyCount = 2;
    scene->hasLight = true;
    scene->lightBodyId = 99;
    scene->lightPosition[2] = 1e4;
    scene->useInverseSquare = false;
    // Lit below the bloom threshold: the glow of the lit surround would otherwise spill into the spot.
    scene->lightIntensity = 0.4f;
    CameraController camera;
    InitCameraController(camera, 0, 0, 0, 5.0f);
    camera.orbitYaw = 1.2f;  // from the side, so the small sphere does not hide the spot
    camera.orbitPitch = 0.0f;
    const CameraView view = ComputeCameraView(camera, static_cast<float>(kWidth) / kHeight, 60.0f, 0.0);

    scene->castShadows = false;
    DrawScene(renderer, *scene, view, kWidth, kHeight, nullptr);
    const std::vector<unsigned char> lit = ReadPixels(kWidth, kHeight);
    scene->castShadows = true;
    DrawScene(renderer, *scene, view, kWidth, kHeight, nullptr);
    const std::vector<unsigned char> shadowed = ReadPixels(kWidth, kHeight);
    // The point (0, 0, 1) of the big sphere lies in the small one's shadow.
    double clip[4];
    float viewProjection[16];
    const double point[3] = {0 - view.eye[0], 0 - view.eye[1], 1.0 - view.eye[2]};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += view.projection[k * 4 + r] * view.view[c * 4 + k];
            viewProjection[c * 4 + r] = sum;
        }
    for (int r = 0; r < 4; ++r)
        clip[r] = viewProjection[r] * point[0] + viewProjection[4 + r] * point[1] + viewProjection[8 + r] * point[2] + viewProjection[12 + r];
    const int x = static_cast<int>((clip[0] / clip[3] * 0.5 + 0.5) * kWidth);
    const int y = static_cast<int>((0.5 - clip[1] / clip[3] * 0.5) * kHeight);
    const unsigned char* before = PixelAt(lit, kWidth, kHeight, x, y);
    const unsigned char* after = PixelAt(shadowed, kWidth, kHeight, x, y);
    EXPECT_GT(before[1], 150) << "lit without shadows";
    EXPECT_LT(after[1], before[1] / 2) << "in the small sphere's shadow";
}

TEST_F(RendererGl, ViewportClipsAndClears) {
    auto scene = NewScene();
    scene->bodies[0] = Sphere(1, 0, 0, 0, 1.0f, 1, 1, 1);
    scene->bodies[0].emissive = 2.0f;  // bright without a light
    scene->bodyCount = 1;
    const CameraView view = LookFromZ(3, 1.0f);
    struct Case { const char* name; SceneViewport viewport; int insideX, insideY; int outsideX, outsideY; };
    const float clear[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    const Case kCases[] = {
        {"partly outside on the right", {100, 10, 200, 60, {}, true}, 110, 40, 50, 40},
        {"partly above the top", {0, -50, 64, 96, {}, true}, 32, 20, 100, 20},
        {"entirely outside", {500, 500, 50, 50, {}, true}, -1, -1, 64, 48},
        {"not valid", {0, 0, 128, 96, {}, false}, -1, -1, 64, 48},
    };
    for (Case c : kCases) {
        std::memcpy(c.viewport.clearColor, clear, sizeof clear);
        DrawScene(renderer, *scene, view, kWidth, kHeight, &c.viewport);
        const std::vector<unsigned char> pixels = ReadPixels(kWidth, kHeight);
        const unsigned char* outside = PixelAt(pixels, kWidth, kHeight, c.outsideX, c.outsideY);
        EXPECT_NEAR(outside[0], 51, 2) << c.name;
        EXPECT_NEAR(outside[1], 102, 2) << c.name;
        EXPECT_NEAR(outside[2], 153, 2) << c.name;
        if (c.insideX >= 0) {
            const unsigned char* inside = PixelAt(pixels, kWidth, kHeight, c.insideX, c.insideY);
            EXPECT_FALSE(inside[0] == 51 && inside[1] == 102 && inside[2] == 153) << c.name << ": the scene shows inside";
        }
    }
}

TEST_F(RendererGl, TrailsAndPredictedPathDraw) {
    auto scene = NewScene();
    const CameraView view = LookFromZ(10, static_cast<float>(kWidth) / kHeight);
    // A horizontal red trail at y = 1 and a vertical cyan path at x = 2, both in the z = 0 plane.
    scene->bodyCount = 1;
    scene->bodies[0] = Sphere(1, 100, 100, 100, 0.0f, 1, 1, 1);
    scene->bodies[0].visible = false;
    TrailRing& trail = scene->trails[0];
    for (int k = 0; k <= 10; ++k) {
        const double point[3] = {-5.0 + k, 1, 0};
        PushTrailPoint(trail, PathSample{}, point);
    }
    trail.drawable = true;
    trail.color[0] = 1; trail.color[1] = 0; trail.color[2] = 0;
    scene->prediction.hasPath = true;
    scene->prediction.count = 2;
    scene->prediction.positions[0] = {2, -3, 0};
    scene->prediction.positions[1] = {2, -1, 0};
    DrawScene(renderer, *scene, view, kWidth, kHeight, nullptr);
    std::vector<unsigned char> pixels = ReadPixels(kWidth, kHeight);
    const double t = std::tan(30.0 * M_PI / 180.0), aspect = static_cast<double>(kWidth) / kHeight;
    auto column = [&](double x) { return static_cast<int>((x / (10 * t * aspect) * 0.5 + 0.5) * kWidth); };
    auto row = [&](double y) { return static_cast<int>((0.5 - y / (10 * t) * 0.5) * kHeight); };
    const unsigned char* onTrail = PixelAt(pixels, kWidth, kHeight, column(0), row(1));
    EXPECT_GT(onTrail[0], 100);
    EXPECT_LT(onTrail[2], 60);
    const unsigned char* onPath = PixelAt(pixels, kWidth, kHeight, column(2), row(-2));
    EXPECT_GT(onPath[2], 100);
    EXPECT_GT(onPath[1], 100);
    const unsigned char* empty = PixelAt(pixels, kWidth, kHeight, column(-2), row(-2));
    EXPECT_LT(empty[0] + empty[1] + empty[2], 10);

    scene->trailsHidden = true;
    scene->prediction.count = 1;  // one point is no path
    DrawScene(renderer, *scene, view, kWidth, kHeight, nullptr);
    pixels = ReadPixels(kWidth, kHeight);
    const unsigned char* hidden = PixelAt(pixels, kWidth, kHeight, column(0), row(1));
    EXPECT_LT(hidden[0], 10);
    const unsigned char* noPath = PixelAt(pixels, kWidth, kHeight, column(2), row(-2));
    EXPECT_LT(noPath[2], 10);
}

TEST_F(RendererGl, CachesKeepFailedModelsAndFailedTextures) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(GetTexture(renderer, "assets/textures/none.png", true, -1), 0u);
    WaitForRendererTextures(renderer);
    EXPECT_EQ(GetTexture(renderer, "assets/textures/none.png", true, -1), 0u);
    EXPECT_EQ(GetTexture(renderer, "assets/textures/none.png", true, -1), 0u);
    EXPECT_EQ(GetMesh(renderer, "assets/models/none.glb"), nullptr);
    EXPECT_EQ(GetMesh(renderer, "assets/models/none.glb"), nullptr);
    const std::string err = ::testing::internal::GetCapturedStderr();
    size_t textureMessages = 0, modelMessages = 0;
    for (size_t at = err.find("Failed to open texture"); at != std::string::npos; at = err.find("Failed to open texture", at + 1))
        ++textureMessages;
    for (size_t at = err.find("Failed to read GLB"); at != std::string::npos; at = err.find("Failed to read GLB", at + 1)) ++modelMessages;
    EXPECT_EQ(textureMessages, 1u) << "a failed texture is read once, not at every frame";
    EXPECT_EQ(modelMessages, 1u) << "a failed model is read once";
    EXPECT_EQ(TextureCacheKey("a.png", true, -1), "a.png|mip|-1");
    EXPECT_EQ(TextureCacheKey("a.png", false, 4096), "a.png|base|4096");
    EXPECT_NE(GetMesh(renderer, "assets/models/astronaut/astronaut.glb"), nullptr);
    EXPECT_EQ(renderer->meshCache.size(), 2u);
}

// A scenario naming a picture that is not there: frame after frame the body draws without it, and the
// picture is looked for once. Between frames the test lets any read started finish, as a later frame
// would find it: a failure forgotten would start a read (a thread and a log line) every other frame.
TEST_F(RendererGl, ABodyNamingAMissingPictureLooksForItOnce) {
    auto scene = NewScene();
    scene->bodies[0] = Sphere(1, 0, 0, 0, 1.0f, 1, 1, 1);
    scene->bodies[0].albedo.enabled = true;
    std::strcpy(scene->bodies[0].albedo.path, "assets/textures/no-such-picture.png");
    scene->bodyCount = 1;
    const CameraView camera = LookFromZ(4.0, static_cast<float>(kWidth) / kHeight);
    ::testing::internal::CaptureStderr();
    for (int frame = 0; frame < 60; ++frame) {
        DrawScene(renderer, *scene, camera, kWidth, kHeight, nullptr);
        WaitForRendererTextures(renderer);
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    size_t reads = 0;
    for (size_t at = err.find("no-such-picture.png"); at != std::string::npos; at = err.find("no-such-picture.png", at + 1))
        ++reads;
    EXPECT_EQ(reads, 1u) << "the missing picture was looked for again:\n" << err;
}

TEST_F(RendererGl, ModelsMissingModelsAndTerrainTiles) {
    auto scene = NewScene();
    // Left: the generated crew capsule (3.3 units tall) at model scale 1; right: a view whose model
    // file is missing, drawn as a sphere of its radius instead.
    scene->bodies[0] = Sphere(1, -2.5, 0, 0, 1.0f, 1, 1, 1);
    scene->bodies[0].model.enabled = true;
    std::strcpy(scene->bodies[0].model.path, "assets/models/vq-crew-capsule/vq_crew_capsule.glb");
    scene->bodies[0].emissive = 0.3f;  // below the bloom threshold: edges stay sharp
    scene->bodies[1] = Sphere(2, 2.5, 0, 0, 1.0f, 1, 1, 1);
    scene->bodies[1].model.enabled = true;
    std::strcpy(scene->bodies[1].model.path, "assets/models/none.glb");
    scene->bodies[1].emissive = 0.3f;
    scene->bodies[1].scale[0] = 0.0;        // 0, negative and NaN count as 1
    scene->bodies[1].scale[1] = -2.0;
    scene->bodies[1].scale[2] = std::nan("");
    scene->bodyCount = 2;
    const float aspect = static_cast<float>(kWidth) / kHeight;
    ::testing::internal::CaptureStderr();
    DrawScene(renderer, *scene, LookFromZ(8, aspect), kWidth, kHeight, nullptr);
    ::testing::internal::GetCapturedStderr();
    const std::vector<unsigned char> pixels = ReadPixels(kWidth, kHeight);
    const double t = std::tan(30.0 * M_PI / 180.0);
    auto column = [&](double x) { return static_cast<int>((x / (8 * t * aspect) * 0.5 + 0.5) * kWidth); };
    auto row = [&](double y) { return static_cast<int>((0.5 - y / (8 * t) * 0.5) * kHeight); };
    EXPECT_GT(PixelAt(pixels, kWidth, kHeight, column(-2.5), row(0))[0], 100) << "the capsule is drawn";
    EXPECT_GT(PixelAt(pixels, kWidth, kHeight, column(2.5), row(0.8))[0], 100) << "a sphere of radius 1 stands in";
    EXPECT_LT(PixelAt(pixels, kWidth, kHeight, column(2.5), row(1.2))[0], 20) << "and no larger";
    EXPECT_LT(PixelAt(pixels, kWidth, kHeight, column(0), row(0))[0], 20);

    // A close-up of a body with adaptive terrain prints its statistics once in the renderer's life.
    auto close = NewScene();
    close->bodies[0] = Sphere(7, 0, 0, 0, 100.0f, 0.5, 0.5, 0.5);
    close->bodies[0].terrainStacks = 512;
    close->bodies[0].terrainSlices = 1024;
    close->bodies[0].emissive = 1.0f;
    close->bodyCount = 1;
    CameraController camera;
    InitCameraController(camera, 0, 0, 100, 2.0f);
    camera.orbitPitch = 0.3f;
    const CameraView view = ComputeCameraView(camera, aspect, 60.0f, 0.0);
    ::testing::internal::CaptureStderr();
    DrawScene(renderer, *close, view, kWidth, kHeight, nullptr);
    DrawScene(renderer, *close, view, kWidth, kHeight, nullptr);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const size_t first = err.find("[Renderer] Adaptive terrain body 7 max=1024x512 base=192x192");
    EXPECT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find("[Renderer] Adaptive terrain body", first + 1), std::string::npos) << "printed once";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
