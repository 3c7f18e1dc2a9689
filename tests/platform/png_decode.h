// Test helper: reads a PNG file back with stb_image, a decoder independent of the writer.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace tavrin::platform::testing {

struct DecodedPng {
    int width = 0;
    int height = 0;
    int channelsInFile = 0;    // 3 for RGB, 4 for RGBA
    int bitDepth = 0;          // from the IHDR chunk
    int colourType = 0;        // from the IHDR chunk: 2 truecolour, 6 truecolour with alpha
    std::vector<uint8_t> rgba; // width * height * 4, rows top first; empty when decoding failed
};

DecodedPng DecodePngFile(const std::filesystem::path& path);

}  // namespace tavrin::platform::testing
