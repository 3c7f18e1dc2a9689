#include "render/model/gltf_mesh.h"
#include "render/model/mesh_asset.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/render/model_fixtures.h"

using namespace tavrin::render;
using namespace tavrin::render::testing;

namespace {

// Binary chunk used by every case:
//   bytes 0..59    five float positions (0,0,0) (1,0,0) (0,1,0) (0,0,1) (1,1,1)
//   bytes 60..119  five float normals, all (0,0,1)
//   bytes 120..159 five float uv pairs, the first (0.25, 0.75)
//   bytes 160..165 three u16 indices 0 1 2 (+2 pad)
//   bytes 168..177 five i16 positions (for the wrong-type case)
std::vector<unsigned char> Binary() {
    std::vector<unsigned char> b;
    AppendFloats(b, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1});
    for (int i = 0; i < 5; ++i) AppendFloats(b, {0, 0, 1});
    AppendFloats(b, {0.25f, 0.75f, 1, 0, 0, 1, 1, 1, 0.5f, 0.5f});
    b.insert(b.end(), {0, 0, 1, 0, 2, 0, 0, 0});
    for (int i = 0; i < 10; ++i) b.push_back(0);
    return b;
}

const char* kViews = R"("bufferViews":[{"byteOffset":0,"byteLength":60},{"byteOffset":60,"byteLength":60},
 {"byteOffset":120,"byteLength":40},{"byteOffset":160,"byteLength":6},{"byteOffset":168,"byteLength":10},
 {"byteOffset":0,"byteLength":0},{"byteOffset":0,"byteLength":4}],
 "accessors":[{"bufferView":0,"componentType":5126,"type":"VEC3","count":5},
 {"bufferView":1,"componentType":5126,"type":"VEC3","count":5},
 {"bufferView":2,"componentType":5126,"type":"VEC2","count":5},
 {"bufferView":3,"componentType":5123,"type":"SCALAR","count":3},
 {"bufferView":4,"componentType":5122,"type":"VEC3","count":1},
 {"bufferView":2,"componentType":5123,"type":"VEC2","count":5},
 {"bufferView":0,"componentType":5126,"type":"VEC3","count":6},
 {"bufferView":0,"byteOffset":-4,"componentType":5126,"type":"VEC3","count":1}])";

// A document with one mesh of the given primitive, one node with the given extra members.
std::string Doc(const std::string& primitive, const std::string& node = "", const std::string& extra = "") {
    return std::string("{") + kViews + R"(,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0)" + node +
           R"(}],"meshes":[{"primitives":[)" + primitive + "]}]" + extra + "}";
}

bool Load(const std::string& json, MeshData& mesh) {
    GlbDocument document;
    ::testing::internal::CaptureStderr();
    const bool read = ReadGlbBytes(MakeGlb({JsonChunk(json), BinChunk(Binary())}), "test.glb", document);
    ::testing::internal::GetCapturedStderr();
    return read && BuildGltfMesh(document, mesh);
}

size_t VertexCount(const MeshData& mesh) {
    size_t n = 0;
    for (const MeshSubmesh& s : mesh.submeshes) n += s.vertices.size() / 8;
    return n;
}

}  // namespace

TEST(GltfMesh, DocumentCases) {
    const std::string tri = R"({"attributes":{"POSITION":0}})";
    struct Case { const char* name; std::string json; bool ok; size_t vertices; };
    const Case kCases[] = {
        {"plain triangle list of 5 positions gives one triangle", Doc(tri), true, 3},
        {"no scenes", std::string("{") + kViews + R"(,"nodes":[{"mesh":0}],"meshes":[{"primitives":[)" + tri + "]}]}", false, 0},
        {"scene 1 of one", Doc(tri, "", R"(,"scene":1)"), false, 0},
        {"mesh index 7 adds nothing, rest loads",
         std::string("{") + kViews + R"(,"scenes":[{"nodes":[0,1]}],"nodes":[{"mesh":7},{"mesh":0}],"meshes":[{"primitives":[)" + tri + "]}]}", true, 3},
        {"lines primitive skipped", Doc(R"({"mode":1,"attributes":{"POSITION":0}},)" + tri), true, 3},
        {"only lines gives no submesh", Doc(R"({"mode":1,"attributes":{"POSITION":0}})"), false, 0},
        {"16-bit positions fail the model", Doc(R"({"attributes":{"POSITION":4}})"), false, 0},
        {"indexed triangle", Doc(R"({"attributes":{"POSITION":0},"indices":3})"), true, 3},
        {"negative accessor offset fails", Doc(R"({"attributes":{"POSITION":7}})"), false, 0},
        {"child node out of range", Doc(tri, R"(,"children":[5])"), false, 0},
        {"node that is its own child", Doc(tri, R"(,"children":[0])"), false, 0},
        {"root not an object", "[1]", false, 0},
    };
    for (const Case& c : kCases) {
        MeshData mesh;
        EXPECT_EQ(Load(c.json, mesh), c.ok) << c.name;
        if (c.ok) { EXPECT_EQ(VertexCount(mesh), c.vertices) << c.name; }
    }
}

TEST(GltfMesh, AccessorPastChunkIsRefusedWhole) {
    // Six positions where the view holds five: the last element would read past the binary chunk.
    GlbDocument document;
    ASSERT_TRUE(ReadGlbBytes(MakeGlb({JsonChunk(Doc("")), BinChunk(Binary())}), "t.glb", document));
    const std::vector<unsigned char> full = Binary();
    document.binary.assign(full.begin(), full.begin() + 60);
    GltfAccessorView view;
    EXPECT_TRUE(ReadGltfAccessor(document, 0, view));
    EXPECT_FALSE(ReadGltfAccessor(document, 6, view)) << "66 floats would pass the 60-byte chunk";
}

TEST(GltfMesh, VerticesNormalsAndTextureCoordinates) {
    MeshData mesh;
    ASSERT_TRUE(Load(Doc(R"({"attributes":{"POSITION":0,"TEXCOORD_0":2}})"), mesh));
    const std::vector<float>& v = mesh.submeshes[0].vertices;
    // Face normal of (0,0,0) (1,0,0) (0,1,0) is +z; uv stays as stored: glTF's origin is the top-left.
    EXPECT_FLOAT_EQ(v[5], 1.0f);
    EXPECT_FLOAT_EQ(v[6], 0.25f);
    EXPECT_FLOAT_EQ(v[7], 0.75f);
    // 16-bit normalised uvs are not float: all texture coordinates are 0, 0.
    MeshData shortUv;
    ASSERT_TRUE(Load(Doc(R"({"attributes":{"POSITION":0,"TEXCOORD_0":5}})"), shortUv));
    EXPECT_FLOAT_EQ(shortUv.submeshes[0].vertices[6], 0.0f);
    EXPECT_FLOAT_EQ(shortUv.submeshes[0].vertices[7], 0.0f);
}

TEST(GltfMesh, NodeTransformsAndNormals) {
    struct Case { const char* name; std::string node; float normal[3]; float positionX1; };
    // Triangle (0,0,0) (1,0,0) (0,1,0) with stored normals +z; vertex 1's x after centring.
    const Case kCases[] = {
        {"scale 2 renormalises", R"(,"scale":[2,2,2])", {0, 0, 1}, 1.0f},
        {"matrix wins over translation", R"(,"matrix":[1,0,0,0,0,1,0,0,0,0,1,0,5,0,0,1],"translation":[9,9,9])", {0, 0, 1}, 0.5f},
        {"matrix of 9 entries is the identity", R"(,"matrix":[2,0,0,0,2,0,0,0,2])", {0, 0, 1}, 0.5f},
        {"rotation 90 about x turns +z to -y", R"(,"rotation":[0.70710678,0,0,0.70710678])", {0, -1, 0}, 0.5f},
        // Non-uniform scale: x by 4. A normal (1,0,1)/sqrt2 would tilt wrongly under M; under the
        // inverse transpose a +z normal stays +z and the surface stays perpendicular.
        {"non-uniform scale keeps +z", R"(,"scale":[4,1,1])", {0, 0, 1}, 2.0f},
        {"mirror in z flips the normal with the surface", R"(,"scale":[1,1,-1])", {0, 0, -1}, 0.5f},
    };
    for (const Case& c : kCases) {
        MeshData mesh;
        ASSERT_TRUE(Load(Doc(R"({"attributes":{"POSITION":0,"NORMAL":1}})", c.node), mesh)) << c.name;
        const std::vector<float>& v = mesh.submeshes[0].vertices;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[3 + k], c.normal[k], 1e-5) << c.name << " axis " << k;
        EXPECT_NEAR(v[8], c.positionX1, 1e-5) << c.name;
    }
}

TEST(GltfMesh, SlantedNormalUnderNonUniformScaleUsesInverseTranspose) {
    // Plane x + z = 0 (normal (1,0,1)/sqrt2) scaled by 2 in x becomes x/2 + z = 0 with normal (1,0,2)/sqrt5.
    std::vector<unsigned char> b;
    AppendFloats(b, {0, 0, 0, 0, 1, 0, 1, 0, -1});
    const float s = 1.0f / std::sqrt(2.0f);
    for (int i = 0; i < 3; ++i) AppendFloats(b, {s, 0, s});
    const std::string json = R"({"bufferViews":[{"byteOffset":0},{"byteOffset":36}],
      "accessors":[{"bufferView":0,"componentType":5126,"type":"VEC3","count":3},{"bufferView":1,"componentType":5126,"type":"VEC3","count":3}],
      "scenes":[{"nodes":[0]}],"nodes":[{"mesh":0,"scale":[2,1,1]}],"meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1}}]}]})";
    GlbDocument document;
    ASSERT_TRUE(ReadGlbBytes(MakeGlb({JsonChunk(json), BinChunk(b)}), "slant.glb", document));
    MeshData mesh;
    ASSERT_TRUE(BuildGltfMesh(document, mesh));
    const float r = 1.0f / std::sqrt(5.0f);
    EXPECT_NEAR(mesh.submeshes[0].vertices[3], r, 1e-5);
    EXPECT_NEAR(mesh.submeshes[0].vertices[4], 0.0f, 1e-5);
    EXPECT_NEAR(mesh.submeshes[0].vertices[5], 2 * r, 1e-5);
}

TEST(GltfMesh, DegenerateTriangleAndCentring) {
    MeshData mesh;
    // A node translated to x = 10: after centring the triangle spans -0.5 .. 0.5 in x.
    ASSERT_TRUE(Load(Doc(R"({"attributes":{"POSITION":0}})", R"(,"translation":[10,0,0])"), mesh));
    EXPECT_FLOAT_EQ(mesh.submeshes[0].vertices[0], -0.5f);
    EXPECT_FLOAT_EQ(mesh.submeshes[0].vertices[8], 0.5f);
    MeshData degenerate;
    ASSERT_TRUE(Load(Doc(R"({"attributes":{"POSITION":0},"indices":3},{"attributes":{"POSITION":0},"indices":3})", R"(,"scale":[0,0,0])"), degenerate));
    EXPECT_FLOAT_EQ(degenerate.submeshes[0].vertices[4], 1.0f) << "three identical corners get 0, 1, 0";
}

TEST(GltfMaterials, ColoursImagesAndUris) {
    const std::string png = "iVBORw0KGgo=";  // the PNG signature, base64
    const std::string extra = std::string(R"(,"materials":[{"pbrMetallicRoughness":{"baseColorFactor":[0.5,"x",0.25,1],"baseColorTexture":{"index":0}}},
      {"normalTexture":{"index":1}},{"pbrMetallicRoughness":{"baseColorTexture":{"index":2}}},
      {"pbrMetallicRoughness":{"baseColorTexture":{"index":3}}},{"pbrMetallicRoughness":{"baseColorTexture":{"index":4}}},
      {"pbrMetallicRoughness":{"baseColorTexture":{"index":5}}},{"pbrMetallicRoughness":{"baseColorTexture":{"index":6}}}],
      "textures":[{"source":0},{"source":1},{"source":2},{"source":3},{"source":4},{"source":5},{"source":6}],
      "images":[{"bufferView":6},{"uri":"data:image/png;BASE64,)") + png + R"("},{"uri":"tex/a b.png"},
      {"uri":"DATA:image/png;base64,)" + png + R"("},{"bufferView":5},{"uri":"https://example.com/x.png"},{"uri":"data:text/plain,hello"}])";
    MeshData mesh;
    ASSERT_TRUE(Load(Doc(R"({"attributes":{"POSITION":0},"material":3})", "", extra), mesh));
    ASSERT_EQ(mesh.materials.size(), 7u);
    EXPECT_FLOAT_EQ(mesh.materials[0].baseColor[0], 0.5f);
    EXPECT_FLOAT_EQ(mesh.materials[0].baseColor[1], 1.0f) << "a non-number entry counts as 1";
    auto image = [&mesh](int32_t index) { return FindMeshImage(mesh, index); };
    ASSERT_NE(image(mesh.materials[0].baseColorImage), nullptr);
    EXPECT_EQ(image(mesh.materials[0].baseColorImage)->bytes.size(), 4u) << "bytes of buffer view 6";
    ASSERT_NE(image(mesh.materials[1].normalImage), nullptr);
    EXPECT_EQ(image(mesh.materials[1].normalImage)->bytes.size(), 8u) << "data URI with BASE64 in capitals decodes";
    ASSERT_NE(image(mesh.materials[2].baseColorImage), nullptr);
    EXPECT_EQ(image(mesh.materials[2].baseColorImage)->path, "tex/a b.png") << "relative to the model's folder, no percent decoding";
    EXPECT_EQ(image(mesh.materials[3].baseColorImage), nullptr) << "a URI with a scheme (DATA: in capitals) is never opened";
    EXPECT_EQ(image(mesh.materials[4].baseColorImage), nullptr) << "byte length 0 leaves the material untextured";
    EXPECT_EQ(image(mesh.materials[5].baseColorImage), nullptr) << "http URIs are never fetched";
    EXPECT_EQ(image(mesh.materials[6].baseColorImage), nullptr) << "a data URI that is not base64 has a scheme: never opened";
    EXPECT_EQ(mesh.images.size(), 3u);
    EXPECT_EQ(mesh.submeshes[0].material, 3);
    MeshData fallback;
    ASSERT_TRUE(Load(Doc(R"({"attributes":{"POSITION":0},"material":3})"), fallback));
    EXPECT_EQ(fallback.materials.size(), 1u) << "no materials gives one white material";
    EXPECT_EQ(fallback.submeshes[0].material, 0) << "material 3 of one reads as 0";
}

TEST(GltfMaterials, ImageRangesAreChecked) {
    struct Case { const char* name; const char* view; size_t bytes; };
    const Case kCases[] = {
        {"inside", R"({"byteOffset":4,"byteLength":8})", 8},
        {"negative offset", R"({"byteOffset":-4,"byteLength":8})", 0},
        {"negative length", R"({"byteOffset":4,"byteLength":-8})", 0},
        {"one past the end", R"({"byteOffset":175,"byteLength":4})", 0},
        {"huge offset plus length wraps in 32 bits", R"({"byteOffset":2147483647,"byteLength":2147483647})", 0},
    };
    for (const Case& c : kCases) {
        const std::string json = std::string(R"({"bufferViews":[)") + c.view + R"(],"images":[{"bufferView":0}],"textures":[{"source":0}]})";
        GlbDocument document;
        ASSERT_TRUE(ReadGlbBytes(MakeGlb({JsonChunk(json), BinChunk(Binary())}), "i.glb", document)) << c.name;
        GltfJsonValue info;
        info.kind = GltfJsonKind_Object;
        info.members["index"].kind = GltfJsonKind_Number;
        std::vector<unsigned char> bytes;
        std::string path;
        ReadGltfImage(document, &info, bytes, path);
        EXPECT_EQ(bytes.size(), c.bytes) << c.name;
        EXPECT_TRUE(path.empty()) << c.name;
    }
}

TEST(GltfMaterials, Base64) {
    struct Case { const char* text; bool ok; const char* bytes; };
    const Case kCases[] = {{"aGVsbG8=", true, "hello"}, {"aGVs\nbG8", true, "hello"}, {"aGV*", false, ""}, {"", false, ""}, {"=AAAA", false, ""}};
    for (const Case& c : kCases) {
        std::vector<unsigned char> out;
        EXPECT_EQ(DecodeBase64(c.text, out), c.ok) << c.text;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.text;
    }
}

// Nodes that all place one mesh: `nodes` nodes, a mesh of `primitives` copies of one primitive
// reading `corners` u8 indices (all 0) in TRIANGLES mode, or POINTS mode when `points`.
std::vector<unsigned char> PlacedMesh(int nodes, int primitives, int corners, bool points) {
    std::vector<unsigned char> binary;
    AppendFloats(binary, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    binary.resize(binary.size() + static_cast<size_t>(corners), 0);
    while (binary.size() % 4) binary.push_back(0);
    std::string json = R"({"bufferViews":[{"byteOffset":0},{"byteOffset":36}],
      "accessors":[{"bufferView":0,"componentType":5126,"type":"VEC3","count":3},
                   {"bufferView":1,"componentType":5121,"type":"SCALAR","count":)" + std::to_string(corners) + R"(}],
      "meshes":[{"primitives":[)";
    for (int p = 0; p < primitives; ++p)
        json += std::string(p ? "," : "") + R"({"attributes":{"POSITION":0},"indices":1)" + (points ? R"(,"mode":0})" : "}");
    json += R"(]}],"nodes":[)";
    std::string roots;
    for (int n = 0; n < nodes; ++n) {
        json += std::string(n ? "," : "") + R"({"mesh":0,"translation":[)" + std::to_string(n) + ",0,0]}";
        roots += std::string(n ? "," : "") + std::to_string(n);
    }
    json += R"(],"scenes":[{"nodes":[)" + roots + "]}]}";
    return MakeGlb({JsonChunk(json), BinChunk(binary)});
}

TEST(GltfMesh, ModelBudgetHoldsOverEveryNodeThatPlacesAMesh) {
    struct Case { const char* name; int nodes, primitives, corners; bool points; bool ok; size_t vertices; };
    const Case kCases[] = {
        {"300 placements of a small mesh", 300, 2, 6, false, true, 300u * 2 * 6},
        {"one large primitive", 1, 1, 600000, false, true, 600000},
        {"placements pass the vertex budget", 2000, 1, 4096, false, false, 0},
        {"empty placements pass the primitive budget", 1000, 201, 3, true, false, 0},
    };
    for (const Case& c : kCases) {
        GlbDocument document;
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(ReadGlbBytes(PlacedMesh(c.nodes, c.primitives, c.corners, c.points), "placed.glb", document)) << c.name;
        MeshData mesh;
        EXPECT_EQ(BuildGltfMesh(document, mesh), c.ok) << c.name;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(mesh.overBudget, !c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(VertexCount(mesh), c.vertices) << c.name;
        } else {
            EXPECT_NE(err.find("placed.glb"), std::string::npos) << c.name << ": the refusal names the model\n" << err;
            EXPECT_TRUE(mesh.submeshes.empty()) << c.name << ": nothing is built before the refusal";
        }
    }
}

TEST(GltfMesh, AmplificationReproducerIsRefused) {
    // 24 KB: 300 nodes place one mesh of many primitives of 4096 corners each. Rebuilt per node it
    // once asked for gigabytes; the budget refuses it before building.
    MeshData mesh;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadMeshAsset("tests/render/data/glb_one_mesh_placed_by_300_nodes.glb", mesh));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(mesh.overBudget);
    EXPECT_NE(err.find("[MeshAsset] Model needs more than 8000000 vertices: \"tests/render/data/glb_one_mesh_placed_by_300_nodes.glb\""),
              std::string::npos) << err;
    EXPECT_TRUE(mesh.submeshes.empty()) << "refused on counting, before any vertex was built";
    float extent[3];
    bool overBudget = false;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(MeasureModel("tests/render/data/glb_one_mesh_placed_by_300_nodes.glb", extent, &overBudget));
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(overBudget);
}

TEST(GltfMaterials, ImageUsedByManyMaterialsIsHeldOnce) {
    std::string materials;
    for (int i = 0; i < 40; ++i)
        materials += std::string(i ? "," : "") + R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":)" + std::to_string(i % 2) +
                     R"(}},"normalTexture":{"index":0}})";
    const std::string extra = R"(,"materials":[)" + materials + R"(],"textures":[{"source":0},{"source":1}],
      "images":[{"bufferView":6},{"uri":"tex/shared.png"}])";
    MeshData mesh;
    ASSERT_TRUE(Load(Doc(R"({"attributes":{"POSITION":0}})", "", extra), mesh));
    ASSERT_EQ(mesh.materials.size(), 40u);
    ASSERT_EQ(mesh.images.size(), 2u) << "two images, whatever the number of materials";
    for (size_t i = 0; i < mesh.materials.size(); ++i) {
        EXPECT_EQ(mesh.materials[i].baseColorImage, mesh.materials[i % 2].baseColorImage) << i;
        EXPECT_EQ(mesh.materials[i].normalImage, mesh.materials[0].baseColorImage) << i;
    }
}
