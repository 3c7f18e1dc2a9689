// The Earth-and-Moon scene with the real textures, night lights and the Sun, rendered at 640 x 360
// and written to build/pictures/earth_moon.png for a person to look at; the checks below catch a
// scene that lost its textures, its light or its night side.
#include <gtest/gtest.h>

// The image writer the model fixtures encode with (tests/render/model_fixtures.h), compiled once here.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <filesystem>
#include <memory>

#include "platform/png_writer.h"
#include "render/scene/renderer.h"
#include "tests/platform/kept_for_a_look.h"
#include "tests/render/earth_moon_scene.h"
#include "tests/render/gl_test_context.h"

using namespace tavrin::render;
using namespace tavrin::render::testing;

TEST(EarthMoonPicture, RendersWithRealTextures) {
    constexpr int kWidth = 640, kHeight = 360;
    GlTestContext context(kWidth, kHeight);
    ASSERT_TRUE(context.ok()) << "no GL 3.3 context: run under Xvfb";
    Renderer* renderer = CreateRenderer();
    auto scene = MakeEarthMoonScene();
    const CameraView camera = EarthMoonCamera(static_cast<float>(kWidth) / kHeight);
    DrawScene(renderer, *scene, camera, kWidth, kHeight, nullptr);  // asks for the textures
    WaitForRendererTextures(renderer);
    DrawScene(renderer, *scene, camera, kWidth, kHeight, nullptr);
    std::vector<unsigned char> pixels = ReadPixels(kWidth, kHeight);
    EXPECT_NE(GetTexture(renderer, "assets/textures/earth/earthmap5k.png", true, 0), 0u) << "run tools/setup.sh for the textures";
    EXPECT_NE(GetTexture(renderer, "assets/textures/earth/earthlights4k.png", false, 4096), 0u);
    EXPECT_NE(GetTexture(renderer, "assets/textures/moon/moon.jpg", true, 0), 0u);
    DestroyRenderer(renderer);

    // Picture rows top first, as a PNG wants them.
    std::vector<unsigned char> picture(pixels.size());
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(&picture[static_cast<size_t>(y) * kWidth * 4], PixelAt(pixels, kWidth, kHeight, 0, y), kWidth * 4);
    char message[256];
    ASSERT_TRUE(tavrin::platform::WritePng(tavrin::platform::testing::ForALook("pictures", "earth_moon.png"), kWidth,
                                           kHeight, picture.data(), message, sizeof message))
        << message;

    int blue = 0, grey = 0, warm = 0, dark = 0;
    for (size_t i = 0; i < picture.size(); i += 4) {
        const int r = picture[i], g = picture[i + 1], b = picture[i + 2];
        if (b > r + 25 && b > 60) ++blue;                        // sunlit ocean
        if (r > 90 && std::abs(r - g) < 14 && std::abs(g - b) < 20) ++grey;  // the Moon's sunlit face
        if (r > 70 && r > b + 30 && g > b + 5) ++warm;           // city lights, the Sun, the desert
        if (r + g + b < 30) ++dark;                              // space
    }
    EXPECT_GT(blue, 200);
    EXPECT_GT(grey, 200);
    EXPECT_GT(warm, 20);
    EXPECT_GT(dark, kWidth * kHeight / 3);

    // The Moon's face along the bottom is grey: a texture bound to the wrong unit (its blue normal
    // map in place of its albedo) tints it.
    double sum[3] = {0, 0, 0};
    int count = 0;
    for (int y = 320; y < 350; ++y)
        for (int x = 380; x < 440; ++x, ++count)
            for (int k = 0; k < 3; ++k) sum[k] += picture[(static_cast<size_t>(y) * kWidth + x) * 4 + k];
    EXPECT_GT(sum[0] / count, 80.0);
    EXPECT_LT(sum[2] / count - sum[0] / count, 10.0);
}

TEST(EarthMoonPicture, SunBesideACrescentEarth) {
    // The Sun 5 degrees from the Earth: a thin sunlit crescent, city lights over the night side and
    // the Sun's disc with its bloom in the frame.
    constexpr int kWidth = 640, kHeight = 360;
    GlTestContext context(kWidth, kHeight);
    ASSERT_TRUE(context.ok()) << "no GL 3.3 context: run under Xvfb";
    Renderer* renderer = CreateRenderer();
    auto scene = MakeEarthMoonScene(5.0);
    DrawScene(renderer, *scene, EarthMoonCamera(static_cast<float>(kWidth) / kHeight, 5.0), kWidth, kHeight, nullptr);
    WaitForRendererTextures(renderer);
    DrawScene(renderer, *scene, EarthMoonCamera(static_cast<float>(kWidth) / kHeight, 5.0), kWidth, kHeight, nullptr);
    std::vector<unsigned char> pixels = ReadPixels(kWidth, kHeight);
    DestroyRenderer(renderer);
    std::vector<unsigned char> picture(pixels.size());
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(&picture[static_cast<size_t>(y) * kWidth * 4], PixelAt(pixels, kWidth, kHeight, 0, y), kWidth * 4);
    char message[256];
    ASSERT_TRUE(tavrin::platform::WritePng(tavrin::platform::testing::ForALook("pictures", "earth_moon_sun.png"), kWidth,
                                           kHeight, picture.data(), message, sizeof message))
        << message;
    int saturated = 0;
    for (size_t i = 0; i < picture.size(); i += 4)
        if (picture[i] > 250 && picture[i + 1] > 245) ++saturated;
    EXPECT_GT(saturated, 50) << "the Sun's disc and glare are in the frame";
}
