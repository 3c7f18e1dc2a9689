#include "engine/core/sha256.h"

#include <cstring>

namespace tavrin::engine::core {
namespace {

// The first 32 bits of the fractional parts of the cube roots of the first 64 primes.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

uint32_t RotateRight(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void CompressBlock(uint32_t state[8], const uint8_t block[64]) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
        w[i] = static_cast<uint32_t>(block[4 * i]) << 24 | static_cast<uint32_t>(block[4 * i + 1]) << 16 |
               static_cast<uint32_t>(block[4 * i + 2]) << 8 | static_cast<uint32_t>(block[4 * i + 3]);
    }
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        const uint32_t choice = (e & f) ^ (~e & g);
        const uint32_t t1 = h + s1 + choice + kRound[i] + w[i];
        const uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = s0 + majority;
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

void BeginSha256(Sha256& hash) {
    // The first 32 bits of the fractional parts of the square roots of the first 8 primes.
    constexpr uint32_t kStart[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    hash = Sha256{};
    std::memcpy(hash.state, kStart, sizeof kStart);
}

void AddSha256(Sha256& hash, const void* bytes, size_t count) {
    const uint8_t* byte = static_cast<const uint8_t*>(bytes);
    hash.byteCount += count;
    while (count > 0) {
        const size_t take = sizeof hash.block - hash.blockUsed < count ? sizeof hash.block - hash.blockUsed : count;
        std::memcpy(hash.block + hash.blockUsed, byte, take);
        hash.blockUsed += take;
        byte += take;
        count -= take;
        if (hash.blockUsed == sizeof hash.block) {
            CompressBlock(hash.state, hash.block);
            hash.blockUsed = 0;
        }
    }
}

void FinishSha256(Sha256& hash, uint8_t digest[kSha256Bytes]) {
    const uint64_t bits = hash.byteCount * 8;
    const uint8_t one = 0x80, zero = 0;
    AddSha256(hash, &one, 1);
    while (hash.blockUsed != 56) AddSha256(hash, &zero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    AddSha256(hash, length, sizeof length);
    for (int i = 0; i < 8; ++i) {
        digest[4 * i] = static_cast<uint8_t>(hash.state[i] >> 24);
        digest[4 * i + 1] = static_cast<uint8_t>(hash.state[i] >> 16);
        digest[4 * i + 2] = static_cast<uint8_t>(hash.state[i] >> 8);
        digest[4 * i + 3] = static_cast<uint8_t>(hash.state[i]);
    }
}

std::string FinishSha256Hex(Sha256& hash) {
    uint8_t digest[kSha256Bytes];
    FinishSha256(hash, digest);
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * kSha256Bytes);
    for (const uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

}  // namespace tavrin::engine::core
