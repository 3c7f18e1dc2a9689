// Texture upload and model upload on a real GL context: parameters, size limits, messages, labels.
#include <gtest/gtest.h>

#include "render/image/texture_loader.h"
#include "render/model/gpu_model.h"
#include "tests/render/gl_test_context.h"
#include "tests/render/model_fixtures.h"

using namespace tavrin::render;
using namespace tavrin::render::testing;

namespace {
// Leaves the texture bound, so later queries on GL_TEXTURE_2D read this one until another is bound
// or it is deleted.
GLint TextureParameter(uint32_t texture, GLenum name) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}
}  // namespace

TEST(TextureLoaderGl, UploadParametersLimitsAndMessages) {
    // Declared before any GL call and destroyed last, since every upload, query and delete below
    // needs a current context.
    GlTestContext context(64, 64);
    ASSERT_TRUE(context.ok()) << "no GL 3.3 context: run under Xvfb";
    const std::vector<unsigned char> png = Png(64, 16);
    uint32_t texture = LoadTextureMemory(png.data(), png.size(), "strip", true, 0);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_WRAP_S), GL_REPEAT) << "longitude wraps";
    EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE) << "latitude clamps";
    // The filter follows the boolean passed to the load: true gives the mipmapped one here, false
    // gives plain GL_LINEAR below.
    EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    glDeleteTextures(1, &texture);

    ::testing::internal::CaptureStderr();
    // The longer side is brought to the limit and the shape is kept: 64 / 8 = 8, so 16 / 8 = 2.
    texture = LoadTextureMemory(png.data(), png.size(), "strip", false, 8);
    // Taken before the assertion, which may leave the test: a capture left open would make the
    // next one fail.
    const std::string resized = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(texture, 0u);
    GLint width = 0, height = 0;
    // Asks about whichever texture is bound, so this relies on the load leaving its new texture
    // bound.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(TextureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(resized, "[TextureLoader] Resized oversized texture \"strip\" from 64x16 to 8x2 for GL upload.\n");
    glDeleteTextures(1, &texture);

    const unsigned char garbage[] = {1, 2, 3, 4, 5};
    ::testing::internal::CaptureStderr();
    // With no name given, the message says <memory> in its place.
    EXPECT_EQ(LoadTextureMemory(garbage, sizeof garbage, nullptr, true, 0), 0u);
    EXPECT_EQ(LoadTextureFile("assets/textures/missing.png", true, 0), 0u);
    // An empty path fails without a word, so three failures leave only two messages.
    EXPECT_EQ(LoadTextureFile("", true, 0), 0u);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[TextureLoader] Failed to decode texture from memory: <memory>\n"
              "[TextureLoader] Failed to open texture: \"assets/textures/missing.png\"\n");
}

TEST(GpuModelGl, LabelsFollowMaterialIndexAndFreeTwice) {
    GlTestContext context(64, 64);
    ASSERT_TRUE(context.ok()) << "no GL 3.3 context: run under Xvfb";
    TempFolder folder("gpu_model");
    std::vector<unsigned char> binary;
    // Three corners of three floats take 36 bytes, which is why the next view starts at 36.
    AppendFloats(binary, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    binary.insert(binary.end(), {9, 9, 9, 9});  // bytes 36..39: not an image
    const std::vector<unsigned char> png = Png(2, 2);
    // 36 + 4 = 40. The view's length is the PNG's own size, so the zeros that pad the chunk to a
    // multiple of four are not part of the image.
    const size_t pngOffset = binary.size();
    binary.insert(binary.end(), png.begin(), png.end());
    while (binary.size() % 4) binary.push_back(0);
    // Image 0 is the junk and image 1 the PNG. Materials 0 and 2 reach image 0 through texture 0,
    // material 1 has no texture, and material 3 reaches image 1 as its normal map.
    const std::string json = std::string(R"({"bufferViews":[{"byteOffset":0},{"byteOffset":36,"byteLength":4},{"byteOffset":)") +
                             std::to_string(pngOffset) + R"(,"byteLength":)" + std::to_string(png.size()) + R"(}],
      "accessors":[{"bufferView":0,"componentType":5126,"type":"VEC3","count":3}],
      "images":[{"bufferView":1},{"bufferView":2}],"textures":[{"source":0},{"source":1}],
      "materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}},{},
                   {"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}},{"normalTexture":{"index":1}}],
      "scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],"meshes":[{"primitives":[{"attributes":{"POSITION":0},"material":-1}]}]})";
    const std::string path = folder.Write("m.glb", MakeGlb({JsonChunk(json), BinChunk(binary)}));
    GpuModel model;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(LoadModel(path.c_str(), model));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The number in the label is the material's that first asked for the image. Decoding image 0
    // again for material 2 would add a message ending in #image2.
    EXPECT_NE(err.find(path + "#image0\"\n"), std::string::npos) << err;
    EXPECT_EQ(err.find(path + "#image2\"\n"), std::string::npos) << "materials 0 and 2 share image 0: it is decoded once\n" << err;
    EXPECT_NE(err.find("[MeshAsset] Loaded \"" + path + "\" with 1 submeshes and 3 vertices\n"), std::string::npos) << err;
    ASSERT_EQ(model.materials.size(), 4u);
    EXPECT_FALSE(model.materials[0].hasBaseColorTexture) << "an undecodable image leaves the material untextured";
    EXPECT_FALSE(model.materials[2].hasBaseColorTexture);
    EXPECT_TRUE(model.materials[3].hasNormalTexture);
    EXPECT_EQ(model.textures.size(), 1u) << "only the decodable image became a texture";
    EXPECT_EQ(model.submeshes[0].material, 0) << "a negative material index draws with material 0";
    EXPECT_EQ(model.submeshes[0].vertexCount, 3);
    // The first call must leave the model empty, so that the second finds nothing to release.
    FreeGpuModel(model);
    EXPECT_FALSE(model.loaded);
    EXPECT_TRUE(model.submeshes.empty());
    FreeGpuModel(model);
    ::testing::internal::CaptureStderr();
    // A null or empty path is refused with no message, unlike a file that cannot be decoded.
    EXPECT_FALSE(LoadModel(nullptr, model));
    EXPECT_FALSE(LoadModel("", model));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // GL keeps an error until it is asked for, so this one check covers the whole test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GpuModelGl, ImageSharedByManyMaterialsIsUploadedOnce) {
    GlTestContext context(64, 64);
    ASSERT_TRUE(context.ok()) << "no GL 3.3 context: run under Xvfb";
    TempFolder folder("gpu_model_shared");
    std::vector<unsigned char> binary;
    AppendFloats(binary, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    // No junk bytes this time: the PNG follows the positions directly, at the 36 written in the
    // JSON.
    const std::vector<unsigned char> png = Png(4, 4);
    binary.insert(binary.end(), png.begin(), png.end());
    while (binary.size() % 4) binary.push_back(0);
    std::string materials;
    // Fifty materials name the image twice each, as base colour and as normal map: 100 uses of one
    // image. The comma goes before all but the first, as JSON allows none at the end.
    for (int i = 0; i < 50; ++i)
        materials += std::string(i ? "," : "") + R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":0}},"normalTexture":{"index":0}})";
    const std::string json = std::string(R"({"bufferViews":[{"byteOffset":0},{"byteOffset":36,"byteLength":)") +
                             std::to_string(png.size()) + R"(}],
      "accessors":[{"bufferView":0,"componentType":5126,"type":"VEC3","count":3}],
      "images":[{"bufferView":1}],"textures":[{"source":0}],"materials":[)" + materials + R"(],
      "scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],"meshes":[{"primitives":[{"attributes":{"POSITION":0},"material":7}]}]})";
    const std::string path = folder.Write("shared.glb", MakeGlb({JsonChunk(json), BinChunk(binary)}));
    GpuModel model;
    ::testing::internal::CaptureStderr();
    // The load's messages are captured only to keep them out of the test's output; the captured
    // text is dropped.
    ASSERT_TRUE(LoadModel(path.c_str(), model));
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(model.materials.size(), 50u);
    ASSERT_EQ(model.textures.size(), 1u);
    for (const GpuMaterial& material : model.materials) {
        // Materials hold the same GL name as the model's list, not textures of their own. Freeing
        // has to go by the list: going by materials would delete one name 100 times.
        EXPECT_EQ(material.baseColorTexture, model.textures[0]);
        EXPECT_EQ(material.normalTexture, model.textures[0]);
    }
    // Copied out before the free, because the name is still needed afterwards to ask GL whether
    // the texture is gone.
    const uint32_t texture = model.textures[0];
    FreeGpuModel(model);
    EXPECT_EQ(glIsTexture(texture), GL_FALSE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the shared texture is deleted once";
}
