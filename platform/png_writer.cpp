#include "platform/png_writer.h"

#include <climits>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/message.h"
#include "platform/png_encoder.h"

namespace tavrin::platform {
namespace {

constexpr const char* kNoPicture = "There was no picture to save.";
constexpr const char* kNoEncoder = "Windows' image support could not be started.";
constexpr const char* kNotWritten = "The picture could not be written.";

}  // namespace

bool WritePng(const std::filesystem::path& path, int32_t width, int32_t height, const uint8_t* rgba, char* message,
              size_t messageSize, AtomicWriteNote* note) {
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
    if (!EncodePngRgb(width, height, rgb.data(), static_cast<int32_t>(rowBytes), encoded)) {
        SetMessage(message, messageSize, kNoEncoder);
        return false;
    }
    std::string reason;
    if (!TryWriteFileAtomically(path.string(), encoded, reason, note)) {
        SetMessage(message, messageSize, std::string(kNotWritten) + " " + reason);
        return false;
    }
    return true;
}

}  // namespace tavrin::platform
