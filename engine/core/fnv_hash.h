// FNV-1a, 64 bits: a short, stable name for some bytes (the file names of model copies and of
// cached textures); 32 bits for the names earlier versions gave session files (still read). Not a
// guard against anyone choosing the bytes: callers that must be sure compare the bytes themselves, or
// take SHA-256 (sha256.h). The names are stored on users' disks, so neither form may ever change.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tavrin::engine::core {

constexpr uint64_t kFnv1aStart = 14695981039346656037ull;
constexpr uint32_t kFnv1a32Start = 2166136261u;

// The loop of both widths: each byte folded in, then multiplied by the width's prime.
template <typename Hash>
inline void AddFnv1aBytes(Hash& hash, Hash prime, const void* bytes, size_t count) {
    const unsigned char* byte = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        hash ^= byte[i];
        hash *= prime;
    }
}

inline void AddFnv1a(uint64_t& hash, const void* bytes, size_t count) {
    AddFnv1aBytes<uint64_t>(hash, 1099511628211ull, bytes, count);
}

inline void AddFnv1a32(uint32_t& hash, const void* bytes, size_t count) {
    AddFnv1aBytes<uint32_t>(hash, 16777619u, bytes, count);
}

}  // namespace tavrin::engine::core
