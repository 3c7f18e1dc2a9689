#include "engine/core/sha256.h"

#include <cassert>
#include <cstring>

namespace tavrin::engine::core {
namespace {

// The first 32 bits of the fractional parts of the cube roots of the first 64 primes (FIPS 180-4 4.2.2).
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t RotateRight(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void Compress(uint32_t (&state)[8], const uint8_t* block) {
    uint32_t w[64];
    for (int t = 0; t < 16; ++t) {
        w[t] = uint32_t{block[4 * t]} << 24 | uint32_t{block[4 * t + 1]} << 16 | uint32_t{block[4 * t + 2]} << 8 |
               uint32_t{block[4 * t + 3]};
    }
    for (int t = 16; t < 64; ++t) {
        const uint32_t s0 = RotateRight(w[t - 15], 7) ^ RotateRight(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const uint32_t s1 = RotateRight(w[t - 2], 17) ^ RotateRight(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int t = 0; t < 64; ++t) {
        const uint32_t t1 = h + (RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25)) + ((e & f) ^ (~e & g)) +
                            kRound[t] + w[t];
        const uint32_t t2 = (RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

}  // namespace

void InitSha256(Sha256& sha) {
    // The first 32 bits of the fractional parts of the square roots of the first 8 primes (5.3.3).
    constexpr uint32_t kStart[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::memcpy(sha.state, kStart, sizeof kStart);
    std::memset(sha.block, 0, sizeof sha.block);
    sha.blockBytes = 0;
    sha.totalBytes = 0;
}

void AddSha256(Sha256& sha, const void* bytes, size_t count) {
    assert(bytes != nullptr || count == 0);
    const uint8_t* byte = static_cast<const uint8_t*>(bytes);
    sha.totalBytes += count;
    while (count > 0) {
        const size_t take = count < 64 - sha.blockBytes ? count : 64 - sha.blockBytes;
        std::memcpy(sha.block + sha.blockBytes, byte, take);
        sha.blockBytes += take;
        byte += take;
        count -= take;
        if (sha.blockBytes == 64) {
            Compress(sha.state, sha.block);
            sha.blockBytes = 0;
        }
    }
}

void FinishSha256(Sha256& sha, uint8_t (&digest)[kSha256Bytes]) {
    // A one bit, zeros up to 56 bytes of the last block, then the message length in bits, big-endian.
    const uint64_t bits = sha.totalBytes * 8;
    sha.block[sha.blockBytes++] = 0x80;
    if (sha.blockBytes > 56) {
        std::memset(sha.block + sha.blockBytes, 0, 64 - sha.blockBytes);
        Compress(sha.state, sha.block);
        sha.blockBytes = 0;
    }
    std::memset(sha.block + sha.blockBytes, 0, 56 - sha.blockBytes);
    for (int i = 0; i < 8; ++i) sha.block[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Compress(sha.state, sha.block);
    for (int i = 0; i < 8; ++i) {
        digest[4 * i] = static_cast<uint8_t>(sha.state[i] >> 24);
        digest[4 * i + 1] = static_cast<uint8_t>(sha.state[i] >> 16);
        digest[4 * i + 2] = static_cast<uint8_t>(sha.state[i] >> 8);
        digest[4 * i + 3] = static_cast<uint8_t>(sha.state[i]);
    }
}

std::string FinishSha256Hex(Sha256& sha) {
    uint8_t digest[kSha256Bytes];
    FinishSha256(sha, digest);
    constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const uint8_t byte : digest) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

std::string Sha256Hex(std::string_view bytes, size_t hexDigits) {
    Sha256 sha;
    InitSha256(sha);
    AddSha256(sha, bytes.data(), bytes.size());
    std::string hex = FinishSha256Hex(sha);
    if (hexDigits < hex.size()) hex.resize(hexDigits);
    return hex;
}

}  // namespace tavrin::engine::core
