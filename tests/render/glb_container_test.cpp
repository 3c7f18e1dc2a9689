#include "render/model/glb_container.h"

#include <gtest/gtest.h>

#include "tests/render/model_fixtures.h"

using namespace tavrin::render;
using namespace tavrin::render::testing;

TEST(GlbContainer, MessagesAndEdgeCases) {
    TempFolder folder("glb_container");
    const std::vector<unsigned char> bin = {1, 2, 3, 4};
    std::vector<unsigned char> zeroPadded(JsonChunk("{}").data);
    zeroPadded.insert(zeroPadded.end(), {0, 0, 0, 0});
    std::vector<unsigned char> truncatedChunk = MakeGlb({JsonChunk("{}"), BinChunk(bin)});
    truncatedChunk[24] = 9;  // the BIN chunk claims 9 bytes where 4 follow
    struct Case { const char* name; std::vector<unsigned char> bytes; bool ok; const char* message; };
    const Case kCases[] = {
        {"19-byte file", std::vector<unsigned char>(19, 0), false, "Failed to read GLB"},
        {"empty file", {}, false, "Failed to read GLB"},
        {"glTF JSON text", std::vector<unsigned char>(40, '{'), false, "Invalid GLB magic"},
        {"version 1", MakeGlb({JsonChunk("{}"), BinChunk(bin)}, 1), false, "Unsupported GLB version/length"},
        {"length one past the file", MakeGlb({JsonChunk("{}"), BinChunk(bin)}, 2, 1), false, "Unsupported GLB version/length"},
        {"length ends before the BIN chunk", MakeGlb({JsonChunk("{}"), BinChunk(bin)}, 2, -12), false, "GLB missing JSON or BIN chunk"},
        {"length shorter than the file is accepted", MakeGlb({JsonChunk("{}"), BinChunk(bin)}, 2, -4), true, ""},
        {"JSON without BIN", MakeGlb({JsonChunk("{}")}), false, "GLB missing JSON or BIN chunk"},
        {"JSON padded with zeros", MakeGlb({GlbChunk{0x4E4F534Au, zeroPadded}, BinChunk(bin)}), true, ""},
        {"stray byte after the root", MakeGlb({JsonChunk("{}x"), BinChunk(bin)}), false, "Failed to parse GLB JSON"},
        {"unknown chunk skipped", MakeGlb({JsonChunk("{}"), GlbChunk{0x12345678u, {9, 9, 9, 9}}, BinChunk(bin)}), true, ""},
        {"chunk past the end is silent", truncatedChunk, false, ""},
    };
    for (const Case& c : kCases) {
        const std::string path = folder.Write("model.glb", c.bytes);
        GlbDocument document;
        ::testing::internal::CaptureStderr();
        const bool ok = ReadGlb(path, document);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.ok) << c.name;
        const std::string expected = c.message[0] ? "[MeshAsset] " + std::string(c.message) + ": \"" + path + "\"\n" : "";
        EXPECT_EQ(err, expected) << c.name;
    }
}

TEST(GlbContainer, LaterChunkWinsAndFolderIsSet) {
    TempFolder folder("glb_chunks");
    const std::string path = folder.Write("two.glb", MakeGlb({JsonChunk("{\"a\":1}"), BinChunk({1, 1, 1, 1}), BinChunk({2, 2, 2, 2, 2, 2, 2, 2})}));
    GlbDocument document;
    ASSERT_TRUE(ReadGlb(path, document));
    EXPECT_EQ(document.binary.size(), 8u);
    EXPECT_EQ(document.binary[0], 2);
    EXPECT_EQ(document.folder, folder.path);
}

TEST(GlbContainer, RefusesWhatIsNotARegularFile) {
    TempFolder folder("glb_dir");
    std::filesystem::create_directories(folder.path / "dir.glb");
    GlbDocument document;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadGlb(folder.path / "dir.glb", document));
    EXPECT_FALSE(ReadGlb("/dev/zero", document));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Failed to read GLB"), std::string::npos);
}
