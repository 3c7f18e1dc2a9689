#include "tests/platform/png_decode.h"

#include <fstream>
#include <sstream>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace tavrin::platform::testing {

DecodedPng DecodePngFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string bytes = s.str();
    DecodedPng d;
    if (bytes.size() < 26) return d;
    d.bitDepth = static_cast<uint8_t>(bytes[24]);  // after the signature, IHDR's length and type, width, height
    d.colourType = static_cast<uint8_t>(bytes[25]);
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                            &d.width, &d.height, &d.channelsInFile, 4);
    if (pixels) d.rgba.assign(pixels, pixels + static_cast<size_t>(d.width) * static_cast<size_t>(d.height) * 4);
    stbi_image_free(pixels);
    return d;
}

}  // namespace tavrin::platform::testing
