// SHA-256: a digest of exact bytes that no one can choose bytes to match, for keys that must tell
// one content from another where FNV-1a (fnv_hash.h) only names it. Begin, add the bytes in any
// pieces, finish; the digest is the same however the bytes were split.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrin::engine::core {

constexpr size_t kSha256Bytes = 32;

struct Sha256 {
    uint32_t state[8];
    uint64_t byteCount;      // bytes added so far
    uint8_t block[64];       // the block being filled
    size_t blockUsed;
};

void BeginSha256(Sha256& hash);
void AddSha256(Sha256& hash, const void* bytes, size_t count);
// Pads and writes the 32-byte digest; begin again to reuse the record.
void FinishSha256(Sha256& hash, uint8_t digest[kSha256Bytes]);

// The finished digest as 64 lowercase hexadecimal digits.
std::string FinishSha256Hex(Sha256& hash);

}  // namespace tavrin::engine::core
