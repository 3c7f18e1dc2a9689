// Test helper for the tests that run the real program under the test's X server and read back the
// picture it captured: the guard that wants a display, and the PNG decoded to RGBA rows, top row first.
// Include it in one source file per test binary (it holds the image decoder).
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
// The decoder is compiled here once: a later <stb_image.h> in the same unit gets the declarations only.
#undef STB_IMAGE_IMPLEMENTATION
#undef STB_IMAGE_STATIC

#include "tests/platform/require_display.h"

namespace tavrin::testing {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // empty when the file could not be decoded
};

inline Picture ReadPng(const std::string& path) {
    Picture picture;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4);
    if (data) {
        picture.rgba.assign(data, data + static_cast<size_t>(picture.width) * picture.height * 4);
        stbi_image_free(data);
    }
    return picture;
}

inline const unsigned char* Pixel(const Picture& p, int x, int y) {
    return &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
}

}  // namespace tavrin::testing
