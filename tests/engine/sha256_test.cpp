/*
 * Checks SHA-256 against known digests in two ways: in one call through Sha256Hex, and piece by
 * piece through InitSha256, AddSha256 and FinishSha256. One table drives both paths, so a message
 * must give the same digest however it is split. Two closing checks cover the optional argument
 * that shortens the hex text.
 */
#include "engine/core/sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace tavrin::engine::core;

// The examples of FIPS 180-4 (NIST's "SHA256.pdf", "SHA256_2.pdf") and the long message of FIPS 180-2
// appendix B.3, then messages that end at each edge of the padding, checked against Python's hashlib.
TEST(Sha256, PublishedVectors) {
    struct Case { const char* name; std::string message; const char* digest; };
    const Case kCases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"one block", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"55 bytes: length fits the block", std::string(55, 'a'),
         "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"56 bytes: length needs a block", std::string(56, 'a'),
         "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {"63 bytes", std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {"64 bytes: a whole block", std::string(64, 'a'),
         "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"119 bytes", std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Sha256Hex(c.message), c.digest) << c.name;
        // Folded in a piece at a time (pieces of 1 to 70 bytes, across every block edge): the same digest.
        Sha256 sha;
        InitSha256(sha);
        size_t piece = 1;
        // The step moves at past the piece just added before piece changes, so no byte is skipped
        // or added twice. For 56 bytes, pieces of 1 to 10 cover 55 and std::min trims the eleventh
        // to 1. The empty message never enters the loop and goes straight to FinishSha256.
        for (size_t at = 0; at < c.message.size(); at += piece, piece = piece % 70 + 1)
            AddSha256(sha, c.message.data() + at, std::min(piece, c.message.size() - at));
        uint8_t digest[kSha256Bytes];
        FinishSha256(sha, digest);
        char hex[2 * kSha256Bytes + 1];
        // Each call writes two digits and a terminator that the next call overwrites; the last one
        // needs the extra byte in hex.
        for (size_t i = 0; i < kSha256Bytes; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        EXPECT_STREQ(hex, c.digest) << c.name << " in pieces";
    }
    // The second argument counts hex digits, not digest bytes, and a count above 64 gives the full
    // 64.
    EXPECT_EQ(Sha256Hex("abc", 16), "ba7816bf8f01cfea");
    EXPECT_EQ(Sha256Hex("abc", 100).size(), 64u);
}
