// Textures read beside the frame, on a real GL 3.3 context: the texture cache's entry is written with
// no flush and read back by a later start, pixel for pixel the source's; and a scene whose texture
// cache hangs (every entry's opening held, as on a network home whose server went away) draws on,
// frame after frame, as it draws a body with no texture, until the disk answers and the texture
// appears. A texture let go while its read hangs is never waited for.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/png_writer.h"
#include "platform/read_beside_frame.h"
#include "render/image/texture_beside_frame.h"
#include "render/image/texture_cache.h"
#include "render/image/texture_loader.h"
#include "render/scene/renderer.h"
#include "tests/platform/file_bytes.h"
#include "tests/platform/scoped_environment.h"
#include "tests/render/gl_test_context.h"
#include "tests/render/held_disk.h"

using namespace tavrin;
using namespace tavrin::render;
using namespace tavrin::render::testing;
namespace fs = std::filesystem;

namespace {

using tavrin::platform::testing::ReadAll;
using tavrin::platform::testing::WriteBytes;

// A picture of `side` x `side` whose every pixel differs from its neighbours, kept as a PNG.
void WritePattern(const fs::path& path, int32_t side) {
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * side + x) * 4];
            p[0] = static_cast<uint8_t>(x * 7 + y);
            p[1] = static_cast<uint8_t>(y * 5 + (x >> 3));
            p[2] = static_cast<uint8_t>((x ^ y) * 3);
            p[3] = 255;
        }
    char message[256];
    EXPECT_TRUE(platform::WritePng(path, side, side, rgba.data(), message, sizeof message)) << message;
}

// Level 0 of a texture as GL holds it, rows top first.
std::vector<uint8_t> TexturePixels(uint32_t texture, int32_t side) {
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return rgba;
}

// The texture of a record started, read and taken (the test waits where a frame would draw on).
uint32_t LandTexture(TextureBesideFrame& load, const std::string& path) {
    EXPECT_EQ(TakeTextureBesideFrame(load, path.c_str(), false, 0), 0u) << "the first call only starts the read";
    WaitForTextureBesideFrame(load);
    return TakeTextureBesideFrame(load, path.c_str(), false, 0);
}

}  // namespace

// A large picture (cached: at least kCachedTextureMinPixels) is decoded once, its entry written with
// no flush (every flush is counted: one asked for would hold the read on a hung disk), and a later
// start reads the entry instead of the file: its only touch of the cache is the entry's read. Both
// starts upload exactly the pixels the decoder makes of the source.
TEST(TextureBesideFrame, TheCacheEntryLandsWithoutAFlushAndALaterStartReadsIt) {
    GlTestContext context(64, 64);
    ASSERT_TRUE(context.ok()) << "no GL 3.3 context: run under Xvfb";
    platform::testing::ScratchFolder scratch("tavrin-texture-entry");
    platform::testing::ScopedEnvironment environment;
    environment.Set("XDG_CACHE_HOME", (scratch.Path() / "cache").string());
    const fs::path source = scratch.Path() / "map.png";
    WritePattern(source, 1024);
    RgbaImage decodedSource;
    ASSERT_TRUE(DecodeImageFile(source.string().c_str(), decodedSource));
    const HeldDisk disk(false);  // entries open at once; openings and flushes are counted

    TextureBesideFrame first{};
    const uint32_t decoded = LandTexture(first, source.string());
    ASSERT_NE(decoded, 0u);
    EXPECT_EQ(g_diskHold.flushes.load(), 0) << "the entry was flushed";
    EXPECT_EQ(g_diskHold.openings.load(), 2) << "the entry looked for, then written";
    const fs::path entry = TextureCacheEntry(TextureCacheFolder(), source.string().c_str(), TextureSizeLimit(0));
    EXPECT_TRUE(fs::is_regular_file(entry)) << entry;
    EXPECT_TRUE(TexturePixels(decoded, 1024) == decodedSource.pixels) << "the decoded texture";
    UnloadTextureBesideFrame(first);

    TextureBesideFrame later{};  // as the next start asks for it
    const uint32_t read = LandTexture(later, source.string());
    ASSERT_NE(read, 0u);
    EXPECT_EQ(g_diskHold.openings.load(), 3) << "the entry read, nothing written";
    EXPECT_TRUE(TexturePixels(read, 1024) == decodedSource.pixels) << "the texture read from the entry";
    UnloadTextureBesideFrame(later);
    EXPECT_EQ(g_diskHold.flushes.load(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// An entry whose pixels were lost while its header and length landed (entries are not flushed, and a
// power cut leaves zeros or another file's blocks), or one an earlier build wrote, is not drawn: the
// source is decoded again, the texture is the source's pixel for pixel, and the entry is made again,
// as the first start made it.
TEST(TextureBesideFrame, ASpoiltCacheEntryIsMadeAgain) {
    GlTestContext context(64, 64);
    ASSERT_TRUE(context.ok()) << "no GL 3.3 context: run under Xvfb";
    platform::testing::ScratchFolder scratch("tavrin-texture-spoilt");
    platform::testing::ScopedEnvironment environment;
    environment.Set("XDG_CACHE_HOME", (scratch.Path() / "cache").string());
    const fs::path source = scratch.Path() / "map.png";
    constexpr int32_t kSide = 1024;
    WritePattern(source, kSide);
    RgbaImage decodedSource;
    ASSERT_TRUE(DecodeImageFile(source.string().c_str(), decodedSource));
    TextureBesideFrame first{};
    ASSERT_NE(LandTexture(first, source.string()), 0u);
    UnloadTextureBesideFrame(first);
    const fs::path entry = TextureCacheEntry(TextureCacheFolder(), source.string().c_str(), TextureSizeLimit(0));
    const std::string good = ReadAll(entry);
    const size_t pixelBytes = size_t{kSide} * kSide * 3;  // opaque: three bytes a pixel
    ASSERT_GT(good.size(), pixelBytes);
    const size_t headerBytes = good.size() - pixelBytes;

    struct Case {
        const char* name;
        void (*spoil)(std::string& bytes, size_t headerBytes);
    };
    const Case kCases[] = {
        {"its pixels zeroed, header and length kept",
         [](std::string& bytes, size_t header) { std::fill(bytes.begin() + static_cast<long>(header), bytes.end(), '\0'); }},
        {"random bytes after a good header",
         [](std::string& bytes, size_t header) {
             std::mt19937 random(20261217);
             for (size_t i = header; i < bytes.size(); ++i) bytes[i] = static_cast<char>(random() & 0xff);
         }},
        {"one pixel's byte changed", [](std::string& bytes, size_t header) { bytes[header + 12345] ^= 0x01; }},
        {"an earlier build's layout", [](std::string& bytes, size_t) { bytes[6] = '1'; }},
    };
    for (const Case& c : kCases) {
        std::string spoilt = good;
        c.spoil(spoilt, headerBytes);
        WriteBytes(entry, spoilt);
        const HeldDisk disk(false);  // openings counted
        TextureBesideFrame later{};
        const uint32_t texture = LandTexture(later, source.string());
        ASSERT_NE(texture, 0u) << c.name;
        EXPECT_TRUE(TexturePixels(texture, kSide) == decodedSource.pixels) << c.name << ": the texture is not the source's";
        EXPECT_EQ(g_diskHold.openings.load(), 2) << c.name << ": the entry read, then made again";
        EXPECT_TRUE(ReadAll(entry) == good) << c.name << ": the entry was not made again";
        UnloadTextureBesideFrame(later);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The renderer's road: every opening of the cache held from the start. Frame after frame the scene
// draws, its body as a body with no texture draws (the same pixels), and nothing waits; let go, the
// texture appears at the frame after its read, and the pictures are kept beside the build for a look.
// A second texture let go while its read is held is not waited for, and the program's end is told a
// thread was left behind.
TEST(TextureBesideFrame, ASceneDrawsOnWhileTheCacheHangsAndItsTextureAppearsOnceLetGo) {
    constexpr int kWidth = 96, kHeight = 96;
    GlTestContext context(kWidth, kHeight);
    ASSERT_TRUE(context.ok()) << "no GL 3.3 context: run under Xvfb";
    platform::testing::ScratchFolder scratch("tavrin-texture-hung");
    platform::testing::ScopedEnvironment environment;
    environment.Set("XDG_CACHE_HOME", (scratch.Path() / "cache").string());
    const fs::path albedo = scratch.Path() / "albedo.png";
    WritePattern(albedo, 64);

    auto scene = std::make_unique<RenderScene>();
    ResetRenderScene(*scene);
    scene->metresPerUnit = 1.0;
    BodyView& body = scene->bodies[0];
    body.id = 1;
    body.orientation = {1, 0, 0, 0};
    body.radius = 1.0f;
    body.scale[0] = body.scale[1] = body.scale[2] = 1;
    body.color[0] = body.color[1] = body.color[2] = 1.0;
    body.modelScale = 1;
    body.visible = true;
    scene->bodyCount = 1;
    scene->ambientIntensity = 1.0f;
    CameraController controller;
    InitCameraController(controller, 0, 0, 0, 4.0f);
    const CameraView camera = ComputeCameraView(controller, 1.0f, 60.0f, 0.0);

    Renderer* renderer = CreateRenderer();
    DrawScene(renderer, *scene, camera, kWidth, kHeight, nullptr);
    const std::vector<unsigned char> lacking = ReadPixels(kWidth, kHeight);  // no texture asked for
    char message[256];
    EXPECT_TRUE(WritePixelsPng(fs::path(TAVRIN_BINARY_DIR) / "pictures" / "texture_lacking.png", lacking, kWidth, kHeight,
                               message, sizeof message)) << message;

    body.albedo.enabled = true;
    std::snprintf(body.albedo.path, sizeof body.albedo.path, "%s", albedo.string().c_str());
    {
        HeldDisk disk(true);
        int32_t framesHeld = 0;
        for (; framesHeld < 120; ++framesHeld) {
            DrawScene(renderer, *scene, camera, kWidth, kHeight, nullptr);
            EXPECT_TRUE(ReadPixels(kWidth, kHeight) == lacking) << "frame " << framesHeld << " drew otherwise";
        }
        ASSERT_TRUE(platform::testing::WaitUntil([&] { return disk.HeldNow() == 1; }, platform::testing::kHangSeconds))
            << "the texture's read never reached the cache";
        EXPECT_EQ(GetTexture(renderer, albedo.string().c_str(), true, 0), 0u);

        // A second texture, held too, let go with its renderer: never waited for.
        Renderer* leaving = CreateRenderer();
        EXPECT_EQ(GetTexture(leaving, albedo.string().c_str(), false, 32), 0u);
        ASSERT_TRUE(platform::testing::WaitUntil([&] { return disk.HeldNow() == 2; }, platform::testing::kHangSeconds));
        DestroyRenderer(leaving);
        EXPECT_TRUE(platform::AnyThreadLeftBehind());

        disk.Hold(false);
        WaitForRendererTextures(renderer);
        DrawScene(renderer, *scene, camera, kWidth, kHeight, nullptr);
        EXPECT_FALSE(g_diskHold.heldOnWindowThread.load()) << "a frame waited on the disk";
    }
    const std::vector<unsigned char> landed = ReadPixels(kWidth, kHeight);
    EXPECT_TRUE(WritePixelsPng(fs::path(TAVRIN_BINARY_DIR) / "pictures" / "texture_landed.png", landed, kWidth, kHeight,
                               message, sizeof message)) << message;
    EXPECT_NE(GetTexture(renderer, albedo.string().c_str(), true, 0), 0u);
    // The body's middle now shows the picture, not the plain white of a body without one.
    const unsigned char* before = PixelAt(lacking, kWidth, kHeight, kWidth / 2, kHeight / 2);
    const unsigned char* after = PixelAt(landed, kWidth, kHeight, kWidth / 2, kHeight / 2);
    EXPECT_GT(std::abs(before[0] - after[0]) + std::abs(before[1] - after[1]) + std::abs(before[2] - after[2]), 30);
    DestroyRenderer(renderer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
