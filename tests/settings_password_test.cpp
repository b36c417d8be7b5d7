// Exit passwords: salted hashes, legacy plain texts, empty and malformed stored values.
#include "settings/Password.h"

#include <gtest/gtest.h>
#include <sodium.h>

namespace vunt {
namespace {

// Checks the round trip through HashPassword and VerifyPassword: one letter's case, an empty entry
// and the hash text itself must all fail. The last matters because a stored plain text is matched
// by typing it, which must not hold for a stored hash.
TEST(Password, HashVerifiesOnlyTheExactPassword) {
    const std::string hash = HashPassword("Vunt2026");
    // rfind with position 0 can match only at the very start, so 0 means the hash begins with this
    // prefix.
    ASSERT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_LE(hash.size(), 255u);
    EXPECT_TRUE(VerifyPassword(hash, "Vunt2026"));
    EXPECT_FALSE(VerifyPassword(hash, "vunt2026"));
    EXPECT_FALSE(VerifyPassword(hash, ""));
    EXPECT_FALSE(VerifyPassword(hash, hash));
}

// Made by libsodium's crypto_pwhash_str (interactive limits) on Linux: the form both builds store,
// whichever Argon2 library they are built with.
TEST(Password, HashStringsOfLibsodiumVerify) {
    const std::string made = "$argon2id$v=19$m=65536,t=2,p=1$vnsuI3GbjFbQQIiTFQ7B6A$"
                             "6pzT1YEM8AZrjSBVTpSKTbplcjpuidbrLYdKVo3pQC4";
    // The first altered tag differs only in spare bits. Its 43 base64 characters carry 258 bits
    // for 32 bytes, so the last two bits must be zero: '4' is 56, ending in 00, while '5' is 57,
    // ending in 01.
    const struct {
        std::string stored, typed;
        bool want;
    } cases[] = {
        {made, "Vunt2026", true},
        {made, "Vunt2025", false},
        {made.substr(0, made.size() - 1) + "5", "Vunt2026", false}, // stray bits in the tag
        {made.substr(0, made.size() - 2), "Vunt2026", false},       // a byte of the tag short
        {made + "A", "Vunt2026", false},                            // no byte string's encoding
        {"$argon2id$v=19$m=65536,t=2,p=1$$6pzT1YEM8AZrjSBVTpSKTbplcjpuidbrLYdKVo3pQC4", "", false},
        {"$argon2id$v=19$m=65536,t=2,p=1$vnsuI3GbjFbQQIiTFQ7B6A$", "", false},
        {"$argon2id$v=19$m=65536,t=2,p=1$vnsuI3GbjFbQQIiTFQ7B6A", "Vunt2026", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VerifyPassword(c.stored, c.typed), c.want) << c.stored << " / " << c.typed;
    }
}

TEST(Password, OurHashStringsAreLibsodiumsForm) {
    const std::string hash = HashPassword("Vunt2026");
    ASSERT_EQ(hash.rfind("$argon2id$v=19$m=65536,t=2,p=1$", 0), 0u) << hash;
    // Strictly less, because crypto_pwhash_STRBYTES also counts the terminating NUL.
    ASSERT_LT(hash.size(), std::size_t{crypto_pwhash_STRBYTES});
    // sodium_init returns 1 when the library is already set up and -1 on failure, so both 0 and 1
    // pass.
    ASSERT_EQ(sodium_init() >= 0, true);
    EXPECT_EQ(crypto_pwhash_str_verify(hash.c_str(), "Vunt2026", 8), 0);
    EXPECT_NE(crypto_pwhash_str_verify(hash.c_str(), "Vunt2025", 8), 0);
}

TEST(Password, HashesAreSalted) {
    EXPECT_NE(HashPassword("same"), HashPassword("same"));
}

// An empty password stays an empty stored value, which VerifyPassword matches with an empty entry
// only.
TEST(Password, EmptyPasswordHasNoHash) {
    EXPECT_EQ(HashPassword(""), "");
}

// A value without the hash prefix is compared as plain text over its full length. The "a\0b" cases
// pass the length 3, since the constructor would otherwise stop at the NUL and test just "a".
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

TEST(Password, CostlierHashesThanTheDialogStoresAreRefusedAtOnce) {
    const std::string good = HashPassword("pw");
    // The tail runs from the '$' after the parameters, so it holds salt and tag; the first case
    // therefore rebuilds the good hash exactly.
    const std::string tail = good.substr(good.find("$", good.find("p=")));
    const struct {
        std::string params;
        bool verifies; // a changed cost gives another hash: only the dialog's own can match
    } cases[] = {
        {"m=65536,t=2,p=1", true},
        {"m=65537,t=2,p=1", false},
        {"m=65536,t=3,p=1", false},
        {"m=65536,t=100000,p=1", false},
        {"m=65536,t=2,p=2", false},
        {"m=4194304,t=2,p=1", false},
        {"m=99999999999999999999999,t=2,p=1", false},
        {"m=,t=2,p=1", false},
        {"t=2,m=65536,p=1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        const std::string stored = "$argon2id$v=19$" + c.params + tail;
        EXPECT_EQ(HashCostWithinBounds(stored), c.verifies);
        EXPECT_EQ(VerifyPassword(stored, "pw"), c.verifies);
    }
}

TEST(Password, WipedTextLeavesNoByteBehind) {
    std::string typed = "Secret";
    // Reserving first keeps the append from moving the text to another buffer, so the pointer
    // taken below covers every byte written.
    typed.reserve(255);
    typed += "Tail";
    typed.pop_back();
    const char* buffer = typed.data();
    const std::size_t capacity = typed.capacity();
    WipeText(typed);
    EXPECT_TRUE(typed.empty());
    ASSERT_EQ(typed.data(), buffer) << "the text kept its buffer";
    // Reads the whole capacity, not just the old length, so bytes beyond the text's end must be
    // zero too.
    EXPECT_EQ(std::string(buffer, capacity), std::string(capacity, '\0'));
}

} // namespace
} // namespace vunt
