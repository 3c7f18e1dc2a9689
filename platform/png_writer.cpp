#include "platform/png_writer.h"

#include <climits>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/message.h"

// The encoder is compiled here, private to this file, so no other copy of stb_image_write in the
// program can clash with it.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace tavrin::platform {
namespace {

constexpr const char* kNoPicture = "There was no picture to save.";
constexpr const char* kNoEncoder = "Windows' image support could not be started.";
constexpr const char* kNotWritten = "The picture could not be written.";

void AppendEncoded(void* context, void* data, int size) {
    if (size > 0) static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

bool WritePng(const std::filesystem::path& path, int32_t width, int32_t height, const uint8_t* rgba, char* message,
              size_t messageSize) {
    if (!rgba || width <= 0 || height <= 0) {
        SetMessage(message, messageSize, kNoPicture);
        return false;
    }
    // The encoder counts the whole image in int; larger pictures cannot be encoded.
    const uint64_t rowBytes = static_cast<uint64_t>(width) * 3;
    if ((rowBytes + 1) * static_cast<uint64_t>(height) > static_cast<uint64_t>(INT_MAX) / 2) {
        SetMessage(message, messageSize, kNoEncoder);
        return false;
    }

    std::vector<uint8_t> rgb(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < pixelCount; ++i) {
        rgb[i * 3 + 0] = rgba[i * 4 + 0];
        rgb[i * 3 + 1] = rgba[i * 4 + 1];
        rgb[i * 3 + 2] = rgba[i * 4 + 2];
    }
    std::string encoded;
    if (!stbi_write_png_to_func(AppendEncoded, &encoded, width, height, 3, rgb.data(), static_cast<int>(rowBytes)) ||
        encoded.empty()) {
        SetMessage(message, messageSize, kNoEncoder);
        return false;
    }
    std::string reason;
    if (!TryWriteFileAtomically(path.string(), encoded, reason)) {
        SetMessage(message, messageSize, std::string(kNotWritten) + " " + reason);
        return false;
    }
    return true;
}

}  // namespace tavrin::platform
