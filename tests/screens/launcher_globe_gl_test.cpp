// The launcher's globe in a window opened after another window went (as each road test opens its own):
// it is drawn with GL objects of the new window's context, never with the names the gone context gave
// its program, framebuffer and picture, which may name another object of the new context.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "screens/launcher/launcher_globe.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/gl_test_window.h"
#include "tests/platform/require_display.h"
#include "tests/platform/scoped_environment.h"

namespace tavrin::screens {
namespace {

using platform::testing::CloseGlTestWindow;
using platform::testing::kHangSeconds;
using platform::testing::OpenGlTestWindow;
using platform::testing::WaitUntil;

constexpr int kSize = 128;
// The sub-solar point under the viewer: the disc's centre is the sunlit Earth.
constexpr GlobeView kView{0.0, 0.0, 0.0, 0.0, kSize / 2.0f, kSize / 2.0f, kSize / 2.0f - 4.0f};

// The globe's picture once its maps have landed (read beside the frame), or 0 when they never did.
uint32_t GlobeOnceItsMapsLand() {
    uint32_t texture = 0;
    WaitUntil([&] { return (texture = RenderLauncherGlobe(kSize, kSize, kView)) != 0; }, kHangSeconds);
    return texture;
}

// The RGBA pixel at the picture's centre.
std::vector<uint8_t> CentreOf(uint32_t texture) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const size_t at = (static_cast<size_t>(kSize / 2) * kSize + kSize / 2) * 4;
    return {rgba.begin() + static_cast<std::ptrdiff_t>(at), rgba.begin() + static_cast<std::ptrdiff_t>(at) + 4};
}

TEST(LauncherGlobe, AWindowOpenedAfterAnotherDrawsTheGlobeWithObjectsOfItsOwn) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    // The maps' decoded copies are kept in the texture cache of a home of the test's own.
    const platform::testing::ScratchHome home("tavrin_globe_windows");

    GLFWwindow* first = OpenGlTestWindow(kSize, kSize);
    ASSERT_NE(first, nullptr);
    const uint32_t firstPicture = GlobeOnceItsMapsLand();
    UnloadLauncherGlobe();  // as the window's end does
    CloseGlTestWindow(first);
    ASSERT_NE(firstPicture, 0u) << "the globe's maps never landed";

    // The second window's own textures, of one pixel each, up to the name the first globe's picture had:
    // that name now names one of them.
    GLFWwindow* second = OpenGlTestWindow(kSize, kSize);
    ASSERT_NE(second, nullptr);
    std::vector<GLuint> own;
    const uint8_t pixel[4] = {255, 0, 255, 255};
    while (own.empty() || own.back() < firstPicture) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        own.push_back(texture);
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    const uint32_t secondPicture = GlobeOnceItsMapsLand();
    ASSERT_NE(secondPicture, 0u) << "the globe's maps never landed in the second window";
    EXPECT_EQ(std::find(own.begin(), own.end(), secondPicture), own.end())
        << "the globe handed out texture " << secondPicture << ", one of the window's own";
    EXPECT_EQ(glIsTexture(secondPicture), GL_TRUE);
    const std::vector<uint8_t> centre = CentreOf(secondPicture);
    EXPECT_EQ(centre[3], 255) << "the disc's centre is not drawn";
    EXPECT_GT(std::max({centre[0], centre[1], centre[2]}), 20) << "the sunlit Earth is dark";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    glDeleteTextures(static_cast<GLsizei>(own.size()), own.data());
    UnloadLauncherGlobe();
    CloseGlTestWindow(second);
}

}  // namespace
}  // namespace tavrin::screens
