// The bloom chain against the separable Gaussian it stands in for: the glow of a single bright
// pixel keeps its energy and spreads as far as four horizontal and four vertical passes of the
// nine-tap Gaussian (weights 0.227027, 0.194595, 0.121622, 0.054054, 0.016216) at full resolution.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cmath>
#include <vector>

#include "render/gl/post_pipeline.h"
#include "tests/render/gl_test_context.h"

using namespace tavrin::render;
using namespace tavrin::render::testing;

namespace {

// Variance of the nine-tap kernel, in pixels squared: 2 x sum of k^2 w_k.
double GaussianPassVariance() {
    const double w[5] = {0.227027, 0.194595, 0.121622, 0.054054, 0.016216};
    double variance = 0.0;
    for (int k = 1; k < 5; ++k) variance += 2.0 * k * k * w[k];
    return variance;
}

struct Spread {
    double energy;     // in full-resolution pixels x value
    double varianceX;  // full-resolution pixels squared
    double varianceY;
};

// The bloom of one pixel of value `value` at (x, y) of a width x height target.
Spread PointBloom(int width, int height, int x, int y, float value) {
    Pipeline* pipeline = CreatePostPipeline(InitPipelineSettings(width, height));
    ClearHdrTarget(*pipeline);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, 1, 1);
    glClearColor(value, value, value, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    BloomPass(*pipeline);
    const int w = pipeline->levelWidth[0], h = pipeline->levelHeight[0];
    std::vector<float> rgba(static_cast<size_t>(w) * h * 4);
    glBindTexture(GL_TEXTURE_2D, BloomTexture(*pipeline));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, rgba.data());
    FreePipeline(pipeline);
    // Each half-resolution pixel stands for four full-resolution ones; its centre is at 2i + 1.
    double sum = 0.0, mx = 0.0, my = 0.0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const double v = rgba[(static_cast<size_t>(j) * w + i) * 4];
            sum += v;
            mx += v * (2.0 * i + 1.0);
            my += v * (2.0 * j + 1.0);
        }
    mx /= sum;
    my /= sum;
    double vx = 0.0, vy = 0.0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const double v = rgba[(static_cast<size_t>(j) * w + i) * 4];
            vx += v * (2.0 * i + 1.0 - mx) * (2.0 * i + 1.0 - mx);
            vy += v * (2.0 * j + 1.0 - my) * (2.0 * j + 1.0 - my);
        }
    return {sum * 4.0, vx / sum, vy / sum};
}

TEST(BloomChain, PointGlowKeepsEnergyAndGaussianSpread) {
    GlTestContext context(64, 64);
    ASSERT_TRUE(context.ok()) << "no GL 3.3 context: run under Xvfb";
    const double reference = 4.0 * GaussianPassVariance();  // four passes along each axis
    EXPECT_NEAR(reference, 11.42, 0.01);
    struct Case { const char* name; int width, height, x, y; };
    const Case cases[] = {{"even pixel", 128, 128, 64, 64}, {"odd pixel", 128, 96, 41, 57}, {"odd-sized target", 127, 95, 60, 47}};
    for (const Case& c : cases) {
        const Spread s = PointBloom(c.width, c.height, c.x, c.y, 8.0f);
        std::printf("%s: energy %.3f var %.2f %.2f (reference %.2f)\n", c.name, s.energy, s.varianceX, s.varianceY, reference);
        EXPECT_NEAR(s.energy, 8.0, 8.0 * 0.02) << c.name;
        EXPECT_NEAR(s.varianceX, reference, reference * 0.2) << c.name;
        EXPECT_NEAR(s.varianceY, reference, reference * 0.2) << c.name;
    }
}

}  // namespace
