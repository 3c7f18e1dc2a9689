// libFuzzer entry: the gravity-coefficient reader on arbitrary text. Whatever it accepts must hold
// only finite coefficients and a degree of 2 to 70.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/gravity/gravity_field.h"
#include "tests/fuzz/fuzz_input.h"

using namespace tavrin::engine::gravity;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader takes a path.
    const std::string path = tavrin::fuzz::WriteFuzzInput(data, size, "gravity.txt");
    if (path.empty()) return 0;
    auto field = std::make_unique<GravityField>();
    if (ReadGravityFieldFile(path.c_str(), kEgm96ReferenceRadiusMetres, *field)) {
        if (field->maxDegree < 2 || field->maxDegree > kMaxFieldDegree) std::abort();
        for (int32_t i = 0; i < kFieldCoefficientCount; ++i) {
            if (!std::isfinite(field->c[i]) || !std::isfinite(field->s[i])) std::abort();
        }
    }
    return 0;
}
