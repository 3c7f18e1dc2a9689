#include "render/image/image_decode.h"

#include <gtest/gtest.h>

#include "tests/render/model_fixtures.h"

using namespace tavrin::render;
using namespace tavrin::render::testing;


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

TEST(ImageDecode, HeightMaps) {
    TempFolder folder("image_decode");
    struct Case { const char* name; unsigned char grey; float height; };
    const Case kCases[] = {{"white", 255, 1.0f}, {"black", 0, 0.0f}, {"mid", 128, 128.0f / 255.0f}};
    for (const Case& c : kCases) {
        const std::string path = folder.Write(std::string(c.name) + ".bmp", Bmp(40, 20, c.grey, c.grey, c.grey));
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
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[DisplacementMapLoader] Failed to open: "), std::string::npos);
}

TEST(ImageDecode, RefusesHugeHeadersWithoutAllocating) {
    // A BMP header claiming 100000 x 100000 pixels with no data behind it.
    const std::vector<unsigned char> header = Bmp(100000, 100000, 0, 0, 0, 0);
    RgbaImage image;
    EXPECT_FALSE(DecodeImageMemory(header.data(), header.size(), image));
    EXPECT_TRUE(image.pixels.empty());
}

namespace {
// `png` with a chunk of `type` and `data` put in before the byte at `at`; CRCs are not checked by stb.
std::vector<unsigned char> WithChunk(std::vector<unsigned char> png, size_t at, const char* type, const std::vector<unsigned char>& data,
                                     uint32_t declaredLength) {
    std::vector<unsigned char> chunk;
    for (int k = 3; k >= 0; --k) chunk.push_back(static_cast<unsigned char>(declaredLength >> (8 * k)));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    chunk.insert(chunk.end(), 4, 0);
    png.insert(png.begin() + static_cast<std::ptrdiff_t>(at), chunk.begin(), chunk.end());
    return png;
}
// Where the first IDAT chunk of a PNG from stb's writer starts (after the signature and IHDR).
constexpr size_t kFirstChunkAfterHeader = 8 + 25;

std::vector<unsigned char> PngHeaderOnly(uint32_t width, uint32_t height, unsigned char depth, unsigned char colour) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int k = 3; k >= 0; --k) png.push_back(static_cast<unsigned char>(v >> (8 * k)));
    png.insert(png.end(), {depth, colour, 0, 0, 0, 0, 0, 0, 0});
    return WithChunk(png, png.size(), "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}, 8);
}

// A JPEG from stb's writer with its frame header's height and width replaced.
std::vector<unsigned char> JpegDeclaring(uint16_t width, uint16_t height) {
    std::vector<unsigned char> jpeg = Jpeg(8, 8, 90);
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<unsigned char>(height >> 8); jpeg[i + 6] = static_cast<unsigned char>(height);
            jpeg[i + 7] = static_cast<unsigned char>(width >> 8); jpeg[i + 8] = static_cast<unsigned char>(width);
            break;
        }
    return jpeg;
}

// A JPEG from stb's writer with a DHT segment in front whose one table counts `codes` codes.
std::vector<unsigned char> JpegWithHuffmanCodes(int codes) {
    std::vector<unsigned char> jpeg = Jpeg(8, 8, 90);
    std::vector<unsigned char> segment = {0xFF, 0xC4, 0, 0, 0x00};
    // Codes of 8 and 9 bits, half and half: a complete enough prefix code for stb to build.
    for (int k = 0; k < 16; ++k) segment.push_back(static_cast<unsigned char>(k == 7 ? codes / 2 : k == 8 ? codes - codes / 2 : 0));
    const size_t values = static_cast<size_t>(codes);
    segment.insert(segment.end(), values, 0);
    const size_t length = segment.size() - 2;
    segment[2] = static_cast<unsigned char>(length >> 8);
    segment[3] = static_cast<unsigned char>(length);
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}
}  // namespace

TEST(ImageDecode, HostileFilesAreRefusedWithASentence) {
    const std::vector<unsigned char> png = Png(4, 4);
    struct Case { const char* name; std::vector<unsigned char> bytes; const char* sentence; };
    const Case kCases[] = {
        // Found by fuzzing: the second IDAT declares 1 GiB, and stb doubled its buffer to 2 GiB to hold it.
        {"data chunk longer than the file", ReadFixture("tests/render/data/png_idat_length_past_end_asks_2gib.png"),
         "The PNG image declares a data chunk longer than the file."},
        // Found by fuzzing: stb copied the empty first IDAT into its not yet allocated buffer.
        {"empty first data chunk", ReadFixture("tests/render/data/png_empty_first_idat_null_memcpy.png"),
         "The PNG image starts its pixel data with an empty chunk."},
        {"generated empty first data chunk", WithChunk(png, kFirstChunkAfterHeader, "IDAT", {}, 0),
         "The PNG image starts its pixel data with an empty chunk."},
        {"generated 3 GB chunk", WithChunk(png, kFirstChunkAfterHeader, "IDAT", {1, 2, 3}, 3'000'000'000u),
         "The PNG image declares a data chunk longer than the file."},
        {"16-bit RGBA at the pixel limit", PngHeaderOnly(16384, 16384, 16, 6),
         "The image is 16384 x 16384 pixels, more than can be decoded."},
        {"grey past the pixel limit", PngHeaderOnly(20000, 20000, 8, 0), "The image is 20000 x 20000 pixels, more than can be decoded."},
        {"BMP without its pixels", Bmp(2000, 2000, 0, 0, 0, 100),
         "The image declares 2000 x 2000 pixels but the file is too short to hold them."},
        {"JPEG far larger than its data", JpegDeclaring(8000, 8000),
         "The image declares 8000 x 8000 pixels but the file is too short to hold them."},
        {"JPEG Huffman table of 257 codes", JpegWithHuffmanCodes(257), "The JPEG image has a Huffman table of more than 256 codes."},
        {"not an image we read", std::vector<unsigned char>{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0},
         "The image is not a PNG, JPEG or BMP file."},
        {"empty", {}, "The image is empty."},
    };
    for (const Case& c : kCases) {
        RgbaImage image;
        char message[256] = "";
        EXPECT_FALSE(DecodeImageMemory(c.bytes.data(), c.bytes.size(), image, message, sizeof message)) << c.name;
        EXPECT_STREQ(message, c.sentence) << c.name;
        EXPECT_TRUE(image.pixels.empty()) << c.name;
    }
}

TEST(ImageDecode, ReadsWhatTheChecksLetThrough) {
    const std::vector<unsigned char> png = Png(4, 4);
    struct Case { const char* name; std::vector<unsigned char> bytes; int width, height; unsigned char red; };
    const Case kCases[] = {
        {"PNG", png, 4, 4, 200},
        {"PNG with an empty data chunk after the pixels", WithChunk(png, png.size() - 12, "IDAT", {}, 0), 4, 4, 200},
        {"PNG with an unknown ancillary chunk", WithChunk(png, kFirstChunkAfterHeader, "teXt", {'a', 0, 'b'}, 3), 4, 4, 200},
        {"JPEG", Jpeg(16, 8, 90), 16, 8, 90},
        {"JPEG with a full Huffman table", JpegWithHuffmanCodes(256), 8, 8, 90},
        {"BMP", Bmp(3, 2, 10, 20, 30), 3, 2, 10},
    };
    for (const Case& c : kCases) {
        RgbaImage image;
        char message[256] = "";
        ASSERT_TRUE(DecodeImageMemory(c.bytes.data(), c.bytes.size(), image, message, sizeof message)) << c.name << ": " << message;
        EXPECT_EQ(image.width, c.width) << c.name;
        EXPECT_EQ(image.height, c.height) << c.name;
        EXPECT_NEAR(image.pixels[0], c.red, 2) << c.name;
    }
}
