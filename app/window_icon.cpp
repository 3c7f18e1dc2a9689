#include "app/window_icon.h"

#include <utility>

#include "render/image/image_decode.h"

namespace tavrin::app {

int LoadIconSizes(const char* path, std::vector<IconImage>& out) {
    out.clear();
    // Decoded once and resampled for each size, not read from disk four times.
    render::RgbaImage picture;
    if (!render::DecodeImageFile(path, picture)) return 0;
    for (int size : {16, 32, 48, 256}) {
        render::RgbaImage scaled;
        if (!render::ResizeImage(picture, size, size, scaled)) break;
        out.push_back({size, std::move(scaled.pixels)});
    }
    return static_cast<int>(out.size());
}

}  // namespace tavrin::app
