// SHA-256 against the published examples of FIPS 180-2 (appendix B) and NIST's short messages,
// whole and fed in pieces.
#include "engine/core/sha256.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavrin::engine::core;

namespace {

std::string DigestOf(const std::string& text, size_t piece) {
    Sha256 hash;
    BeginSha256(hash);
    for (size_t at = 0; at < text.size(); at += piece) {
        const size_t count = text.size() - at < piece ? text.size() - at : piece;
        AddSha256(hash, text.data() + at, count);
    }
    return FinishSha256Hex(hash);
}

TEST(Sha256, PublishedExamples) {
    struct Case { const char* name; std::string text; const char* digest; };
    const Case kCases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks (448 bits)", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : kCases) {
        for (const size_t piece : {size_t{1}, size_t{63}, size_t{64}, size_t{1000000}})
            EXPECT_EQ(DigestOf(c.text, piece), c.digest) << c.name << " in pieces of " << piece;
    }
}

}  // namespace
