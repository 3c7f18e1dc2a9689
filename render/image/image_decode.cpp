#include "render/image/image_decode.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <stb_image.h>
#include <stb_image_resize.h>

#include "engine/core/text_field.h"
#include "platform/message.h"
#include "render/model/file_bytes.h"

namespace tavrin::render {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text

static bool TakeDecoded(unsigned char* data, int width, int height, RgbaImage& image, char* message, size_t messageSize) {
    if (data == nullptr) {
        platform::SetMessage(message, messageSize, "The image could not be decoded.");
        return false;
    }
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxImagePixels) {
        stbi_image_free(data);
        platform::SetMessage(message, messageSize, "The image decoded to a size other than its header's.");
        return false;
    }
    image.width = width;
    image.height = height;
    image.pixels.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    stbi_image_free(data);
    return true;
}

bool DecodeImageMemory(const unsigned char* bytes, size_t byteCount, RgbaImage& image, char* message, size_t messageSize) {
    image = RgbaImage{};
    if (!CheckImageHeader(bytes, byteCount, message, messageSize)) return false;
    int width = 0, height = 0, channels = 0;
    unsigned char* data = stbi_load_from_memory(bytes, static_cast<int>(byteCount), &width, &height, &channels, 4);
    return TakeDecoded(data, width, height, image, message, messageSize);
}

bool DecodeImageFile(const char* path, RgbaImage& image, char* message, size_t messageSize) {
    image = RgbaImage{};
    std::vector<unsigned char> bytes;
    if (path == nullptr || !ReadFileBytes(path, bytes, kMaxImageFileBytes)) {
        platform::SetMessage(message, messageSize, "The image file could not be read, or is larger than 256 MB.");
        return false;
    }
    return DecodeImageMemory(bytes.data(), bytes.size(), image, message, messageSize);
}

bool ResizeImage(const RgbaImage& source, int32_t width, int32_t height, RgbaImage& out) {
    if (width < 1 || height < 1 || source.width < 1 || source.height < 1) return false;
    out.width = width;
    out.height = height;
    out.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    const int ok = stbir_resize_uint8_generic(source.pixels.data(), source.width, source.height, 0, out.pixels.data(), width,
                                              height, 0, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_MITCHELL,
                                              STBIR_COLORSPACE_LINEAR, nullptr);
    return ok != 0;
}

void FitSizeToLimit(int32_t width, int32_t height, int32_t limit, int32_t& fittedWidth, int32_t& fittedHeight) {
    fittedWidth = width;
    fittedHeight = height;
    if (limit < 1 || (width <= limit && height <= limit)) return;
    const double factor = std::min(static_cast<double>(limit) / width, static_cast<double>(limit) / height);
    fittedWidth = std::max(1, static_cast<int32_t>(std::floor(factor * width)));
    fittedHeight = std::max(1, static_cast<int32_t>(std::floor(factor * height)));
}

engine::core::DisplacementMap LoadDisplacementMap(const char* path, float strength, float bias, int32_t limit) {
    engine::core::DisplacementMap map;
    map.heights = std::make_shared<const std::vector<float>>();
    if (path == nullptr || path[0] == '\0') return map;
    RgbaImage image;
    char reason[160] = "";
    if (!DecodeImageFile(path, image, reason, sizeof reason)) {
        std::fprintf(stderr, "[DisplacementMapLoader] Failed to open: %s\n", QuotedForSentence(path).c_str());
        std::fprintf(stderr, "[DisplacementMapLoader] %s\n", reason);
        return map;
    }
    int32_t width = 0, height = 0;
    FitSizeToLimit(image.width, image.height, limit, width, height);
    if (width != image.width || height != image.height) {
        RgbaImage scaled;
        if (!ResizeImage(image, width, height, scaled)) {
            std::fprintf(stderr, "[DisplacementMapLoader] Failed to resize: %s\n", QuotedForSentence(path).c_str());
            return map;
        }
        image = std::move(scaled);
    }
    auto heights = std::make_shared<std::vector<float>>(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < heights->size(); ++i) {
        const unsigned char* p = &image.pixels[i * 4];
        (*heights)[i] = (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) / 255.0f;
    }
    map.heights = std::move(heights);
    map.width = width;
    map.height = height;
    map.strength = strength;
    map.bias = bias;
    map.loaded = true;
    std::fprintf(stderr, "[DisplacementMapLoader] Loaded %s (%dx%d) for physics\n", QuotedForSentence(path).c_str(), width, height);
    return map;
}

}  // namespace tavrin::render
