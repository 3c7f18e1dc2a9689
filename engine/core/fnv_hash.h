// FNV-1a, 64 bits: a short, stable name for some bytes (the file names of model copies and of
// cached textures). Not a guard against anyone choosing the bytes: callers that must be sure compare
// the bytes themselves.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tavrin::engine::core {

constexpr uint64_t kFnv1aStart = 14695981039346656037ull;

inline void AddFnv1a(uint64_t& hash, const void* bytes, size_t count) {
    const unsigned char* byte = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        hash ^= byte[i];
        hash *= 1099511628211ull;
    }
}

}  // namespace tavrin::engine::core
