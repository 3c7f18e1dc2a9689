// libFuzzer entry: encoded images (PNG, JPEG, BMP) through the project's decoder, header checks
// first, exactly as a model's embedded image or a texture file reaches it.
#include <cstddef>
#include <cstdint>

#include "render/image/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tavrin::render::RgbaImage image;
    char message[256];
    tavrin::render::DecodeImageMemory(data, size, image, message, sizeof message);
    return 0;
}
