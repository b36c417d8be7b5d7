// Exit passwords: salted hashes, legacy plain texts, empty and malformed stored values.
#include "settings/Password.h"

#include <gtest/gtest.h>

namespace vunt {
namespace {

TEST(Password, HashVerifiesOnlyTheExactPassword) {
    const std::string hash = HashPassword("Vunt2026");
    ASSERT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_LE(hash.size(), 255u);
    EXPECT_TRUE(VerifyPassword(hash, "Vunt2026"));
    EXPECT_FALSE(VerifyPassword(hash, "vunt2026"));
    EXPECT_FALSE(VerifyPassword(hash, ""));
    EXPECT_FALSE(VerifyPassword(hash, hash));
}

TEST(Password, HashesAreSalted) {
    EXPECT_NE(HashPassword("same"), HashPassword("same"));
}

TEST(Password, EmptyPasswordHasNoHash) {
    EXPECT_EQ(HashPassword(""), "");
}

TEST(Password, LegacyPlainTextAndMalformedHashes) {
    struct Case {
        std::string stored, typed;
        bool want;
    } cases[] = {
        {"secret", "secret", true},
        {"secret", "Secret", false},
        {"secret", "secre", false},
        {"secret", "secret!", false},
        {"secret", "", false},
        {"", "", true},
        {"", "x", false},
        {std::string("a\0b", 3), std::string("a\0b", 3), true},
        {std::string("a\0b", 3), "a", false},
        {"$argon2id$v=19$broken", "$argon2id$v=19$broken", false},
        {"$argon2id$v=19$broken", "", false},
        {"$argon2" + std::string(300, 'x'), "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VerifyPassword(c.stored, c.typed), c.want) << c.stored << " / " << c.typed;
    }
}

} // namespace
} // namespace vunt
