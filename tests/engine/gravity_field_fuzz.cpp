// libFuzzer entry: the gravity-coefficient reader on arbitrary text. Whatever it accepts must hold
// only finite coefficients and a degree of 2 to 70.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/gravity/gravity_field.h"

using namespace tavrin::engine::gravity;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader takes a path: the input goes through a file of this process's own.
    static const std::string path = "/tmp/tavrin_gravity_fuzz_" + std::to_string(getpid()) + ".txt";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    auto field = std::make_unique<GravityField>();
    if (ReadGravityFieldFile(path.c_str(), kEgm96ReferenceRadiusMetres, *field)) {
        if (field->maxDegree < 2 || field->maxDegree > kMaxFieldDegree) std::abort();
        for (int32_t i = 0; i < kFieldCoefficientCount; ++i) {
            if (!std::isfinite(field->c[i]) || !std::isfinite(field->s[i])) std::abort();
        }
    }
    return 0;
}
