// The window icon: one picture decoded and scaled to 16, 32, 48 and 256 pixels.
#pragma once
#include <cstdint>
#include <vector>

namespace tavrin::app {

struct IconImage { int size; std::vector<unsigned char> pixels; };  // RGBA, size x size

// Decodes the picture at 16, 32, 48 and 256 pixels in that order; the first
// size that fails ends the series. Returns how many sizes were decoded.
int LoadIconSizes(const char* path, std::vector<IconImage>& out);

}  // namespace tavrin::app
