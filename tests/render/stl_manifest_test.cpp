#include <gtest/gtest.h>

#include "render/model/mesh_asset.h"
#include "render/model/model_manifest.h"
#include "render/model/stl_reader.h"
#include "tests/render/model_fixtures.h"

using namespace tavrin::render;
using namespace tavrin::render::testing;

namespace {
const StlFace kRightTriangle{{0, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
}

TEST(BinaryStl, MessagesAndSizes) {
    TempFolder folder("stl");
    std::vector<unsigned char> plusOne = MakeStl({kRightTriangle});
    plusOne.push_back(0);
    const std::string text = "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nendloop\nendfacet\nendsolid x\n" + std::string(40, ' ');
    struct Case { const char* name; std::vector<unsigned char> bytes; bool ok; size_t triangles; const char* message; };
    const Case kCases[] = {
        {"83 bytes", std::vector<unsigned char>(83, 0), false, 0, "STL not found or too small"},
        {"84 bytes, count 0", MakeStl({}), true, 0, ""},
        {"one triangle", MakeStl({kRightTriangle}), true, 1, ""},
        {"one byte too many", plusOne, false, 0, "Only binary STL is supported"},
        {"text STL", std::vector<unsigned char>(text.begin(), text.end()), false, 0, "Only binary STL is supported"},
    };
    for (const Case& c : kCases) {
        const std::string path = folder.Write("part.stl", c.bytes);
        std::vector<StlTriangle> triangles;
        MeshBounds bounds;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ReadBinaryStl(path, triangles, bounds), c.ok) << c.name;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(triangles.size(), c.triangles) << c.name;
        const std::string expected = c.message[0] ? "[MeshAsset] " + std::string(c.message) + ": \"" + path + "\"\n" : "";
        EXPECT_EQ(err, expected) << c.name;
    }
    std::vector<StlTriangle> triangles;
    MeshBounds bounds;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadBinaryStl(folder.path / "missing.stl", triangles, bounds));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("STL not found or too small"), std::string::npos);
}

TEST(BinaryStl, HugeCountIsRefusedWithoutReserving) {
    // A count of 0xFFFFFFFF claims 200 GiB; the size check refuses it before any reservation.
    std::vector<unsigned char> bytes = MakeStl({});
    for (int k = 0; k < 4; ++k) bytes[80 + k] = 0xFF;
    std::vector<StlTriangle> triangles;
    MeshBounds bounds;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadBinaryStlBytes(bytes.data(), bytes.size(), "huge.stl", triangles, bounds));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(triangles.capacity(), 0u);
}

TEST(BinaryStl, NormalsAndOrientation) {
    struct Case { const char* name; StlFace face; int32_t orientation; float normal[3]; };
    const Case kCases[] = {
        {"zero normal gets the face normal", kRightTriangle, 0, {0, 0, 1}},
        {"stored normal is normalised", {{0, 0, 5}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, 0, {0, 0, 1}},
        {"z to local x maps the normal", {{0, 0, 5}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, 1, {1, 0, 0}},
        {"degenerate triangle gets 0 1 0", {{0, 0, 0}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}}, 0, {0, 1, 0}},
    };
    for (const Case& c : kCases) {
        const std::vector<unsigned char> bytes = MakeStl({c.face});
        std::vector<StlTriangle> triangles;
        MeshBounds bounds;
        ASSERT_TRUE(ReadBinaryStlBytes(bytes.data(), bytes.size(), "t.stl", triangles, bounds));
        MeshData mesh;
        ASSERT_TRUE(BuildStlSubmesh(triangles, bounds, c.orientation, false, mesh));
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(mesh.submeshes[0].vertices[3 + k], c.normal[k]) << c.name;
    }
    // Corner (1, 2, 3) becomes (3, 1, 2) under orientation 1, before centring (off here).
    const std::vector<unsigned char> bytes = MakeStl({{{0, 0, 1}, {{1, 2, 3}, {1, 2, 4}, {2, 2, 3}}}});
    std::vector<StlTriangle> triangles;
    MeshBounds bounds;
    ASSERT_TRUE(ReadBinaryStlBytes(bytes.data(), bytes.size(), "t.stl", triangles, bounds));
    MeshData mesh;
    ASSERT_TRUE(BuildStlSubmesh(triangles, bounds, 1, false, mesh));
    EXPECT_FLOAT_EQ(mesh.submeshes[0].vertices[0], 3);
    EXPECT_FLOAT_EQ(mesh.submeshes[0].vertices[1], 1);
    EXPECT_FLOAT_EQ(mesh.submeshes[0].vertices[2], 2);
    EXPECT_FALSE(BuildStlSubmesh({}, bounds, 0, true, mesh)) << "no triangles, no submesh";
}

TEST(ModelManifest, Lines) {
    struct Case { const char* name; const char* text; bool ok; size_t parts; int32_t orientation; bool center; const char* firstPart; };
    const Case kCases[] = {
        {"capital keys and values", "PART a.stl\nOrientation STL_Z_TO_LOCAL_X\n", true, 1, 1, true, "a.stl"},
        {"tab before none", "part a.stl\ncenter\tnone\n", true, 1, 0, false, "a.stl"},
        {"NONE in capitals", "part a.stl\ncenter NONE\n", true, 1, 0, false, "a.stl"},
        {"center alone turns it on", "part a.stl\ncenter none\ncenter\n", true, 1, 0, true, "a.stl"},
        {"hash cuts a path", "part we#ird.stl\n", true, 1, 0, true, "we"},
        {"inner spaces stay", "part  my part.stl   # comment\r\n", true, 1, 0, true, "my part.stl"},
        {"part alone adds nothing", "part\n# only\n\n   \n", false, 0, 0, true, ""},
        {"unknown orientation keeps the earlier", "part a.stl\norientation stl_z_to_local_x\norientation sideways\n", true, 1, 1, true, "a.stl"},
        {"unknown key ignored", "colour red\npart a.stl\n", true, 1, 0, true, "a.stl"},
    };
    for (const Case& c : kCases) {
        ModelManifest manifest;
        EXPECT_EQ(ParseModelManifestText(c.text, "base", manifest), c.ok) << c.name;
        ASSERT_EQ(manifest.parts.size(), c.parts) << c.name;
        EXPECT_EQ(manifest.orientation, c.orientation) << c.name;
        EXPECT_EQ(manifest.center, c.center) << c.name;
        if (c.parts) { EXPECT_EQ(manifest.parts[0], std::filesystem::path("base") / c.firstPart) << c.name; }
    }
    ModelManifest absolute;
    ASSERT_TRUE(ParseModelManifestText("part /abs/x.stl", "base", absolute));
    EXPECT_EQ(absolute.parts[0], std::filesystem::path("/abs/x.stl"));
}

TEST(ModelManifest, PartCountIsBounded) {
    // 200,000 lines of 12 bytes: refused while parsing, before any part is opened.
    std::string text;
    for (size_t i = 0; i < kMaxManifestParts; ++i) text += "part p.stl\n";
    ModelManifest atLimit;
    EXPECT_TRUE(ParseModelManifestText(text, "base", atLimit));
    EXPECT_EQ(atLimit.parts.size(), kMaxManifestParts);
    text += "part p.stl\n";
    ModelManifest over;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ParseModelManifestText(text, "base", over));
    while (text.size() < 200'000 * 11) text += "part p.stl\n";
    TempFolder folder("manifest_parts");
    const std::string path = folder.WriteText("many.vqmodel", text);
    MeshData mesh;
    EXPECT_FALSE(LoadMeshAsset(path, mesh));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(over.parts.empty());
    EXPECT_NE(err.find("[MeshAsset] Model manifest lists more than 100000 parts"), std::string::npos) << err;
}

TEST(ModelManifest, TriangleListGrowsGeometricallyOverParts) {
    // Each part once reserved exactly its own triangles on top of the list, so every part copied the
    // whole list again: quadratic in the number of parts. Count the moves of the list instead of time.
    const std::vector<unsigned char> part = MakeStl({{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
    std::vector<StlTriangle> triangles;
    MeshBounds bounds;
    int moves = 0;
    const StlTriangle* last = nullptr;
    for (int i = 0; i < 20'000; ++i) {
        ASSERT_TRUE(ReadBinaryStlBytes(part.data(), part.size(), "p.stl", triangles, bounds));
        if (triangles.data() != last) ++moves;
        last = triangles.data();
    }
    EXPECT_EQ(triangles.size(), 20'000u);
    EXPECT_LE(moves, 20) << "about log2(20000) moves, not one per part";
}

TEST(ModelManifest, PartsPastTheVertexBudgetAreRefused) {
    // Few parts but many triangles: the same large part listed again and again.
    std::vector<unsigned char> part(84 + 50 * 1'500'000, 0);
    const uint32_t count = 1'500'000;
    for (int k = 0; k < 4; ++k) part[80 + k] = static_cast<unsigned char>(count >> (8 * k));
    std::vector<StlTriangle> triangles;
    MeshBounds bounds;
    bool overBudget = false;
    ::testing::internal::CaptureStderr();
    int read = 0;
    while (read < 10 && ReadBinaryStlBytes(part.data(), part.size(), "big.stl", triangles, bounds, &overBudget)) ++read;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(read, 1) << "1.5 million triangles fit the 8 million vertex budget, 3 million do not";
    EXPECT_TRUE(overBudget);
    EXPECT_EQ(triangles.size(), 1'500'000u) << "the refused part added nothing";
    EXPECT_NE(err.find("[MeshAsset] Model needs more than 8000000 vertices: \"big.stl\""), std::string::npos) << err;
}

TEST(ModelManifest, PartsShareOneBoundsAndFailuresAreNamed) {
    TempFolder folder("manifest");
    folder.Write("a.STL", MakeStl({{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}));
    folder.Write("b.stl", MakeStl({{{0, 0, 1}, {{9, 0, 0}, {10, 0, 0}, {9, 2, 4}}}}));
    const std::string centred = folder.WriteText("m.vqmodel", "part a.STL\npart b.stl\n");
    MeshData mesh;
    ASSERT_TRUE(LoadMeshAsset(centred, mesh));
    ASSERT_EQ(mesh.submeshes.size(), 1u);
    EXPECT_EQ(mesh.materials.size(), 1u);
    EXPECT_FLOAT_EQ(mesh.submeshes[0].vertices[0], -5.0f) << "both parts centred together on x 0..10";
    const std::string raw = folder.WriteText("raw.vqmodel", "part a.STL\npart b.stl\ncenter none\n");
    MeshData uncentred;
    ASSERT_TRUE(LoadMeshAsset(raw, uncentred));
    EXPECT_FLOAT_EQ(uncentred.submeshes[0].vertices[24], 9.0f);

    struct Case { const char* name; const char* text; const char* message; };
    const Case kCases[] = {
        {"glb part", "part a.STL\npart x.glb\n", "[MeshAsset] Manifest part must be binary STL for now: "},
        {"no part", "# nothing\n", "[MeshAsset] Failed to read model manifest: "},
        {"missing part", "part gone.stl\n", "[MeshAsset] STL not found or too small: "},
    };
    for (const Case& c : kCases) {
        const std::string path = folder.WriteText("bad.vqmodel", c.text);
        MeshData bad;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadMeshAsset(path, bad)) << c.name;
        EXPECT_NE(::testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.name;
    }
}

TEST(MeshAsset, ExtensionsAndMeasure) {
    TempFolder folder("mesh_asset");
    // Corners span x 0..10, y 0..2, z 0..4: the lone STL is centred.
    const std::vector<unsigned char> box = MakeStl({{{0, 0, 1}, {{0, 0, 0}, {10, 0, 0}, {0, 2, 4}}}});
    struct Case { const char* name; const char* file; bool ok; bool unsupported; };
    const Case kCases[] = {
        {"lower-case stl", "a.stl", true, false},
        {"upper-case STL", "b.STL", true, false},
        {"obj", "c.obj", false, true},
        {"only a dot and glb has no extension", ".glb", false, true},
        {"no extension", "model", false, true},
    };
    for (const Case& c : kCases) {
        const std::string path = folder.Write(c.file, box);
        MeshData mesh;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(LoadMeshAsset(path, mesh), c.ok) << c.name;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err == "[MeshAsset] Unsupported model format: \"" + path + "\"\n", c.unsupported) << c.name << err;
    }
    MeshData mesh;
    ASSERT_TRUE(LoadMeshAsset(folder.path / "a.stl", mesh));
    EXPECT_FLOAT_EQ(mesh.submeshes[0].vertices[0], -5.0f);
    EXPECT_FLOAT_EQ(mesh.submeshes[0].vertices[1], -1.0f);
    EXPECT_FLOAT_EQ(mesh.submeshes[0].vertices[2], -2.0f);

    float extent[3] = {9, 9, 9};
    EXPECT_TRUE(MeasureModel((folder.path / "a.stl").c_str(), extent));
    EXPECT_FLOAT_EQ(extent[0], 10.0f);
    EXPECT_FLOAT_EQ(extent[1], 2.0f);
    EXPECT_FLOAT_EQ(extent[2], 4.0f);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(MeasureModel(nullptr, extent));
    EXPECT_FALSE(MeasureModel("", extent));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "null and empty paths print nothing";
    EXPECT_EQ(extent[0], 0.0f);
}

TEST(MeshRecords, ExtendBounds) {
    MeshBounds bounds;
    const float a[3] = {1, 2, 3}, b[3] = {-1, 5, 0};
    ExtendBounds(bounds, a);
    EXPECT_TRUE(bounds.valid);
    EXPECT_EQ(bounds.min[0], 1.0f);
    EXPECT_EQ(bounds.max[2], 3.0f);
    ExtendBounds(bounds, b);
    const float wantMin[3] = {-1, 2, 0}, wantMax[3] = {1, 5, 3};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(bounds.min[k], wantMin[k]);
        EXPECT_EQ(bounds.max[k], wantMax[k]);
    }
}
