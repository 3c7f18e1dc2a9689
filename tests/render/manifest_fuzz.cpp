// libFuzzer entry: model manifest text through the line parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "render/model/model_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tavrin::render::ModelManifest manifest;
    tavrin::render::ParseModelManifestText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", manifest);
    return 0;
}
