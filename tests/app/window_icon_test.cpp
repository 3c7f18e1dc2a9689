#include <gtest/gtest.h>

#include <vector>

#include "app/window_icon.h"

using namespace tavrin::app;

namespace {

const char kIcon[] = "assets/icon/logo-round-bg-black/png/logo-round-bg-black.png";

TEST(WindowIcon, DecodesTheFourSizesInOrder) {
    std::vector<IconImage> images;
    ASSERT_EQ(LoadIconSizes(kIcon, images), 4) << "run tools/setup.sh";
    const int kSizes[] = {16, 32, 48, 256};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(images[i].size, kSizes[i]);
        EXPECT_EQ(images[i].pixels.size(), size_t(kSizes[i]) * kSizes[i] * 4);
    }
    // The corner lies outside the round disc (transparent); the ring is gold at every size.
    for (const IconImage& image : images) {
        EXPECT_EQ(image.pixels[3], 0) << image.size;
        const int y = image.size / 2, x = image.size / 2 + image.size * 102 / 256;
        const unsigned char* ring = &image.pixels[(size_t(y) * image.size + x) * 4];
        EXPECT_GT(ring[0], 120) << image.size;
        EXPECT_LT(ring[2], 110) << image.size;
    }
}

TEST(WindowIcon, MissingOrDamagedFileGivesNoImages) {
    std::vector<IconImage> images(2);
    EXPECT_EQ(LoadIconSizes("assets/icon/no-such-icon.png", images), 0);
    EXPECT_TRUE(images.empty());
    EXPECT_EQ(LoadIconSizes("README.md", images), 0);
}

}  // namespace
