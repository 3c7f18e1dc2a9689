#include "platform/png_encoder.h"

// The encoder is compiled here, private to this file, so no other copy of stb_image_write in the
// program can clash with it. This file holds nothing else: the sanitizer builds compile it as the
// third-party code it is (see CMakeLists.txt).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace tavrin::platform {
namespace {

void AppendEncoded(void* context, void* data, int size) {
    if (size > 0) static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

bool EncodePngRgb(int32_t width, int32_t height, const uint8_t* rgb, int32_t rowBytes, std::string& encoded) {
    encoded.clear();
    return stbi_write_png_to_func(AppendEncoded, &encoded, width, height, 3, rgb, rowBytes) != 0 && !encoded.empty();
}

}  // namespace tavrin::platform
