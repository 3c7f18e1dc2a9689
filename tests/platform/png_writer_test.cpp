#include "platform/png_writer.h"

#include <gtest/gtest.h>

#include "tests/platform/png_decode.h"
#include "tests/platform/scoped_environment.h"

namespace fs = std::filesystem;
using tavrin::platform::WritePng;
using tavrin::platform::testing::DecodedPng;
using tavrin::platform::testing::DecodePngFile;
using tavrin::platform::testing::ScratchFolder;

TEST(PngWriter, PicturesDecodeToTheirColoursFullyOpaque) {
    ScratchFolder folder("tavrin_png");
    struct Case { const char* name; int32_t width; int32_t height; std::vector<uint8_t> rgba; };
    const Case kCases[] = {
        {"2x2 with mixed alpha", 2, 2, {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 128, 10, 20, 30, 1}},
        {"1x1", 1, 1, {7, 8, 9, 0}},
        {"3x1 row of one pixel height", 3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"1x3 column", 1, 3, {200, 100, 50, 0, 0, 0, 0, 0, 255, 255, 255, 255}},
    };
    for (const Case& c : kCases) {
        const fs::path path = folder.Path() / "picture.png";
        char message[160] = "untouched";
        ASSERT_TRUE(WritePng(path, c.width, c.height, c.rgba.data(), message, sizeof message)) << c.name;
        EXPECT_STREQ(message, "untouched") << c.name;
        const DecodedPng d = DecodePngFile(path);
        EXPECT_EQ(d.width, c.width) << c.name;
        EXPECT_EQ(d.height, c.height) << c.name;
        EXPECT_EQ(d.channelsInFile, 3) << c.name;
        EXPECT_EQ(d.bitDepth, 8) << c.name;
        EXPECT_EQ(d.colourType, 2) << c.name;  // truecolour, no alpha
        std::vector<uint8_t> expected = c.rgba;
        for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
        EXPECT_EQ(d.rgba, expected) << c.name;
    }
    // Each write replaced the last one whole and left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator{}), 1);
}

TEST(PngWriter, FailuresGiveTheirSentenceAndWriteNothing) {
    ScratchFolder folder("tavrin_png_fail");
    const uint8_t pixels[16] = {};
    const fs::path target = folder.Path() / "picture.png";
    struct Case { const char* name; fs::path path; int32_t width; int32_t height; const uint8_t* rgba; const char* message; };
    const Case kCases[] = {
        {"width 0", target, 0, 2, pixels, "There was no picture to save."},
        {"height 0", target, 2, 0, pixels, "There was no picture to save."},
        {"negative width", target, -2, 2, pixels, "There was no picture to save."},
        {"no pixels", target, 2, 2, nullptr, "There was no picture to save."},
        {"folder missing", folder.Path() / "missing" / "picture.png", 2, 2, pixels,
         "The picture could not be written. The folder does not exist."},
        {"path is a folder", folder.Path(), 2, 2, pixels,
         "The picture could not be written. That path is not a regular file."},
        {"too large to encode", target, 100000, 100000, pixels, "Windows' image support could not be started."},
    };
    for (const Case& c : kCases) {
        char message[160] = "";
        EXPECT_FALSE(WritePng(c.path, c.width, c.height, c.rgba, message, sizeof message)) << c.name;
        EXPECT_STREQ(message, c.message) << c.name;
    }
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}
