// The texture cache on disk: what it stores comes back unchanged, and an entry that does not belong
// to the source as it is now (changed, damaged, foreign, not a regular file) is never read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "render/image/texture_cache.h"
#include "tests/platform/file_bytes.h"
#include "tests/platform/scoped_environment.h"

using namespace tavrin::render;
namespace fs = std::filesystem;

namespace {

// The running test's folder, emptied, in a folder of this process's own (copies of the program run at once).
fs::path Scratch() {
    // Static, so one root serves every test in the process while each test gets a subfolder named
    // after itself. The name comes from the running test, so this can only be called inside one.
    static const tavrin::platform::testing::ScratchFolder root("tavrin_texture_cache");
    const fs::path folder = root.Path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A test may call this more than once: the spoiling test does so for each case, and whatever
    // the last case left, a FIFO or a folder included, is gone before the next begins.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

using tavrin::platform::testing::WriteBytes;

// The bytes step by 7 and wrap at 251, so they repeat only after 251 bytes, out of step with
// pixels and rows: a shifted or swapped byte shows. The first pixel is 0, 7, 14, 21. No value
// exceeds 250, so without `opaque` no pixel has full alpha.
RgbaImage Gradient(int32_t width, int32_t height, bool opaque) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<unsigned char>((i * 7) % 251);
    if (opaque)
        for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

TEST(TextureCache, WhatIsStoredComesBack) {
    const fs::path folder = Scratch();
    const std::string source = (folder / "map.png").string();
    // Plain text is enough, as neither the write nor the read of an entry decodes the source.
    WriteBytes(source, "stands for an image");
    // An entry is 48 bytes of header and then unpadded pixels: 64 x 32 opaque gives 48 + 6144 =
    // 6192, and a single opaque pixel gives 51.
    struct Case { const char* name; int32_t width, height; bool opaque; int32_t limit; uintmax_t entryBytes; };
    const Case cases[] = {
        {"opaque, three bytes a pixel", 64, 32, true, 2048, 48 + 64 * 32 * 3},
        {"with alpha, four bytes a pixel", 33, 17, false, 4096, 48 + 33 * 17 * 4},
        {"one pixel", 1, 1, true, 16384, 48 + 3},
    };
    for (const Case& c : cases) {
        const RgbaImage image = Gradient(c.width, c.height, c.opaque);
        std::string message;
        ASSERT_TRUE(WriteCachedTexture(folder, source.c_str(), c.limit, image, message)) << c.name << ": " << message;
        EXPECT_EQ(fs::file_size(TextureCacheEntry(folder, source.c_str(), c.limit)), c.entryBytes) << c.name;
        RgbaImage back;
        ASSERT_TRUE(ReadCachedTexture(folder, source.c_str(), c.limit, back)) << c.name;
        EXPECT_EQ(back.width, c.width) << c.name;
        EXPECT_EQ(back.height, c.height) << c.name;
        // Four bytes a pixel come back even from a three-byte entry, so the read has to put the
        // alpha of 255 back.
        EXPECT_EQ(back.pixels, image.pixels) << c.name;
    }
    // Each limit has an entry of its own.
    EXPECT_NE(TextureCacheEntry(folder, source.c_str(), 2048), TextureCacheEntry(folder, source.c_str(), 4096));
}

TEST(TextureCache, EntriesThatDoNotBelongAreNotRead) {
    struct Case {
        const char* name;
        void (*spoil)(const fs::path& source, const fs::path& entry);
        bool alpha = false;  // the entry holds four bytes a pixel (a picture with transparency)
    };
    // Each case spoils one thing in a fresh pair. The foreign file has the true entry's length, 48
    // + 96 = 144 bytes, so length alone cannot refuse it.
    const Case cases[] = {
        {"the source grew", [](const fs::path& source, const fs::path&) { WriteBytes(source, "a longer image than before"); }},
        {"the source was touched",
         [](const fs::path& source, const fs::path&) {
             // The length stays as it was, so only the time tells the source has changed.
             fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(5));
         }},
        {"the source is gone", [](const fs::path& source, const fs::path&) { fs::remove(source); }},
        {"entry cut short",
         [](const fs::path&, const fs::path& entry) { fs::resize_file(entry, fs::file_size(entry) - 1); }},
        {"entry header only", [](const fs::path&, const fs::path& entry) { fs::resize_file(entry, 48); }},
        {"entry's pixels zeroed, header and length kept",
         [](const fs::path&, const fs::path& entry) {
             // Opened for reading and writing, the file keeps its bytes; for writing alone it
             // would be cut to nothing and this would test a short entry instead.
             std::fstream io(entry, std::ios::binary | std::ios::in | std::ios::out);
             io.seekp(48);
             io << std::string(8 * 4 * 3, '\0');
         }},
        {"four-channel entry's pixels zeroed, header and length kept",
         [](const fs::path&, const fs::path& entry) {
             std::fstream io(entry, std::ios::binary | std::ios::in | std::ios::out);
             io.seekp(48);
             // 8 x 4 pixels of four bytes are 128 zeros, ending exactly at the entry's 176 bytes.
             io << std::string(8 * 4 * 4, '\0');
         },
         true},
        {"entry too short for a header", [](const fs::path&, const fs::path& entry) { fs::resize_file(entry, 12); }},
        {"foreign file", [](const fs::path&, const fs::path& entry) { WriteBytes(entry, std::string(48 + 8 * 4 * 3, 'x')); }},
        {"entry claims a huge picture",
         [](const fs::path&, const fs::path& entry) {
             std::fstream io(entry, std::ios::binary | std::ios::in | std::ios::out);
             // The product is 10,000,000,000 pixels, which wraps in 32 bits, while the entry holds
             // only 32.
             const uint32_t huge[2] = {100000, 100000};
             io.seekp(8);
             io.write(reinterpret_cast<const char*>(huge), sizeof huge);
         }},
        {"entry is a FIFO",
         [](const fs::path&, const fs::path& entry) {
             // mkfifo fails on a name that exists. A plain blocking open of a FIFO with no writer
             // never returns, so a reader that does not refuse it hangs here.
             fs::remove(entry);
             ASSERT_EQ(mkfifo(entry.c_str(), 0600), 0);
         }},
        {"entry is a folder",
         [](const fs::path&, const fs::path& entry) {
             fs::remove(entry);
             fs::create_directory(entry);
         }},
    };
    for (const Case& c : cases) {
        // The case's index names its folder. The subtraction works only because `c` is a reference
        // into the array; a copy would break it.
        const fs::path folder = Scratch() / std::to_string(&c - cases);
        fs::create_directories(folder);
        const fs::path source = folder / "map.png";
        WriteBytes(source, "stands for an image");
        std::string message;
        ASSERT_TRUE(WriteCachedTexture(folder, source.c_str(), 1024, Gradient(8, 4, !c.alpha), message)) << message;
        const fs::path entry = TextureCacheEntry(folder, source.c_str(), 1024);
        // The spoilers write at fixed offsets, so the layout they count on is checked first.
        ASSERT_EQ(fs::file_size(entry), 48u + 8 * 4 * (c.alpha ? 4 : 3)) << c.name;
        c.spoil(source, entry);
        // A 2 x 2 picture unlike the stored 8 x 4 one, so a refused read that still touched the
        // image would show.
        RgbaImage back = Gradient(2, 2, false);
        const RgbaImage before = back;
        EXPECT_FALSE(ReadCachedTexture(folder, source.c_str(), 1024, back)) << c.name;
        EXPECT_EQ(back.pixels, before.pixels) << c.name << ": the caller's image is left alone";
    }
}

}  // namespace
