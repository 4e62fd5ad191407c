/*
 * Checks Sha1Hex against fixed digests, including empty text, multibyte UTF-8 and an embedded zero
 * byte, and checks the form and uniqueness of NewGuidHex.
 */
#include "engine/data/Hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace engine {
namespace {

TEST(Hash, Sha1HexOfUtf8Text) {
    const struct {
        std::string text;
        const char* hex;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
        {"h\xc3\xa9llo w\xc3\xb6rld", "24e9f5c07847ff8a2a9fa77456655792f5bc7f9f"},
        {std::string("a\0b", 3), "4a3dec2d1f8245280855c42db0ee4239f917fdb8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(Sha1Hex(c.text), c.hex);
    }
}

TEST(Hash, GuidsAreRandomVersionFourHex) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string guid = NewGuidHex();
        ASSERT_EQ(guid.size(), 32u);
        ASSERT_EQ(guid.find_first_not_of("0123456789abcdef"), std::string::npos) << guid;
        // Digit 12 holds the version, 4 for random. The top two bits of digit 16 are the variant,
        // binary 10, which leaves 8, 9, a or b.
        ASSERT_EQ(guid[12], '4') << guid;
        ASSERT_NE(std::string("89ab").find(guid[16]), std::string::npos) << guid;
        seen.insert(guid);
    }
    // A set drops duplicates, so a repeated identifier would make the count fall short of 2000.
    EXPECT_EQ(seen.size(), 2000u);
}

}  // namespace
}  // namespace engine
