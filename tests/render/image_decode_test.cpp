#include "render/image/image_decode.h"

#include <gtest/gtest.h>

#include "tests/render/model_fixtures.h"

using namespace tavrin::render;
using namespace tavrin::render::testing;

namespace {
// A binary PPM is one of stb's formats and easy to write by hand.
std::vector<unsigned char> Ppm(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<unsigned char> out(header.begin(), header.end());
    for (int i = 0; i < width * height; ++i) out.insert(out.end(), {r, g, b});
    return out;
}
}  // namespace

TEST(ImageDecode, FitSizeToLimit) {
    struct Case { int w, h, limit, fw, fh; };
    const Case kCases[] = {{10000, 5000, 4096, 4096, 2048}, {1, 20000, 4096, 1, 4096}, {100, 50, 0, 100, 50},
                           {100, 50, 100, 100, 50}, {300, 200, 100, 100, 66}};
    for (const Case& c : kCases) {
        int32_t w = 0, h = 0;
        FitSizeToLimit(c.w, c.h, c.limit, w, h);
        EXPECT_EQ(w, c.fw) << c.w << "x" << c.h << " limit " << c.limit;
        EXPECT_EQ(h, c.fh) << c.w << "x" << c.h << " limit " << c.limit;
    }
}

TEST(ImageDecode, ScaledAndHeightMaps) {
    TempFolder folder("image_decode");
    const std::string wide = folder.Write("wide.ppm", Ppm(64, 32, 255, 0, 0));
    std::vector<unsigned char> pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(LoadImageScaled(wide.c_str(), 16, pixels, width, height));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(pixels.size(), 16u * 16u * 4u);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[3], 255) << "opaque";

    struct Case { const char* name; unsigned char grey; float height; };
    const Case kCases[] = {{"white", 255, 1.0f}, {"black", 0, 0.0f}, {"mid", 128, 128.0f / 255.0f}};
    for (const Case& c : kCases) {
        const std::string path = folder.Write(std::string(c.name) + ".ppm", Ppm(40, 20, c.grey, c.grey, c.grey));
        ::testing::internal::CaptureStderr();
        const auto map = LoadDisplacementMap(path.c_str(), 0.02f, 0.5f, 16);
        ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(map.loaded) << c.name;
        EXPECT_EQ(map.width, 16) << c.name;
        EXPECT_EQ(map.height, 8) << c.name;
        EXPECT_NEAR((*map.heights)[5], c.height, 1e-5) << c.name;
        EXPECT_FLOAT_EQ(map.strength, 0.02f);
    }
    ::testing::internal::CaptureStderr();
    const auto missing = LoadDisplacementMap((folder.path / "none.png").c_str(), 1, 0.5f, 0);
    EXPECT_FALSE(missing.loaded);
    EXPECT_FLOAT_EQ(missing.bias, 0.5f);
    EXPECT_FALSE(LoadImageScaled((folder.path / "none.png").c_str(), 16, pixels, width, height));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[DisplacementMapLoader] Failed to open: "), std::string::npos);
    EXPECT_NE(err.find("[TextureLoader] Failed to open image: "), std::string::npos);
}

TEST(ImageDecode, RefusesHugeHeadersWithoutAllocating) {
    // A PPM header claiming 100000 x 100000 pixels with no data behind it.
    const std::string header = "P6\n100000 100000\n255\n";
    RgbaImage image;
    EXPECT_FALSE(DecodeImageMemory(reinterpret_cast<const unsigned char*>(header.data()), header.size(), image));
    EXPECT_TRUE(image.pixels.empty());
}
