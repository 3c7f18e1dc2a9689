#include "app/window_icon.h"

#include <algorithm>
#include <utility>

// Private copy of the decoder until the renderer's image loader is there to share.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace tavrin::app {

// Box-filtered down (or nearest up) to a square; the icon is square already,
// so a plain area average is all the scaling it needs.
static void ScaleSquare(const unsigned char* source, int width, int height, int size, std::vector<unsigned char>& out) {
    out.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
    for (int y = 0; y < size; ++y) {
        const int y0 = y * height / size, y1 = std::max(y0 + 1, (y + 1) * height / size);
        for (int x = 0; x < size; ++x) {
            const int x0 = x * width / size, x1 = std::max(x0 + 1, (x + 1) * width / size);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c) sum[c] += source[(static_cast<size_t>(sy) * width + sx) * 4 + c];
            const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            for (int c = 0; c < 4; ++c)
                out[(static_cast<size_t>(y) * size + x) * 4 + c] = static_cast<unsigned char>(sum[c] / count);
        }
    }
}

int LoadIconSizes(const char* path, std::vector<IconImage>& out) {
    out.clear();
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(path, &width, &height, &channels, 4);
    if (!pixels || width <= 0 || height <= 0) {
        if (pixels) stbi_image_free(pixels);
        return 0;
    }
    for (int size : {16, 32, 48, 256}) {
        IconImage image{size, {}};
        ScaleSquare(pixels, width, height, size, image.pixels);
        out.push_back(std::move(image));
    }
    stbi_image_free(pixels);
    return static_cast<int>(out.size());
}

}  // namespace tavrin::app
