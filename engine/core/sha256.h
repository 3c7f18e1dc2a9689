// SHA-256 (FIPS 180-4): a digest of some bytes that nobody can aim at, for the names of files that a
// path or a name chooses (sessions, run folders). Where FNV-1a (fnv_hash.h) gives a short stable name,
// anyone can find two keys of one FNV name in seconds; two keys of one SHA-256 name cannot be found.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin::engine::core {

constexpr size_t kSha256Bytes = 32;

// A digest being made: start with InitSha256, fold bytes in with AddSha256 as often as needed, end
// with FinishSha256 (after which the record must be started again before another use).
struct Sha256 {
    uint32_t state[8];
    uint8_t block[64];
    size_t blockBytes;     // bytes waiting in `block`
    uint64_t totalBytes;   // every byte folded in
};

void InitSha256(Sha256& sha);
void AddSha256(Sha256& sha, const void* bytes, size_t count);
void FinishSha256(Sha256& sha, uint8_t (&digest)[kSha256Bytes]);

// Finishes as FinishSha256 does and gives the digest as 64 lowercase hexadecimal digits.
std::string FinishSha256Hex(Sha256& sha);

// The digest of `bytes` as lowercase hexadecimal, its first `hexDigits` digits (at most 64).
std::string Sha256Hex(std::string_view bytes, size_t hexDigits = 2 * kSha256Bytes);

}  // namespace tavrin::engine::core
