// The PNG encoder alone, in a file of its own (see png_encoder.cpp); WritePng is what callers use.
#pragma once
#include <cstdint>
#include <string>

namespace tavrin::platform {

// Encodes width x height RGB pixels (3 bytes each, rows top first, `rowBytes` apart) as an 8-bit RGB
// PNG into `encoded`. False when the encoder produced nothing.
bool EncodePngRgb(int32_t width, int32_t height, const uint8_t* rgb, int32_t rowBytes, std::string& encoded);

}  // namespace tavrin::platform
